#include "game/flow/VehicleManager.h"

#include "dovidaz/Framework/ThingManager.h"
#include "game/vehicles/VehicleSetup.h"

VehicleSlot::VehicleSlot() {
    for (VehicleSubRecord& record : subRecords)
        VehicleSubRecord_Setup(&record);
    VehicleSlot_Reset(this);
}

cZuboVehicleManager::cZuboVehicleManager() { VehicleTable_Init(table, kTableEntries); }

cZuboVehicleManager::~cZuboVehicleManager() { VehicleSetups_ClearCache(this); }

int cZuboVehicleManager::OnEvent(int32_t eventId, FrameworkEventData* data) {
    if (eventId == kFrameworkEventLevelLoaded) {
        // The payload of the level-loaded event is the level's thing manager.
        const auto* levelManager = data ? reinterpret_cast<ThingManager*>(data->payload) : nullptr;
        LoadVehicleData(levelManager ? static_cast<WorldInfo*>(levelManager->ownerWorld) : nullptr);
    }
    return 1;
}

void cZuboVehicleManager::LoadVehicleData(WorldInfo* world) {
    if (DataLoaded())
        return;
    Vehicles_LoadData(world);
    flags |= kFlagDataLoaded;
}

cZuboVehicleManager* cZuboVehicleManager_Create() {
    auto* manager = new cZuboVehicleManager;
    if (manager && g_thingMetaManager && g_thingMetaManager->globalManager)
        g_thingMetaManager->globalManager->AddThing(manager);
    return manager;
}
