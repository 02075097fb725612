// Shared by the graph tests: the AI pool (also the list-node pool) over an
// arena of its own, with the graph's globals reset, and square nodes.
#pragma once

#include "dovidaz/Memory/tests/arena_pool.h"
#include "dovidaz/ai/ConvexGraph.h"

#include <gtest/gtest.h>

struct GraphPools {
    // The AI pool and the list-node pool set, the plane and the random
    // numbers reset.
    void Take();
    // Every global of the graph code reset, the list-node pool restored.
    void Give();

    TestArenaPool nav{"AI navigation", 1 << 20};
    MemoryManager* savedListPool = nullptr;
};

struct GraphTest : ::testing::Test {
    void SetUp() override { pools.Take(); }
    void TearDown() override { pools.Give(); }

    GraphPools pools;
};

// A square of side `size` at height y from corner (x, z), wound so that its
// inside lies on the positive side of its sides (normal up), made through
// ConvexGraph::CreateNode.
ConvexNode* GraphSquare(ConvexGraph* graph, float x, float z, float size, float y = 0.0f);

VuVec GraphPoint(float x, float y, float z, float w = 1.0f);

// The game's link kinds and graph settings as its start-up registers them
// (capability bits 0x1 "Jump" to 0x2000 "ForBaddies", jump 0x1, double jump
// 0x2 at 1.2, high jump 0x4 at 1.24, big jump 0x8, exclusive masks 0x1000
// and 0x2000); GraphPools::Give forgets them.
void GraphGameLinkKinds();
