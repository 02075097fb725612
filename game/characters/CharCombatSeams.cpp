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

void Char_FollowUpAttack(GameObject*, int32_t request) {
    QoSeamCall("Char_FollowUpAttack");
    ++CharCombat_Record.followUps;
    CharCombat_Record.followUpRequest = request;
}

CharHitCombo* Char_GetHitCombo(const GameObject* character) {
    return character ? static_cast<CharHitCombo*>(character->hitCombo) : nullptr;
}

void CharCombatSeamsResetForTests() {
    CharCombat_Record = CharCombatRecord{};
    Combat_EngagedCount = 0;
}
