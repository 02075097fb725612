// The yard's exit on its own: the yard's start finds the exit pad in the
// level scene, its update completes the level with the shed as the next
// level while the first player's character stands on the pad (anywhere over
// it, up to 2 m above it), and nothing fires off the pad, without a pad,
// without a player or without a shed in the level list. It fires once, and
// the yard's leave forgets the pad.
#include "game/flow/YardLogic.h"

#include "davade/qo3d/qoscene.h"
#include "davade/qomath/qomtx.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/flow/GameFlags.h"
#include "game/flow/gameflow.h"
#include "game/levels/LevelList.h"
#include "game/levels/LevelProgress.h"
#include "game/levels/leveldata.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

struct YardLogicTest : ::testing::Test {
    // The pad: a 3 x 3 m slab 0.1 m high, placed at (-9, 0, -5).
    QoSceneInstance pad = {};
    QoSceneSpecialEntry entry = {nullptr, kYardExitName, &pad};
    QoSceneInstanceInfo info = {0, nullptr, 0};
    QoScene scene = {};
    LevelData levels[2] = {};
    WorldInfo world{};
    std::unique_ptr<GameObject> wren = std::make_unique<GameObject>();

    void SetUp() override {
        Reset();
        QoMtxSetIdentity(&pad.matrix);
        pad.matrix.m[3][0] = -9.0f;
        pad.matrix.m[3][2] = -5.0f;
        pad.baseMatrix = pad.matrix;
        pad.boundsMin = {-1.5f, 0.0f, -1.5f};
        pad.boundsMax = {1.5f, 0.1f, 1.5f};
        scene.specials = &entry;
        scene.specialCount = 1;
        scene.instanceInfo = &info;
        std::strcpy(levels[0].file, kYardLevelName);
        std::strcpy(levels[1].file, kYardNextLevelName);
        for (int32_t i = 0; i < 2; ++i)
            levels[i].index = i;
        Levels_List = levels;
        Levels_Count = 2;
        world.level = &levels[0];
        world.levelIndex = 0;
        world.levelScene = &scene;
        WorldInfo_Current = &world;
        PlayerCharacters[0] = wren.get();
        LevelTrigger_ConditionHook = LevelCondition_Test;
    }
    void TearDown() override { Reset(); }
    static void Reset() {
        YardLogicResetForTests();
        LevelProgressResetForTests();
        GameFlagsResetForTests();
        GameFlowResetForTests();
        PlayerSlotsResetForTests();
        Levels_List = nullptr;
        Levels_Count = 0;
        WorldInfo_Current = nullptr;
    }
    // The yard's start, then one frame of its update with Wren's middle at p.
    void StartAndStand(const QoVec& p) {
        wren->pos = p;
        YardLogic_Start(&world);
        YardLogic_Update(&world);
    }
    bool Completed() const { return Game_LevelWon != 0 && nextLevel == &levels[1]; }
};

TEST_F(YardLogicTest, StandingOnThePadCompletesTheYardWithTheShedNext) {
    struct Case {
        const char* where;
        QoVec at;
        bool completes;
    };
    const Case cases[] = {
        {"the middle of the pad", {-9.0f, 0.5f, -5.0f}, true},
        {"a corner of the pad", {-10.4f, 0.5f, -3.6f}, true},
        {"2 m above its top", {-9.0f, 2.05f, -5.0f}, true},
        {"beside the pad", {-7.4f, 0.5f, -5.0f}, false},
        {"beyond its far side", {-9.0f, 0.5f, -3.4f}, false},
        {"over 2 m above it", {-9.0f, 2.2f, -5.0f}, false},
        {"below it", {-9.0f, -0.5f, -5.0f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        LevelProgressResetForTests();
        GameFlagsResetForTests();
        Game_LevelWon = 0;
        nextLevel = nullptr;
        LevelTrigger_ConditionHook = LevelCondition_Test;
        StartAndStand(c.at);
        EXPECT_EQ(Completed(), c.completes);
        EXPECT_EQ(LevelCondition_Test(kLevelConditionOnExit), c.completes ? 1 : 0);
    }
    // Other conditions never hold.
    EXPECT_EQ(LevelCondition_Test(kLevelConditionOnExit + 1), 0);
}

TEST_F(YardLogicTest, NothingFiresWithoutAPadAPlayerOrAShed) {
    const QoVec onPad = {-9.0f, 0.5f, -5.0f};
    struct Case {
        const char* what;
        void (*change)(YardLogicTest& t);
    };
    const Case cases[] = {
        {"a level without the pad", [](YardLogicTest& t) { t.scene.specialCount = 0; }},
        {"a level without a scene", [](YardLogicTest& t) { t.world.levelScene = nullptr; }},
        {"no first player", [](YardLogicTest&) { PlayerCharacters[0] = nullptr; }},
        {"no shed in the level list",
         [](YardLogicTest& t) { std::strcpy(t.levels[1].file, "Barn"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        c.change(*this);
        StartAndStand(onPad);
        EXPECT_EQ(Game_LevelWon, 0);
        EXPECT_EQ(nextLevel, nullptr);
    }
}

TEST_F(YardLogicTest, TheExitFiresOnceAndTheLeaveForgetsThePad) {
    StartAndStand({-9.0f, 0.5f, -5.0f});
    ASSERT_TRUE(Completed());
    // Still on the pad the next frame: the triggers have fired.
    Game_LevelWon = 0;
    nextLevel = nullptr;
    YardLogic_Update(&world);
    EXPECT_EQ(nextLevel, nullptr);
    EXPECT_EQ(Game_LevelWon, 0);
    // Left: the pad is forgotten, so Wren on it is on no exit.
    YardLogic_Leave(&world);
    EXPECT_EQ(LevelCondition_Test(kLevelConditionOnExit), 0);
    // A new start (a restart of play) arms the exit again.
    StartAndStand({-9.0f, 0.5f, -5.0f});
    EXPECT_TRUE(Completed());
}

}  // namespace
