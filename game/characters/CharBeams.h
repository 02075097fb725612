// The beam emitters a character carries on its model's locators: five slots
// per character, each a copy of one of its type's five slot definitions.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

constexpr int32_t kCharBeamSlots = 5;

// One beam emitter slot. The effect object is created on first use and owned
// by the slot; a slot whose locator is -1 is empty.
struct CharBeamSlot {
    void* effect;
    float colour[3];  // three colour or parameter words
    float kind;       // the emitter kind
    float onTime;     // seconds on and off (both 0: always on)
    float offTime;
    float params[3];        // three further effect parameters
    uint16_t spinAngle;     // 16-bit angle
    float spinRate;         // angle units per second
    uint16_t pitch;         // 16-bit angle
    int8_t locator;         // -1 empty
    const QoVec* aimPoint;  // cleared after every update
};
