// The door camera of the door system.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

// The door camera: on, the door it shows (null for none), the time it still
// runs, its blend-out time and its shot; and whether the door system holds
// an arrival shot. Doors_Camera is null while there is no door camera.
struct DoorCamera {
    uint8_t on;
    uint8_t arrivalShot;
    void* door;
    float timeLeft;
    float blendTime;
    QoVec eye, target;
};
extern DoorCamera* Doors_Camera;

void DoorsResetForTests();
