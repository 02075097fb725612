// The physics description of a vehicle kind (VehicleDesc, filled from its
// set-up file), the wheel record it shares with the live vehicle controller
// (WheelDesc) and the control record the driver fills each frame.
#pragma once

#include "physics/collision/pholmmaths.h"
#include "physics/dynamics/contactjoint.h"

#include "davade/qomath/qotypes.h"

#include <cstdint>

class ContactJoint;
class Entity;
class poVehicle;
struct PholmGeomList;
struct PholmRayHit;

constexpr int32_t kVehicleMaxWheels = 16;

// WheelDesc::flags.
enum : uint8_t {
    kWheelInUse = 0x01,
    kWheelDriven = 0x02,
    kWheelUnloaded = 0x04,
};

// One wheel: its rest place and tuning from the set-up, and while it belongs
// to a built controller its contact, suspension and tyre state.
struct alignas(16) WheelDesc {
    // Every field at its default (the table's values; the matrix identity).
    WheelDesc();

    // The per-step work of a wheel in use: drive and brake, suspension,
    // tyre, spin and air timer. The shape list (null: the world) is what the
    // ground query tests.
    void Step(PholmGeomList* shapeList);
    // The ground query from start along down, the length's reach, with the
    // wheel's radius; true on a hit with a fraction not below 0.
    bool QueryContact(const PholmVec& start, const PholmVec& down, float length,
                      PholmRayHit* result, float sphereRadius, PholmGeomList* shapeList);
    // The wheel at full extension, no load, no spin.
    void Reset();
    // While the body is out of the world: the suspension eases towards the
    // controller's rest compression (nothing when that is 0).
    void Relax();
    // out = a turn about x by the spin (spinAngle / radius radians), times
    // the wheel's matrix.
    static void SpinMatrix(const WheelDesc* wheel, QoMtx* out);
    // The wheel's matrix rebuilt from its steering angle and rest position
    // with the hub at `height` along the chassis up axis.
    static void PoseAtHeight(WheelDesc* wheel, float height);

    QoMtx matrix;
    PholmVec position;
    PholmVec contactPoint;
    PholmVec contactNormal;
    PholmVec smoothNormal;
    PholmVec hubWorld;
    PholmVec frictionImpulse;
    PholmVec hubLow;
    PholmVec slipVelocity;
    float radius;
    float steerFactor;
    float frictionStatic;
    float frictionKinetic;
    float steerAngle;
    float load;
    float smoothLoad;
    float spinAngle;
    float spinSpeed;
    float airTimer;
    float slipAmount;
    uint8_t surface;
    poVehicle* owner;
    PholmContactDrive jointData;  // normal, forward axis, limits, spin x dt
    float separation;             // the hub's height above the contact
    ContactJoint* joint;
    float shockTravel;
    float compression[2];  // this step's and last step's ratio
    float springRate;
    float dampingUp;
    float dampingDown;
    float suspensionLength;
    float maxLength;
    uint8_t flags;
    // The radius when a capsule wheel shape was first fitted (0 before).
    float firstRadius;
    // An object the game attaches to the wheel (null none); the controller
    // deletes it with its wheels.
    Entity* attached;
    // The user byte of the shape the wheel stands on: 0 without ground or on
    // another vehicle's body (1 marks ground deadly to wheels).
    uint8_t groundByte;
};

// A vehicle kind's physics: chassis tuning and up to 16 wheel slots.
struct alignas(16) VehicleDesc {
    VehicleDesc();
    // The defaults again (the wheel slots to their defaults, no wheels).
    void SetDefaults();

    QoMtx matrix;
    float bodySize[4];
    PholmVec centreOfMass;
    PholmVec axisScale;
    float mass;
    float wheelBase;
    float comOffset;
    float spawnOffset;
    float wheelTrack;
    float steerScaleSlow;
    float enginePower;
    float brakePower;
    float steerAngleFast;
    float reserved0;
    float reserved1;
    float aeroArea;
    float aeroDrag;
    float downforce;
    float flightControl;
    float restCompression;
    float topSpeed;
    float rollingResistance;
    int32_t kind;
    int32_t wheelCount;
    WheelDesc wheels[kVehicleMaxWheels];
};

// VehicleControl::flags.
enum : uint8_t {
    kVehicleControlValid = 0x01,
    kVehicleControlAccelerate = 0x02,
    kVehicleControlReverse = 0x04,
    kVehicleControlHandbrake = 0x08,
    kVehicleControlAutoDrive = 0x40,
};
// VehicleControl::flags2 (auto-drive).
enum : uint8_t {
    kVehicleAutoArrive = 0x01,
    kVehicleAutoStop = 0x04,
    kVehicleAutoFullGain = 0x08,
    kVehicleAutoSlowClose = 0x10,
    kVehicleAutoSlowApproach = 0x20,
};

// What the driver asks of the vehicle this frame; the dynamics read it and
// clear some of its bits.
struct VehicleControl {
    float steering = 0.0f;  // -1..1
    uint8_t flags = 0;
    uint8_t flags2 = 0;
    float powerScale = 1.0f;  // the engine force's scale
    PholmVec target = {0.0f, 0.0f, 0.0f, 1.0f};
    PholmVec nextPoint = {0.0f, 0.0f, 0.0f, 1.0f};
    float speedRequest = 0.0f;
    float speedScale = 1.0f;
    float throttleGain = 0.0f;
    float arrivalDistance = 0.0f;
};
