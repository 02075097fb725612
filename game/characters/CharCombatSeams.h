// What the special moves ask of the character actions and of the
// interactions and combat code before those exist: the whip's tied-action
// test, the count of engaged opponents,
// the hit combo record and the follow-up attack after a move (the
// action-target search is CharStrikeSeams.h). Each call notes itself in the seam log
// (davade/qocore/qoseams.h) and is recorded; answers come from the record,
// which tests may script. The character's shouts are CharSfxSeams.h; the pad
// rumble is CharInteractions.h.
#pragma once

#include <cstdint>

struct GameObject;

// ---- Actions and abilities ----------------------------------------------------
// Whether the victim passes the whip's tied-action test (the record's answer,
// false at start).
bool Whip_VictimTiedTest(const GameObject* victim);
// The count of opponents currently engaged (0 at start).
extern int32_t Combat_EngagedCount;
// A follow-up attack asked for during a move (1 attack, 2 special).
// Recorded: "Char_FollowUpAttack".
void Char_FollowUpAttack(GameObject* character, int32_t request);

// The hit combo record a character's hitCombo points at.
struct CharHitCombo {
    int32_t count;  // hits in the running combo
    float timer;    // seconds the combo lasts without another hit
};
// The character's combo record; null for none.
CharHitCombo* Char_GetHitCombo(const GameObject* character);

struct CharCombatRecord {
    bool tiedTestAnswer = false;
    int32_t followUps = 0;
    int32_t followUpRequest = 0;
};
extern CharCombatRecord CharCombat_Record;

void CharCombatSeamsResetForTests();
