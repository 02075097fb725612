// The whip strike: a whip use that the start selection (or aiming) chose
// plays out in the "Whip" state as a start anim, a strike anim picked by the
// mode and the target's direction, the impact at the anim's hit key frame
// (or at its end) and the end. The impact cracks the air, hits or ties up a
// character, breaks a destructible, grabs or lifts an item, pulls an
// obstacle or hands the character to a grapple.
//
// Names of the action block as this file uses them: the anim ctx.ctxAnim,
// its timer ctx.ctxTimer and length ctx.ctxDuration, the target character
// ctx.ctxTarget, the target object ctx.ctxObject, the flag words
// ctx.ctxBits (kWhipBit...) and ctx.ctxBits2 (kWhipBit2...); the phase of
// the strike is actionKind (0 while the start anim plays, then the mode),
// the chosen mode whipMode. Main thread only.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct GameObject;

// Whip modes (whipMode, and actionKind once the strike runs).
enum : uint8_t {
    kWhipModeNone = 0,
    kWhipModeAirCrack = 1,
    kWhipModeRunCrack = 2,
    kWhipModeDestructibleHit = 3,
    kWhipModeItemGrab = 4,
    kWhipModeSuperCarryGrab = 5,
    kWhipModeObstaclePull = 8,
    kWhipModeGrappleSwing = 9,
    kWhipModeCharacterCrack = 10,
    kWhipModeSpecialMove = 11,
};

// ctx.ctxBits of the "Whip" state.
enum : uint32_t {
    kWhipBitFinishing = 0x8,       // an end anim after the strike plays
    kWhipBitImpactDone = 0x40,     // the impact has been dealt
    kWhipBitNear = 0x100,          // near-target variant: "whip_bash" when the model has it
    kWhipBitStartCleared = 0x200,  // cleared at every start
    kWhipBitDrives = 0x100000,     // the state's control function moves the character
};
// ctx.ctxBits2 of the "Whip" state.
enum : uint32_t {
    kWhipBit2FromAim = 0x1,  // launched from aiming: a character hit is tied up
};
// GameObject::actionFlags bit set on a character the whip hit.
constexpr uint32_t kCharActionWhipped = 0x4;
// GameObject::statusFlags bit of a big character (the "boss" whip anims).
constexpr uint32_t kWhipBigCharacter = 0x2;
// Game sounds of the whip.
constexpr int32_t kWhipSfxHit = 116;
constexpr int32_t kWhipSfxMiss = 117;

// The whip's anims, looked up by name once into these slots.
enum : int32_t {
    kWhipAnimStart,
    kWhipAnimStartLeft,
    kWhipAnimStartRight,
    kWhipAnimCrack,
    kWhipAnimCrackUp,
    kWhipAnimCrackDown,
    kWhipAnimCrackLeft,
    kWhipAnimCrackLeftUp,
    kWhipAnimCrackLeftDown,
    kWhipAnimCrackRight,
    kWhipAnimCrackRightUp,
    kWhipAnimCrackRightDown,
    kWhipAnimCrackRun,
    kWhipAnimCrackJump,
    kWhipAnimBreak,
    kWhipAnimBash,
    kWhipAnimSwingStart,
    kWhipAnimSwingSwing,
    kWhipAnimSwingJump,
    kWhipAnimTarget,
    kWhipAnimPullStart,
    kWhipAnimPullPull,
    kWhipAnimPullEnd,
    kWhipAnimHangStart,
    kWhipAnimHangHang,
    kWhipAnimHangEnd,
    kWhipAnimSpin,
    kWhipAnimSpinIdle,
    kWhipAnimStartBoss,
    kWhipAnimCrackBoss,
    kWhipAnimGrabCrack,    // the item grab's crack ("whip_crack" again)
    kWhipAnimSwingStart2,  // "whip_swing_start" again
    kWhipAnimSlotCount
};
// Looks every slot up in the anim name table (-1 for a missing name). The
// start-up runs it once; tests that change the names run it again.
void WhipAnims_Lookup();
// The anim id of a slot (-1 none or out of range); the first use looks the
// slots up when the start-up has not.
int32_t WhipAnim(int32_t slot);
// Whether the character's model has the anim of the slot.
bool Whip_HasAnim(const GameObject* ch, int32_t slot);

// The level's whip-tie time: seconds an AI character tied up by the whip is
// knocked out for; 30 at every level start.
constexpr int32_t kWhipTieTimeDefault = 30;
extern int32_t Whip_LevelTieTime;
// The particle effect type of a whip impact (-1: none).
extern int32_t Whip_EffectType;

// Requests "Whip" with the start anim: "whip_start" asks for the start anim
// that suits the character; another anim is used as it is.
void Whip_Start(GameObject* ch, int32_t mode, int32_t anim);
// Turns the started whip into the strike of its mode; a target object that
// fails its test makes it an air crack. targetObject null: the action's own
// object (ctx.ctxObject).
void Whip_BeginStrike(GameObject* ch, GameObject* targetChar, void* targetObject);
// Sets ctx.ctxAnim to a crack anim for the target point (null: none), keeping
// the side of the start anim; 1 when one was set, else 0.
int32_t Whip_ChooseCrackAnim(const QoVec* targetPoint, GameObject* ch);
// Ends the strike (a camera blend for grabs, pulls and swings).
void Whip_End(GameObject* ch);
// 1 when the running whip may be cancelled by the player (moving: the stick
// is pushed).
int32_t Whip_CanBreakOut(GameObject* ch, int32_t moving);
// The whip reaching a character: tied up when the strike came from aiming,
// else hurt by one hit point.
void Whip_HitCharacter(GameObject* whipper, GameObject* victim);
// 1 when the whip may not tie the character up: its object flag 0x8000, its
// type's kind flags 0x40002000 or its "can_take_over" ability (or none).
bool Whip_RefusesTie(const GameObject* ch);
// The impact effect near `to`, drawn a little back toward `from` when given.
void Whip_SpawnImpact(const QoVec* from, const QoVec* to);
// The per-frame update of a character in "Whip": break-out, the start anim,
// the strike with its impact, the end and what follows it.
void Whip_StrikeUpdate(GameObject* ch);

// The point the whip hangs the character from: no mode hangs or pulls the
// character toward a hook, so 0 (none) always.
int32_t Whip_GetSwingPoint(const GameObject* ch, QoVec* out);

void WhipStrikeResetForTests();
