// Blows with the action button: the punch and its chain of up to three
// blows ("Punch"), the three-move sword and weapon combo ("Combo"), the back
// swipe ("Swipe") and the lit-blade step that tests a swung blade against
// the characters around it and deals the armed blow.
//
// The action block of these states: ctx.ctxTimer the seconds left of the
// blow, ctx.ctxDuration the chain window (0 or 0.2 s, added to the blow's
// time), ctx.ctxTarget the character target, ctx.ctxObject the object
// target, ctx.ctxAnim the blow's anim, ctx.ctxKind the attack mode
// (kMeleeMode...), ctx.ctxBits the kMeleeFlag... bits, ctx.meleeQueued,
// ctx.meleeHits and ctx.comboBase; beside it actionKind (moves counted,
// 255 not counted) and comboIndex (1..6). Main thread only.
#pragma once

#include <cstdint>

struct GameObject;

// ctx.ctxBits of "Punch", "Combo" and "Swipe".
enum : uint32_t {
    kMeleeFlagComboSet = 0x1,          // the blows come from the combo anim sets
    kMeleeFlagComboEnded = 0x2,        // the combo ended this frame
    kMeleeFlagBlowOver = 0x4,          // the blow has finished its active part
    kMeleeFlagStrikePassed = 0x8,      // the strike frame is passed
    kMeleeFlagHitWindow = 0x10,        // the hit window opened
    kMeleeFlagArmed = 0x40,            // the hit is armed (the blow is done)
    kMeleeFlagNoWindow = 0x80,         // the chain window is not added to the blow
    kMeleeFlagChainKey = 0x40000000u,  // the chain key frame is passed
};
// ctx.ctxKind: the attack mode.
enum : int8_t {
    kMeleeModePunch = 0,     // a plain punch
    kMeleeModeSetPunch = 1,  // a punch from the model's punch set
    kMeleeModeSetCombo = 2,  // a combo from the model's item-combo set
};
// followFlags bits.
enum : uint32_t {
    kCharFollowStrongCombo = 0x40,        // the next combo blow may be the strong one
    kCharFollowBladeFade = 0x10000,       // the lit blade fades out
    kCharFollowBoomerangAim = 0x2000000,  // a punch turned into a boomerang aim
};
// areaFlags bits.
enum : uint32_t {
    kCharAreaWeaponOut = 0x4,        // a "punch_weapon_out" type punches with its weapon
    kCharAreaAttackRequest = 0x800,  // the action button was tapped
};
// glowOn bits.
enum : uint8_t {
    kGlowFrame = 0x1,  // tests the blade against victims this frame
    kGlowSwing = 0x2,  // the blade swings
    kGlowArmed = 0x4,  // deals the armed blow
};

// Anim ids of the blows.
enum : int16_t {
    kAnimComboJump = 18,
    kAnimWeaponBack = 41,
    kAnimCombo1 = 47,  // "combo1_1"; its moves are 48..53
    kAnimCombo2 = 54,  // "combo2_1"; its moves are 55..60
    kAnimPunch1_1 = 82,
    kAnimPunch1_2 = 86,
    kAnimPunch1_3 = 87,
    kAnimAttack = 104,
    kAnimPunchBehind = 152,
    kAnimPunch2_1 = 304,
    kAnimPunch2_2 = 305,
    kAnimPunch2_3 = 306,
};

// The game's melee switches (all off at start).
struct CharMeleeSwitches {
    int32_t alternatePunch;  // the punch decision of the alternate controls
    int32_t analogue;        // analogue control: the stick may end a chain
    int32_t rearBlow;        // a character target takes "punch_behind"
    int32_t objectBlow;      // an object target takes "punch_behind"
    int32_t bladeTrail;      // the lit blade draws its trail
    int32_t friendlyFire;    // player blades hurt the party's characters
};
extern CharMeleeSwitches CharMelee_Switches;

// Constants of the blows.
constexpr float kMeleeSearchRange = 1.25f;
constexpr float kMeleeSearchAngle = 0.3f;
constexpr float kMeleeSearchAngleFlatten = 0.6f;
constexpr float kMeleeChainWindow = 0.2f;
constexpr float kMeleeComboFollowUp = 0.2f;
constexpr float kMeleeSwipeChance = 0.49f;
constexpr int32_t kMeleeAnimSetMax = 15;

// Once a frame from every action handler. pressed: the action press; self:
// the character when the stick may be used (else null); punchBit: a blow
// without a target is allowed; noChain: no further blows; speedFactor:
// non-zero runs the AI's punch cooldown; counterBit: the counter
// permission. Nothing for null.
void Char_Punch(GameObject* character, uint32_t pressed, GameObject* self, uint32_t punchBit,
                int32_t noChain, float speedFactor, uint32_t counterBit);
// Starts "Combo" from an item's use: 1 when the model has the first blow's
// anim, else the state is left and 0. Nothing (0) for null.
int32_t Combo_Start(GameObject* character);
// The per-frame step of "Combo": the action press, the action hold and the
// jump press. Nothing for null.
void Combo_Update(GameObject* character, uint32_t actionPressed, uint32_t actionHeld,
                  uint32_t jumpPressed);
// The per-frame step of "Swipe" and the swipe trigger (the last argument is
// not used). Nothing for null.
void Swipe_Update(GameObject* character, uint32_t actionPressed, uint32_t actionHeld,
                  uint32_t unused);
// The lit-blade step of blade 0..3 with the spark type of the character's
// colour. Nothing for null, a blade out of range or a beamLevel below 1.
void Blade_Step(GameObject* character, int32_t blade, int32_t spark);
// The clash timer the blades of all characters share: seconds until a clash
// may sound again. It runs down once a frame, however many blades ask.
float Blade_ClashTimer();
void Blade_SetClashTimer(float seconds);

// The anims of the model's punch set (kind 0) or item-combo set (kind 1):
// at most kMeleeAnimSetMax ids the model has, written to out; their count.
int32_t CharMelee_AnimSet(GameObject* character, int32_t kind, int16_t* out);
// A random anim of the set other than `current`; -1 when there is none.
int32_t CharMelee_PickOther(const int16_t* set, int32_t count, int32_t current);

void CharMeleeResetForTests();
void CharMeleeBladeResetForTests();
