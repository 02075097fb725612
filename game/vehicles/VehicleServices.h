// What the rest of the game asks of the vehicles: whether a character is a
// vehicle, the vehicle's ownership of its character's position each frame,
// and the services on one vehicle record. (The services that take a
// character are the manager's, game/flow/VehicleManager.h.) Every one does
// nothing and answers 0, false or null without a vehicle.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct GameObject;
struct QoHSpecial;
struct VehicleRecord;

// The type bits that make a vehicle character: option word A (the type's
// third flag word) and option word B (its ability word).
constexpr uint32_t kVehicleTypeWater = 0x2000;        // "water_vehicle", "floating_vehicle"
constexpr uint32_t kVehicleTypeFlying = 0x4000;       // "flying_vehicle"
constexpr uint32_t kVehicleTypeStaysPut = 0x2000;     // "dont_move_out_of_way"
constexpr uint32_t kVehicleTypeCarWheels = 0x100000;  // "car_wheels"
constexpr uint32_t kVehicleTypeWheelBase = 0x200000;  // "wheel_base"

// ---- Vehicle characters ----------------------------------------------------------------
// False without a character or type; true for a flying vehicle type; else,
// for a "dont_move_out_of_way" type, true when it is a water vehicle or has
// both "wheel_base" and "car_wheels".
bool Vehicle_IsVehicleCharacter(const GameObject* character);
// A vehicle character with the player flag.
bool Vehicle_IsPlayerVehicleCharacter(const GameObject* character);
bool Vehicle_IsWaterVehicleType(const GameObject* character);
bool Vehicle_IsFlyingVehicleType(const GameObject* character);
// It carries a partner, or flies more than 0.75 above its ground.
bool Vehicle_CharacterHasPartnerOrFlies(const GameObject* character);

// The character update's call for a vehicle character: makes its vehicle on
// first use; true, with the chassis matrix in matrixOut and the character
// placed on the chassis, while the vehicle drives it; false (the character
// keeps its own body) without a loaded manager, without a vehicle or for a
// frozen one.
bool Vehicle_CharacterUpdate(GameObject* character, QoMtx* matrixOut);
// The character's position, ground point and rider's partner from the
// chassis pose.
void Vehicle_SyncCharacterFromChassis(VehicleRecord* record);
// Whether the character's own body takes its physics step this frame: not
// while its vehicle drives it.
int32_t Vehicle_AllowsBodyStep(GameObject* character);

// ---- Record services ----------------------------------------------------------------------
// The chassis body's matrix; null for a record not in use or without one.
const QoMtx* Vehicle_GetChassisMatrix(const VehicleRecord* record);
float Vehicle_GetChassisOffset(const VehicleRecord* record);
// Airborne last frame and not now.
bool Vehicle_JustLanded(const VehicleRecord* record);
// The reverse bit with a forward speed below -0.001.
bool Vehicle_RecordIsReversing(const VehicleRecord* record);
void VehicleRecord_MarkForRemoval(VehicleRecord* record);
// The character carries a rider whose type has the qualifying kind bit.
bool Vehicle_HasQualifyingRider(const VehicleRecord* record);
// The character carries a partner, or the chassis moves faster than 0.1.
bool Vehicle_HasRiderOrMoves(const VehicleRecord* record);
bool Vehicle_IsPlayingBack(const VehicleRecord* record);
// The chassis body's collision group, refreshed in the world on a change.
void Vehicle_SetChassisGroup(VehicleRecord* record, int32_t group);
// Whether world queries hit the chassis shape.
void Vehicle_SetChassisQueryable(VehicleRecord* record, bool on);
// False for a frozen record; else whether the chassis body is frozen.
bool Vehicle_IsChassisFrozen(const VehicleRecord* record);
// The physics vehicle placed at the position; the spawning ghost again.
void Vehicle_WarpTo(VehicleRecord* record, const QoVec* position);
void Vehicle_RunEffects(VehicleRecord* record);

// ---- Recorded vehicle parts ------------------------------------------------------------------
// One wheel entry of a recorded vehicle pose: the matrices of its wheel,
// mirrored wheel, axle and shock, their specials and which are drawn.
enum : uint8_t {
    kVehiclePoseWheel = 0x01,
    kVehiclePoseShock = 0x02,
    kVehiclePoseAxle = 0x04,
    kVehiclePoseMirrored = 0x08,
};
struct VehiclePoseWheelEntry {
    QoMtx wheel, mirrored, axle, shock;
    const QoHSpecial* wheelSpecial;
    const QoHSpecial* axleSpecial;
    const QoHSpecial* shockSpecial;
    uint8_t flags;
};
struct VehiclePoseRecord {
    static constexpr int32_t kWheels = 8;
    int32_t wheelCount;
    VehiclePoseWheelEntry wheels[kWheels];
};
// Draws the recorded wheels, mirrored wheels, axles and shocks.
void Vehicle_DrawRecordedParts(const VehiclePoseRecord* block);
