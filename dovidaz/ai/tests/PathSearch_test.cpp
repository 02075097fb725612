/*
 * Builds small node graphs with the path kit and checks what the path code reads from them:
 * connection lists, next-hop tables for the path and for a branch, padded bounds, and the pass
 * counter. Every test owns its kit, so no state carries over. Nodes are added first because
 * connections, branches and table entries refer to them by index.
 */
#include "dovidaz/ai/AICritter.h"
#include "dovidaz/ai/AIPaths.h"
#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/tests/pathkit.h"

#include <cstring>
#include <memory>

#include <gtest/gtest.h>

// ---------------------------------------------------------------------------
// The kit, bounds and passes

TEST(PathKit, BuildsListsAndNextHops) {
    // 0 - 1 - 2 in a line, and a costly short cut 0 - 2.
    PathKit kit;
    kit.AddNode(0, 0, 0);
    kit.AddNode(10, 0, 0);
    kit.AddNode(20, 0, 0);
    // With no cost given, a connection costs its length, so 0-1-2 costs 10 + 10 = 20 against 50
    // for the short cut.
    kit.Connect(0, 1);
    kit.Connect(1, 2);
    kit.Connect(0, 2, 50.0f);
    AIPath* path = kit.Finish();
    ASSERT_EQ(path->nodeCount, 3);
    EXPECT_EQ(path->connectionCount, 3);
    EXPECT_STREQ(path->nodes[2].name, "N2");
    EXPECT_EQ(path->nodes[0].connectionCount, 2);
    EXPECT_EQ(path->nodes[0].connections[1], &path->connections[2]);
    EXPECT_FLOAT_EQ(path->connections[0].length, 10.0f);
    EXPECT_EQ(path->connections[0].direction, 0x4000);  // towards +x: a quarter turn
    // From 0 towards 2 the line is cheaper: connection 0 of node 0's list.
    EXPECT_EQ(path->nextHop[0 * 3 + 2], 0);
    EXPECT_EQ(path->nextHop[2 * 3 + 0], 0);  // node 2's list: (1-2) first
    // Rows are indexed by the from node and columns by the target; a node has no hop to itself.
    EXPECT_EQ(path->nextHop[1 * 3 + 1], kAIPathNone);
    EXPECT_FLOAT_EQ(kit.ShortestCost(0, 2), 20.0f);
}

TEST(PathKit, BranchTablesStayOnTheBranch) {
    PathKit kit;
    for (int i = 0; i < 4; ++i)
        kit.AddNode(float(i) * 10, 0, 0);
    // A cost of -1 also means the length; the 1 after it is a branch mask, bit 0 for branch 0.
    kit.Connect(0, 1, -1, 1);
    kit.Connect(1, 2, -1, 1);
    kit.Connect(2, 3);  // off the branch
    // List order sets the branch's own numbering: path nodes 1, 2, 0 become branch nodes 0, 1, 2,
    // and nodeMap translates from path to branch.
    const int b = kit.AddBranch({1, 2, 0}, {1});
    AIPath* path = kit.Finish();
    ASSERT_EQ(path->branchCount, 1);
    const AIPathBranch& branch = path->branches[b];
    EXPECT_EQ(branch.nodeCount, 3);
    EXPECT_EQ(branch.nodeMap[0], 2);
    EXPECT_EQ(branch.nodeMap[3], kAIPathNone);
    EXPECT_EQ(path->nodes[0].branchMask, 1);
    EXPECT_EQ(path->nodes[3].branchMask, 0);
    // Branch node 0 (path node 1) towards branch node 2 (path node 0): node
    // 1's list holds (0-1) first.
    EXPECT_EQ(branch.nextHop[0 * 3 + 2], 0);
}

TEST(AIPathBounds, GrowByATenthOnEverySide) {
    PathKit kit;
    // The last two arguments are heights relative to the node's y, so node 1 spans 2 + 0 to 2 + 2.
    kit.AddNode(0, 0, 0, 1.0f, nullptr, -1.0f, 3.0f);
    kit.AddNode(8, 2, 18, 2.0f, nullptr, 0.0f, 2.0f);
    AIPath* path = kit.Finish();
    // x -1..10 (11), y -1..4 (5), z -1..20 (21).
    EXPECT_FLOAT_EQ(path->boundsMin.x, -1.0f - 1.1f);
    EXPECT_FLOAT_EQ(path->boundsMax.x, 10.0f + 1.1f);
    EXPECT_FLOAT_EQ(path->boundsMin.y, -1.0f - 0.5f);
    EXPECT_FLOAT_EQ(path->boundsMax.y, 4.0f + 0.5f);
    EXPECT_FLOAT_EQ(path->boundsMin.z, -1.0f - 2.1f);
    EXPECT_FLOAT_EQ(path->boundsMax.z, 20.0f + 2.1f);
    VuVec p;
    // Outside the unpadded box on all three axes but within the margins; raising y past 4.5 is
    // enough to fail.
    p.Set(10.5f, 4.4f, -3.0f, 1.0f);
    EXPECT_TRUE(AIPath_Contains(path, p));
    p.Set(10.5f, 4.6f, -3.0f, 1.0f);
    EXPECT_FALSE(AIPath_Contains(path, p));
    EXPECT_FALSE(AIPath_Contains(nullptr, p));
}

TEST(AIPathPass, WrapsTo1AndResetsTheNextNodesConnections) {
    PathKit kit;
    PathKit_Line(&kit, 3);
    AIPath* path = &kit.path;
    for (int i = 0; i < 2; ++i)
        path->connections[i].pass = 7;
    path->pass = 254;
    path->nextReset = 0;
    AIPathNode* node = AIPath_NextPass(path);
    EXPECT_EQ(path->pass, 255);
    EXPECT_EQ(node, &path->nodes[1]);  // node 1 holds both connections
    EXPECT_EQ(path->connections[0].pass, 0);
    EXPECT_EQ(path->connections[1].pass, 0);
    path->connections[1].pass = 7;
    EXPECT_EQ(AIPath_NextPass(path), &path->nodes[2]);
    // Resets write 0 as the mark, so a pass numbered 0 would match connections not yet tested.
    EXPECT_EQ(path->pass, 1);  // 255 wraps to 1, never 0
    EXPECT_EQ(path->connections[1].pass, 0);
    EXPECT_EQ(AIPath_NextPass(path), &path->nodes[0]);  // modulo the node count
    EXPECT_EQ(path->pass, 2);
}
