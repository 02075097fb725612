// "BlockEdgeGroup": the blocked mask set on, or cleared from, every edge of
// the level AI's edge group of that name.
#include "dovidaz/Memory/tests/arena_pool.h"
#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/ConvexGraph.h"
#include "dovidaz/ai/EdgeSets.h"
#include "dovidaz/ai/NavKeeper.h"
#include "game/ai/FlowActions.h"
#include "game/ai/LevelScriptActions2.h"
#include "game/flow/gameflow.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Each test gets one group, "Bridge", with two edges in a manager reached through
// WorldInfo_Current. The cases write the name in lower and upper case, which shows that case does
// not matter when it is looked up.
class LevelScriptEdgesTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedNav = g_aiNavPool;
        savedNodes = CMListBase::GetDefaultNodePool();
        // Both pools are swapped before the first group or edge is made and put back after the
        // last is deleted, so that list nodes return to the pool they came from.
        g_aiNavPool = &nav.pool;
        CMListBase::SetDefaultNodePool(&nav.pool);
        aiSys.manager = &manager;
        world.aiSys = &aiSys;
        savedWorld = WorldInfo_Current;
        WorldInfo_Current = &world;
        group = new Game_ConvexEdgePtrList();
        group->SetName("Bridge");
        manager.edgeGroups.InsertAfter(group, manager.edgeGroups.Tail());
        for (ConvexEdge*& e : edges) {
            e = new ConvexEdge(nullptr);
            ASSERT_TRUE(group->AddEdge(e));
        }
    }
    void TearDown() override {
        // Unlinked before the delete, or the manager's list would keep a pointer to a dead group.
        // The edges are deleted apart, since the group does not own them.
        manager.edgeGroups.Remove(group);
        delete group;
        for (ConvexEdge* e : edges)
            delete e;
        WorldInfo_Current = savedWorld;
        CMListBase::SetDefaultNodePool(savedNodes);
        g_aiNavPool = savedNav;
    }

    TestArenaPool nav{"level script edges", 1 << 18};
    MemoryManager* savedNav = nullptr;
    MemoryManager* savedNodes = nullptr;
    AIManager manager;
    AISys aiSys;
    WorldInfo world{};
    WorldInfo* savedWorld = nullptr;
    Game_ConvexEdgePtrList* group = nullptr;
    ConvexEdge* edges[2] = {};
};

// Plain lines work on 0x40000000 and lines with "temp" on 0x80000000; FALSE clears that bit
// instead of setting it. From 0xC0000001, "temp" with FALSE leaves 0x40000001: the other mask bit
// and bit 0 are untouched. An unknown group, or a line without "name=", changes nothing.
TEST_F(LevelScriptEdgesTest, BlockEdgeGroupSetsOrClearsTheMask) {
    struct Case {
        std::vector<const char*> words;
        uint32_t before, after;
    } cases[] = {
        {{"name=bridge"}, 0x1u, 0x40000001u},
        {{"Name=BRIDGE", "temp"}, 0x1u, 0x80000001u},
        {{"name=bridge", "FALSE"}, 0xC0000001u, 0x80000001u},
        {{"name=bridge", "temp", "FALSE"}, 0xC0000001u, 0x40000001u},
        {{"name=bridge", "temporary"}, 0x0u, 0x40000000u},  // flags are whole words
        {{"name=ford"}, 0x1u, 0x1u},
        {{"bridge"}, 0x1u, 0x1u},
    };
    for (const Case& c : cases) {
        for (ConvexEdge* e : edges)
            e->flags = c.before;
        FlowActionTable[49].run(nullptr, nullptr, const_cast<char**>(c.words.data()),
                                int32_t(c.words.size()));
        for (ConvexEdge* e : edges)
            EXPECT_EQ(e->flags, c.after) << c.words[0] << " " << c.words.size();
    }
}

}  // namespace
