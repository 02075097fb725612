// The two team rows that reach the level rather than the teams: a gizmo's
// avoidance (its animation updating) and the blocked flag of an AI edge
// group. (The rows that feed the teams run on live teams in
// game/ai/tests/ArcadeScriptFeed_test.cpp.)
#include "game/aiactions/TeamGoalActions.h"

#include "dovidaz/Memory/tests/arena_pool.h"
#include "dovidaz/ai/ConvexGraph.h"
#include "dovidaz/ai/EdgeSets.h"
#include "dovidaz/ai/NavKeeper.h"
#include "game/aiactions/tests/AIActionKit.h"
#include "game/flow/gameflow.h"
#include "game/gizmos/tests/gizset_support.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Notes the animation updating it is given.
class TeamGoalGizmo : public GizmoBase {
public:
    void SetAnimUpdating(int on) override { updating = on; }
    // Stays -1 until the first call, so a test can tell "never called" from a 0 or 1 that was
    // passed in.
    int updating = -1;
};

class TeamGoalActionsTest : public AIActionKit {
protected:
    void SetUp() override {
        AIActionKit::SetUp();
        gizmos = std::make_unique<GizTestSet>(
            std::initializer_list<GizTestKind>{{"GizObstacle", "obs_"}}, &world);
        savedNav = g_aiNavPool;
        // The pool is swapped in before the manager, group and edges are made, and TearDown puts
        // the old one back only after they are gone.
        g_aiNavPool = &nav.pool;
        manager = std::make_unique<AIManager>();
        group = new Game_ConvexEdgePtrList();
        group->SetName("Bridge");
        manager->edgeGroups.InsertAfter(group, manager->edgeGroups.Tail());
        for (ConvexEdge*& e : edges) {
            // Each edge is kept in the fixture's array as well as in the group, because TearDown
            // deletes the edges itself. If the assertion below ends SetUp early, the slots not yet
            // filled are still null and deleting them does nothing.
            e = new ConvexEdge(nullptr);
            ASSERT_TRUE(group->AddEdge(e));
        }
        sys.manager = manager.get();
    }
    void TearDown() override {
        // The gizmo test points this global at the fixture's own world, which dies with the
        // fixture, so it must not outlast the test.
        WorldInfo_Current = nullptr;
        sys.manager = nullptr;
        // The group is unlinked before it is deleted, so the manager's list never holds a dead
        // entry when the manager is destroyed.
        manager->edgeGroups.Remove(group);
        delete group;
        for (ConvexEdge* e : edges)
            delete e;
        manager.reset();
        g_aiNavPool = savedNav;
        gizmos.reset();
        AIActionKit::TearDown();
    }

    WorldInfo world{};
    std::unique_ptr<GizTestSet> gizmos;
    TestArenaPool nav{"team goal edges", 1 << 18};
    MemoryManager* savedNav = nullptr;
    std::unique_ptr<AIManager> manager;
    Game_ConvexEdgePtrList* group = nullptr;
    ConvexEdge* edges[2] = {};
};

TEST_F(TeamGoalActionsTest, AGizmosAvoidanceIsSwitchedByName) {
    auto* boulder = new TeamGoalGizmo();
    gizmos->Add(0, "Boulder", boulder);
    Call("SetGizmoAvoid", {"name=Boulder"}, nullptr);
    EXPECT_EQ(boulder->updating, -1) << "no level: nothing";
    WorldInfo_Current = &world;
    const struct {
        std::initializer_list<const char*> words;
        int32_t first, updating;
    } cases[] = {
        {{"name=boulder", "FALSE"}, 1, 0}, {{"name=Boulder"}, 1, 1},
        {{"FALSE", "name=Boulder"}, 1, 0}, {{"name=Boulder", "NOTFALSE"}, 1, 1},
        {{"name=Boulder", "FALSE"}, 0, 1},  // a later call
        {{"name=Pebble", "FALSE"}, 1, 1},
    };
    // The rows share one gizmo and depend on their order: the fourth leaves 1, and the last two
    // expect that 1 to survive, one because its first-call argument is 0, the other because no
    // gizmo is named Pebble.
    for (const auto& c : cases) {
        EXPECT_EQ(Call("SetGizmoAvoid", c.words, nullptr, c.first), 1);
        EXPECT_EQ(boulder->updating, c.updating) << *c.words.begin() << " " << c.first;
    }
}

TEST_F(TeamGoalActionsTest, AnEdgeGroupIsBlockedOrUnblocked) {
    const struct {
        std::initializer_list<const char*> words;
        // Only bit 30 may change: 0xC0000001 with "FALSE" becomes 0x80000001, keeping bits 31 and
        // 0. "permanent" sets the same bit as the plain line.
        uint32_t before, after;
    } cases[] = {
        {{"name=bridge"}, 0x1u, 0x40000001u},
        {{"name=Bridge", "permanent"}, 0x0u, 0x40000000u},
        {{"name=Bridge", "permanent", "FALSE"}, 0xC0000001u, 0x80000001u},
        {{"FALSE", "name=BRIDGE"}, 0x40000000u, 0x0u},
        {{"name=Ford"}, 0x1u, 0x1u},
        {{"Bridge"}, 0x1u, 0x1u},
    };
    // Both edges get their flags afresh for each row, so unlike the gizmo rows these do not depend
    // on order.
    for (const auto& c : cases) {
        for (ConvexEdge* e : edges)
            e->flags = c.before;
        EXPECT_EQ(Call("BlockEdgeGroup", c.words, nullptr), 1);
        for (ConvexEdge* e : edges)
            EXPECT_EQ(e->flags, c.after) << *c.words.begin() << " " << c.words.size();
    }
}

}  // namespace
