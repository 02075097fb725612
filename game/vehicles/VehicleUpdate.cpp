/*
 * Runs the vehicles' frame: the manager advances its clock, ages the lingering emitters, updates
 * the active records and only then destroys those marked for removal. A record's frame reads the
 * pad into the drive command, runs the jump, AI and steering steps, passes the command to the
 * physics vehicle and copies the resulting motion back to the character. The steps share the
 * record's state, flag and input bits, so their order matters: input is cleared before it is read,
 * and an old state is saved before the new one overwrites it. Aircraft, frozen and played-back
 * vehicles leave the sequence early.
 */
#include "game/vehicles/VehicleUpdate.h"
#include "game/vehicles/VehicleDraw.h"
#include "game/vehicles/VehicleFx.h"
#include "game/vehicles/VehicleKinds.h"

#include "davade/pc/qoreport.h"
#include "davade/qocore/qostr.h"
#include "davade/qomath/qoangle.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/Effects/EmitterCalls.h"
#include "dovidaz/Sound/SoundInterface.h"
#include "game/characters/CharMotion.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/flow/VehicleManager.h"
#include "game/flow/gameflow.h"
#include "game/hud/HintSystem.h"
#include "game/interactions/GameSfx.h"
#include "game/maths/gamemaths.h"
#include "game/vehicles/DamageClasses.h"
#include "game/vehicles/VehicleContacts.h"
#include "game/vehicles/VehicleController.h"
#include "game/vehicles/VehicleHelpers.h"
#include "game/vehicles/VehicleHitSeams.h"
#include "game/vehicles/VehiclePowerUps.h"
#include "game/vehicles/VehicleRecord.h"
#include "game/vehicles/VehicleRecovery.h"
#include "game/vehicles/VehicleServices.h"
#include "game/vehicles/VehicleSteer.h"
#include "game/vehicles/VehicleStepStandIns.h"
#include "physics/collision/geom.h"
#include "physics/dynamics/character.h"
#include "physics/dynamics/pholmworld.h"
#include "physics/dynamics/rigidbody.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

constinit uint32_t Vehicle_JumpMask = 0x40;
constinit uint32_t Vehicle_WheelieMask = 0x80;
constinit uint32_t Vehicle_BoostMask = 0x20;
constinit float Vehicle_SphereScale = 1.0f;

namespace {

constexpr float kVehicleUpdateClockWrap = 10.0f;
constexpr float kVehicleUpdateGhostTime = 0.5f;
constexpr float kVehicleUpdateGhostProbe = 0.01f;
constexpr int32_t kVehicleUpdateGroupGhost = 3;
constexpr int32_t kVehicleUpdateGroupSettled = 2;
constexpr int32_t kVehicleUpdateGroupPlayBack = 7;
constexpr int32_t kVehicleUpdateAngleRate = 7;
constexpr int32_t kVehicleUpdateSteerBlend = 1;  // the 0.03 s factor
// The game sounds every vehicle may play.
constexpr int32_t kVehicleUpdateSounds[] = {213, 214, 215, 216, 217, 211, 212,
                                            210, 218, 219, 120, 207, 208, 209};
// The character's words the update writes.
constexpr uint32_t kVehicleUpdatePhysicsDriven = 0x40;       // charFlags
constexpr uint32_t kVehicleUpdateBodyBound = 0x10000000;     // charFlags3
constexpr uint32_t kVehicleUpdatePassenger = 0x40;           // charFlags3
constexpr uint32_t kVehicleUpdateNoProjectiles = 0x2000000;  // charFlags4
constexpr uint32_t kVehicleUpdateRespawnable = 0x4000000;    // charFlags4
constexpr uint32_t kVehicleUpdateImmune = 0x8000;            // hitImmunity

// Null unless the physics vehicle's entity is a rigid body, which is what makes the static_cast
// valid. Callers have to test the result.
RigidBody* VehicleUpdate_chassis(const VehicleRecord* r) {
    const poVehicle* pv = r->physicsVehicle;
    Entity* e = pv ? pv->entity : nullptr;
    return e && e->GetKind() == kPholmEntityRigidBody ? static_cast<RigidBody*>(e) : nullptr;
}

bool VehicleUpdate_bit(uint8_t byte, uint8_t bit) { return (byte & bit) != 0; }

void VehicleUpdate_setBit(uint8_t* byte, uint8_t bit, bool on) {
    *byte = uint8_t(on ? (*byte | bit) : (*byte & ~bit));
}

// Replaces only the group bits of the layer. The world is refreshed just when the value changes,
// so the frame steps can call this again and again with the same group.
void VehicleUpdate_setGroup(Entity* e, int32_t group) {
    const uint8_t layer = uint8_t((e->GetLayer() & ~kPholmLayerGroupMask) | (group & 0xF));
    if (layer == e->GetLayer())
        return;
    e->SetLayer(layer);
    e->RefreshInWorld();
}

// The current angles of a pose: two from its up axis, the yaw of its
// forward axis.
void VehicleUpdate_poseAngles(const QoMtx& m, int32_t out[3]) {
    const QoVec up = {m.m[1][0], m.m[1][1], m.m[1][2]};
    uint16_t x = 0, z = 0;
    DirToAnglesXZ(&up, &x, &z);
    out[0] = x;
    out[1] = z;
    // atan2 gives a signed yaw, 0 along +z; the mask wraps it into 16 bits, so -1 becomes 65535.
    out[2] = int32_t(std::atan2(m.m[2][0], m.m[2][2]) * kQoRadToAng) & 0xFFFF;
}

// Where the vehicle is, once a second on the log: its place, heading and the
// height of its up axis (below 0 on its roof).
void VehicleUpdate_logPlace(const VehicleRecord* r) {
    const RigidBody* chassis = VehicleUpdate_chassis(r);
    if (!chassis)
        return;
    const QoMtx& m = chassis->GetMatrix();
    const int32_t heading = int32_t(std::atan2(m.m[2][0], m.m[2][2]) * kQoRadToAng) & 0xFFFF;
    char line[128];
    QoSNPrintf(line, sizeof line, "vehicle %s: at %.2f %.2f %.2f heading %d up %.2f\n", r->name,
               double(m.m[3][0]), double(m.m[3][1]), double(m.m[3][2]), int(heading),
               double(m.m[1][1]));
    QoDebugPrint(line);
}

}  // namespace

// ---- The small steps ---------------------------------------------------------------

void Vehicle_SetPlayerControlled(VehicleRecord* r, bool on) {
    // The overload on the state byte does the work; this one adds the null test and turns the bool
    // into 1 or 0.
    if (r)
        Vehicle_SetPlayerControlled(&r->state, on ? 1 : 0);
}

// The passenger bit is cleared before it is set again, so a character who moves from passenger to
// driver does not keep the old role. Characters without a body are left alone.
void Vehicle_SyncCharacterBody(VehicleRecord*, GameObject* ch, bool isPassenger) {
    if (!ch || !ch->body)
        return;
    ch->charFlags |= kVehicleUpdatePhysicsDriven;
    ch->charFlags3 = (ch->charFlags3 & ~kVehicleUpdatePassenger) | kVehicleUpdateBodyBound |
                     (isPassenger ? kVehicleUpdatePassenger : 0u);
}

// While a player drives, the character's respawnable bit is forced on, and flags2 holds the
// character's own value meanwhile. A bit that was off at the takeover is saved as off, forced on
// in the frames between and cleared again when the player leaves.
void Vehicle_UpdateRespawnableFlag(VehicleRecord* r) {
    GameObject* ch = r->character;
    if (!ch)
        return;
    const bool now = VehicleUpdate_bit(r->state, kVehicleStatePlayerControlled);
    const bool before = VehicleUpdate_bit(r->state, kVehicleStateWasPlayerControlled);
    if (now != before) {
        // The save and the restore run only on the frame of the change. The restore is left out
        // for a character without health, who keeps the bit as it is.
        if (now)
            VehicleUpdate_setBit(&r->flags2, kVehicleFlags2Respawnable,
                                 (ch->charFlags4 & kVehicleUpdateRespawnable) != 0);
        else if (ch->health > 0)
            ch->charFlags4 =
                (ch->charFlags4 & ~kVehicleUpdateRespawnable) |
                ((r->flags2 & kVehicleFlags2Respawnable) ? kVehicleUpdateRespawnable : 0u);
    }
    // Must follow the save above, which would otherwise store the forced value instead of the
    // character's own.
    if (now)
        ch->charFlags4 |= kVehicleUpdateRespawnable;
}

// Armour, or a damage class without the projectile flag, makes the driver, the partner and the
// rider immune alike. The immunity bit is rewritten on each call, so it goes away with the armour
// when the class does take projectiles.
void Vehicle_UpdateProjectileImmunity(VehicleRecord* r) {
    GameObject* ch = r->character;
    if (!ch)
        return;
    const DamageClass& c = DamageClass_Get(r->damageClass);
    const bool armour = (ch->status & kCharStatusArmour) != 0;
    const bool noProjectiles = !(c.flags & kDamageClassProjectiles);
    // Set only when the immunity comes from the damage class; armour alone does not mark the
    // character.
    if (!armour && noProjectiles)
        ch->charFlags4 |= kVehicleUpdateNoProjectiles;
    const bool immune = armour || noProjectiles;
    for (GameObject* o : {ch, ch->partner, ch->rider})
        if (o)
            o->hitImmunity =
                (o->hitImmunity & ~kVehicleUpdateImmune) | (immune ? kVehicleUpdateImmune : 0u);
}

// Keeps a newly spawned vehicle in the ghost collision group until it has been clear of other
// shapes for a while. The timer runs down by the frame time, and a probe of the chassis shape
// decides whether it starts over.
void Vehicle_UpdateSpawnGhost(VehicleRecord* r) {
    if (r->spawnGhostTime <= 0.0f)
        return;
    r->spawnGhostTime -= GameFrameTime;
    RigidBody* chassis = VehicleUpdate_chassis(r);
    if (!chassis)
        return;
    Geom* shape = chassis->GetGeom();
    PholmWorld* world = Level_GetPhysicsWorld();
    if (shape && world) {
        // The chassis shape is hidden from queries for the length of the cast. The flag has to be
        // put back on the way out, or later queries would miss the vehicle.
        shape->ClearFlags(kPholmGeomQueryable);
        PholmRayQuery q;
        q.InitCast(shape, {0.0f, -kVehicleUpdateGhostProbe, 0.0f, 0.0f}, 2);
        q.skipBody = chassis;
        PholmRayHit hit;
        hit.distance = 1.0f;
        // A hit restarts the full 0.5 s, so the ghost ends only after about half a second of
        // frames without one.
        if (world->ShapeCast(q, &hit))
            r->spawnGhostTime = kVehicleUpdateGhostTime;
        shape->AddFlags(kPholmGeomQueryable);
    }
    // The call that brings the timer to 0 or below must also set the settled group, because later
    // calls return at the top.
    VehicleUpdate_setGroup(
        chassis, r->spawnGhostTime > 0.0f ? kVehicleUpdateGroupGhost : kVehicleUpdateGroupSettled);
}

// Surface codes 3 and 24 are fixed by the vehicle type; other vehicles take the surface of their
// first wheel. Without wheels the last surface stays, and prevSurface then equals it.
void Vehicle_UpdateSurface(VehicleRecord* r) {
    r->prevSurface = r->surface;
    const GameObject* ch = r->character;
    if (r->vehicleType == kVehicleTypeBoat ||
        (r->vehicleType == kVehicleTypeAmphibious && ch && ch->underWater))
        r->surface = 3;
    else if (r->vehicleType == kVehicleTypeAircraft)
        r->surface = 24;
    else if (r->physicsVehicle && r->physicsVehicle->wheelCount > 0)
        r->surface = r->physicsVehicle->wheels[0]->surface;
}

void Vehicle_UpdateWorldShapes(VehicleRecord* r) {
    const RigidBody* chassis = VehicleUpdate_chassis(r);
    // A boat or amphibious vehicle counts as floating above 0.5 and then takes its pose from
    // poseMatrix, as an aircraft does. Only the other cases need a chassis.
    const bool ownPose =
        ((r->vehicleType == kVehicleTypeBoat || r->vehicleType == kVehicleTypeAmphibious) &&
         r->afloat > 0.5f) ||
        r->vehicleType == kVehicleTypeAircraft;
    if (!ownPose && !chassis)
        return;
    QoMtx m = ownPose ? r->poseMatrix : chassis->GetMatrix();
    // The rotation stays, but the origin moves to the character's feet point, so the local spheres
    // are offsets from there.
    if (const GameObject* ch = r->character) {
        m.m[3][0] = ch->feetPoint.x;
        m.m[3][1] = ch->feetPoint.y;
        m.m[3][2] = ch->feetPoint.z;
    }
    // Bounds the loop by the array size in case shapeCount is larger.
    const uint32_t n = std::min<uint32_t>(r->shapeCount, kVehicleRecordShapes);
    for (uint32_t i = 0; i < n; ++i) {
        const QoVec4& s = r->shapesLocal[i];
        QoVec4& w = r->shapesWorld[i];
        // The matrix rows are the axes and row 3 is the origin. Without rotation, a local centre
        // of (1, 0, 0) and feet at (10, 2, 5) give (11, 2, 5).
        for (int j = 0; j < 3; ++j)
            (&w.x)[j] = s.x * m.m[0][j] + s.y * m.m[1][j] + s.z * m.m[2][j] + m.m[3][j];
        // w is the sphere's radius, scaled for all vehicles at once.
        w.w = s.w * Vehicle_SphereScale;
    }
}

// ---- The pad --------------------------------------------------------------------------

void Vehicle_ResetDriveCommand(VehicleRecord* r) {
    VehicleControl& c = r->driveCommand;
    c.target = {0.0f, 0.0f, 0.0f, 1.0f};
    c.nextPoint = {0.0f, 0.0f, 0.0f, 1.0f};
    c.speedRequest = kVehicleDriveSpeedRequest;
    c.throttleGain = 0.0f;
    c.speedScale = 0.0f;
    c.arrivalDistance = 5.0f;
    c.powerScale = 1.0f;
    // Clears the low six bits and keeps the top two; of flags, only bit 7 outlives the reset.
    c.flags2 = uint8_t(c.flags2 & ~0x3Fu);
    c.steering = 0.0f;
    c.flags = uint8_t(c.flags & 0x80u);
}

void Vehicle_ReadPad(VehicleRecord* r) {
    const GameObject* ch = r->character;
    const PadInput* pad = ch ? ch->input : nullptr;
    // Returning here leaves the inputs as they were. Vehicle_Update zeroes them first, so a
    // missing pad reads as no input rather than as last frame's.
    if (!pad || !(pad->flags & kPadInputInUse))
        return;
    r->steerInput = pad->stickX;
    r->throttleInput = pad->stickY;
    // Only the four pad bits are rebuilt; the automatic bit, 0x10, passes through.
    uint8_t bits = uint8_t(r->inputBits & ~0x0Fu);
    if (pad->pressed & Vehicle_JumpMask)
        bits |= kVehicleInputJump;
    if (pad->pressed & Vehicle_BoostMask)
        bits |= kVehicleInputBoost;
    if (pad->pressed & Vehicle_WheelieMask)
        bits |= kVehicleInputWheelie;
    // The boost button does two jobs: the press asks for boost and holding it asks for reverse. A
    // frame that reports it as both pressed and held sets both bits.
    if (pad->held & Vehicle_BoostMask)
        bits |= kVehicleInputReverse;
    // With the jump not granted, a press counts only while the vehicle is airborne; on the ground
    // the bit is taken out again.
    if (r->flags2 & kVehicleFlags2JumpNotGranted) {
        const poVehicle* pv = r->physicsVehicle;
        const bool airborne =
            (r->state & kVehicleStateInUse) && pv && (pv->flags2 & kVehicleAllLight);
        if (!airborne)
            bits = uint8_t(bits & ~kVehicleInputJump);
    }
    r->inputBits = bits;
    if ((r->state & kVehicleStatePlayerControlled) && (bits & kVehicleInputReverse))
        Hint_Show(kVehicleReverseHint);
}

// ---- Pose sample and play-back --------------------------------------------------------

void Vehicle_SamplePose(VehicleRecord* r) {
    RigidBody* chassis = VehicleUpdate_chassis(r);
    const poVehicle* pv = r->physicsVehicle;
    if (!chassis || !pv)
        return;
    // Play-back leaves the chassis kinematic. The first sampled frame afterwards returns it to the
    // simulation, unless the vehicle is frozen or held.
    if (!(r->state & kVehicleStateFrozen) && chassis->IsKinematic() &&
        !(r->flags3 & kVehicleFlags3Held))
        chassis->SetKinematic(false);
    const QoMtx& m = chassis->GetMatrix();
    VehiclePoseSample& s = r->recording;
    s.position = {m.m[3][0], m.m[3][1], m.m[3][2], 1.0f};
    VehicleUpdate_poseAngles(m, s.angles);
    const int32_t n = std::min<int32_t>(pv->wheelCount, kVehicleRecordParts);
    s.wheelCount = uint8_t(n);
    const QoVec up = {m.m[1][0], m.m[1][1], m.m[1][2]};
    for (int32_t i = 0; i < n; ++i) {
        const WheelDesc* w = pv->wheels[i];
        VehiclePoseWheel& out = s.wheels[i];
        out.spinSpeed = w->spinSpeed;
        out.spinAngle = w->spinAngle;
        out.steerAngle = w->steerAngle;
        // The hub's offset from the chassis origin, projected on the up axis, so the height does
        // not depend on how the vehicle is tilted. An upright chassis with a hub 0.3 below its
        // origin gives -0.3.
        out.height = (w->hubWorld.x - m.m[3][0]) * up.x + (w->hubWorld.y - m.m[3][1]) * up.y +
                     (w->hubWorld.z - m.m[3][2]) * up.z;
    }
}

// Drives the chassis from the recording instead of the simulation: the position is taken as it
// stands, while the angles and the wheel steering ease toward their targets. The eased values are
// stored back in the sample and are the next frame's starting point.
void Vehicle_PlayBackPose(VehicleRecord* r) {
    RigidBody* chassis = VehicleUpdate_chassis(r);
    poVehicle* pv = r->physicsVehicle;
    if (!chassis || !pv)
        return;
    chassis->SetKinematic(true);
    if (chassis->dynamics) {
        chassis->dynamics->linearVelocity = {0.0f, 0.0f, 0.0f, 1.0f};
        chassis->dynamics->angularVelocity = {0.0f, 0.0f, 0.0f, 1.0f};
    }
    const QoMtx& now = chassis->GetMatrix();
    VehiclePoseSample& s = r->recording;
    // The travel along the chassis's forward axis, measured before the move. It is negative when
    // the sample lies ahead: chassis at z = 10, sample at z = 12, facing +z, gives -2.
    const float forward = (now.m[3][0] - s.position.x) * now.m[2][0] +
                          (now.m[3][1] - s.position.y) * now.m[2][1] +
                          (now.m[3][2] - s.position.z) * now.m[2][2];
    for (int32_t i = 0; i < 3; ++i)
        s.angles[i] = AngleLerp16(s.angles[i], s.targetAngles[i], float(kVehicleUpdateAngleRate));
    QoMtx yaw, roll, pitch, yr, m;
    QoMtxSetRotY(&yaw, s.angles[2]);
    QoMtxSetRotZ(&roll, s.angles[1]);
    QoMtxSetRotX(&pitch, s.angles[0]);
    // Rotations do not commute, so yaw, roll and pitch have to be multiplied in this order to give
    // back the pose.
    QoMtxMul(&yr, &yaw, &roll);
    QoMtxMul(&m, &yr, &pitch);
    m.m[3][0] = s.position.x;
    m.m[3][1] = s.position.y;
    m.m[3][2] = s.position.z;
    m.m[3][3] = 1.0f;
    VehicleUpdate_setGroup(chassis, kVehicleUpdateGroupPlayBack);
    // The move takes the inverse of the frame time, so a frame of zero length skips it instead of
    // dividing by zero.
    if (GameFrameTime > 0.0f)
        chassis->MoveKinematic(m, 1.0f / GameFrameTime);
    // Copied after the move, so that the physics vehicle holds this frame's chassis pose before
    // its wheels are placed.
    pv->bodyMatrix = chassis->GetMatrix();
    // Three limits apply: the wheels the vehicle has, the size of the record's array and the
    // wheels present in the sample.
    const int32_t n = std::min<int32_t>({pv->wheelCount, kVehicleRecordParts, s.wheelCount});
    for (int32_t i = 0; i < n; ++i) {
        WheelDesc* w = pv->wheels[i];
        VehiclePoseWheel& slot = s.wheels[i];
        slot.steerAngle +=
            (slot.targetSteer - slot.steerAngle) * FrameBlendFactors[kVehicleUpdateSteerBlend];
        w->steerAngle = slot.steerAngle;
        w->spinAngle -= 2.0f * kQoPi * w->radius * forward;
        WheelDesc_PoseAtHeight(w, slot.height);
    }
    pv->UpdateWheelShapes();
}

bool Vehicle_SampleOrPlayBack(VehicleRecord* r) {
    if (r->character && r->character->playsRecording) {
        Vehicle_PlayBackPose(r);
        return true;
    }
    Vehicle_SamplePose(r);
    return false;
}

// ---- The hand-back -----------------------------------------------------------------

void Vehicle_HandBackMotion(VehicleRecord* r) {
    GameObject* ch = r->character;
    poVehicle* pv = r->physicsVehicle;
    if (!ch || !pv || !pv->body)
        return;
    const PholmVec& v = pv->body->linearVelocity;
    ch->vel = {v.x, v.y, v.z};
    // The wheel speed comes from the first driven wheel, else from the first wheel, else it is 0.
    const WheelDesc* first = nullptr;
    for (int32_t i = 0; i < pv->wheelCount && !first; ++i)
        if (pv->wheels[i]->flags & kWheelDriven)
            first = pv->wheels[i];
    if (!first && pv->wheelCount > 0)
        first = pv->wheels[0];
    // The absolute value: a wheel spinning backward at -12 is handed over as 12.
    const float wheelSpeed = first ? std::fabs(first->spinSpeed) : 0.0f;
    ch->wheelTurn = ch->wheelSpin = wheelSpeed;
    if (ch->body)
        ch->body->velocity = {v.x, v.y, v.z, 1.0f};
}

// ---- The frame -------------------------------------------------------------------------

constinit VehicleStepTrace Vehicle_StepTrace;

// Only the pointer is stored, so the name must outlive the trace; string literals do. Names past
// the end of the array are dropped.
void Vehicle_NoteStep(const char* name) {
    VehicleStepTrace& t = Vehicle_StepTrace;
    if (t.on && t.count < int32_t(sizeof t.names / sizeof t.names[0]))
        t.names[t.count++] = name;
}

// One record's frame. Each early return skips the rest of the sequence, so a step that must also
// run for aircraft, frozen or played-back vehicles belongs before the matching return.
void Vehicle_Update(VehicleRecord* r) {
    // 1-2.
    if (!r || !(r->state & kVehicleStateInUse))
        return;
    GameObject* ch = r->character;
    if (!ch || !ch->body)
        r->state |= kVehicleStateRemove;
    if (r->state & kVehicleStateRemove)
        return;
    // Set only once the record has passed the removal test, so one marked for removal does not
    // gain the bit here.
    VehicleUpdate_setBit(&r->state, kVehicleStateWasInUse, true);
    // 3-4.
    if (r->vehicleType == kVehicleTypeAircraft) {
        Vehicle_UpdateAircraft(r);
        return;
    }
    if (r->state & kVehicleStateFrozen)
        return;
    // 5-6.
    Vehicle_UpdateOverlapFlag(r);
    Vehicle_UpdateWarpRequest(r);
    // A played-back vehicle takes no input, steering or physics step; only its damage look is
    // still updated.
    if (Vehicle_SampleOrPlayBack(r)) {
        Vehicle_UpdateDamageLook(r);
        return;
    }
    // 7-8.
    Vehicle_UpdateBoat(r);
    Vehicle_UpdateAmphibious(r);
    Vehicle_UpdateBike(r);
    // engineOn ramps by the frame time between 0 and 1, so a full change takes one second. From
    // 0.98, a frame of 0.03 s stops at 1.
    if (Vehicle_HasRiderOrMoves(r))
        r->engineOn = std::min(r->engineOn + GameFrameTime, 1.0f);
    else
        r->engineOn = std::max(r->engineOn - GameFrameTime, 0.0f);
    // 9-11.
    const bool player = Vehicle_IsPlayerVehicleCharacter(ch);
    if (!player)
        r->state = uint8_t(r->state & ~kVehicleStatePlayerMade);
    // Must come before the respawnable step, the pad and the AI branch, which all test this bit.
    Vehicle_SetPlayerControlled(r, player);
    Vehicle_UpdateRespawnableFlag(r);
    Vehicle_UpdateCarrier(r);
    Vehicle_UpdateHeld(r);
    // 12-14.
    Vehicle_ResetDriveCommand(r);
    // Clears the automatic bit along with the four pad bits, which Vehicle_ReadPad alone would
    // leave set.
    r->inputBits = uint8_t(r->inputBits & ~0x1Fu);
    r->steerInput = r->throttleInput = 0.0f;
    Vehicle_ReadPad(r);
    Vehicle_UpdateTiltTimers(r);
    Vehicle_UpdateProjectileImmunity(r);
    // The command is filled only now because the reset zeroed its steering and the pad has just
    // delivered the new value.
    r->driveCommand.steering = r->steerInput;
    r->driveCommand.flags |= kVehicleControlValid;
    if (r->inputBits & kVehicleInputReverse)
        r->driveCommand.flags |= kVehicleControlReverse;
    // 15-17.
    Vehicle_UpdateResetHop(r);
    Vehicle_UpdateJump(r);
    Vehicle_UpdateSpawnGhost(r);
    // The AI steps need a vehicle no player controls, whose character has both an input and a
    // partner. The rest take their top speed from the record: the boosted one while the boost
    // power-up runs, else the base one.
    if (!(r->state & kVehicleStatePlayerControlled) && ch->input && ch->partner) {
        Vehicle_ReadAiInput(r);
        Vehicle_UpdateAiPushStill(r);
        Vehicle_UpdateAiStill(r);
        Vehicle_UpdateAiReverse(r);
    } else {
        r->maxSpeed =
            Vehicle_IsPowerUpRunning(r, kVehiclePowerUpBoost) ? r->boostMaxSpeed : r->baseMaxSpeed;
    }
    Vehicle_UpdateStuck(r);
    // 18-20.
    ch->stillTime = r->idleTime;
    Vehicle_Steer(r);
    Vehicle_ResetFloatingDrive(r);
    poVehicle* pv = r->physicsVehicle;
    // Runs after the steering and AI steps, so that the physics vehicle sees the finished drive
    // command.
    if (pv)
        pv->UpdateFrame(GameFrameTime, &r->driveCommand);
    // 21-24.
    Vehicle_UpdateSurface(r);
    // The old airborne bit is saved before the next line overwrites it. Swapped, the two bits
    // would be equal each frame and a take-off or landing could not be told.
    VehicleUpdate_setBit(&r->flags2, kVehicleFlags2WasAirborne,
                         VehicleUpdate_bit(r->flags2, kVehicleFlags2Airborne));
    VehicleUpdate_setBit(&r->flags2, kVehicleFlags2Airborne, pv && (pv->flags2 & kVehicleAllLight));
    Vehicle_UpdateSkid(r);
    Vehicle_UpdateSpin(r);
    Vehicle_UpdateImpacts(r);
    Vehicle_UpdatePowerUp(r);
    Vehicle_CheckArmourSurface(r);
    Vehicle_UpdateSounds(r);
    Vehicle_UpdateWorldShapes(r);
    // 25-27.
    Vehicle_HandBackMotion(r);
    Vehicle_SyncCharacterBody(r, ch, false);
    if (ch->partner)
        Vehicle_SyncCharacterBody(r, ch->partner, true);
    if (GameObject* rider = ch->rider; rider && rider->body) {
        // A rider with a body is kept active and out of the dying state each frame, and is bound
        // as a passenger together with any partner.
        rider->charFlags |= kCharFlagActive;
        rider->dying = 0;
        Vehicle_SyncCharacterBody(r, rider, true);
        if (rider->partner)
            Vehicle_SyncCharacterBody(r, rider->partner, true);
    }
    // 28.
    Vehicle_UpdateDamageLook(r);
    Vehicle_ClampToFloor(r);
    Vehicle_UpdateThrowItem(r);
}

// ---- The manager's frame ------------------------------------------------------------

void LingeringEmitters_Tick(LingeringEmitterTable* t) {
    if (!t)
        return;
    int32_t i = 0;
    while (i < t->count && i < LingeringEmitterTable::kSlots) {
        LingeringEmitterSlot& s = t->slots[i];
        // A slot with 1 frame left drops to 0 and stays; at 0 it drops to -1 and is stopped. An
        // emitter therefore has to be refreshed before its count runs out.
        if (--s.framesLeft >= 0) {
            ++i;
            continue;
        }
        Particles_StopEmitter(&s.emitter);
        const int32_t last = t->count - 1;
        // The last slot fills the gap and i is not advanced, so the moved emitter is still aged in
        // this pass. When the stopped slot is the last one, it is copied onto itself and then
        // emptied.
        s = t->slots[last];
        t->slots[last] = LingeringEmitterSlot{};
        --t->count;
    }
}

// Marks the samples on every manager frame, whether or not a vehicle is active; without a sound
// interface there is nothing to mark.
void cZuboVehicleManager::MarkVehicleSounds() {
    if (!g_soundInterface)
        return;
    for (const int32_t id : kVehicleUpdateSounds) {
        const int32_t engine = Sfx_ToEngineId(uint32_t(id));
        // A negative engine id has no sample to look up.
        if (engine < 0)
            continue;
        if (const SoundSample* sample = g_soundInterface->GetSample(engine))
            g_soundInterface->MarkSampleUsed(sample);
    }
}

void cZuboVehicleManager::UpdateTrackedVehicle() {
    // Searches only while nothing is tracked, passing by player vehicles and characters without
    // health. The loop does not stop at a match, so the last matching record wins.
    if (!trackedCharacter) {
        for (uint32_t i = 0; i < activeCount; ++i) {
            const VehicleRecord* r = active[i];
            const GameObject* ch = r->character;
            if (!ch || (r->state & kVehicleStatePlayerControlled) || ch->health == 0)
                continue;
            if ((ch->status & kCharStatusMarked) ||
                (ch->partner && (ch->partner->status & kCharStatusMarked)))
                trackedCharacter = r->character;
        }
    }
    if (!trackedCharacter)
        return;
    int32_t index = 0;
    const VehicleRecord* r = FindByCharacter(trackedCharacter, &index);
    if (!r)
        return;
    const GameObject* ch = r->character;
    // Dropping the character here posts no marker this frame and lets the next call search again.
    if (!(r->state & kVehicleStateInUse) || ch->health == 0 || !(ch->status & kCharStatusMarked)) {
        trackedCharacter = nullptr;
        return;
    }
    const RigidBody* chassis = VehicleUpdate_chassis(r);
    // The character's position serves when the vehicle is frozen or has no chassis; otherwise the
    // chassis origin replaces it.
    QoVec at = ch->pos;
    if (!(r->state & kVehicleStateFrozen) && chassis) {
        const QoMtx& m = chassis->GetMatrix();
        at = {m.m[3][0], m.m[3][1], m.m[3][2]};
    }
    Vehicle_PostMarker(&at);
}

void cZuboVehicleManager::UpdateVehicles() {
    // 1-3.
    if (!(flags & kFlagDataLoaded))
        return;
    const float before = clock;
    clock += GameFrameTime;
    // Keeps the clock within ten seconds: 9.99 plus 0.03 wraps to 0.02.
    if (clock > kVehicleUpdateClockWrap)
        clock -= kVehicleUpdateClockWrap;
    // Compares whole seconds for inequality, so the wrap from 9 to 0 also counts as a new second.
    const bool newSecond = std::floor(clock) != std::floor(before);
    Vehicle_TickAlignTimer(GameFrameTime);
    ResolveParticleSlots();
    // 4-5.
    LingeringEmitters_Tick(&lingeringEmitters);
    MarkVehicleSounds();
    // 6.
    for (uint32_t i = 0; i < activeCount; ++i) {
        VehicleRecord* r = active[i];
        // Vehicle_Update may mark the record but does not destroy it itself, so r can still be
        // read below.
        Vehicle_Update(r);
        const GameObject* ch = r->character;
        // A character that went inactive, or now bears another name than the record expects, no
        // longer belongs to this vehicle.
        if (ch &&
            (!(ch->charFlags & kCharFlagActive) || (ch->name && Vehicle_NameDiffers(r, ch->name))))
            r->state |= kVehicleStateRemove;
    }
    // 7.
    for (uint32_t i = 0; i < activeCount;) {
        VehicleRecord* r = active[i];
        // Destruction waits for this second loop so the update loop does not run over a changing
        // list. The index stays put after a destroy, which relies on DestroyVehicle taking the
        // entry out of active.
        if (r->state & kVehicleStateRemove)
            DestroyVehicle(r);
        else
            ++i;
    }
    // 8-9.
    ClearContacts();
    // Follows the destruction, so the search sees only the records that are left.
    UpdateTrackedVehicle();
    if (newSecond)
        for (uint32_t i = 0; i < activeCount; ++i)
            VehicleUpdate_logPlace(active[i]);
}

// Repeats the start values from the top of the file; a changed default has to be changed in both
// places.
void VehicleUpdateResetForTests() {
    Vehicle_JumpMask = 0x40;
    Vehicle_WheelieMask = 0x80;
    Vehicle_BoostMask = 0x20;
    Vehicle_SphereScale = 1.0f;
    VehicleFxResetForTests();
    VehicleDrawResetForTests();
    VehicleKindsResetForTests();
}
