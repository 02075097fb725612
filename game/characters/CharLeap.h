// Jumping and landing: the per-frame jump of every character
// (Char_UpdateJump), the landing contexts it picks and plays out, and the
// small operations other code calls around it (falls, lunges, slams,
// backflips, jump heights, trampolines, the double-jump and landing anims
// and the foot points). The game's start-up fills the jump hooks.
#pragma once

#include <cstdint>

struct GameObject;
struct QoVec;

// Jump kinds (ctx.ctxKind in "Jump").
enum : int8_t {
    kJumpKindPlain = 0,
    kJumpKindFlip = 1,
    kJumpKindCombo = 2,
    kJumpKindLunge = 3,
    kJumpKindSlam = 4,
    kJumpKindHover = 5,
    kJumpKindForced6 = 6,  // silent forced jump
    kJumpKindForced7 = 7,  // silent forced jump
    kJumpKindCombatRoll = 8,
    kJumpKindForced9 = 9,
};

// The jump flags (the fourth argument of Char_UpdateJump).
enum : uint32_t {
    kJumpFlagKeepCount = 0x1,        // keep jumpCount when starting from the ground (chained jumps)
    kJumpFlagFlipAnim = 0x2,         // the "flip" anim may serve as the flip jump
    kJumpFlagHover = 0x4,            // hover jump (kind 5) timed by "hover_time"
    kJumpFlagSecondJump = 0x8,       // a second jump in the air is allowed
    kJumpFlagSlams = 0x10,           // slams allowed; the late jump hook is not armed
    kJumpFlagFallAnim = 0x40,        // "fall" when the model lacks the jump anim
    kJumpFlagNoJump = 0x80,          // no jump at all
    kJumpFlagHighJump = 0x100,       // the jump reaches GameRules high_jump_height
    kJumpFlagSecondIsFirst = 0x200,  // the second jump reaches the first-jump height
};

// ctx.ctxBits of the jump contexts.
enum : uint32_t {
    kJumpBitLungeStruck = 0x40,          // the lunge strike was done
    kJumpBitNoTurnOnHover = 0x80,        // cleared by lunges and the backflip's neighbours
    kJumpBitBigJumpMayFall = 0x200,      // a big jump ending above ground becomes a fall
    kJumpBitLateHook = 0x1000,           // the late jump hook applies
    kJumpBitNoComboTurn = 0x2000,        // no turn on a combo landing
    kJumpBitDoubleJumped = 0x4000,       // the second jump was a double jump
    kJumpBitRollFallAnim = 0x8000,       // the combat roll switched to its fall anim
    kJumpBitForcedAttack = 0x10000,      // set by lunges and slams (forced lunge or slam)
    kJumpBitSlam = 0x40000,              // with 0x10000 for slams; alone: from a trampoline
    kJumpBitTrampoline = 0x40000,        // the jump came from a trampoline
    kJumpBitNoFallLand = 0x80000,        // land without the fall-land anim
    kJumpBitTrampolineHeld = 0x2000000,  // a trampoline bounce with jump held
};

// stateFlags1 / stateFlags2 bits of the jumps.
enum : uint32_t {
    kState1JumpHeld = 0x800000,      // jump held since the jump started
    kState1TurnTest = 0x1000000,     // the flip's turn test
    kState2FallLandCopy = 0x100000,  // bit 20, copied into bit 21 by a fall landing
    kState2FallLand = 0x200000,      // bit 21
    kState2Gliding = 0x400000,       // gliding this frame
    kState2LateJumpSeen = 0x2000000,
    kState2TakeOffClear = 0x40000000,  // cleared at take-off
};

// moveFlags bits of the jumps.
enum : uint32_t {
    kMove1AutoJumper = 0x4000,      // an automatic jumper
    kMove1PlayerJumped = 0x20000,   // a player jumped (or landed)
    kMove2Landing = 0x2,            // bit 1: a marked landing
    kMove2Heavy = 0x80000,          // bit 19: heavy landing of a big jump
    kMove4JumpedFromGround = 0x8,   // bit 3
    kMove4NoAirMoves = 0x80000,     // bit 19
    kMove4WhipPutAway = 0x4000000,  // bit 26
};

// The suit record's flag byte (custom != null): the first field of the
// record the suit code keeps (read here as a 16-bit word).
enum : uint32_t {
    kSuitGlider = 0x2,
    kSuitBombFallLand = 0x4,
    kSuitSonarFallLand = 0x8,
    kSuitNoMagnetJump = 0x40,
    kSuitAttractFallLand = 0x80,
    kSuitBackpack = 0x100,
};
// The suit record as this code reads it.
struct CharSuitRecord {
    uint16_t flags;  // kSuit... bits
};

// Function pointers the game's start-up sets (CharJumpHooks_InstallGame);
// each may be null, which reads as the answer in brackets.
struct CharJumpHooks {
    bool (*jumpVeto)(GameObject* ch);                      // a jump may not start (no)
    void (*landingDone)(GameObject* ch);                   // a landing context ran out (nothing)
    bool (*canGlide)(GameObject* ch);                      // the character may glide (no)
    bool (*extraAnim)(GameObject* ch);                     // use the "extra_..." anims (no)
    bool (*backpack)(GameObject* ch);                      // it wears a backpack (no)
    bool (*footPointOverride)(GameObject* ch);             // foot points at the centre (no)
    uint8_t (*slamDebris)(GameObject* ch, uint8_t given);  // the slam debris id (given)
    bool (*lateJump)(GameObject* ch);                      // a jump may start on contact (yes)
    int32_t (*bigJumpAnim)(GameObject* ch);                // the big jump's anim (jump anim)
    int32_t (*bigJumpLandAnim)(GameObject* ch);            // its landing anim (land anim)
    void (*bigJumpLanded)(GameObject* ch);                 // a big jump landed (nothing)
};
extern CharJumpHooks Char_JumpHooks;

// The game's hooks: the jump veto and extra-anim test answer no, the
// landing-done and big-jump landed calls are empty, can-glide is true for
// "glide_anytime" types and suit records with kSuitGlider, the backpack
// test reads kSuitBackpack, the foot-point override answers no, the slam
// debris is a party member's for players (else the given id or the
// default), and the big jump's anims are Char_GetDoubleJumpAnim and
// Char_GetDoubleLandAnim.
void CharJumpHooks_InstallGame();

// The game's default slam debris id (the slam-debris hook's fallback).
extern uint8_t Char_DefaultSlamDebris;
// The hints a player's high jump and double jump show (-1: none until the
// hint list names them).
extern int32_t Char_HighJumpHint;
extern int32_t Char_DoubleJumpHint;

// One frame of jumping: the jump pressed this frame (the pressed word masked
// with the jump mask), held, the jump flags (kJumpFlag...), fire and attack
// pressed, and the slam debris id.
void Char_UpdateJump(GameObject* ch, uint32_t pressed, uint32_t held, uint32_t flags,
                     uint32_t firePressed, uint32_t attackPressed, uint8_t slamDebris);
// Enters "Jump" of kind 0 with the "fall" anim and no second jump.
void Char_StartFall(GameObject* ch);
// Starts a lunge (kind 3) with that vertical speed and extra height.
void Char_StartLunge(GameObject* ch, float speed, float extraHeight);
// Starts a slam (kind 4) with that vertical speed; 1 when started.
int32_t Char_StartSlam(GameObject* ch, float speed);
// Enters "BackFlip"; 1 when the model has "backflip".
int32_t Char_StartBackFlip(GameObject* ch);
// One frame of "BackFlip".
void Char_UpdateBackFlip(GameObject* ch);
// Enters "LandJump" with a fall-landing anim (anim, or -1 for the choice by
// suit and model); 1 when a landing anim was found.
int32_t Char_StartFallLand(GameObject* ch, int32_t anim);
// Sets vel.y so that the feet reach base + height (base: jumpBase when
// null); force sets it even when slower. Returns base + height.
float Char_SetJumpHeight(GameObject* ch, float height, int32_t force, const float* base);
// Bounces a character standing on a "trampoline" surface: 0 none, 1 bounced.
int32_t Char_TrampolineBounce(GameObject* ch);
// "combojump", else "jump2", else the character's jump anim.
int32_t Char_GetDoubleJumpAnim(GameObject* ch);
// "comboland", else "land2", else the character's land anim.
int32_t Char_GetDoubleLandAnim(GameObject* ch);
// The foot points (y at groundY); b may be null.
void Char_GetFootPoints(GameObject* ch, QoVec* a, QoVec* b);
// 1 when the context row's ctxFlags has 0x8 and the model has "fall".
int32_t Char_CanPlayFallAnim(GameObject* ch);

// Clears the hooks, the default debris id and the recorders (tests).
void CharLeapResetForTests();
