/*
 * Builds, places and takes apart the physics side of a game vehicle; the driving and per-wheel
 * stepping are called from here but defined elsewhere. Build copies the description's values into
 * the controller, makes the wheels, calls Place to set the body down through FitToGround, then
 * adds poses and joints and registers with the world. Destroy reverses that, and acts only while
 * kVehicleBuilt is set. Wheels and poses come from the game pool, while contact joints use plain
 * new and delete. Once Build succeeds the controller owns the body entity and deletes it in
 * Destroy.
 */
#include "game/vehicles/VehicleController.h"

#include "davade/pc/qoreport.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "game/framework/GameHelpers.h"
#include "physics/collision/geom.h"
#include "physics/collision/geomlist.h"
#include "physics/dynamics/contactjoint.h"
#include "physics/dynamics/pholmworld.h"
#include "physics/dynamics/rigidbody.h"

#include <cmath>
#include <new>

namespace {

const QoMtx kVehicleControllerIdentity = {{{1.0f, 0.0f, 0.0f, 0.0f},
                                           {0.0f, 1.0f, 0.0f, 0.0f},
                                           {0.0f, 0.0f, 1.0f, 0.0f},
                                           {0.0f, 0.0f, 0.0f, 1.0f}}};

// Blocks of the controller's wheels and poses: the game pool, 16-byte
// aligned; null when there is none or it is full.
void* VehicleControllerAlloc(size_t bytes) {
    return Game_Pool ? Game_Pool->AllocMem(int32_t(bytes), 16) : nullptr;
}
// The pool is told the size again on release, so callers must pass the same byte count they
// allocated with.
void VehicleControllerFree(void* block, size_t bytes) {
    if (block && Game_Pool)
        Game_Pool->FreeMem(block, int32_t(bytes));
}

// Counts at least one pose, so a vehicle with 0 wheels still gets a real block; Build takes a null
// pose pointer as a failed allocation. 0 wheels gives room for 1 pose, 4 wheels for 4.
size_t VehicleControllerPoseBytes(int32_t count) {
    return sizeof(VehicleWheelPose) * size_t(count > 0 ? count : 1);
}

// Every wheel with its contact joint, and the poses, given back.
void VehicleControllerFreeWheels(poVehicle* v) {
    // Walks all 16 slots rather than wheelCount, because a build that stopped halfway leaves later
    // slots null. Taking each slot by reference lets the loop null it.
    for (WheelDesc*& w : v->wheels) {
        if (!w)
            continue;
        delete w->joint;
        // The wheel was placement-constructed in a pool block, so its destructor is called by hand
        // before the block goes back; delete would be wrong here.
        w->~WheelDesc();
        VehicleControllerFree(w, sizeof(WheelDesc));
        w = nullptr;
    }
    // The block's size is worked out from poseCount, so this must run before the count is zeroed.
    VehicleControllerFree(v->wheelPoses, VehicleControllerPoseBytes(v->poseCount));
    v->wheelPoses = nullptr;
    v->poseCount = 0;
    v->wheelCount = 0;
}

}  // namespace

// The kind check is what makes the downcast valid. The link it follows is set at the end of a
// successful Build and cleared in Destroy.
poVehicle* Entity_GameVehicle(const Entity* entity) {
    Controller* c = entity ? entity->ownerController : nullptr;
    return c && c->GetKind() == kPholmControllerGameVehicle ? static_cast<poVehicle*>(c) : nullptr;
}

// Sets up what Reset leaves alone: the pointers, wheel slots, counts and game data. Both flag
// bytes need a value before Reset runs, since Reset masks them instead of assigning them.
poVehicle::poVehicle() {
    gameData = VehicleGameData{};
    poseCount = 0;
    wheelPoses = nullptr;
    wheelPosesReady = 0;
    flags = 0;
    flags2 = kVehicleControllerFlag;
    for (WheelDesc*& w : wheels)
        w = nullptr;
    wheelCount = 0;
    body = nullptr;
    entity = nullptr;
    world = nullptr;
    shapeList = nullptr;
    Reset();
}

poVehicle::~poVehicle() { Destroy(); }

// Returns tuning and drive state to defaults without freeing or forgetting wheels, poses, body or
// world.
void poVehicle::Reset() {
    bodyMatrix = kVehicleControllerIdentity;
    poseMatrix = kVehicleControllerIdentity;
    bodySize = {2.0f, 1.0f, 4.0f, 1.0f};
    centreOfMass = savedCentreOfMass = {0.0f, 0.0f, 0.0f, 1.0f};
    velocity = stuckPosition = {0.0f, 0.0f, 0.0f, 1.0f};
    axisScale = savedBodySize = {1.0f, 1.0f, 1.0f, 1.0f};
    halfExtents = {0.0f, 0.0f, 0.0f, 1.0f};
    dt = 1.0f / 30.0f;
    mass = 100.0f;
    invMass = 0.01f;
    wheelBase = wheelTrack = 0.0f;
    enginePower = 1000.0f;
    brakePower = 500.0f;
    steerScaleSlow = steerAngleFast = 0.0f;
    aeroArea = aeroDrag = downforce = 0.0f;
    steerLag = steer = 0.0f;
    maxSteerAngle = 45.0f;
    steerAngle = 0.0f;
    steerSpeed = 1.0f;
    throttle = speed = absForwardSpeed = forwardSpeed = topSpeed = speedFactor = 0.0f;
    comOffset = spawnOffset = flightControl = 0.0f;
    smoothAirborne = airborne = landTimer = skid = driveLossTime = 0.0f;
    powerScale = 1.0f;
    autoTargetSpeed = reverseProgress = reverseTimer = stuckAmount = stuckSide = 0.0f;
    throttleHold = scrub = restCompression = steerOverride = 0.0f;
    rollingResistance = 10.0f;
    airTime = 0.0f;
    reverseState = turnRequest = 0;
    towTarget = nullptr;
    input = nullptr;
    entityKind = 0;
    kind = 0;
    collisionLayer = 11;
    // 0x64 keeps kVehicleNoAirRighting, kVehicleBuildMark and bit 0x04, and drops kVehicleBuilt,
    // which is why Build sets that bit only after calling Reset.
    flags = uint8_t(flags & 0x64);
    // 0x44 keeps the enabled bit, kVehicleControllerFlag, and bit 0x04. kVehicleWheelsUpdated
    // goes, so Update does nothing until that bit is set again.
    flags2 = uint8_t(flags2 & 0x44);
}

void poVehicle::SetEnabled(bool on) {
    flags2 = uint8_t(on ? (flags2 | kVehicleControllerFlag) : (flags2 & ~kVehicleControllerFlag));
}

bool poVehicle::InWorld() const { return entity && entity->world; }

// A body already in a world is left there, but the joints are added on every call. The
// controller's own world member is not changed.
void poVehicle::AddToWorld(PholmWorld* w) {
    if (!entity || !w)
        return;
    if (!entity->world)
        w->AddEntity(entity);
    for (int32_t i = 0; i < wheelCount; ++i)
        if (wheels[i] && wheels[i]->joint)
            w->AddJoint(wheels[i]->joint);
}

void poVehicle::RemoveFromWorld(PholmWorld* w) {
    if (!entity || !w)
        return;
    // The joints first: taking the body out deletes the joints it still has.
    for (int32_t i = 0; i < wheelCount; ++i)
        if (wheels[i] && wheels[i]->joint)
            w->RemoveJoint(wheels[i]->joint);
    if (entity->world == w)
        w->RemoveEntity(entity);
}

void poVehicle::GetMatrix(QoMtx* out) const {
    if (out && entity)
        *out = entity->GetMatrix();
}

// Despite the name this gives a size, measured once at the end of Build; the vehicle's place is in
// the last row of GetMatrix. A null out is simply returned.
PholmVec* poVehicle::GetPosition(PholmVec* out) {
    if (out)
        *out = halfExtents;
    return out;
}

void poVehicle::Update(PholmWorld*, float stepTime) {
    if (!InWorld() || !(flags2 & kVehicleWheelsUpdated))
        return;
    // StepBody takes no time argument, so the step length reaches it through dt.
    dt = stepTime;
    StepBody();
}

bool poVehicle::Build(PholmWorld* w, Entity* bodyEntity, const VehicleDesc* desc,
                      const VehicleDesc* placeDesc) {
    if (flags & kVehicleBuilt)
        return true;
    PholmDynamics* dynamics = PholmEntity_GetDynamics(bodyEntity);
    // Zero wheels are accepted, more than kVehicleMaxWheels are not. The mass test also guards the
    // division by the body's mass further down.
    if (!w || !dynamics || !desc || desc->wheelCount < 0 || desc->wheelCount > kVehicleMaxWheels ||
        dynamics->GetMass() <= 0.0f) {
        QoWarning("poVehicle::Build: no world, no simulated body or no usable description");
        return false;
    }
    // The suspension curves (nothing when they are up to date).
    SuspensionCurves_Update();
    dt = 1.0f / 30.0f;
    Reset();
    flags |= kVehicleBuilt;
    world = w;

    wheelTrack = desc->wheelTrack;
    wheelBase = desc->wheelBase;
    mass = desc->mass;
    invMass = mass > 0.0f ? 1.0f / mass : 0.0f;
    bodySize = {desc->bodySize[0], desc->bodySize[1], desc->bodySize[2], desc->bodySize[3]};
    centreOfMass = savedCentreOfMass = desc->centreOfMass;
    enginePower = desc->enginePower;
    brakePower = desc->brakePower;
    steerScaleSlow = desc->steerScaleSlow;
    steerAngleFast = desc->steerAngleFast;
    aeroArea = desc->aeroArea;
    downforce = desc->downforce;
    aeroDrag = desc->aeroDrag;
    flightControl = desc->flightControl;
    axisScale = desc->axisScale;
    restCompression = desc->restCompression;
    topSpeed = desc->topSpeed;
    comOffset = desc->comOffset;
    rollingResistance = desc->rollingResistance;
    kind = desc->kind;
    spawnOffset = desc->spawnOffset;
    flags |= kVehicleBuilt | kVehicleBuildMark;

    // The body.
    mass = dynamics->GetMass();
    // The body's own mass replaces the description's from here on, so the two cannot disagree
    // while driving.
    invMass = 1.0f / mass;
    body = dynamics;
    entity = bodyEntity;
    entityKind = 2;
    savedBodySize = bodySize;
    dynamics->flags = uint8_t(dynamics->flags & ~kPholmDynamicsDamping);
    // Only the group bits of the layer are replaced, with those of collisionLayer (11 after
    // Reset); the other bits stay as the body had them.
    entity->SetLayer(uint8_t((entity->GetLayer() & ~kPholmLayerGroupMask) |
                             (collisionLayer & kPholmLayerGroupMask)));

    // The wheels: a failed block undoes the whole build.
    wheelCount = uint16_t(desc->wheelCount);
    bool ok = true;
    for (int32_t i = 0; i < wheelCount && ok; ++i) {
        void* block = VehicleControllerAlloc(sizeof(WheelDesc));
        if (!block) {
            ok = false;
            break;
        }
        WheelDesc* wheel = new (block) WheelDesc();
        *wheel = desc->wheels[i];
        // The copy above also brought over the description's pointers. They are cleared because
        // this controller deletes its wheels' joints and attached objects, and must not delete
        // ones it was not given.
        wheel->joint = nullptr;
        wheel->attached = nullptr;
        wheel->owner = this;
        wheels[i] = wheel;
    }
    if (ok) {
        // Placing needs the world, the entity and the finished wheels, but neither poses nor
        // joints, so it can come before both.
        Place(placeDesc ? placeDesc : desc);
        poseCount = wheelCount;
        void* poses = VehicleControllerAlloc(VehicleControllerPoseBytes(poseCount));
        wheelPoses = poses ? new (poses) VehicleWheelPose[poseCount > 0 ? poseCount : 1] : nullptr;
        ok = wheelPoses != nullptr;
    }
    for (int32_t i = 0; i < wheelCount && ok; ++i) {
        ContactJoint* joint = new ContactJoint(entity, nullptr, 0.5f, 0);
        if (!joint) {
            ok = false;
            break;
        }
        joint->active = 0;
        wheels[i]->joint = joint;
    }
    if (!ok) {
        QoError("poVehicle::Build: no memory for the vehicle's wheels");
        // With the bit cleared a later Destroy does nothing, so the body stays with the caller
        // after a failed build.
        flags = uint8_t(flags & ~kVehicleBuilt);
        VehicleControllerFreeWheels(this);
        entity = nullptr;
        body = nullptr;
        world = nullptr;
        return false;
    }

    // From here the entity leads back to this controller, and Destroy will delete it.
    entity->ownerController = this;
    if (!entity->world)
        world->AddEntity(entity);
    world->AddController(this);

    // The half extents of the body's box in its own axes.
    const QoMtx placed = entity->GetMatrix();
    // Bounds are taken with the body at identity because a turned body would give a larger box.
    // Corners (-1, -0.5, -2) and (1, 0.5, 2) give half extents (1, 0.5, 2). The real matrix is put
    // back straight after.
    entity->SetMatrix(kVehicleControllerIdentity);
    PholmVec lo, hi;
    entity->GetBounds(&lo, &hi);
    entity->SetMatrix(placed);
    halfExtents = {std::fabs(hi.x - lo.x) * 0.5f, std::fabs(hi.y - lo.y) * 0.5f,
                   std::fabs(hi.z - lo.z) * 0.5f, 1.0f};
    return true;
}

// Can be called again on a built vehicle to move it: drive state, wheel spin and body velocity are
// cleared, while tuning values stay.
void poVehicle::Place(const VehicleDesc* desc) {
    if (!desc || !entity)
        return;
    flags = uint8_t(flags & ~kVehicleReversing);
    reverseTimer = reverseProgress = autoTargetSpeed = stuckAmount = stuckSide = 0.0f;
    reverseState = 0;
    steerLag = steer = steerAngle = throttle = 0.0f;
    flags2 |= kVehicleParked;
    savedCentreOfMass = centreOfMass;
    powerScale = 1.0f;
    float largest = 0.0f;
    for (int32_t i = 0; i < wheelCount; ++i) {
        WheelDesc* w = wheels[i];
        w->steerAngle = w->spinSpeed = w->spinAngle = w->load = 0.0f;
        w->frictionImpulse = {0.0f, 0.0f, 0.0f, 1.0f};
        largest = std::fmax(largest, w->radius);
    }
    QoMtx m = FitToGround(desc->matrix);
    // A spawnOffset of 0 means "derive it": with a largest wheel radius of 0.5 the body is raised
    // 0.7. The lift follows the fitted up axis, so on a slope it moves away from the surface, not
    // straight up.
    const float lift = spawnOffset != 0.0f ? spawnOffset : largest + 0.2f;
    for (int k = 0; k < 3; ++k)
        m.m[3][k] += m.m[1][k] * lift;
    entity->SetMatrix(m);
    if (body) {
        body->linearVelocity = {0.0f, 0.0f, 0.0f, 1.0f};
        body->angularVelocity = {0.0f, 0.0f, 0.0f, 1.0f};
    }
    if (entity->kind == kPholmEntityRigidBody)
        static_cast<RigidBody*>(entity)->SyncDynamics();
    entity->Wake();
    for (int32_t i = 0; i < wheelCount; ++i)
        wheels[i]->Reset();
    // This and the loop below have the same effect as LoseDrive(0.5f).
    driveLossTime = 0.5f;
    for (int32_t i = 0; i < wheelCount; ++i)
        wheels[i]->load = wheels[i]->smoothLoad = 0.0f;
}

// Sweeps up to find headroom, then down under the wheels, and builds a rotation from the ground
// points. Returns the given matrix unchanged if there is nothing to test with, a wheel finds no
// ground, or the fit is degenerate.
QoMtx poVehicle::FitToGround(const QoMtx& m) {
    if (!world || !entity || wheelCount == 0)
        return m;
    // Up from the matrix's place: the room there is.
    PholmVec pos = PholmMtxOrigin(m);
    PholmSphereQuery up;
    up.Init(pos, {0.0f, 1.0f, 0.0f, 0.0f}, 0.1f);
    up.skipBody = entity;
    PholmRayHit hit = {};
    hit.distance = 1.0f;
    float h = 1.0f;
    // The sweep is 1 unit long, so the hit fraction is also the height gained. Under a low ceiling
    // the downward sweeps therefore start below it, not above.
    if (world->SweepCast(up, &hit)) {
        h = hit.distance;
        pos = PholmPoint(pos.x, pos.y + h, pos.z);
    } else {
        pos.y += 1.0f;
    }
    QoMtx at = m;
    at.m[3][0] = pos.x;
    at.m[3][1] = pos.y;
    at.m[3][2] = pos.z;
    // Down under each of the first four wheels.
    const int32_t n = wheelCount < 4 ? wheelCount : 4;
    PholmVec p[4];
    float sum = 0.0f;
    for (int32_t i = 0; i < n; ++i) {
        const WheelDesc* w = wheels[i];
        const PholmVec start = PholmMtxPlace(PholmPoint(w->position.x, 0.0f, w->position.z), at);
        PholmSphereQuery down;
        // The sweep length includes h, so it reaches 5 units below the given height along the
        // wheel's line however much headroom was found.
        down.Init(start, {0.0f, -(h + 5.0f), 0.0f, 0.0f}, w->radius);
        down.skipBody = entity;
        PholmRayHit g = {};
        g.distance = 1.0f;
        if (!world->SweepCast(down, &g) || g.distance < 0.0f)
            return m;
        // The fraction gives the sphere's centre at the hit; taking off the radius gives the
        // ground. With start.y 11, h 1, fraction 0.5 and radius 0.5 that is 11 - 3 - 0.5 = 7.5.
        p[i] = PholmPoint(start.x, start.y - (h + 5.0f) * g.distance - w->radius, start.z);
        sum += p[i].y;
    }
    PholmVec side = PholmMtxRow(m, 0), forward = PholmMtxRow(m, 2), upAxis = {0, 1, 0, 0};
    bool turn = true;
    // Two points leave roll open, so world up settles it: the vehicle pitches with the slope from
    // wheel 1 to wheel 0 but does not lean.
    if (n == 2) {
        forward = PholmVecSub3(p[0], p[1]);
        upAxis = PholmPoint(0.0f, 1.0f, 0.0f);
        side = PholmVecCross3(upAxis, forward);
        turn = false;
    } else if (n == 3) {
        // Tells the three-wheel layouts apart by the signs of z. Wheels 0 and 1 at 1.2 and -1.0
        // differ, so wheel 0 stands alone opposite the pair 1 and 2; with equal signs 0 and 1 are
        // the pair and 2 stands alone.
        const bool across = (wheels[0]->position.z < 0.0f) != (wheels[1]->position.z < 0.0f);
        if (across) {
            side = PholmVecSub3(p[2], p[1]);
            forward =
                PholmVecSub3(p[0], PholmPoint((p[1].x + p[2].x) * 0.5f, (p[1].y + p[2].y) * 0.5f,
                                              (p[1].z + p[2].z) * 0.5f));
        } else {
            side = PholmVecSub3(p[1], p[0]);
            forward = PholmVecSub3(PholmPoint((p[0].x + p[1].x) * 0.5f, (p[0].y + p[1].y) * 0.5f,
                                              (p[0].z + p[1].z) * 0.5f),
                                   p[2]);
        }
        upAxis = PholmVecCross3(forward, side);
    } else if (n == 4) {
        // Relies on wheel order: 0 to 1 runs across the vehicle and 2 to 0 runs forward. Wheel 3
        // affects only the mean height.
        side = PholmVecSub3(p[1], p[0]);
        forward = PholmVecSub3(p[0], p[2]);
        upAxis = PholmVecCross3(forward, side);
    } else {
        turn = false;
    }
    (void)turn;
    QoMtx out = m;
    // Only the height moves, to the mean of the ground points; x and z stay as given.
    out.m[3][1] = sum / float(n);
    // One point gives no direction at all, so the rotation becomes identity and the given heading
    // is dropped.
    if (n == 1) {
        out.m[0][0] = 1.0f, out.m[0][1] = 0.0f, out.m[0][2] = 0.0f;
        out.m[1][0] = 0.0f, out.m[1][1] = 1.0f, out.m[1][2] = 0.0f;
        out.m[2][0] = 0.0f, out.m[2][1] = 0.0f, out.m[2][2] = 1.0f;
        return out;
    }
    side = PholmVecUnit3(side);
    // The measured side and forward need not be at right angles, so side is kept and the other two
    // axes are rebuilt from it by cross products.
    forward = PholmVecUnit3(PholmVecCross3(side, upAxis));
    upAxis = PholmVecCross3(forward, side);
    // A degenerate fit (wheels on one point) keeps the given rotation.
    if (PholmVecDot3(side, side) < 0.5f || PholmVecDot3(forward, forward) < 0.5f)
        return m;
    const PholmVec rows[3] = {side, upAxis, forward};
    for (int r = 0; r < 3; ++r) {
        out.m[r][0] = rows[r].x;
        out.m[r][1] = rows[r].y;
        out.m[r][2] = rows[r].z;
        out.m[r][3] = 0.0f;
    }
    return out;
}

void poVehicle::Destroy() {
    if (!(flags & kVehicleBuilt))
        return;
    // Cleared first, so a second call, such as the destructor's after an explicit Destroy, returns
    // at once.
    flags = uint8_t(flags & ~kVehicleBuilt);
    if (world)
        world->RemoveController(this);
    if (entity && entity->world)
        RemoveFromWorld(entity->world);
    // The attached objects are reachable only through the wheels, so they go before the wheels are
    // freed. The joints have left the world by now, before they are deleted with the wheels.
    FreeWheelParts();
    VehicleControllerFreeWheels(this);
    if (entity)
        entity->ownerController = nullptr;
    delete entity;
    entity = nullptr;
    body = nullptr;
    world = nullptr;
}

int32_t poVehicle::LoseDrive(float seconds) {
    driveLossTime = seconds;
    for (int32_t i = 0; i < wheelCount; ++i)
        wheels[i]->load = wheels[i]->smoothLoad = 0.0f;
    return wheelCount;
}

void poVehicle::FreeWheelParts() {
    for (int32_t i = 0; i < wheelCount; ++i) {
        if (!wheels[i] || !wheels[i]->attached)
            continue;
        Entity* part = wheels[i]->attached;
        // The slot is emptied before the object is deleted, so the wheel never holds a dangling
        // pointer.
        wheels[i]->attached = nullptr;
        if (part->world)
            part->world->RemoveEntity(part);
        delete part;
    }
}

// Objects already in a world are skipped, so repeated calls do not add them twice. The wheels keep
// their pointers, and FreeWheelParts still deletes the objects later.
void poVehicle::PassWheelPartsToWorld() {
    for (int32_t i = 0; i < wheelCount; ++i)
        if (world && wheels[i] && wheels[i]->attached && !wheels[i]->attached->world)
            world->AddEntity(wheels[i]->attached);
}
