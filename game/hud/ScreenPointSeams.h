// Where a world point shows on a player's screen, as the aiming cursor
// compares it, before the HUD's camera projection serves it: -1 to 1 on
// each axis (right and up positive).
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct GameObject;

// The screen point of `world` as the character's player sees it: 1 with
// out[0..1] written, 0 when it is off screen or behind the camera. The
// stand-in asks ScreenPoint_Hook (null: every point is off screen).
int32_t Hud_ScreenPointOf(const GameObject* viewer, const QoVec* world, float out[2]);
using ScreenPointFn = int32_t (*)(const GameObject* viewer, const QoVec* world, float out[2]);
extern ScreenPointFn ScreenPoint_Hook;

void ScreenPointSeamsResetForTests();
