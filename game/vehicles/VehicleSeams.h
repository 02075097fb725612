// What the vehicle manager asks of the vehicles before they exist: the load
// of the shared vehicle data, the set-up of the vehicle table and of each
// slot's sub-records, and each slot's reset. The data load and the table
// set-up note their calls in the seam log (davade/qocore/qoseams.h); the
// per-slot steps run 32 times for every manager and only count, so that a
// boot does not fill the log.
#pragma once

#include <cstdint>

struct VehicleSlot;
struct VehicleTableEntry;
struct WorldInfo;

// One of a vehicle slot's four sub-records, which the vehicles fill in;
// `setUp` is raised by its set-up.
struct VehicleSubRecord {
    int32_t setUp = 0;
};

// Loads the shared vehicle data for the world that has loaded (null: none
// known); the seam keeps the world given.
void Vehicles_LoadData(WorldInfo* world);
extern WorldInfo* Vehicles_LoadedFor;
// The vehicle table's own initialisation after its entries are set; the
// seam keeps the table and its length.
void VehicleTable_Init(VehicleTableEntry* entries, int32_t count);
extern VehicleTableEntry* VehicleTable_Last;
extern int32_t VehicleTable_LastCount;
// A sub-record's set-up (raises its setUp) and a slot's reset, counted.
void VehicleSubRecord_Setup(VehicleSubRecord* record);
void VehicleSlot_Reset(VehicleSlot* slot);
extern int32_t VehicleSubRecord_Setups;
extern int32_t VehicleSlot_Resets;

void VehicleSeamsResetForTests();
