// The game-side framework helpers: coordinates, maths copies, the records
// they read and the particle layers.
#include "game/framework/GameHelpers.h"

#include "davade/qo3d/qoengineview.h"
#include "davade/qo3d/qorenderstate.h"
#include "davade/qomath/qoangle.h"
#include "dovidaz/Effects/Particles.h"
#include "game/characters/CharRecords.h"
#include "game/characters/gameobject.h"
#include "game/flow/GameTopLevel.h"
#include "game/flow/gameflow.h"
#include "game/levels/leveldata.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The tests point globals at their own local records, so the same reset runs before and after each
// test.
struct GameHelpersTest : ::testing::Test {
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        GameHelpersResetForTests();
        GameTopLevelResetForTests();
        CharRecordsResetForTests();
        ParticlesDrawResetForTests();
        // Cleared here because tests set it to a WorldInfo on their own stack, which is gone once
        // the test body ends.
        WorldInfo_Current = nullptr;
    }
};

TEST_F(GameHelpersTest, ScreenAndUnitCoordinates) {
    // Screen coordinates run from -1 to 1 with y up, unit coordinates from 0 to 1 with y down. For
    // (0.5, 0.5), u is (0.5 + 1) / 2 = 0.75 and v is (1 - 0.5) / 2 = 0.25.
    const struct {
        float x, y, u, v;
    } cases[] = {{-1, 1, 0, 0}, {1, -1, 1, 1}, {0, 0, 0.5f, 0.5f}, {0.5f, 0.5f, 0.75f, 0.25f}};
    for (const auto& c : cases) {
        const QoVec unit = ScreenToUnit(c.x, c.y);
        EXPECT_FLOAT_EQ(unit.x, c.u);
        EXPECT_FLOAT_EQ(unit.y, c.v);
        EXPECT_EQ(unit.z, 0.0f);
        // The way back has to give the starting point again, so the two functions are tested as
        // inverses.
        const QoVec screen = UnitToScreen(c.u, c.v);
        EXPECT_FLOAT_EQ(screen.x, c.x);
        EXPECT_FLOAT_EQ(screen.y, c.y);
    }
    // Unlike ScreenToUnit this does not flip y: 0.5 becomes 0.75, not 0.25.
    const QoVec s = SignedToUnit(-1.0f, 0.5f);
    EXPECT_FLOAT_EQ(s.x, 0.0f);
    EXPECT_FLOAT_EQ(s.y, 0.75f);
}

TEST_F(GameHelpersTest, MathsCopiesGiveTheEnginesResults) {
    // A negative input gives 0 where a plain square root would give NaN.
    EXPECT_EQ(FloatSafeSqrt(-4.0f), 0.0f);
    EXPECT_EQ(FloatSafeSqrt(9.0f), 3.0f);
    // A zero divisor gives 0 instead of infinity.
    EXPECT_EQ(FloatSafeDiv(1.0f, 0.0f), 0.0f);
    EXPECT_EQ(FloatSafeDiv(1.0f, 4.0f), 0.25f);
    // Zero counts as not negative, so it picks the first value.
    EXPECT_EQ(FloatSelect(0.0f, 1.0f, 2.0f), 1.0f);
    EXPECT_EQ(FloatSelect(-0.5f, 1.0f, 2.0f), 2.0f);
    EXPECT_EQ(FloatSign(-3.0f), -1.0f);
    EXPECT_EQ(FloatSign(0.0f), 0.0f);
    EXPECT_EQ(FloatAbs(-3.0f), 3.0f);
    EXPECT_EQ(FloatMax(1.0f, 2.0f), 2.0f);
    EXPECT_EQ(FloatMin(1.0f, 2.0f), 1.0f);
    EXPECT_FLOAT_EQ(FloatAtan2(-1.0f, 0.0f), QoATan2(-1.0f, 0.0f));
    // Angles are 16-bit, with 0x10000 for a full turn; 0x4000 is a quarter turn, whose sine is 1.
    EXPECT_FLOAT_EQ(GameSinAng(0x4000), 1.0f);
    EXPECT_FLOAT_EQ(GameCosAng(0), 1.0f);
    EXPECT_EQ(FloatAcosAng(1.0f), 0);
    EXPECT_EQ(FloatAsinAng(1.0f), 0x4000);
    EXPECT_EQ(FloatAsinAng(-1.0f), -0x4000);
    // The difference wraps at 16 bits: 16 - 65520 is -65504, which is 32, or 0x20, the short way
    // round through zero.
    EXPECT_EQ(AngleDiff16s(0x0010, 0xFFF0), 0x20);
    const QoVec z = {0, 0, 0};
    EXPECT_EQ(GameVecLength(&z), 0.0f);
    QoVec4 q;
    GameQuatIdentity(&q);
    EXPECT_EQ(q.w, 1.0f);
    QoMtx m = {};
    m.m[3][0] = 7.0f;
    // Sets the rotation in place. The 7 in the translation row must survive, and m[0][2] takes
    // minus the sine of the angle, here -1.
    GameMtxSetRotY(&m, 0x4000);  // the translation stays
    EXPECT_EQ(m.m[3][0], 7.0f);
    EXPECT_NEAR(m.m[0][2], -1.0f, 1e-6f);
}

TEST_F(GameHelpersTest, HubLevelAndCharacterRecords) {
    LevelData hub = {}, other = {};
    WorldInfo world = {};
    world.level = &hub;
    // The world has a level but no hub is set, so a missing hub must not count as a match.
    EXPECT_FALSE(WorldInfo_IsHubLevel(&world));  // no hub
    Game_HubLevel = &hub;
    EXPECT_TRUE(WorldInfo_IsHubLevel(&world));
    EXPECT_FALSE(WorldInfo_IsHubLevel(nullptr));  // no current world
    WorldInfo_Current = &world;
    // A null argument stands for the current world, so the same call changes from false to true
    // once WorldInfo_Current is set.
    EXPECT_TRUE(WorldInfo_IsHubLevel(nullptr));
    world.level = &other;
    EXPECT_FALSE(WorldInfo_IsHubLevel(nullptr));

    GameObject characters[3] = {};
    for (GameObject& c : characters)
        c.mark = 1;
    GameObjects = characters;
    NumGameObjects = 3;
    GameClearCharacterMarks();
    for (const GameObject& c : characters)
        EXPECT_EQ(c.mark, 0);

    // Each entry is a character index and an enabled flag. The three characters have equal
    // contents, so they can be told apart by their place in GameObjects alone. Character 1 has no
    // entry, and entry 60 is past the characters that exist.
    const GameCharListEntry entries[] = {{0, 0}, {2, 1}, {60, 1}};
    const GameCharList list = {entries, 3};
    EXPECT_FALSE(GameIsCharacterListed(&characters[0], &list));  // not enabled
    EXPECT_FALSE(GameIsCharacterListed(&characters[1], &list));
    EXPECT_TRUE(GameIsCharacterListed(&characters[2], &list));
    EXPECT_FALSE(GameIsCharacterListed(&characters[2], nullptr));

    GameNamedObject named[2] = {{"Lever", 5}, {"Door", 6}};
    Game_NamedObjects = named;
    Game_NamedObjectCount = 2;
    // The search ignores case, so "door" finds "Door". A hit also sets the use count of that entry
    // to 0, from 6 here, and leaves the other entry at its 5.
    EXPECT_EQ(GameFindNamedObject("door"), &named[1]);
    EXPECT_EQ(named[1].use, 0);
    EXPECT_EQ(named[0].use, 5);
    EXPECT_EQ(GameFindNamedObject("gate"), nullptr);
    EXPECT_EQ(GameFindNamedObject(nullptr), nullptr);

    // The current world's level is now the second one, so its file name is the one returned.
    // Without a current world the result is null.
    std::strcpy(other.file, "hub_a");
    EXPECT_STREQ(GameFlushPoolAndGetLevelName(), "hub_a");
    WorldInfo_Current = nullptr;
    EXPECT_EQ(GameFlushPoolAndGetLevelName(), nullptr);
}

TEST_F(GameHelpersTest, RouteCosts) {
    // The fields are the flags, the group and whether the area can be reached. Areas 0 and 1 share
    // group 1, and area 2 starts in group 2.
    GameRouteArea areas[3] = {{0, 1, 1}, {kGameRouteAreaKindA, 1, 1}, {kGameRouteAreaOpen, 2, 1}};
    Game_RouteAreas = areas;
    Game_RouteAreaCount = 3;
    GameObject c = {}, t = {};
    c.routeAllowed = 1;
    c.routeArea = 0;
    t.routeArea = 1;
    // Outside mode 2 every route costs the flat 1, whatever the areas are.
    EXPECT_EQ(GameRouteCost(&c, &t), 1);  // mode word not 2
    Game_ModeWord = 2;
    EXPECT_EQ(GameRouteCost(&c, nullptr), 1);
    // For an area of kind A the cost follows the target's state: 8, 3 or 6 for states 0, 1 and 2.
    // 100000 stands for no route: the target is in the character's own area, in no known area (-1
    // or 9), in an unreachable area or in another group.
    const struct {
        int32_t area;
        uint8_t state, reachable;
        int32_t cost;
    } cases[] = {{1, 0, 1, 8},      {1, 1, 1, 3},       {1, 2, 1, 6},
                 {0, 0, 1, 100000}, {-1, 0, 1, 100000}, {9, 0, 1, 100000},
                 {1, 0, 0, 100000}, {2, 0, 1, 100000}};  // area 2: another group
    for (const auto& k : cases) {
        // The checks in this loop share one line, so the trace names the area of a failing case.
        SCOPED_TRACE(k.area);
        t.routeArea = k.area;
        t.routeState = k.state;
        areas[1].reachable = k.reachable;
        EXPECT_EQ(GameRouteCost(&c, &t), k.cost);
    }
    areas[1].reachable = 1;
    // Moving area 2 into the character's group is what opens the route to it.
    areas[2].group = 1;
    t.routeArea = 2;
    // An open area is cheaper than kind A in each state: 7, 1 and 5 against 8, 3 and 6.
    const int32_t openCosts[3] = {7, 1, 5};
    for (uint8_t state = 0; state < 3; ++state) {
        t.routeState = state;
        EXPECT_EQ(GameRouteCost(&c, &t), openCosts[state]);
    }
    t.routeState = 0;
    // With neither flag the cost for state 0 is 10, so the flags lower the cost and do not decide
    // whether there is a route.
    areas[2].flags = 0;
    EXPECT_EQ(GameRouteCost(&c, &t), 10);
    // A character without routing falls back to the flat cost of 1, even in mode 2.
    c.routeAllowed = 0;
    EXPECT_EQ(GameRouteCost(&c, &t), 1);
}

TEST_F(GameHelpersTest, SmallRecords) {
    GameVectorList list = {};
    const QoVec4 vectors[6] = {{1, 0, 0, 0}, {2, 0, 0, 0}, {3, 0, 0, 0},
                               {4, 0, 0, 0}, {5, 0, 0, 0}, {6, 0, 0, 0}};
    // The list holds five vectors. A count of six is refused as a whole, not cut down to five.
    GameSetVectorList(&list, vectors, 6);  // more than five: ignored
    EXPECT_EQ(list.count, 0);
    GameSetVectorList(&list, vectors, 5);
    EXPECT_EQ(list.count, 5);
    EXPECT_EQ(list.vectors[4].x, 5.0f);
    // A negative count is refused too and keeps the earlier list.
    GameSetVectorList(&list, vectors, -1);
    EXPECT_EQ(list.count, 5);

    Game_ParamTables[1][0] = 11;
    Game_ParamTables[1][3] = 14;
    Game_ParamTables[1][4] = 15;
    // The mode word is not 2 yet, so the 11 of table 1 must not show up in the words.
    GameSelectVariantTable();
    EXPECT_EQ(Game_ParamWords[0], 0);
    Game_ModeWord = 2;
    GameSelectVariantTable();
    // Value 4 is read through the selected table pointer, while values 0 and 3 are also copied
    // into the parameter words.
    EXPECT_EQ(Game_ParamTable[4], 15);
    EXPECT_EQ(Game_ParamWords[0], 11);
    EXPECT_EQ(Game_ParamWords[3], 14);

    Game_LightProbeDefaults[15] = 3.0f;
    GameLightProbeRecord probe;
    // Bytes of 0xFF make every float a NaN, which equals nothing, so a checked field that the
    // function failed to write cannot pass.
    std::memset(&probe, 0xFF, sizeof probe);
    GameInitLightProbe(&probe);
    EXPECT_EQ(probe.words[15], 3.0f);
    EXPECT_EQ(probe.words[0], 0.0f);
    EXPECT_EQ(probe.blend, 0.75f);
    EXPECT_EQ(probe.offsets[1], 0.0f);
    EXPECT_EQ(probe.floor, 0.15f);
    EXPECT_EQ(probe.range, 10000.0f);
    // A null record must simply be ignored; getting past the call is the test.
    GameInitLightProbe(nullptr);

    // The light directions belong to the engine's render state, which the fixture does not name,
    // so the test keeps a copy and puts it back at the end.
    const float saved[2][3] = {
        {QoRndrStateRec.lightDirections[0][0], QoRndrStateRec.lightDirections[0][1],
         QoRndrStateRec.lightDirections[0][2]},
        {QoRndrStateRec.lightDirections[1][0], QoRndrStateRec.lightDirections[1][1],
         QoRndrStateRec.lightDirections[1][2]}};
    const float dirs[2][3] = {{0, 2, 0}, {0, -1, 0}};
    std::memcpy(QoRndrStateRec.lightDirections, dirs, sizeof dirs);
    const QoVec up = {0, 1, 0};
    // Starts outside the result range of 0 to 1, so both outputs must have been written.
    float a = -1, b = -1;
    // The factors are dot products with the normal, held between 0 and 1: 1 x 2 = 2 becomes 1, and
    // 1 x -1 = -1 becomes 0.
    GameLightFactors(&up, &a, &b);
    EXPECT_EQ(a, 1.0f);  // clamped
    EXPECT_EQ(b, 0.0f);
    std::memcpy(QoRndrStateRec.lightDirections, saved, sizeof saved);
}

TEST_F(GameHelpersTest, EngineViewsAndTheRenderPhaseHook) {
    // The first argument is the view, the second the phase.
    GameSetViewCallback(1, 2);
    EXPECT_EQ(QoEngineViews[1].callbacks[2], FrameworkRenderPhase8);
    // Taken out by hand, so that later code does not find the hook still installed.
    QoEngineViews[1].callbacks[2] = nullptr;
    GameSetViewCallback(3, 0);  // refused
    GameSetViewCallback(0, kQoViewPhases);
    FrameworkRenderPhase8(0, nullptr);  // no render data: nothing
    const uint8_t active = QoEngineViews[2].active;
    QoEngineViews[2].active = 0;
    // Compares two counts that differ by one view, so the result does not depend on how many other
    // views are enabled.
    const int32_t before = GameCountEnabledViews();
    QoEngineViews[2].active = 1;
    EXPECT_EQ(GameCountEnabledViews(), before + 1);
    QoEngineViews[2].active = active;
    GameClosePage();  // nothing held: nothing
}

}  // namespace
