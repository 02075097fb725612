/*
 * Turns a character's lean on a wall into one of the push states and runs it: plain push, obstacle
 * push, the builder's wall push, with hand-over to the wall shuffle and wall jump.
 * PushStates_Update first asks PushStates_WallContact about the contact, then raises or drains
 * pushPressure, and that pressure decides whether a state starts, goes on or ends. The control
 * callbacks supply the movement and use what the updates leave in guideSpline and PushStates_Help.
 * PushStates_UpdateHelp prompts a strong character at a heavy obstacle and starts the run-up from
 * which that obstacle can be taken.
 */
#include "game/interactions/PushStates.h"

#include "davade/pc/qoframetime.h"
#include "dovidaz/Framework/WorldQuery.h"
#include "game/ai/GameHints.h"
#include "game/builder/BuildArea.h"
#include "game/builder/BuilderSeams.h"
#include "game/characters/CharAirborne.h"
#include "game/characters/CharAnimPlayer.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharGround.h"
#include "game/characters/CharHelpers.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharReset.h"
#include "game/characters/CharSight.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/flow/GameCamera.h"
#include "game/flow/gameflow.h"
#include "game/framework/ZuboGameFramework.h"
#include "game/gizmokinds/BlockShove.h"
#include "game/gizmokinds/GizObstacle.h"
#include "game/gizmos/GizFind.h"
#include "game/hud/GameMessages.h"
#include "game/hud/HintSystem.h"
#include "game/hud/LevelSplines.h"
#include "game/interactions/GameClocks.h"
#include "game/interactions/GameSfx.h"
#include "game/interactions/Rumble.h"
#include "game/interactions/WallStates.h"
#include "game/levels/GameCamExtras.h"
#include "game/levels/surfacetypes.h"
#include "game/maths/controlyaw.h"
#include "game/maths/gamemaths.h"
#include "physics/collision/geom.h"

#include <cmath>
#include <cstring>

namespace {

constexpr float kPushStatesLevelNormal = 0.174f;   // the sine of the 16-bit angle 30947
constexpr int32_t kPushStatesWallAngle = 20024;    // 110 degrees
constexpr int32_t kPushStatesShuffleAngle = 5461;  // 30 degrees
// Pressure needed to enter a push state. On reaching it a player's pressure jumps to the full 0.4,
// so there is a reserve to drain once the contact is lost.
constexpr float kPushStatesPressureStart = 0.25f;
constexpr float kPushStatesPressureFull = 0.4f;
// Above zero, so a state already running survives in the air, but far below the 0.25 a new one
// needs. Without contact it drains within one 1/60 s frame.
constexpr float kPushStatesPressureAir = 0.01f;
constexpr float kPushStatesGroundTolerance = 1.25f;
constexpr float kPushStatesGroundToleranceWide = 1.4f;
constexpr uint32_t kPushStatesFamily = 0x2000;  // of a state row's first flag word
constexpr uint32_t kPushStatesSurfaceAnyAngle = 0x2000;
// Set on characters whose heading must not be turned to the wall; each place here that turns a
// character tests it first.
constexpr uint32_t kPushStatesKeepsFacing = 0x40000;  // of the character flags
constexpr uint32_t kPushStatesJumpedOff = 0x400000;   // of the first movement flag word
constexpr uint8_t kPushStatesAIPushing = 7;
constexpr int8_t kPushStatesJumpKindWall = 9;
constexpr float kPushStatesCameraBlend = 0.5f;
constexpr float kPushStatesIdleCountdown = 0.75f;
constexpr int32_t kPushStatesObstacleSurfaceA = 30;
constexpr int32_t kPushStatesObstacleSurfaceB = 31;
constexpr uint32_t kPushStatesHeavy = 0x4;        // of the obstacle's flags
constexpr uint32_t kPushStatesStrong = 0x800000;  // of the type's ability word
constexpr int32_t kPushStatesPushAngle = 12743;   // 70 degrees
constexpr uint32_t kPushStatesMayPush = 0x1;
constexpr uint32_t kPushStatesMayPull = 0x2;
constexpr int32_t kPushStatesGuideType = 3;  // "pushobstacle_krolin"
constexpr float kPushStatesGuideReach = 0.2f;
constexpr float kPushStatesGuidePull = 10.0f;
constexpr float kPushStatesShake = 0.75f;
constexpr float kPushStatesFailRumble = 0.3f;

// Maps the lookup's not-found value to -1, so callers can test any context id with a plain sign
// check.
int32_t PushStates_ctx(const char* name) {
    const int32_t id = CharContext_FindByName(name);
    return id == kCharContextNotFound ? -1 : id;
}

// A character without a state has a negative contextId. The test on id stops a context that was
// not found, also -1, from matching such a character.
bool PushStates_in(const GameObject* c, int32_t id) { return id >= 0 && c->ctx.contextId == id; }

uint32_t PushStates_surfaceFlags(int32_t surface) {
    return surface >= 0 && surface < kSurfaceTypeCount ? SurfaceTypeTable[surface].flags : 0;
}

// The first twelve bytes of lastContact hold the normal as three floats; memcpy reads them as
// floats whatever the element type of the array.
QoVec PushStates_contactNormal(const GameObject* c) {
    float n[3];
    std::memcpy(n, c->lastContact, sizeof n);
    return {n[0], n[1], n[2]};
}

// Word 7 tells whether word 6 holds a surface. -1 is safe to pass on: PushStates_surfaceFlags
// answers 0 for it and it matches neither obstacle surface.
int32_t PushStates_contactSurface(const GameObject* c) {
    return c->lastContact[7] ? int32_t(c->lastContact[6]) : -1;
}

bool PushStates_onGround(const GameObject* c, float tolerance) {
    return c->onGround || Char_NearGround(c, tolerance);
}

bool PushStates_obstacleSurface(int32_t surface) {
    return surface == kPushStatesObstacleSurfaceA || surface == kPushStatesObstacleSurfaceB;
}

bool PushStates_heavy(const GizmoObstacle* o) { return (o->obstacleFlags & kPushStatesHeavy) != 0; }

void PushStates_blend() { GameCam_BlendFromCurrent(nullptr, kPushStatesCameraBlend, 0.0f, 0); }

// Puts the character into "PushObstacle". The surface is kept in ctxByte3 because it tells which
// side of the obstacle the character stands on, and so which sign of speed is a push. pushYaw, the
// yaw into the wall, is replaced only for a contact of this frame; otherwise the earlier one
// stays.
void PushStates_enterObstacle(GameObject* c, GizmoObstacle* o, int32_t surface, bool pushing,
                              uint16_t wall) {
    leap::Enter(c, CharContextId_PushObstacle);
    c->ctx.ctxObject = o;
    Hint_Show(HintId_PushObstacle);
    c->ctx.ctxCountdown = kPushStatesIdleCountdown;
    c->ctx.ctxTimer = 0.0f;
    c->ctx.ctxByte3 = uint8_t(surface < 0 ? 0 : surface);
    if (pushing)
        c->pushYaw = wall;
    PushStates_blend();
    Char_RaiseAlert(c, &c->pos, 0);
}

// The obstacle fights back: the camera shakes, and now and then the pad
// jolts for two frames.
void PushStates_shake(GameObject* c, QoPad* rumble, float dt) {
    GameCam_Shake(c->gameCamera, kPushStatesShake, 1.0f, 1.0f, 0);
    if (RandomEventCount(5.0f, dt) > 0)
        Rumble_PadForTicks(rumble, 2);
}

// The time into the anim of its hit key frame (a frame number, turned into
// seconds at the anim's rate); 0 without one.
float PushStates_hitTime(const GameObject* c, int32_t anim) {
    if (!leap::Has(c, anim))
        return 0.0f;
    const float frame = CharAnim_GetKeyFrame(c->model, anim, 0);
    const float rate = CharAnim_GetRate(c->model, anim);
    // Key frame 12 at 30 frames a second gives 0.4 s. A frame or rate of 0 gives 0, which the
    // caller's crossing test never takes for a hit.
    return frame > 0.0f && rate > 0.0f ? frame / rate : 0.0f;
}

// One frame of "PushObstacle": push, pull or idle against the obstacle, or
// the failing shove at one the character may not move.
void PushStates_obstacleFrame(GameObject* c, bool player, float dt) {
    auto* o = static_cast<GizmoObstacle*>(c->ctx.ctxObject);
    // The time before this frame's step, so the failing shove can tell in which single frame its
    // hit moment is crossed.
    const float before = c->ctx.ctxTimer;
    c->ctx.ctxTimer += dt;
    if (player && (leap::Pressed(c) & kPadInputJump)) {
        Char_ForceJump(c, 0, 0);
        c->moveFlags1 |= kPushStatesJumpedOff;
        // Leftover pressure would count towards a new push after the jump, so it starts again from
        // zero.
        c->pushPressure = 0.0f;
        PushStates_blend();
        return;
    }
    int32_t m = 0;
    if (o && PushStates_ObstacleUsable(c, o, &m)) {
        float guideDistanceSq = 0.0f;
        const LevelSplineEntry* guide = nullptr;
        // Searched again each frame, because PushStates_Control clears guideSpline after using it.
        // The distance comes back squared, hence the squared reach: a line within 0.2 units is
        // followed.
        Level_FindNearestSpline(WorldInfo_Current, &c->pos, &guideDistanceSq, nullptr,
                                kPushStatesGuideType, &guide);
        c->guideSpline = guide && guideDistanceSq < kPushStatesGuideReach * kPushStatesGuideReach
                             ? guide
                             : nullptr;
        c->ctx.ctxAnim = int16_t(leap::Anim("superpush_idle"));
        int32_t speed = 0;
        const int32_t surface = c->ctx.ctxByte3;
        if (leap::StickPushed(c) && PushStates_obstacleSurface(surface)) {
            // pushYaw points into the obstacle, so the stick's offset from it sorts the intent:
            // under 70 degrees pushes, over 110 pulls, and the band between does neither and
            // leaves the character idle.
            const int32_t stick = ControlAngleToWorldYaw(c, c->input);
            const int32_t diff = AngleDiff16(stick, c->pushYaw);
            const int32_t d = diff < 0 ? -diff : diff;
            if (d < kPushStatesPushAngle && (m & kPushStatesMayPush)) {
                const bool strong = (m & kPushStatesMayPull) && leap::Has(c, "superpush_push");
                c->ctx.ctxAnim = int16_t(leap::Anim(strong ? "superpush_push" : "push"));
                // Speed is along the obstacle's own path, not the character's. Pushing on surface
                // 30 moves it towards the end (1), pushing on surface 31 towards the start (-1); a
                // pull at line with either surface gives the opposite sign.
                speed = surface == kPushStatesObstacleSurfaceA ? 1 : -1;
            } else if (d > kPushStatesWallAngle && (m & kPushStatesMayPull)) {
                c->ctx.ctxAnim = int16_t(leap::Anim("superpush_pull"));
                speed = surface == kPushStatesObstacleSurfaceB ? 1 : -1;
            }
        } else if (!leap::StickPushed(c) && (leap::Held(c) & kPadInputAction) &&
                   (m & kPushStatesMayPush)) {
            // With the stick at rest, the held action button alone drives the obstacle towards its
            // end, whichever surface the character stands at.
            c->ctx.ctxAnim = int16_t(leap::Anim("superpush_pull"));
            speed = 1;
        }
        QoPad* rumble = Char_RumblePad(c);
        // A stick that moves nothing still shakes the obstacle, but just in the state's first
        // second.
        if (speed == 0 && leap::StickPushed(c) && c->ctx.ctxTimer < 1.0f)
            PushStates_shake(c, rumble, dt);
        // Looked up once, on the first call that gets here, so the context names have to be loaded
        // by then; a -1 would be kept.
        static const int32_t help = PushStates_ctx("PushObstHelp");
        // The anim stays "superpush_idle" unless a push or a pull was chosen.
        const bool idle = speed == 0;
        // A heavy obstacle with the help state present is held without a time limit. Others are
        // let go after 0.75 s of idling, or at once when the character has no idle anim to show.
        if (!(PushStates_heavy(o) && help >= 0) && idle) {
            if (leap::Has(c, "superpush_idle"))
                c->ctx.ctxCountdown -= dt;
            if (!leap::Has(c, "superpush_idle") || c->ctx.ctxCountdown <= 0.0f) {
                PushStates_blend();
                leap::Leave(c);
                return;
            }
        }
        if (speed != 0) {
            // Movement renews the idle allowance, so the 0.75 s counts from the last frame with a
            // push or pull.
            c->ctx.ctxCountdown = kPushStatesIdleCountdown;
            o->ScriptSetSpeed(c, float(speed));
            if ((speed > 0 && o->AtEnd()) || (speed < 0 && o->AtStart())) {
                // At the end of the path in the direction of travel, the character passes on to
                // another obstacle within 2.5 units (6.25 squared) without leaving the state. With
                // none near, the pad just jolts now and then.
                float distSq = 0.0f;
                GizmoObstacle* next = GizmoObstacles_FindNearestOfKind(&c->pos, 1, &distSq, 7);
                if (next && next != o && distSq < 6.25f) {
                    c->ctx.ctxObject = next;
                    PushStates_blend();
                    Char_RaiseAlert(c, &c->pos, 0);
                } else if (RandomEventCount(3.0f, dt) > 0) {
                    Rumble_PadForTicks(rumble, 1);
                }
            } else {
                PushStates_shake(c, rumble, dt);
            }
        }
        return;
    }
    // Refused: the failing shove, with a jolt at its hit frame, then the
    // hint once it has played.
    c->ctx.ctxAnim = int16_t(leap::Anim("superpush_fail"));
    c->ctx.ctxCountdown -= dt;
    const float hit = PushStates_hitTime(c, c->ctx.ctxAnim);
    // True in one frame: with a hit at 0.40 s, a step from 0.39 to 0.41 crosses it, and the next
    // frame starts at 0.41, past it.
    if (hit > before && hit <= c->ctx.ctxTimer) {
        GameCam_Shake(c->gameCamera, kPushStatesShake, 1.0f, 1.0f, 0);
        QoPad* rumble = Char_RumblePad(c);
        Rumble_Pad(rumble, kPushStatesFailRumble * float(Rand16()) / 65536.0f);
        Rumble_PadForTicks(rumble, 1);
    }
    if (c->ctx.ctxTimer > leap::AnimLength(c, c->ctx.ctxAnim)) {
        Hint_Show(HintId_PushObstacle);
        PushStates_blend();
        leap::Leave(c);
    }
}

// ---- Pushing the build area's walls --------------------------------------------

// The build area's walls a character may push, in the order they are tried:
// the back wall pushed towards +z, the left towards -x, the right towards +x.
constexpr struct {
    int32_t wall;
    uint16_t yaw;
} kPushStatesBuilderSides[] = {
    {kBuildAreaWallBack, 0x0000}, {kBuildAreaWallLeft, 0xC000}, {kBuildAreaWallRight, 0x4000}};
constexpr int32_t kPushStatesBuilderYawSlack = 182;  // 1 degree
constexpr float kPushStatesBuilderStep = 2.4384f;    // 32 pegs
constexpr float kPushStatesBuilderSpeed = 0.8f;
constexpr float kPushStatesBuilderShort = 0.001f;
constexpr float kPushStatesBuilderIdle = 0.6f;
constexpr uint32_t kPushStatesCancel = kPadInputFourth;
constexpr int32_t kPushStatesCancelSfx = 70;

// The leaning player takes the build-area wall it leans on, when the builder
// lets it: one player at a time, never while the builder is busy.
void PushStates_enterBuilderWall(GameObject* c, uint16_t wall) {
    BuildArea* area = Builder_Area;
    // Clearing the pressure makes the player lean afresh before asking again. This comes before
    // the editing test, so it also applies to a player who is not editing.
    if ((area && area->busy) || BuilderWall_AnyPlayerPushing()) {
        c->pushPressure = 0.0f;
        return;
    }
    if (!area || !Builder_IsEditing(c))
        return;
    for (const auto& side : kPushStatesBuilderSides) {
        BuildAreaWall* w = &area->walls[side.wall];
        // wall is already the yaw into the wall, so it compares directly with the side's yaw. A
        // lean at 0xC000 + 100 is 100 units off the left wall's yaw, inside the 182 allowed; a
        // skewed contact matches no side and nothing is entered.
        const int32_t off = AngleDiff16(side.yaw, wall);
        if (!w->model.present || off > kPushStatesBuilderYawSlack ||
            off < -kPushStatesBuilderYawSlack)
            continue;
        leap::Enter(c, CharContextId_BuilderPushWall);
        c->ctx.ctxObject = w;
        c->ctx.ctxAnim = int16_t(leap::Anim("superpush_push"));
        c->pushYaw = side.yaw;
        c->ctx.ctxByte3 = uint8_t(side.wall);
        // The unit direction into the wall, with yaw 0 along +z: 0x4000 gives (1, 0, 0) and 0xC000
        // gives (-1, 0, 0). The frame update measures its reach and moves the wall along this
        // vector.
        const float a = float(side.yaw) * (6.28318530718f / 65536.0f);
        c->ctx.ctxPoints[0] = {std::sin(a), 0.0f, std::cos(a)};
        if (!(c->charFlags & kPushStatesKeepsFacing)) {
            c->heading = side.yaw;
            c->targetHeading = side.yaw;
        }
        return;
    }
}

// The pressure goes with the state; left at 0.4, it would put a still leaning player straight back
// on the wall.
void PushStates_leaveBuilderWall(GameObject* c) {
    leap::Leave(c);
    c->pushPressure = 0.0f;
}

// Where the pushed wall may go along its axis: the terrain's world square
// (or 4 steps either side of the origin without a terrain), a step from the
// opposite wall, 0.001 short of either limit.
void PushStates_builderWallRange(const BuildArea* area, int32_t wall, float* lo, float* hi) {
    const BuildAreaTerrain* t = area->terrain;
    const bool z = wall == kBuildAreaWallBack;
    float minV = -4.0f * kPushStatesBuilderStep, maxV = 4.0f * kPushStatesBuilderStep;
    if (t && t->size > 0 && t->tileWidth > 0.0f) {
        // The terrain's square runs from its origin towards +x and -z, which is why the extent is
        // subtracted for the back wall and added for the side walls.
        const float extent = float(t->size) * t->tileWidth;
        minV = z ? t->originZ - extent : t->originX;
        maxV = z ? t->originZ : t->originX + extent;
    }
    // The side walls limit each other. With the terrain ending at x 19.5 and the right wall at 18,
    // the left wall stops at 18 - 2.4384 - 0.001 = 15.5606. Without an opposite wall the terrain's
    // edge is the limit.
    if (wall == kBuildAreaWallLeft && area->walls[kBuildAreaWallRight].model.present)
        maxV = std::fmin(maxV, BuildAreaModel_Position(&area->walls[kBuildAreaWallRight].model).x -
                                   kPushStatesBuilderStep);
    else if (wall == kBuildAreaWallRight && area->walls[kBuildAreaWallLeft].model.present)
        minV = std::fmax(minV, BuildAreaModel_Position(&area->walls[kBuildAreaWallLeft].model).x +
                                   kPushStatesBuilderStep);
    else if (z)
        minV += kPushStatesBuilderStep;  // the front of the area stands opposite
    *lo = minV + kPushStatesBuilderShort;
    *hi = maxV - kPushStatesBuilderShort;
}

void PushStates_builderPrompt(const GameObject* c) {
    const QoVec at = {c->pos.x, c->pos.y + c->height, c->pos.z};
    GameMessageRequest m = GameMessageDefaultRequest;
    m.text = "[[circle]]";
    m.position = &at;
    m.scale = m.endScale = 1.25f;
    m.xOffset = -0.085f;
    // A pulse of 0 gives 102 and a pulse of 1 gives 128. The clamp on the next line keeps the
    // float within what a uint8_t can hold.
    const float alpha = 128.0f * (0.8f + 0.2f * GameClock_Values.pulse[0]);
    m.alpha = uint8_t(std::fmin(255.0f, std::fmax(0.0f, alpha)));
    // The message lasts one frame and is added again while the pull stays blocked, so it
    // disappears as soon as that ends. A frame time of 0 falls back to 1/30 s.
    m.lifetime = GameFrameTime > 0.0f ? GameFrameTime : 1.0f / 30.0f;
    m.player = uint8_t(c->playerIndex < 0 ? 0 : c->playerIndex);
    GameMessages_Add(&m);
}

// One frame of "BuilderPushWall": the cancel button lets go, the wall out of
// reach or a stick left idle for 0.6 s ends it; the stick into the wall
// pushes it out, away from it pulls it back.
void PushStates_builderWallFrame(GameObject* c, float dt) {
    auto* w = static_cast<BuildAreaWall*>(c->ctx.ctxObject);
    BuildArea* area = Builder_Area;
    if (leap::Pressed(c) & kPushStatesCancel) {
        PushStates_leaveBuilderWall(c);
        Sfx_Play(kPushStatesCancelSfx, nullptr, 0);
        Char_ReleaseFromGizmos(c, 0);
        return;
    }
    const int32_t side = c->ctx.ctxByte3;
    // The stored pointer must still be the wall of the stored side in the current build area. If
    // the area is gone or has changed, the state ends before the pointer is read through.
    if (!area || !w || side >= kBuildAreaWalls || w != &area->walls[side]) {
        PushStates_leaveBuilderWall(c);
        return;
    }
    const QoVec dir = c->ctx.ctxPoints[0];
    const QoVec from = BuildAreaModel_Position(&w->model);
    // Distance from character to wall along the push direction. It has to stay within a tenth of
    // the radius: with radius 0.5, between 0.45 and 0.55. Outside that, the character has lost the
    // wall or is inside it.
    const float reach = (from.x - c->pos.x) * dir.x + (from.z - c->pos.z) * dir.z;
    if (reach < 0.9f * c->radius || reach > 1.1f * c->radius) {
        PushStates_leaveBuilderWall(c);
        return;
    }
    c->ctx.ctxTimer += dt;
    c->ctx.ctxAnim = int16_t(leap::Anim("superpush_idle"));
    if (!leap::StickPushed(c)) {
        // Counts unbroken idling, since the end of a frame with the stick pushed sets it back to
        // 0.
        c->ctx.ctxTimer2 += dt;
        if (c->ctx.ctxTimer2 >= kPushStatesBuilderIdle)
            PushStates_leaveBuilderWall(c);
        return;
    }
    const int32_t diff = AngleDiff16(ControlAngleToWorldYaw(c, c->input), c->pushYaw);
    const int32_t d = diff < 0 ? -diff : diff;
    float move = 0.0f;
    // The same split as for obstacles: under 70 degrees off pushes out at 0.8 units a second, over
    // 110 pulls back at that speed. Between them move stays 0, yet the idle time still restarts.
    if (d < kPushStatesPushAngle) {
        move = kPushStatesBuilderSpeed * dt;
        c->ctx.ctxAnim = int16_t(leap::Anim("superpush_push"));
    } else if (d > kPushStatesWallAngle) {
        move = -kPushStatesBuilderSpeed * dt;
        c->ctx.ctxAnim = int16_t(leap::Anim("superpush_pull"));
    }
    QoVec to = {from.x + dir.x * move, from.y, from.z + dir.z * move};
    float lo = 0.0f, hi = 0.0f;
    PushStates_builderWallRange(area, side, &lo, &hi);
    // A reference to the coordinate the wall moves along, so the clamp below writes straight into
    // the target position.
    float& v = side == kBuildAreaWallBack ? to.z : to.x;
    bool stopped = false;
    if (v < lo || v > hi) {
        v = std::fmin(hi, std::fmax(lo, v));
        stopped = true;
    }
    // A pull that Builder_WallPullFree refuses leaves the wall where it was and shows the button
    // prompt. Holding the action button carries the pull out regardless. Pushes are not asked
    // about.
    if (move < 0.0f && !Builder_WallPullFree(area, side, &to) &&
        !(leap::Held(c) & kPadInputAction)) {
        to = from;
        stopped = true;
        PushStates_builderPrompt(c);
    }
    if (to.x != from.x || to.z != from.z)
        BuilderWall_Move(area, &from, &to, side, stopped ? 1 : 0);
    c->ctx.ctxTimer2 = 0.0f;
}

}  // namespace

// Answers with the may-push and may-pull bits. A light obstacle gives 1, push only, for any
// character; a heavy one gives 3, both, to a character with the strong ability and 0 to others.
// Pulling with the stick therefore needs a heavy obstacle under this check.
int32_t PushStates_GamePushCheck(GameObject* c, GizmoObstacle* o) {
    if (!c || !o)
        return 0;
    if (!PushStates_heavy(o))
        return 1;
    return leap::Ability(c, kPushStatesStrong) ? 3 : 0;
}

// Replaceable. With a null pointer PushStates_ObstacleUsable skips the question and grants push
// only.
constinit PushStatesCheckFn PushStates_PushCheck = PushStates_GamePushCheck;

// Combines the push check with the obstacle's own state. flags is written before the output test,
// so it can be filled in although the answer is false; it is left alone when the check itself
// refuses.
bool PushStates_ObstacleUsable(GameObject* c, GizmoObstacle* o, int32_t* flags) {
    if (!c || !o)
        return false;
    int32_t m = kPushStatesMayPush;
    if (PushStates_PushCheck) {
        m = PushStates_PushCheck(c, o);
        if (m == 0)
            return false;
    }
    if (flags)
        *flags = m;
    if (o->GetOutput(0, 1) && o->obstMode == 0)
        return false;
    return true;
}

// The movement of the push states: a unit velocity along the heading, which keeps the body pressed
// against what it pushes, plus a sideways correction on a guide line. Vertical speed is left as it
// is.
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
    // Along an obstacle's guide line: pulled onto its nearest point, never
    // past it in a frame.
    if (const auto* guide = static_cast<const LevelSplineEntry*>(ch->guideSpline);
        guide && guide->type == kPushStatesGuideType) {
        QoVec n = {};
        if (Spline_NearestPoint(guide->spline, &ch->pos, &n, nullptr, nullptr, nullptr, nullptr,
                                nullptr) < 1e9f) {
            // The pull is ten times the offset: 0.12 units off the line adds 1.2 units a second,
            // or 0.02 units in a 1/60 s frame. As size is ten times gap, the limit below takes
            // effect in frames longer than 0.1 s.
            float dx = (n.x - ch->pos.x) * kPushStatesGuidePull;
            float dz = (n.z - ch->pos.z) * kPushStatesGuidePull;
            const float gap = std::sqrt((n.x - ch->pos.x) * (n.x - ch->pos.x) +
                                        (n.z - ch->pos.z) * (n.z - ch->pos.z));
            const float size = std::sqrt(dx * dx + dz * dz);
            const float dt = GameFrameTime;
            if (size > 0.0f && gap < dt * size) {
                dx *= gap / size;
                dz *= gap / size;
            }
            ch->wantedVel.x += dx;
            ch->wantedVel.z += dz;
        }
    }
    // Valid for one frame. The obstacle's update sets it again while the line is near, so a
    // character that has left the obstacle is not still drawn to it.
    ch->guideSpline = nullptr;
    return kCharContextMoved;
}

// Decides whether the character leans on its last contact. On failure surface is -1 and wallYaw is
// untouched, so callers must initialise it; angle is written as soon as the contact is steep
// enough, even if the lean is then refused. Characters without a player slot get false.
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
    // Leaning normally needs the stick. The obstacle states and the jump off a wall go on without
    // it and are judged by heading instead.
    if (!leap::StickPushed(c) && !obstacle && !wallJump)
        return false;
    if (!c->contactValid)
        return false;
    const int32_t s = PushStates_contactSurface(c);
    if (Surface_IsClimbable(s) || (PushStates_surfaceFlags(s) & kSurfaceFlagNoWallShuffle))
        return false;
    const QoVec n = PushStates_contactNormal(c);
    // Keeps contacts within about 10 degrees of upright: a normal with y 0.1 passes, 0.2 does not.
    // Written as a negation so that a NaN is refused too.
    if (!(std::fabs(n.y) < kPushStatesLevelNormal))
        return false;
    int32_t wanted;
    // While the build wall is held, the yaw into it stands in for the stick. Otherwise pulling the
    // stick back would read as leaving the wall and lose the contact.
    if (PushStates_in(c, CharContextId_BuilderPushWall) && leap::StickPushed(c))
        wanted = c->pushYaw;
    else if (obstacle || wallJump)
        wanted = c->heading;
    else
        wanted = ControlAngleToWorldYaw(c, c->input);
    // 10430.378 is 65536 / 2π, radians to 16-bit units; the mask wraps negatives, so a normal
    // along -x gives -16384, which becomes 0xC000. The yaw points out of the wall.
    const int32_t o = int32_t(std::lround(std::atan2(n.x, n.z) * 10430.378)) & 0xFFFF;
    const int32_t r = AngleDiff16(wanted, o);
    if (angle)
        *angle = r;
    // The normal points at the character, so straight into the wall is 180 degrees and more than
    // 110 counts as leaning. A stick along the wall, 90 degrees, fails that, but a shuffling
    // character needs just 30 and so can move sideways.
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
    // Half a turn from the outward normal: a wall facing +z (0) makes the character face 0x8000.
    const uint16_t facing = uint16_t(wall + 0x8000);
    c->heading = facing;
    c->targetHeading = facing;
    return facing;
}

// One frame of the push states, in an order that matters: contact, pressure, ending or entering,
// then the update of the state now held. A state entered here thus gets its first update in the
// same frame. With needsPushAnim set, a character without a "push" anim enters nothing.
void PushStates_Update(GameObject* c, int32_t needsPushAnim) {
    if (!c || c->playerIndex < 0)
        return;
    const bool player = leap::IsPlayer(c);
    const float dt = GameFrameTime;
    WallShuffle_CheckAIAction(c);
    // Compared at the end to spot a state entered during this frame, for its sound, and before the
    // wall-jump wait so that it is updated just when the frame began in it.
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
        // From here on wall is the yaw into the wall, no longer the normal's; pushYaw and the
        // builder's sides use this sense.
        wall = uint16_t(wall + 0x8000);
        if (!player || (surfaceFlags & kSurfaceFlagPush)) {
            c->pushPressure = kPushStatesPressureFull;
        } else if (PushStates_onGround(c, tolerance)) {
            // At least 1/15 a frame. At 60 frames a second it goes 0.067, 0.133, 0.2, 0.267, so
            // the fourth frame passes 0.25 and sets 0.4; at 20 frames a second the step is 0.1 and
            // the third frame does it.
            c->pushPressure += dt > 1.0f / 30.0f ? 2.0f * dt : 1.0f / 15.0f;
            if (c->pushPressure >= kPushStatesPressureStart)
                c->pushPressure = kPushStatesPressureFull;
        } else {
            c->pushPressure = kPushStatesPressureAir;
        }
    } else if (leap::StickPushed(c) || PushStates_in(c, CharContextId_PushObstacle) ||
               PushStates_in(c, help)) {
        // With the stick still held a lost contact is forgiven for a while: full pressure takes
        // 0.4 s, 24 frames at 60 a second, to drain. Letting go of the stick outside the obstacle
        // states drops it to 0 at once.
        c->pushPressure = std::fmax(0.0f, c->pushPressure - dt);
    } else {
        c->pushPressure = 0.0f;
    }

    // The sign test comes first because the row flags are looked up for a state the character must
    // be in.
    const bool family = c->ctx.contextId >= 0 && (leap::RowFlags(c) & kPushStatesFamily);
    if (family && !PushStates_in(c, CharContextId_WallJumpWait)) {
        if (pushing && !PushStates_in(c, CharContextId_BuilderPushWall))
            c->pushYaw = wall;
        if (c->pushPressure <= 0.0f)
            PushStates_End(c);
        else if (PushStates_in(c, CharContextId_WallShuffle))
            c->actionTurnAngle = int16_t(AngleLerp16(uint16_t(c->actionTurnAngle), 0x8000, 12.5f));
    } else if (!family && player && PushStates_onGround(c, tolerance) &&
               (c->ctx.contextId < 0 || PushStates_in(c, help)) &&
               (!needsPushAnim || leap::Has(c, "push"))) {
        // Some surfaces, and the run-up of "PushObstHelp", skip the build-up: the first leaning
        // frame on the ground is enough to enter.
        if (pushing && c->pushPressure > 0.0f && c->pushPressure < kPushStatesPressureStart &&
            ((surfaceFlags & kPushStatesSurfaceAnyAngle) || PushStates_in(c, help)))
            c->pushPressure = kPushStatesPressureStart;
        if (c->pushPressure >= kPushStatesPressureStart) {
            if (PushStates_obstacleSurface(surface) && CharContextId_BuilderPushWall >= 0 &&
                Builder_LevelAllowsBuilder(nullptr)) {
                // A builder level's obstacle surfaces are the build area's
                // walls.
                PushStates_enterBuilderWall(c, wall);
            } else if (PushStates_obstacleSurface(surface)) {
                GizmoObstacle* o =
                    CharContextId_PushObstacle >= 0 ? GizmoObstacles_FindPushable(c, 1) : nullptr;
                // This branch is reached by players only, so a heavy obstacle is taken solely from
                // "PushObstHelp". A strong character has to press the action button at the prompt
                // first; leaning alone does not start it.
                if (o && (!PushStates_heavy(o) || !player || PushStates_in(c, help)))
                    PushStates_enterObstacle(c, o, surface, pushing, wall);
            } else if (GameVariant != kGameVariantFenn && CharContextId_Push >= 0) {
                // The entry for ordinary walls as well: if no push block takes the push further
                // down, this state is left in the same frame and the wall shuffle gets its chance.
                leap::Enter(c, CharContextId_Push);
            }
        }
        if (c->ctx.contextId >= 0) {
            // A first choice. The builder-wall and obstacle updates below pick their own anim over
            // it when they run.
            c->ctx.ctxAnim = int16_t(leap::Anim("push"));
            PushStates_FaceWall(c);
        }
    }

    if (PushStates_in(c, CharContextId_BuilderPushWall))
        PushStates_builderWallFrame(c, dt);
    if (PushStates_in(c, CharContextId_PushObstacle))
        PushStates_obstacleFrame(c, player, dt);
    // The wall jump: waiting on the wall, or the check that sticks to it.
    if (PushStates_in(c, CharContextId_WallJumpWait) && c->ctx.contextId == entryState)
        WallJumpWait_Update(c);
    else if (!(c->ctx.contextId >= 0 && (leap::RowFlags(c) & kPushStatesFamily)))
        WallJumpWait_TryEnter(c, pushing, wallAngle, surface, wall);

    // The plain push goes on while a push block takes it.
    if (PushStates_in(c, CharContextId_Push)) {
        // Asked again each frame, so the state lasts as long as a block accepts the push.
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

    // Runs in the frame a push state is newly entered, so the sound plays once per entry.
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

// Ends a push state and does nothing in other states, so it can be called at any time. The
// per-state clean-up has to come before leap::Leave, since it tests the context that call gives
// up.
void PushStates_End(GameObject* c) {
    if (!c || c->ctx.contextId < 0 || !(leap::RowFlags(c) & kPushStatesFamily))
        return;
    if (PushStates_in(c, CharContextId_PushObstacle))
        GameCam_BlendFromCurrent(nullptr, kPushStatesCameraBlend, 0.0f, 0);
    if (PushStates_in(c, CharContextId_WallShuffle))
        WallShuffle_Leave(c);
    leap::Leave(c);
    c->pushPressure = 0.0f;
}

// ---- The strong character's help with heavy obstacles -----------------------------

namespace {

constexpr float kPushHelpReach = 0.3f;
constexpr float kPushHelpNearSq = 5.0625f;  // 2.25 squared
constexpr float kPushHelpTimer = 0.4f;
constexpr float kPushHelpTimerAgain = 0.3f;
constexpr float kPushHelpDuration = 1.0f;
constexpr float kPushHelpSteer = 5.0f;
constexpr float kPushHelpPromptSize = 3.5f;

// Null for a null character or an index outside the help table; the callers rely on this as their
// range check.
PushHelpRecord* PushHelp_of(const GameObject* c) {
    return c && c->playerIndex >= 0 && c->playerIndex < kPushHelpPlayers
               ? &PushStates_Help[c->playerIndex]
               : nullptr;
}

// The prompt's fade in its first and last tenth of a second.
float PushHelp_fade(float timer) {
    // The timer counts down: 0.35 gives 0.5 on the way in, 0.3 to 0.1 gives 1, and 0.05 gives 0.5
    // on the way out.
    if (timer > kPushHelpTimerAgain)
        return 1.0f - (timer - kPushHelpTimerAgain) / 0.1f;
    if (timer >= 0.1f)
        return 1.0f;
    return timer / 0.1f;
}

void PushHelp_prompt(const GameObject* c, const PushHelpRecord& r) {
    GameMessageRequest m = GameMessageDefaultRequest;
    m.text = "\xC2\xA3";  // the action-button glyph
    m.position = &r.contactPoint;
    m.scale = m.endScale = kPushHelpPromptSize;
    const uint32_t colour = PlayerColours[c->playerIndex];
    // Colours are packed with red in the top byte: 0xFF800000 gives red 255, green 128, blue 0.
    m.red = uint8_t(colour >> 24);
    m.green = uint8_t(colour >> 16);
    m.blue = uint8_t(colour >> 8);
    const float phase = std::fmod(GameTime, 0.5f) / 0.5f;
    // Swings between 32 and 128 twice a second before the fade is applied.
    const float alpha = (80.0f + 48.0f * std::sin(6.28318530718f * phase)) * PushHelp_fade(r.timer);
    m.alpha = uint8_t(std::fmin(255.0f, std::fmax(0.0f, alpha)));
    m.lifetime = GameFrameTime > 0.0f ? GameFrameTime : 1.0f / 30.0f;
    m.player = uint8_t(c->playerIndex);
    GameMessages_Add(&m);
}

// The ray from the chest along the facing: a heavy obstacle the character may
// move, close by, sets the prompt going.
void PushHelp_look(GameObject* c, PushHelpRecord& r) {
    const float facing = float(c->heading) * (6.28318530718f / 65536.0f);
    const QoVec start = {c->pos.x, c->pos.y + c->height * 0.5f, c->pos.z};
    QoVec ray = {std::sin(facing) * kPushHelpReach, 0.0f, std::cos(facing) * kPushHelpReach};
    if (WorldRayCast(&start, &ray, 0.0f, nullptr, 31, 0xFFFF) == kWorldRayMiss)
        return;
    const PholmRayHit* hit = WorldRayCast_GetResult();
    if (!hit || !PushStates_obstacleSurface(hit->material))
        return;
    const QoVec at = {start.x + ray.x, start.y + ray.y, start.z + ray.z};
    float distSq = 0.0f;
    GizmoObstacle* o = GizmoObstacles_FindNearestOfKind(&at, 1, &distSq, 7);
    // The record takes the new obstacle even when it is refused below. A refusal leaves the timer
    // alone, so a prompt already showing runs out instead of vanishing.
    const GizmoObstacle* last = r.obstacle;
    r.obstacle = o;
    if (!o || !PushStates_heavy(o) || !PushStates_ObstacleUsable(c, o, nullptr) ||
        !(distSq < kPushHelpNearSq))
        return;
    // A newly seen obstacle starts at 0.4, where the prompt fades in; the one seen last time is
    // renewed at 0.3, where it is at full strength.
    r.timer = o == last ? kPushHelpTimerAgain : kPushHelpTimer;
    r.contactPoint = at;
    r.hitObject = hit->body ? 1 : 0;
    if (hit->body) {
        r.contactNormal = {hit->normal.x, hit->normal.y, hit->normal.z};
        r.wallYaw = uint16_t(std::lround(std::atan2(hit->normal.x, hit->normal.z) * 10430.378));
    }
}

}  // namespace

constinit PushHelpRecord PushStates_Help[kPushHelpPlayers] = {};

// Runs the prompt and the start of the run-up; returns 1 in the frame the run-up begins and 0
// otherwise.
int32_t PushStates_UpdateHelp(GameObject* c, PadInput*) {
    static const int32_t help = PushStates_ctx("PushObstHelp");
    PushHelpRecord* r = PushHelp_of(c);
    if (!r || help < 0)
        return 0;
    const float dt = GameFrameTime;
    if (PushStates_in(c, CharContextId_PushObstacle)) {
        r->timer = 0.0f;
        return 0;
    }
    if (PushStates_in(c, help)) {
        // The run-up gives up after a second if no obstacle was taken. The record's timer is not
        // lowered meanwhile, which PushStates_HelpControl depends on: it steers just while that
        // timer is positive.
        c->ctx.ctxTimer += dt;
        if (c->ctx.ctxTimer >= c->ctx.ctxDuration)
            leap::Leave(c);
        return 0;
    }
    if (!leap::IsPlayer(c) || !leap::Ability(c, kPushStatesStrong) || !Char_InHoldingState(c)) {
        r->timer = 0.0f;
        return 0;
    }
    if (c->ctx.contextId >= 0 && (leap::RowFlags(c) & kPushStatesFamily)) {
        r->timer = 0.0f;
        return 0;
    }
    if (r->timer > 0.0f)
        r->timer = std::fmax(0.0f, r->timer - dt);
    // Tested before the new look, so the press answers the prompt set up in an earlier frame, and
    // the run goes to that contact point.
    if (c->onGround && r->timer > 0.0f && (leap::Pressed(c) & kPadInputAction)) {
        leap::Enter(c, help);
        c->ctx.ctxTimer = 0.0f;
        c->ctx.ctxDuration = kPushHelpDuration;
        c->ctx.ctxAnim = int16_t(leap::Anim("run"));
        if (!(c->charFlags & kPushStatesKeepsFacing)) {
            c->heading = uint16_t(r->wallYaw + 0x8000);
            c->targetHeading = c->heading;
        }
        return 1;
    }
    // A lone player looks each frame; with two or more, even and odd player slots take alternate
    // frames to share out the ray casts. The timer of 0.3 s or more bridges the skipped frame.
    if (Players_CountControlled() < 2 || (QoFrameCount & 1u) == uint32_t(c->playerIndex & 1))
        PushHelp_look(c, *r);
    if (r->timer > 0.0f)
        PushHelp_prompt(c, *r);
    return 0;
}

int32_t PushStates_HelpControl(GameObject* c, uint16_t, PadInput*, float, float*) {
    const PushHelpRecord* r = PushHelp_of(c);
    if (!c)
        return 0;
    if (r && r->timer > 0.0f) {
        // Speed in proportion to the distance: 0.2 units away gives 1 unit a second, easing off
        // towards the contact point. Without a running timer the wanted velocity is left as it
        // was.
        c->wantedVel.x = (r->contactPoint.x - c->pos.x) * kPushHelpSteer;
        c->wantedVel.z = (r->contactPoint.z - c->pos.z) * kPushHelpSteer;
    }
    return kCharContextMoved;
}

void Char_StopPushing(GameObject* c) { PushStates_End(c); }

// Keeps the build walls to one player at a time: PushStates_enterBuilderWall asks this before
// taking a wall. False when the context does not exist.
bool BuilderWall_AnyPlayerPushing() {
    if (CharContextId_BuilderPushWall < 0)
        return false;
    for (GameObject* p : PlayerCharacters)
        if (p && leap::IsPlayer(p) && PushStates_in(p, CharContextId_BuilderPushWall))
            return true;
    return false;
}
