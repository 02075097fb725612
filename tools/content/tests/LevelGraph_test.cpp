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

TEST(ContentLevelGraph, TheYardsGraphFileReadsBackAsTwoNodesJoinedBothWays) {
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
    ASSERT_EQ(graph->NodeCount(), 2);
    // The south node, then the north one: each a 4 x 6 m rectangle on the
    // ground, with one edge over their common side (z 0, x -5 to -1) to the
    // other's save index.
    const ConvexNode* south = graph->FirstNode();
    const ConvexNode* north = south->Next();
    for (const ConvexNode* n : {south, north}) {
        ASSERT_EQ(n->vertexCount, 4);
        VuVec lo, hi;
        n->GetBounds(&lo, &hi);
        EXPECT_FLOAT_EQ(lo.x, -5.0f);
        EXPECT_FLOAT_EQ(hi.x, -1.0f);
        EXPECT_FLOAT_EQ(lo.y, 0.0f);
        EXPECT_FLOAT_EQ(hi.z - lo.z, 6.0f);
        ASSERT_EQ(n->edges.Count(), 1);
        const ConvexEdge* e = n->edges.Head();
        EXPECT_EQ(e->kind, kConvexEdgePlain);
        EXPECT_EQ(e->destinationSaveIndex, n == south ? 1 : 0);
        EXPECT_FLOAT_EQ(e->cost, 6.0f);
        EXPECT_FLOAT_EQ(e->minPoint.z, 0.0f);
        EXPECT_FLOAT_EQ(e->maxPoint.z, 0.0f);
    }
    VuVec lo, hi;
    south->GetBounds(&lo, &hi);
    EXPECT_FLOAT_EQ(lo.z, -6.0f);
    north->GetBounds(&lo, &hi);
    EXPECT_FLOAT_EQ(hi.z, 6.0f);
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
