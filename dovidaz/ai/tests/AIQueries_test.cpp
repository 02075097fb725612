// Trigger areas found by name and the trigger-area rows' argument
// preparation, the ground below a point, and the release of the AI
// manager's edge save list.
#include "dovidaz/ai/AIQueries.h"

#include "dovidaz/Framework/WorldQuery.h"
#include "dovidaz/Support/Misc/ShortString.h"
#include "dovidaz/ai/AIPlugs.h"
#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/Locators.h"
#include "dovidaz/ai/NavBuild.h"
#include "dovidaz/ai/NavKeeper.h"
#include "dovidaz/ai/TriggerAreas.h"
#include "dovidaz/ai/tests/navkit.h"
#include "physics/dynamics/tests/world_support.h"

#include <vector>

namespace {

// Plugs and world query are reset both before and after a test, since a test may leave a backend
// or a physics world set that must not reach the next one.
struct AIQueriesTest : WorldTest {
    void SetUp() override {
        WorldTest::SetUp();
        pools.Take();
        AIPlugsResetForTests();
        WorldQueryResetForTests();
    }
    void TearDown() override {
        WorldQueryResetForTests();
        AIPlugsResetForTests();
        pools.Give();
        WorldTest::TearDown();
    }
    GraphPools pools;
};

TEST_F(AIQueriesTest, TriggerAreasAreFoundByNameInTheManagerThenTheOwnArray) {
    AISys sys;
    AIAREA own[2]{};
    AIRecordName_Set(own[0].fixedName, "Gate");
    // The stored name becomes "SouthCourtyardW". The own array has nothing but this short form, so
    // asking for the full 18 characters finds nothing.
    AIRecordName_Set(own[1].fixedName, "SouthCourtyardWest");  // keeps 15 characters
    sys.areas = own;
    sys.areaCount = 2;
    EXPECT_EQ(AISys_FindTriggerArea(nullptr, "Gate"), nullptr);
    EXPECT_EQ(AISys_FindTriggerArea(&sys, nullptr), nullptr);

    AIManager manager;
    auto* named = new AIConvexArea;
    // This area has a full name as well as the 15-character fixed one, "NorthYardEntran"; the next
    // has just the fixed name. The pair separates the two ways of matching.
    named->SetNames("NorthYardEntrance");
    auto* fixedOnly = new AIConvexArea;
    AIRecordName_Set(fixedOnly->fixedName, "Pit");
    manager.areas.InsertAfter(named, nullptr);
    manager.areas.InsertAfter(fixedOnly, named);

    // Matching ignores case. With the game data flag at 0 the full name is compared, and an area
    // without one still answers to its fixed name, as "PIT" shows. With the flag at 1 the fixed
    // name alone counts: "NorthYardEntrance" fails and its 15-character form succeeds.
    const struct {
        bool withManager;
        uint8_t gameData;
        const char* name;
        const AIAREA* found;
    } cases[] = {
        {false, 0, "gate", &own[0]},
        {false, 0, "SouthCourtyardW", &own[1]},
        {false, 0, "SouthCourtyardWest", nullptr},
        {false, 0, "Post", nullptr},
        {true, 0, "northyardentrance", named},
        {true, 0, "PIT", fixedOnly},
        {true, 0, "Gate", &own[0]},  // none of the manager's: the own array
        {true, 1, "NorthYardEntrance", nullptr},
        {true, 1, "NorthYardEntran", named},
    };
    for (const auto& c : cases) {
        sys.manager = c.withManager ? &manager : nullptr;
        manager.gameDataFlag = c.gameData;
        EXPECT_EQ(AISys_FindTriggerArea(&sys, c.name), c.found) << c.name;
    }
    sys.manager = nullptr;
    // The count is still 2 here, so the search has to check the array pointer and not rely on the
    // count.
    sys.areas = nullptr;
    EXPECT_EQ(AISys_FindTriggerArea(&sys, "Gate"), nullptr);
}

// The seven trigger-area rows prepare the named area; no text or an unknown
// name prepares null.
TEST_F(AIQueriesTest, TheTriggerAreaRowsPrepareTheNamedArea) {
    AISys sys;
    AIAREA own[1]{};
    AIRecordName_Set(own[0].fixedName, "Gate");
    sys.areas = own;
    sys.areaCount = 1;
    // The three player rows share one parser.
    const struct {
        const char* row;
        AIConditionParseFn parse;
    } rows[] = {
        {"InTriggerArea", AICond_ParseTriggerArea},
        {"PlayerInTriggerArea", AICond_ParsePlayerTriggerArea},
        {"Player2InTriggerArea", AICond_ParsePlayerTriggerArea},
        {"EitherPlayerInTriggerArea", AICond_ParsePlayerTriggerArea},
        {"BaddyInTriggerArea", AICond_ParseBaddyTriggerArea},
        {"GoodyInTriggerArea", AICond_ParseGoodyTriggerArea},
        {"OpponentInTriggerArea", AICond_ParseOpponentTriggerArea},
    };
    for (const auto& r : rows) {
        const AIScriptConditionDef* def = AIScript_FindCondition(r.row);
        ASSERT_NE(def, nullptr) << r.row;
        EXPECT_EQ(def->parse, r.parse) << r.row;
        // The argument's case differs from the stored "Gate" on purpose: the rows follow the same
        // caseless matching as the search by name.
        EXPECT_EQ(def->parse(&sys, "GATE", nullptr).pointer, &own[0]) << r.row;
        EXPECT_EQ(def->parse(&sys, nullptr, nullptr).pointer, nullptr) << r.row;
        EXPECT_EQ(def->parse(&sys, "Moat", nullptr).pointer, nullptr) << r.row;
    }
}

// Records the arguments of each floor probe and answers a fixed 3.25, so a test can tell both that
// the probe was asked and that its answer was passed on.
struct AIQueriesProbe final : WorldQueryBackend {
    QoScene* CollisionScene() override { return nullptr; }
    float ProbeFloorCeiling(const QoVec* p, float lift, float down, float up, int32_t mask,
                            int32_t option, int32_t) override {
        // Everything is stored as float, mask and option included, so one vector comparison covers
        // the whole call.
        calls.push_back({p->x, p->y, p->z, lift, down, up, float(mask), float(option)});
        return 3.25f;
    }
    int32_t FloorSurface() override { return -1; }
    void SetEntityInWorld(Entity*, int32_t) override {}
    std::vector<std::vector<float>> calls;
};

TEST_F(AIQueriesTest, WithoutAPhysicsWorldTheGroundComesFromTheFloorProbe) {
    const QoVec p = {1.0f, 5.0f, 2.0f};
    // With neither a physics world nor a backend the answer is the "no ground" value.
    EXPECT_EQ(Ground_HeightBelow(&p, 0.7f, 4.0f, 0x21), kNoGroundHeight) << "no probe either";
    AIQueriesProbe probe;
    World_SetQueryBackend(&probe);
    EXPECT_EQ(Ground_HeightBelow(&p, 0.7f, 4.0f, 0x21), 3.25f);
    ASSERT_EQ(probe.calls.size(), 1u);
    // The 0.7 arrives as the lift, and the 4.0 serves as both the downward and the upward reach.
    // The mask 0x21 shows up as 33 and the option is 0.
    EXPECT_EQ(probe.calls[0],
              (std::vector<float>{1.0f, 5.0f, 2.0f, 0.7f, 4.0f, 4.0f, 33.0f, 0.0f}));
    // The backend is a local object, so it is taken off before it goes out of scope.
    World_SetQueryBackend(nullptr);
}

// A ray from the raised point 1000 units down, against static bodies only:
// a moving box over the floor is passed over.
TEST_F(AIQueriesTest, WithAPhysicsWorldTheGroundIsCastForStraightDown) {
    PholmWorld* world = NewWorld();
    ASSERT_TRUE(world->AddEntity(Floor(2.0f)));                      // top at y = 0
    ASSERT_TRUE(world->AddEntity(UnitBox(Pose(0.0f, 1.0f, 0.0f))));  // moving, 0.5 to 1.5
    // The probe is installed although a world is present: it must stay unused, even for the cases
    // where the ray hits nothing.
    AIQueriesProbe probe;
    World_SetQueryBackend(&probe);
    AI_SetPhysicsWorld(world);
    // The ray starts at P.y plus the offset. In the first case that is 2.5, and it passes the
    // moving box to reach the floor at 0. From -0.25 the start is 0.25, just above the top. From
    // 1001 it is 1001.5, so 1000 units down ends at 1.5, short of the floor.
    const struct {
        QoVec p;
        float offset;
        float ground;
    } cases[] = {
        {{0.0f, 2.0f, 0.0f}, 0.5f, 0.0f},  // 2 units above the floor: P.y - 2
        {{1.5f, 2.0f, -1.5f}, 0.0f, 0.0f},
        {{0.0f, -0.25f, 0.0f}, 0.5f, 0.0f},  // just under the top, the start raised over it
        {{5.0f, 2.0f, 0.0f}, 0.5f, kNoGroundHeight},     // beside the floor
        {{0.0f, 1001.0f, 0.0f}, 0.5f, kNoGroundHeight},  // more than 1000 above it
    };
    for (const auto& c : cases)
        EXPECT_NEAR(Ground_HeightBelow(&c.p, 0.0f, c.offset, 0xFF), c.ground, 1e-3f)
            << c.p.x << "," << c.p.y << " offset " << c.offset;
    EXPECT_TRUE(probe.calls.empty());
    World_SetQueryBackend(nullptr);
}

// The list is emptied (names and records given back) and the pointer
// cleared; without a list the pointer stays null.
TEST_F(AIQueriesTest, DroppingTheEdgeSaveListEmptiesAndForgetsIt) {
    AIManager manager;
    manager.DropEdgeSaveList();
    EXPECT_EQ(manager.edgeSaveList, nullptr);

    // The list itself is on the stack, so dropping it may empty it and forget the pointer but must
    // not free it; the records come from new.
    EdgeSaveList saves;
    for (const char* name : {"ledge", "door_a"}) {
        auto* record = new EdgeSaveRecord;
        ShortString_Set(g_aiNavPool, &record->name, name);
        // Inserting after the tail appends; for the first record the tail is null, which puts it
        // at the head.
        saves.InsertAfter(record, saves.Tail());
    }
    ASSERT_EQ(saves.Count(), 2);
    manager.edgeSaveList = &saves;
    manager.DropEdgeSaveList();
    EXPECT_EQ(manager.edgeSaveList, nullptr);
    EXPECT_EQ(saves.Count(), 0);
    EXPECT_EQ(saves.Head(), nullptr);
    EXPECT_EQ(saves.Tail(), nullptr);
    // Both the records and their names have to go back: freeing a record while keeping its name
    // would leave the pool short.
    EXPECT_TRUE(pools.nav.AllReturned()) << "the records and their names are given back";
}

}  // namespace
