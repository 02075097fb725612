/*
 * Keeps what the vehicle set-up calls were last given, and how often the per-slot ones ran, in
 * globals that VehicleSeamsResetForTests clears.
 */
#include "game/vehicles/VehicleSeams.h"

#include "davade/qocore/qoseams.h"
#include "game/vehicles/VehicleController.h"

constinit WorldInfo* Vehicles_LoadedFor = nullptr;
constinit VehicleTableEntry* VehicleTable_Last = nullptr;
constinit int32_t VehicleTable_LastCount = 0;
constinit int32_t VehicleSubRecord_Setups = 0;
constinit int32_t VehicleSlot_Resets = 0;

void Vehicles_LoadData(WorldInfo* world) {
    QoSeamCall("Vehicles_LoadData");
    Vehicles_LoadedFor = world;
    SuspensionCurves_Update();
}

void VehicleTable_Init(VehicleTableEntry* entries, int32_t count) {
    QoSeamCall("VehicleTable_Init");
    VehicleTable_Last = entries;
    VehicleTable_LastCount = count;
}

void VehicleSubRecord_Setup(VehicleSubRecord* record) {
    ++VehicleSubRecord_Setups;
    // A null record is still counted, so the count is of calls and not of records raised.
    if (record)
        record->setUp = 1;
}

void VehicleSlot_Reset(VehicleSlot*) { ++VehicleSlot_Resets; }

// Clears the five globals alone; a sub-record whose setUp was raised keeps it.
void VehicleSeamsResetForTests() {
    Vehicles_LoadedFor = nullptr;
    VehicleTable_Last = nullptr;
    VehicleTable_LastCount = 0;
    VehicleSubRecord_Setups = 0;
    VehicleSlot_Resets = 0;
}
