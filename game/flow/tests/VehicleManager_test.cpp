// The vehicle manager: its records as constructed, its place in the Global
// thing manager, a pool that cannot hold it, the once-only data load on the
// level-loaded event, the free stack of records and the icon hooks.
#include "game/flow/VehicleManager.h"

#include "davade/qocore/qoseams.h"
#include "dovidaz/Framework/ThingManager.h"
#include "game/characters/CharMotion.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/gameplay/ProjectileTypes.h"
#include "game/levels/LevelChange.h"
#include "game/vehicles/DamageClasses.h"
#include "game/vehicles/VehicleHitSeams.h"
#include "game/vehicles/VehicleIconSeams.h"
#include "game/vehicles/VehicleSetup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <vector>

namespace {

constexpr QoVec4 kVehicleManagerTestPoint = {0.0f, 0.0f, 0.0f, 1.0f};

class VehicleManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        QoSeamsResetForTests();
        ProjectileTypesResetForTests();
        DamageClassesResetForTests();
        meta.globalManager = &global;
        UsePool(&pool, &region, sizeof(cZuboVehicleManager) + 256);  // room for one manager
    }
    void TearDown() override {
        global.ClearThings();
        g_frameworkPool = nullptr;
        ProjectileTypesResetForTests();
        DamageClassesResetForTests();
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

TEST_F(VehicleManagerTest, ConstructionClearsEveryRecordAndLoadsNothing) {
    cZuboVehicleManager* manager = cZuboVehicleManager_Create();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(manager) % 16, 0u);
    EXPECT_STREQ(manager->GetName(), "cZuboVehicleManager");
    // Update and render in phase 0 only, and both do nothing.
    EXPECT_EQ(manager->updateMask, 1u);
    EXPECT_EQ(manager->renderMask, 1u);
    EXPECT_EQ(manager->flags, 0);
    EXPECT_FALSE(manager->DataLoaded());
    EXPECT_EQ(manager->activeCount, 0u);
    EXPECT_EQ(manager->freeCount, 0);  // no record can be had before the load
    EXPECT_EQ(manager->physicsBuffer, nullptr);
    EXPECT_EQ(manager->lingeringEmitters.count, 0);
    for (const LingeringEmitterSlot& e : manager->lingeringEmitters.slots)
        EXPECT_EQ(e.emitter, -1);
    for (const VehicleParticleSlot& p : manager->particleSlots)
        EXPECT_EQ(p.index, -1);
    for (int32_t i = 0; i < cZuboVehicleManager::kRecords; ++i) {
        const VehicleRecord& r = manager->records[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(r.state, 0);
        EXPECT_EQ(r.character, nullptr);
        EXPECT_EQ(r.physicsVehicle, nullptr);
        EXPECT_EQ(r.savedCharMask, 31u);
        EXPECT_EQ(r.layerBits[0] | r.layerBits[1] << 4 | r.layerBits[2] << 8 | r.layerBits[3] << 12,
                  2 | 4 << 4 | 8 << 8 | 16 << 12);
        EXPECT_EQ(r.boostFxLocalPos.z, -0.5f);
        EXPECT_EQ(r.throwPosFwd.y, 0.15f);
        EXPECT_EQ(r.waterNormal.y, 1.0f);
        EXPECT_EQ(r.bikeLeanMaxLeft, 50.0f);
        EXPECT_EQ(r.bikeMaxWheelie, 30.0f);
        EXPECT_EQ(r.fluidLatCd, 0.025f);
        EXPECT_TRUE(VehicleManagerTest_IsIdentity(r.wheelParts[7].matrix));
        EXPECT_EQ(r.recording.position.w, 1.0f);
    }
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
    }
}

// The data loads on the first level-loaded event and never again; other
// events load nothing. Every event is answered with 1, also through the
// Global thing manager. Without its files the data still loads: no scene,
// no physics vehicles, the damage classes as they were.
TEST_F(VehicleManagerTest, TheFirstLevelLoadedEventLoadsTheDataOnce) {
    UsePool(&pool, &region,
            sizeof(cZuboVehicleManager) + cZuboVehicleManager::kPhysicsBufferSize + 1024);
    cZuboVehicleManager* manager = cZuboVehicleManager_Create();
    ASSERT_NE(manager, nullptr);
    FrameworkEventData other{0, 0xFFFFFFFFu, -1, 0};
    struct Step {
        int32_t eventId;
        bool loadedAfter;
    };
    const Step steps[] = {
        {kFrameworkEventEnterLevel, false}, {kFrameworkEventGameTick, false},
        {kFrameworkEventLevelLoaded, true}, {kFrameworkEventLevelLoaded, true},
        {kFrameworkEventExitLevel, true},
    };
    uint8_t* buffer = nullptr;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.eventId);
        EXPECT_EQ(global.OnEvent(s.eventId, &other), 1);
        EXPECT_EQ(manager->DataLoaded(), s.loadedAfter);
        if (!s.loadedAfter)
            continue;
        if (!buffer)
            buffer = manager->physicsBuffer;
        EXPECT_EQ(manager->physicsBuffer, buffer);  // the second event changes nothing
        EXPECT_EQ(manager->physicsBufferEnd - manager->physicsBuffer, 0x18000);
        EXPECT_EQ(manager->freeCount, 32);
        EXPECT_EQ(manager->freeStack[31], &manager->records[31]);
        EXPECT_EQ(manager->vehicleScene, nullptr);
        EXPECT_EQ(manager->physicsVehiclesLoaded, 0);
    }
    EXPECT_NE(buffer, nullptr);
    EXPECT_EQ(DamageClass_Get(0).flags, 0x0F);
    delete manager;
}

// Without room for the physics buffer the data stays unloaded: no record
// can be had, and a later event tries again.
TEST_F(VehicleManagerTest, WithoutThePhysicsBufferTheDataStaysUnloaded) {
    cZuboVehicleManager* manager = cZuboVehicleManager_Create();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->OnEvent(kFrameworkEventLevelLoaded, nullptr), 1);
    EXPECT_FALSE(manager->DataLoaded());
    EXPECT_EQ(manager->freeCount, 0);
    EXPECT_EQ(manager->AllocRecord(), nullptr);
    GameObject ch{};
    EXPECT_EQ(manager->CreateVehicle(&ch, false), nullptr);
    EXPECT_EQ(ProjectileTypes_Find(204)->onHit, nullptr);
    delete manager;
}

// Loaded: the icon rows 204 to 206 take the vehicles' hooks; a table
// without 205 changes the other two only, and a row of another type keeps
// its callbacks.
TEST_F(VehicleManagerTest, TheLoadHooksTheIconRowsThatExist) {
    UsePool(&pool, &region,
            sizeof(cZuboVehicleManager) + cZuboVehicleManager::kPhysicsBufferSize + 1024);
    const auto mark = [](Projectile*) {};
    ProjectileTypeRow rows[] = {{12, nullptr, mark},
                                {206, nullptr, nullptr},
                                {204, nullptr, nullptr},
                                {204, nullptr, nullptr}};
    Projectile_TypeTable = rows;
    Projectile_TypeCount = 4;
    cZuboVehicleManager* manager = cZuboVehicleManager_Create();
    ASSERT_NE(manager, nullptr);
    Vehicles_LoadData(manager);
    ASSERT_TRUE(manager->DataLoaded());
    EXPECT_EQ(rows[0].onHit, nullptr);
    EXPECT_EQ(rows[0].onUpdate, +mark);
    EXPECT_EQ(rows[1].onHit, &VehicleIcon_OnHit);
    EXPECT_EQ(rows[1].onUpdate, &VehicleIcon_Update);
    EXPECT_EQ(rows[2].onHit, &VehicleIcon_OnHit);
    EXPECT_EQ(rows[3].onHit, nullptr);  // only the first row of a type
    EXPECT_EQ(ProjectileTypes_Find(205), nullptr);
    delete manager;
}

// The free stack: 32 records can be had, a 33rd cannot; freeing one that is
// not active changes nothing; freeing moves the last active record into the
// freed place.
TEST_F(VehicleManagerTest, RecordsMoveBetweenTheFreeStackAndTheActiveList) {
    UsePool(&pool, &region,
            sizeof(cZuboVehicleManager) + cZuboVehicleManager::kPhysicsBufferSize + 1024);
    cZuboVehicleManager* manager = cZuboVehicleManager_Create();
    ASSERT_NE(manager, nullptr);
    Vehicles_LoadData(manager);
    VehicleRecord* got[32];
    for (VehicleRecord*& r : got) {
        r = manager->AllocRecord();
        ASSERT_NE(r, nullptr);
    }
    EXPECT_EQ(got[0], &manager->records[31]);  // the top of the stack first
    EXPECT_EQ(manager->AllocRecord(), nullptr);
    EXPECT_EQ(manager->activeCount, 32u);
    EXPECT_EQ(manager->freeCount, 0);

    EXPECT_EQ(manager->FreeRecord(got[3]), 31);
    EXPECT_EQ(manager->active[3], got[31]);
    EXPECT_EQ(manager->active[31], nullptr);
    EXPECT_EQ(manager->freeCount, 1);
    // Not active (any more): nothing changes.
    EXPECT_EQ(manager->FreeRecord(got[3]), 31);
    EXPECT_EQ(manager->freeCount, 1);
    EXPECT_EQ(manager->FreeRecord(nullptr), 31);
    int32_t index = -1;
    EXPECT_EQ(manager->FindByCharacter(nullptr, &index), manager->active[0]);
    EXPECT_EQ(index, 0);
    GameObject ch{};
    EXPECT_EQ(manager->FindByCharacter(&ch, &index), nullptr);
    EXPECT_EQ(index, 31);
    delete manager;
}

// A vehicle remade without physics: the old one is destroyed (the
// character's vehicle bits given back, the tracked character dropped), and
// no record stays active for the character. Asked for what it already is,
// nothing changes.
TEST_F(VehicleManagerTest, SetVehicleStateRemakesOnlyOnAChange) {
    UsePool(&pool, &region,
            sizeof(cZuboVehicleManager) + cZuboVehicleManager::kPhysicsBufferSize + 1024);
    cZuboVehicleManager* manager = cZuboVehicleManager_Create();
    ASSERT_NE(manager, nullptr);
    Vehicles_LoadData(manager);
    GameObject ch{};
    ch.name = "Kart";
    ch.moveFlags5 = kMoveFlags5InVehicle | 0x4000;
    VehicleRecord* r = manager->AllocRecord();
    ASSERT_NE(r, nullptr);
    r->character = &ch;
    r->manager = manager;
    r->state = kVehicleStateInUse;
    manager->trackedCharacter = &ch;

    manager->SetVehicleState(&ch, false);  // it has physics already
    EXPECT_EQ(manager->activeCount, 1u);
    EXPECT_EQ(manager->trackedCharacter, &ch);

    manager->SetVehicleState(&ch, true);
    EXPECT_EQ(manager->activeCount, 0u);
    EXPECT_EQ(manager->FindByCharacter(&ch), nullptr);
    EXPECT_EQ(manager->trackedCharacter, nullptr);
    EXPECT_EQ(ch.moveFlags5 & (kMoveFlags5InVehicle | 0x4000), 0u);
    EXPECT_EQ(manager->freeCount, 32);
    manager->SetVehicleState(&ch, false);  // no vehicle: nothing
    EXPECT_EQ(manager->activeCount, 0u);
    delete manager;
}

// LevelEnd frees only the set-ups of the current world-info record; those
// of the other stay findable, packed at the front. The night bit goes.
TEST_F(VehicleManagerTest, LevelEndKeepsTheOtherLevelsSetups) {
    UsePool(&pool, &region, sizeof(cZuboVehicleManager) + 4 * sizeof(VehicleSetup) + 1024);
    cZuboVehicleManager* manager = cZuboVehicleManager_Create();
    ASSERT_NE(manager, nullptr);
    WorldInfo worlds[2]{};
    WorldInfo_Base = worlds;
    WorldInfo_Current = &worlds[1];
    const uint8_t levels[] = {0, 1, 0, 1};
    const char* names[] = {"a", "b", "c", "d"};
    for (int32_t i = 0; i < 4; ++i) {
        void* block = g_frameworkPool->AllocMem(int32_t(sizeof(VehicleSetup)), 16);
        ASSERT_NE(block, nullptr);
        auto* s = new (block) VehicleSetup();
        std::strcpy(s->name, names[i]);
        manager->setups[i] = s;
        manager->setupWorlds[i] = levels[i];
    }
    manager->setupCount = 4;
    manager->flags |= cZuboVehicleManager::kFlagNightEffects;
    manager->LevelEnd();
    EXPECT_EQ(manager->setupCount, 2);
    EXPECT_STREQ(manager->setups[0]->name, "a");
    EXPECT_STREQ(manager->setups[1]->name, "c");
    EXPECT_EQ(manager->setups[2], nullptr);
    EXPECT_EQ(manager->setupWorlds[2], 255);
    EXPECT_EQ(manager->flags & cZuboVehicleManager::kFlagNightEffects, 0);
    WorldInfo_Current = nullptr;
    WorldInfo_Base = nullptr;
    delete manager;
}

// A character whose set-up cannot be read gets no record: the record goes
// back to the free stack and the character is no longer in a vehicle.
TEST_F(VehicleManagerTest, WithoutASetUpNoRecordIsMade) {
    UsePool(&pool, &region,
            sizeof(cZuboVehicleManager) + cZuboVehicleManager::kPhysicsBufferSize + 1024);
    cZuboVehicleManager* manager = cZuboVehicleManager_Create();
    ASSERT_NE(manager, nullptr);
    Game_VehicleManager = manager;
    Vehicles_LoadData(manager);
    GameObject ch{};
    ch.name = "Nowhere";
    ch.moveFlags5 = kMoveFlags5InVehicle;
    EXPECT_EQ(manager->CreateVehicle(&ch, false), nullptr);
    EXPECT_FALSE(manager->TryCreateVehicle(&ch, true));
    EXPECT_EQ(manager->activeCount, 0u);
    EXPECT_EQ(manager->freeCount, 32);
    EXPECT_EQ(ch.moveFlags5 & kMoveFlags5InVehicle, 0u);
    Game_VehicleManager = nullptr;
    delete manager;
}

// Breaking the armour: the armour bit goes and the vehicle's armour-break
// sparkle is asked for; without armour nothing changes. The hit code's
// armour strip goes through the manager and answers the record.
TEST_F(VehicleManagerTest, BreakingTheArmourClearsItsBitAndAsksForTheSparkle) {
    UsePool(&pool, &region,
            sizeof(cZuboVehicleManager) + cZuboVehicleManager::kPhysicsBufferSize + 1024);
    cZuboVehicleManager* manager = cZuboVehicleManager_Create();
    ASSERT_NE(manager, nullptr);
    Game_VehicleManager = manager;
    Vehicles_LoadData(manager);
    GameObject ch{};
    VehicleRecord* r = manager->AllocRecord();
    ASSERT_NE(r, nullptr);
    r->character = &ch;
    r->state = kVehicleStateInUse;

    manager->BreakArmour(&ch);  // no armour
    EXPECT_EQ(r->flags3 & kVehicleFlags3ArmourSparkle, 0);
    ch.status = kCharStatusArmour | kCharStatusMarked;
    EXPECT_EQ(Vehicle_StripArmour(&ch), r);
    EXPECT_EQ(ch.status, kCharStatusMarked);
    EXPECT_EQ(r->flags3 & kVehicleFlags3ArmourSparkle, kVehicleFlags3ArmourSparkle);
    manager->BreakArmour(nullptr);
    Game_VehicleManager = nullptr;
    delete manager;
}

}  // namespace
