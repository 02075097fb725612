/*
 * Moves characters along climbable walls, under ceilings and along terrain ledges, working from
 * the wall contact left by the last physics step. For each state an update enters it, renews its
 * grace time and picks an anim, while a control function turns what the update stored into a
 * wanted velocity. The two share the character's own fields: heading, stage, context points, anim
 * and spline, so a control relies on its update having entered the state first. The climb and hang
 * controls press the body against the surface, which keeps the contact alive; the ledge control
 * pulls the head to a stored point instead.
 */
#include "game/characters/Climb.h"

#include "davade/qomath/qoangle.h"
#include "dovidaz/Framework/WorldQuery.h"
#include "game/builder/BuilderAbilities.h"
#include "game/builder/BuilderCameraSeams.h"
#include "game/characters/CharAirborne.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharLeap.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/Cheats.h"
#include "game/characters/ClimbSeams.h"
#include "game/characters/ClimbSparks.h"
#include "game/flow/gameflow.h"
#include "game/hud/LevelSplines.h"
#include "game/levels/surfacetypes.h"
#include "game/maths/controlyaw.h"
#include "game/maths/gamemaths.h"

#include <cmath>
#include <cstring>

using namespace leap;

namespace {

constexpr float kWallLimit = 0.70710678f;    // sin(0x6000): steeper normals are walls
constexpr float kLedgeGroundLimit = 0.966f;  // sin(19114): flat enough to hold on to
constexpr float kLedgeAbove = 0.025f;        // the ledge top may lie this far above the head
constexpr float kLedgeBelow = 0.1f;          // and this far below it
constexpr float kLedgeProbeDepth = 1.0f;     // the probe's reach below its start
constexpr float kLedgeReach = 0.02f;         // the hang point lies this far past the radius
constexpr float kWallRayExtra = 0.05f;       // the wall ray reaches this far past the radius
constexpr float kSplineReach = 0.2f;         // a climb spline is followed within this distance
constexpr float kSplinePull = 3.0f;          // the pull toward the followed spline
constexpr float kClimbSpeed = 0.5f;          // a climb without a moving anim
constexpr float kHangSpeed = 0.3f;           // hand over hand without a moving anim
constexpr float kHangLeastSpeed = 0.25f;     // the least speed of a hang anim
constexpr float kHangPress = 0.5f;           // upward speed that keeps a hanger on its ceiling
constexpr float kClimbRate = 10.0f;          // the climber's easing rates
constexpr float kLeanRate = 9.0f;            // a free climber's lean easing
constexpr float kJumpOverExtra = 0.2f;       // climbing over the top clears the body by this
constexpr float kLedgePullUp = 0.1f;         // the climb-up jump clears the ledge by this
constexpr float kLedgeSeek = 10.0f;          // the ledge hold's pull toward the hold point
constexpr float kLedgeStandOff = 0.02f;      // the head keeps this far from the hold point
constexpr float kLedgeIdleGrab = 0.1f;       // the grab time without a grab anim
constexpr float kSideLimit = 0.5f;           // sin(27306): the stick's sideways threshold
constexpr float kFloatTopGap = 0.05f;        // "Float" climbs with ground this far below the top
constexpr float kJumpClimbTime = 1.0f;       // "Jump" may climb after this long
constexpr float kJumpFallClimbTime = 0.1f;   // or after this once it falls
constexpr float kFreeClimbWallHold = 0.0305f;
constexpr float kFreeClimbHangHold = 0.3895f;
constexpr float kFreeClimbSparkRate = 0.1f;
// Bits 0, 7, 8 and 10 are set, so surface types 0, 7, 8 and 10 are refused.
constexpr uint32_t kNoLedgeSurfaces = 0x581;  // surface types that never hold a ledge
constexpr uint32_t kJumpBitOverTop = 0x40000;
constexpr uint32_t kAbilityExtraToggle = 1u << 31;  // "extra_toggle"
constexpr int32_t kGroundProbeMask = 0xFF;
constexpr uint16_t kQuarterTurn = 0x4000;

// The wall contact of the last physics step.
struct WallContact {
    bool touching;
    QoVec normal;
    QoVec point;
    int32_t surface;
};

// The six float words are copied with memcpy, which avoids reading the stored words through a
// pointer of another type. Normal, point and surface are filled in even when touching is false, so
// test touching before relying on them.
WallContact ContactOf(const GameObject* ch) {
    float words[6];
    static_assert(sizeof ch->lastContact >= sizeof words);
    std::memcpy(words, ch->lastContact, sizeof words);
    return {ch->contactValid != 0,
            {words[0], words[1], words[2]},
            {words[3], words[4], words[5]},
            int32_t(ch->lastContact[6])};
}

// A character without type data reads as a word with no bits set, so the checks built on this
// answer false without a test of their own.
uint32_t ClimbWord(const GameObject* ch) {
    const CharTypeData* d = Data(ch);
    return d ? d->flagWords[3] : 0u;
}
bool ClimbsAnything(const GameObject* ch) {
    return (ClimbWord(ch) & (kClimbWordAnything | kClimbWordFree)) != 0;
}

// The x part comes first: yaw 0 points along +z and 0x4000 along +x, matching the sine for x and
// cosine for z used throughout.
uint16_t YawOf(float x, float z) { return uint16_t(QoATan2Ang(x, z)); }
// Both yaws are written together, so no older target heading is left to turn the body away again.
void Face(GameObject* ch, uint16_t yaw) { ch->heading = ch->targetHeading = yaw; }
uint16_t StickYaw(const GameObject* ch) { return uint16_t(ControlAngleToWorldYaw(ch, ch->input)); }
bool JumpPressed(const GameObject* ch) { return (Pressed(ch) & kPadInputJump) != 0; }

// Plays the anim when the model has it; false (nothing changed) otherwise.
bool PlayAnim(GameObject* ch, int32_t anim) {
    if (!Has(ch, anim))
        return false;
    ch->ctx.ctxAnim = int16_t(anim);
    return true;
}

// The stored yaw is that of the normal, so it points out of the wall, while the climber's heading
// points into it.
void StoreWall(GameObject* ch, const WallContact& c) {
    ch->ctx.ctxPoints[0] = c.normal;
    ch->ctx.ctxPoints[1] = c.point;
    ch->climbWallYaw = YawOf(c.normal.x, c.normal.z);
}

// Follows the nearest climb spline within reach of the centre, else none.
void FollowNearestSpline(GameObject* ch) {
    float distanceSq = 0.0f;
    const EditorSpline* s = Level_FindNearestSpline(WorldInfo_Current, &ch->centre, &distanceSq,
                                                    nullptr, kLevelSplineClimb, nullptr);
    // The distance is squared, so it is compared with 0.2 * 0.2 = 0.04. The choice is made on
    // entering a climb or hang and is not repeated by their updates; null means no spline for that
    // whole stay.
    ch->climbSpline =
        s && distanceSq < kSplineReach * kSplineReach ? const_cast<EditorSpline*>(s) : nullptr;
}

// The pull toward the followed spline's nearest point, added to v.
void AddSplinePull(const GameObject* ch, QoVec* v) {
    QoVec p;
    // A result of 1e9 or more counts as no nearest point and leaves v as it was. Otherwise the
    // pull grows with the distance: a centre 0.1 off the spline gains 0.3 of speed toward it.
    if (Spline_NearestPoint(static_cast<const EditorSpline*>(ch->climbSpline), &ch->centre, &p,
                            nullptr, nullptr, nullptr, nullptr, nullptr) >= 1e9f)
        return;
    v->x += (p.x - ch->centre.x) * kSplinePull;
    v->y += (p.y - ch->centre.y) * kSplinePull;
    v->z += (p.z - ch->centre.z) * kSplinePull;
}

// The speed an anim moves the character at, without sign.
float AnimSpeed(const GameObject* ch, int32_t anim) {
    float x = 0.0f, z = 0.0f;
    CharAnim_GetSpeeds(ch->model, anim, &x, &z);
    return std::sqrt(x * x + z * z);
}

bool FreeClimbFast() { return Cheats_IsActiveByName("CHEAT_MAGNETMOVE"); }

// A free climber's anim and hold offset: "idle" with the stick released, the
// magnet walk (or "walk" where the anim table has none) while it is pushed.
void FreeClimbPick(GameObject* ch, const QoVec& point, const QoVec& normal, float hold) {
    int32_t anim = Anim("idle");
    if (StickPushed(ch)) {
        anim = Anim("magnet_walk_metal");
        if (!Has(ch, anim))
            anim = Anim("walk");
    }
    PlayAnim(ch, anim);
    // The hold is kept relative to the position: the contact point moved out along the normal by
    // `hold`, minus pos. With the point at z 1.0, normal z -1, pos z 0.6 and hold 0.0305 the z
    // offset is 0.3695.
    ch->climbHold = {point.x + normal.x * hold - ch->pos.x, point.y + normal.y * hold - ch->pos.y,
                     point.z + normal.z * hold - ch->pos.z};
}

// Eases the body turn toward `base` - the wall yaw, upright.
void FreeClimbOrient(GameObject* ch, uint16_t base) {
    if (!ch)
        return;
    ch->matrixMode = 0;
    ch->lookYaw = uint16_t(AngleLerp16(ch->lookYaw, uint16_t(base - ch->climbWallYaw), 6.0f));
    ch->lookPitch = uint16_t(AngleLerp16(ch->lookPitch, 0, 10.0f));
}

// Gates hanging and ledge grabs out of a jump, so a jump started right beside a surface is not
// caught in its first 0.1 s. The vertical speed plays no part here.
bool JumpedLongEnough(const GameObject* ch) {
    return In(ch, CharContextId_Jump) && ch->ctx.ctxTimer > kJumpFallClimbTime;
}

// ---- Climb ---------------------------------------------------------------------

void ClimbEnter(GameObject* ch) {
    if (!Char_CanStartClimb(ch) || !StickPushed(ch))
        return;
    const WallContact c = ContactOf(ch);
    // Written as a negated "less than" so that a normal that is not a number is refused too.
    if (!c.touching || !(std::fabs(c.normal.y) < kWallLimit) || !Surface_IsClimbable(c.surface))
        return;
    // Projects the way to the contact point onto the facing direction. Only a positive result lies
    // in front; a wall touched with the back or exactly sideways does not start a climb.
    const float ahead = QoSinAng(ch->heading) * (c.point.x - ch->pos.x) +
                        QoCosAng(ch->heading) * (c.point.z - ch->pos.z);
    if (!(ahead > 0.0f) || !Char_WallAhead(ch, c.surface))
        return;
    Face(ch, YawOf(c.point.x - ch->pos.x, c.point.z - ch->pos.z));
    ch->vel.y = 0.0f;
    Enter(ch, CharContextId_Climb);
    ch->ctx.ctxDuration = kClimbGrace;
    // The kind is fixed here for the whole climb and later decides which anims, exits and speeds
    // apply. It must be set before the branch below reads it.
    ch->ctx.ctxStage = Char_IsFreeClimber(ch) ? kClimbKindFree : int8_t(c.surface);
    StoreWall(ch, c);
    if (ch->ctx.ctxStage == kClimbKindFree)
        FreeClimbPick(ch, c.point, c.normal, kFreeClimbWallHold);
    else
        PlayAnim(ch, Anim("climb_idle"));
    ch->vel.x = ch->vel.z = 0.0f;
    FollowNearestSpline(ch);
}

// Jumps off the wall backward at run speed; over the top when the wall ended.
void ClimbJumpOff(GameObject* ch, bool overTop) {
    const float run = D(ch).runSpeed;
    const uint16_t yaw = ch->heading;
    // Over the top the requested height is the body's box height plus 0.2, so a body 1.0 tall asks
    // for 1.2. A plain jump off passes 0, which leaves the type's own jump speed in force.
    Climber_JumpRequest(ch, overTop ? ch->boxMax.y - ch->boxMin.y + kJumpOverExtra : 0.0f);
    if (overTop)
        ch->ctx.ctxBits |= kJumpBitOverTop;
    ch->controlFlags |= kControlClimbJumped;
    // Set after the jump request so that these horizontal speeds stand. They oppose the heading,
    // which faces the wall: heading 0 gives z = -run.
    ch->vel.x = -QoSinAng(yaw) * run;
    ch->vel.z = -QoCosAng(yaw) * run;
}

void FreeClimbAnim(GameObject* ch) {
    ClimbSparks_BodyJoints(ch, kFreeClimbSparkRate);
    FreeClimbPick(ch, ch->ctx.ctxPoints[1], ch->ctx.ctxPoints[0], kFreeClimbWallHold);
    ch->controlFlags |= kControlFreeClimbing;
    // Releasing the stick drops the lean to 0 at once; only a pushed stick eases it.
    if (!StickPushed(ch)) {
        ch->leanYaw = 0.0f;
        return;
    }
    float target;
    if (IsPlayer(ch)) {
        // The lean is a signed angle relative to the heading, so steering to one side and the
        // other gives opposite signs. Characters that are not players take it from their steering
        // target instead of the stick.
        target = float(AngleDiff16(StickYaw(ch), ch->heading));
    } else {
        const QoVec& goal = ch->ai.steerTarget;
        target = float(AngleDiff16(YawOf(goal.x - ch->pos.x, goal.z - ch->pos.z), ch->heading));
    }
    // At 60 frames a second t is 0.15, closing 15% of the gap each frame. The cap at 1 keeps a
    // long frame from overshooting the target.
    const float t = std::fmin(1.0f, kLeanRate * FrameTime());
    ch->leanYaw += (target - ch->leanYaw) * t;
}

void ClimbAnim(GameObject* ch) {
    const int32_t idle = Anim("climb_idle");
    int32_t anim = idle;
    if (StickPushed(ch)) {
        const uint16_t stick = StickYaw(ch);
        if (!ch->climbSpline) {
            // Without a spline there is no neutral zone: up to and including a quarter turn from
            // the heading is up, the rest is down.
            anim = std::abs(AngleDiff16(stick, ch->heading)) <= kQuarterTurn ? Anim("climb_up")
                                                                             : Anim("climb_down");
        } else {
            // On a spline the stick must be within 60 degrees of the heading, or of its opposite,
            // to move; pushing sideways plays the idle anim.
            const float c = YawDot(stick, ch->heading);
            anim = c > kSideLimit ? Anim("climb_up") : c < -kSideLimit ? Anim("climb_down") : idle;
        }
    }
    if (!PlayAnim(ch, anim))
        PlayAnim(ch, idle);
}

// Tells Climb_Control whether the current anim's own speed may drive the climb. The test for a
// negative number keeps an invalid anim from matching a name that has no number either.
bool IsClimbMoveAnim(int32_t anim) {
    static const char* const kNames[] = {"climb_up", "climb_down", "climb_left", "climb_right"};
    for (const char* name : kNames)
        if (anim >= 0 && anim == Anim(name))
            return true;
    return false;
}

// ---- Hang ----------------------------------------------------------------------

void HangEnter(GameObject* ch) {
    if (ch->onGround)
        return;
    const WallContact c = ContactOf(ch);
    // The normal must point down within 45 degrees of vertical, so a wall that ClimbEnter would
    // accept is refused here and the two states never claim the same contact.
    if (!c.touching || !Surface_IsClimbable(c.surface) || !(c.normal.y < -kWallLimit))
        return;
    // Climb is allowed as a source so that a climber reaching a ceiling can pass straight into the
    // hang.
    if (ch->ctx.contextId != kCharContextNone && !In(ch, CharContextId_Climb) &&
        !JumpedLongEnough(ch))
        return;
    Enter(ch, CharContextId_Hang);
    ch->ctx.ctxDuration = kClimbGrace;
    PlayAnim(ch, Anim("hang_idle"));
    // The stage here is the touched surface number, also for a free climber. The free branches of
    // the hang therefore depend on that number equalling kClimbKindFree.
    ch->ctx.ctxStage = int8_t(c.surface);
    ch->ctx.ctxPoints[0] = c.normal;
    FollowNearestSpline(ch);
}

// Clearing the vertical speed drops the upward press of the hang, so the fall starts from rest.
void HangLeave(GameObject* ch) {
    Leave(ch);
    ch->vel.y = 0.0f;
}

// ---- LedgeTerrain --------------------------------------------------------------

void LedgeEnter(GameObject* ch) {
    if (!IsPlayer(ch) && Char_CarryKind(ch) != kCarryKindLedge)
        return;
    // A rising character is refused, so a jump can carry past a ledge and catch it only once the
    // upward speed is gone.
    if (ch->onGround || ch->vel.y > 0.0f || !Has(ch, "ledge_idle"))
        return;
    if (ch->ctx.contextId != kCharContextNone && !In(ch, CharContextId_Climb) &&
        !JumpedLongEnough(ch))
        return;
    if (!StickPushed(ch))
        return;
    QoVec ledge;
    uint16_t edge = 0;
    // The stick's yaw is tested rather than the heading, so the player has to push toward the wall
    // to grab.
    if (!Char_FindTerrainLedge(StickYaw(ch), ch, &ledge, &edge))
        return;
    Enter(ch, CharContextId_LedgeTerrain);
    ch->vel = {};
    ch->ctx.ctxTimer = 0.0f;
    ch->actionKind = 0;
    const int32_t grab = Anim("ledge_grab");
    if (Has(ch, grab)) {
        ch->ctx.ctxAnim = int16_t(grab);
        // The anim's length becomes the grab time; LedgeTerrain_Update counts ctxTimer up to it
        // before shuffling is allowed.
        ch->actionPhase = AnimLength(ch, grab);
    } else {
        const int32_t idle = Anim("ledge_idle");
        ch->ctx.ctxAnim = int16_t(idle);
        ch->anim.requestedAnim = int16_t(idle);
        ch->actionPhase = kLedgeIdleGrab;
    }
    // The edge yaw points out of the wall, and half a turn more faces it. An edge of 0xC000 wraps
    // around 16 bits to a heading of 0x4000.
    Face(ch, uint16_t(edge + 0x8000));
    // The hold point takes the ledge's height but the body's own x and z, so the control lifts or
    // lowers the character without dragging it sideways.
    ch->ctx.ctxPoints[0] = {ch->pos.x, ledge.y, ch->pos.z};
    ch->ctx.ctxPoints[1] = ledge;
    ch->ctx.ctxDuration = kClimbGrace;
}

// Climbs up from the ledge: a jump that clears the hold point by 0.1.
void LedgeClimbUp(GameObject* ch) {
    // Read before the jump request changes the state, while jumpBase below is read after it. Keep
    // this order.
    const float holdY = ch->ctx.ctxPoints[0].y;
    Climber_JumpRequest(ch, 0.0f);
    ch->controlFlags |= kControlClimbJumped;
    const float h = holdY + kLedgePullUp - ch->ctx.jumpBase;
    // The launch speed follows from v * v = 2 * g * h, with gravity stored as a negative number.
    // Gravity -10, a hold at 2.0 and a base at 0.9 give h = 1.2 and a speed of about 4.9. If h or
    // the product is not positive, the jump keeps the speed it was given.
    const float product = -2.0f * D(ch).gravity * h;
    if (h > 0.0f && product > 0.0f)
        ch->vel.y = std::sqrt(product);
}

// Shuffles along the ledge with the stick once the grab is over.
void LedgeShuffle(GameObject* ch, float moved) {
    int32_t anim = Anim("ledge_idle");
    float side = 0.0f;
    if (ch->actionKind == 1 && StickPushed(ch)) {
        const float c = YawDot(StickYaw(ch), uint16_t(ch->heading + kQuarterTurn));
        if (c > kSideLimit) {
            anim = Anim("ledge_right");
            side = 1.0f;
        } else if (c < -kSideLimit) {
            anim = Anim("ledge_left");
            side = -1.0f;
        }
        // A type that lacks the sideways anim does not shuffle at all and keeps the anim it has.
        if (side != 0.0f && !Has(ch, anim))
            return;
    }
    if (ch->actionKind != 1)
        return;
    PlayAnim(ch, anim);
    if (side == 0.0f)
        return;
    const uint16_t yaw = uint16_t(ch->heading + kQuarterTurn);
    // `moved` is the gap between the body and the old hold point; adding it back keeps the body's
    // lag from slowing the shuffle. With the old hold at 1.000, the body at 0.996 and 0.010 due
    // this frame, the new hold is 0.996 + 0.010 + 0.004 = 1.010.
    const float step = side * (FrameTime() * AnimSpeed(ch, anim) + moved);
    const float dx = QoSinAng(yaw) * step, dz = QoCosAng(yaw) * step;
    for (QoVec& p : ch->ctx.ctxPoints) {
        p.x += dx;
        p.z += dz;
    }
}

}  // namespace

// ---- Gates and probes ------------------------------------------------------------

bool Char_IsFreeClimber(const GameObject* ch) {
    return ch && (ClimbWord(ch) & kClimbWordFree) != 0;
}

bool Char_CanStartClimb(const GameObject* ch) {
    if (!ch || Builder_ModeWord() == 1)
        return false;
    // Only these types are held to owning the idle anim. A type with neither marker, or a
    // character without type data, goes on to the state checks.
    if (const CharTypeData* d = Data(ch);
        d &&
        ((d->abilities & kAbilityExtraToggle) ||
         (d->builderAbilities & BuilderAbility_FromName("climb"))) &&
        !Has(ch, "climb_idle"))
        return false;
    if (ch->ctx.contextId == kCharContextNone || In(ch, CharContextId_WallShuffle))
        return true;
    if (In(ch, CharContextId_Float))
        return ch->groundY != kGameObjectNoGround && ch->groundY <= ch->boxMax.y - kFloatTopGap;
    if (In(ch, CharContextId_Jump))
        return ch->ctx.ctxTimer > kJumpClimbTime ||
               (ch->ctx.ctxTimer > kJumpFallClimbTime && ch->vel.y <= 0.0f);
    if (In(ch, CharContextId_Glide))
        return ch->ctx.ctxObject == nullptr;
    return false;
}

bool Char_WallAhead(const GameObject* ch, int32_t surface) {
    if (!ch)
        return false;
    // The ray starts at the scaled collision height, not at the feet, so it misses once the wall
    // no longer reaches that high. Climb_Update takes that miss as the top of the wall.
    const QoVec start = {ch->pos.x, ch->pos.y + ch->collisionHeight * ch->scale, ch->pos.z};
    const float length = ch->radius + kWallRayExtra;
    QoVec disp = {QoSinAng(ch->heading) * length, 0.0f, QoCosAng(ch->heading) * length};
    if (WorldRayCast(&start, &disp, 0.0f, nullptr, 0, kClimbRayGroups, ch->entity) == kWorldRayMiss)
        return false;
    // The surface belongs to the cast just made, so no other ray may be cast between the two
    // calls.
    return ClimbsAnything(ch) || WorldRayCast_GetHitSurface() == surface;
}

bool Char_FindTerrainLedge(uint16_t yaw, const GameObject* ch, QoVec* hangPoint,
                           uint16_t* edgeYaw) {
    if (!ch)
        return false;
    const WallContact c = ContactOf(ch);
    if (!c.touching)
        return false;
    // The range check keeps the shift valid for 32 bits; surface numbers outside 0 to 31 are not
    // refused by the mask.
    if (c.surface >= 0 && c.surface < 32 && ((kNoLedgeSurfaces >> c.surface) & 1u))
        return false;
    if (!(c.point.y > ch->centre.y - 0.05f) || !(std::fabs(c.normal.y) <= kWallLimit))
        return false;
    const uint16_t edge = YawOf(c.normal.x, c.normal.z);
    // The edge yaw points away from the wall, so a yaw less than a quarter turn from it is heading
    // off the wall and finds no ledge.
    if (std::abs(AngleDiff16(yaw, edge)) <= 0x3FFF)
        return false;
    const uint16_t into = uint16_t(edge - 0x8000);
    const float reach = ch->radius + kLedgeReach;
    const float head = ch->topPoint.y;
    // The probe starts 0.1 above the head and just past the body's radius, inside the wall's
    // outline, so it comes down on top of the wall rather than on the floor at its foot.
    QoVec point = {ch->pos.x + QoSinAng(into) * reach, head + kLedgeBelow,
                   ch->pos.z + QoCosAng(into) * reach};
    const float ground =
        ProbeFloorCeiling(&point, 0.0f, kLedgeProbeDepth, 0.0f, kGroundProbeMask, 0);
    if (ground == kNoGroundHeight)
        return false;
    // Reads the floor normal left by the probe above, so no other probe may come between them. The
    // limit allows a slope of about 15 degrees.
    if (!(GroundProbe_GetSlotNormal(kGroundProbeFloor).y >= kLedgeGroundLimit))
        return false;
    const float rise = ground - head;
    // With the head at 2.0 a ledge top from 1.9 to 2.025 is accepted; one at 2.05 is still out of
    // reach.
    if (rise < -kLedgeBelow || rise > kLedgeAbove)
        return false;
    if (ch->ceilingHeight != kGameObjectNoGround && ground > ch->ceilingHeight)
        return false;
    // The outputs are written only after every test has passed, so on failure the caller's values
    // are untouched. Either pointer may be null.
    point.y = ground;
    if (hangPoint)
        *hangPoint = point;
    if (edgeYaw)
        *edgeYaw = edge;
    return true;
}

void Climber_JumpRequest(GameObject* ch, float height) {
    if (!ch)
        return;
    // The jump comes first and a positive height then replaces its strength; a height of 0 or less
    // leaves the jump as it is.
    Char_ForceJump(ch, kJumpKindPlain, -1);
    if (height > 0.0f)
        Char_SetJumpHeight(ch, height, 1, nullptr);
}

// ---- Climb -------------------------------------------------------------------------

void Climb_Update(GameObject* ch) {
    // Nothing runs while the state's id is -1, so a character is neither matched against nor put
    // into an unregistered state. The other two updates do the same.
    if (!ch || CharContextId_Climb == -1)
        return;
    if (!In(ch, CharContextId_Climb)) {
        ClimbEnter(ch);
        return;
    }
    const int32_t kind = ch->ctx.ctxStage;
    if (kind == kClimbKindFree) {
        if (IsPlayer(ch)) {
            Char_RequestPadMode(ch, kPadModeFreeClimb);
        } else if (Char_CarryKind(ch) != kCarryKindFreeClimb) {
            Leave(ch);
            return;
        }
    }
    const bool anything = ClimbsAnything(ch);
    // A free climber without the "climb anything" bit skips this block, so neither jump nor a
    // missing wall ahead ends its climb here; ground contact or the grace time does.
    if (kind != kClimbKindFree || (ClimbWord(ch) & kClimbWordAnything)) {
        const bool wallAhead = Char_WallAhead(ch, kind);
        // The ray is cast before the jump button is looked at because the jump off needs its
        // result to choose between leaping clear and going over the top. A character that is not a
        // player jumps off at once unless it free-climbs.
        if (JumpPressed(ch) || (!IsPlayer(ch) && kind != kClimbKindFree) || !wallAhead) {
            ClimbJumpOff(ch, !wallAhead);
            return;
        }
    }
    const WallContact c = ContactOf(ch);
    // Ground ends the climb only if it, or the wall touched, has the climbed surface, or if the
    // type climbs anything. Standing on another surface while out of contact does not.
    if (ch->onGround &&
        (anything || ch->surfaceType == kind || (c.touching && c.surface == kind))) {
        Leave(ch);
        return;
    }
    if (c.touching && std::fabs(c.normal.y) < kWallLimit && (anything || c.surface == kind)) {
        ch->ctx.ctxDuration = kClimbGrace;
        Face(ch, YawOf(c.point.x - ch->pos.x, c.point.z - ch->pos.z));
        StoreWall(ch, c);
    } else {
        // Lost contact is bridged for 0.25 s, about 15 frames at 60 a second, with the last stored
        // wall still in use. Any matching contact in that time restores the full grace.
        ch->ctx.ctxDuration -= FrameTime();
        if (ch->ctx.ctxDuration <= 0.0f) {
            Leave(ch);
            return;
        }
    }
    if (kind == kClimbKindFree)
        FreeClimbAnim(ch);
    else
        ClimbAnim(ch);
}

int32_t Climb_Control(GameObject* ch, uint16_t stickYaw, PadInput* pad, float, float* rates) {
    if (!ch)
        return 0;
    const int32_t anim = ch->ctx.ctxAnim;
    const bool free = ch->ctx.ctxStage == kClimbKindFree;
    // The free climber's own walk and idle anims are not in the list of climb moves, so it goes at
    // 0.5, or 1.0 with the cheat.
    float s = IsClimbMoveAnim(anim) && Has(ch, anim) ? AnimSpeed(ch, anim) : kClimbSpeed;
    if (free && FreeClimbFast())
        s *= 2.0f;
    const uint16_t yaw = ch->heading;
    // The forward part pushes into the wall even with the stick released, which keeps the contact
    // refreshed.
    QoVec v = {QoSinAng(yaw) * s, 0.0f, QoCosAng(yaw) * s};
    if (pad && pad->stickMag > 0.0f) {
        if (ch->climbSpline)
            AddSplinePull(ch, &v);
        if (free && !IsPlayer(ch)) {
            const QoVec& goal = ch->ai.steerTarget;
            const QoVec d = {goal.x - ch->centre.x, goal.y - ch->centre.y, goal.z - ch->centre.z};
            const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
            // Guards the division when the climber is exactly at its goal; it then only presses
            // into the wall.
            if (length > 0.0f) {
                v.x += s * d.x / length;
                v.y += s * d.y / length;
                v.z += s * d.z / length;
            }
        } else {
            const uint16_t side = uint16_t(yaw + kQuarterTurn);
            // Splits the stick into a part along the wall and a part up it. With heading 0, stick
            // 0x2000 and s 0.5 the result is about x 0.354, y 0.354, z 0.5. Only the stick's
            // direction counts, not how far it is pushed.
            const float a = YawDot(stickYaw, side);
            v.x += s * a * QoSinAng(side);
            v.z += s * a * QoCosAng(side);
            v.y += s * YawDot(stickYaw, yaw);
        }
    }
    ch->wantedVel = v;
    if (rates && !free)
        rates[0] = rates[1] = rates[2] = kClimbRate;
    return 7;
}

// ---- Hang --------------------------------------------------------------------------

void Hang_Update(GameObject* ch) {
    if (!ch || CharContextId_Hang == -1)
        return;
    if (!In(ch, CharContextId_Hang)) {
        HangEnter(ch);
        return;
    }
    const WallContact c = ContactOf(ch);
    const int32_t kind = ch->ctx.ctxStage;
    // Touching a different surface ends the hang at once, while touching nothing only starts to
    // use up the grace time below.
    if (JumpPressed(ch) || ch->onGround || (c.touching && c.surface != kind)) {
        HangLeave(ch);
        return;
    }
    if (kind == kClimbKindFree && Char_IsFreeClimber(ch)) {
        // A ceiling has no useful wall yaw, so it is zeroed; the body turn under a ceiling then
        // aims at 0x8000 itself.
        ch->climbWallYaw = 0;
        FreeClimbPick(ch, c.point, c.normal, kFreeClimbHangHold);
    } else if (!(StickPushed(ch) && PlayAnim(ch, Anim("hang_move")))) {
        PlayAnim(ch, Anim("hang_idle"));
    }
    if (c.touching) {
        ch->ctx.ctxDuration = kClimbGrace;
        ch->ctx.ctxPoints[0] = c.normal;
    } else {
        ch->ctx.ctxDuration -= FrameTime();
        if (ch->ctx.ctxDuration <= 0.0f)
            HangLeave(ch);
    }
}

int32_t Hang_Control(GameObject* ch, uint16_t, PadInput* pad, float, float*) {
    if (!ch)
        return 0;
    QoVec v = {0.0f, kHangPress, 0.0f};
    // With the stick released only the upward press remains, so the character hangs still against
    // the ceiling.
    if (pad && pad->stickMag > 0.0f) {
        const int32_t anim = ch->ctx.ctxAnim;
        float s = Has(ch, anim) ? std::fmax(AnimSpeed(ch, anim), kHangLeastSpeed) : kHangSpeed;
        if (ch->ctx.ctxStage == kClimbKindFree && FreeClimbFast())
            s *= 2.0f;
        const float x = QoSinAng(ch->heading) * s, z = QoCosAng(ch->heading) * s;
        v.x = x;
        v.z = z;
        // Along a spline the pull steers sideways only: its vertical part is overwritten by the
        // press, and the forward part counts twice, 0.6 for a speed of 0.3.
        if (ch->climbSpline) {
            AddSplinePull(ch, &v);
            v.y = kHangPress;
            v.x += x;
            v.z += z;
        }
    }
    ch->wantedVel = v;
    return 3;
}

// ---- LedgeTerrain ------------------------------------------------------------------

void LedgeTerrain_Update(GameObject* ch) {
    if (!ch || CharContextId_LedgeTerrain == -1)
        return;
    if (!In(ch, CharContextId_LedgeTerrain)) {
        LedgeEnter(ch);
        return;
    }
    if (!IsPlayer(ch) && Char_CarryKind(ch) != kCarryKindLedge) {
        Leave(ch);
        return;
    }
    if (IsPlayer(ch))
        Char_RequestPadMode(ch, kPadModeLedge);
    // Tested before the grab timer, so a jump can climb up even while the grab anim is still
    // playing.
    if (JumpPressed(ch)) {
        LedgeClimbUp(ch);
        return;
    }
    if (ch->onGround) {
        Leave(ch);
        return;
    }
    if (ch->actionKind == 0) {
        ch->ctx.ctxTimer += FrameTime();
        if (ch->ctx.ctxTimer > ch->actionPhase)
            ch->actionKind = 1;
    }
    float moved = 0.0f;
    QoVec ledge;
    uint16_t edge = 0;
    // The heading faces the wall from the last update, so it passes the yaw test as long as the
    // wall does not bend away too far. The stick is not needed to hold on.
    if (Char_FindTerrainLedge(ch->heading, ch, &ledge, &edge)) {
        Face(ch, uint16_t(edge + 0x8000));
        // The old hold point must be copied before it is overwritten, since `moved` is measured
        // from it.
        const QoVec old = ch->ctx.ctxPoints[0];
        moved = std::sqrt((ch->pos.x - old.x) * (ch->pos.x - old.x) +
                          (ch->pos.z - old.z) * (ch->pos.z - old.z));
        ch->ctx.ctxPoints[1] = ledge;
        ch->ctx.ctxPoints[0] = {ch->pos.x, ledge.y, ch->pos.z};
        ch->ctx.ctxDuration = kClimbGrace;
    } else {
        ch->ctx.ctxDuration -= FrameTime();
        if (ch->ctx.ctxDuration <= 0.0f) {
            Leave(ch);
            return;
        }
    }
    // Runs after the points are renewed, so the shuffle shifts this frame's hold. During the grace
    // time `moved` is 0 and the old points are shifted on.
    LedgeShuffle(ch, moved);
}

int32_t LedgeTerrain_Control(GameObject* ch, uint16_t, PadInput*, float, float*) {
    if (!ch)
        return 0;
    const QoVec& hold = ch->ctx.ctxPoints[0];
    const QoVec& head = ch->topPoint;
    // The speed is proportional to the remaining distance: a head 0.05 below the hold rises at 0.5
    // and slows as it arrives. The stand-off is added along the heading, so the head settles 0.02
    // toward the wall from the hold point.
    ch->wantedVel = {(hold.x + QoSinAng(ch->heading) * kLedgeStandOff - head.x) * kLedgeSeek,
                     (hold.y - head.y) * kLedgeSeek,
                     (hold.z + QoCosAng(ch->heading) * kLedgeStandOff - head.z) * kLedgeSeek};
    return 3;
}

// ---- Free climbers' body turn ------------------------------------------------------

void FreeClimb_OrientOnWall(GameObject* ch) { FreeClimbOrient(ch, 0xC000); }

void FreeClimb_OrientUnderCeiling(GameObject* ch) { FreeClimbOrient(ch, 0x8000); }
