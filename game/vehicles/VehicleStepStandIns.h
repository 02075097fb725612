// The steps of a vehicle's frame whose owners are not built yet (the throw
// items and power-up countdown, the sounds) and the vehicle services the
// frame calls: each notes its call in the seam log (davade/qocore/qoseams.h)
// and, for the frame's steps, in the step trace (VehicleUpdate.h).
#pragma once

#include "davade/qomath/qotypes.h"

struct VehicleRecord;

void Vehicle_UpdatePowerUp(VehicleRecord* record);
void Vehicle_UpdateSounds(VehicleRecord* record);
void Vehicle_UpdateThrowItem(VehicleRecord* record);
// Whether the vehicle is under water: false until the kinds are built.
bool Vehicle_CheckSubmerged(VehicleRecord* record);
// The vehicle's own pose (a boat's, an aircraft's): the record's pose
// matrix takes it.
void Vehicle_SetPoseMatrix(VehicleRecord* record, const QoMtx* matrix);
// The world marker of the tracked vehicle, posted for the players.
void Vehicle_PostMarker(const QoVec* position);
