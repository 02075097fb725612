// What a vehicle draws of its own beside its character's model: the
// wheels (turned by spin and steering, mirrored in reflecting floors), the
// axles and the shock absorbers, each a special of the shared vehicle
// scene; and the effects started from the draw once a frame: wheel dust and
// spray by surface, landing puffs, impact debris and sparks, the damage
// puff, the armour sparkle, the boost flames and the splash.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

class poVehicle;
struct QoHSpecial;
struct VehicleRecord;
struct WheelDesc;

// The surface groups' wheel and landing effect slots (day slots; the night
// slot is 14 higher).
int32_t Vehicle_WheelFxSlot(int32_t surface);
int32_t Vehicle_LandingFxSlot(int32_t surface);

// The pose the vehicle's parts and effects follow: the record's own pose
// for a boat or amphibious vehicle afloat and for an aircraft, else the
// chassis matrix; null when the record is not in use or has no physics
// vehicle.
const QoMtx* Vehicle_GetPose(const VehicleRecord* record);

// Fills the per-wheel pose blocks once a frame (the controller's frame
// clears the ready flag) and returns the controller's pose matrix.
const QoMtx* poVehicle_UpdateWheelPoses(poVehicle* vehicle);
// How many times the pose blocks were filled (for the benchmark).
extern int32_t poVehicle_WheelPoseFills;

// The draw matrix of a part stretched from `from` to `to`: its y axis along
// the part scaled by ten times the length, its x and z axes across it scaled
// by 70 x width, turned about the up axis `up`. False, with nothing written,
// when the part is of no length or lies along `up`.
bool Vehicle_PartMatrixBetween(const QoVec* from, const QoVec* to, float width, const QoVec* up,
                               QoMtx* out);
// The special drawn with that matrix; nothing for a degenerate part.
void Vehicle_DrawPartBetween(VehicleRecord* record, const QoVec* from, const QoVec* to,
                             const QoHSpecial* special, float width);

// The wheels, axles and shocks, then the effects.
void Vehicle_Draw(VehicleRecord* record);

// The frame's effect step, and a wheel's matrix rebuilt at the height
// along the chassis up axis.
void Vehicle_UpdateEffects(VehicleRecord* record);
void WheelDesc_PoseAtHeight(WheelDesc* wheel, float height);

// The effect steps, in the order Vehicle_UpdateEffects runs them.
void Vehicle_LandingEffect(VehicleRecord* record);
void Vehicle_WheelEffects(VehicleRecord* record);
void Vehicle_ImpactDebris(VehicleRecord* record);
void Vehicle_ImpactSparks(VehicleRecord* record);
void Vehicle_DamagePuff(VehicleRecord* record);
void Vehicle_ArmourSparkle(VehicleRecord* record);
void Vehicle_BoostFlames(VehicleRecord* record);
void Vehicle_Splash(VehicleRecord* record);

// What the last Vehicle_Draw drew: wheels, their mirrored copies, axles and
// shocks; and the effects the draw pass asked for that vehicle.
struct VehicleDrawCounts {
    int32_t wheels;
    int32_t mirrored;
    int32_t parts;
    int32_t effects;
};
extern VehicleDrawCounts VehicleDraw_Last;

void VehicleDrawResetForTests();
