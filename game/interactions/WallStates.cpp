/*
 * Enters, drives and ends the two wall states, which live in the character's context. The TryEnter
 * functions test a wall contact and, when it qualifies, enter the context and set its first anim;
 * from then on the Control functions supply the movement. The shuffle ends through
 * WallShuffle_Leave, called when the stick lets go, when contact is lost or when an AI action
 * changes. The jump wait ends in WallJumpWait_Update, which counts down and then forces a jump or
 * starts a fall. The context's stage and timers carry the state from frame to frame, so entry has
 * to come before the other calls.
 */
#include "game/interactions/WallStates.h"

#include "davade/pc/qoreport.h"
#include "game/characters/CharAirborne.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharLeap.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharPlacement.h"
#include "game/characters/gameobject.h"
#include "game/flow/CameraRecords.h"
#include "game/framework/ZuboGameFramework.h"
#include "game/interactions/GameSfx.h"
#include "game/interactions/Rumble.h"
#include "game/levels/surfacetypes.h"
#include "game/maths/gamemaths.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr uint32_t kWallStatesKeepsFacing = 0x40000;         // of the character flags
constexpr uint32_t kWallStatesKeepFacingOnLeave = 0x4;       // of the type's third flag word
constexpr uint32_t kWallStatesWallJumper = 0x8000000;        // of the type's ability word
constexpr uint32_t kWallStatesSurfaceAnyAngle = 0x2000;      // a wall shuffled along at once
constexpr uint32_t kWallStatesSurfaceNoWallJump = 0x810581;  // surfaces never jumped off
constexpr int32_t kWallStatesShuffleAngle = 30947;           // about 170 degrees
constexpr int32_t kWallStatesJumpAngle = 27306;              // 150 degrees
constexpr int32_t kWallStatesObstacleSurfaceA = 30;
constexpr int32_t kWallStatesObstacleSurfaceB = 31;
constexpr float kWallStatesShuffleWait = 0.5f;
constexpr float kWallStatesLetGo = 0.075f;
constexpr float kWallStatesAlong = 0.5f;   // the sine of 150 degrees
constexpr float kWallStatesInto = 0.866f;  // the sine of 120 degrees
constexpr float kWallStatesSidleSpeed = 0.5f;
constexpr float kWallStatesFullStick = 1.0f;
constexpr float kWallStatesJumpHeight = 0.15f;
constexpr float kWallStatesJumpFall = -1.25f;
constexpr float kWallStatesJumpTime = 0.25f;
constexpr float kWallStatesWaitDefault = 0.3f;
constexpr float kWallStatesWaitAfterChoice = 0.1f;
constexpr float kWallStatesJumpBoost = 1.2f;
constexpr int8_t kWallStatesJumpKindWall = 9;
constexpr uint8_t kWallStatesAIPushing = 6;  // the AI action that enters the wall shuffle
constexpr uint8_t kWallStatesAIShuffling = 7;
constexpr int8_t kWallStatesChoiceJump = 1;

// This flag belongs to the single character, while the one for leaving below belongs to its type.
// WallShuffle_Leave tests both, so they can't be merged.
bool WallStates_keepsFacing(const GameObject* c) { return (c->charFlags & kWallStatesKeepsFacing); }

bool WallStates_keepsFacingOnLeave(const GameObject* c) {
    return leap::TypeFlag(c, 3, kWallStatesKeepFacingOnLeave);
}

// A surface outside the table, such as -1, gives 0: no flag bars it, but none lets it skip the
// angle test either.
uint32_t WallStates_surfaceFlags(int32_t surface) {
    return surface >= 0 && surface < kSurfaceTypeCount ? SurfaceTypeTable[surface].flags : 0;
}

int32_t WallStates_abs(int32_t v) { return v < 0 ? -v : v; }

// For whoever checks the running game from outside (with the camera
// records): a player's wall shuffle started or ended, where it stood.
void WallStates_record(const GameObject* c, const char* what) {
    if (!leap::IsPlayer(c) || !GameCam_RecordsOn())
        return;
    char line[96];
    std::snprintf(line, sizeof line, "wall shuffle %s: player %d at %.3f %.3f %.3f\n", what,
                  int32_t(c->playerIndex), double(c->pos.x), double(c->pos.y), double(c->pos.z));
    QoDebugPrint(line);
}

// Half a turn is 0x8000, and the cast wraps it: 0xC000 becomes 0x4000. A character that keeps its
// facing isn't turned, but its previous and target headings are still set to the current one, so
// no old turn is left to finish.
void WallStates_turnAround(GameObject* c) {
    if (!WallStates_keepsFacing(c))
        c->heading = uint16_t(c->heading + 0x8000);
    c->prevHeading = c->heading;
    c->targetHeading = c->heading;
}

}  // namespace

void WallShuffle_Leave(GameObject* c) {
    if (!c)
        return;
    if (!WallStates_keepsFacingOnLeave(c)) {
        // In 16 bits, taking half a turn away gives the same heading as adding it. Previous and
        // target headings both get the turned value even when the character keeps its own heading.
        const uint16_t turned = uint16_t(c->heading - 0x8000);
        c->prevHeading = turned;
        c->targetHeading = turned;
        if (!WallStates_keepsFacing(c))
            c->heading = turned;
    }
    // The record has to come before leap::Leave, since the test needs the context that Leave
    // clears.
    if (leap::In(c, CharContextId_WallShuffle))
        WallStates_record(c, "end");
    leap::Leave(c);
}

int32_t WallShuffle_Control(GameObject* c, uint16_t stickYaw, PadInput*, float, float*) {
    if (!c)
        return 0;
    const int32_t b = c->heading;
    const float facing = float(b) * (6.28318530718f / 65536.0f);
    // A push of length one along the facing is set before the stick is looked at, so the character
    // presses on the wall even when idle; the contact test further down depends on the wall still
    // being touched.
    c->wantedVel.x = std::sin(facing);
    c->wantedVel.z = std::cos(facing);
    // Taking YawDot as the cosine between two yaws, a stick more than 30 degrees off the facing
    // line gives an `along` beyond 0.5 either way and sidles. What remains is nearly straight in,
    // where `into` reaches 0.866, or nearly straight back, which lets go.
    const float along = YawDot(stickYaw, b + 0x4000);
    const float into = YawDot(stickYaw, b);
    float sidle = 0.0f;
    if (!leap::StickPushed(c)) {
        c->ctx.ctxAnim = int16_t(leap::Anim("wallshuffle_idle"));
        c->ctx.ctxTimer2 = 0.0f;
    } else if (along > kWallStatesAlong || along < -kWallStatesAlong) {
        const bool right = along > 0.0f;
        const int32_t anim = leap::Anim(right ? "wallshuffle_right" : "wallshuffle_left");
        c->ctx.ctxAnim = int16_t(anim);
        float speed = kWallStatesSidleSpeed;
        // The anim's own forward speed is used so the feet match the ground covered; without the
        // anim the fixed 0.5 stays.
        if (leap::Has(c, anim))
            speed = CharAnim_GetZSpeed(c->model, anim);
        sidle = right ? speed : -speed;
        c->ctx.ctxTimer2 = 0.0f;
    } else {
        c->ctx.ctxAnim = int16_t(leap::Anim("wallshuffle_idle"));
        if (into < kWallStatesInto) {
            // Only an unbroken pull away counts, because every other stick position clears the
            // timer. At 60 frames a second four frames give 0.067 s, so the fifth, at 0.083 s,
            // passes 0.075 and leaves.
            c->ctx.ctxTimer2 += leap::FrameTime();
            if (c->ctx.ctxTimer2 > kWallStatesLetGo) {
                c->ctx.ctxTimer2 = 0.0f;
                WallShuffle_Leave(c);
                return 0;
            }
        } else {
            c->ctx.ctxTimer2 = 0.0f;
        }
    }
    if (leap::In(c, CharContextId_WallShuffle) && !c->contactValid)
        WallShuffle_Leave(c);
    if (sidle != 0.0f) {
        const float side = float(uint16_t(b + 0x4000)) * (6.28318530718f / 65536.0f);
        // The sine of the heading less half a turn equals the cosine of the heading plus a quarter
        // turn, so this is the z part of the same sideways direction. With heading 0 the sidle
        // goes wholly into x.
        const float back = float(uint16_t(b - 0x8000)) * (6.28318530718f / 65536.0f);
        c->wantedVel.x += sidle * std::sin(side);
        c->wantedVel.z += sidle * std::sin(back);
    }
    return 1;
}

int32_t WallJumpWait_Control(GameObject* c, uint16_t, PadInput*, float, float*) {
    if (!c)
        return 0;
    // The position is copied first, so the pointer handed to Char_SetPosition doesn't point into
    // the character being moved.
    const QoVec back = c->prevPos;
    Char_SetPosition(c, &back);
    c->vel = {0.0f, 0.0f, 0.0f};
    return kCharContextMoved;
}

// An AI character enters on action 6 but stays only on action 7, so its action must have moved on
// to 7 by the time this check runs. Players are never taken off the wall here.
bool WallShuffle_CheckAIAction(GameObject* c) {
    if (!c || !leap::In(c, CharContextId_WallShuffle) || leap::IsPlayer(c) ||
        c->aiActionKind == kWallStatesAIShuffling)
        return false;
    WallShuffle_Leave(c);
    return true;
}

bool WallShuffle_TryEnter(GameObject* c, bool pushing, int32_t wallAngle, int32_t surface) {
    if (!c)
        return false;
    const uint32_t flags = WallStates_surfaceFlags(surface);
    const bool player = leap::IsPlayer(c);
    // The angle has to exceed about 170 degrees, so the character must face the wall almost
    // squarely, unless the surface accepts any angle. An AI character also needs the pushing
    // action.
    const bool ok = pushing && CharContextId_WallShuffle >= 0 &&
                    !(flags & kSurfaceFlagNoWallShuffle) &&
                    surface != kWallStatesObstacleSurfaceA &&
                    surface != kWallStatesObstacleSurfaceB && leap::Has(c, "wallshuffle_idle") &&
                    (WallStates_abs(wallAngle) > kWallStatesShuffleAngle ||
                     (flags & kWallStatesSurfaceAnyAngle)) &&
                    (player || c->aiActionKind == kWallStatesAIPushing);
    if (!ok) {
        c->ctx.ctxTimer2 = 0.0f;
        return false;
    }
    // Only players wait: wallTime has to reach 0.5 s, about 30 frames at 60 a second. A surface
    // that takes any angle fills the wait at once, so entry follows in the same call. An AI
    // character goes straight in.
    if (player) {
        if (flags & kWallStatesSurfaceAnyAngle)
            c->wallTime = kWallStatesShuffleWait;
        else
            c->wallTime += leap::FrameTime();
        if (c->wallTime < kWallStatesShuffleWait)
            return false;
    }
    leap::Enter(c, CharContextId_WallShuffle);
    c->ctx.ctxAnim = int16_t(leap::Anim("wallshuffle_idle"));
    if (!WallStates_keepsFacingOnLeave(c))
        c->actionTurnAngle = int16_t(AngleDiff16(c->heading, c->prevHeading));
    WallStates_record(c, "start");
    return true;
}

// The tests run from type and surface to stick, angle, speed, height and jump state, and nothing
// on the character is written until all have passed, so a refusal leaves its jump untouched.
bool WallJumpWait_TryEnter(GameObject* c, bool pushing, int32_t wallAngle, int32_t surface,
                           uint16_t wallYaw) {
    if (!c || GameVariant == kGameVariantFenn || !leap::Ability(c, kWallStatesWallJumper) ||
        CharContextId_WallJumpWait < 0 || c->groundBody >= 0)
        return false;
    if (WallStates_surfaceFlags(surface) & kWallStatesSurfaceNoWallJump)
        return false;
    const bool inJump = leap::In(c, CharContextId_Jump);
    // A character already in a wall jump needs neither a full stick nor a low jump count, which
    // lets one wall jump lead to the next.
    const bool wallKind = inJump && c->ctx.ctxKind == kWallStatesJumpKindWall;
    const float stick = c->input ? c->input->stickMag : 0.0f;
    if (!(stick == kWallStatesFullStick || wallKind))
        return false;
    if (!pushing || WallStates_abs(wallAngle) <= kWallStatesJumpAngle)
        return false;
    const CharTypeData& d = leap::D(c);
    // The level speed must exceed the midpoint of walk and run: with 1 and 3 it has to be above 2.
    // It is read here because entry zeroes the velocity.
    if (!(std::hypot(c->vel.x, c->vel.z) > 0.5f * (d.walkSpeed + d.runSpeed)))
        return false;
    if (c->onGround || !(c->heightAboveGround > kWallStatesJumpHeight))
        return false;
    if (!inJump || !((c->ctx.ctxKind == 0 && c->ctx.jumpCount < 2) || wallKind))
        return false;
    // The jump must be at least 0.25 s old and not yet falling at 1.25 or faster.
    if (!(c->vel.y > kWallStatesJumpFall) || c->ctx.ctxTimer < kWallStatesJumpTime)
        return false;

    leap::Enter(c, CharContextId_WallJumpWait);
    CharAnimPlayer_SetAnim(&c->anim, -1);
    const int32_t anim = leap::Anim("walljump_wait");
    c->ctx.ctxAnim = int16_t(anim);
    const float length = leap::AnimLength(c, anim);
    c->ctx.ctxCountdown = length > 0.0f ? length : kWallStatesWaitDefault;
    c->ctx.ctxStage = 0;
    // Facing into the wall now is what makes the half turn at the kick-off point away from it.
    if (!WallStates_keepsFacing(c))
        c->heading = wallYaw;
    c->vel = {0.0f, 0.0f, 0.0f};
    Rumble_PadForTicks(Char_RumblePad(c), 1);
    return true;
}

void WallJumpWait_Update(GameObject* c) {
    if (!c || !leap::In(c, CharContextId_WallJumpWait))
        return;
    // The jump press chooses the wall jump; an action jump needs an anim no
    // character record gives, so only the jump and the drop are chosen.
    if (leap::Pressed(c) & kPadInputJump) {
        // The choice is kept in the stage, so a press made before the wait anim has started still
        // counts. The countdown is only ever shortened: 0.3 drops to 0.1, while 0.05 stays.
        c->ctx.ctxStage = kWallStatesChoiceJump;
        if (c->ctx.ctxCountdown > kWallStatesWaitAfterChoice)
            c->ctx.ctxCountdown = kWallStatesWaitAfterChoice;
    }
    const int32_t wait = leap::Anim("walljump_wait");
    // A model that has the wait anim doesn't start counting until that anim is playing; one
    // without it counts from the first frame.
    if (leap::Has(c, wait) && !leap::Playing(c, wait))
        return;
    c->ctx.ctxCountdown -= leap::FrameTime();
    if (c->ctx.ctxCountdown > 0.0f)
        return;
    if (c->ctx.ctxStage == kWallStatesChoiceJump) {
        // This is the same jump kind that WallJumpWait_TryEnter looks for when it lets wall jumps
        // follow one another.
        Char_ForceJump(c, kWallStatesJumpKindWall, -1);
        c->jumpBoost = kWallStatesJumpBoost;
        WallStates_turnAround(c);
        Char_PlayGruntSfx(c);
        Rumble_PadForTicks(Char_RumblePad(c), 1);
    } else {
        Char_StartFall(c);
    }
}
