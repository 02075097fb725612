// The per-character effect update the anim update ends with, before the
// effects' per-character part exists: noted in the seam log and counted.
#pragma once

#include <cstdint>

struct GameObject;  // the game's character record, opaque here

void CharEffects_Update(GameObject* ch);

extern int32_t CharEffectUpdateSeams_Calls;
void CharEffectUpdateSeamsResetForTests();
