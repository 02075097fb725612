// poVehicle: the physics side of one game vehicle. A body assembly
// (Controller) that owns the chassis body, its wheels (each found on the
// ground by a query, carried on a progressive spring and gripping through a
// slip tyre model with one contact joint) and every tuning value of the
// drive. The game builds it from a set-up's description, places it, and
// hands it each frame the frame time and the driver's control record
// (UpdateFrame); the physics world runs its wheels again in every step
// (Controller::Update).
#pragma once

#include "game/vehicles/VehicleDesc.h"
#include "physics/dynamics/controller.h"

#include <cstdint>

class Entity;
class PholmWorld;
struct GameObject;
struct PholmDynamics;

// poVehicle::flags.
enum : uint8_t {
    kVehicleBuilt = 0x01,
    kVehicleHasInput = 0x02,
    kVehicleReversing = 0x10,
    kVehicleNoAirRighting = 0x20,
    kVehicleBuildMark = 0x40,
    kVehicleNoBackSpin = 0x80,
};
// poVehicle::flags2.
enum : uint8_t {
    kVehicleWheelsUpdated = 0x02,
    kVehicleWasLight = 0x08,
    kVehicleAllLight = 0x10,
    kVehicleControllerFlag = 0x40,
    kVehicleParked = 0x80,
};

// One wheel's pose for drawing and the wheel effects, filled once a frame.
struct VehicleWheelPose {
    QoMtx matrix;  // world
    QoMtx local;
    QoVec4 contactPoint;
    QoVec4 frictionImpulse;
    float frictionLength;
    float compressionChange;
    int32_t surface;
};

// The game vehicle code's own part of the controller.
struct VehicleGameData {
    GameObject* character = nullptr;  // the vehicle's character, null none
};

class alignas(16) poVehicle : public Controller {
public:
    poVehicle();
    // Undoes the build.
    ~poVehicle() override;

    // ---- The controller's operations ----------------------------------------
    // The body when it is in no world, then every wheel's contact joint.
    void AddToWorld(PholmWorld* w) override;
    // The wheel joints, then the body.
    void RemoveFromWorld(PholmWorld* w) override;
    void GetMatrix(QoMtx* out) const override;
    // The half extents.
    PholmVec* GetPosition(PholmVec* out) override;
    int GetKind() const override { return kPholmControllerGameVehicle; }
    const char* GetName() const override { return "poVehicle"; }
    // The per-step wheel update while the body is in a world and this
    // frame's wheels have been updated.
    void Update(PholmWorld* w, float stepTime) override;
    bool IsEnabled() const override { return (flags2 & kVehicleControllerFlag) != 0; }
    void SetEnabled(bool on) override;

    // ---- Build and placement ---------------------------------------------------
    // Every tuning value and state to its default.
    void Reset();
    // Builds the controller once on the world, the body entity (a rigid body
    // with a dynamics record) and the description, places it at placeDesc's
    // matrix (null: desc's) and lists it with the world's controllers. False,
    // with everything undone, when the body is unusable or a block cannot be
    // had; a second call on a built controller does nothing and answers true.
    bool Build(PholmWorld* w, Entity* body, const VehicleDesc* desc, const VehicleDesc* placeDesc);
    // Puts the vehicle on the ground at the description's matrix, at rest.
    void Place(const VehicleDesc* desc);
    // The matrix turned and lowered onto the ground under the wheels.
    QoMtx FitToGround(const QoMtx& m);
    // Undoes the build (only when built): out of the world, joints, wheels
    // and poses freed, the body deleted.
    void Destroy();
    // The tyres take up load slowly for the seconds; every wheel unloaded.
    // Returns the wheel count.
    int32_t LoseDrive(float seconds);
    // Deletes the object attached to each wheel.
    void FreeWheelParts();
    // Adds the object attached to each wheel to the vehicle's world.
    void PassWheelPartsToWorld();

    // ---- Dynamics ----------------------------------------------------------------
    // One game frame: controls into steering, throttle and body forces, and
    // the wheels stepped.
    void UpdateFrame(float frameTime, VehicleControl* control);
    // The per-step body work: air steering, drag, downforce, the wheels.
    void StepBody();
    // One frame of driving to the control record's target.
    void AutoDrive();
    // Keeps the wheel shapes of a compound chassis at their wheels.
    void UpdateWheelShapes();
    // The frame's slip velocities of the wheels.
    void UpdateSlip();

    bool InWorld() const;

    QoMtx bodyMatrix;
    PholmVec bodySize;
    PholmVec centreOfMass;
    PholmVec savedCentreOfMass;
    PholmVec velocity;
    PholmVec stuckPosition;
    PholmVec axisScale;
    PholmVec halfExtents;
    float dt;
    float mass, invMass;
    float wheelBase, wheelTrack;
    float enginePower, brakePower;
    float steerScaleSlow, steerAngleFast;
    float aeroArea, aeroDrag, downforce;
    float steerLag;
    float steer;
    float maxSteerAngle;
    float steerAngle;
    float steerSpeed;
    float throttle;
    float speed;
    float absForwardSpeed, forwardSpeed;
    float topSpeed;
    float speedFactor;
    float comOffset, spawnOffset;
    float flightControl;
    float smoothAirborne;
    float airborne;
    float landTimer;
    float skid;
    float driveLossTime;
    float powerScale;
    float autoTargetSpeed;
    float reverseProgress;
    float reverseTimer;
    float stuckAmount, stuckSide;
    float throttleHold;
    float scrub;
    float restCompression;
    float steerOverride;
    float rollingResistance;
    float airTime;
    uint16_t wheelCount;
    int16_t reverseState;
    int16_t turnRequest;
    WheelDesc* wheels[kVehicleMaxWheels];
    PholmDynamics* body;
    poVehicle* towTarget;
    VehicleControl* input;
    PholmWorld* world;
    Entity* entity;
    int32_t entityKind;
    PholmVec savedBodySize;
    VehicleGameData gameData;
    int32_t kind;
    QoMtx poseMatrix;
    int32_t poseCount;
    VehicleWheelPose* wheelPoses;
    uint8_t wheelPosesReady;
    int16_t collisionLayer;
    uint8_t flags;
    uint8_t flags2;
    PholmGeomList* shapeList;  // the shapes gathered for this step's wheels
};

// The game vehicle the entity belongs to (its controller is of kind 6);
// null for none or a null entity.
poVehicle* Entity_GameVehicle(const Entity* entity);

// The suspension curves: spring entry i = scale (0.1 i)^exponent, damper
// entry i = scale (1 - (0.1 i)^exponent), for i = 0 to 9.
struct SuspensionCurves {
    float springExponent = 2.5f;
    float springScale = 1.0f;
    float damperExponent = 2.5f;
    float damperScale = 2.0f;
};
extern SuspensionCurves Suspension_Curves;
// Recomputes a curve whose exponent changed since its last computation (the
// first call computes both). Returns how many curves were computed.
int32_t SuspensionCurves_Update();
// The spring and damper forces at compression ratio x (0..1).
void SuspensionCurves_Sample(float x, float* spring, float* damper);
// The 24 floats the sample reads: the two scales, the spring and damper
// curves and the two constants after them.
const float* SuspensionCurves_Block();
void SuspensionCurvesResetForTests();
