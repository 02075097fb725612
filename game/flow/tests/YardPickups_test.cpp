// The yard's pickups through the level load: the content tool writes the
// yard and its gizmo file (tools/content/data/yard.txt, yarditems.txt), the
// level load reads the pickup section with the game's gizmo kinds, and Wren,
// walked east along the line of pickups in front of her start, collects
// each of them: every one reports "Collected", her coins rise by 150 and the
// coins' collect sound is asked for. The level's pickup model table is
// filled from a special of the yard's own scene (the real table comes with
// the level's model data). The level text's sequence hack watches the first
// three silver coins: collected from west to east they give "Correct Order",
// in another order "Wrong Order".
#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qonamedinst.h"
#include "davade/qo3d/qoscenedraw.h"
#include "game/ai/GameGizTypes.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/flow/WorldInfoLoad.h"
#include "game/flow/tests/levelload_fixture.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmokinds/pickups/CoinSpawn.h"
#include "game/gizmokinds/pickups/GizmoPickup.h"
#include "game/gizmokinds/pickups/PickupCollect.h"
#include "game/gizmokinds/pickups/PickupTypes.h"
#include "game/gizmokinds/turrets/GizHack.h"
#include "game/gizmos/GizFind.h"
#include "game/gizmos/GizTypes.h"
#include "game/gizmos/KindSet.h"
#include "game/hud/GameMessages.h"
#include "game/maths/gamemaths.h"
#include "tools/testsupport/qo_test_paths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct YardPickupsTest : levelload_test::LevelLoadTest {
    std::vector<unsigned char> kindArena = std::vector<unsigned char>(64 * 1024);
    std::vector<WorldSpecial> models = std::vector<WorldSpecial>(240);
    WorldInfo* savedWorld = nullptr;

    void SetUp() override {
        LevelLoadTest::SetUp();
        if (HasFatalFailure())
            return;
        ResetRecords();
        WriteDataFiles({"yard.txt", "yarditems.txt"});
        if (HasFatalFailure())
            return;
        // The content tool's gizmo writer gives back the framework pool and
        // the file layer it used: the level load gets this fixture's again.
        g_frameworkPool = &pool;
        CMList<void*>::SetNodePool(&pool);
        QoFileInitEx(nullptr, nullptr, 0, 0, 0);
        std::snprintf(g_qoHostDevice.root, sizeof g_qoHostDevice.root, "%s/", root.c_str());
        PrepareLevel("yard", "Yard");
        uintptr_t kindCursor = reinterpret_cast<uintptr_t>(kindArena.data());
        uintptr_t kindEnd = kindCursor + kindArena.size();
        RegisterGizmoTypes_GAME(&kindCursor, &kindEnd);
        savedWorld = WorldInfo_Current;
    }
    void TearDown() override {
        WorldInfo_Current = savedWorld;
        Gizmos_DestroySet(world.gizmos);
        world.gizmos = nullptr;
        ResetRecords();
        LevelLoadTest::TearDown();
    }
    static void ResetRecords() {
        GizmoTypes_ResetForTests();
        GizDescribeResetForTests();
        PickupTypesResetForTests();
        PickupCollectResetForTests();
        CoinSpawnResetForTests();
        Players_ClearSlots();
        GameRandom_Reset();
    }
};

TEST_F(YardPickupsTest, WrenWalksAlongTheLineAndCollectsEveryPickup) {
    WorldInfo_Load(&world);
    ASSERT_EQ(world.loaded, 1);
    WorldInfo_Current = &world;
    ASSERT_NE(world.gizmos, nullptr);
    GizmoPickupManager* m = GizmoPickupManager_Of(&world);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(Pickups_TotalValue(&world), 150);

    // The model table: every pickup model drawn with the yard's crate.
    QoHSpecial crate = {};
    ASSERT_TRUE(QoSpecialFind(world.levelScene, &crate, "itemcrate"));
    for (WorldSpecial& s : models)
        s = {crate, 1};
    world.specials = models.data();
    world.specialCount = int32_t(models.size());
    // The level start.
    m->RestoreProgress(&world, nullptr);
    Pickups_ApplyLevelSettings(&world);

    GameObject wren = {};
    wren.charFlags = kCharFlagInUse | kCharFlagActive;
    wren.active = 1;
    wren.playerIndex = 0;
    wren.radius = 0.2f;
    wren.halfHeight = 0.5f;
    wren.maxHealth = 4;
    wren.health = 3;
    wren.ctx.contextId = -1;
    wren.purse = Purse_ForPlayer(0);
    PlayerCharacters[0] = &wren;
    const uint64_t before = wren.purse->amount;

    // East along the line, a frame every 5 cm, the camera following her (the
    // test's view takes every drawn model as seen).
    QoRndrForcedVisibility = 1;
    GameFrameTime = 1.0f / 30.0f;
    for (int32_t step = 0; step <= 70; ++step) {
        const QoVec feet = {0.05f * float(step), 0.0f, 0.0f};
        wren.pos = feet;
        wren.centre = {feet.x, 0.5f, feet.z};
        wren.boxMin = {feet.x - 0.2f, 0.0f, -0.2f};
        wren.boxMax = {feet.x + 0.2f, 1.0f, 0.2f};
        QoCameraCurrent->mtx.m[3][0] = feet.x;
        QoCameraCurrent->mtx.m[3][1] = 2.0f;
        QoCameraCurrent->mtx.m[3][2] = -5.0f;
        Pickups_ClearDrawnFlags(m);
        m->Draw(&world, 1.0f / 30.0f);
        Pickups_CollectFor(&world, &wren);
        m->PostUpdate(&world, 1.0f / 30.0f);
        GameMessages_Update();
    }
    // A second more: the last coins fly to her counter.
    for (int32_t frame = 0; frame < 30; ++frame)
        GameMessages_Update();
    QoRndrForcedVisibility = -1;
    for (GizmoBase* g = m->gizmos.Head(); g; g = g->Next()) {
        EXPECT_STREQ(g->GetOutputName(0), "Collected");
        EXPECT_EQ(g->GetOutput(0, 0), 1) << g->name;
    }
    EXPECT_EQ(wren.purse->amount - before, 150u);
    EXPECT_EQ(wren.health, 4) << "the heart";
    EXPECT_STREQ(PickupCollect_Record.lastName, "yard_heart");
    EXPECT_EQ(PickupCollect_Record.collected, 7);
    EXPECT_STREQ(PickupCollect_Record.lastSound, "PickupCoin");
    PlayerCharacters[0] = nullptr;
    world.specials = nullptr;
}

// Wren steps onto the first three silver coins in the given order; the
// sequence hack of the level text watches them come on. Its two outputs
// after the third (bit 0 "Correct Order", bit 1 "Wrong Order").
uint32_t YardPickups_collectInOrder(YardPickupsTest& t, const int32_t (&order)[3]) {
    WorldInfo& world = t.world;
    WorldInfo_Load(&world);
    EXPECT_EQ(world.loaded, 1);
    WorldInfo_Current = &world;
    GizmoPickupManager* m = GizmoPickupManager_Of(&world);
    auto* hack = dynamic_cast<GizHack_SequencePuzzle*>(
        GizHack_From(Gizmos_FindByName(world.gizmos, GizKind_Hack, "yard_coin_order")));
    EXPECT_NE(m, nullptr);
    EXPECT_NE(hack, nullptr);
    if (!m || !hack)
        return ~0u;
    EXPECT_EQ(hack->watchCount, 3);
    QoHSpecial crate = {};
    EXPECT_TRUE(QoSpecialFind(world.levelScene, &crate, "itemcrate"));
    for (WorldSpecial& s : t.models)
        s = {crate, 1};
    world.specials = t.models.data();
    world.specialCount = int32_t(t.models.size());
    m->RestoreProgress(&world, nullptr);
    Pickups_ApplyLevelSettings(&world);
    Gizmos_LevelStart(world.gizmos, &world);
    EXPECT_EQ(hack->matchCount, 3);

    GameObject wren = {};
    wren.charFlags = kCharFlagInUse | kCharFlagActive;
    wren.active = 1;
    wren.playerIndex = 0;
    wren.radius = 0.02f;
    wren.halfHeight = 0.5f;
    wren.ctx.contextId = -1;
    wren.purse = Purse_ForPlayer(0);
    PlayerCharacters[0] = &wren;
    GameFrameTime = 1.0f / 30.0f;
    QoRndrForcedVisibility = 1;
    for (int32_t step = 0; step < 3; ++step) {
        EXPECT_EQ(hack->GetOutput(0, 0) | hack->GetOutput(1, 0), 0) << step;
        EXPECT_EQ(PickupCollect_Record.collected, step) << "one coin at a time";
        // The coins lie 0.4 apart along x from 0.8, closer than a coin's
        // reach: thin and 0.3 south of the line, she touches only the one
        // she stands by, for a few frames, then steps well away.
        for (const float x : {0.8f + 0.4f * float(order[step]), -3.0f})
            for (int32_t frame = 0; frame < 3; ++frame) {
                constexpr float z = -0.3f;
                wren.pos = {x, 0.0f, z};
                wren.centre = {x, 0.5f, z};
                wren.boxMin = {x - 0.02f, 0.0f, z - 0.02f};
                wren.boxMax = {x + 0.02f, 1.0f, z + 0.02f};
                QoCameraCurrent->mtx.m[3][0] = x;
                QoCameraCurrent->mtx.m[3][1] = 2.0f;
                QoCameraCurrent->mtx.m[3][2] = -5.0f;
                Pickups_ClearDrawnFlags(m);
                m->Draw(&world, 1.0f / 30.0f);
                Pickups_CollectFor(&world, &wren);
                Gizmos_PostUpdate(world.gizmos, &world, 1.0f / 30.0f);
                GameMessages_Update();
            }
    }
    QoRndrForcedVisibility = -1;
    PlayerCharacters[0] = nullptr;
    world.specials = nullptr;
    return uint32_t(hack->GetOutput(0, 0)) | uint32_t(hack->GetOutput(1, 0)) << 1;
}

TEST_F(YardPickupsTest, CoinsCollectedWestToEastAreInTheCorrectOrder) {
    EXPECT_EQ(YardPickups_collectInOrder(*this, {0, 1, 2}), 1u);
}

TEST_F(YardPickupsTest, CoinsCollectedOutOfOrderAreInTheWrongOrder) {
    EXPECT_EQ(YardPickups_collectInOrder(*this, {2, 0, 1}), 2u);
}

}  // namespace
