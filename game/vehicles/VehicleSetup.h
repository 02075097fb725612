// Vehicle set-up files: one text file per vehicle kind,
// "Stuff\Vehicles\Setups\<name>.txt", read through the keyword reader into a
// VehicleSetup record (its class, chassis physics, wheels, model parts,
// emitters, extra collision spheres and tuning values) and kept in the
// vehicle manager's cache by name until the level that read it is dropped.
// The record is read-only once loaded.
#pragma once

#include "game/vehicles/VehicleDesc.h"

#include "davade/qomath/qotypes.h"

#include <cstdint>

class cZuboVehicleManager;
struct QoFPar;

// Vehicle kinds of a set-up's VEHICLETYPE.
enum : int32_t {
    kVehicleTypeCar = 0,
    kVehicleTypeBoat = 1,
    kVehicleTypeBike = 2,
    kVehicleTypeAmphibious = 3,
    kVehicleTypeAircraft = 4,
    kVehicleTypeUnknown = 5,
};

constexpr int32_t kVehicleSetupParts = 8;
constexpr int32_t kVehicleSetupEmitters = 4;
constexpr int32_t kVehicleSetupShapes = 4;
constexpr int32_t kVehicleSetupCacheSize = 32;
constexpr int32_t kVehicleSetupNameChars = 63;

// The wheel values the next finished wheel block takes.
struct VehicleWheelParams {
    int32_t drive = 1;
    float steering = 1.0f;
    float radius = 0.5f;
    float frictionCs = 2.0f;
    float frictionCf = 1.75f;
    float shockTravel = 0.5f;
    float wheelParam = 0.5f;
    float dampingA = 0.5f;
    float dampingB = 0.25f;
    float springRate = 0.3f;
};

// A named model part of a vehicle (wheel, axle or shock absorber).
struct VehiclePart {
    QoMtx matrix;
    float travel = 0.8f;
    float radius = 1.0f;
    char special[64] = {};
    uint8_t flags = 0;  // bit 0: the wheel's particle effects are on
};

// VehicleEmitterDef::flags.
enum : uint8_t {
    kVehicleEmitterVelocityLinked = 0x01,
    kVehicleEmitterActive = 0x02,
    kVehicleEmitterFinite = 0x04,
    kVehicleEmitterWaterOnly = 0x08,
    kVehicleEmitterMoving = 0x10,
};

// A particle emitter of a vehicle.
struct VehicleEmitterDef {
    int32_t nameHash = 0;
    int8_t localPos[3] = {};      // metres x 32
    uint8_t orientation[3] = {};  // degrees x 256 / 360
    int8_t localVel[3] = {};
    uint8_t emitRateMin = 30;
    uint8_t emitRateMax = 30;
    int16_t effectIndex = -1;
    uint8_t effectKind = 0;  // bit 0: a part effect, else a particle type
    uint8_t flags = 0;

    // The local position in metres and the local velocity.
    QoVec LocalPosition() const;
    QoVec LocalVelocity() const;
};

struct alignas(16) VehicleSetup {
    // Every field at its default.
    VehicleSetup();
    // The set-up's defaults again (the name is kept).
    void Reset();

    char name[64];
    int32_t type;
    VehicleDesc desc;
    char physicsObjectName[64];
    VehicleWheelParams wheelParams;
    QoVec4 localPos;
    QoVec4 boostFxPos;
    QoVec4 throwPosFwd;
    QoVec4 throwPosRwd;
    float comOffset;
    float wheelBase;
    float wheelTrack;
    float chassisOffset;
    float jumpPower;
    float turnRate1, turnRate2;
    float turnRateScaleAI;
    float bikeLeanScale;
    float bikeLeanMaxLeft, bikeLeanMaxRight;
    float bikeMaxWheelie;
    float boatWaterLine;
    float boatWaterLineRise;
    float boatBuoyancyScale;
    float impactForceAbsorb, impactForcePunch;
    float maxVelocityLand;  // 0 when the file gives none
    float turnRate1Land, turnRate2Land;
    float fluidLatCd, fluidLongCd;
    float skidFxScale;
    int32_t damageClass;
    QoVec wheelOffset;
    float wheelScaleX;
    float wheelOrientation;
    uint16_t wheelLayerMask;
    uint16_t damageLayerMask1, damageLayerMask2, damageLayerMask3;
    int32_t wheelIndex;
    VehiclePart wheelParts[kVehicleSetupParts];
    VehiclePart axleParts[kVehicleSetupParts];
    VehiclePart shockParts[kVehicleSetupParts];
    int32_t emitterCount;
    VehicleEmitterDef emitters[kVehicleSetupEmitters];
    int32_t shapeCount;
    QoVec4 shapes[kVehicleSetupShapes];  // x, y, z, radius
    uint32_t shapeFlags[kVehicleSetupShapes];
    uint8_t bikeLeanRate;
};

// 0 to 4 for CAR, BOAT, BIKE, AMPHIBIOUS and AIRCRAFT (any case), else 5.
int32_t VehicleType_FromName(const char* word);

// The cached set-up of that name (any case), else the file read into a new
// cached record. Null when the name is empty or too long for the file name,
// the file cannot be opened, no block can be had or the cache is full.
VehicleSetup* VehicleSetups_Load(const char* name);
// The cached set-up of that name, or null.
VehicleSetup* VehicleSetups_Find(const char* name);
// VehicleSetups_Load while the vehicle manager exists (the level option that
// pre-caches a set-up); null otherwise.
VehicleSetup* VehicleSetups_CacheByName(const char* name);
// Frees every cached set-up and empties the cache: 32 null pointers, 32
// world bytes 255, count 0.
void VehicleSetups_Clear();
// The same for a given manager's cache (null does nothing).
void VehicleSetups_ClearCache(cZuboVehicleManager* manager);
