// The vehicle manager: its records as constructed, its place in the Global
// thing manager, a pool that cannot hold it, and the once-only data load on
// the level-loaded event.
#include "game/flow/VehicleManager.h"

#include "davade/qocore/qoseams.h"
#include "dovidaz/Framework/ThingManager.h"
#include "game/flow/gameflow.h"
#include "game/vehicles/VehicleSeams.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

constexpr QoVec4 kVehicleManagerTestPoint = {0.0f, 0.0f, 0.0f, 1.0f};

class VehicleManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        QoSeamsResetForTests();
        VehicleSeamsResetForTests();
        meta.globalManager = &global;
        UsePool(&pool, &region, sizeof(cZuboVehicleManager) + 256);  // room for one manager
    }
    void TearDown() override {
        global.ClearThings();
        g_frameworkPool = nullptr;
        VehicleSeamsResetForTests();
    }

    // A pool of `bytes` over `memory`, made the framework pool.
    static void UsePool(MemoryManager* pool, std::vector<uint8_t>* memory, size_t bytes) {
        memory->assign(bytes + 16, 0);
        uintptr_t cursor = reinterpret_cast<uintptr_t>(memory->data());
        ASSERT_TRUE(pool->CarveRegion(&cursor, nullptr, uint32_t(bytes)));
        pool->Init();
        g_frameworkPool = pool;
    }

    std::vector<uint8_t> region;
    MemoryManager pool{"Vehicles"};
    ThingMetaManager meta;
    ThingManager global{"Global", kThingManagerGlobal};
};

bool VehicleManagerTest_IsIdentity(const QoMtx& m) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (m.m[r][c] != (r == c ? 1.0f : 0.0f))
                return false;
    return true;
}

TEST_F(VehicleManagerTest, ConstructionSetsEverySlotAndTableEntry) {
    cZuboVehicleManager* manager = cZuboVehicleManager_Create();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(manager) % 16, 0u);
    EXPECT_STREQ(manager->GetName(), "cZuboVehicleManager");
    // Update and render in phase 0 only, and both do nothing.
    EXPECT_EQ(manager->updateMask, 1u);
    EXPECT_EQ(manager->renderMask, 1u);
    EXPECT_EQ(manager->flags, 0);
    EXPECT_FALSE(manager->DataLoaded());
    for (int32_t word : manager->state)
        EXPECT_EQ(word, 0);
    EXPECT_EQ(manager->stateWord, 0);
    EXPECT_EQ(manager->lastWord, 0);

    for (const VehicleTableEntry& e : manager->table) {
        EXPECT_EQ(e.kind, 55);
        EXPECT_EQ(e.index, -1);
        EXPECT_EQ(e.words[0], 0);
        EXPECT_EQ(e.words[1], 0);
        EXPECT_EQ(e.shortWord, 0);
    }
    // The table's own set-up ran once, over all 64 entries.
    EXPECT_EQ(QoSeamCalls("VehicleTable_Init"), 1);
    EXPECT_EQ(VehicleTable_Last, manager->table);
    EXPECT_EQ(VehicleTable_LastCount, 64);

    for (int32_t i = 0; i < cZuboVehicleManager::kSlots; ++i) {
        const VehicleSlot& s = manager->slots[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(s.stateWords[0] | s.stateWords[1] | s.flags | s.lastFlags, 0);
        const VehicleSettings& v = s.settings;
        EXPECT_EQ(std::memcmp(&v.position, &kVehicleManagerTestPoint, sizeof(QoVec4)), 0);
        EXPECT_EQ(std::memcmp(&v.secondVector, &kVehicleManagerTestPoint, sizeof(QoVec4)), 0);
        EXPECT_FLOAT_EQ(v.angle, 89.38889f);
        EXPECT_EQ(v.words[0] | v.words[1] | v.flags | v.word | v.moreFlags, 0);
        EXPECT_EQ(v.valueA, 5.0f);
        EXPECT_EQ(v.valueB, 1.0f);
        EXPECT_EQ(s.shortWords[0] | s.shortWords[1], 0);
        for (uint8_t b : s.block)
            EXPECT_EQ(b, 0);
        for (const VehiclePartTransform& p : s.parts) {
            EXPECT_TRUE(VehicleManagerTest_IsIdentity(p.matrix));
            EXPECT_EQ(p.flags | p.word, 0);
            EXPECT_EQ(p.scale, 1.0f);
        }
        for (const VehicleSubRecord& r : s.subRecords)
            EXPECT_EQ(r.setUp, 1);
    }
    EXPECT_EQ(VehicleSubRecord_Setups, 32 * 4);
    EXPECT_EQ(VehicleSlot_Resets, 32);
    // Nothing is loaded at construction.
    EXPECT_EQ(QoSeamCalls("Vehicles_LoadData"), 0);
    delete manager;
}

// The manager joins the Global thing manager; deleting it gives its block
// back to the framework pool, which holds only one.
TEST_F(VehicleManagerTest, TheManagerJoinsTheGlobalThingsAndGoesBackToThePool) {
    cZuboVehicleManager* manager = cZuboVehicleManager_Create();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->owner, &global);
    EXPECT_EQ(global.things.Count(), 1);
    EXPECT_EQ(cZuboVehicleManager_Create(), nullptr);  // the pool is full
    EXPECT_EQ(global.things.Count(), 1);
    delete manager;
    EXPECT_EQ(global.things.Count(), 0);
    manager = cZuboVehicleManager_Create();
    EXPECT_NE(manager, nullptr);
    delete manager;
}

TEST_F(VehicleManagerTest, WithoutMemoryNothingIsMadeOrAdded) {
    MemoryManager tiny{"Tiny"};
    std::vector<uint8_t> tinyRegion;
    for (bool anyPool : {false, true}) {
        SCOPED_TRACE(anyPool);
        if (anyPool)
            UsePool(&tiny, &tinyRegion, 1024);  // far too small
        else
            g_frameworkPool = nullptr;
        EXPECT_EQ(cZuboVehicleManager_Create(), nullptr);
        EXPECT_EQ(global.things.Count(), 0);
        EXPECT_EQ(QoSeamCallCount(), 0);  // nothing constructed, nothing loaded
        EXPECT_EQ(VehicleSlot_Resets, 0);
    }
}

// The data loads on the first level-loaded event, for the world of the
// level's thing manager, and never again; other events load nothing. Every
// event is answered with 1, also through the Global thing manager.
TEST_F(VehicleManagerTest, TheFirstLevelLoadedEventLoadsTheDataOnce) {
    cZuboVehicleManager* manager = cZuboVehicleManager_Create();
    ASSERT_NE(manager, nullptr);
    WorldInfo world{};
    ThingManager level{"levels\\Fort\\Fort", kThingManagerLevel};
    level.ownerWorld = &world;
    FrameworkLevelEventData loaded{};
    loaded.eventId = kFrameworkEventLevelLoaded;
    loaded.channelMask = 0xFFFFFFFFu;
    loaded.managerId = -1;
    loaded.payload = reinterpret_cast<uintptr_t>(&level);
    FrameworkEventData other{0, 0xFFFFFFFFu, -1, reinterpret_cast<uintptr_t>(&level)};

    struct Step {
        int32_t eventId;
        FrameworkEventData* data;
        int32_t loadsAfter;
    };
    const Step steps[] = {
        {kFrameworkEventEnterLevel, &other, 0},
        {kFrameworkEventGameTick, nullptr, 0},
        {0, &other, 0},
        {kFrameworkEventLevelLoaded, &loaded, 1},
        {kFrameworkEventLevelLoaded, &loaded, 1},
        {kFrameworkEventExitLevel, &other, 1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.eventId);
        EXPECT_EQ(global.OnEvent(s.eventId, s.data), 1);
        EXPECT_EQ(QoSeamCalls("Vehicles_LoadData"), s.loadsAfter);
        EXPECT_EQ(manager->DataLoaded(), s.loadsAfter != 0);
    }
    EXPECT_EQ(Vehicles_LoadedFor, &world);
    delete manager;
}

// An event record without a thing manager loads with no world known.
TEST_F(VehicleManagerTest, ALevelLoadedEventWithoutAManagerLoadsForNoWorld) {
    cZuboVehicleManager* manager = cZuboVehicleManager_Create();
    ASSERT_NE(manager, nullptr);
    WorldInfo world{};
    Vehicles_LoadedFor = &world;
    EXPECT_EQ(manager->OnEvent(kFrameworkEventLevelLoaded, nullptr), 1);
    EXPECT_EQ(QoSeamCalls("Vehicles_LoadData"), 1);
    EXPECT_EQ(Vehicles_LoadedFor, nullptr);
    delete manager;
}

}  // namespace
