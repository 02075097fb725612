// The game configuration's per-frame step of a character, which the anim
// update runs first, before the game configuration has one: noted in the
// seam log with its value.
#pragma once

#include <cstdint>

struct GameObject;

void GameConfig_CharacterStep(GameObject* ch, int32_t value);

extern int32_t CharStepSeams_LastValue;  // -1 before a call
void CharStepSeamsResetForTests();
