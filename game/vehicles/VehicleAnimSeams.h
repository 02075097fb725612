// What the vehicle anim handler asks of the vehicles before they keep their
// own anim state: the drive anim (none yet) and the boost test (never).
#pragma once

#include <cstdint>

struct GameObject;

// The vehicle's drive anim; -1 none.
int32_t Vehicle_DriveAnim(const GameObject* vehicle);
// Whether the vehicle boosts now: false.
bool Vehicle_BoostActive(const GameObject* vehicle);
