// A pellet in the yard through the game's loads: the content tool writes
// the permanent bolt types (tools/content/data/things.txt) and the yard with
// its "pellet" special (yard.txt); the permanent load's step reads the types,
// the level load reads the "Pellet" again on the yard's scene. Wren fires a
// pellet at the big crate: it flies, hits, pushes the crate, plays the bolt
// hit sound and ends.
#include "dovidaz/Framework/ThingManager.h"
#include "dovidaz/Framework/WorldQuery.h"
#include "game/characters/GameObjects.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/flow/tests/levelload_fixture.h"
#include "game/gameplay/BoltTypes.h"
#include "game/gameplay/Bolts.h"
#include "game/gameplay/CharShoot.h"
#include "game/interactions/GameSfx.h"
#include "game/levels/LevelPhysics.h"
#include "game/progress/GameplayLookups.h"
#include "physics/dynamics/entity.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct YardPelletTest : levelload_test::LevelLoadTest {
    std::vector<unsigned char> permanent = std::vector<unsigned char>(size_t(1) << 16);
    GameObject chars[1] = {};

    void SetUp() override {
        LevelLoadTest::SetUp();
        if (HasFatalFailure())
            return;
        ResetBolts();
        WriteDataFiles({"yard.txt", "things.txt"});
        if (HasFatalFailure())
            return;
        PrepareLevel("yard", "Yard");
    }
    void TearDown() override {
        ResetBolts();
        GameObjects = nullptr;
        NumGameObjects = 0;
        WorldInfo_Current = nullptr;
        World_SetPhysicsWorld(nullptr);
        LevelLoadTest::TearDown();
    }
    static void ResetBolts() {
        BoltTypesResetForTests();
        BoltsResetForTests();
        GameplayLookupsResetForTests();
        Sfx_PlayRecord = {};
    }
};

TEST_F(YardPelletTest, WrenFiresAPelletThatPushesTheCrateAndEndsWithItsHitSound) {
    auto cursor = reinterpret_cast<uintptr_t>(permanent.data());
    uintptr_t end = cursor + permanent.size();
    ASSERT_EQ(BoltSys_Init("BoltTypes.txt", &BoltSystem_Main, &cursor, &end), 1);
    ASSERT_EQ(BoltType_RecordCount, 1);
    EXPECT_STREQ(BoltType_Records[0].name, "Pellet");
    EXPECT_FLOAT_EQ(BoltType_Records[0].speed, 12.0f);
    EXPECT_FLOAT_EQ(BoltType_Records[0].lifeTime, 2.0f);

    LoadAndLink();
    ASSERT_EQ(world.loaded, 1);
    WorldInfo_Current = &world;
    PholmWorld* physics = WorldInfo_PhysicsWorld(&world);
    ASSERT_NE(physics, nullptr);
    World_SetPhysicsWorld(physics);
    // The level's "Pellet" on the yard's scene is found before the permanent
    // one, whose object the permanent scene lacks.
    const int32_t pellet = BoltType_FindByName("pellet", &world);
    ASSERT_EQ(pellet, BoltType_RecordCount);
    const BoltType* type = BoltType_Get(pellet, &world);
    ASSERT_NE(type, nullptr);
    EXPECT_NE(type->specials[0].instance, nullptr);
    EXPECT_EQ(BoltType_Records[0].specials[0].instance, nullptr);

    // Wren 4 m south of the big crate (its middle at -1 0.5 2), facing it.
    GameObject* wren = &chars[0];
    wren->charFlags = kCharFlagInUse | kCharFlagActive | kCharFlagPlayerControlled;
    wren->playerIndex = 0;
    wren->health = wren->maxHealth = 3;
    wren->pos = {-1.0f, 0.0f, -2.5f};
    wren->centre = {-1.0f, 0.5f, -2.5f};
    wren->collisionRadius = 0.3f;
    wren->collisionHeight = 1.0f;
    wren->heading = 0;  // +z
    GameObjects = chars;
    NumGameObjects = 1;
    ASSERT_EQ(Character_FireBolt(wren, pellet, 0), 1);
    Bolt* bolt = Bolt_FindNearest(pellet, nullptr, wren, ~0u, ~0u);
    ASSERT_NE(bolt, nullptr);
    EXPECT_EQ(bolt->flags & kBoltLivePlayer1, kBoltLivePlayer1);

    ThingUpdateData frame{};
    frame.channelMask = 0xFFFFFFFFu;
    frame.managerId = -1;
    frame.frameTime = 1.0f / 30.0f;
    frame.two = 2;
    GameFrameTime = frame.frameTime;
    float farthest = bolt->position.z;
    int32_t frames = 0;
    for (; bolt->live && frames < 90; ++frames) {
        Bolt_UpdateAll(&world);
        if (bolt->live)
            farthest = bolt->position.z;
        world.thingManager->Update(0, &frame);
    }
    // It flew about 4 m in about a third of a second and ended at the crate.
    EXPECT_FALSE(bolt->live);
    EXPECT_GE(frames, 9);
    EXPECT_LE(frames, 14);
    EXPECT_GT(farthest, 0.5f);
    EXPECT_EQ(Bolts_Counts.surfaceHits, 1);
    EXPECT_GE(Sfx_PlayRecord.byId[kBoltGameSoundHit], 1);
    auto* crate = static_cast<Entity*>(bolt->pushedBody);
    ASSERT_NE(crate, nullptr);
    const float before = crate->GetMatrix().m[3][2];
    for (int32_t i = 0; i < 15; ++i)
        world.thingManager->Update(0, &frame);
    EXPECT_GT(crate->GetMatrix().m[3][2], before + 0.01f);
}

}  // namespace
