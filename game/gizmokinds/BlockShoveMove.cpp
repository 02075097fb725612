// The push blocks' frame: gliding onto points, motion, moving with the
// collision test and carrying, floors, the attached objects' animation, the
// results of the move and the bookkeeping; the level set-up of the blocks.
#include "davade/pc/qoreport.h"
#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qomath/qotypes.h"
#include "dovidaz/Editor/Placeable.h"
#include "dovidaz/Framework/WorldQuery.h"
#include "dovidaz/Maths/vumtx.h"
#include "game/characters/gameobject.h"
#include "game/flow/CameraRecords.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/BlockShove.h"
#include "game/gizmos/LevelProp.h"
#include "game/interactions/GameSfx.h"
#include "game/interactions/Rumble.h"
#include "game/levels/surfacetypes.h"
#include "game/maths/gamemaths.h"
#include "physics/dynamics/entity.h"

#include <cmath>
#include <cstdio>

namespace {

// Runs the blocks' frame as six passes, each finished for the whole list before the next starts.
// The first pass turns pushers, nudges and snap points into glides and velocities, and the second
// moves blocks at once, before knowing whether the move is allowed. The second and third then only
// mark the outcome in blockFlags, as blocked or landed, and the fifth acts on those marks by
// putting the block back or standing it on its floor. The last pass saves the accepted place as
// the rest position, the place a later blocked move returns to, and clears the pusher.
// PushBlocks_SetUpForLevel provides the first rest positions, floors and attached offsets that the
// passes build on.
constexpr float kShoveGlideTime = 0.25f;
constexpr float kShoveOverlapTolerance = 0.01f;
constexpr float kShoveCornerMargin = 0.006f;
constexpr float kShoveCornerLift = 0.001f + 0.025f;
constexpr float kShoveSetUpCornerLift = 0.001f;
constexpr float kShoveProbeRange = 0.05f;
constexpr float kShoveFloorSlack = 0.01f;
constexpr float kShoveGravity = 10.0f;
constexpr float kShoveNoFloorDepth = 1000.0f;
// The square of 0.05, so a block within 0.05 of a point stands at it.
constexpr float kShoveStandsAtPoint = 0.0025f;  // squared distance
// Per second: multiplied by the frame time where used, so at 1/30 s the limit is 0.00001 per
// frame.
constexpr float kShoveStopSpeed = 30.0f * 0.00001f;
constexpr float kShoveRumbleMove = 0.001f;
constexpr float kShoveRumbleStrength = 0.05f;
constexpr int32_t kShoveSfxGrunt = 108;
constexpr int32_t kShoveSfxPush = 109;
constexpr uint32_t kShoveLocked = kPushSettingStopped | kPushSettingHeld;

GizmoPushblock* ShoveMove_of(GizmoBase* g) { return static_cast<GizmoPushblock*>(g); }

// A block without a special reports the origin, so callers for which that matters test the special
// first.
QoVec ShoveMove_at(const GizmoPushblock* b) {
    return b->special ? b->special->GetPosition() : QoVec{};
}

bool ShoveMove_shown(const GizmoPushblock* b) {
    if (!b->special)
        return false;
    const QoHSpecial* h = b->special->GetHandle();
    // A special without a handle counts as shown; only a handle can say that it is hidden.
    return !h || QoSpecialIsVisible(h);
}

bool ShoveMove_visible(const GizmoPushblock* b) { return (b->flags & kGizmoVisible) != 0; }

// The special (and the kinematic body that shows it, over the frame) at p.
void ShoveMove_placeSpecial(ZuboSpecial* s, const QoVec& p) {
    if (!s)
        return;
    // Starts from the current matrix so that the rotation is kept and only the translation row
    // changes.
    QoMtx m = *s->GetWorldMatrix();
    m.m[3][0] = p.x;
    m.m[3][1] = p.y;
    m.m[3][2] = p.z;
    s->SetWorldMatrix(&m);
    if (SceneObject* carrier = ZuboSpecial_KinematicBodyOf(s->GetHandle())) {
        const VuMtx v{m};
        // The carrier is given the frame time for the move; a frame time of zero is replaced by
        // 1/30 so that it is not passed a zero duration.
        carrier->SetMatrixEx(&v, GameFrameTime > 0.0f ? GameFrameTime : 1.0f / 30.0f, 0);
    }
    if (Entity* body = s->GetBody())
        body->Wake();
}

void ShoveMove_placeAttached(GizmoPushblock* b, const QoVec& at) {
    for (int32_t i = 0; i < kPushblockAttachedSlots; ++i)
        if (b->attached[i])
            ShoveMove_placeSpecial(b->attached[i],
                                   {at.x + b->attachedOffsets[i].x, at.y + b->attachedOffsets[i].y,
                                    at.z + b->attachedOffsets[i].z});
}

bool ShoveMove_pushFloor(int32_t floorType) {
    // The range test comes first because corner types start at -1, which must not index the table.
    return floorType >= 0 && floorType < kLayerTypeCount &&
           (LayerTypeTable[floorType].flags & kSurfaceFlagPush);
}

bool ShoveMove_allPushFloors(const int8_t (&types)[4]) {
    for (int8_t t : types)
        if (!ShoveMove_pushFloor(t))
            return false;
    return true;
}

float ShoveMove_sphereRadius(const GizmoPushblock* b) {
    const QoVec d = {b->boundsMax.x - b->boundsMin.x, b->boundsMax.y - b->boundsMin.y,
                     b->boundsMax.z - b->boundsMin.z};
    // Half the box's diagonal: a 2 x 2 x 1 box gives 0.5 x 3 = 1.5.
    return 0.5f * std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

// Probes the four bottom corners (lifted by `lift` above the bottom) with the
// block's own body out of the physics world: heights, first-hit surfaces and
// the masked floor types. `flagged`: each probe is the one-shot kind.
void ShoveMove_probeCorners(GizmoPushblock* b, float lift, bool flagged, float (&heights)[4]) {
    const QoVec at = ShoveMove_at(b);
    // The corners are drawn in by 0.006 so that probes do not run along the faces of neighbours.
    // With x at 10 and bounds of -0.5 and 0.5 they fall at 9.506 and 10.494.
    const float xs[2] = {at.x - (std::fabs(b->boundsMin.x) - kShoveCornerMargin),
                         at.x + (std::fabs(b->boundsMax.x) - kShoveCornerMargin)};
    const float zs[2] = {at.z - (std::fabs(b->boundsMin.z) - kShoveCornerMargin),
                         at.z + (std::fabs(b->boundsMax.z) - kShoveCornerMargin)};
    const float y = at.y - std::fabs(b->boundsMin.y) + lift;
    // With its body left in the world the block could be found as its own floor. It must be put
    // back after the last probe, so no early return may be added between the two calls.
    World_SetEntityInWorld(b->body, 0);
    for (int32_t i = 0; i < 4; ++i) {
        // Bit 0 of i picks the x side and bit 1 the z side, so the order is low x low z, high x
        // low z, low x high z, high x high z. The corner arrays share this order.
        const QoVec p = {xs[i & 1], y, zs[i >> 1]};
        if (flagged)
            GroundProbe_FlagNext();
        heights[i] = ProbeFloorCeiling(&p, 0.0f, kShoveProbeRange, kShoveProbeRange, 0xFF, 0);
        // No floor at all counts as one far below: the block falls rather
        // than rising to the no-floor height.
        if (heights[i] == kNoGroundHeight)
            heights[i] = y - kShoveNoFloorDepth;
        // Surface and floor type belong to the latest probe, so both are read before the next
        // corner is probed.
        b->cornerSurfaces[i] = int8_t(GroundProbe_GetFloorSurface());
        b->cornerFloorTypes[i] = int8_t(GroundProbe_GetFloorFlags());
    }
    World_SetEntityInWorld(b->body, 1);
}

// For whoever checks the running game from outside (with the camera
// records): a push of the block ended, where it stands.
void ShoveMove_record(const GizmoPushblock* b, const char* what) {
    if (!GameCam_RecordsOn())
        return;
    const QoVec at = ShoveMove_at(b);
    char line[160];
    std::snprintf(line, sizeof line, "push block %s: %s at %.3f %.3f %.3f\n", what, b->name,
                  double(at.x), double(at.y), double(at.z));
    QoDebugPrint(line);
}

// Another block locked, finished or gliding stands at the point.
bool ShoveMove_pointTaken(const GizmoPushblockManager* m, const GizmoPushblock* self,
                          const QoVec& point) {
    for (GizmoBase* g = m->gizmos.Head(); g; g = g->Next()) {
        const GizmoPushblock* o = ShoveMove_of(g);
        // A block still gliding counts as well, so two blocks cannot head for the same point.
        if (o == self || !(o->blockFlags & (kShoveLocked | kPushSettingTargetPending)))
            continue;
        const QoVec p = ShoveMove_at(o);
        const QoVec d = {p.x - point.x, p.y - point.y, p.z - point.z};
        if (d.x * d.x + d.y * d.y + d.z * d.z < kShoveStandsAtPoint)
            return true;
    }
    return false;
}

// Another shown block takes the snap area round the point.
bool ShoveMove_snapAreaTaken(const GizmoPushblockManager* m, const GizmoPushblock* self,
                             const QoVec& point) {
    const float r = ShoveMove_sphereRadius(self);
    for (GizmoBase* g = m->gizmos.Head(); g; g = g->Next()) {
        const GizmoPushblock* o = ShoveMove_of(g);
        if (o == self ||
            (o->flags & (kGizmoVisible | kGizmoActive)) != (kGizmoVisible | kGizmoActive) ||
            (o->blockFlags & kPushSettingNoSnapArea) || !ShoveMove_shown(o))
            continue;
        const QoVec p = ShoveMove_at(o);
        const float dx = p.x - point.x, dz = p.z - point.z;
        const float ro = ShoveMove_sphereRadius(o);
        // Height is ignored. The squared radii are added, so with both radii at 1 the area counts
        // as taken up to about 1.41 apart.
        if (dx * dx + dz * dz <= r * r + ro * ro)
            return true;
    }
    return false;
}

// Step 1 of the first pass; false when the block stops there.
bool ShoveMove_glideAndSnap(GizmoPushblockManager* m, GizmoPushblock* b, float dt) {
    uint32_t& f = b->blockFlags;
    // A pusher wins over a nudge asked for in the same frame.
    if ((f & kPushSettingPushed) && (f & kPushSettingNudge))
        f &= ~(kPushSettingNudge | kPushSettingCoasting);
    if (f & kPushSettingNudge)
        f |= kPushSettingCoasting;
    // A false answer also keeps the caller from running the motion step, so a locked block gains
    // no velocity.
    if (f & kShoveLocked)
        return false;
    if (f & kPushSettingTargetPending) {
        // The point number sits in bits 12 to 14, which hold 0 to 7, just enough for
        // kPushblockPointsMax points.
        const int32_t k = int32_t((f & kPushSettingGlidePoint) >> 12);
        if (b->moveTimer <= kShoveGlideTime) {
            // A quarter sine wave starts fast and eases in: halfway through the 0.25 s the block
            // has covered about 0.71 of the way. It is measured from restPosition, which must not
            // change during the glide.
            const float s = std::sin(1.5707963f * b->moveTimer / kShoveGlideTime);
            const QoVec& to = b->points[k];
            const QoVec& from = b->restPosition;
            const QoVec at = {from.x + (to.x - from.x) * s, from.y + (to.y - from.y) * s,
                              from.z + (to.z - from.z) * s};
            ShoveMove_placeSpecial(b->special, at);
            for (int32_t i = 0; i < kPushblockAttachedSlots; ++i)
                if (b->attached[i]) {
                    const QoVec& st = b->attachedStarts[i];
                    const QoVec goal = {to.x + b->attachedOffsets[i].x, 0.0f,
                                        to.z + b->attachedOffsets[i].z};
                    // Attached objects glide in x and z only and keep the height they started
                    // from, so the zero height in the goal is not used.
                    ShoveMove_placeSpecial(b->attached[i], {st.x + (goal.x - st.x) * s, st.y,
                                                            st.z + (goal.z - st.z) * s});
                }
            b->moveTimer += dt;
        } else {
            // The glide ends on the point itself.
            ShoveMove_placeSpecial(b->special, b->points[k]);
            // Completing the target clears the pending bit; otherwise this branch would run again
            // next frame.
            b->EndGlide(k);
        }
        return true;
    }
    const QoVec at = ShoveMove_at(b);
    bool free = false;
    // Point 0 is not a snap target, so a block with fewer than two points has nothing to snap to.
    for (int32_t k = 1; k < b->pointCount; ++k) {
        const QoVec& p = b->points[k];
        const QoVec d = {p.x - at.x, p.y - at.y, p.z - at.z};
        if (!(d.x * d.x + d.y * d.y + d.z * d.z < b->snapRadius * b->snapRadius) ||
            ShoveMove_pointTaken(m, b, p))
            continue;
        // Set even when the snap area below refuses the glide: being near an untaken point is
        // enough to keep the reached bits from being cleared further down.
        free = true;
        if (!(f & kPushSettingGlideUnlocked) && ShoveMove_snapAreaTaken(m, b, p))
            continue;
        // A block that runs on also gets the unlocked bit, which skips the snap-area test until
        // the block has left its points.
        f |= kPushSettingTargetPending |
             ((f & kPushSettingRunsOn) ? uint32_t(kPushSettingGlideUnlocked) : 0u);
        b->restPosition.x = at.x;
        b->restPosition.z = at.z;
        for (int32_t i = 0; i < kPushblockAttachedSlots; ++i)
            if (b->attached[i])
                b->attachedStarts[i] = b->attached[i]->GetPosition();
        f = (f & ~kPushSettingGlidePoint) | (uint32_t(k) << 12);
        // Starting at dt rather than 0 means that the first glide step next frame already shows
        // movement.
        b->moveTimer = dt;
        return true;
    }
    // Once off its points, a block that runs on forgets the points it reached, unless it is set to
    // keep them.
    if (!free && (f & kPushSettingRunsOn)) {
        f &= ~(kPushSettingGlideUnlocked | kPushSettingGlidePoint);
        if (!(f & kPushSettingKeepReached))
            b->reached = 0;
    }
    return true;
}

// Leaves the y velocities alone, so a fall goes on while the sideways motion stops.
void ShoveMove_stopFlat(GizmoPushblock* b) {
    b->velocity.x = b->velocity.z = 0.0f;
    b->targetVelocity.x = b->targetVelocity.z = 0.0f;
}

// Step 2 of the first pass; `direction` takes a pusher's push direction.
void ShoveMove_motion(GizmoPushblock* b, float dt, int32_t* direction) {
    uint32_t& f = b->blockFlags;
    const bool pushed = (f & kPushSettingPushed) != 0;
    const QoVec at = ShoveMove_at(b);
    // A glide freezes restPosition while the block moves, so the position test stops leftover
    // sideways velocity during glides. A push that ended last frame stops here too, unless the
    // block is coasting.
    if (!(f & kPushSettingCoasting) && (((f & kPushSettingWasPushed) && !pushed) ||
                                        at.x != b->restPosition.x || at.z != b->restPosition.z))
        ShoveMove_stopFlat(b);
    const bool falling = (f & kPushSettingFalling) != 0;
    if (!pushed && !(f & kPushSettingCoasting) && !falling)
        return;
    if (pushed || (f & kPushSettingCoasting)) {
        const int8_t* cs = b->cornerSurfaces;
        const bool same = cs[0] == cs[1] && cs[0] == cs[2] && cs[0] == cs[3];
        // Only four equal surfaces decide about coasting. With mixed corners the bit keeps its
        // earlier value.
        if (same) {
            if (cs[0] >= 0 && cs[0] < kSurfaceTypeCount &&
                (SurfaceTypeTable[cs[0]].flags & kSurfaceFlagPush))
                f |= kPushSettingCoasting;
            else
                f &= ~kPushSettingCoasting;
        }
        if (const GameObject* c = b->pusher) {
            if (!(f & kPushSettingCoasting))
                b->targetVelocity.x = b->targetVelocity.z = 0.0f;
            // The block follows the larger component only, and the other axis is zeroed at once. A
            // character moving at (0.9, 0.3) with dt 1/30 gives a target of 0.03 along x and 0
            // along z. Equal components choose z.
            if (std::fabs(c->vel.x) > std::fabs(c->vel.z)) {
                b->targetVelocity.x = dt * c->vel.x;
                b->targetVelocity.z = b->velocity.z = 0.0f;
                *direction = b->targetVelocity.x >= 0.0f ? 1 : -1;
            } else {
                b->targetVelocity.z = dt * c->vel.z;
                b->targetVelocity.x = b->velocity.x = 0.0f;
                *direction = b->targetVelocity.z >= 0.0f ? 1 : -1;
            }
        } else if (!same || cs[0] < 0 || cs[0] >= kSurfaceTypeCount) {
            // A surface the table lacks has no friction to slow the block: it stops.
            ShoveMove_stopFlat(b);
        } else {
            // Without a pusher the target itself fades at a rate set by the surface's friction,
            // and the velocity follows it.
            const float rate = SurfaceTypeTable[cs[0]].friction * 20.0f;
            b->targetVelocity.x = LerpFrameScaled(b->targetVelocity.x, 0.0f, rate);
            b->targetVelocity.z = LerpFrameScaled(b->targetVelocity.z, 0.0f, rate);
        }
        b->velocity.x = LerpFrameScaled(b->velocity.x, b->targetVelocity.x, 1.0f);
        b->velocity.z = LerpFrameScaled(b->velocity.z, b->targetVelocity.z, 1.0f);
        const float limit = kShoveStopSpeed * dt;
        // Motion runs along one axis at a time, so the first nonzero one is the one to test. Below
        // the limit it is set to exactly zero, which also ends coasting and the nudge.
        float* axis = b->velocity.x != 0.0f ? &b->velocity.x : &b->velocity.z;
        float* target = axis == &b->velocity.x ? &b->targetVelocity.x : &b->targetVelocity.z;
        if (*axis != 0.0f && std::fabs(*axis) <= limit) {
            *axis = *target = 0.0f;
            f &= ~(kPushSettingCoasting | kPushSettingNudge);
        }
    }
    // A falling block does not drift sideways. Velocities are per frame, so at dt 1/30 the fall
    // eases towards about 0.33 per frame, positive meaning down.
    if (falling) {
        ShoveMove_stopFlat(b);
        b->targetVelocity.y = kShoveGravity * dt;
        b->velocity.y = LerpFrameScaled(b->velocity.y, b->targetVelocity.y, 1.0f);
    } else {
        b->targetVelocity.y = 0.0f;
    }
}

// The second pass for one block.
void ShoveMove_move(WorldInfo* world, GizmoPushblock* b) {
    uint32_t& f = b->blockFlags;
    // The move is made first and tested where the block now stands. A blocked block stays there
    // until ShoveMove_results returns it to its rest position.
    b->Move(world, {b->velocity.x, 0.0f, b->velocity.z});
    if (b->FindBlocking(world)) {
        f |= kPushSettingBlocked;
    } else {
        // Comes after the overlap test so that blocks on top do not follow a move that will be
        // undone.
        b->CarryResting(world, {b->velocity.x, 0.0f, b->velocity.z});
        GameObject* c = b->pusher;
        // Rumble comes in pulses, during the first 0.1 of every 0.25 s of game time, with a random
        // strength of up to 0.05.
        if (c &&
            (std::fabs(b->velocity.x) > kShoveRumbleMove ||
             std::fabs(b->velocity.z) > kShoveRumbleMove) &&
            std::fmod(GameTime, kShoveGlideTime) < 0.1f)
            Rumble_Pad(Char_RumblePad(c), float(Rand16()) / 65535.0f * kShoveRumbleStrength);
    }
    if (f & kPushSettingFalling) {
        // The fall is a separate step from the sideways move, so that a block met here is one to
        // land on. Its top becomes the landing height.
        b->Move(world, {0.0f, b->velocity.y, 0.0f});
        b->fallHeight -= b->velocity.y;
        if (const GizmoPushblock* under = b->FindBlocking(world)) {
            f |= kPushSettingLanded;
            b->landHeight = ShoveMove_at(under).y + under->boundsMax.y;
        } else {
            b->CarryResting(world, {0.0f, b->velocity.y, 0.0f});
        }
    }
}

// The third pass for one block.
void ShoveMove_floors(WorldInfo* world, GizmoPushblock* b) {
    uint32_t& f = b->blockFlags;
    float h[4];
    ShoveMove_probeCorners(b, kShoveCornerLift, false, h);
    b->FindBlocking(world);
    bool allBelow = true, allAbove = true;
    // All four corners must agree before the floor changes, so a block partly over an edge stays
    // up. With the floor at 0, corners at -0.5, -0.5, 0 and 0 change nothing, while four at -0.5
    // start a fall.
    for (float v : h) {
        allBelow = allBelow && v < b->floorHeight - kShoveFloorSlack;
        allAbove = allAbove && v > b->floorHeight + kShoveFloorSlack;
    }
    if (allBelow || allAbove) {
        // With four corners at -0.5 the floor becomes -0.49, and a bottom at 0 gives a fall height
        // of 0.49. A higher floor gives a negative fall height, so the falling bit set here turns
        // into a landing just below and the block is raised in the same frame.
        b->floorHeight = (h[0] + h[1] + h[2] + h[3]) * 0.25f + kShoveFloorSlack;
        f |= kPushSettingFalling;
        b->fallHeight = (ShoveMove_at(b).y + b->boundsMin.y) - b->floorHeight;
    }
    if (b->fallHeight > kShoveFloorSlack) {
        f |= kPushSettingFalling;
    } else if (f & kPushSettingFalling) {
        b->landHeight = b->floorHeight;
        f = (f & ~kPushSettingFalling) | kPushSettingLanded;
    }
    // One corner off a push floor is enough to undo the move, which keeps blocks on the floors
    // meant for them.
    if (!ShoveMove_allPushFloors(b->cornerFloorTypes))
        f |= kPushSettingBlocked;
}

// The fourth pass for one block.
void ShoveMove_animateAttached(GizmoPushblock* b, int32_t direction) {
    const uint32_t f = b->blockFlags;
    if (f & kPushSettingAttachedNotByPush)
        return;
    // Three independent reasons to play: a push that was not blocked, the always bit, or any
    // reached point. The first and last also need their anim flag.
    const bool animate =
        ((b->animFlags & 2u) && (f & kPushSettingPushed) && !(f & kPushSettingBlocked)) ||
        (f & kPushSettingAttachedAlways) || ((b->animFlags & 1u) && b->reached);
    const bool reverse = (f & kPushSettingAttachedReverse) != 0;
    float r;
    // An always-playing object has its own fixed direction; the others follow the sign of the
    // push.
    if (f & kPushSettingAttachedAlways)
        r = reverse ? -1.0f : 1.0f;
    else
        r = float(reverse ? -direction : direction);
    for (int32_t i = 0; i < kPushblockAttachedSlots; ++i) {
        ZuboSpecial* s = b->attached[i];
        QoSceneTrack* track = s ? s->GetAnimInstance() : nullptr;
        if (!track)
            continue;
        if (!animate) {
            s->SetAnimPlaying(0);
            track->rate = 0.0f;
            continue;
        }
        const float length = s->GetAnimLength();
        // Loops by hand in both directions. The first frame is time 1, not 0, so forward play
        // restarts at 1 and reverse play restarts at the full length.
        if (r >= 0.0f && track->time >= length)
            s->SetAnimTime(1.0f, true);
        else if (r < 0.0f && track->time <= 1.0f)
            s->SetAnimTime(length, true);
        s->SetAnimPlaying(1);
        // The sign of r gives the direction: a start speed of 2 with an anim speed of 0.5 in
        // reverse gives a rate of -1.
        track->rate = s->GetStartSpeed() * b->animSpeed * r;
    }
}

// The fifth pass for one block.
void ShoveMove_results(GizmoPushblock* b) {
    uint32_t& f = b->blockFlags;
    QoVec at = ShoveMove_at(b);
    if ((f & kPushSettingPushed) && !(f & kPushSettingBlocked))
        Sfx_PlayOrUpdate(kShoveSfxPush, &at, 1.0f, &b->pushSound);
    if (f & kPushSettingBlocked) {
        // Only x and z go back to the rest position. The height stays, so a fall in progress is
        // not reversed.
        at.x = b->restPosition.x;
        at.z = b->restPosition.z;
        b->velocity = b->targetVelocity = {};
        f &= ~(kPushSettingCoasting | kPushSettingNudge);
        // The probes saw the refused place. Restoring the types that match the rest position lets
        // the bookkeeping accept the block where it now stands.
        for (int32_t i = 0; i < 4; ++i)
            b->cornerFloorTypes[i] = b->restFloorTypes[i];
        ShoveMove_placeSpecial(b->special, at);
        ShoveMove_placeAttached(b, at);
        // The return below skips the landing step, so a landed bit set in the same frame is still
        // there for the next one.
        f &= ~(kPushSettingBlocked | kPushSettingPushed);
        return;
    }
    if (f & kPushSettingLanded) {
        b->velocity.y = b->targetVelocity.y = 0.0f;
        f &= ~(kPushSettingLanded | kPushSettingFalling);
        b->floorHeight = b->landHeight;
        // Places the box's bottom on the floor: a floor at 2 with a lower bound of -0.5 puts the
        // special at 2.5.
        at.y = b->floorHeight - b->boundsMin.y;
        b->fallHeight = 0.0f;
        ShoveMove_placeSpecial(b->special, at);
        ShoveMove_placeAttached(b, at);
        return;
    }
    // The grunt plays only on the first frame of a push, when the last frame had none.
    if ((f & kPushSettingPushed) && !(f & kPushSettingWasPushed) && b->pusher) {
        GameObject* c = b->pusher;
        Sfx_Play(kShoveSfxGrunt, &c->pos, c->playerIndex >= 0 ? 1 << c->playerIndex : -1);
    }
}

// The sixth pass for one block.
void ShoveMove_bookkeeping(GizmoPushblock* b) {
    uint32_t& f = b->blockFlags;
    // The rest position must stay fixed during a glide, which uses it as its starting point, and
    // must not record a place with a corner off the push floors, since blocked moves return there.
    if (!(f & (kPushSettingRefreshEdges | kPushSettingTargetPending)) &&
        ShoveMove_allPushFloors(b->cornerFloorTypes)) {
        for (int32_t i = 0; i < 4; ++i)
            b->restFloorTypes[i] = b->cornerFloorTypes[i];
        b->restPosition = ShoveMove_at(b);
    }
    if (f & (kPushSettingPushed | kPushSettingFalling | kPushSettingCoasting |
             kPushSettingRefreshEdges))
        PushBlocks_RefreshEdges(b);
    if ((f & kPushSettingWasPushed) && !(f & kPushSettingPushed))
        ShoveMove_record(b, "rest");
    // This frame's bits are copied to the last-frame bits before the next statement clears them;
    // the other way round, the start and end of a push would be missed.
    f = (f & ~(kPushSettingWasPushed | kPushSettingFell)) |
        ((f & kPushSettingPushed) ? uint32_t(kPushSettingWasPushed) : 0u) |
        ((f & kPushSettingFalling) ? uint32_t(kPushSettingFell) : 0u);
    f &= ~(kPushSettingPushed | kPushSettingCarried);
    // A pusher lasts one frame, so it has to be recorded again each frame for the push to go on.
    b->pusher = nullptr;
}

}  // namespace

GizmoPushblock* GizmoPushblock::FindBlocking(WorldInfo*) {
    if (!manager)
        return nullptr;
    const QoVec at = ShoveMove_at(this);
    const QoVec lo = {at.x + boundsMin.x, at.y + boundsMin.y, at.z + boundsMin.z};
    const QoVec hi = {at.x + boundsMax.x, at.y + boundsMax.y, at.z + boundsMax.z};
    const float t = kShoveOverlapTolerance;
    for (GizmoBase* g = manager->gizmos.Head(); g; g = g->Next()) {
        GizmoPushblock* o = ShoveMove_of(g);
        if (o == this || (o->blockFlags & kPushSettingHeld) || !ShoveMove_shown(o))
            continue;
        const QoVec p = ShoveMove_at(o);
        const QoVec olo = {p.x + o->boundsMin.x, p.y + o->boundsMin.y, p.z + o->boundsMin.z};
        const QoVec ohi = {p.x + o->boundsMax.x, p.y + o->boundsMax.y, p.z + o->boundsMax.z};
        // Both boxes shrink by 0.01 in x and z, so neighbours overlapping by less than 0.02 still
        // pass each other. Height has no tolerance but the test is strict, so a block resting
        // exactly on another does not overlap it.
        if (lo.x + t < ohi.x - t && hi.x - t > olo.x + t && lo.y < ohi.y && hi.y > olo.y &&
            lo.z + t < ohi.z - t && hi.z - t > olo.z + t)
            return o;
    }
    return nullptr;
}

void GizmoPushblock::CarryResting(WorldInfo* world, const QoVec& move) {
    if ((blockFlags & kPushSettingBlocked) || !manager)
        return;
    const QoVec at = ShoveMove_at(this);
    for (GizmoBase* g = manager->gizmos.Head(); g; g = g->Next()) {
        GizmoPushblock* o = ShoveMove_of(g);
        if (o == this || !ShoveMove_visible(o) || (o->blockFlags & kPushSettingNoSnapArea))
            continue;
        const QoVec p = ShoveMove_at(o);
        if (!(p.y > position.y))
            continue;
        const float t = kShoveOverlapTolerance;
        // For boxes centred on their position this means overlap in x and z by more than 0.01:
        // with half widths of 0.5 the other centre must lie within 0.99. A stack needs no
        // recursion, as each of its blocks is tested against this footprint.
        if (!(p.x > at.x + boundsMin.x + o->boundsMin.x + t &&
              p.x < at.x + boundsMax.x + o->boundsMax.x - t &&
              p.z > at.z + boundsMin.z + o->boundsMin.z + t &&
              p.z < at.z + boundsMax.z + o->boundsMax.z - t))
            continue;
        // Saved before the move so that a carried block which hits something returns to where it
        // was before being carried.
        o->restPosition = p;
        o->Move(world, move);
        o->fallHeight -= move.y;
        o->blockFlags |= kPushSettingCarried;
        if (o->FindBlocking(world))
            o->blockFlags |= kPushSettingBlocked;
    }
}

void GizmoPushblock::SetVisible(int on) {
    GizmoBase::SetVisible(on);
    ZuboSpecial* shown[1 + kPushblockAttachedSlots] = {special, attached[0], attached[1]};
    for (ZuboSpecial* s : shown)
        if (s && s->sceneObject)
            s->sceneObject->SetVisible(on ? 1 : 0);
}

// Works in two steps: the special loses its rotation where it stands and its start matrix takes
// the gizmo position, then ShoveMove_placeSpecial moves it there, since that helper keeps the
// rotation and also updates the carrier and wakes the body.
void GizmoPushblock::UpdatePlacement() {
    if (!special)
        return;
    QoMtx m = {};
    m.m[0][0] = m.m[1][1] = m.m[2][2] = m.m[3][3] = 1.0f;
    m.m[3][0] = special->GetPosition().x;
    m.m[3][1] = special->GetPosition().y;
    m.m[3][2] = special->GetPosition().z;
    special->SetWorldMatrix(&m);
    special->startMatrix = m;
    special->startMatrix.m[3][0] = position.x;
    special->startMatrix.m[3][1] = position.y;
    special->startMatrix.m[3][2] = position.z;
    ShoveMove_placeSpecial(special, position);
}

void GizmoPushblock::EndGlide(int32_t point) {
    GizmoPushblock_CompleteTarget(this, point);
    ShoveMove_record(this, "click");
}

void GizmoPushblock::Move(WorldInfo*, const QoVec& move) {
    const QoVec at = ShoveMove_at(this);
    // Positive y moves down: from height 10 a move of 0.3 gives 9.7. Attached objects are set from
    // the new place plus their offsets, so repeated moves add up no error between them and the
    // block.
    const QoVec to = {at.x + move.x, at.y - move.y, at.z + move.z};
    ShoveMove_placeSpecial(special, to);
    ShoveMove_placeAttached(this, to);
}

void GizmoPushblockManager::Update(WorldInfo* world, float dt) {
    if (blockCount == 0)
        return;
    // One direction serves the attached objects of all blocks: the last pushed block handled in
    // the first pass sets it, and without a push it stays -1.
    int32_t direction = -1;
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
        GizmoPushblock* b = ShoveMove_of(g);
        // A block whose visible bit disagrees with its special's state gets no glide or motion
        // this frame.
        if (ShoveMove_visible(b) != ShoveMove_shown(b))
            continue;
        if (ShoveMove_glideAndSnap(this, b, dt))
            ShoveMove_motion(b, dt, &direction);
    }
    const uint32_t out = kShoveLocked | kPushSettingNoSnapArea;
    const uint32_t moving =
        kPushSettingPushed | kPushSettingFalling | kPushSettingRefreshEdges | kPushSettingCoasting;
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
        GizmoPushblock* b = ShoveMove_of(g);
        if (ShoveMove_visible(b) && b->special && !(b->blockFlags & out) &&
            (b->blockFlags & moving))
            ShoveMove_move(world, b);
    }
    // Carried blocks are added here: they were moved by the block below and need their floors
    // checked, though the second pass did not pick them for a move of their own.
    const uint32_t probed =
        kPushSettingPushed | kPushSettingCarried | kPushSettingFalling | kPushSettingCoasting;
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
        GizmoPushblock* b = ShoveMove_of(g);
        if (ShoveMove_visible(b) && !(b->blockFlags & kPushSettingHeld) && ShoveMove_shown(b) &&
            (b->blockFlags & probed))
            ShoveMove_floors(world, b);
    }
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next())
        ShoveMove_animateAttached(ShoveMove_of(g), direction);
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
        GizmoPushblock* b = ShoveMove_of(g);
        if (ShoveMove_visible(b) && !(b->blockFlags & kShoveLocked))
            ShoveMove_results(b);
    }
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
        GizmoPushblock* b = ShoveMove_of(g);
        // Locked blocks are included, unlike in the results pass, so a pusher recorded on one is
        // still cleared.
        if (ShoveMove_visible(b))
            ShoveMove_bookkeeping(b);
    }
}

void GizmoPushblockManager::PostLoad(WorldInfo* world) {
    if (blockCount != 0) {
        GizmoBase* g = gizmos.Head();
        while (g) {
            // Taken before the removal, because the gizmo is deleted and its link cannot be read
            // afterwards.
            GizmoBase* next = g->Next();
            if (!ShoveMove_of(g)->special)
                PushBlocks_RemoveGizmo(this, ShoveMove_of(g));
            g = next;
        }
    }
    GizmoManager::PostLoad(world);
}

void GizmoPushblockManager::AfterLevelLoad(WorldInfo*) {
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next())
        if (ZuboSpecial* s = ShoveMove_of(g)->special)
            s->flags |= kZuboSpecialMatrixSaved;
}

void PushBlocks_SetUpForLevel(WorldInfo* world) {
    auto* m = static_cast<GizmoPushblockManager*>(PushBlocks_GetManager(world));
    if (!m)
        return;
    // All blocks are initialised before any is measured, so the loop below does not mix fresh
    // states with old ones.
    for (GizmoBase* g = m->gizmos.Head(); g; g = g->Next())
        g->Init(world);
    for (GizmoBase* g = m->gizmos.Head(); g; g = g->Next()) {
        GizmoPushblock* b = ShoveMove_of(g);
        const QoVec at = ShoveMove_at(b);
        if (!(b->blockFlags & kPushSettingAttachedNotByPush))
            for (int32_t i = 0; i < kPushblockAttachedSlots; ++i)
                if (b->attached[i]) {
                    const QoVec a = b->attached[i]->GetPosition();
                    // Offsets are taken before any block settles, and Move then applies them to
                    // keep the attached objects in place relative to the block.
                    b->attachedOffsets[i] = {a.x - at.x, a.y - at.y, a.z - at.z};
                }
        b->restPosition = at;
        b->velocity = b->targetVelocity = {};
        float h[4];
        ShoveMove_probeCorners(b, kShoveSetUpCornerLift, true, h);
        // Four exactly equal corners mean level ground, and a single probe at the block's position
        // gives the floor, or 0 when it finds none. Otherwise the mean is used: corners at 0, 0,
        // 0.4 and 0.4 give 0.2.
        if (h[0] == h[1] && h[0] == h[2] && h[0] == h[3]) {
            GroundProbe_FlagNext();
            World_SetEntityInWorld(b->body, 0);
            const float under =
                ProbeFloorCeiling(&at, 0.0f, kShoveFloorSlack, kShoveFloorSlack, 0xFF, 0);
            World_SetEntityInWorld(b->body, 1);
            b->floorHeight = under == kNoGroundHeight ? 0.0f : under;
        } else {
            b->floorHeight = (h[0] + h[1] + h[2] + h[3]) * 0.25f;
        }
        for (int32_t i = 0; i < 4; ++i)
            b->restFloorTypes[i] = b->cornerFloorTypes[i];
    }
    // A separate loop, so that every floor is measured before any block moves and settling one
    // cannot change what another's probes find.
    for (GizmoBase* g = m->gizmos.Head(); g; g = g->Next()) {
        GizmoPushblock* b = ShoveMove_of(g);
        if (!b->special)
            continue;
        b->FindBlocking(world);
        const QoVec at = ShoveMove_at(b);
        b->fallHeight = (at.y + b->boundsMin.y) - b->floorHeight;
        if (b->fallHeight > kShoveFloorSlack) {
            // A bottom at 1.5 over a floor at 1.0 moves down by 0.5. The rest position is taken
            // again afterwards, or a first blocked push would return to a place measured before
            // settling.
            b->Move(world, {0.0f, b->fallHeight, 0.0f});
            b->restPosition = ShoveMove_at(b);
            b->fallHeight = 0.0f;
        }
    }
}
