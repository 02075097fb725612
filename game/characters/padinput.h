// The controller input record a character is steered by: a player's pad, or
// the virtual pad an AI fills for its character.
#pragma once

#include <cstdint>

struct QoVec;

struct PadInput {
    int32_t pad;             // the pad index (for rumble)
    uint32_t held;           // buttons held
    uint32_t pressed;        // buttons pressed this frame
    uint16_t stickAngle;     // the stick's direction, a 16-bit angle in pad space
    float stickMag;          // 0 to 1
    const QoVec* facePoint;  // a point an AI asks the character to face; null none
    uint8_t flags;           // bit 0x2: hold still
    float analog;            // the analog trigger value; above 0 while pressed
    float stickX, stickY;    // the stick's axes, -1 to 1 (x right, y up)
};
