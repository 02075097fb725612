/*
 * Runs a fixed pool of flying debris parts: it fills slots from spawn descriptors, moves the
 * parts, bounces them off the physics world, feeds their emitters, trails and lights, and draws
 * them. Contacts are predicted: a sweep looks a short time ahead, leaves its hit in shared
 * globals, and the part flies on until that moment before it bounces. A part may instead be handed
 * to a rigid body, which then moves it. Killing clears the live bit and leaves the slot for reuse;
 * callbacks may kill a part, so liveness is tested again after them. Collision world, light table
 * and body scenes must be set before spawning parts that need them.
 */
#include "dovidaz/Effects/FlyingParts.h"

#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qolightstack.h"
#include "davade/qo3d/qoscenedraw.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/Editor/EditorHelpers.h"
#include "dovidaz/Editor/LevelEditor.h"
#include "dovidaz/Effects/EmitterCalls.h"
#include "dovidaz/Effects/PartDefs.h"
#include "dovidaz/Effects/PartSpawners.h"
#include "dovidaz/Effects/ParticleRuntime.h"
#include "dovidaz/Effects/ParticleVariants.h"
#include "dovidaz/Effects/RtlLights.h"
#include "dovidaz/Maths/vumtx.h"
#include "dovidaz/Maths/vuvec.h"
#include "dovidaz/Physics/PholmManager.h"
#include "physics/collision/boxgeom.h"
#include "physics/collision/compoundgeom.h"
#include "physics/collision/geom.h"
#include "physics/dynamics/entity.h"
#include "physics/dynamics/pholmfactory.h"
#include "physics/dynamics/pholmworld.h"
#include "physics/dynamics/rigidbody.h"

#include <cmath>
#include <cstring>

// Slots are never moved, so a pointer to a part stays valid as an address, but the slot may be
// refilled by a later spawn and then hold a different part.
constinit FlyingPart FlyingParts_Pool[kFlyingPartSlots] = {};
// Surfaces of body contacts made by parts that report them. The list is emptied at each update,
// and contacts beyond its capacity are dropped.
constinit int16_t Parts_HitSurfaces[kFlyingPartHitSurfaces] = {};
constinit int32_t Parts_HitSurfaceCount = 0;
// Running totals of parts made, killed, bounced and come to rest; they grow until the pool is
// reset.
constinit FlyingPartCounts Parts_Counts = {};

namespace {

// In these defaults -1 stands for no effect, part, surface or light, and the no-height value
// switches off the plane or sink test it is compared against.
constexpr PartSpawnDescriptor FlyingParts_makeDefault() {
    PartSpawnDescriptor d{};
    d.radius = 0.1f;
    d.radius2 = 0.1f;
    d.gravity = -5.0f;
    d.bounce = 0.75f;
    d.instance = -1;
    d.attachedType = -1;
    d.trailTypeA = d.trailTypeB = -1;
    d.trailRateA = d.trailRateB = 60.0f;
    d.bounceType = d.bouncePart = d.deathType = -1;
    d.endEffectScale = 1.0f;
    d.surfaceType = d.surfacePart = -1;
    d.surfaceHeight = kFlyingPartNoHeight;
    d.lightKey = -1;
    d.sinkHeight = kFlyingPartNoHeight;
    // Not zero, so the part starts with a small sweep radius: 0.0167 / 0.5 * 0.1 = 0.00334,
    // growing to the full 0.1 over roughly the next half second.
    d.radiusTimer = 0.0167f;
    d.byte0 = -1;
    d.tint[0] = d.tint[1] = d.tint[2] = 1.0f;
    d.drawScale = 1.0f;
    return d;
}

constexpr float kFlyingPartLookAhead = 0.1f;
// Compared with a squared speed, so a part rests below about 0.316 units a second.
constexpr float kFlyingPartRestSpeed2 = 0.1f;
// Seconds for the radius to grow from nothing to full size, or to shrink back.
constexpr float kFlyingPartRadiusTime = 0.5f;
// Past 900 seconds the clock drops by 800, not to zero, so times stored in the last 100 seconds
// stay positive.
constexpr float kFlyingPartClockWrap = 900.0f;
constexpr float kFlyingPartClockDrop = 800.0f;
constexpr float kFlyingPartToAngle = 10430.378f;  // radians to 16-bit angle units

// State shared by all parts: where the next slot search starts, the world and scenes to work in,
// and the result of the latest sweep, which the next sweep overwrites.
struct FlyingPartsGlobals {
    int32_t cursor;
    PholmWorld* world;
    int32_t group;
    uint32_t mask;
    int32_t lookAhead = 1;
    const RTL_TABLE* lights;
    QoScene* bodyScene;
    QoScene* bodyScenes[kPartDefSets];
    // Bodies held by parts now. It caps new ones in Parts_MakeBody and falls in Parts_ReleaseBody.
    int32_t bodies;
    // The last sweep's hit.
    QoVec hitNormal;
    Entity* hitEntity;
    float hitFraction;
    int16_t hitSurface;
};
constinit FlyingPartsGlobals g_flyingParts = {};

bool FlyingParts_live(const FlyingPart& p) { return (p.state & kFlyingPartLive) != 0; }

QoVec FlyingParts_pos(const FlyingPart& p) {
    return {p.matrix.m[3][0], p.matrix.m[3][1], p.matrix.m[3][2]};
}

void FlyingParts_setPos(FlyingPart& p, const QoVec& v) {
    p.matrix.m[3][0] = v.x;
    p.matrix.m[3][1] = v.y;
    p.matrix.m[3][2] = v.z;
}

float FlyingParts_len2(const QoVec& v) { return v.x * v.x + v.y * v.y + v.z * v.z; }

// Uses the full radius, not the growing one, so Parts_FindHit tests a new part at its final size.
// Must be redone after each move.
void FlyingParts_box(FlyingPart& p) {
    const QoVec at = FlyingParts_pos(p);
    p.boxMin = {at.x - p.radius, at.y - p.radius, at.z - p.radius};
    p.boxMax = {at.x + p.radius, at.y + p.radius, at.z + p.radius};
}

// The scaled variant of a particle type when the scale is not 1.
int32_t FlyingParts_type(int32_t type, float scale) {
    // A negative type means no effect and passes through unchanged, so callers can still test for
    // it after scaling.
    if (type < 0 || scale == 1.0f)
        return type;
    return Particles_GetScaledType(type, scale);
}

void FlyingParts_effect(int32_t type, const QoVec& at, float scale) {
    if (type < 0)
        return;
    Particles_StartEffectScaled(nullptr, type, &at, nullptr, nullptr, 0, scale);
}

// The level-editor slot holding the scene, -1 none.
int32_t FlyingParts_slotOf(const QoScene* scene) {
    if (!scene)
        return -1;
    for (int32_t i = 0; i < kLevelEditorSceneSlots; ++i)
        if (g_levelEditor.GetSceneRecord(i) == scene)
            return i;
    return -1;
}

// The placed rigid object of a physics manager that carries the body; null
// when none does (its scene's unload deleted it with the body).
RigidObject* FlyingParts_objectOf(const Entity* body) {
    // Slot -1 is asked as well as the editor's scene slots. The body pointer is only compared,
    // never read, so one whose body has already been deleted may be passed in.
    for (int32_t slot = -1; slot < kLevelEditorSceneSlots; ++slot) {
        PholmManager* manager = PholmManager_ForSlot(slot);
        if (!manager)
            continue;
        for (SceneObject* o = manager->rigidObjects.Head(); o;
             o = o->CSListLink<SceneObject>::Next())
            if (static_cast<RigidObject*>(o)->entity == body)
                return static_cast<RigidObject*>(o);
    }
    return nullptr;
}

// A body for the model: a box of its bounds, moved off the body's origin by
// an offset shape when the bounds' centre is not at the model's origin,
// with the mass of a solid of that shape. Null for bounds of no volume.
RigidBody* FlyingParts_newBody(const QoHSpecial& model) {
    QoVec lo = {}, hi = {};
    QoSpecialGetBounds(&model, &lo, &hi);
    const PholmVec half = {(hi.x - lo.x) * 0.5f, (hi.y - lo.y) * 0.5f, (hi.z - lo.z) * 0.5f, 0.0f};
    // Written as a negated test so that NaN extents fail it too; infinite ones are caught by the
    // sum.
    if (!(half.x > 0.0f && half.y > 0.0f && half.z > 0.0f) ||
        !std::isfinite(half.x + half.y + half.z))
        return nullptr;
    const QoVec centre = {(hi.x + lo.x) * 0.5f, (hi.y + lo.y) * 0.5f, (hi.z + lo.z) * 0.5f};
    Geom* shape = new BoxGeom(half);
    if (!shape)
        return nullptr;
    constexpr float kEpsilon = 1.1920929e-7f;  // 2^-23
    // Both sides are squared lengths. For bounds (0,0,0) to (2,1,4) the half extents are (1, 0.5,
    // 2) and the centre is (1, 0.5, 2), so the box needs the offset shape.
    if (FlyingParts_len2(centre) > kEpsilon * kEpsilon) {
        auto* offset = new TransformGeom(shape);
        if (!offset) {
            delete shape;
            return nullptr;
        }
        QoMtx local;
        QoMtxSetIdentity(&local);
        local.m[3][0] = centre.x;
        local.m[3][1] = centre.y;
        local.m[3][2] = centre.z;
        offset->SetLocalMatrix(local);
        shape = offset;
    }
    auto* record = new PholmDynamics;
    if (!record) {
        delete shape;
        return nullptr;
    }
    auto* body = new RigidBody(record, shape);
    if (!body) {
        delete record;
        delete shape;
        return nullptr;
    }
    // From here the body holds the record and the shape, so a failure deletes the body alone.
    if (!body->ComputeMassFromShape(-1.0f) || !body->dynamics) {
        delete body;
        return nullptr;
    }
    return body;
}

// Comes to rest: the rest callback runs; killed when it dies at rest or
// rests on a body (or, for a bounce, when it has sunk).
bool FlyingParts_rest(FlyingPart& p, uint32_t killState) {
    // The callback runs before the at-rest bit is set, so it still sees the part as moving. A part
    // killed just below is counted as a rest as well.
    if (p.callbacks.rest)
        p.callbacks.rest(&p);
    p.state |= kFlyingPartAtRest;
    ++Parts_Counts.rests;
    if ((p.flags & kPartDieAtRest) || (p.state & killState)) {
        Parts_Kill(&p, 0);
        return true;
    }
    return false;
}

// The turn is cut to whole angle units, so less than one unit in a frame turns nothing: 0.016 s at
// 50 units a second gives 0.8, which becomes 0. Axes are numbered 1 to 3, and any other value is
// ignored.
void FlyingParts_spinMatrix(FlyingPart& p, int32_t axis, float turn) {
    const int a = int(turn);
    if (a == 0)
        return;
    if (axis == 1)
        QoMtxPreRotateX(&p.matrix, a);
    else if (axis == 2)
        QoMtxPreRotateY(&p.matrix, a);
    else if (axis == 3)
        QoMtxPreRotateZ(&p.matrix, a);
}

// Draws new spins for the part after a bounce; each kind is redrawn only when its flag asks for
// it.
void FlyingParts_spin(FlyingPart& p) {
    if (p.flags & kPartRandomSpin) {
        Parts_RandomiseSpin(&p);
    }
    if (p.flags & kPartSpinSpeeds)
        Parts_RandomiseSpinSpeeds(&p);
}

// Moves the part by t (its own move or the override) and handles the
// surface plane and the sink height. False when the part was killed.
bool FlyingParts_move(FlyingPart& p, float t) {
    const QoVec before = FlyingParts_pos(p);
    // The callback replaces velocity and gravity altogether. The plane and sink tests below
    // compare positions, so they hold for either kind of move.
    if (p.callbacks.move) {
        p.callbacks.move(&p, t);
    } else {
        QoVec at = before;
        at.x += t * p.velocity.x;
        at.y += t * p.velocity.y;
        // Gravity changes the speed after the height has been moved, so it counts from the next
        // move on: from rest with gravity -5 and a step of 0.1, the height stays put and the speed
        // becomes -0.5.
        p.velocity.y += t * p.gravity;
        at.z += t * p.velocity.z;
        FlyingParts_setPos(p, at);
    }
    if (!FlyingParts_live(p))
        return false;
    if (p.surfaceHeight != kFlyingPartNoHeight) {
        QoVec after = FlyingParts_pos(p);
        const float h = p.surfaceHeight;
        // Negative only when the two heights lie strictly on opposite sides, so a part that starts
        // or ends exactly on the plane has not crossed it. This also keeps the division below from
        // being by zero.
        const bool crossed = (before.y - h) * (after.y - h) < 0.0f;
        if (crossed) {
            // Fraction of the step at which the plane was met: from height 1 to -1 with the plane
            // at 0 it is 0.5, halfway along.
            const float f = (h - before.y) / (after.y - before.y);
            const QoVec cross = {before.x + (after.x - before.x) * f, h,
                                 before.z + (after.z - before.z) * f};
            FlyingParts_effect(p.surfaceType, cross, p.endEffectScale);
            if (p.surfacePart >= 0)
                Parts_SpawnDebris(p.surfacePart, &cross, 1);
            if (p.flags & kPartSurfaceBounce) {
                p.velocity.y = -p.velocity.y;
                p.velocity.x *= p.bounce;
                p.velocity.y *= p.bounce;
                p.velocity.z *= p.bounce;
                // Mirrors the overshoot above the plane, damped like the speed: 0.2 below a plane
                // at 0 with a bounce of 0.75 puts the part 0.15 above it.
                after.y = h + (h - after.y) * p.bounce;
                FlyingParts_setPos(p, after);
                if (FlyingParts_len2(p.velocity) < kFlyingPartRestSpeed2 &&
                    FlyingParts_rest(p, kFlyingPartBodyContact))
                    return false;
            }
        }
    }
    // Latched: once set, the bit stays until the slot is refilled. A sunk part is not killed here
    // but at its next bounce, or when it goes undrawn in Parts_Draw.
    if (!(p.state & kFlyingPartSunk) && p.sinkHeight != kFlyingPartNoHeight &&
        p.sinkHeight > p.matrix.m[3][1])
        p.state |= kFlyingPartSunk;
    return true;
}

// A contact reached this frame: the part stops, rests or bounces. False when
// it was killed; `remaining` is what is left of the step.
bool FlyingParts_contact(FlyingPart& p, float dt, float* remaining) {
    // Only contacts with an entity are listed, and only while there is room.
    if ((p.flags & kPartReportSurface) && (p.state & kFlyingPartBodyContact) &&
        Parts_HitSurfaceCount < kFlyingPartHitSurfaces)
        Parts_HitSurfaces[Parts_HitSurfaceCount++] = p.hitSurface;
    if (p.flags & kPartStopAtContact) {
        *remaining = 0.0f;
        return !FlyingParts_rest(p, kFlyingPartBodyContact);
    }
    *remaining = dt - p.timeToContact;
    FlyingParts_setPos(p, p.contact);
    ++Parts_Counts.bounces;
    const QoVec& n = p.contactNormal;
    // Speed into the surface, negative on approach. Velocity (3,-4,0) on a floor with normal
    // (0,1,0) gives -4, so the impact speed is 4, the reflection is (3,4,0), and a bounce of 0.75
    // leaves (2.25,3,0).
    const float along = p.velocity.x * n.x + p.velocity.y * n.y + p.velocity.z * n.z;
    // Taken before the bounce damps the velocity, so the bounce callback can read how hard the hit
    // was.
    p.impactSpeed = std::fabs(along);
    p.velocity.x -= 2.0f * along * n.x;
    p.velocity.y -= 2.0f * along * n.y;
    p.velocity.z -= 2.0f * along * n.z;
    FlyingParts_spin(p);
    p.velocity.x *= p.bounce;
    p.velocity.y *= p.bounce;
    p.velocity.z *= p.bounce;
    // The contact is used up; left set, the next due time would bounce the part off the same point
    // again.
    p.state &= ~kFlyingPartContact;
    // Too slow to go on. The rest of the step is dropped, but a part that survives still plays its
    // bounce effect and callback.
    if (FlyingParts_len2(p.velocity) < kFlyingPartRestSpeed2) {
        if (FlyingParts_rest(p, kFlyingPartBodyContact | kFlyingPartSunk))
            return false;
        *remaining = 0.0f;
    }
    FlyingParts_effect(p.bounceType, p.contact, p.endEffectScale);
    if (p.bouncePart >= 0)
        Parts_SpawnDebris(p.bouncePart, &p.contact, 1);
    if (p.callbacks.bounce)
        p.callbacks.bounce(&p);
    // The bounce callback may have killed the part.
    if (!FlyingParts_live(p))
        return false;
    if (!(p.state & kFlyingPartAtRest) && (p.state & kFlyingPartSunk)) {
        Parts_Kill(&p, 0);
        return false;
    }
    return true;
}

// The timer is the single measure of size: at 0.25 of the 0.5 seconds a radius of 0.1 stands at
// 0.05. Growing stops at the full radius, while a part that shrinks to nothing is killed.
void FlyingParts_radius(FlyingPart& p, float dt) {
    if (p.state & kFlyingPartGrowing) {
        p.radiusTimer += dt;
        p.currentRadius = p.radiusTimer / kFlyingPartRadiusTime * p.radius;
        if (p.currentRadius >= p.radius) {
            p.currentRadius = p.radius;
            p.state &= ~kFlyingPartGrowing;
        }
    } else if (p.state & kFlyingPartShrinking) {
        p.radiusTimer -= dt;
        if (p.radiusTimer <= 0.0f) {
            Parts_Kill(&p, 0);
            return;
        }
        p.currentRadius = p.radiusTimer / kFlyingPartRadiusTime * p.radius;
    }
}

// Turns the part's rows to face along its velocity, keeping its position.
void FlyingParts_face(FlyingPart& p) {
    QoVec z = p.velocity;
    const float len = std::sqrt(FlyingParts_len2(z));
    // A part that stands still keeps its old facing; the negated test also turns away NaN.
    if (!(len > 0.0f))
        return;
    z = {z.x / len, z.y / len, z.z / len};
    QoVec up = {0.0f, 1.0f, 0.0f};
    // Near the vertical, world up is almost parallel to the direction and the cross product would
    // shrink towards zero, so the x axis takes its place.
    if (std::fabs(z.y) > 0.99f)
        up = {1.0f, 0.0f, 0.0f};
    // Row x is up cross z and row y is z cross x, so the rows are at right angles and of unit
    // length. A velocity of (0,0,5) gives the identity rows.
    QoVec x = {up.y * z.z - up.z * z.y, up.z * z.x - up.x * z.z, up.x * z.y - up.y * z.x};
    const float xl = std::sqrt(FlyingParts_len2(x));
    x = {x.x / xl, x.y / xl, x.z / xl};
    const QoVec y = {z.y * x.z - z.z * x.y, z.z * x.x - z.x * x.z, z.x * x.y - z.y * x.x};
    const QoVec rows[3] = {x, y, z};
    for (int32_t r = 0; r < 3; ++r) {
        p.matrix.m[r][0] = rows[r].x;
        p.matrix.m[r][1] = rows[r].y;
        p.matrix.m[r][2] = rows[r].z;
    }
}

// Step 2 of the update for a part without a body. False when it was killed.
bool FlyingParts_step(FlyingPart& p, float dt) {
    // A resting part skips everything below, so its position, box, radius and spin stay frozen.
    if (p.state & kFlyingPartAtRest)
        return true;
    // Such a part takes the whole step at once and is never swept against the world.
    if (p.flags & kPartNoCollision) {
        // timeToContact is either the time to a predicted hit or just the time until the next
        // prediction; the contact bit tells which. With dt 0.016, 0.005 left and no contact, the
        // part moves 0.005, predicts again 0.1 ahead, moves the other 0.011, and has 0.089 left.
        if (!FlyingParts_move(p, dt))
            return false;
    } else if (dt >= p.timeToContact) {
        float remaining = dt;
        // Lets a part that is below full size grow again, and must come before the prediction,
        // which picks its sweep radius from these bits.
        if (p.currentRadius < p.radius && !(p.state & kFlyingPartShrinking))
            p.state |= kFlyingPartGrowing;
        if (p.state & kFlyingPartContact) {
            if (!FlyingParts_contact(p, dt, &remaining))
                return false;
        } else {
            remaining = dt - p.timeToContact;
            if (p.timeToContact > 0.0f && !FlyingParts_move(p, p.timeToContact))
                return false;
        }
        if (p.state & kFlyingPartAtRest)
            return true;
        // With look-ahead off no contact bit is set here, so the part flies on without bouncing.
        if (g_flyingParts.lookAhead)
            Parts_PredictContact(&p, kFlyingPartLookAhead);
        else
            p.timeToContact = kFlyingPartLookAhead;
        // At most one contact is dealt with per update. If the new one falls within what is left
        // of the step, the part waits where it is and the leftover time is not carried over.
        if ((p.state & kFlyingPartContact) && remaining >= p.timeToContact) {
            // The contact is handled next frame.
        } else if (remaining > 0.0f) {
            if (!FlyingParts_move(p, remaining))
                return false;
            p.timeToContact -= remaining;
        }
    } else {
        if (!FlyingParts_move(p, dt))
            return false;
        p.timeToContact -= dt;
    }
    // Done after the last move, since Parts_FindHit rejects by this box first.
    FlyingParts_box(p);
    FlyingParts_radius(p, dt);
    if (!FlyingParts_live(p))
        return false;
    // Spins turn the matrix by this frame's share of a speed in 16-bit angle units a second.
    if (p.flags & kPartRandomSpin) {
        FlyingParts_spinMatrix(p, p.spinAxis[0], dt * float(p.randomSpinSpeed[0]));
        FlyingParts_spinMatrix(p, p.spinAxis[1], dt * float(p.randomSpinSpeed[1]));
    }
    if (p.flags & kPartSpinSpeeds)
        for (int32_t a = 0; a < 3; ++a)
            if (p.spinSpeed[a] != 0)
                FlyingParts_spinMatrix(p, a + 1, dt * float(p.spinSpeed[a]));
    // Comes last because it rewrites the three rows, replacing whatever the spins did to them.
    if (p.flags & kPartFaceVelocity)
        FlyingParts_face(p);
    return true;
}

void FlyingParts_effects(FlyingPart& p, float dt) {
    const bool hidden = (p.flags & kPartHidden) != 0;
    const bool stopped =
        (p.state & kFlyingPartAtRest) && (p.flags & kPartEffectsStopAtRest) ? true : false;
    const QoVec at = FlyingParts_pos(p);
    // The emitter follows the part, with row 1 of its matrix pointing back along the path. A part
    // without speed keeps its own row 1.
    if ((p.flags & kPartAttachedEmitter) && p.emitter != -1) {
        if (hidden || stopped) {
            Particles_StopEmitter(&p.emitter);
        } else {
            VuMtx m;
            static_cast<QoMtx&>(m) = p.matrix;
            QoVec back = {-p.velocity.x, -p.velocity.y, -p.velocity.z};
            const float len = std::sqrt(FlyingParts_len2(back));
            if (len > 0.0f) {
                m.m[1][0] = back.x / len;
                m.m[1][1] = back.y / len;
                m.m[1][2] = back.z / len;
            }
            Particles_SetEmitterMtx(&p.emitter, &m);
        }
    }
    // Trails emit by elapsed time, so a zero step has nothing to emit. An absent type, -1, passes
    // through the scaling and fails the test inside the loop.
    if (dt != 0.0f && (p.flags & kPartTrails) && !hidden && !stopped) {
        const VuVec vu = VuVec(at);
        const int32_t types[2] = {p.trailTypeA, p.trailTypeB};
        const float rates[2] = {p.trailRateA, p.trailRateB};
        for (int32_t k = 0; k < 2; ++k) {
            const int32_t type = FlyingParts_type(types[k], p.endEffectScale);
            if (type > 0)
                Particles_EmitAt(type, &vu, nullptr, int32_t(rates[k]), dt, nullptr, nullptr);
        }
    }
    if (p.lightHandle && *p.lightHandle >= 0 && rtlGetDynamic(*p.lightHandle)) {
        // The light of a hidden part is moved far away, not deleted, so it comes back to the part
        // once the hidden flag clears.
        const float parked[3] = {10000.0f, 10000.0f, 10000.0f};
        const float here[3] = {at.x, at.y, at.z};
        rtlSetPosition(*p.lightHandle, hidden ? parked : here);
    }
}

// Shifts the stored times along with the clock, so differences between them survive: a clock of
// 901 and an emission at 899 become 101 and 99, still 2 seconds apart. A new field that holds a
// clock time must be shifted here too.
void FlyingParts_wrapClock() {
    PartSystemState& s = g_partSystem;
    if (s.clock <= kFlyingPartClockWrap)
        return;
    for (PartSpawner& r : PartSpawnerRows) {
        if (r.def == -1)
            continue;
        r.lastEmission -= kFlyingPartClockDrop;
        r.windowStart -= kFlyingPartClockDrop;
        r.windowEnd -= kFlyingPartClockDrop;
    }
    for (PartDef& d : PartDefTable)
        if (d.instances[0] != kPartInstanceNone)
            d.lastUse -= kFlyingPartClockDrop;
    s.clock -= kFlyingPartClockDrop;
}

}  // namespace

constinit const PartSpawnDescriptor Parts_DefaultDescriptor = FlyingParts_makeDefault();

// Returns null when the descriptor names a model that does not exist, has neither matrix nor
// position, or finds no slot to take. Descriptor pointers for overrides and the light handle are
// kept, not copied, so what they point to must outlive the part's use of them.
FlyingPart* Parts_Spawn(const PartSpawnDescriptor* q, int32_t set) {
    if (!q)
        return nullptr;
    if (!q->model) {
        // A spawn without a model is accepted only when the instance says that none is meant.
        if (q->instance != -1 && q->instance != kPartInstanceNull)
            return nullptr;
    } else if (!QoSpecialExists(q->model)) {
        return nullptr;
    }
    if (!q->matrix && !q->position)
        return nullptr;
    FlyingPart* slot = nullptr;
    int32_t at = g_flyingParts.cursor;
    for (int32_t tried = 0; tried < kFlyingPartSlots && !slot; ++tried) {
        FlyingPart& p = FlyingParts_Pool[at];
        // Takes the first usable slot from the cursor on, so a live unprotected part there is
        // reclaimed even when a dead slot lies further along. Protected and never-reclaimed parts
        // are passed over while they live.
        const bool free = !FlyingParts_live(p) || !(p.flags & kPartProtected);
        if (free && !(FlyingParts_live(p) && (p.collision & kPartNeverReclaimed)))
            slot = &p;
        else
            at = (at + 1) % kFlyingPartSlots;
    }
    if (!slot)
        return nullptr;
    FlyingPart& p = *slot;
    if (FlyingParts_live(p)) {
        if (p.callbacks.reclaim)
            p.callbacks.reclaim(&p);
        // Killed in full before the slot is cleared, so the old part's emitter, light and
        // callbacks are settled first.
        Parts_Kill(&p, 0);
    }
    // A body the slot's last part kept goes now: the new part must not
    // follow it.
    Parts_ReleaseBody(&p);
    p = FlyingPart{};
    if (q->matrix) {
        p.matrix = *q->matrix;
        // (0, 0, -1) turned by the matrix.
        const QoVec f = {-q->matrix->m[2][0], -q->matrix->m[2][1], -q->matrix->m[2][2]};
        // Heading and climb of that direction, in angle units with 65536 to a turn. The identity
        // matrix gives (0,0,-1), half a turn of yaw and no pitch.
        const float yaw = std::atan2(f.x, f.z);
        p.yaw = uint16_t(int32_t(yaw * kFlyingPartToAngle));
        // Minus the horizontal length of the direction, negated again below so that pitch is
        // measured against a positive length.
        const float flat = -std::sin(yaw) * f.x - std::cos(yaw) * f.z;
        p.pitch = uint16_t(int32_t(-std::atan2(f.y, -flat) * kFlyingPartToAngle));
    } else {
        QoMtxSetIdentity(&p.matrix);
        FlyingParts_setPos(p, *q->position);
    }
    p.start = FlyingParts_pos(p);
    p.owner = q->owner;
    p.user = q->user;
    if (q->velocity)
        p.velocity = *q->velocity;
    p.life = p.totalLife = q->life;
    p.alphaFadeIn = q->alphaFadeIn;
    p.alphaFadeOut = q->alphaFadeOut;
    p.scaleGrowIn = q->scaleGrowIn;
    p.scaleShrinkOut = q->scaleShrinkOut;
    p.key = -1;
    p.radiusTimer = q->radiusTimer;
    p.state = kFlyingPartGrowing;
    p.radius = q->radius;
    p.radius2 = q->radius2;
    p.currentRadius = p.radiusTimer / kFlyingPartRadiusTime * p.radius;
    if (p.currentRadius > p.radius)
        p.currentRadius = p.radius;
    p.drawScale = q->drawScale;
    p.gravity = q->gravity;
    p.bounce = q->bounce;
    p.sinkHeight = q->sinkHeight;
    p.instance = int16_t(q->instance);
    p.flags = q->flags;
    p.collision = q->collision;
    p.bytes[0] = q->bytes[0];
    p.bytes[1] = q->bytes[1];
    // Full lighting wins over a tint, and a pure white tint sets no bit, so such a part is drawn
    // in the run's own lighting.
    if (q->lighting) {
        p.lighting = *q->lighting;
        p.state |= kFlyingPartLit;
    } else if (q->tint[0] != 1.0f || q->tint[1] != 1.0f || q->tint[2] != 1.0f) {
        std::memcpy(p.tint, q->tint, sizeof p.tint);
        p.state |= kFlyingPartTinted;
    }
    p.overrides = q->overrides;
    p.overrideWords = q->overrideWords;
    if (q->model) {
        p.modelHandle = *q->model;
        // Points into the slot itself, so a part must not be copied to another slot without
        // resetting this pointer.
        p.model = &p.modelHandle;
    }
    // Already due, so the first step makes a prediction before it moves the part.
    p.timeToContact = 0.0f;
    FlyingParts_box(p);
    p.callbacks = q->callbacks;
    std::memcpy(p.spinBase, q->spinBase, sizeof p.spinBase);
    std::memcpy(p.spinRange, q->spinRange, sizeof p.spinRange);
    if (p.flags & kPartRandomSpin)
        Parts_RandomiseSpin(&p);
    if (p.flags & kPartSpinSpeeds)
        Parts_RandomiseSpinSpeeds(&p);
    p.emitter = -1;
    // An emitter started here is stopped by Parts_Kill, but it follows the part only if the
    // attached-emitter flag is set. A borrowed one is merely noted.
    if (q->attachedType != -1) {
        const int32_t type = FlyingParts_type(q->attachedType, q->endEffectScale);
        const QoVec here = FlyingParts_pos(p);
        Particles_StartEmitter(&p.emitter, type, here.x, here.y, here.z);
    } else {
        p.borrowedEmitter = q->borrowedEmitter;
    }
    p.trailTypeA = q->trailTypeA;
    p.trailTypeB = q->trailTypeB;
    p.trailRateA = q->trailRateA;
    p.trailRateB = q->trailRateB;
    p.bounceType = q->bounceType;
    p.bouncePart = q->bouncePart;
    p.deathType = q->deathType;
    p.surfaceType = q->surfaceType;
    p.surfacePart = q->surfacePart;
    p.surfaceHeight = q->surfaceHeight;
    p.endEffectScale = q->endEffectScale;
    p.spawnedThisFrame = 1;
    p.previous = p.matrix;
    p.state |= kFlyingPartLive | kFlyingPartFresh;
    // The handle lives with the caller and gets the new light's id here; Parts_Kill sets it back
    // to -1. It must stay valid while the part lives.
    if ((p.flags & kPartOwnsLight) && q->lightHandle && g_flyingParts.lights) {
        *q->lightHandle = rtlSpawnFromUserId(g_flyingParts.lights, q->lightKey);
        p.lightHandle = q->lightHandle;
    }
    // The next search starts after this slot, so reuse goes round the pool and the newest part is
    // the last to be considered.
    g_flyingParts.cursor = (at + 1) % kFlyingPartSlots;
    ++Parts_Counts.made;
    // Last, since the body is built from the model, matrix, velocity and spins set above. If none
    // can be made, the part flies by the ordinary step.
    if (p.flags & kPartPhysical)
        Parts_MakeBody(&p, set);
    return &p;
}

// Does nothing to a null or dead part. The emitter and light go first, then the kill callback
// runs, then the death effect plays where the part stood.
void Parts_Kill(FlyingPart* part, int32_t reason) {
    if (!part || !FlyingParts_live(*part))
        return;
    FlyingPart& p = *part;
    // Cleared before any callback, so a callback that kills the same part again returns at once.
    p.state &= ~kFlyingPartLive;
    p.killReason = reason;
    ++Parts_Counts.kills;
    if (p.emitter != -1)
        Particles_StopEmitter(&p.emitter);
    if (p.lightHandle) {
        if (*p.lightHandle >= 0)
            rtlDeleteDynamic(*p.lightHandle);
        *p.lightHandle = -1;
    }
    p.overrides = nullptr;
    p.overrideWords = 0;
    if (p.callbacks.kill)
        p.callbacks.kill(&p, reason);
    // A quiet kill plays no death effect and leaves any body in the slot, to be released when the
    // slot is refilled or by Parts_ReleaseBodies.
    if (reason == kFlyingPartKillQuiet)
        return;
    FlyingParts_effect(p.deathType, FlyingParts_pos(p), p.endEffectScale);
    // A never-reclaimed part also leaves its body behind when it dies.
    if (!(p.collision & kPartNeverReclaimed))
        Parts_ReleaseBody(&p);
}

void Parts_KillAll() {
    for (FlyingPart& p : FlyingParts_Pool)
        Parts_Kill(&p, 0);
}

void Parts_ResetPool() {
    // Must precede the clearing below, which would lose the pointers to the bodies. Parts are
    // wiped without kill callbacks or death effects.
    if (g_flyingParts.bodies > 0)
        Parts_ReleaseBodies();
    for (FlyingPart& p : FlyingParts_Pool)
        p = FlyingPart{};
    g_flyingParts.cursor = 0;
    Parts_Counts = FlyingPartCounts{};
}

void Parts_ReleaseBody(FlyingPart* part) {
    if (!part || !part->body)
        return;
    Entity* body = static_cast<Entity*>(part->body);
    // The part lets go and the count drops whether or not the body's object is still found.
    part->body = nullptr;
    if (g_flyingParts.bodies > 0)
        --g_flyingParts.bodies;
    // A body whose scene's unload already deleted its object is forgotten,
    // never touched.
    RigidObject* object = FlyingParts_objectOf(body);
    if (!object)
        return;
    // Taken out of the world before its object is deleted, so the world does not keep a pointer to
    // a deleted body.
    if (body->world)
        body->world->RemoveEntity(body);
    if (body->world)
        return;  // still in a world: left alone
    // Announced as deleted (0x8003) and deleted through the rigid objects'
    // class interface, which takes the body with it.
    object->OnRemoved();
}

void Parts_ReleaseBodies() {
    for (FlyingPart& p : FlyingParts_Pool)
        if (p.body)
            Parts_ReleaseBody(&p);
}

void Parts_DropSceneModels(const QoScene* key) {
    for (FlyingPart& p : FlyingParts_Pool) {
        if (FlyingParts_live(p) && p.model && p.modelHandle.scene == key) {
            p.modelHandle = QoHSpecial{};
            p.model = nullptr;
            // Retired directly, not through Parts_Kill, so no kill callback or death effect runs
            // for a part whose model is going away.
            p.state &= ~kFlyingPartLive;
        }
        // Applies to the whole pool, not just to parts of this scene: a live part of another scene
        // loses its body too and goes on with the ordinary step.
        if (p.body)
            Parts_ReleaseBody(&p);
    }
}

// Only forgets the borrowed pointers; the memory behind them is left to whoever holds it.
void Parts_FreeOverrideBuffers() {
    for (FlyingPart& p : FlyingParts_Pool) {
        p.overrides = nullptr;
        p.overrideWords = 0;
    }
}

// One frame of the system. Spawners run before the pool loop, so a part they make is stepped in
// the same frame; one made by a callback is stepped too if its slot lies further on.
void Parts_Update(float dt) {
    PartSystemState& s = g_partSystem;
    s.clock += dt;
    FlyingParts_wrapClock();
    Parts_PurgeVariants();
    Parts_HitSurfaceCount = 0;
    Parts_UpdateSpawners(dt);
    for (FlyingPart& p : FlyingParts_Pool) {
        if (!FlyingParts_live(p))
            continue;
        // Kept before anything moves the part, so it holds last frame's placement.
        p.previous = p.matrix;
        p.age += dt;
        if (p.body) {
            // The body moves the part.
            p.matrix = static_cast<Entity*>(p.body)->matrix;
            FlyingParts_box(p);
        } else if (!FlyingParts_step(p, dt)) {
            continue;
        }
        if ((p.flags & kPartSecondCallback) && p.callbacks.perFrame2)
            p.callbacks.perFrame2(&p);
        // Each callback may have killed the part, and a dead one must not age further or emit
        // effects.
        if (!FlyingParts_live(p))
            continue;
        if (p.callbacks.alive)
            p.callbacks.alive(&p);
        if (!FlyingParts_live(p))
            continue;
        // A life of zero or less from the start means no limit, since only a positive life counts
        // down. The part dies in the frame that uses up the last of it.
        if (p.life > 0.0f) {
            p.life -= dt;
            if (p.life <= 0.0f) {
                Parts_Kill(&p, 0);
                continue;
            }
        }
        FlyingParts_effects(p, dt);
        if (p.callbacks.perFrame)
            p.callbacks.perFrame(&p);
        p.spawnedThisFrame = 0;
    }
}

// Draws parts without a body and, unless paused, kills those that stayed off screen. A first
// failed draw is only noted; the kill comes on the next unpaused draw.
void Parts_Draw(int32_t paused) {
    // The lighting the run began with, saved when the first part brings its
    // own: the default for parts without, and what is restored afterwards.
    // A full lighting stack leaves every part in the run's lighting.
    bool tried = false, saved = false;
    QoLightingTrackedState base = {};
    bool ownLights = false, ownAmbient = false;
    for (FlyingPart& p : FlyingParts_Pool) {
        // Parts with a body are shown by their rigid object. Hidden and filtered parts are skipped
        // before their draw bits change, so being skipped does not count as being off screen.
        if (!FlyingParts_live(p) || (p.flags & kPartHidden) || p.body)
            continue;
        if (p.callbacks.drawFilter && !p.callbacks.drawFilter(&p))
            continue;
        // Read before the two bits are reset below, since it asks how the previous draw went. A
        // part never drawn before is not culled.
        const bool culled = (p.state & kFlyingPartDrawTried) && !(p.state & kFlyingPartDrawn);
        p.state |= kFlyingPartDrawTried;
        p.state &= ~kFlyingPartDrawn;
        const bool lit = (p.state & kFlyingPartLit) != 0;
        const bool tinted = !lit && (p.state & kFlyingPartTinted);
        // The lighting is saved only when a part first needs its own, so a run of plain parts
        // costs no push.
        if (!tried && (lit || tinted)) {
            tried = true;
            saved = QoRndrPushLightingState() > 0;
            base = QoLightingTracked;
        }
        if (saved) {
            if (lit) {
                const FlyingPartLighting& l = p.lighting;
                QoRndrSetDirLightsTracked(l.directions[0], l.colours[0], l.directions[1],
                                          l.colours[1], l.directions[2], l.colours[2]);
                // Remembers that the lights differ from the run's, so they are put back once, at
                // the next part that brings none. The ambient colour works the same way.
                ownLights = true;
            } else if (ownLights) {
                QoRndrSetDirLightsTracked(base.directions[0], base.colours[0], base.directions[1],
                                          base.colours[1], base.directions[2], base.colours[2]);
                ownLights = false;
            }
            if (tinted) {
                QoRndrSetAmbientTracked(p.tint);
                ownAmbient = true;
            } else if (ownAmbient) {
                QoRndrSetAmbientTracked(base.ambient);
                ownAmbient = false;
            }
        }
        // A part without a life limit counts its age.
        const float elapsed = p.totalLife > 0.0f ? p.totalLife - p.life : p.age;
        float scale = p.drawScale;
        // Growing and shrinking multiply where they overlap. With a life of 1, grow 0.4, shrink
        // 0.8 and 0.3 elapsed, the factor is 0.75 * 0.875 = 0.656.
        if (p.scaleGrowIn > 0.0f && elapsed < p.scaleGrowIn)
            scale *= elapsed / p.scaleGrowIn;
        if (p.totalLife > 0.0f && p.scaleShrinkOut > 0.0f && p.life < p.scaleShrinkOut)
            scale *= p.life / p.scaleShrinkOut;
        if (p.model) {
            // Scales a copy, so the part's own matrix does not shrink further from frame to frame.
            QoMtx m = p.matrix;
            if (scale != 1.0f)
                QoMtxScale3x3(&m, scale);
            float alpha = 1.0f;
            // Unlike scale, the two fades do not combine: fade-in wins until it is over. With a
            // fade-in of 0.5 and 0.1 elapsed, alpha is 0.2.
            if (p.alphaFadeIn > 0.0f && elapsed < p.alphaFadeIn)
                alpha = elapsed / p.alphaFadeIn;
            else if (p.totalLife > 0.0f && p.alphaFadeOut > 0.0f && p.life < p.alphaFadeOut)
                alpha = p.life / p.alphaFadeOut;
            if (!(alpha > 0.0f))
                p.state &= ~kFlyingPartDrawTried;  // unseen, not off the screen: kept
            else if (alpha < 1.0f ? QoRndrDrawInstanceFaded(p.model, &m, alpha)
                                  : QoSpecialDraw(p.model, &m, 0))
                p.state |= kFlyingPartDrawn;
        }
        if (paused)
            continue;
        // A part without a model cannot be drawn, so it is treated like a culled one. The
        // lives-undrawn flag spares both, unless the part has sunk.
        if (culled || !p.model) {
            if (!(p.flags & kPartLivesUndrawn) || (p.state & kFlyingPartSunk))
                Parts_Kill(&p, 0);
        }
    }
    // Only after a push that succeeded, so pushes and restores stay paired.
    if (saved)
        QoRndrRestoreLightingState();
}

// Sweeps the part along its path for t seconds and records the first contact. With none, the
// contact bit stays clear and timeToContact says when to look again.
void Parts_PredictContact(FlyingPart* part, float t) {
    if (!part)
        return;
    FlyingPart& p = *part;
    p.timeToContact = t;
    p.state &= ~kFlyingPartContact;
    QoVec d = {p.velocity.x * t, 0.5f * p.gravity * t * t + p.velocity.y * t, p.velocity.z * t};
    // The part would rise and be back at or below its start within t, and one straight sweep would
    // miss the top. With speed 0.2, gravity -5 and t 0.1 the net move is -0.005, so the test ends
    // at the apex, after 0.04 s.
    if (p.velocity.y > 0.0f && d.y <= 0.0f && p.gravity < 0.0f) {
        // Tested only up to the apex.
        t = -p.velocity.y / p.gravity;
        p.timeToContact = t;
        d = {p.velocity.x * t, 0.5f * p.gravity * t * t + p.velocity.y * t, p.velocity.z * t};
    }
    const float l2 = FlyingParts_len2(d);
    p.hitSurface = 255;
    // Moves shorter than about 0.03 units or longer than 100 are not swept and count as free of
    // contact.
    if (l2 < 0.001f || l2 > 10000.0f || !std::isfinite(l2))
        return;
    float radius;
    if (p.state & kFlyingPartGrowing) {
        // Sweeps with the radius the part will have grown to by the end of the move, not the
        // present one.
        radius = p.radius * (p.radiusTimer + t) / kFlyingPartRadiusTime;
        if (radius > p.radius)
            radius = p.radius;
    } else {
        p.state &= ~(kFlyingPartGrowing | kFlyingPartShrinking);
        radius = p.currentRadius;
    }
    const QoVec from = FlyingParts_pos(p);
    int32_t hit = Parts_SweepTest(&from, &d, radius, p.collision);
    // 17 means that the sweep began already touching. With an upward normal of 0.5 or less, so a
    // wall or ceiling and not a floor, a smaller part may still come free, so the sweep is
    // repeated.
    if (hit == 17 && g_flyingParts.hitNormal.y <= 0.5f) {
        // With the timer at 0.5, t at 0.1 and a radius of 0.1 this gives 0.08. At zero or below
        // there is nothing left to sweep, and the part flies on without a contact.
        const float shrunk = (p.radiusTimer - t) / kFlyingPartRadiusTime * p.radius;
        hit = 0;
        if (shrunk > 0.0f) {
            p.state = (p.state & ~kFlyingPartGrowing) | kFlyingPartShrinking;
            hit = Parts_SweepTest(&from, &d, shrunk, p.collision);
        }
    }
    if (hit == 0)
        return;
    // Still stuck in a wall or ceiling at the smaller size: the hit is ignored, so the part can
    // leave instead of bouncing in place.
    if (hit == 17 && g_flyingParts.hitNormal.y <= 0.5f)
        return;
    p.hitSurface = g_flyingParts.hitSurface;
    p.state |= kFlyingPartContact;
    p.hitEntity = g_flyingParts.hitEntity;
    if (g_flyingParts.hitEntity)
        p.state |= kFlyingPartBodyContact;
    const float f = g_flyingParts.hitFraction;
    // The fraction scales time and path alike: a hit at 0.25 of a 0.1 s look-ahead is due in 0.025
    // s, a quarter of the way along the straight move.
    p.timeToContact *= f;
    p.contact = {from.x + d.x * f, from.y + d.y * f, from.z + d.z * f};
    p.contactNormal = g_flyingParts.hitNormal;
}

// Returns 0 for a miss, 1 for a hit on the way and 17 for one at the very start. Entity and
// fraction are reset each time, but normal and surface keep older values on a miss, so read them
// only after a hit.
int32_t Parts_SweepTest(const QoVec* from, const QoVec* move, float radius, uint32_t collision) {
    FlyingPartsGlobals& g = g_flyingParts;
    g.hitEntity = nullptr;
    g.hitFraction = 1.0f;
    if (!g.world || !from || !move)
        return 0;
    PholmRayQuery query;
    query.Init(PholmVec{from->x, from->y, from->z, 1.0f},
               PholmVec{move->x, move->y, move->z, 0.0f});
    query.radius = radius;
    // A zero mask leaves the groups that the query was initialised with.
    if (g.mask)
        query.groupMask = g.mask & 0xFFFF;
    if (collision & kPartSweepOption)
        query.flags |= 4;
    PholmRayHit hit{};
    hit.distance = 1.0f;
    if (!g.world->SweepCast(query, &hit))
        return 0;
    g.hitFraction = hit.distance;
    g.hitNormal = {hit.normal.x, hit.normal.y, hit.normal.z};
    g.hitEntity = hit.body;
    g.hitSurface = int16_t(hit.material);
    return hit.distance > 0.0f ? 1 : 17;
}

// Answers for the latest sweep, whoever ran it, so call it before another part is predicted.
void* Parts_GetHitEntity() {
    const FlyingPartsGlobals& g = g_flyingParts;
    if (!g.hitEntity || (g.hitEntity->kind & 0x60) == 0x20 || !(g.hitFraction < 1.0f))
        return nullptr;
    return g.hitEntity;
}

void Parts_RandomiseSpin(FlyingPart* part) {
    if (!part)
        return;
    const uint8_t a = uint8_t(1 + Parts_Random16() % 3);
    uint8_t b = uint8_t(1 + Parts_Random16() % 2);
    // Moves the second draw past the first, so the two axes always differ: with a = 2, draws of 1
    // and 2 become 1 and 3.
    if (b >= a)
        ++b;
    part->spinAxis[0] = a;
    part->spinAxis[1] = b;
    // Centred on zero so that parts turn either way: a draw of 0 gives -65536, one full turn a
    // second backwards, and a draw of 40000 gives 14464.
    for (int32_t& speed : part->randomSpinSpeed)
        speed = int32_t(Parts_Random16() * 2u) - 65536;
}

void Parts_RandomiseSpinSpeeds(FlyingPart* part) {
    if (!part)
        return;
    // Base plus or minus up to the range: base 1000, range 200 and a draw of 0.75 give 1100.
    for (int32_t a = 0; a < 3; ++a)
        part->spinSpeed[a] = part->spinBase[a] + int32_t((Parts_RandomUnit() * 2.0f - 1.0f) *
                                                         float(part->spinRange[a]));
}

// Returns the first match in pool order, not the nearest. The given box must enclose the points
// grown by the radius, since parts outside it are rejected before any distance is measured.
FlyingPart* Parts_FindHit(void* owner, const QoVec* points, int32_t count, float radius,
                          const QoVec* boxMin, const QoVec* boxMax, uint32_t mask) {
    if (!points || count <= 0 || !boxMin || !boxMax)
        return nullptr;
    for (FlyingPart& p : FlyingParts_Pool) {
        // Parts of the same owner are skipped, so a null owner skips the unowned ones. One shared
        // mask bit in either flag word is enough.
        if (!FlyingParts_live(p) || p.owner == owner || !((p.flags | p.flagsA) & mask))
            continue;
        if (p.boxMax.x < boxMin->x || p.boxMin.x > boxMax->x || p.boxMax.y < boxMin->y ||
            p.boxMin.y > boxMax->y || p.boxMax.z < boxMin->z || p.boxMin.z > boxMax->z)
            continue;
        const QoVec at = FlyingParts_pos(p);
        const float reach = radius + p.radius;
        for (int32_t k = count - 1; k >= 0; --k) {
            const QoVec d = {at.x - points[k].x, at.y - points[k].y, at.z - points[k].z};
            if (FlyingParts_len2(d) <= reach * reach)
                return &p;
        }
    }
    return nullptr;
}

QoVec Parts_Position(const FlyingPart* part) { return FlyingParts_pos(*part); }

int32_t Parts_SlotOf(const FlyingPart* part) {
    // Compared as addresses: a pointer outside the pool is no slot.
    const auto at = reinterpret_cast<uintptr_t>(part);
    const auto first = reinterpret_cast<uintptr_t>(&FlyingParts_Pool[0]);
    const auto end = reinterpret_cast<uintptr_t>(&FlyingParts_Pool[kFlyingPartSlots]);
    if (at < first || at >= end || (at - first) % sizeof(FlyingPart) != 0)
        return -1;
    return static_cast<int32_t>((at - first) / sizeof(FlyingPart));
}

// A key of -1 and a null owner each match anything, and without a point the first match is
// returned. Of equally distant parts the lowest slot wins.
FlyingPart* Parts_FindNearest(const QoVec* point, int32_t key, const void* owner) {
    FlyingPart* best = nullptr;
    float bestDistance = 0.0f;
    for (FlyingPart& p : FlyingParts_Pool) {
        if (!FlyingParts_live(p) || (key != -1 && p.key != key) || (owner && p.owner != owner))
            continue;
        if (!point)
            return &p;
        const QoVec at = FlyingParts_pos(p);
        const QoVec d = {at.x - point->x, at.y - point->y, at.z - point->z};
        const float l2 = FlyingParts_len2(d);
        if (!best || l2 < bestDistance) {
            best = &p;
            bestDistance = l2;
        }
    }
    return best;
}

int32_t Parts_CountLive() {
    int32_t n = 0;
    for (const FlyingPart& p : FlyingParts_Pool)
        n += FlyingParts_live(p) ? 1 : 0;
    return n;
}

// Separate from Parts_Update: it runs only the callbacks, without moving or ageing the parts.
void Parts_RunTickCallbacks() {
    for (FlyingPart& p : FlyingParts_Pool)
        if (FlyingParts_live(p) && p.callbacks.gameTick)
            p.callbacks.gameTick(&p);
}

// With a null world sweeps report no hit and no bodies are made, so parts fly freely.
void Parts_SetCollisionWorld(PholmWorld* world, int32_t group, uint32_t mask) {
    g_flyingParts.world = world;
    g_flyingParts.group = group;
    g_flyingParts.mask = mask;
}

PholmWorld* Parts_GetCollisionWorld() { return g_flyingParts.world; }
void Parts_SetLookAhead(int32_t on) { g_flyingParts.lookAhead = on; }
void Parts_ResetClock() { g_partSystem.clock = 0.0f; }
void Parts_SetLightTable(const RTL_TABLE* table) { g_flyingParts.lights = table; }

// The latest scene also becomes the fallback for spawns whose set is out of range; an index out of
// range changes only that fallback.
void Parts_SetBodyScene(int32_t index, QoScene* scene) {
    g_flyingParts.bodyScene = scene;
    if (index >= 0 && index < kPartDefSets)
        g_flyingParts.bodyScenes[index] = scene;
}

// Gives the part a rigid body in its set's scene. Each early return leaves the part without a
// body, so the ordinary step goes on moving it.
void Parts_MakeBody(FlyingPart* part, int32_t set) {
    FlyingPartsGlobals& g = g_flyingParts;
    if (!part || part->body || !part->model || !g.world || g.bodies >= kFlyingPartMaxBodies)
        return;
    QoScene* scene = set >= 0 && set < kPartDefSets ? g.bodyScenes[set] : g.bodyScene;
    const int32_t slot = FlyingParts_slotOf(scene);
    if (slot < 0 || !PholmManager_ForSlot(slot))
        return;
    RigidBody* body = FlyingParts_newBody(*part->model);
    if (!body)
        return;
    constexpr int32_t kPartBodyGroup = 14;
    body->SetLayer(uint8_t((body->layer & ~kPholmLayerGroupMask) | kPartBodyGroup));
    // The ignore bit for the parts' own group is cleared first and set again below only if the
    // part asks for it.
    body->SetIgnoreGroups(uint16_t(body->ignoreGroups & ~(1u << kPartBodyGroup)));
    body->SetMatrix(part->matrix);
    body->dynamics->linearVelocity = {part->velocity.x, part->velocity.y, part->velocity.z, 0.0f};
    // Spin (16-bit angle units a second) as radians a second on its axes.
    constexpr float kToRadians = 6.2831853f / 65536.0f;
    float spin[3] = {};
    // Random spin was drawn, so its axes lie in 1 to 3 and index the vector less one. They stay
    // zero without it, and the per-axis speeds are used; 32768 units become about 3.14 radians.
    if (part->spinAxis[0] >= 1 && part->spinAxis[0] <= 3 && part->spinAxis[1] >= 1 &&
        part->spinAxis[1] <= 3) {
        spin[part->spinAxis[0] - 1] += float(part->randomSpinSpeed[0]) * kToRadians;
        spin[part->spinAxis[1] - 1] += float(part->randomSpinSpeed[1]) * kToRadians;
    } else {
        for (int32_t a = 0; a < 3; ++a)
            spin[a] = float(part->spinSpeed[a]) * kToRadians;
    }
    body->dynamics->angularVelocity = {spin[0], spin[1], spin[2], 0.0f};
    if (part->collision & kPartBodyNoGroup14)
        body->SetIgnoreGroups(uint16_t(body->ignoreGroups | (1u << kPartBodyGroup)));
    // A placed rigid object of the scene's slot, shown by the part's model.
    RigidObjectRecord record = {};
    record.key.magic = kRigidObjectKeyMagic;
    record.key.zero = kRigidObjectRecordNative;
    record.entity = body;
    record.scene = scene;
    record.special = part->model;
    ObjectCreateArgs args{1, slot};
    void* made = g_rigidObjectHelper.CreateObject(&record, 0, 0, nullptr, &args);
    // No object was made to take over the body, so it is deleted here.
    if (!made) {
        delete body;
        return;
    }
    if (!g.world->AddEntity(body)) {
        // The object owns the body now: deleting it deletes both.
        g_rigidObjectHelper.DeleteObject(made, 0, nullptr, nullptr);
        return;
    }
    // Set only once the world has accepted the body, so a non-null pointer means a body that was
    // added and counted.
    part->body = body;
    ++g.bodies;
}

// Wipes the slots and shared state without callbacks or releasing bodies. Look-ahead is on again
// afterwards, while world, scenes and light table are null and must be set anew.
void FlyingPartsResetForTests() {
    for (FlyingPart& p : FlyingParts_Pool)
        p = FlyingPart{};
    g_flyingParts = FlyingPartsGlobals{};
    Parts_HitSurfaceCount = 0;
    Parts_Counts = FlyingPartCounts{};
}
