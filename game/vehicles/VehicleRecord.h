// The run-time record of one vehicle: a character of the level bound to a
// physics vehicle (poVehicle). The vehicle manager (game/flow/VehicleManager.h)
// holds 32 of them; a record is made for a vehicle character by
// cZuboVehicleManager::CreateVehicle and lives until it is destroyed or
// marked for removal.
#pragma once

#include "davade/qo3d/qonamedinst.h"
#include "davade/qomath/qotypes.h"
#include "game/vehicles/VehicleDesc.h"
#include "game/vehicles/VehicleSetup.h"

#include <cstdint>

class cZuboVehicleManager;
class Entity;
class poVehicle;
struct GameObject;
struct QoSceneSpline;

constexpr int32_t kVehicleRecordNameChars = 63;
constexpr int32_t kVehicleRecordParts = 8;
constexpr int32_t kVehicleRecordShapes = 4;
constexpr int32_t kVehicleRecordEmitters = 4;
constexpr int32_t kVehicleRecordPowerUps = 4;
constexpr int32_t kVehicleRecordContacts = 8;
constexpr int32_t kVehicleRecordSounds = 14;

// VehicleRecord::state.
enum : uint8_t {
    kVehicleStateInUse = 0x01,
    kVehicleStateWasInUse = 0x02,
    kVehicleStateFrozen = 0x04,
    kVehicleStatePlayerMade = 0x08,
    kVehicleStatePlayerControlled = 0x20,
    kVehicleStateWasPlayerControlled = 0x40,
    kVehicleStateRemove = 0x80,
};
// VehicleRecord::flags2.
enum : uint8_t {
    kVehicleFlags2JumpNotGranted = 0x01,
    kVehicleFlags2WasAirborne = 0x02,
    kVehicleFlags2Airborne = 0x04,
    kVehicleFlags2Respawnable = 0x08,
    kVehicleFlags2InWater = 0x10,
    kVehicleFlags2OnCurrent = 0x20,
    kVehicleFlags2Boost = 0x40,
    kVehicleFlags2WasBoost = 0x80,
};
// VehicleRecord::flags3.
enum : uint8_t {
    kVehicleFlags3Held = 0x01,
    kVehicleFlags3TurningAround = 0x08,
    kVehicleFlags3Crashed = 0x10,
    kVehicleFlags3ArmourSparkle = 0x20,
    kVehicleFlags3LandingFx = 0x40,
    kVehicleFlags3WheelFx = 0x80,
};
// VehicleRecord::flags4.
enum : uint8_t {
    kVehicleFlags4WasWheelFx = 0x01,
    kVehicleFlags4Submerged = 0x02,
    kVehicleFlags4WasSubmerged = 0x04,
    kVehicleFlags4Jumped = 0x08,
    kVehicleFlags4NoPhysics = 0x10,
    kVehicleFlags4ResetInstant = 0x20,  // the running reset finishes by a warp
};
// The vehicle bits of a vehicle character's status byte.
enum : uint8_t {
    kCharStatusKeepSpawnFlagOff = 0x01,
    kCharStatusRiderPowerUp = 0x10,
    kCharStatusMarked = 0x20,
};
// VehiclePartState::flags.
enum : uint32_t {
    kVehiclePartShown = 0x01,
    kVehiclePartWheelFx = 0x02,
};

// A drawn part around a wheel (wheel, shock or axle).
struct VehiclePartState {
    QoMtx matrix;
    float travel = 0.0f;
    float radius = 0.0f;
    QoHSpecial special = {};
    uint32_t flags = 0;
};

// A power-up slot: 0 none, 1 jump, 2 speed boost, 3 rider shield.
struct PowerUpSlot {
    int32_t kind = 0;
    float timeLeft = 0.0f;
    float duration = 0.0f;
    float factor = 0.0f;
    uint8_t uses = 0;
    uint8_t flags = 0;  // bit 0 enabled
};

// One wheel of a pose sample.
struct VehiclePoseWheel {
    float height;  // the wheel centre along the chassis up axis
    float spinSpeed;
    float spinAngle;
    float steerAngle;  // degrees
    float targetSteer;
};

// The pose written every frame, or read back when the vehicle is played.
struct VehiclePoseSample {
    QoVec4 position;
    int32_t angles[3];        // 16-bit angles
    int32_t targetAngles[3];  // 16-bit angles
    VehiclePoseWheel wheels[kVehicleRecordParts];
    uint8_t wheelCount;
};

// A contact of the frame, seen from the vehicle: its own body first.
struct VehicleContact {
    QoVec4 point;
    // The contact's direction from this vehicle towards the other body: the
    // line of the two centres when both bodies move.
    QoVec4 normal;
    QoVec4 relVelocity;  // own body's velocity at the point minus the other's
    QoVec4 ownCentre;
    QoVec4 otherCentre;
    Entity* ownBody;
    Entity* otherBody;   // may be the level's
    float closingSpeed;  // relVelocity . normal, positive when closing
    float contactValue;
    uint8_t ownShapeByte;
    uint8_t otherShapeByte;
};

struct alignas(16) VehicleRecord {
    // Vehicle_Clear.
    VehicleRecord();
    VehicleRecord(const VehicleRecord&) = delete;
    VehicleRecord& operator=(const VehicleRecord&) = delete;

    float steerInput;
    float throttleInput;
    uint8_t inputBits;
    VehicleControl driveCommand;
    int32_t vehicleType;
    QoMtx poseMatrix;
    QoMtx holdMatrix;
    QoMtx resetMatrix;
    QoVec4 damagePuffPos;
    QoVec4 sparklePos;
    QoVec4 boostFxLocalPos;
    QoVec4 throwPosFwd, throwPosRwd;
    QoVec4 waterlinePoint;
    QoVec4 waterNormal;
    poVehicle* physicsVehicle;
    cZuboVehicleManager* manager;
    GameObject* character;
    char name[kVehicleRecordNameChars + 1];
    float chassisOffset;
    float maxSpeed;
    float baseMaxSpeed;
    float boostMaxSpeed;
    float waterMaxSpeed, waterTurnRate1, waterTurnRate2;
    float landMaxSpeed, landTurnRate1, landTurnRate2;
    float boostBlend;
    float jumpPower;
    float jumpCooldown;
    float resetTime;
    float stillTiltTime, tiltTime;
    float steerSmoothed;
    float leanAngle;
    float wheelieAngle;
    float wheelieBlend, wheelieTime;
    float savedCharRadius;
    float savedCharGroup;
    float steerOut;
    float spinAmount, revAmount;
    float hitCooldown;
    float engineOn;
    float turnRate1, turnRate2, turnRateScaleAI;
    float reverseTime;
    float skidAmount;
    float boatThrust, forwardSpeed;
    float boatWaterline, boatWaterlineRise, boatDip, boatBuoyancyScale;
    const QoSceneSpline* spline;
    float fluidLatCd, fluidLongCd;
    float bikeLeanScale, bikeLeanMaxLeft, bikeLeanMaxRight, bikeMaxWheelie;
    float crashTime;
    float idleTime;
    float stuckTime, offRoadTime;
    float spawnGhostTime;
    float overlapTime, markerFade;
    float rammedTime;
    float turnAroundTime, turnAroundHold;
    int32_t turnStartHeading, turnHeading;
    float turnRate;
    float impactForceAbsorb, impactForcePunch;
    int32_t damageClass;
    int16_t prevSurface, surface;
    float throttleOut;
    float pushStillTime;
    float debrisCooldown;
    float boostFxBlend;
    float pfxSkidScale;
    float hornTime, beepTime, impactFxCooldown, lastImpactStrength, engineSoundLevel;
    float facingHeading;
    float afloat;
    uint32_t savedCharMask;
    uint16_t layerBits[4];
    uint16_t shownDamageLevel, damageLevel;
    int32_t soundHandles[kVehicleRecordSounds];
    VehiclePartState wheelParts[kVehicleRecordParts];
    VehiclePartState shockParts[kVehicleRecordParts];
    VehiclePartState axleParts[kVehicleRecordParts];
    uint32_t shapeCount;
    QoVec4 shapesLocal[kVehicleRecordShapes];  // x, y, z, radius
    QoVec4 shapesWorld[kVehicleRecordShapes];
    uint32_t shapeFlags[kVehicleRecordShapes];
    uint32_t emitterCount;
    VehicleEmitterDef emitters[kVehicleRecordEmitters];
    int32_t activePowerUp;
    PowerUpSlot powerUps[kVehicleRecordPowerUps];
    uint16_t contactCount, bestContact;
    VehicleContact contacts[kVehicleRecordContacts];
    VehiclePoseSample recording;
    float throwCooldown;
    uint8_t bikeLeanRate;
    uint8_t state;
    uint8_t flags2;
    uint8_t flags3;
    uint8_t flags4;
    // The character's heading when the running reset started: the heading
    // the hop turns the vehicle to.
    uint16_t resetHeading = 0;
};

// ---- Record operations ---------------------------------------------------------
// Builds the record for a character (true only when a physics vehicle was
// built); on false the caller returns the record to the free stack.
bool Vehicle_Init(VehicleRecord* record, cZuboVehicleManager* manager, GameObject* character,
                  bool withoutPhysics);
// Every field to its default.
void Vehicle_Clear(VehicleRecord* record);
// Undoes Vehicle_Init: power-ups, sounds, the character, the physics vehicle.
void Vehicle_Destroy(VehicleRecord* record);
// The character side of creation.
void Vehicle_BindCharacter(VehicleRecord* record);
// Releases every sound handle and clears the sound-driven bits.
void Vehicle_StopSounds(VehicleRecord* record);

// The power-up slots: their start values; stopping one; stopping all
// (with the party's shared timer).
void Vehicle_InitPowerUps(VehicleRecord* record);
void Vehicle_StopPowerUp(PowerUpSlot* slot, VehicleRecord* record);
void Vehicle_StopAllPowerUps(VehicleRecord* record);

// Whether the character's name, compared over the record's 63 kept
// characters and ignoring case, differs from the record's name.
bool Vehicle_NameDiffers(const VehicleRecord* record, const char* characterName);

// The damage-look level of a hit-point count: 0 for 1 or fewer, hp - 2 from
// 2 to 10, 8 above.
uint16_t Vehicle_DamageLevelFromHitPoints(int32_t hitPoints);
