/*
 * Steps bikes, boats, amphibious vehicles and aircraft once per frame, each through its own update
 * function, which ignores records of another type. Bikes and floating hulls work out a wanted
 * orientation from the ground or water normal plus lean, and Body_DriveOrientation turns it into a
 * chassis spin. Water steps pass results on through the record: afloat gates thrust, drag and the
 * speed cap, and the speed that thrust measures feeds buoyancy and lean. Their order therefore
 * matters. Aircraft work the other way round: the chassis is kinematic and follows the record's
 * pose.
 */
#include "game/vehicles/VehicleKinds.h"

#include "davade/qo3d/qoscene.h"
#include "davade/qocore/qostr.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qoquat.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharTypes.h"
#include "game/characters/gameobject.h"
#include "game/flow/VehicleManager.h"
#include "game/flow/gameflow.h"
#include "game/hud/LevelSplines.h"
#include "game/interactions/TakeOver.h"
#include "game/levels/LevelPhysics.h"
#include "game/maths/gamemaths.h"
#include "game/vehicles/VehicleController.h"
#include "game/vehicles/VehicleFx.h"
#include "game/vehicles/VehicleHitSeams.h"
#include "game/vehicles/VehicleRecord.h"
#include "game/vehicles/VehicleServices.h"
#include "game/vehicles/VehicleStepStandIns.h"
#include "game/vehicles/VehicleUpdate.h"
#include "physics/collision/geom.h"
#include "physics/dynamics/character.h"
#include "physics/dynamics/entity.h"
#include "physics/dynamics/pholmworld.h"
#include "physics/dynamics/rigidbody.h"

#include <cmath>

// One strength shared by all vehicles on a current. It stays 0, which means no push, until
// SetSpline sets it.
float Vehicle_RiverCurrentStrength = 0.0f;

namespace {

// FrameBlendFactors indices of the half-lives used here.
constexpr int32_t kVehicleKindsBlend005 = 2;
constexpr int32_t kVehicleKindsBlend01 = 4;
constexpr int32_t kVehicleKindsBlend02 = 7;
constexpr int32_t kVehicleKindsBlend03 = 9;
constexpr int32_t kVehicleKindsBlend05 = 11;
constexpr float kVehicleKindsDegreesToAngle = 182.04445f;
constexpr uint8_t kVehicleKindsPhysicsBoat = 2;
// A character's flags an aircraft's step sets and clears: the first flag
// word's physics-driven bit, the third's passenger and body-bound bits.
constexpr uint32_t kVehicleKindsPhysicsDriven = 0x40;
constexpr uint32_t kVehicleKindsPassenger = 0x40;
constexpr uint32_t kVehicleKindsBodyBound = 0x10000000;
// The collision group of an aircraft's chassis while it sits on the ground;
// its character's body ignores that group.
constexpr int32_t kVehicleKindsGroundedGroup = 8;

float VehicleKinds_clamp(float x, float lo, float hi) { return x < lo ? lo : (x > hi ? hi : x); }

// Moves a towards b by this frame's share. With a factor of 0.25, going from 8 to 0 gives 6, then
// 4.5.
float VehicleKinds_blend(float a, float b, int32_t factor) {
    return a + (b - a) * FrameBlendFactors[factor];
}

// A ratio of a speed to a top speed; a top speed not above 0 gives 0.
float VehicleKinds_ratio(float speed, float top) {
    return top > 0.0f ? VehicleKinds_clamp(speed / top, 0.0f, 1.0f) : 0.0f;
}

// The cast is unchecked: a physics vehicle's entity must be a RigidBody. A null record or physics
// vehicle gives null, so callers may fetch the chassis before they test the record.
RigidBody* VehicleKinds_chassis(const VehicleRecord* r) {
    return r && r->physicsVehicle ? static_cast<RigidBody*>(r->physicsVehicle->entity) : nullptr;
}

PholmDynamics* VehicleKinds_dynamics(const VehicleRecord* r) {
    RigidBody* c = VehicleKinds_chassis(r);
    return c ? c->dynamics : nullptr;
}

QoVec VehicleKinds_row(const QoMtx& m, int32_t i) { return {m.m[i][0], m.m[i][1], m.m[i][2]}; }

QoVec VehicleKinds_cross(const QoVec& a, const QoVec& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float VehicleKinds_dot(const QoVec& a, const QoVec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// A vector shorter than about a millionth has no usable direction, so the fallback is returned
// instead of dividing by nearly 0.
QoVec VehicleKinds_unit(const QoVec& v, const QoVec& fallback) {
    const float l = std::sqrt(VehicleKinds_dot(v, v));
    return l > 1e-6f ? QoVec{v.x / l, v.y / l, v.z / l} : fallback;
}

float VehicleKinds_sign(float x) { return x < 0.0f ? -1.0f : (x > 0.0f ? 1.0f : 0.0f); }

// Rates 1 to 3 pick ever lower table entries; 0 and any other value fall to entry 9.
float VehicleKinds_leanBlend(uint8_t rate) {
    switch (rate) {
        case 1:
            return FrameBlendFactors[kVehicleKindsBlend02];
        case 2:
            return FrameBlendFactors[kVehicleKindsBlend01];
        case 3:
            return FrameBlendFactors[kVehicleKindsBlend005];
        default:
            return FrameBlendFactors[kVehicleKindsBlend03];
    }
}

// The signed lean in degrees, which grows with steering and speed and is 0 at standstill. The sign
// is taken off before the power, because pow of a negative base with a fractional exponent is not
// a number. With scale 10, full steer 1 and top speed, h is -15 and the lean about -25.8, then
// held to -bikeLeanMaxRight.
float VehicleKinds_leanTarget(const VehicleRecord* r) {
    const poVehicle* pv = r->physicsVehicle;
    const float ratio = VehicleKinds_ratio(pv ? pv->absForwardSpeed : 0.0f, r->baseMaxSpeed);
    const float h = r->bikeLeanScale * r->steerSmoothed * ratio * -1.5f;
    const float t = VehicleKinds_sign(h) * std::pow(std::fabs(h), 1.2f);
    return VehicleKinds_clamp(t, -r->bikeLeanMaxRight, r->bikeLeanMaxLeft);
}

// The orientation with up axis n and the chassis forward, rolled about its
// forward axis and pitched about its right axis (degrees), at the position.
QoMtx VehicleKinds_wanted(const QoVec& n, const QoMtx& chassis, float rollDegrees,
                          float pitchDegrees) {
    const QoVec forward = VehicleKinds_row(chassis, 2);
    // Crossing n with the chassis forward, and then the result with n, keeps n exactly as the up
    // axis and only the heading of the chassis. If the nose points along n the first cross product
    // vanishes and the world x axis stands in.
    const QoVec right = VehicleKinds_unit(VehicleKinds_cross(n, forward), {1.0f, 0.0f, 0.0f});
    const QoVec ahead = VehicleKinds_unit(VehicleKinds_cross(right, n), {0.0f, 0.0f, 1.0f});
    QoMtx frame = QoMtx{{{right.x, right.y, right.z, 0.0f},
                         {n.x, n.y, n.z, 0.0f},
                         {ahead.x, ahead.y, ahead.z, 0.0f},
                         {0.0f, 0.0f, 0.0f, 1.0f}}};
    QoMtx roll, pitch, rp, out;
    // The rotation calls take 16-bit angles, where 65536 is a full turn: 90 degrees becomes 16384.
    // The pitch is negated so that a positive angle raises the nose.
    QoMtxSetRotZ(&roll, int(rollDegrees * kVehicleKindsDegreesToAngle));
    QoMtxSetRotX(&pitch, int(-pitchDegrees * kVehicleKindsDegreesToAngle));
    QoMtxMul(&rp, &roll, &pitch);
    QoMtxMul(&out, &rp, &frame);
    // Only the orientation is wanted; the position is carried over from the chassis unchanged.
    out.m[3][0] = chassis.m[3][0];
    out.m[3][1] = chassis.m[3][1];
    out.m[3][2] = chassis.m[3][2];
    out.m[3][3] = 1.0f;
    return out;
}

// Reads the record without a null check, so callers test it, or something derived from it, first.
bool VehicleKinds_spawned(const VehicleRecord* r) {
    return r->character && (r->character->charFlags & kCharFlagActive) != 0;
}

bool VehicleKinds_player(const VehicleRecord* r) {
    return (r->state & kVehicleStatePlayerControlled) != 0;
}

// The parts of a boat's frame shared with the amphibious vehicle after its
// own water steps: kind, pose, speed cap, lean, orientation and rest.
// Returns false when the vehicle is out of water (the pose is the chassis').
bool VehicleKinds_float(VehicleRecord* r) {
    poVehicle* pv = r->physicsVehicle;
    RigidBody* chassis = VehicleKinds_chassis(r);
    PholmDynamics* d = VehicleKinds_dynamics(r);
    // The physics kind changes halfway through the afloat ramp, at the same 0.5 that thrust, drag
    // and the speed cap use.
    pv->kind = r->afloat > 0.5f ? kVehicleKindsPhysicsBoat : 0;
    const QoMtx& m = chassis->GetMatrix();
    if (r->afloat <= 0.01f) {
        r->poseMatrix = m;
        return false;
    }
    // The cap comes before the speed is read below, so the bow rise sees the limited velocity.
    Vehicle_CapWaterSpeed(r);
    const QoVec forward = VehicleKinds_row(m, 2);
    const QoVec v = {d->linearVelocity.x, d->linearVelocity.y, d->linearVelocity.z};
    const float ratio =
        VehicleKinds_ratio(std::fabs(VehicleKinds_dot(v, forward)), r->baseMaxSpeed);
    Vehicle_BoatLean(r);
    Vehicle_BowRise(r, ratio);
    const QoVec n = VehicleKinds_unit({r->waterNormal.x, r->waterNormal.y, r->waterNormal.z},
                                      {0.0f, 1.0f, 0.0f});
    // A gain of 1 / GameFrameTime would close the whole angle in one frame; afloat squared softens
    // that while entering or leaving the water. At afloat 0.5 and a frame of 0.02 the gain is
    // 12.5, a quarter of the error per frame. A zero frame time gives 0 and skips the drive.
    const float gain = GameFrameTime > 0.0f ? r->afloat * r->afloat / GameFrameTime : 0.0f;
    if (gain > 0.0f) {
        const QoMtx wanted = VehicleKinds_wanted(n, m, r->leanAngle * r->afloat, 0.0f);
        Body_DriveOrientation(chassis, &wanted, gain, true, false);
    }
    QoMtx pitch;
    // The bow rise goes into the pose only. The orientation driven above has no pitch, so the
    // physics body stays level with the water while the pose lifts its nose.
    QoMtxSetRotX(&pitch, int(-r->wheelieAngle * r->afloat * kVehicleKindsDegreesToAngle));
    QoMtxMul(&r->poseMatrix, &pitch, &m);
    // With no throttle, a speed below 0.05 (0.0025 squared off) is set to 0, which keeps an idle
    // hull from creeping.
    const PholmVec& lv = d->linearVelocity;
    if (r->throttleOut <= 0.01f && lv.x * lv.x + lv.y * lv.y + lv.z * lv.z < 0.0025f)
        d->linearVelocity = {0.0f, 0.0f, 0.0f, lv.w};
    return true;
}

// A ramp between 0 (dry) and 1 (fully afloat) that moves by the frame time, so a single frame in
// or out of the water cannot flip the handling. It reads the water flag left by the previous
// frame's buoyancy, which runs later.
void VehicleKinds_afloat(VehicleRecord* r) {
    const float dt = GameFrameTime;
    r->afloat += (r->flags2 & kVehicleFlags2InWater) ? dt : -dt;
    r->afloat = VehicleKinds_clamp(r->afloat, 0.0f, 1.0f);
}

// Writes into the data looked up by character type, not into the record, so whatever reads that
// type's turn rates sees the change. A rate not above 0 means unset and leaves the old value.
void VehicleKinds_setTurnRates(VehicleRecord* r, float rate1, float rate2) {
    CharTypeData* d = r->character ? CharType_Data(r->character->type) : nullptr;
    if (!d)
        return;
    if (rate1 > 0.0f)
        d->turnRate = rate1;
    if (rate2 > 0.0f)
        d->turnRate2 = rate2;
}

}  // namespace

QoVec Body_DriveOrientation(Entity* body, const QoMtx* target, float gain, bool apply, bool yOnly) {
    // Without a body or target the answer is a zero spin and nothing is written.
    if (!body || !target)
        return {0.0f, 0.0f, 0.0f};
    QoQuat want, current, inverse, q;
    QoMtx rotation = *target;
    // The position is cleared so that only the rotation part reaches the quaternion.
    rotation.m[3][0] = rotation.m[3][1] = rotation.m[3][2] = 0.0f;
    QoMtxToQuat(&rotation, &want);
    current = body->GetOrientationQuat();
    QoQuatInverse(&inverse, &current);
    // The turn from the present orientation to the wanted one.
    QoQuatMul(&q, &inverse, &want);
    // q and -q are the same orientation, and a negative w stands for the long way round. With w
    // -0.5 the turn would be 240 degrees; flipped to 0.5 it is 120 degrees in the other direction.
    QoQuatNormalise(&q, &q);
    if (q.w < 0.0f)
        q = QoQuat{-q.x, -q.y, -q.z, -q.w};
    // Rounding can leave w slightly above 1, for which acos and the square root below would give
    // no number.
    const float w = VehicleKinds_clamp(q.w, -1.0f, 1.0f);
    const float angle = 2.0f * std::acos(w);
    const float s = std::sqrt(1.0f - w * w);
    // At w 1 there is no turn and no axis; the zero axis avoids a division by 0 and yields no
    // spin.
    const QoVec axis = s > 0.0f ? QoVec{q.x / s, q.y / s, q.z / s} : QoVec{0.0f, 0.0f, 0.0f};
    const QoVec omega = {axis.x * angle * gain, axis.y * angle * gain, axis.z * angle * gain};
    // The velocity is replaced, not added to, so any earlier spin is lost; with yOnly the x and z
    // parts survive. The result is returned whether or not it is applied.
    if (apply) {
        if (PholmDynamics* d = PholmEntity_GetDynamics(body)) {
            if (yOnly)
                d->angularVelocity.y = omega.y;
            else
                d->angularVelocity = {omega.x, omega.y, omega.z, d->angularVelocity.w};
        }
    }
    return omega;
}

// ---- Bikes ----------------------------------------------------------------------

void Vehicle_SetBikeCrashed(VehicleRecord* r, bool recover) {
    if (!r || r->vehicleType != kVehicleTypeBike || !r->physicsVehicle)
        return;
    poVehicle* pv = r->physicsVehicle;
    if (recover) {
        // Recovery undoes the crash state: drive back, air righting allowed again, timer and flag
        // cleared. It does not put the rider back.
        pv->LoseDrive(0.0f);
        pv->flags &= uint8_t(~kVehicleNoAirRighting);
        r->crashTime = 0.0f;
        r->flags3 &= uint8_t(~kVehicleFlags3Crashed);
        return;
    }
    // A further crash while the timer runs only restarts it. The drive loss, the tumble and the
    // release of the rider happen once per crash.
    const bool already = r->crashTime > 0.0f;
    r->crashTime = 3.0f;
    if (already)
        return;
    pv->LoseDrive(1.0f);
    pv->flags |= kVehicleNoAirRighting;
    if (PholmDynamics* d = VehicleKinds_dynamics(r)) {
        // Each axis gets a spin of at least 5 in the direction it already turns, so the bike
        // visibly tumbles: -1 becomes -5, 0 becomes 5 and 7 stays.
        float* w[3] = {&d->angularVelocity.x, &d->angularVelocity.y, &d->angularVelocity.z};
        for (float* c : w)
            if (std::fabs(*c) < 5.0f)
                *c = *c < 0.0f ? -5.0f : 5.0f;
    }
    if (VehicleKinds_player(r) && r->character)
        Player_ReleaseTakeOver(r->character, 0, nullptr);
    r->flags3 |= kVehicleFlags3Crashed;
}

void Vehicle_BikeLean(VehicleRecord* r) {
    if (!r || !r->physicsVehicle)
        return;
    // In the air or during a wheelie the steering is ignored and the lean returns to 0; otherwise
    // it follows the steering target at the type's lean rate.
    if (r->physicsVehicle->smoothAirborne > 0.5f)
        r->leanAngle = VehicleKinds_blend(r->leanAngle, 0.0f, kVehicleKindsBlend01);
    else if (r->wheelieTime > 0.0f)
        r->leanAngle = VehicleKinds_blend(r->leanAngle, 0.0f, kVehicleKindsBlend02);
    else
        r->leanAngle +=
            (VehicleKinds_leanTarget(r) - r->leanAngle) * VehicleKinds_leanBlend(r->bikeLeanRate);
}

// Shares the bike's lean settings and target but has no airborne or wheelie case.
void Vehicle_BoatLean(VehicleRecord* r) {
    if (!r || !r->physicsVehicle)
        return;
    r->leanAngle +=
        (VehicleKinds_leanTarget(r) - r->leanAngle) * VehicleKinds_leanBlend(r->bikeLeanRate);
}

// Only a player starts a wheelie, but one already running plays out for anybody. The angle eases
// up to bikeMaxWheelie while wheelieTime is above 0 and back to 0 after it.
void Vehicle_BikeWheelie(VehicleRecord* r, float) {
    if (!r || !r->physicsVehicle)
        return;
    const poVehicle* pv = r->physicsVehicle;
    const float dt = GameFrameTime;
    bool boost = false;
    if (VehicleKinds_player(r) && r->wheelieTime <= 0.0f) {
        // A start needs the wheels not all light and a forward speed above 1, so neither a
        // standing nor a reversing bike can rear up.
        const bool ground = !(pv->flags2 & kVehicleAllLight) && pv->forwardSpeed > 1.0f;
        if (ground && r->character && r->character->input && (r->inputBits & kVehicleInputWheelie))
            r->wheelieTime = 0.1f;
        if (ground && (r->flags2 & kVehicleFlags2Boost)) {
            r->wheelieTime = 0.1f;
            boost = true;
        }
    }
    if (r->wheelieTime > 0.0f) {
        // The time runs down at twice the frame time, so 0.1 lasts 0.05. Holding the input starts
        // it afresh each time it runs out, which is what sustains the wheelie.
        r->wheelieTime -= 2.0f * dt;
        // wheelieBlend scales the approach and is raised only afterwards, so a wheelie started
        // from blend 0 does not move the angle in its first frame.
        r->wheelieAngle += (r->bikeMaxWheelie - r->wheelieAngle) * r->wheelieBlend *
                           FrameBlendFactors[kVehicleKindsBlend005];
        // A wheelie swallows the jump input, so steps that run later do not act on it.
        r->inputBits &= uint8_t(~kVehicleInputJump);
        r->wheelieBlend = std::fmin(1.0f, r->wheelieBlend + dt * (boost ? 2.0f : 0.5f));
    } else {
        r->wheelieAngle = VehicleKinds_blend(r->wheelieAngle, 0.0f, kVehicleKindsBlend02);
        r->wheelieBlend = std::fmax(0.0f, r->wheelieBlend - dt * 0.5f);
    }
}

// Uses the wheelie angle and its maximum as the boat's bow lift: with a maximum of 10 degrees,
// half the top speed aims for 5. At afloat 0.5 or below it sinks back to 0.
void Vehicle_BowRise(VehicleRecord* r, float ratio) {
    if (!r)
        return;
    const float target =
        r->afloat > 0.5f ? r->bikeMaxWheelie * VehicleKinds_clamp(ratio, 0.0f, 1.0f) : 0.0f;
    r->wheelieAngle = VehicleKinds_blend(r->wheelieAngle, target, kVehicleKindsBlend01);
}

// The crash tests run first and end the step while the timer runs, so a crashed bike gets no lean,
// wheelie or righting and tumbles freely.
void Vehicle_UpdateBike(VehicleRecord* r) {
    Vehicle_NoteStep("Vehicle_UpdateBike");
    if (!r || r->vehicleType != kVehicleTypeBike)
        return;
    poVehicle* pv = r->physicsVehicle;
    RigidBody* chassis = VehicleKinds_chassis(r);
    if (!pv || !chassis)
        return;
    // m[1][1] is the height part of the chassis up axis; below 0.1 the bike has tipped more than
    // about 84 degrees from upright.
    const QoMtx& m = chassis->GetMatrix();
    // 1.
    if (m.m[1][1] < 0.1f)
        Vehicle_SetBikeCrashed(r, false);
    // The index is checked against the array size before use. Only a contact closing faster than
    // 10 counts, and not one whose normal points steeply down.
    if (r->contactCount > 0 && r->bestContact < kVehicleRecordContacts) {
        const VehicleContact& c = r->contacts[r->bestContact];
        if (c.closingSpeed > 10.0f && c.normal.y > -0.5f)
            Vehicle_SetBikeCrashed(r, false);
    }
    // 2.
    if (r->crashTime > 0.0f) {
        // The tests above restart the timer each frame the bike still lies on its side, so the
        // countdown only gets anywhere once it is more upright.
        r->crashTime -= GameFrameTime;
        r->leanAngle = VehicleKinds_blend(r->leanAngle, 0.0f, kVehicleKindsBlend01);
        r->wheelieAngle = VehicleKinds_blend(r->wheelieAngle, 0.0f, kVehicleKindsBlend01);
        return;
    }
    // 3-4.
    const float ratio = VehicleKinds_ratio(pv->absForwardSpeed, r->baseMaxSpeed);
    // The up axis is the sum of the first two wheels' smoothed ground normals; absent wheels are
    // skipped, and with none the sum is 0 and straight up is used.
    QoVec n = {0.0f, 0.0f, 0.0f};
    for (int32_t i = 0; i < 2 && i < pv->wheelCount; ++i)
        if (pv->wheels[i]) {
            n.x += pv->wheels[i]->smoothNormal.x;
            n.y += pv->wheels[i]->smoothNormal.y;
            n.z += pv->wheels[i]->smoothNormal.z;
        }
    n = VehicleKinds_unit(n, {0.0f, 1.0f, 0.0f});
    // Limits how far the bike follows a steep surface. The height part is raised before
    // normalising: (1, 0, 0) becomes (1, 0.5, 0) and then about (0.89, 0.45, 0).
    if (n.y < 0.5f)
        n = VehicleKinds_unit({n.x, 0.5f, n.z}, {0.0f, 1.0f, 0.0f});
    Vehicle_BikeLean(r);
    Vehicle_BikeWheelie(r, ratio);
    // 5-6.
    if (GameFrameTime > 0.0f) {
        // Here the wheelie pitch is part of the driven orientation, unlike a boat's bow rise. The
        // gain of 1 / GameFrameTime aims to remove the whole error within this frame.
        const QoMtx wanted = VehicleKinds_wanted(n, m, r->leanAngle, r->wheelieAngle);
        Body_DriveOrientation(chassis, &wanted, 1.0f / GameFrameTime, true, false);
    }
}

// ---- Boats ----------------------------------------------------------------------

void Vehicle_BoatThrust(VehicleRecord* r) {
    poVehicle* pv = r ? r->physicsVehicle : nullptr;
    RigidBody* chassis = VehicleKinds_chassis(r);
    PholmDynamics* d = VehicleKinds_dynamics(r);
    // Thrust needs a spawned character and a hull more than half afloat. The current flag is the
    // one set in the previous frame, since the river step runs after this one; while it is set the
    // river moves the boat.
    if (!pv || !d || !VehicleKinds_spawned(r) || !(r->afloat > 0.5f) ||
        (r->flags2 & kVehicleFlags2OnCurrent))
        return;
    const float dt = GameFrameTime;
    // Reverse overrides the throttle with a fixed -0.2.
    const float want = (r->inputBits & kVehicleInputReverse) ? -0.2f : r->throttleOut;
    // The thrust ramps towards the wanted value and never passes it. With engine power 500 and a
    // frame of 0.02 it rises by 0.01 per frame; the fall is set by the brake power.
    if (want > r->boatThrust)
        r->boatThrust = std::fmin(want, r->boatThrust + dt * pv->enginePower * 0.001f);
    else
        r->boatThrust = std::fmax(want, r->boatThrust - dt * pv->brakePower * 0.01f);
    const QoMtx& m = chassis->GetMatrix();
    const QoVec f = VehicleKinds_row(m, 2);
    const PholmVec impulse = {f.x * r->boatThrust * 50.0f, f.y * r->boatThrust * 50.0f,
                              f.z * r->boatThrust * 50.0f, 0.0f};
    // The push acts one wheel base behind the chassis origin, along the line of the forward axis.
    const PholmVec at = {m.m[3][0] - f.x * pv->wheelBase, m.m[3][1] - f.y * pv->wheelBase,
                         m.m[3][2] - f.z * pv->wheelBase, 1.0f};
    d->ApplyImpulseAtPoint(impulse, at);
    const QoVec flat = VehicleKinds_unit({f.x, 0.0f, f.z}, {0.0f, 0.0f, 1.0f});
    const float speed = d->linearVelocity.x * flat.x + d->linearVelocity.z * flat.z;
    // These speeds are horizontal only, and later steps rely on them: buoyancy for its rise, lean
    // for its speed ratio and the river for its effect.
    pv->forwardSpeed = speed;
    pv->absForwardSpeed = std::fabs(speed);
    r->forwardSpeed = speed;
    if (speed > r->maxSpeed) {
        // Just the excess along the heading is taken off, so sideways and vertical motion remain.
        const float over = speed - r->maxSpeed;
        d->AddVelocity({-flat.x * over, 0.0f, -flat.z * over, 0.0f});
    } else {
        // Reverse is held to half the base top speed but no faster than 2: a base of 10 gives -2,
        // a base of 3 gives -1.5.
        const float floor = std::fmax(-0.5f * r->baseMaxSpeed, -2.0f);
        if (speed < floor) {
            const float under = floor - speed;
            d->AddVelocity({flat.x * under, 0.0f, flat.z * under, 0.0f});
        }
    }
}

// Looks for water around the chassis, sets the in-water flag, and pushes the hull up along the
// smoothed water normal with a damped spring. While the origin is no more than 0.1 above the
// surface, upward speed is also capped at 0.25, so the hull does not leap out.
void Vehicle_Buoyancy(VehicleRecord* r) {
    poVehicle* pv = r ? r->physicsVehicle : nullptr;
    RigidBody* chassis = VehicleKinds_chassis(r);
    PholmDynamics* d = VehicleKinds_dynamics(r);
    PholmWorld* world = pv ? pv->world : nullptr;
    if (!pv || !d || !world)
        return;
    const QoMtx& m = chassis->GetMatrix();
    Geom* shape = chassis->GetGeom();
    if (shape)
        shape->SetAuxMask(27);
    // 1. The probe: its top, then the water below it; the chassis is not
    // seen by either sweep.
    PholmRayQuery query;
    PholmRayHit hit{};
    // The upward sweep finds anything overhead, so the downward one starts beneath it and cannot
    // land on top of a bridge or roof. Without a hit it starts 2 above the origin.
    query.Init({m.m[3][0], m.m[3][1], m.m[3][2], 1.0f}, {0.0f, 2.0f, 0.0f, 0.0f});
    query.SetKind(16);
    query.SetId(0xFFFD);
    query.radius = 0.1f;
    query.skipBody = chassis;
    hit.distance = 1.0f;
    PholmVec top = {m.m[3][0], m.m[3][1] + 2.0f, m.m[3][2], 1.0f};
    if (world->SweepCast(query, &hit))
        top = hit.point;
    query.Init(top, {0.0f, -4.0f, 0.0f, 0.0f});
    query.SetKind(16);
    query.SetId(0xFFFD);
    query.radius = 0.1f;
    query.skipBody = chassis;
    // The hit is cleared so that nothing from the upward sweep can pass for water.
    hit = PholmRayHit{};
    hit.distance = 1.0f;
    const bool found = world->SweepCast(query, &hit);
    // 2.
    r->flags2 &= uint8_t(~kVehicleFlags2InWater);
    if (!found || hit.distance < 0.0f || hit.userByte == 0 || hit.userByte == 3)
        return;
    // Water at least 0.2 below the origin is out of reach: the normal eases back to upright and no
    // lift is given.
    const float y = m.m[3][1];
    // 3.
    if (hit.point.y + 0.2f <= y) {
        r->waterNormal.x = VehicleKinds_blend(r->waterNormal.x, 0.0f, kVehicleKindsBlend05);
        r->waterNormal.y = VehicleKinds_blend(r->waterNormal.y, 1.0f, kVehicleKindsBlend05);
        r->waterNormal.z = VehicleKinds_blend(r->waterNormal.z, 0.0f, kVehicleKindsBlend05);
        const QoVec n = VehicleKinds_unit({r->waterNormal.x, r->waterNormal.y, r->waterNormal.z},
                                          {0.0f, 1.0f, 0.0f});
        r->waterNormal = {n.x, n.y, n.z, 0.0f};
        return;
    }
    // 4.
    r->flags2 |= kVehicleFlags2InWater;
    const QoVec hn = {hit.normal.x, hit.normal.y, hit.normal.z};
    // The float line lies this far from the surface along its normal. A dip lowers it, which cuts
    // the depth and lets the hull sink.
    const float line = r->boatWaterline - r->boatDip + 0.8f;
    const float s = VehicleKinds_ratio(r->forwardSpeed, r->maxSpeed);
    // Squaring keeps the rise small at low speed: a full rise of 0.4 gives 0.1 at half the top
    // speed. In reverse the ratio is 0, so there is none.
    const float rise = r->boatWaterlineRise * s * s;
    r->waterlinePoint = {hit.point.x + hn.x * (line + rise), hit.point.y + hn.y * (line + rise),
                         hit.point.z + hn.z * (line + rise), 1.0f};
    // The blended normal is normalised again below, because a mix of two unit vectors is shorter
    // than 1.
    r->waterNormal.x = VehicleKinds_blend(r->waterNormal.x, hn.x, kVehicleKindsBlend01);
    r->waterNormal.y = VehicleKinds_blend(r->waterNormal.y, hn.y, kVehicleKindsBlend01);
    r->waterNormal.z = VehicleKinds_blend(r->waterNormal.z, hn.z, kVehicleKindsBlend01);
    const QoVec wn = VehicleKinds_unit({r->waterNormal.x, r->waterNormal.y, r->waterNormal.z},
                                       {0.0f, 1.0f, 0.0f});
    r->waterNormal = {wn.x, wn.y, wn.z, 0.0f};
    // 5.
    const float sub = Vehicle_BuoyancyDepth(r->waterlinePoint.y, y, r->boatBuoyancyScale);
    float k = 0.0f, c = 0.0f;
    SuspensionCurves_Sample(sub, &k, &c);
    const QoVec v = {d->linearVelocity.x, d->linearVelocity.y, d->linearVelocity.z};
    // Damping works against motion along the normal. With k 10 and c 8, rising at 2 gives 6 and
    // sinking at 2 gives 14. The floor of 0 means water never pulls the hull down.
    const float lift = std::fmax(k - VehicleKinds_dot(wn, v) * c * 0.25f, 0.0f);
    d->AddForce({wn.x * lift, wn.y * lift, wn.z * lift, 0.0f});
    // 6.
    if (hit.point.y + 0.1f > y && d->linearVelocity.y > 0.25f)
        d->linearVelocity.y = 0.25f;
}

float Vehicle_BuoyancyDepth(float waterlineY, float chassisY, float scale) {
    const float depth = waterlineY - chassisY;
    if (!(scale > 0.0f))
        return depth > 0.0f ? 1.0f : 0.0f;
    return VehicleKinds_clamp(depth / scale, 0.0f, 1.0f);
}

// Takes a fixed step off the sideways and forward speeds, whatever their size: with fluidLatCd
// 0.05, a sideways speed of 3 becomes 2.95. The axes are flattened, so vertical motion is left to
// buoyancy.
void Vehicle_WaterDrag(VehicleRecord* r) {
    RigidBody* chassis = VehicleKinds_chassis(r);
    PholmDynamics* d = VehicleKinds_dynamics(r);
    if (!d || !VehicleKinds_spawned(r) || !(r->afloat > 0.5f))
        return;
    const QoMtx& m = chassis->GetMatrix();
    const QoVec f = VehicleKinds_unit({m.m[2][0], 0.0f, m.m[2][2]}, {0.0f, 0.0f, 1.0f});
    const QoVec s = VehicleKinds_unit({m.m[0][0], 0.0f, m.m[0][2]}, {1.0f, 0.0f, 0.0f});
    const float lateral = d->linearVelocity.x * s.x + d->linearVelocity.z * s.z;
    const float forward = d->linearVelocity.x * f.x + d->linearVelocity.z * f.z;
    const float dl = -r->fluidLatCd * VehicleKinds_sign(lateral);
    const float df = -r->fluidLongCd * VehicleKinds_sign(forward);
    d->AddVelocity({s.x * dl + f.x * df, 0.0f, s.z * dl + f.z * df, 0.0f});
}

// Holding jump pushes a diving type's hull down, up to 0.7, at half the rate at which it comes
// back.
void Vehicle_BoatDip(VehicleRecord* r) {
    if (!r || !r->character || !(CharType_FlagWord(r->character->type, 2) & kVehicleTypeBoatDives))
        return;
    const float dt = GameFrameTime;
    if (r->inputBits & kVehicleInputJump)
        r->boatDip = std::fmin(r->boatDip + dt * 0.3f, 0.7f);
    else
        r->boatDip = std::fmax(r->boatDip - dt * 0.6f, 0.0f);
    // The top speed falls with the square of the dip: 0.35 leaves 87.5 percent and the full 0.7
    // leaves half. Thrust runs earlier in the step, so it sees the new limit one frame later.
    const float d = VehicleKinds_clamp(r->boatDip / 0.7f, 0.0f, 1.0f);
    r->maxSpeed = r->baseMaxSpeed - r->baseMaxSpeed * d * d * 0.5f;
}

// Scales the horizontal velocity as a whole, so its direction is kept: (6, 8) under a cap of 5
// becomes (3, 4). On a current the cap doubles.
void Vehicle_CapWaterSpeed(VehicleRecord* r) {
    PholmDynamics* d = VehicleKinds_dynamics(r);
    if (!d || !(r->afloat > 0.5f))
        return;
    const float cap = (r->flags2 & kVehicleFlags2OnCurrent) ? 2.0f * r->maxSpeed : r->maxSpeed;
    const float h = std::sqrt(d->linearVelocity.x * d->linearVelocity.x +
                              d->linearVelocity.z * d->linearVelocity.z);
    if (h > cap && h > 0.0f) {
        const float k = cap > 0.0f ? cap / h : 0.0f;
        d->linearVelocity.x *= k;
        d->linearVelocity.z *= k;
    }
}

// Compares horizontal distance only. Returns -1 and writes nothing without points or a position.
// nextPoint is left untouched at the last point, so callers must check the index before using it.
int32_t Vehicle_NearestSplinePoint(const VehicleRecord* r, const QoVec* position, QoVec* point,
                                   QoVec* nextPoint) {
    const QoSceneSpline* s = r ? r->spline : nullptr;
    if (!s || !s->points || s->pointCount == 0 || !position)
        return -1;
    // A squared distance: points 1000 or more away never win, and if all are that far the index
    // stays 0.
    float best = 1000000.0f;
    int32_t index = 0;
    for (int32_t i = 0; i < s->pointCount; ++i) {
        const float dx = s->points[i * 3] - position->x, dz = s->points[i * 3 + 2] - position->z;
        const float d = dx * dx + dz * dz;
        if (d < best) {
            best = d;
            index = i;
        }
    }
    if (point)
        *point = {s->points[index * 3], s->points[index * 3 + 1], s->points[index * 3 + 2]};
    if (nextPoint && index + 1 < s->pointCount)
        *nextPoint = {s->points[index * 3 + 3], s->points[index * 3 + 4], s->points[index * 3 + 5]};
    return index;
}

void Vehicle_RiverCurrent(VehicleRecord* r) {
    if (!r)
        return;
    // Cleared first, so every early return also ends the river's hold: own thrust returns and the
    // doubled cap goes.
    r->flags2 &= uint8_t(~kVehicleFlags2OnCurrent);
    if (!VehicleKinds_player(r))
        return;
    // A missing spline is looked for again each frame, by the character's name without regard to
    // case.
    if (!r->spline && r->character && r->character->name) {
        const char* spline = QoStrICmp(r->character->name, "RAFT") == 0    ? "RAFTSPLINE"
                             : QoStrICmp(r->character->name, "DINGY") == 0 ? "DINGYSPLINE"
                                                                           : nullptr;
        if (spline)
            r->spline = Level_FindSplineByName(WorldInfo_Current, spline);
    }
    RigidBody* chassis = VehicleKinds_chassis(r);
    PholmDynamics* d = VehicleKinds_dynamics(r);
    if (!r->spline || !d)
        return;
    const QoMtx& m = chassis->GetMatrix();
    const QoVec at = {m.m[3][0], m.m[3][1], m.m[3][2]};
    QoVec p{}, next{};
    const int32_t i = Vehicle_NearestSplinePoint(r, &at, &p, &next);
    if (i < 0)
        return;
    const PholmVec& v = d->linearVelocity;
    const float speed2 = v.x * v.x + v.y * v.y + v.z * v.z;
    // At the first point, a boat without a partner that barely moves is held still instead of
    // being carried off.
    if (i == 0 && !r->character->partner && speed2 <= 0.01f) {
        d->linearVelocity = {0.0f, 0.0f, 0.0f, v.w};
        return;
    }
    // The last point has no next one to steer towards, so the current ends there.
    if (i >= r->spline->pointCount - 1)
        return;
    if (speed2 > 0.5f)
        r->flags2 |= kVehicleFlags2OnCurrent;
    // The push follows the segment horizontally. Two points at the same place give a zero
    // direction and no push.
    const QoVec dir = VehicleKinds_unit({next.x - p.x, 0.0f, next.z - p.z}, {0.0f, 0.0f, 0.0f});
    d->AddForce(
        {dir.x * Vehicle_RiverCurrentStrength, 0.0f, dir.z * Vehicle_RiverCurrentStrength, 0.0f});
    if (r->manager && r->physicsVehicle)
        r->manager->SpawnEffect(14, &at, 120.0f * r->physicsVehicle->absForwardSpeed, GameFrameTime,
                                1.0f);
}

// The afloat ramp comes first because most steps test it. The river follows thrust and buoyancy,
// and the shared float step closes the frame by capping and orienting what they produced.
void Vehicle_UpdateBoat(VehicleRecord* r) {
    Vehicle_NoteStep("Vehicle_UpdateBoat");
    if (!r || r->vehicleType != kVehicleTypeBoat || !VehicleKinds_dynamics(r))
        return;
    VehicleKinds_afloat(r);
    Vehicle_BoatThrust(r);
    Vehicle_Buoyancy(r);
    Vehicle_WaterDrag(r);
    Vehicle_BoatDip(r);
    Vehicle_RiverCurrent(r);
    VehicleKinds_float(r);
}

// A boat's step without dip or river, plus a change of top speed and turn rates.
void Vehicle_UpdateAmphibious(VehicleRecord* r) {
    Vehicle_NoteStep("Vehicle_UpdateAmphibious");
    if (!r || r->vehicleType != kVehicleTypeAmphibious || !VehicleKinds_dynamics(r))
        return;
    VehicleKinds_afloat(r);
    Vehicle_BoatThrust(r);
    Vehicle_Buoyancy(r);
    Vehicle_WaterDrag(r);
    // Between 0.01 and 0.5 neither branch runs, so the last set of values stays and does not
    // flicker at the water's edge.
    if (r->afloat > 0.5f) {
        r->baseMaxSpeed = r->waterMaxSpeed;
        VehicleKinds_setTurnRates(r, r->waterTurnRate1, r->waterTurnRate2);
    } else if (r->afloat <= 0.01f) {
        r->baseMaxSpeed = r->landMaxSpeed;
        VehicleKinds_setTurnRates(r, r->landTurnRate1, r->landTurnRate2);
    }
    VehicleKinds_float(r);
}

// ---- Aircraft -------------------------------------------------------------------

void Vehicle_SetChassisFrozen(VehicleRecord* r, bool frozen) {
    RigidBody* chassis = VehicleKinds_chassis(r);
    if (!chassis)
        return;
    chassis->SetKinematic(frozen);
    // Leftover velocity is cleared on freezing; unfreezing leaves the velocities as they are.
    if (frozen && chassis->dynamics) {
        chassis->dynamics->linearVelocity = {0.0f, 0.0f, 0.0f, 1.0f};
        chassis->dynamics->angularVelocity = {0.0f, 0.0f, 0.0f, 1.0f};
    }
}

// A character without a body keeps its flags.
void Vehicle_MakeCharacterKinematic(GameObject* ch) {
    if (!ch || !ch->body)
        return;
    ch->charFlags &= ~kVehicleKindsPhysicsDriven;
    ch->charFlags3 = (ch->charFlags3 & ~kVehicleKindsPassenger) | kVehicleKindsBodyBound;
}

// Runs the chassis as a follower of poseMatrix. A flying aircraft's physics vehicle leaves the
// world and its chassis is placed directly; a grounded one is in the world and is moved there
// kinematically.
void Vehicle_UpdateAircraft(VehicleRecord* r) {
    Vehicle_NoteStep("Vehicle_UpdateAircraft");
    if (!r || r->vehicleType != kVehicleTypeAircraft)
        return;
    poVehicle* pv = r->physicsVehicle;
    RigidBody* chassis = VehicleKinds_chassis(r);
    GameObject* ch = r->character;
    r->state |= kVehicleStateFrozen;
    Vehicle_MakeCharacterKinematic(ch);
    // The character's body passes through its grounded chassis.
    if (ch && ch->body) {
        const uint16_t mask = uint16_t(1u << kVehicleKindsGroundedGroup);
        // The ignore mask has one bit per group, so group 8 is 256. The test keeps the body from
        // being refreshed every frame.
        if (!(ch->body->GetIgnoreGroups() & mask)) {
            ch->body->SetIgnoreGroups(uint16_t(ch->body->GetIgnoreGroups() | mask));
            ch->body->RefreshInWorld();
        }
    }
    if (chassis && pv) {
        Vehicle_SetChassisFrozen(r, true);
        // A partner alone counts as flying, even on the ground. Without one, the height must be
        // known and above 0.75 and the type a flying one.
        const bool flies = ch && (ch->partner || (ch->heightAboveGround != kGameObjectNoGround &&
                                                  ch->heightAboveGround > 0.75f &&
                                                  Vehicle_IsFlyingVehicleType(ch)));
        const int32_t group = flies ? 3 : kVehicleKindsGroundedGroup;
        if (chassis->GetGroup() != group) {
            chassis->SetLayer(uint8_t((chassis->GetLayer() & ~kPholmLayerGroupMask) | group));
            chassis->RefreshInWorld();
        }
        if (flies) {
            if (pv->InWorld() && pv->world)
                pv->RemoveFromWorld(pv->world);
            chassis->SetMatrix(r->poseMatrix);
        } else {
            if (!pv->InWorld() && pv->world)
                pv->AddToWorld(pv->world);
            // Moving by velocity instead of setting the matrix needs a frame time above 0; in a
            // zero-length frame the chassis stays put.
            if (GameFrameTime > 0.0f)
                chassis->MoveKinematic(r->poseMatrix, 1.0f / GameFrameTime);
        }
    }
    // Ramps between 0 and 1 by the frame time, so the engine fades in and out instead of
    // switching.
    if (Vehicle_HasRiderOrMoves(r))
        r->engineOn = std::fmin(r->engineOn + GameFrameTime, 1.0f);
    else
        r->engineOn = std::fmax(r->engineOn - GameFrameTime, 0.0f);
    Vehicle_UpdateSpin(r);
    Vehicle_UpdateSounds(r);
    Vehicle_UpdateWorldShapes(r);
    Vehicle_UpdateAltitudeLayers(r);
}

void Vehicle_UpdateAltitudeLayers(VehicleRecord* r) {
    Vehicle_NoteStep("Vehicle_UpdateAltitudeLayers");
    GameObject* ch = r ? r->character : nullptr;
    const CharTypeData* data = ch ? CharType_Data(ch->type) : nullptr;
    if (!data || data->flyingLayerMask == 0)
        return;
    // Above a height of 1 the type's flying mask replaces the damage look. An unknown height
    // counts as not flying.
    if (r->vehicleType == kVehicleTypeAircraft && ch->heightAboveGround != kGameObjectNoGround &&
        ch->heightAboveGround > 1.0f) {
        ch->layerMask = 1;
        ch->hitLayers = data->flyingLayerMask;
        return;
    }
    // The damage-look entry of its hit points; the armoured entries lie one
    // after the plain ones, and an entry beyond the table counts as unset:
    // the words stay as they are.
    const int32_t hp = int8_t(ch->health);
    // Hit points up to 2 give level 0, 3 gives 1, and 10 or more give 8. Armour adds one: 5 points
    // with armour pick entry 4. Health is read as signed, so 255 counts as -1.
    const int32_t level = hp <= 1 ? 0 : hp > 10 ? 8 : hp - 2;
    const int32_t entry = level + ((ch->status & kCharStatusArmour) ? 1 : 0);
    constexpr int32_t kEntries = int32_t(sizeof ch->damageStages / sizeof ch->damageStages[0]);
    if (entry >= kEntries)
        return;
    ch->hitLayers = ch->damageStages[entry].layersOn;
    ch->layerMask = ch->damageStages[entry].layersOff;
}

// The strength applies to every vehicle and is set even when the character has no record. A null
// name drops the spline, but a player's RAFT or DINGY finds its own again at its next river step.
void cZuboVehicleManager::SetSpline(GameObject* character, const char* splineName, float strength) {
    Vehicle_RiverCurrentStrength = strength;
    VehicleRecord* r = FindByCharacter(character);
    if (r)
        r->spline = splineName ? Level_FindSplineByName(WorldInfo_Current, splineName) : nullptr;
}

void VehicleKindsResetForTests() { Vehicle_RiverCurrentStrength = 0.0f; }
