// What hits and deaths ask of the character interactions and combat before
// they exist: the punch finish, stopping a push, forgetting a dead
// character in the combat records and a ride mate taking a character on
// again. They note themselves in the seam log (davade/qocore/qoseams.h) and
// are counted in CombatSeams_Record.
#pragma once

#include "game/interactions/GameSfx.h"

#include <cstdint>

struct GameObject;

// The end of a punch whose blow landed (flag 1). Does nothing.
void Char_PunchFinish(GameObject* attacker, int32_t flag);
// The group-attack records, fight group slots and timed target slots drop
// the character. Recorded.
void Combat_ForgetCharacter(GameObject* character);
// The ride mate takes the character on again. Recorded.
void Char_RemountMate(GameObject* mate, GameObject* character);

struct CombatSeamsRecord {
    int32_t forgets = 0;
    int32_t remounts = 0;
    GameObject* last = nullptr;  // the character of the last recorded call
};
extern CombatSeamsRecord CombatSeams_Record;

void CombatSeamsResetForTests();
