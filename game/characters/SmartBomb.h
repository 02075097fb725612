// The vehicle smart bomb: with the "CHEAT_VEHICLESMARTBOMB" extra on, a
// player-controlled vehicle whose type is in the global character list
// charges while its special button is held and sets off a blast around
// itself after 2 s of charge. A released charge keeps its value and goes on
// from there at the next hold. The charge is holdTime (seconds). Main
// thread only.
#pragma once

#include <cstdint>

struct GameObject;

// The charge that sets the bomb off, and the blast's radius at a blast
// scale of 1.
constexpr float kSmartBombCharge = 2.0f;
constexpr float kSmartBombRadius = 7.5f;
// The game's blast scale.
constexpr float kSmartBombBlastScale = 1.0f;
// The game sound of the blast.
constexpr int32_t kSmartBombSound = 139;

// One frame of the smart bomb. Without the extra, player control, a vehicle
// type or a listed type the charge is 0. A charge of 0 starts (by the
// frame time) on a special press; a charge held on grows by the frame time:
// at kSmartBombCharge it goes back to 0 and the blast goes off at the
// centre (Blasts_Add, kind -1, flags 0x4021), every player's pad rumbles,
// the character's camera judders (1.5 either way, kind 2) and shakes, and
// kSmartBombSound plays; below it the "VolkUse" loop hums at 1.5 x the
// charge and the pad ticks (2 frames) at every 0.2 s step of the charge.
// Nothing for null.
void SmartBomb_Update(GameObject* character);

void SmartBombResetForTests();
