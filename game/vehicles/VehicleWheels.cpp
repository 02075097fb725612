// The wheels of a poVehicle: the ground query along the body's down axis,
// the progressive spring with its compression-dependent damper, the slip
// tyre model and the contact joint that carries the sideways grip.
#include "game/vehicles/VehicleController.h"

#include "davade/qomath/qomtx.h"
#include "davade/qomath/qovec.h"
#include "game/maths/gamemaths.h"
#include "physics/collision/capsulegeom.h"
#include "physics/collision/compoundgeom.h"
#include "physics/collision/ellipsoidgeom.h"
#include "physics/collision/geom.h"
#include "physics/collision/geomlist.h"
#include "physics/collision/spheregeom.h"
#include "physics/dynamics/contactjoint.h"
#include "physics/dynamics/pholmworld.h"
#include "physics/dynamics/rigidbody.h"

#include <cmath>

namespace {

// Each call of WheelDesc::Step sweeps a sphere from the hub along the body's down axis, turns the
// compression found into a spring and damper load through the shared curve block, and pushes the
// body with that load and a tyre force. The curves must have been filled by
// SuspensionCurves_Update first, since Step samples them without updating them. What Step leaves
// in the wheel (contact, hub, matrix, spin, flags) is then read by UpdateSlip for the smoothed
// slip values and by UpdateWheelShapes to resize the collision parts.
constexpr float kWheelsSpringScale = 0.75f * 4000.0f;
constexpr float kWheelsDamperScale = 0.7f * 2000.0f;
constexpr float kWheelsGravityNormaliser = -0.101833f;
constexpr float kWheelsLightLoad = 1.0f;
constexpr float kWheelsMinRay = 0.001f;
constexpr float kWheelsJointActiveLoad = 10.0f;
constexpr float kWheelsSpinForward = 89.388885f;
constexpr float kWheelsSpinBackward = -13.408334f;
constexpr float kWheelsDegreesToAngle = 182.04445f;
// The half-life factors of 0.1 s and 0.2 s.
constexpr int32_t kWheelsBlendFast = 4;
constexpr int32_t kWheelsBlendSlow = 7;

// The block the curve sample reads: the two scales, ten spring entries, ten
// damper entries and the two constants read past the damper curve's end.
struct WheelsCurveBlock {
    float springScale = 0.75f;
    float damperScale = 0.7f;
    float spring[10] = {};
    float damper[10] = {};
    float tail[2] = {0.3f, 0.25f};
};
// Sampling walks the struct as one flat array with the spring curve at offset 2 and the damper
// curve at offset 12, so padding or a new member would shift what it reads.
static_assert(sizeof(WheelsCurveBlock) == 24 * sizeof(float));

constinit WheelsCurveBlock g_wheelsCurves;
// The exponent last used for a curve is the key that decides whether it is recomputed; -1 marks a
// curve not computed yet.
constinit float g_wheelsSpringExponentUsed = -1.0f;
constinit float g_wheelsDamperExponentUsed = -1.0f;

const QoMtx kWheelsIdentity = {{{1.0f, 0.0f, 0.0f, 0.0f},
                                {0.0f, 1.0f, 0.0f, 0.0f},
                                {0.0f, 0.0f, 1.0f, 0.0f},
                                {0.0f, 0.0f, 0.0f, 1.0f}}};

// A NaN x comes out as hi, because fmin and fmax drop a NaN operand.
float WheelsClampf(float x, float lo, float hi) { return std::fmax(lo, std::fmin(x, hi)); }
float WheelsLerpf(float a, float b, float t) { return a + (b - a) * WheelsClampf(t, 0.0f, 1.0f); }
PholmVec WheelsLerpVec(const PholmVec& a, const PholmVec& b, float t) {
    return PholmPoint(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t);
}
// Rows 0, 1 and 2 of a matrix are its side, up and forward axes; row 3 holds the translation.
PholmVec WheelsRow(const QoMtx& m, int r) { return PholmPoint(m.m[r][0], m.m[r][1], m.m[r][2]); }
// v without its part along the unit normal n.
PholmVec WheelsFlatten(const PholmVec& v, const PholmVec& n) {
    return PholmVecSub3(v, PholmVecScale3(n, PholmVecDot3(v, n)));
}
float WheelsLength(const PholmVec& v) { return std::sqrt(PholmVecDot3(v, v)); }

// A topSpeed of zero or less means no limit here; Step then applies its fixed spin limits near its
// end.
float WheelsLimitTop(float spin, float topSpeed) {
    return topSpeed > 0.0f ? WheelsClampf(spin, -topSpeed, topSpeed) : spin;
}

// Scales gravity to a positive factor near 1: -9.8 times -0.101833 is about 0.998. Zero gravity
// gives a zero factor, and with it no suspension load.
float WheelsGravity(const poVehicle* v) {
    const float g = v && v->world ? v->world->GetGravity() : -9.8f;
    return g * kWheelsGravityNormaliser;
}

// Locks the wheels behind the body origin (negative z) while a valid input holds the handbrake.
// Step calls it before the tyre stage, so that the tyre sees a locked wheel, and again after it,
// because the tyre force changes spinSpeed.
void WheelsHandbrake(WheelDesc* w, const poVehicle* v) {
    const VehicleControl* c = v->input;
    if (c && (c->flags & kVehicleControlValid) && (c->flags & kVehicleControlHandbrake) &&
        w->position.z < 0.0f)
        w->spinSpeed = 0.0f;
}

// The wheel matrix: a turn about Y by the steering angle with the hub at
// `hub` (body space), under the body matrix.
void WheelsMatrix(WheelDesc* w, const PholmVec& hub, const QoMtx& bodyMatrix) {
    QoMtx local = kWheelsIdentity;
    // The product is truncated to an integer angle in which 65536 is a full turn: 90 degrees
    // becomes 16384.
    QoMtxSetRotY(&local, int(w->steerAngle * kWheelsDegreesToAngle));
    local.m[3][0] = hub.x;
    local.m[3][1] = hub.y;
    local.m[3][2] = hub.z;
    local.m[3][3] = 1.0f;
    QoMtxMul(&w->matrix, &local, &bodyMatrix);
}

// Fills entries for x = 0.0 to 0.9 with x to the power of the exponent, or with one minus that for
// the damper. With exponent 2 and scale 1, entry 5 is 0.25 for the spring and 0.75 for the damper.
// The value for x = 1 is not stored; the sampler takes it from whatever follows in the block.
void WheelsComputeCurve(float* out, float exponent, float scale, bool damper) {
    for (int i = 0; i < 10; ++i) {
        const float p = std::pow(0.1f * float(i), exponent);
        out[i] = scale * (damper ? 1.0f - p : p);
    }
}

}  // namespace

// The tunable exponents and scales. A change reaches the wheels through SuspensionCurves_Update,
// and until its first run both curves are all zeros.
constinit SuspensionCurves Suspension_Curves;

// Recomputes a curve when its exponent differs from the one last used, reading the scale at that
// moment, and returns how many curves were redone, 0 to 2.
int32_t SuspensionCurves_Update() {
    int32_t computed = 0;
    const SuspensionCurves& c = Suspension_Curves;
    if (c.springExponent != g_wheelsSpringExponentUsed) {
        WheelsComputeCurve(g_wheelsCurves.spring, c.springExponent, c.springScale, false);
        g_wheelsSpringExponentUsed = c.springExponent;
        ++computed;
    }
    if (c.damperExponent != g_wheelsDamperExponentUsed) {
        WheelsComputeCurve(g_wheelsCurves.damper, c.damperExponent, c.damperScale, true);
        g_wheelsDamperExponentUsed = c.damperExponent;
        ++computed;
    }
    return computed;
}

const float* SuspensionCurves_Block() { return &g_wheelsCurves.springScale; }

void SuspensionCurves_Sample(float x, float* spring, float* damper) {
    // One explicit block of 24 floats: spring entry 10 is damper entry 0,
    // damper entries 10 and 11 are the two constants after the curve. The
    // index is clamped so that no read leaves the block.
    const float* block = SuspensionCurves_Block();
    const float* springCurve = block + 2;
    const float* damperCurve = block + 12;
    // Worked example: x = 0.35 gives 3.5, so i = 3 and f = 0.5. The spring is then halfway between
    // entries 3 and 4, the damper halfway between entries 4 and 5, as it reads one entry further
    // on. At x = 1, i stays 9 and f is 1, so the damper ends on the last constant: 0.25 * 1400 =
    // 350.
    const float scaled = 10.0f * WheelsClampf(x, 0.0f, 1.0f);
    const int i = int(scaled) < 9 ? int(scaled) : 9;
    const float f = WheelsClampf(scaled - float(i), 0.0f, 1.0f);
    if (spring)
        *spring = WheelsLerpf(springCurve[i], springCurve[i + 1], f) * kWheelsSpringScale;
    if (damper)
        *damper = WheelsLerpf(damperCurve[i + 1], damperCurve[i + 2], f) * kWheelsDamperScale;
}

void SuspensionCurvesResetForTests() {
    Suspension_Curves = SuspensionCurves{};
    g_wheelsCurves = WheelsCurveBlock{};
    // The marks must go back to -1 before the update, or exponents equal to the last ones would
    // leave the freshly zeroed curves empty.
    g_wheelsSpringExponentUsed = -1.0f;
    g_wheelsDamperExponentUsed = -1.0f;
    SuspensionCurves_Update();
}

// The normals start at world up so that the first smoothing blends from a unit vector. With no
// owner and no flags set, Step returns at once until both have been filled in.
WheelDesc::WheelDesc()
    : matrix(kWheelsIdentity),
      position{0.0f, 0.0f, 0.0f, 1.0f},
      contactPoint{0.0f, 0.0f, 0.0f, 1.0f},
      contactNormal{0.0f, 1.0f, 0.0f, 1.0f},
      smoothNormal{0.0f, 1.0f, 0.0f, 1.0f},
      hubWorld{0.0f, 0.0f, 0.0f, 1.0f},
      frictionImpulse{0.0f, 0.0f, 0.0f, 1.0f},
      hubLow{0.0f, 0.0f, 0.0f, 1.0f},
      slipVelocity{0.0f, 0.0f, 0.0f, 1.0f},
      radius(0.5f),
      steerFactor(0.0f),
      frictionStatic(2.0f),
      frictionKinetic(1.75f),
      steerAngle(0.0f),
      load(0.0f),
      smoothLoad(0.0f),
      spinAngle(0.0f),
      spinSpeed(0.0f),
      airTimer(0.0f),
      slipAmount(0.0f),
      surface(0),
      owner(nullptr),
      jointData{},
      separation(0.0f),
      joint(nullptr),
      shockTravel(0.5f),
      compression{0.5f, 0.5f},
      springRate(0.3f),
      dampingUp(0.5f),
      dampingDown(0.25f),
      suspensionLength(0.0f),
      maxLength(0.5f),
      flags(0),
      firstRadius(0.0f),
      attached(nullptr),
      groundByte(0) {}

VehicleDesc::VehicleDesc() { SetDefaults(); }

// Resets the whole wheels array, not just the wheels in use. That also clears each wheel's owner
// and joint pointers, so wheels have to be set up after this call, not before.
void VehicleDesc::SetDefaults() {
    matrix = kWheelsIdentity;
    bodySize[0] = 2.0f, bodySize[1] = 1.0f, bodySize[2] = 4.0f, bodySize[3] = 1.0f;
    centreOfMass = {0.0f, 0.0f, 0.0f, 1.0f};
    axisScale = {1.0f, 1.0f, 1.0f, 1.0f};
    mass = 100.0f;
    wheelBase = 2.0f;
    comOffset = 0.0f;
    spawnOffset = 0.0f;
    wheelTrack = 1.0f;
    steerScaleSlow = 1.0f;
    enginePower = 1000.0f;
    brakePower = 2000.0f;
    steerAngleFast = 1.0f;
    reserved0 = reserved1 = 1.0f;
    aeroArea = 1.5f;
    aeroDrag = 0.5f;
    downforce = 0.25f;
    flightControl = 1.0f;
    restCompression = 0.0f;
    topSpeed = 0.0f;
    rollingResistance = 10.0f;
    kind = 0;
    wheelCount = 0;
    for (WheelDesc& w : wheels)
        w = WheelDesc();
}

// Sweeps a sphere of sphereRadius from start over down * length, against the given list if there
// is one and otherwise against the owner's world. The entity's own body and its ignored groups are
// left out. On a hit, result->distance is a fraction of length, so the caller has to scale it
// back. A missing owner, entity or result counts as no hit.
bool WheelDesc::QueryContact(const PholmVec& start, const PholmVec& down, float length,
                             PholmRayHit* result, float sphereRadius, PholmGeomList* list) {
    const poVehicle* v = owner;
    if (!v || !v->entity || !result)
        return false;
    PholmSphereQuery q;
    q.Init(start, PholmVecScale3(down, length), sphereRadius);
    q.direction.w = 0.0f;
    const Entity* e = v->entity;
    q.SetId(v->world ? v->world->GetGroupMask(e->GetGroup()) : 0xFFFFu);
    q.ignoreMask = e->GetIgnoreGroups();
    q.skipBody = e;
    result->distance = 1.0f;
    result->body = nullptr;
    result->shape = nullptr;
    bool hit = false;
    if (list)
        hit = list->SweepTest(q, result);
    else if (v->world)
        hit = v->world->SweepCast(q, result);
    return hit && result->distance >= 0.0f;
}

// Hangs the wheel at full shock travel without a ground query and clears load, spin and slip.
// suspensionLength is not snapped: it moves towards radius + shockTravel by one slow blend step
// per call.
void WheelDesc::Reset() {
    const poVehicle* v = owner;
    if (!v || !v->entity)
        return;
    const QoMtx& bm = v->entity->GetMatrix();
    WheelsMatrix(this, PholmPoint(position.x, position.y - shockTravel, position.z), bm);
    hubWorld = PholmMtxPlace(position, bm);
    load = 0.0f;
    // Slot 1 keeps the previous compression, so it must be copied before slot 0 is overwritten.
    // Step keeps the same order.
    compression[1] = compression[0];
    compression[0] = 0.0f;
    suspensionLength +=
        (radius + shockTravel - suspensionLength) * FrameBlendFactors[kWheelsBlendSlow];
    frictionImpulse = slipVelocity = {0.0f, 0.0f, 0.0f, 1.0f};
    slipAmount = spinSpeed = load = smoothLoad = 0.0f;
}

// Eases compression and length a tenth of the way to restCompression per call, whatever the step
// time: from 0.5 towards 0.3 the first call gives 0.48. A restCompression of zero turns this off.
void WheelDesc::Relax() {
    const poVehicle* v = owner;
    if (!v || v->restCompression == 0.0f)
        return;
    compression[0] += (v->restCompression - compression[0]) * 0.1f;
    suspensionLength += (v->restCompression - suspensionLength) * 0.1f;
    hubLow = PholmPoint(position.x, position.y - (suspensionLength - radius), position.z);
}

// Advances one wheel by the vehicle's step time, and does nothing unless the wheel is in use and
// has an owner with an entity and a body. The order matters: the load found by the suspension
// feeds the tyre stage, while the joint between them still works with the smoothLoad of the step
// before.
void WheelDesc::Step(PholmGeomList* list) {
    poVehicle* v = owner;
    if (!v || !v->entity || !v->body || !(flags & kWheelInUse))
        return;
    PholmDynamics* dyn = v->body;
    const QoMtx& bm = v->entity->GetMatrix();
    const float stepTime = v->dt;
    const bool parked = (v->flags2 & kVehicleParked) != 0;

    // 1. Drive and brake.
    float delta = 0.0f;
    const float t = v->throttle;
    // Throttle against the direction of spin brakes any wheel; otherwise power goes to driven
    // wheels alone. With throttle -0.5, brakePower 2000 and invMass 0.01, a forward-spinning wheel
    // loses 10 in this step. Zero throttle on a forward spin adds nothing, so slowing is left to
    // the tyre and the rolling resistance.
    if ((t > 0.0f && spinSpeed < 0.0f) || (t <= 0.0f && spinSpeed > 0.0f))
        delta = t * v->brakePower * v->invMass;
    else if (flags & kWheelDriven)
        delta = v->powerScale * v->enginePower * (v->input ? v->input->powerScale : 1.0f) * t *
                v->invMass;
    spinSpeed = WheelsLimitTop(spinSpeed + delta, v->topSpeed);
    if ((v->flags & kVehicleNoBackSpin) && spinSpeed < 0.0f)
        spinSpeed = 0.0f;
    // 2.
    WheelsHandbrake(this, v);

    // 3. Suspension.
    maxLength = shockTravel;
    const float full = shockTravel + radius;
    const PholmVec up = PholmVecUnit3(WheelsRow(bm, 1));
    const PholmVec down = PholmVecScale3(up, -1.0f);
    hubWorld = PholmMtxPlace(position, bm);
    // The hub and matrix set from this reach stand if the query misses; a hit replaces them. With
    // shockTravel and radius both 0.5, the reach is 0.501.
    const float reach = radius + std::fmax(shockTravel - radius, kWheelsMinRay);
    hubLow = PholmPoint(position.x, position.y - reach, position.z);
    WheelsMatrix(this, hubLow, bm);
    PholmRayHit hit = {};
    const float g = WheelsGravity(v);
    const float fast = FrameBlendFactors[kWheelsBlendFast];
    const float slow = FrameBlendFactors[kWheelsBlendSlow];
    if (QueryContact(hubWorld, down, full, &hit, radius, list)) {
        contactNormal = hit.normal;
        contactNormal.w = 1.0f;
        // A normal shorter than 0.01 gives no usable direction, so world up is taken before
        // anything is blended or projected with it.
        if (PholmVecDot3(contactNormal, contactNormal) < 0.0001f)
            contactNormal = {0.0f, 1.0f, 0.0f, 1.0f};
        surface = hit.material;
        groundByte = hit.userByte;
        // Another vehicle under the wheel counts as surface 0, whatever its material says.
        if (Entity_GameVehicle(hit.body))
            surface = groundByte = 0;
        const float distance = hit.distance * full;
        smoothNormal = PholmVecUnit3(WheelsLerpVec(smoothNormal, contactNormal, fast));
        contactPoint = hit.point;
        contactPoint.w = 1.0f;
        suspensionLength += (distance - suspensionLength) * fast;
        // maxLength acts as a lower limit here: the hub sits at least shockTravel - radius below
        // its mounting position, however short the smoothed length is.
        const float lowered = std::fmax(suspensionLength, maxLength) - radius;
        hubLow = PholmPoint(position.x, position.y - lowered, position.z);
        WheelsMatrix(this, hubLow, bm);
        const PholmVec centre = PholmVecAdd3(contactPoint, PholmVecScale3(contactNormal, radius));
        // The steering turn from WheelsMatrix stays, but the wheel centre moves to one radius off
        // the contact, so it rests on the ground while hubLow keeps the smoothed height.
        matrix.m[3][0] = centre.x, matrix.m[3][1] = centre.y, matrix.m[3][2] = centre.z;
        PholmVec pv;
        dyn->GetPointVelocity(hubWorld, &pv);
        // The compressed share of the full length: with full = 1.0 and the ground at 0.7, x is
        // 0.3.
        const float x = WheelsClampf((full - distance) / full, 0.0f, 1.0f);
        float spring = 0.0f, damper = 0.0f;
        SuspensionCurves_Sample(x, &spring, &damper);
        compression[1] = compression[0];
        compression[0] = x;
        const float approach = g * PholmVecDot3(contactNormal, pv);
        // approach is negative while the hub moves towards the ground; the damper then adds load
        // with dampingDown, and otherwise takes load away with dampingUp. Taking g as 1, with
        // springRate 0.3, spring 1000, damper 500 and the default damping, an approach of -2 gives
        // 300 + 250 = 550. An approach of +2 gives 300 - 500 = -200, which the next line raises to
        // 0, so the suspension cannot pull the body down.
        load = springRate * spring * g -
               approach * damper * (approach < 0.0f ? dampingDown : dampingUp);
        load = std::fmax(load, 0.0f);
        const PholmVec wheelUp = WheelsRow(matrix, 1);
        const PholmVec at = PholmVecSub3(hubWorld, PholmVecScale3(wheelUp, v->comOffset));
        // Pushing along the smoothed normal keeps the force from jumping in direction where the
        // ground changes slope.
        dyn->AddForceAtPoint(PholmVecScale3(smoothNormal, load), at);
    } else {
        // Without ground the contact is placed at the end of the query, so the hub distance worked
        // out later comes to the full length.
        contactPoint = PholmVecAdd3(hubWorld, PholmVecScale3(down, full));
        contactNormal = up;
        smoothNormal = PholmVecUnit3(WheelsLerpVec(smoothNormal, contactNormal, slow));
        load = 0.0f;
        compression[1] = compression[0];
        compression[0] = 0.0f;
        suspensionLength += (full - suspensionLength) * slow;
        surface = groundByte = 0;
        frictionImpulse = {0.0f, 0.0f, 0.0f, 1.0f};
    }

    // The contact joint: the sideways grip.
    const PholmVec wheelForward = PholmVecUnit3(WheelsRow(matrix, 2));
    const PholmVec wheelUp = WheelsRow(matrix, 1);
    if (joint) {
        const float c = frictionStatic * smoothLoad;
        jointData.normal[0] = contactNormal.x;
        jointData.normal[1] = contactNormal.y;
        jointData.normal[2] = contactNormal.z;
        jointData.direction[0] = wheelForward.x;
        jointData.direction[1] = wheelForward.y;
        jointData.direction[2] = wheelForward.z;
        jointData.sideLimit = c * 0.25f;
        // The joint's drive has no strength unless the vehicle is parked. Then it gets the same
        // limit as the side grip and a target of zero, which holds the wheel still.
        jointData.driveLimit = parked ? c * 0.25f : 0.0f;
        if (parked)
            spinSpeed = 0.0f;
        jointData.driveTarget = spinSpeed * stepTime;
        separation = PholmVecDot3(PholmVecSub3(hubWorld, contactPoint), up);
        joint->SetDrive(PholmVecSub3(hubWorld, PholmVecScale3(wheelUp, v->comOffset)), &jointData,
                        separation);
        joint->active = smoothLoad >= kWheelsJointActiveLoad ? 1 : 0;
    }

    // 4. Tyre.
    const float a = std::fmin(v->driveLossTime, 1.0f);
    // A falling load drops grip at once while driveLossTime is positive, but a rising one returns
    // slowly: the rate is 9 at a = 0, about 7.6 at a = 0.5 and 1 at a = 1. At zero or below, both
    // directions use rate 9.
    if (a <= 0.0f)
        smoothLoad = WheelsLerpf(smoothLoad, load, stepTime * 9.0f);
    else if (load > smoothLoad)
        smoothLoad = WheelsLerpf(smoothLoad, load, (9.0f - 8.0f * std::pow(a, 2.5f)) * stepTime);
    else
        smoothLoad = load;
    if (smoothLoad >= 0.0001f) {
        const PholmVec f = PholmVecUnit3(WheelsFlatten(wheelForward, contactNormal));
        spinSpeed = WheelsLimitTop(spinSpeed, v->topSpeed);
        PholmVec groundVelocity;
        dyn->GetPointVelocity(contactPoint, &groundVelocity);
        PholmVec slip = parked ? PholmPoint(0.0f, 0.0f, 0.0f)
                               : PholmVecSub3(PholmVecScale3(f, spinSpeed), groundVelocity);
        slip = WheelsFlatten(slip, contactNormal);
        // The grip budget; none without gravity.
        float budget = g > 0.0f ? v->invMass * smoothLoad / g : 0.0f;
        const float tilt = std::fabs(PholmVecDot3(contactNormal, PholmVecUnit3(WheelsRow(bm, 0))));
        const float limit = v->kind == 1 ? 0.75f : 0.3f;
        // Grip fades out over a further 0.25 of tilt beyond the limit. With the limit of 0.3, a
        // tilt of 0.4 leaves 60 percent and 0.55 leaves none.
        if (tilt > limit)
            budget *= 1.0f - WheelsClampf((tilt - limit) * 4.0f, 0.0f, 1.0f);
        const float bonus = WheelsClampf(v->speedFactor - 0.1f, 0.0f, 1.0f);
        budget *= 1.0f + std::fmin(bonus * bonus, 0.75f);
        const float m = frictionStatic * budget;
        const float slipLength = WheelsLength(slip);
        PholmVec correction = slip;
        // Slip within the static limit is cancelled in full. Beyond it the correction slides
        // towards the kinetic limit over 100 units of excess: with budget 4, static 2 and kinetic
        // 1.75, m is 8, and a slip of 58 gives 7.5.
        if (slipLength > m) {
            const float o = WheelsClampf((slipLength - m) * 0.01f, 0.0f, 1.0f);
            correction =
                PholmVecScale3(PholmVecUnit3(slip), WheelsLerpf(m, budget * frictionKinetic, o));
        }
        PholmVec fi = PholmVecSub3(correction, slip);
        const PholmVec across = PholmVecUnit3(PholmVecCross3(contactNormal, f));
        const float side = PholmVecDot3(fi, across);
        // Flips the sign of the sideways part of the uncorrected slip. The result is zero while
        // the tyre grips fully.
        frictionImpulse = PholmVecSub3(fi, PholmVecScale3(across, 2.0f * side));
        PholmVec force = PholmVecScale3(correction, v->mass);
        // The joint already carries the sideways grip, so the part along the axle is removed;
        // otherwise it would act twice.
        if (joint) {
            const PholmVec axle = PholmVecUnit3(WheelsRow(matrix, 0));
            force = PholmVecSub3(force, PholmVecScale3(axle, PholmVecDot3(force, axle)));
        }
        dyn->AddForceAtPoint(force, hubWorld);
        // The wheel gives up what it pushed into the ground: spin 20 over ground moving at 15 with
        // full grip ends at 15.
        spinSpeed = WheelsLimitTop(spinSpeed - PholmVecDot3(correction, f), v->topSpeed);
    }

    // 5.
    WheelsHandbrake(this, v);
    // 6. Spin.
    spinAngle += stepTime * spinSpeed;
    if (v->topSpeed > 0.0f)
        spinSpeed = WheelsClampf(spinSpeed, -v->topSpeed, v->topSpeed);
    else
        spinSpeed = WheelsClampf(spinSpeed, kWheelsSpinBackward, kWheelsSpinForward);
    // 7. Rolling resistance.
    if (std::fabs(t) < 0.1f) {
        const float r = v->rollingResistance * stepTime;
        // Stops at zero instead of crossing it, so resistance cannot start a wheel turning the
        // other way.
        spinSpeed =
            spinSpeed > 0.0f ? std::fmax(spinSpeed - r, 0.0f) : std::fmin(spinSpeed + r, 0.0f);
    }
    // 8. Air timer.
    if (load <= kWheelsLightLoad) {
        flags |= kWheelUnloaded;
        airTimer = 0.05f;
    } else if (airTimer > 0.0f) {
        airTimer -= stepTime;
        if (airTimer < 0.0f)
            flags = uint8_t(flags & ~kWheelUnloaded);
    }
}

// Works from the flags, contact and spin that Step left behind, so it belongs after Step. Parked
// and undriven wheels aim for zero and fade to it, while unloaded wheels are cleared at once.
void poVehicle::UpdateSlip() {
    const float fast = FrameBlendFactors[kWheelsBlendFast];
    const bool parked = (flags2 & kVehicleParked) != 0;
    for (int32_t i = 0; i < wheelCount; ++i) {
        WheelDesc* w = wheels[i];
        if (w->flags & kWheelUnloaded) {
            w->slipVelocity = {0.0f, 0.0f, 0.0f, 1.0f};
            w->slipAmount = 0.0f;
            continue;
        }
        PholmVec s = PholmPoint(0.0f, 0.0f, 0.0f);
        if (!parked && (w->flags & kWheelDriven) && body) {
            const PholmVec r =
                PholmVecUnit3(PholmVecCross3(w->contactNormal, WheelsRow(w->matrix, 0)));
            body->GetPointVelocity(w->contactPoint, &s);
            // r points backwards, as the tread does at the contact, so a wheel rolling at ground
            // speed adds up to no slip.
            s = PholmVecAdd3(s, PholmVecScale3(r, w->spinSpeed));
            s = WheelsFlatten(s, w->contactNormal);
            if (WheelsLength(s) >= 1.0f)
                s = PholmVecUnit3(s);
        }
        w->slipVelocity = WheelsLerpVec(w->slipVelocity, s, fast);
        w->slipAmount = std::fmin(WheelsLength(w->slipVelocity), 1.0f);
    }
}

void poVehicle::UpdateWheelShapes() {
    // A compound chassis with a shape per wheel: the transformed parts after
    // part 0 belong to the wheels in order and follow them every step.
    Geom* g = entity ? entity->GetGeom() : nullptr;
    if (!g || g->kind != kPholmGeomCompound)
        return;
    auto* compound = static_cast<CompoundGeom*>(g);
    // Needs more parts than the body plus two wheels for kind 1, or plus four otherwise; smaller
    // compounds are left alone.
    if (compound->childCount <= (kind == 1 ? 2 : 4))
        return;
    const QoMtx& bm = entity->GetMatrix();
    const PholmVec up = PholmVecUnit3(WheelsRow(bm, 1));
    int32_t wheel = 0;
    for (int32_t p = 1; p < compound->childCount && wheel < wheelCount; ++p) {
        Geom* part = compound->GetChildAt(p);
        if (!part || part->kind != kPholmGeomTransform)
            continue;
        auto* t = static_cast<TransformGeom*>(part);
        // The wheel index moves on before the child is checked, so an empty transform still uses
        // up its wheel. Parts that are not transforms do not.
        WheelDesc* w = wheels[wheel++];
        Geom* inner = t->child;
        if (!inner)
            continue;
        // The body-up distance from the contact to the hub.
        const float d = PholmVecDot3(PholmVecSub3(w->hubWorld, w->contactPoint), up);
        QoMtx local = t->localMatrix;
        local.m[3][0] = w->position.x;
        local.m[3][2] = w->position.z;
        if (inner->kind == kPholmGeomEllipsoid || inner->kind == kPholmGeomCapsule) {
            const bool capsule = inner->kind == kPholmGeomCapsule;
            // The capsule keeps the first radius it saw, so later changes to the wheel's radius do
            // not alter its thickness.
            if (capsule && w->firstRadius <= 0.0f)
                w->firstRadius = w->radius;
            const float r = capsule ? w->firstRadius : w->radius;
            const float inset = capsule ? 0.15f : 0.15f - r;
            const float h = d - inset;
            // The size is held at or above zero even when the hub is very near the contact. For a
            // capsule with d = 1.0 it is 0.85, which gives a halfLength of 0.425 and a centre that
            // far above the contact.
            const float free = std::fmax(std::fabs(d) - inset, capsule ? 0.001f : 0.0f);
            // Half the wheel's height above the contact.
            local.m[3][1] = w->position.y - d + 0.5f * h;
            if (capsule) {
                auto* c = static_cast<CapsuleGeom*>(inner);
                c->radius = r * 1.2f;
                c->halfLength = 0.5f * free;
            } else {
                static_cast<EllipsoidGeom*>(inner)->radii = {r * 1.1f, 0.5f * free, r * 1.1f, 1.0f};
            }
        } else if (inner->kind == kPholmGeomSphere) {
            local.m[3][1] = w->hubLow.y;
            static_cast<SphereGeom*>(inner)->radius = w->radius * 0.5f;
        } else {
            continue;
        }
        t->SetLocalMatrix(local);
    }
    entity->UpdateGeomMatrix();
}
