// A level's AI graph from the content tool: the yard's "_ai_graph" layer
// file read back by the level editor's loader into an AI manager, and the
// refusals of bad "ainode" lines at their file and line.
#include "tools/content/LevelGraph.h"
#include "tools/content/Content.h"

#include "dovidaz/ai/ConvexGraph.h"
#include "dovidaz/ai/NavKeeper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The yard's twenty-two nodes, in their lines' order, each flat on the
// ground: the west and east ground round the south post, the passage, the
// west and east ground round the north post, the two small floors 2 m apart
// in the south-west corner, the race ring's: two along the north side
// from the north post's ground, then the eight round the pit; the way from
// the ring down to the lever (a strip, its foot, the lever's floor) and the
// guards' floor by the north wall, and the walker's floor by the west wall;
// joined over whole common sides only.
TEST(ContentLevelGraph, TheYardsGraphFileReadsBackWithItsNodesJoinedOverCommonSides) {
    std::vector<content::Block> blocks;
    content::Error error;
    ASSERT_TRUE(content::ParseFile(std::string(QO_SOURCE_ROOT) + "/tools/content/data/yard.txt",
                                   &blocks, &error))
        << error.Text();
    content::Files files;
    ASSERT_TRUE(content::BuildAll(blocks, &files, &error)) << error.Text();
    ASSERT_EQ(files.files.count("levels/yard/Yard_ai_graph.led"), 1u);

    content::LevelGraphScene scene;
    ASSERT_TRUE(scene.Ok());
    scene.Read(files.files["levels/yard/Yard_ai_graph.led"]);
    AIManager& manager = scene.Manager();
    ASSERT_EQ(manager.graphs.GetCount(), 1);
    ConvexGraph* graph = manager.graphs.Head();
    EXPECT_EQ(graph->GetSceneIndex(), content::LevelGraphScene::kSlot);
    ASSERT_EQ(graph->NodeCount(), 22);
    struct Want {
        float x0, x1, z0, z1;
        std::vector<int32_t> joins;  // the save indices its edges lead to
    };
    const Want want[22] = {
        {-5.5f, -4.0f, -6.0f, -1.0f, {1, 2}},  // south-west
        {-4.0f, -1.0f, -6.0f, -1.0f, {0}},     // south-east, round the south post
        {-5.5f, -4.0f, -1.0f, 1.0f, {0, 3}},   // the passage
        {-5.5f, -4.0f, 1.0f, 6.0f, {2, 4}},    // north-west
        {-4.0f, -1.0f, 1.0f, 6.0f, {3, 7}},    // north-east, round the north post
        {-15.0f, -13.0f, -19.0f, -17.0f, {}},  // the corner's floors: a gap between
        {-11.0f, -9.0f, -19.0f, -17.0f, {}},
        {-4.0f, -1.0f, 6.0f, 8.0f, {4, 8}},  // the ring's way in, north of the post
        {-1.0f, 0.5f, 6.0f, 8.0f, {7, 9}},
        {0.5f, 3.5f, 6.0f, 8.0f, {8, 10, 16}},  // round the pit: north-west
        {3.5f, 8.5f, 6.0f, 8.0f, {9, 11}},
        {8.5f, 11.5f, 6.0f, 8.0f, {10, 12}},
        {8.5f, 11.5f, 2.0f, 6.0f, {11, 13}},
        {8.5f, 11.5f, 0.9f, 2.0f, {12, 14, 17}},
        {3.5f, 8.5f, 0.9f, 2.0f, {13, 15}},
        {0.5f, 3.5f, 0.9f, 2.0f, {14, 16}},
        {0.5f, 3.5f, 2.0f, 6.0f, {9, 15}},
        {8.5f, 11.5f, -11.3f, 0.9f, {13, 18}},  // down to the lever
        {8.5f, 11.5f, -13.3f, -11.3f, {17, 19}},
        {11.5f, 13.5f, -13.3f, -11.3f, {18}},
        {-19.0f, -8.0f, 16.5f, 19.5f, {}},   // by the north wall, on its own
        {-19.8f, -17.2f, -8.0f, -2.0f, {}},  // the walker's, on its own
    };
    int32_t i = 0;
    for (const ConvexNode* n = graph->FirstNode(); n && i < 22; n = n->Next(), ++i) {
        SCOPED_TRACE(i);
        const Want& w = want[i];
        EXPECT_EQ(n->saveIndex, i);
        ASSERT_EQ(n->vertexCount, 4);
        VuVec lo, hi;
        n->GetBounds(&lo, &hi);
        EXPECT_FLOAT_EQ(lo.x, w.x0);
        EXPECT_FLOAT_EQ(hi.x, w.x1);
        EXPECT_FLOAT_EQ(lo.z, w.z0);
        EXPECT_FLOAT_EQ(hi.z, w.z1);
        EXPECT_FLOAT_EQ(lo.y, 0.0f);
        EXPECT_FLOAT_EQ(hi.y, 0.0f);
        std::vector<int32_t> joins;
        for (const ConvexEdge* e = n->edges.Head(); e; e = e->Next()) {
            EXPECT_EQ(e->kind, kConvexEdgePlain);
            joins.push_back(e->destinationSaveIndex);
        }
        EXPECT_EQ(joins, w.joins);
    }
    // The south-west node's edge into the passage lies on their common
    // side, its cost the distance between their middles.
    const ConvexEdge* intoPassage = graph->FirstNode()->edges.Head()->Next();
    EXPECT_FLOAT_EQ(intoPassage->minPoint.z, -1.0f);
    EXPECT_FLOAT_EQ(intoPassage->maxPoint.z, -1.0f);
    EXPECT_FLOAT_EQ(intoPassage->cost, 3.5f);
}

// A creature's own position follows it only over the graph: the places the
// yard's scripts send creatures to and measure from lie on it (the lever's
// stand point, where "PullLever" measures its radius, and the guards' spawn
// places by the north wall, their patrol's stops, with the ball among them).
TEST(ContentLevelGraph, TheYardsScriptedPlacesLieOnItsGraph) {
    std::vector<content::Block> blocks;
    content::Error error;
    ASSERT_TRUE(content::ParseFile(std::string(QO_SOURCE_ROOT) + "/tools/content/data/yard.txt",
                                   &blocks, &error))
        << error.Text();
    content::Files files;
    ASSERT_TRUE(content::BuildAll(blocks, &files, &error)) << error.Text();
    content::LevelGraphScene scene;
    ASSERT_TRUE(scene.Ok());
    scene.Read(files.files["levels/yard/Yard_ai_graph.led"]);
    struct Place {
        const char* name;
        float x, z;
    } places[] = {{"yard_lever", 12.0f, -12.3f},   {"yard_spawn_0", -18.0f, 18.5f},
                  {"yard_spawn_1", -15.0f, 18.5f}, {"yard_spawn_2", -12.0f, 18.5f},
                  {"yard_spawn_3", -9.0f, 18.5f},  {"yard_ball", -9.6f, 17.6f}};
    for (const Place& p : places) {
        VuVec at, own;
        at.Set(p.x, 0.0f, p.z, 1.0f);
        own.Set(1e9f, 1e9f, 1e9f, 1.0f);
        ConvexNode* node = nullptr;
        scene.Manager().PlaceCharacterOnGraph(nullptr, at, false, &node, &own);
        EXPECT_NE(node, nullptr) << p.name;
        EXPECT_NEAR(own.x, p.x, 0.01f) << p.name;
        EXPECT_NEAR(own.z, p.z, 0.01f) << p.name;
    }
}

TEST(ContentLevelGraph, BadNodeLinesAreRefusedAtTheirLineAndNothingIsBuilt) {
    struct Case {
        const char* lines;
        int32_t line;
        const char* reason;
    };
    // The level block begins on line 4: its first graph line is line 7.
    const Case cases[] = {
        {"  ainode 1 0 2 3\n", 7, "missing words"},
        {"  ainode 1 0 2 3 0\n", 7, "size"},
        {"  ainode 1 0 2 -3 4\n", 7, "size"},
        {"  ainode 1 x 2 3 4\n", 7, "not a number"},
        {"  ainode 20000 0 2 3 4\n", 7, "within 10000 m"},
        {"  ainode 0 0 0 4 4\n  ainode 1 0 1 4 4\n", 8, "overlaps the one of line 7"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.lines);
        std::vector<content::Block> blocks;
        content::Error error;
        ASSERT_TRUE(content::ParseText("bad.txt",
                                       std::string("begin texture t\n  pattern checker\nend\n"
                                                   "begin level test\n  player Wren\n"
                                                   "  floor 10 10 t\n") +
                                           k.lines + "end\n",
                                       &blocks, &error));
        content::Files files;
        EXPECT_FALSE(content::BuildAll(blocks, &files, &error));
        EXPECT_EQ(error.at.file, "bad.txt");
        EXPECT_EQ(error.at.line, k.line);
        EXPECT_NE(error.reason.find(k.reason), std::string::npos) << error.reason;
        EXPECT_EQ(files.files.count("levels/test/test_ai_graph.led"), 0u);
        EXPECT_EQ(files.files.count("levels/test/test.txt"), 0u);
    }
}

}  // namespace
