#include "game/characters/CharReset.h"

#include "game/characters/CharResetSeams.h"
#include "game/characters/gameobject.h"

int32_t (*CharHook_AITeamLookup)(const char*) = nullptr;
constinit int32_t CharRules_FloatingType = -1;
constinit int32_t CharRules_ExtraHeartsCheat = -1;

void Char_ResetFromType(GameObject* ch) {
    if (!ch)
        return;
    CharAction_TypeReset(ch);
}
void Char_ResetAI(GameObject*) {}
void Char_ResetMotion(GameObject*) {}
void Char_ClearAbilityState(GameObject*) {}
void Char_ResetState(GameObject*) {}
void Char_ReleaseFromGizmos(GameObject*, int32_t) {}
Character* Char_CreateBody(GameObject* ch) { return ch ? ch->body : nullptr; }
int32_t Char_DefaultMaxHealth(const GameObject*) { return 0; }
void Char_SetHealth(GameObject* ch, int32_t value) {
    if (!ch)
        return;
    if (value < 0)
        value = 0;
    ch->health = uint8_t(value < ch->maxHealth ? value : ch->maxHealth);
}
