// A level's vehicle options: the set-up names the manager is asked to cache
// and the night-level effects bit of its flag byte.
#include "game/vehicles/VehicleSetupSeams.h"

#include "davade/qocore/qoseams.h"
#include "game/flow/VehicleManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <string>

namespace {

// Exercises two calls of the vehicle set-up: the night bit is switched beside an already set flag,
// which must survive, and names given for caching are read back from a shared record that needs a
// reset between tests.
TEST(VehicleSetupSeams, TheNightSwitchSetsAndClearsOnlyItsBit) {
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

// The 40 characters come back as 31. A null name is stored as an empty string, replacing the
// earlier one, and still counts as a call, hence 2. Neither call needs a manager.
TEST(VehicleSetupSeams, CachedNamesAreNotedAndCutToTheirField) {
    QoSeamsResetForTests();
    VehicleSetupSeamsResetForTests();
    VehicleManager_CacheSetup(nullptr, std::string(40, 'v').c_str());
    EXPECT_EQ(VehicleSetupSeams_Record.cached, 1);
    EXPECT_EQ(std::string(VehicleSetupSeams_Record.lastName), std::string(31, 'v'));
    VehicleManager_CacheSetup(nullptr, nullptr);
    EXPECT_STREQ(VehicleSetupSeams_Record.lastName, "");
    EXPECT_EQ(QoSeamCalls("VehicleManager_CacheSetup"), 2);
    VehicleSetupSeamsResetForTests();
}

}  // namespace
