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
    float stickX, stickY;    // the stick's axes, -1 to 1 (right and up positive)
    // The movement input's values (game/characters/CharInput.h). facePoint is
    // the aim point; stickX and stickY the stick vector's x and z.
    float lastMag;       // the last non-zero magnitude
    float prevMag;       // the magnitude of the frame before
    float padSide;       // the pad-side value of players 1 and 2
    uint16_t prevAngle;  // the direction of the frame before
    uint16_t lastAngle;  // the last non-zero direction
    uint8_t source;      // kPadInputSource...: 1 digital or AI, 2 analog
    uint32_t impulse;    // the impulse word, cleared at the end of each movement step
};

// Button bits of held and pressed.
enum : uint32_t {
    kPadInputJump = 0x01,
    kPadInputAction = 0x02,
    kPadInputCarry = 0x04,
    kPadInputFourth = 0x08,
};
