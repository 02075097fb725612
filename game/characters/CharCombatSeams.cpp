/*
 * Serves the special moves from one shared record: scripted answers are read from it and follow-up
 * requests are counted in it.
 */
#include "game/characters/CharCombatSeams.h"

#include "davade/qocore/qoseams.h"
#include "game/characters/gameobject.h"

constinit CharCombatRecord CharCombat_Record = {};
constinit int32_t Combat_EngagedCount = 0;

bool Whip_VictimTiedTest(const GameObject*) { return CharCombat_Record.tiedTestAnswer; }

void Char_FollowUpAttack(GameObject*, int32_t request) {
    QoSeamCall("Char_FollowUpAttack");
    ++CharCombat_Record.followUps;
    CharCombat_Record.followUpRequest = request;
}

// hitCombo is an untyped pointer, so whatever sets it must point it at a CharHitCombo.
CharHitCombo* Char_GetHitCombo(const GameObject* character) {
    return character ? static_cast<CharHitCombo*>(character->hitCombo) : nullptr;
}

void CharCombatSeamsResetForTests() {
    CharCombat_Record = CharCombatRecord{};
    Combat_EngagedCount = 0;
}
