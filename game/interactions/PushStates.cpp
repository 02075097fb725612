#include "game/interactions/PushStates.h"

#include "game/characters/CharAirborne.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharGround.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharResetSeams.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/framework/ZuboGameFramework.h"
#include "game/gizmokinds/BlockShove.h"
#include "game/interactions/GameSfx.h"
#include "game/interactions/WallStates.h"
#include "game/levels/surfacetypes.h"
#include "game/maths/controlyaw.h"
#include "game/maths/gamemaths.h"

#include <cmath>
#include <cstring>

namespace {

constexpr float kPushStatesLevelNormal = 0.174f;   // the sine of the 16-bit angle 30947
constexpr int32_t kPushStatesWallAngle = 20024;    // 110 degrees
constexpr int32_t kPushStatesShuffleAngle = 5461;  // 30 degrees
constexpr float kPushStatesPressureStart = 0.25f;
constexpr float kPushStatesPressureFull = 0.4f;
constexpr float kPushStatesPressureAir = 0.01f;
constexpr float kPushStatesGroundTolerance = 1.25f;
constexpr float kPushStatesGroundToleranceWide = 1.4f;
constexpr uint32_t kPushStatesFamily = 0x2000;  // of a state row's first flag word
constexpr uint32_t kPushStatesSurfaceAnyAngle = 0x2000;
constexpr uint32_t kPushStatesKeepsFacing = 0x40000;  // of the character flags
constexpr uint32_t kPushStatesJumpedOff = 0x400000;   // of the first movement flag word
constexpr uint8_t kPushStatesAIPushing = 7;
constexpr int8_t kPushStatesJumpKindWall = 9;

int32_t PushStates_ctx(const char* name) {
    const int32_t id = CharContext_FindByName(name);
    return id == kCharContextNotFound ? -1 : id;
}

bool PushStates_in(const GameObject* c, int32_t id) { return id >= 0 && c->ctx.contextId == id; }

uint32_t PushStates_surfaceFlags(int32_t surface) {
    return surface >= 0 && surface < kSurfaceTypeCount ? SurfaceTypeTable[surface].flags : 0;
}

QoVec PushStates_contactNormal(const GameObject* c) {
    float n[3];
    std::memcpy(n, c->lastContact, sizeof n);
    return {n[0], n[1], n[2]};
}

int32_t PushStates_contactSurface(const GameObject* c) {
    return c->lastContact[7] ? int32_t(c->lastContact[6]) : -1;
}

bool PushStates_onGround(const GameObject* c, float tolerance) {
    return c->onGround || Char_NearGround(c, tolerance);
}

void PushStates_leave(GameObject* c) {
    if (PushStates_in(c, CharContextId_WallShuffle))
        WallShuffle_Leave(c);
    PushStates_End(c);
    leap::Leave(c);
    c->pushPressure = 0.0f;
}

}  // namespace

int32_t PushStates_Control(GameObject* ch, uint16_t, PadInput*, float, float*) {
    if (!ch)
        return 0;
    const float facing = float(ch->heading) * (6.28318530718f / 65536.0f);
    const float x = std::sin(facing);
    const float z = std::cos(facing);
    ch->wantedVel.x = x;
    ch->wantedVel.z = z;
    ch->vel.x = x;
    ch->vel.z = z;
    return kCharContextMoved;
}

bool PushStates_WallContact(GameObject* c, uint16_t* wallYaw, int32_t* surface, int32_t* angle,
                            int32_t anyAngle) {
    if (surface)
        *surface = -1;
    if (!c || c->playerIndex < 0)
        return false;
    static const int32_t help = PushStates_ctx("PushObstHelp");
    const bool wallJump =
        leap::In(c, CharContextId_Jump) && c->ctx.ctxKind == kPushStatesJumpKindWall;
    const bool obstacle = PushStates_in(c, CharContextId_PushObstacle) || PushStates_in(c, help);
    if (!leap::StickPushed(c) && !obstacle && !wallJump)
        return false;
    if (!c->contactValid)
        return false;
    const int32_t s = PushStates_contactSurface(c);
    if (Surface_IsClimbable(s) || (PushStates_surfaceFlags(s) & kSurfaceFlagNoWallShuffle))
        return false;
    const QoVec n = PushStates_contactNormal(c);
    if (!(std::fabs(n.y) < kPushStatesLevelNormal))
        return false;
    int32_t wanted;
    if (obstacle || wallJump)
        wanted = c->heading;
    else
        wanted = ControlAngleToWorldYaw(c, c->input);
    const int32_t o = int32_t(std::lround(std::atan2(n.x, n.z) * 10430.378)) & 0xFFFF;
    const int32_t r = AngleDiff16(wanted, o);
    if (angle)
        *angle = r;
    const int32_t size = r < 0 ? -r : r;
    const bool shuffling = leap::Playing(c, leap::Anim("wallshuffle_left")) ||
                           leap::Playing(c, leap::Anim("wallshuffle_right"));
    if (!(anyAngle || size > kPushStatesWallAngle || (size > kPushStatesShuffleAngle && shuffling)))
        return false;
    if (wallYaw)
        *wallYaw = uint16_t(o);
    if (surface)
        *surface = s;
    return true;
}

int32_t PushStates_FaceWall(GameObject* c) {
    if (!c || PushStates_in(c, CharContextId_BuilderPushWall))
        return 0;
    uint16_t wall = 0;
    int32_t surface = -1;
    if (!PushStates_WallContact(c, &wall, &surface, nullptr, 0))
        return 0;
    if (c->charFlags & kPushStatesKeepsFacing)
        return 0;
    const uint16_t facing = uint16_t(wall + 0x8000);
    c->heading = facing;
    c->targetHeading = facing;
    return facing;
}

void PushStates_Update(GameObject* c, int32_t needsPushAnim) {
    if (!c || c->playerIndex < 0)
        return;
    const bool player = leap::IsPlayer(c);
    const float dt = GameFrameTime;
    WallShuffle_CheckAIAction(c);
    const int32_t entryState = c->ctx.contextId;
    static const int32_t help = PushStates_ctx("PushObstHelp");

    int32_t probeSurface = -1;
    uint16_t wall = 0;
    PushStates_WallContact(c, &wall, &probeSurface, nullptr, 0);
    const uint32_t anyAngle = PushStates_surfaceFlags(probeSurface) & kPushStatesSurfaceAnyAngle;
    int32_t surface = -1;
    int32_t wallAngle = 0;
    const bool pushing = PushStates_WallContact(c, &wall, &surface, &wallAngle, anyAngle ? 1 : 0);
    const uint32_t surfaceFlags = PushStates_surfaceFlags(surface);
    const float tolerance = kPushStatesGroundTolerance;
    (void)kPushStatesGroundToleranceWide;

    // The push pressure.
    if (pushing || PushStates_in(c, CharContextId_BuilderPushWall)) {
        if (player) {
            c->aiActionTarget = nullptr;
            c->aiActionKind = kPushStatesAIPushing;
            c->aiActionTime = 1.0f;
        }
        if (c->pushPressure == 0.0f)
            c->wallTime = 0.0f;
        wall = uint16_t(wall + 0x8000);
        if (!player || (surfaceFlags & kSurfaceFlagPush)) {
            c->pushPressure = kPushStatesPressureFull;
        } else if (PushStates_onGround(c, tolerance)) {
            c->pushPressure += dt > 1.0f / 30.0f ? 2.0f * dt : 1.0f / 15.0f;
            if (c->pushPressure >= kPushStatesPressureStart)
                c->pushPressure = kPushStatesPressureFull;
        } else {
            c->pushPressure = kPushStatesPressureAir;
        }
    } else if (leap::StickPushed(c) || PushStates_in(c, CharContextId_PushObstacle) ||
               PushStates_in(c, help)) {
        c->pushPressure = std::fmax(0.0f, c->pushPressure - dt);
    } else {
        c->pushPressure = 0.0f;
    }

    const bool family = c->ctx.contextId >= 0 && (leap::RowFlags(c) & kPushStatesFamily);
    if (family && !PushStates_in(c, CharContextId_WallJumpWait)) {
        if (pushing && !PushStates_in(c, CharContextId_BuilderPushWall))
            c->pushYaw = wall;
        if (c->pushPressure <= 0.0f)
            PushStates_leave(c);
        else if (PushStates_in(c, CharContextId_WallShuffle))
            c->actionTurnAngle = int16_t(AngleLerp16(uint16_t(c->actionTurnAngle), 0x8000, 12.5f));
    } else if (!family && player && PushStates_onGround(c, tolerance) &&
               (c->ctx.contextId < 0 || PushStates_in(c, help)) &&
               (!needsPushAnim || leap::Has(c, "push"))) {
        if (pushing && c->pushPressure > 0.0f && c->pushPressure < kPushStatesPressureStart &&
            ((surfaceFlags & kPushStatesSurfaceAnyAngle) || PushStates_in(c, help)))
            c->pushPressure = kPushStatesPressureStart;
        if (c->pushPressure >= kPushStatesPressureStart && GameVariant != kGameVariantFenn &&
            CharContextId_Push >= 0)
            leap::Enter(c, CharContextId_Push);
        if (c->ctx.contextId >= 0) {
            c->ctx.ctxAnim = int16_t(leap::Anim("push"));
            PushStates_FaceWall(c);
        }
    }

    // The wall jump: waiting on the wall, or the check that sticks to it.
    if (PushStates_in(c, CharContextId_WallJumpWait) && c->ctx.contextId == entryState)
        WallJumpWait_Update(c);
    else if (!(c->ctx.contextId >= 0 && (leap::RowFlags(c) & kPushStatesFamily)))
        WallJumpWait_TryEnter(c, pushing, wallAngle, surface, wall);

    // The plain push goes on while a push block takes it.
    if (PushStates_in(c, CharContextId_Push)) {
        if (PushBlocks_StartPush(WorldInfo_Current, c)) {
            if (player && (leap::Pressed(c) & kPadInputJump)) {
                Char_ForceJump(c, 0, 0);
                c->moveFlags1 |= kPushStatesJumpedOff;
                c->pushPressure = 0.0f;
            }
        } else {
            leap::Leave(c);
            if (!WallShuffle_TryEnter(c, pushing, wallAngle, surface))
                c->ctx.ctxDuration = 0.0f;
        }
    }

    if (c->ctx.contextId != entryState && c->ctx.contextId >= 0 &&
        (leap::RowFlags(c) & kPushStatesFamily)) {
        if (PushStates_in(c, CharContextId_WallJumpWait))
            Char_PlayLandSfx(c, 0);
        else
            Char_PlayGruntSfx(c);
        if (pushing)
            c->pushYaw = wall;
    }
}
