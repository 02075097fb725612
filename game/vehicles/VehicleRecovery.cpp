/*
 * Turns timers and flags kept on the VehicleRecord into changes of the rigid body's pose,
 * velocity, kinematic state and ignore groups. A vehicle lying still on its side gets a jump press
 * from the tilt step, and the jump step may answer it by starting a flip reset. That stores a
 * start pose and a count-down, which the reset step then plays out frame by frame. For the press
 * to act in the same frame, the tilt step has to run before the jump step. The carrier and held
 * steps share the body's kinematic bit and use the held flag to keep out of each other's way.
 */
#include "game/vehicles/VehicleRecovery.h"

#include "davade/qomath/qoangle.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qoquat.h"
#include "game/characters/CharOrient.h"
#include "game/characters/gameobject.h"
#include "game/flow/VehicleManager.h"
#include "game/flow/gameflow.h"
#include "game/interactions/TakeOver.h"
#include "game/maths/gameprobe.h"
#include "game/vehicles/VehicleContacts.h"
#include "game/vehicles/VehicleController.h"
#include "game/vehicles/VehicleHelpers.h"
#include "game/vehicles/VehicleRecord.h"
#include "game/vehicles/VehicleServices.h"
#include "game/vehicles/VehicleSteer.h"
#include "game/vehicles/VehicleUpdate.h"
#include "physics/collision/geom.h"
#include "physics/dynamics/pholmbounded.h"
#include "physics/dynamics/pholmworld.h"
#include "physics/dynamics/rigidbody.h"

#include <algorithm>
#include <cmath>

namespace {

// Compared with the y of the body's up row, which is the cosine of the tilt: 1 is upright, 0 is on
// its side. 0.3 is passed at about 73 degrees, the 0.1 below at about 84.
constexpr float kVehicleRecoveryTilted = 0.3f;
constexpr float kVehicleRecoveryUpsideDown = 0.1f;
constexpr float kVehicleRecoveryHop = 0.6f;
// Seconds written to spawnGhostTime: 0.5 for a requested warp or the start of an instant reset,
// 0.25 renewed on the frames of a running reset.
constexpr float kVehicleRecoveryGhostWarp = 0.5f;
constexpr float kVehicleRecoveryGhostHop = 0.25f;
constexpr float kVehicleRecoveryOverlapTime = 0.1f;
constexpr int32_t kVehicleRecoveryCharacterGroup = 5;
// The kind of carrier whose rotation a carried vehicle follows as well.
constexpr uint8_t kVehicleRecoveryCarrierTurns = 2;

// Null both when there is no body and when the entity is of another kind, so one test in the
// callers covers both and the cast is made on a matching kind only.
RigidBody* VehicleRecovery_body(const VehicleRecord* r) {
    Entity* e = Vehicle_GetBody(r);
    return e && e->GetKind() == kPholmEntityRigidBody ? static_cast<RigidBody*>(e) : nullptr;
}

bool VehicleRecovery_player(const VehicleRecord* r) {
    return (r->state & kVehicleStatePlayerControlled) != 0;
}

bool VehicleRecovery_floatsOrFlies(const VehicleRecord* r) {
    return r->vehicleType == kVehicleTypeBoat || r->vehicleType == kVehicleTypeAircraft;
}

void VehicleRecovery_stop(RigidBody* body) {
    if (body && body->dynamics) {
        body->dynamics->linearVelocity = {0.0f, 0.0f, 0.0f, 1.0f};
        body->dynamics->angularVelocity = {0.0f, 0.0f, 0.0f, 1.0f};
    }
}

// The rotation about the vertical axis by the heading, at the position.
QoMtx VehicleRecovery_headingMatrix(uint16_t heading, float x, float y, float z) {
    QoMtx m;
    QoMtxSetRotY(&m, heading);
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    m.m[3][3] = 1.0f;
    return m;
}

void VehicleRecovery_place(VehicleRecord* r, const QoMtx& m) {
    if (!r->physicsVehicle)
        return;
    VehicleDesc desc;
    desc.matrix = m;
    r->physicsVehicle->Place(&desc);
}

// The reset's count-down, and a bike's clean-up at its end.
void VehicleRecovery_countDown(VehicleRecord* r) {
    // Takes one frame off the reset; 0.75 s lasts about 45 frames at 60 frames a second. The code
    // after the first return runs once, on the frame that reaches 0.
    r->resetTime -= GameFrameTime;
    if (r->resetTime > 0.0f)
        return;
    r->resetTime = 0.0f;
    if (r->vehicleType == kVehicleTypeBike) {
        if (r->physicsVehicle)
            r->physicsVehicle->LoseDrive(0.0f);
        r->crashTime = 0.0f;
        r->flags3 = uint8_t(r->flags3 & ~kVehicleFlags3Crashed);
    }
}

// Sets or clears the kinematic bit; the body hears of its changed flags.
void VehicleRecovery_setKinematic(RigidBody* body, bool on) {
    body->SetKinematic(on);
    body->OnDynamicsChanged();
}

void VehicleRecovery_moveTo(RigidBody* body, const QoMtx& m) {
    // The move is given as a target and an inverse time step, 60 for a frame of 1/60 s. A frame of
    // zero length would divide by zero, so it moves nothing.
    if (GameFrameTime > 0.0f)
        body->MoveKinematic(m, 1.0f / GameFrameTime);
}

void VehicleRecovery_setIgnoreBit(VehicleRecord* r, int32_t bit, bool on) {
    Entity* e = Vehicle_GetBody(r);
    if (!e || bit < 0 || bit > 15)
        return;
    // Bit 6 gives the mask 0x0040. Bits outside 0..15 have no place in the word and were turned
    // away above.
    const uint16_t mask = uint16_t(1u << bit);
    const uint16_t word =
        uint16_t(on ? (e->GetIgnoreGroups() | mask) : (e->GetIgnoreGroups() & ~mask));
    // The overlap step asks for the same bit frame after frame; leaving here spares the body a
    // refresh in the world when nothing changes.
    if (word == e->GetIgnoreGroups())
        return;
    e->SetIgnoreGroups(word);
    e->RefreshInWorld();
}

}  // namespace

// ---- Maths ----------------------------------------------------------------------------

int32_t LerpInt(int32_t a, int32_t b, float t) {
    // The cast drops the fraction towards zero: from 0 to 10 at 0.25 gives 2, from 0 to -10 gives
    // -2.
    return a + int32_t(float(b - a) * std::clamp(t, 0.0f, 1.0f));
}

QoVec LerpVec(const QoVec& a, const QoVec& b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

// The target comes first and the start second. The step is scaled by t before it is capped: 10
// units away with t 0.5 and maxStep 1 gives a step of 5, cut to 1.
QoVec MoveTowards(const QoVec& to, const QoVec& from, float t, float maxStep) {
    QoVec step = LerpVec({0.0f, 0.0f, 0.0f}, {to.x - from.x, to.y - from.y, to.z - from.z}, t);
    const float l = std::sqrt(step.x * step.x + step.y * step.y + step.z * step.z);
    if (l > maxStep && l > 0.0f) {
        const float s = maxStep / l;
        step = {step.x * s, step.y * s, step.z * s};
    }
    return {from.x + step.x, from.y + step.y, from.z + step.z};
}

// Works on orthonormalised copies, so scale or drift in the inputs does not reach the quaternions.
// The positions of both inputs are read after out has been written, so out should be a matrix of
// its own, as the hop's pose is.
void MtxBlendLimited(const QoMtx* to, const QoMtx* from, QoMtx* out, float t, float maxStep) {
    QoQuat a, b, q;
    QoMtx ra = *from, rb = *to;
    PholmMtxOrthonormalise(&ra);
    PholmMtxOrthonormalise(&rb);
    QoMtxToQuat(&ra, &a);
    QoMtxToQuat(&rb, &b);
    QoQuatSlerp(&q, &a, &b, std::clamp(t, 0.0f, 1.0f));
    QoQuatNormalise(&q, &q);
    QoQuatToMtx(&q, out);
    PholmMtxOrthonormalise(out);
    const QoVec p = MoveTowards({to->m[3][0], to->m[3][1], to->m[3][2]},
                                {from->m[3][0], from->m[3][1], from->m[3][2]}, t, maxStep);
    out->m[0][3] = out->m[1][3] = out->m[2][3] = 0.0f;
    out->m[3][0] = p.x;
    out->m[3][1] = p.y;
    out->m[3][2] = p.z;
    out->m[3][3] = 1.0f;
}

// ---- Tilt, jump and flip --------------------------------------------------------------

void Vehicle_UpdateTiltTimers(VehicleRecord* r) {
    Vehicle_NoteStep("Vehicle_UpdateTiltTimers");
    const RigidBody* body = VehicleRecovery_body(r);
    if (!body || r->vehicleType == kVehicleTypeBoat)
        return;
    const bool tilted = body->GetMatrix().m[1][1] < kVehicleRecoveryTilted;
    r->tiltTime = tilted ? r->tiltTime + GameFrameTime : 0.0f;
    // Tilted but still sliding forward counts for tiltTime and not for stillTiltTime, which starts
    // again from 0.
    if (tilted && r->physicsVehicle && r->physicsVehicle->absForwardSpeed < 0.05f) {
        r->stillTiltTime += GameFrameTime;
        // The timer is not cleared here, so the press is repeated each frame until the vehicle
        // rights itself or moves.
        if (r->stillTiltTime > 1.0f)
            r->inputBits |= kVehicleInputJump;
    } else {
        r->stillTiltTime = 0.0f;
    }
}

void Vehicle_UpdateJump(VehicleRecord* r) {
    Vehicle_NoteStep("Vehicle_UpdateJump");
    RigidBody* body = VehicleRecovery_body(r);
    poVehicle* pv = r->physicsVehicle;
    if (!body || !body->dynamics || !pv)
        return;
    if (r->jumpCooldown > 0.0f) {
        // The cooldown runs down only while the body is falling, so the rise of a jump does not
        // use it up. No jump or flip starts before it reaches 0.
        if (body->dynamics->linearVelocity.y < 0.0f)
            r->jumpCooldown = std::max(r->jumpCooldown - GameFrameTime, 0.0f);
        return;
    }
    if (!(r->inputBits & kVehicleInputJump))
        return;
    // A flip needs a nearly stopped vehicle, or one tilted for over 3 s at whatever speed. The
    // resetTime test keeps a running reset from being restarted with a new start pose.
    if ((pv->speed < 0.3f || r->tiltTime > 3.0f) && r->resetTime <= 0.0f &&
        body->GetMatrix().m[1][1] < kVehicleRecoveryUpsideDown) {
        Vehicle_StartFlipReset(r);
        VehicleRecovery_stop(body);
        r->flags4 |= kVehicleFlags4Jumped;
    }
    // Reached after a flip has started as well: the same press can also give the impulse and set
    // the cooldown below.
    const bool inWater = (r->flags2 & kVehicleFlags2InWater) != 0;
    bool allowed = false;
    switch (r->vehicleType) {
        case kVehicleTypeCar:
        case kVehicleTypeBike:
            allowed = !inWater;
            break;
        case kVehicleTypeAmphibious:
            // An amphibious vehicle jumps on land, or in water once it floats properly; wading
            // with afloat at 0.5 or less it does not.
            allowed = (r->afloat > 0.5f && inWater) || !inWater;
            break;
        default:
            break;
    }
    if (!allowed || r->jumpPower <= 0.0f)
        return;
    // Scaling by the mass makes jumpPower the speed gained, whatever the weight: mass 1500 and
    // jumpPower 4 give an impulse of 6000, which adds 4 to the upward speed.
    body->dynamics->ApplyImpulse({0.0f, body->dynamics->GetMass() * r->jumpPower, 0.0f, 0.0f});
    body->Wake();
    r->flags4 |= kVehicleFlags4Jumped;
    r->jumpCooldown = 0.5f;
}

// Without a body or a world the answer is true, which leads the flip reset to the hop and not the
// warp.
bool Vehicle_IsSpaceAbove(VehicleRecord* r) {
    RigidBody* body = VehicleRecovery_body(r);
    PholmWorld* world = Level_GetPhysicsWorld();
    if (!body || !world)
        return true;
    const QoMtx& m = body->GetMatrix();
    PholmSphereQuery q;
    q.Init({m.m[3][0], m.m[3][1], m.m[3][2], 1.0f}, {0.0f, kVehicleRecoveryHop, 0.0f, 0.0f}, 0.1f);
    q.SetKind(2);
    // The sweep starts inside the vehicle, so its own body has to be left out or it could block
    // itself.
    q.skipBody = body;
    PholmRayHit hit = {};
    hit.distance = 1.0f;
    return !world->SweepCast(q, &hit);
}

void Vehicle_StartFlipReset(VehicleRecord* r) {
    const RigidBody* body = VehicleRecovery_body(r);
    if (!body)
        return;
    // Time gathered while lying on the roof must not carry over, or the stuck step could empty the
    // hit points soon after the reset.
    r->stuckTime = r->offRoadTime = 0.0f;
    r->resetTime = kVehicleResetTime;
    // The hop blends from this fixed pose, not from the pose of the previous frame.
    r->resetMatrix = body->GetMatrix();
    if (const GameObject* ch = r->character)
        r->resetHeading = ch->heading;
    // The way the reset finishes is kept with the vehicle: two resets in one
    // frame do not share it.
    if (Vehicle_IsSpaceAbove(r)) {
        r->flags4 = uint8_t(r->flags4 & ~kVehicleFlags4ResetInstant);
        return;
    }
    r->spawnGhostTime = kVehicleRecoveryGhostWarp;
    r->flags4 |= kVehicleFlags4ResetInstant;
    if (const GameObject* ch = r->character) {
        // Only the position is replaced; the instant finish builds its rotation from the
        // character's heading.
        r->resetMatrix.m[3][0] = ch->lastSafePos.x;
        r->resetMatrix.m[3][1] = ch->lastSafePos.y;
        r->resetMatrix.m[3][2] = ch->lastSafePos.z;
    }
}

// ---- The reset ---------------------------------------------------------------------------

void poVehicle_GroundedMatrix(poVehicle* pv, QoMtx* out, const QoMtx* target) {
    if (!pv || !out || !target)
        return;
    *out = pv->FitToGround(*target);
    float lift = pv->spawnOffset;
    if (lift == 0.0f) {
        for (int32_t i = 0; i < pv->wheelCount; ++i)
            lift = std::max(lift, pv->wheels[i]->radius);
        lift += 0.2f;
    }
    // The lift follows the fitted up row, not the world's vertical, so on a slope the vehicle
    // rises square to the ground. With a largest wheel radius of 0.4 and no spawnOffset it is 0.6.
    for (int k = 0; k < 3; ++k)
        out->m[3][k] += out->m[1][k] * lift;
}

void Vehicle_UpdateResetHop(VehicleRecord* r) {
    Vehicle_NoteStep("Vehicle_UpdateResetHop");
    if (r->resetTime <= 0.0f)
        return;
    // The flag chosen at the start decides the path for the whole reset.
    if (r->flags4 & kVehicleFlags4ResetInstant) {
        Vehicle_FinishResetInstant(r);
        return;
    }
    RigidBody* body = VehicleRecovery_body(r);
    GameObject* ch = r->character;
    if (!body || !ch || !r->physicsVehicle)
        return;
    // Progress from 0 to 1: with 0.375 s of 0.75 left, u is 0.5, the sine below is 1 and the hop
    // is at its full 0.6.
    const float u = 1.0f - std::clamp(r->resetTime / kVehicleResetTime, 0.0f, 1.0f);
    const QoMtx& from = r->resetMatrix;
    QoMtx target =
        VehicleRecovery_headingMatrix(r->resetHeading, from.m[3][0], from.m[3][1], from.m[3][2]);
    QoMtx grounded, pose;
    poVehicle_GroundedMatrix(r->physicsVehicle, &grounded, &target);
    // Since the start pose stays fixed, the cap of 1 limits the whole shift from the start, not
    // the shift of one frame. The hop height is added afterwards and is not capped.
    MtxBlendLimited(&grounded, &from, &pose, u, 1.0f);
    pose.m[3][1] += kVehicleRecoveryHop * std::sin(kQoPi * u);
    // The angle passes through int32_t so that a negative one wraps into 16 bits: -1 becomes
    // 65535.
    const uint16_t heading =
        uint16_t(int32_t(std::atan2(pose.m[2][0], pose.m[2][2]) * kQoRadToAng));
    ch->heading = ch->heading2 = heading;
    if (!(ch->modeFlags & kModeFlagHeadingLocked))
        ch->targetHeading = heading;
    r->spawnGhostTime = kVehicleRecoveryGhostHop;
    body->SetMatrix(pose);
    body->SyncDynamics();
    // Velocities are cleared after the pose is set, so that neither the old motion nor gravity
    // builds up between the frames of the hop.
    VehicleRecovery_stop(body);
    VehicleRecovery_countDown(r);
}

// Called on each frame until the count-down ends, so the vehicle is put back at the stored place
// throughout the reset and not just once.
void Vehicle_FinishResetInstant(VehicleRecord* r) {
    RigidBody* body = VehicleRecovery_body(r);
    const GameObject* ch = r->character;
    if (!body || !ch)
        return;
    const QoMtx& at = r->resetMatrix;
    VehicleRecovery_place(
        r, VehicleRecovery_headingMatrix(ch->heading, at.m[3][0], at.m[3][1], at.m[3][2]));
    VehicleRecovery_stop(body);
    r->spawnGhostTime = kVehicleRecoveryGhostHop;
    VehicleRecovery_countDown(r);
    r->flags2 = uint8_t(r->flags2 & ~(kVehicleFlags2WasAirborne | kVehicleFlags2Airborne));
    if (poVehicle* pv = r->physicsVehicle)
        pv->airborne = pv->smoothAirborne = pv->airTime = 0.0f;
}

// ---- Stuck, warp, carrier and held ----------------------------------------------------

void Vehicle_SparkWheels(VehicleRecord* r) {
    const poVehicle* pv = r->physicsVehicle;
    if (!pv)
        return;
    // One "spark6" effect (the vehicle particle slot 54) where each wheel
    // meets the ground.
    constexpr int32_t kSparkFx = 54;
    if (!r->manager)
        return;
    for (int32_t i = 0; i < pv->wheelCount; ++i)
        if (const WheelDesc* w = pv->wheels[i]) {
            // Straight down in world space from the hub, whatever the tilt: a hub at height 1 with
            // radius 0.35 gives 0.65.
            const QoVec at = {w->hubWorld.x, w->hubWorld.y - w->radius, w->hubWorld.z};
            r->manager->StartEffect(kSparkFx, &at, 1.0f);
        }
}

void Vehicle_UpdateStuck(VehicleRecord* r) {
    Vehicle_NoteStep("Vehicle_UpdateStuck");
    if (!VehicleRecovery_player(r) || VehicleRecovery_floatsOrFlies(r))
        return;
    // Tested before this frame's time is added, so the vehicle is given up on the frame after the
    // count passes 5 s. The character is released before the hit points go.
    if (r->stuckTime > 5.0f) {
        if (r->character)
            Player_ReleaseTakeOver(r->character, 0, nullptr);
        Vehicle_EmptyHitPoints(r);
        r->stuckTime = r->offRoadTime = 0.0f;
        return;
    }
    r->offRoadTime = std::max(r->offRoadTime - GameFrameTime, 0.0f);
    const PholmDynamics* d = r->physicsVehicle ? r->physicsVehicle->body : nullptr;
    const float speed2 = d ? d->linearVelocity.x * d->linearVelocity.x +
                                 d->linearVelocity.y * d->linearVelocity.y +
                                 d->linearVelocity.z * d->linearVelocity.z
                           : 0.0f;
    // 0.0025 is the square of a speed of 0.05, which saves a square root. While offRoadTime runs,
    // driving counts as stuck even at speed.
    if (Vehicle_HasDriveInput(r) && (speed2 < 0.0025f || r->offRoadTime > 0.0f)) {
        r->stuckTime += GameFrameTime;
        if (r->stuckTime > 2.0f)
            Vehicle_SparkWheels(r);
    } else {
        // Drains five times as fast as it fills: 2 s of being stuck are gone after 0.4 s.
        r->stuckTime = std::max(r->stuckTime - 5.0f * GameFrameTime, 0.0f);
    }
}

void Vehicle_UpdateWarpRequest(VehicleRecord* r) {
    Vehicle_NoteStep("Vehicle_UpdateWarpRequest");
    GameObject* ch = r->character;
    if (!ch || !(ch->pendingFlags & kVehicleWarpRequest))
        return;
    VehicleRecovery_place(
        r, VehicleRecovery_headingMatrix(ch->heading, ch->pos.x, ch->pos.y, ch->pos.z));
    r->spawnGhostTime = kVehicleRecoveryGhostWarp;
    Vehicle_ResetDamageLook(r);
    // Clearing the bit makes each request act once; left set, it would pull the vehicle back every
    // frame.
    ch->pendingFlags = uint8_t(ch->pendingFlags & ~kVehicleWarpRequest);
}

bool Vehicle_GetCarrierMatrix(const GameObject* ch, QoMtx* out) {
    // Index 0 stands for no carrier, so the first slot of the table is never read here.
    if (!ch || !out || ch->alignedObject == 0 || ch->alignedObject >= kCharAlignedObjects)
        return false;
    BodyObject* carrier = CharAligned_Objects[ch->alignedObject];
    if (!carrier || !carrier->present)
        return false;
    ObjMtx_SyncFromBody(carrier);
    if (carrier->kind == kVehicleRecoveryCarrierTurns) {
        *out = carrier->matrix;
        return true;
    }
    QoMtxSetIdentity(out);
    for (int k = 0; k < 3; ++k)
        out->m[3][k] = carrier->matrix.m[3][k];
    return true;
}

void Vehicle_UpdateCarrier(VehicleRecord* r) {
    Vehicle_NoteStep("Vehicle_UpdateCarrier");
    RigidBody* body = VehicleRecovery_body(r);
    const GameObject* ch = r->character;
    if (!body || !ch)
        return;
    QoMtx m;
    if (ch->alignedObject == 0 || !Vehicle_GetCarrierMatrix(ch, &m)) {
        // With no carrier the body goes back to dynamic, unless a hold is in force or about to
        // start; the held step owns the bit then.
        if (!(r->flags3 & kVehicleFlags3Held) && !(ch->controlFlags2 & kCharControl2Held))
            VehicleRecovery_setKinematic(body, false);
        return;
    }
    VehicleRecovery_setKinematic(body, true);
    for (int k = 0; k < 3; ++k) {
        // Turning both the side and the forward row round is a half turn about the up row. The
        // vehicle faces against the carrier's forward, and two sign changes keep the matrix from
        // being mirrored.
        m.m[0][k] = -m.m[0][k];
        m.m[2][k] = -m.m[2][k];
    }
    m.m[3][1] += 0.15f;
    VehicleRecovery_moveTo(body, m);
}

void Vehicle_UpdateHeld(VehicleRecord* r) {
    Vehicle_NoteStep("Vehicle_UpdateHeld");
    RigidBody* body = VehicleRecovery_body(r);
    const GameObject* ch = r->character;
    if (!body || !ch)
        return;
    const bool held = (ch->controlFlags2 & kCharControl2Held) != 0;
    if (held) {
        // The pose is taken only on the first held frame, while the flag is still clear. Later
        // frames drive the body to that same pose, so it cannot creep.
        if (!(r->flags3 & kVehicleFlags3Held))
            r->holdMatrix = body->GetMatrix();
        VehicleRecovery_setKinematic(body, true);
        VehicleRecovery_moveTo(body, r->holdMatrix);
        r->flags3 |= kVehicleFlags3Held;
    } else {
        // Only the end of a hold frees the body; doing it every frame would undo the carrier
        // step's kinematic bit.
        if (r->flags3 & kVehicleFlags3Held)
            VehicleRecovery_setKinematic(body, false);
        r->flags3 = uint8_t(r->flags3 & ~kVehicleFlags3Held);
    }
}

// ---- Overlap, floor and the floating drive -------------------------------------------

void Vehicle_SetBodyFlag(VehicleRecord* r, int32_t bit) {
    VehicleRecovery_setIgnoreBit(r, bit, true);
}

void Vehicle_ClearBodyFlag(VehicleRecord* r, int32_t bit) {
    VehicleRecovery_setIgnoreBit(r, bit, false);
}

void Vehicle_UpdateOverlapFlag(VehicleRecord* r) {
    Vehicle_NoteStep("Vehicle_UpdateOverlapFlag");
    Entity* body = Vehicle_GetBody(r);
    if (!body)
        return;
    // While no player has the vehicle, the timer stays full and the bit set. The count-down to
    // clearing it begins once a player takes over.
    if (!VehicleRecovery_player(r) && !Vehicle_IsPlayerVehicleCharacter(r->character)) {
        r->overlapTime = kVehicleRecoveryOverlapTime;
        Vehicle_SetBodyFlag(r, kVehicleOverlapBodyFlag);
        return;
    }
    if (r->overlapTime <= 0.0f)
        return;
    r->overlapTime -= GameFrameTime;
    PholmWorld* world = Level_GetPhysicsWorld();
    const poVehicle* pv = r->physicsVehicle;
    if (world && pv) {
        const QoMtx& m = body->GetMatrix();
        // Half the larger horizontal half extent makes a cube smaller than the vehicle's length:
        // half extents of 1 and 2 give h = 1.
        const float h = 0.5f * std::max(pv->halfExtents.x, pv->halfExtents.z);
        PholmLocalArray<Entity*, 256> list;
        world->GatherEntitiesInBox({m.m[3][0], m.m[3][1], m.m[3][2], 1.0f}, {h, h, h, 0.0f}, &list,
                                   3);
        int32_t kept = 0;
        for (int32_t i = 0; i < list.count; ++i) {
            const Entity* e = list.items[i];
            if (!e || !e->GetGeom() || e->GetGeom()->kind == 0 ||
                e->GetGroup() == kVehicleRecoveryCharacterGroup)
                continue;
            ++kept;
        }
        // The vehicle's own body is not filtered out of the list, so one entry is allowed for.
        // Anything more refills the timer, and the bit clears only after 0.1 s without overlap.
        if (kept > 1)
            r->overlapTime = kVehicleRecoveryOverlapTime;
    }
    if (r->overlapTime <= 0.0f)
        Vehicle_ClearBodyFlag(r, kVehicleOverlapBodyFlag);
    else
        Vehicle_SetBodyFlag(r, kVehicleOverlapBodyFlag);
}

void Vehicle_ClampToFloor(VehicleRecord* r) {
    Vehicle_NoteStep("Vehicle_ClampToFloor");
    RigidBody* body = VehicleRecovery_body(r);
    if (!body)
        return;
    // Two units below the kill height: a kill height of -50 puts the floor at -52. Sideways speed
    // is kept, only the vertical part is zeroed.
    const float floor = GetKillHeight(WorldInfo_Current) - 2.0f;
    QoMtx m = body->GetMatrix();
    if (m.m[3][1] >= floor)
        return;
    m.m[3][1] = floor;
    body->SetMatrix(m);
    body->SyncDynamics();
    if (body->dynamics)
        body->dynamics->linearVelocity.y = 0.0f;
}

void Vehicle_ResetFloatingDrive(VehicleRecord* r) {
    Vehicle_NoteStep("Vehicle_ResetFloatingDrive");
    if ((r->vehicleType != kVehicleTypeBoat && r->vehicleType != kVehicleTypeAmphibious) ||
        r->afloat <= 0.5f)
        return;
    VehicleControl& c = r->driveCommand;
    // The top bit of flags survives and the rest is replaced; in flags2 the low six bits survive,
    // so 0xC5 becomes 0x05.
    c.flags = uint8_t((c.flags & 0x80u) | kVehicleControlValid);
    c.steering = 0.0f;
    c.target = c.nextPoint = {0.0f, 0.0f, 0.0f, 1.0f};
    c.flags2 = uint8_t(c.flags2 & 0x3Fu);
    c.speedRequest = kVehicleDriveSpeedRequest;
    c.speedScale = 0.0f;
    c.throttleGain = 0.0f;
    c.arrivalDistance = 5.0f;
    c.powerScale = 1.0f;
}
