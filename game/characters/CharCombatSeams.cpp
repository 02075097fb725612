#include "game/characters/CharCombatSeams.h"

#include "davade/qocore/qoseams.h"
#include "game/characters/gameobject.h"

constinit CharCombatRecord CharCombat_Record = {};
constinit int32_t Combat_EngagedCount = 0;

int32_t Char_Deactivate(GameObject* victim, float seconds, GameObject* attacker) {
    QoSeamCall("Char_Deactivate");
    CharCombatRecord& r = CharCombat_Record;
    ++r.deactivations;
    r.deactivated = victim;
    r.deactivatedBy = attacker;
    r.deactivateSeconds = seconds;
    return r.deactivateAnswer;
}

int32_t Char_WhipTie(GameObject* victim, int32_t kind) {
    QoSeamCall("Char_WhipTie");
    CharCombatRecord& r = CharCombat_Record;
    ++r.whipTies;
    r.whipTied = victim;
    r.whipTieKind = kind;
    return r.whipTieAnswer;
}

bool Whip_VictimTiedTest(const GameObject*) { return CharCombat_Record.tiedTestAnswer; }

void Char_FindActionTarget(GameObject*) {
    QoSeamCall("Char_FindActionTarget");
    ++CharCombat_Record.actionTargetSearches;
}

void Char_FollowUpAttack(GameObject*, int32_t request) {
    QoSeamCall("Char_FollowUpAttack");
    ++CharCombat_Record.followUps;
    CharCombat_Record.followUpRequest = request;
}

CharHitCombo* Char_GetHitCombo(const GameObject* character) {
    return character ? static_cast<CharHitCombo*>(character->hitCombo) : nullptr;
}

void Char_PlayAttackSfx(GameObject*) {
    QoSeamCall("Char_PlayAttackSfx");
    ++CharCombat_Record.attackShouts;
}
void Char_PlayHurtSfx(GameObject*) {
    QoSeamCall("Char_PlayHurtSfx");
    ++CharCombat_Record.hurtSounds;
}
int32_t Char_PlayDoomedSfx(GameObject*) {
    QoSeamCall("Char_PlayDoomedSfx");
    ++CharCombat_Record.doomedSounds;
    return CharCombat_Record.doomedAnswer;
}
void Rumble_CharacterLight(GameObject*) {
    QoSeamCall("Rumble_CharacterLight");
    ++CharCombat_Record.lightRumbles;
}
void Rumble_CharacterShort(GameObject*) {
    QoSeamCall("Rumble_CharacterShort");
    ++CharCombat_Record.shortRumbles;
}
void Rumble_CharacterMedium(GameObject*) {
    QoSeamCall("Rumble_CharacterMedium");
    ++CharCombat_Record.mediumRumbles;
}
void Rumble_PadWeak(int32_t, float strength, int32_t) {
    QoSeamCall("Rumble_PadWeak");
    ++CharCombat_Record.padRumbles;
    CharCombat_Record.padRumbleStrength = strength;
}

void CharCombatSeamsResetForTests() {
    CharCombat_Record = CharCombatRecord{};
    Combat_EngagedCount = 0;
}
