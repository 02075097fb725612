// The steps of a vehicle's frame that belong to the vehicle kinds, the
// impacts, the recovery, the throw items and power-up countdown, the sounds
// and the effects, as the frame calls them before they are built: each notes
// its call in the seam log (davade/qocore/qoseams.h) and does nothing else.
#pragma once

#include "davade/qomath/qotypes.h"

struct VehicleRecord;
struct WheelDesc;

void Vehicle_UpdateAircraft(VehicleRecord* record);
void Vehicle_UpdateBoat(VehicleRecord* record);
void Vehicle_UpdateAmphibious(VehicleRecord* record);
void Vehicle_UpdateBike(VehicleRecord* record);
void Vehicle_UpdateSkid(VehicleRecord* record);
void Vehicle_UpdateSpin(VehicleRecord* record);
void Vehicle_UpdatePowerUp(VehicleRecord* record);
void Vehicle_UpdateSounds(VehicleRecord* record);
void Vehicle_UpdateThrowItem(VehicleRecord* record);
void Vehicle_UpdateEffects(VehicleRecord* record);
// Whether the vehicle is under water: false until the kinds are built.
bool Vehicle_CheckSubmerged(VehicleRecord* record);
// The vehicle's own pose (a boat's, an aircraft's): the record's pose
// matrix takes it.
void Vehicle_SetPoseMatrix(VehicleRecord* record, const QoMtx* matrix);
// The world marker of the tracked vehicle, posted for the players.
void Vehicle_PostMarker(const QoVec* position);
// A wheel's matrix rebuilt at the height along the chassis up axis.
void WheelDesc_PoseAtHeight(WheelDesc* wheel, float height);
