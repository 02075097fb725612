// The controller input record a character is steered by: a player's pad, or
// the virtual pad an AI fills for its character. The game keeps 64 of them
// (game/interactions/PlayerPads.h); each character's record points into that
// table.
#pragma once

#include <cstdint>

struct QoPad;
struct QoVec;

struct PadInput {
    int32_t pad;             // the pad index (for rumble); -1 none
    uint32_t held;           // buttons held
    uint32_t pressed;        // buttons pressed this frame
    uint16_t stickAngle;     // the stick's direction, a 16-bit angle in pad space
    float stickMag;          // 0 to 1
    const QoVec* facePoint;  // a point an AI asks the character to face; null none
    uint8_t flags;           // bit 0x1: the record is in use; 0x2: hold still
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
    // The player's pad as the pad update reads it (PlayerPad_Read): the
    // platform pad (null none), the two sticks as direction bits this frame,
    // the bits that came on this frame and last frame's bits; whether the pad
    // was read this frame; the stick mode (1 widens the turn-rate window).
    QoPad* enginePad;
    uint32_t leftBits, leftNewBits;
    uint32_t rightBits, rightNewBits;
    uint32_t prevLeftBits, prevRightBits;
    uint8_t read;
    uint8_t stickMode;
};

// Button bits of held and pressed: the game's button masks, the bits of the
// virtual pad the controller mappings fill.
enum : uint32_t {
    kPadInputFourth = 0x10,  // the tag button
    kPadInputCarry = 0x20,   // the special button
    kPadInputJump = 0x40,
    kPadInputAction = 0x80,
    kPadInputStart = 0x800,
    kPadInputCycle = 0x0A,  // the cycle buttons: change to the next party character
};
// The stick direction bits of the pad update.
enum : uint32_t {
    kPadInputStickUp = 0x1000,
    kPadInputStickRight = 0x2000,
    kPadInputStickDown = 0x4000,
    kPadInputStickLeft = 0x8000,
};
// PadInput::flags bit of the pad table.
constexpr uint8_t kPadInputInUse = 0x1;
