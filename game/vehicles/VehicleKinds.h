// The movement the vehicle kinds add to the physics vehicle: a bike held
// upright that leans into turns and does wheelies, a boat that floats, is
// pushed by its own thrust, slowed by water drag and carried along a river
// spline, an amphibious vehicle that swaps its water and land tuning, and
// an aircraft whose chassis follows the pose its character's flight sets.
// Bikes and boats are turned by setting the chassis angular velocity so that
// it reaches a wanted orientation within one frame.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

class Entity;
struct GameObject;
struct VehicleRecord;

// The angular velocity that turns the body to the target orientation:
// axis x angle x gain (gain 1/dt reaches it in one frame). With `apply` it
// becomes the body's angular velocity (only its y with `yOnly`). Returns the
// wanted angular velocity.
QoVec Body_DriveOrientation(Entity* body, const QoMtx* target, float gain, bool apply, bool yOnly);

// Falls a bike over, or stands it up again with `recover`.
void Vehicle_SetBikeCrashed(VehicleRecord* record, bool recover);
void Vehicle_BikeLean(VehicleRecord* record);
void Vehicle_BoatLean(VehicleRecord* record);
void Vehicle_BikeWheelie(VehicleRecord* record, float speedRatio);
void Vehicle_BowRise(VehicleRecord* record, float speedRatio);

void Vehicle_BoatThrust(VehicleRecord* record);
void Vehicle_Buoyancy(VehicleRecord* record);
void Vehicle_WaterDrag(VehicleRecord* record);
// How far the chassis is under the waterline over the buoyancy scale, 0..1;
// a scale not above 0 gives 1 below the waterline and 0 above it.
float Vehicle_BuoyancyDepth(float waterlineY, float chassisY, float scale);
void Vehicle_BoatDip(VehicleRecord* record);
void Vehicle_CapWaterSpeed(VehicleRecord* record);
void Vehicle_RiverCurrent(VehicleRecord* record);
// The index of the spline point nearest to the position in x and z (ties
// keep the earlier); the point and, when there is one, the next point are
// copied out (either may be null). -1 without a spline or points.
int32_t Vehicle_NearestSplinePoint(const VehicleRecord* record, const QoVec* position, QoVec* point,
                                   QoVec* nextPoint);

// Sets or clears the chassis body's frozen (kinematic) flag; freezing zeroes
// its velocities.
void Vehicle_SetChassisFrozen(VehicleRecord* record, bool frozen);
void Vehicle_UpdateAltitudeLayers(VehicleRecord* record);
// A flying vehicle's character follows its pose, not its physics body: with
// a body, its physics-driven and passenger bits are cleared and its
// body-bound bit set. Nothing for a character without a body.
void Vehicle_MakeCharacterKinematic(GameObject* character);
// The kind steps of a vehicle's frame.
void Vehicle_UpdateAircraft(VehicleRecord* record);
void Vehicle_UpdateBoat(VehicleRecord* record);
void Vehicle_UpdateAmphibious(VehicleRecord* record);
void Vehicle_UpdateBike(VehicleRecord* record);

// The river-current strength shared by every vehicle on a current.
extern float Vehicle_RiverCurrentStrength;
// The character type's third option word bit that lets a boat dive.
constexpr uint32_t kVehicleTypeBoatDives = 0x10;

void VehicleKindsResetForTests();
