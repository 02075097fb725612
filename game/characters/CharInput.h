// Movement input and path movement of the characters: the per-frame read of
// a character's controller (a player's pad or the AI's virtual stick) into
// its input record, followed by its control routines; the move of a
// character along a path; and the push that keeps the two players'
// characters on the shared screen.
#pragma once

#include <cstdint>

struct GameObject;
struct PadInput;

// ---- Rules ------------------------------------------------------------------------------
// The game's values the movement input reads (set by the game's start-up;
// the defaults below until then).
struct CharInputRules {
    float aiWalkDistance = 1.0f;  // an AI target this far away or more gives a full stick
    float runDelay = 0.5f;        // seconds of moving before an AI character may run
    float sprintLimit = 0.0f;     // a step timer below this lets an AI character run at once
    float turnRate = 10.0f;       // the path movement's turn rate (frame-scaled lerp)
    float leanScale = 0.1f;       // the side-slide speed's share of the path lean
    float holdTime = 0.25f;       // seconds a digital stick's speed and direction are kept
    float pathRate = 10.0f;       // the ease of a path mover towards its point
    float slideRate = 5.0f;       // the ease of the side-slide speed
    uint8_t debugLift = 0;        // the debug switch: the jump button lifts a player
};
extern CharInputRules CharInput_Rules;

// ---- Per-player memory --------------------------------------------------------------------
// Players 1 and 2 remember their last speed and direction, the pair before
// it and a hold timer (seconds left before a digital stick may change them).
struct CharInputMemory {
    float speed;
    uint16_t dir;
    float prevSpeed;
    uint16_t prevDir;
    float holdTimer;
};
extern CharInputMemory CharInput_PlayerMemory[2];

// ---- Input record values ---------------------------------------------------------------------
// PadInput::flags bits (the reader writes the tilt and magnitude bits).
enum : uint8_t {
    kPadInputHoldStill = 0x02,   // the stick does not move the character
    kPadInputTilted = 0x08,      // the pad's tilt test held this frame
    kPadInputMagChanged = 0x40,  // the magnitude differs from the previous one
};
// PadInput::source values.
enum : uint8_t {
    kPadInputSourceNone = 0,
    kPadInputSourceDigital = 1,  // direction buttons, or the AI's stick
    kPadInputSourceAnalog = 2,
};

// The analog dead zone: a centred stick vector whose squared length is below
// this reads as 0 (42.5 stick units).
constexpr float kCharInputDeadZoneSq = 1806.25f;

// ---- Per-frame steps --------------------------------------------------------------------------
// Fills ch's input record from its player's pad or its AI's stick, then runs
// its control (behaviour pre-step, special control, minecart ride, the
// trailer step Trailer_Follow, vehicle or character control), the debug
// lift, and the end-of-read bookkeeping. Nothing for a null character.
void Char_ReadInput(GameObject* ch);
// Moves a character that follows a path (pathFollower) by its walk speed;
// nothing without a path follower.
void Char_MoveAlongPath(GameObject* ch);
// Pushes a player's character back from the edges of the shared two-player
// screen (GameCam_ScreenBox, game/flow/GameCamClip.h).
void Char_KeepOnScreen(GameObject* ch);
// 1 when the stick is held (an aim point and a non-zero magnitude) and points
// more than a quarter turn away from the facing, measured in the view's
// frame; else 0.
int32_t Char_StickPointsBack(const GameObject* ch);
// The speed a player's stick of length m (0 to about 1.41, full stick 1)
// gives: below 0.2 none; a slow-when-hurt type (kind flags bit 5) below 3
// health (the health level byte for a player's character) walks; below 0.5
// tiptoe (walk for a "no_tiptoe" type); below 0.8, or with moveFlags5 bit
// 11, walk; otherwise run (the type's speeds). 0 without type data.
float Char_StickSpeed(const GameObject* ch, float m);
// Bit 17 of the type data's flag word 1 (0 or 1); 0 without type data.
int32_t Char_TypeFlag17(const GameObject* ch);

// Clears the rules and the per-player memory (tests); the front-end stick
// is the front end's to clear (FrontEndInputSeams_ResetForTests).
void CharInput_ResetForTests();
