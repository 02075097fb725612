// A character's capability mask and the capability check, as the game rules
// ask them before the character actions exist. The mask is the character's
// capabilityMask field; the check answers CharCapability_CheckAnswer (true at
// start, tests may script it) and notes its call in the seam log.
#pragma once

#include "game/gizmos/WareTote.h"

#include <cstdint>

struct GameObject;

// Whether the character may use the capability bit now (false for no
// character).
bool Char_CapabilityCheck(const GameObject* character, uint64_t bit);
extern bool CharCapability_CheckAnswer;

void CharCapabilitySeamsResetForTests();
