// What character creation asks of the character actions and interactions
// before they exist: the two per-player set-ups of the action code. The least calls note themselves
// in the seam log and in CharCreateSeams_Record.
#pragma once

#include <cstdint>

struct GameObject;

// The per-player set-ups of the action code, run for each player character
// the level set-up makes (nothing yet).
void Char_PlayerActionSetup(GameObject* ch);
void Char_PlayerActionSetup2(GameObject* ch);

struct CharCreateSeamsRecord {
    int32_t actionSetups = 0;
    int32_t actionSetups2 = 0;
};
extern CharCreateSeamsRecord CharCreateSeams_Record;
void CharCreateSeamsResetForTests();
