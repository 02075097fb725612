// Door logic of level entries: places the characters at the entry point the
// player record names when a level is entered. Until the characters exist
// the calls are counted.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct WorldInfo;

void Doors_PlaceAtEntry(WorldInfo* world);
extern int32_t g_doorsPlaceAtEntryCalls;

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
