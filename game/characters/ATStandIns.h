// The boomerang aim start before the boomerang code exists.
#pragma once

#include <cstdint>

struct GameObject;

// Starts aiming the character's boomerang: 1 when aiming starts. Stand-in:
// 0, noted as "Boomerang_StartAim" in the seam log.
int32_t Boomerang_StartAim(GameObject* character);
