// The take-over of one character by another before the interactions that
// carry it out are built: the call is noted in the seam log and its
// arguments kept for tests; nothing else happens.
#pragma once

#include <cstdint>

struct GameObject;

// Makes the character take the target over (mode and flags as the caller
// gives them).
void Char_TakeOver(GameObject* character, GameObject* target, int32_t mode, int32_t flags);

// The arguments of the last call (all null or 0 before any).
struct TakeOverSeamCall {
    GameObject* character;
    GameObject* target;
    int32_t mode;
    int32_t flags;
};
extern TakeOverSeamCall TakeOverSeams_Last;
void TakeOverSeamsResetForTests();
