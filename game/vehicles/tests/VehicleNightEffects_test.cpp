// The night-level effects bit of the vehicle manager's flag byte.
#include "game/vehicles/VehicleNightEffects.h"

#include "game/flow/VehicleManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <new>

namespace {

// Sets and clears the night bit while the data-loaded flag is already set, so a plain assignment
// to the flag byte would fail the comparisons. The manager is built by placement new in aligned
// raw storage, hence the explicit destructor call before the block goes.
TEST(VehicleNightEffects, TheNightSwitchSetsAndClearsOnlyItsBit) {
    auto block = std::make_unique<std::aligned_storage_t<sizeof(cZuboVehicleManager), 16>>();
    auto* manager = ::new (block.get()) cZuboVehicleManager;
    manager->flags = cZuboVehicleManager::kFlagDataLoaded;
    VehicleManager_SetNightEffects(manager, true);
    EXPECT_EQ(manager->flags, cZuboVehicleManager::kFlagDataLoaded | kVehicleManagerNightEffects);
    VehicleManager_SetNightEffects(manager, false);
    EXPECT_EQ(manager->flags, cZuboVehicleManager::kFlagDataLoaded);
    VehicleManager_SetNightEffects(nullptr, true);  // no manager: nothing
    manager->~cZuboVehicleManager();
}

}  // namespace
