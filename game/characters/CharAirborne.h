// Ways of leaving the ground that other code imposes on a character, and the
// glide players control: forced jumps, big jumps along a fixed arc to a
// target point ("BigJump"), gliding ("Glide") with its row handler; beside
// them the holding-state test and the high-jump hint tests.
#pragma once

#include <cstdint>

struct GameObject;
struct PadInput;
struct QoVec;

// Puts the character into "Jump" at once with its type's jump speed: kind
// 0 to 9, a game sound id or -1 (the move sound for kinds other than 6, 7).
void Char_ForceJump(GameObject* ch, int32_t kind, int32_t sound);
// The upward speed sqrt(2 g h) that lifts the character by rise above the
// base height (null: its feet) with the type's gravity; unless forced only
// when that is faster than its upward speed now. No rise, no change.
void Char_JumpToHeight(GameObject* ch, float rise, int32_t forced, const float* base);
// Flies the character along an arc to target (a feet position after the
// bottom-offset lowering) in the type's first-jump air time x timeFactor;
// arcFactor scales the arc's height (negative: straight). 1 when started,
// 0 when refused ("BigJump" missing or a "cannotbigjump" type).
int32_t Char_BigJumpTo(GameObject* ch, const QoVec* target, int32_t heavy, float arcFactor,
                       float timeFactor, int32_t cancelOnContact, int32_t followTarget);
// One frame of "BigJump" (from the movement step); nothing in other contexts.
void Char_UpdateBigJump(GameObject* ch);
// Enters "Glide"; 1 when started.
int32_t Char_StartGlide(GameObject* ch);
// One frame of gliding, or the test that starts it (from the control routine).
void Char_UpdateGlide(GameObject* ch);
// The "Glide" row's handler: sets the wanted velocity and the control
// routine's result record; returns 7.
int32_t Glide_Control(GameObject* ch, uint16_t stickYaw, PadInput* pad, float speed, float* rates);
// 1 when the context's row has ctxFlags 0x4 or 0x1000 (except "LandCombatRoll"
// in phase 0 and "WallShuffle"), else 0.
int32_t Char_InHoldingState(GameObject* ch);
// The condition of the hint "TAVI2_HIGHJUMP": 1 while a player's
// "high_jump" character stands within 1.0 of a live "FLOWER1" particle.
int32_t Hint_HighJumpSpot();
// 1 for "high_jump" types.
int32_t Char_HasHighJump(const GameObject* ch);
// 1 when the first of the two player characters with "high_jump" is
// player-controlled.
int32_t Players_HighJumperControlled();

// The control routine's result record the "Glide" handler fills.
struct GlideControlResult {
    int32_t mode;   // 2
    int32_t value;  // the handler's first value
    float factor;   // 2.0
};
extern GlideControlResult Glide_LastResult;
// The global heading-follow switch: the glide steers by heading2 while on.
extern uint8_t Char_HeadingFollow;

// Installs Glide_Control as the "Glide" row's handler (the game's start-up).
void CharAirborne_InstallRowHandlers();

void CharAirborneResetForTests();
