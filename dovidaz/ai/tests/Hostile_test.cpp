// AI layer files with hostile contents: each case is a file written through
// the level editor's own writer, damaged in one place, and read back.
#include "davade/pc/qoreport.h"
#include "dovidaz/Editor/LevelEditor.h"
#include "dovidaz/Framework/GameFramework.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Serialise/EdClassRegistry.h"
#include "dovidaz/ai/AIPlugs.h"
#include "dovidaz/ai/ConvexGraph.h"
#include "dovidaz/ai/LinkKinds.h"
#include "dovidaz/ai/Locators.h"
#include "dovidaz/ai/NavEdCommon.h"
#include "dovidaz/ai/NavEdHelpers.h"
#include "dovidaz/ai/NavEdPlaces.h"
#include "dovidaz/ai/NavEdRefs.h"
#include "dovidaz/ai/Outlines.h"
#include "dovidaz/ai/tests/navkit.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr char kHostileListTag[] = "OLST";

// The offsets of the class index of every object list in the file (the
// 16-bit word after the chunk's size, tag length and tag).
std::vector<size_t> HostileListIndexOffsets(const std::string& file) {
    std::vector<size_t> at;
    const std::string tag(kHostileListTag, sizeof kHostileListTag);  // with its NUL
    for (size_t p = file.find(tag); p != std::string::npos; p = file.find(tag, p + 1))
        if (p >= 4 && p + tag.size() + 2 <= file.size()) {
            int32_t tagLength = 0;
            std::memcpy(&tagLength, file.data() + p - 4, 4);
            if (tagLength == int32_t(tag.size()))
                at.push_back(p + tag.size());
        }
    return at;
}

int16_t HostileI16(const std::string& file, size_t at) {
    int16_t v = 0;
    std::memcpy(&v, file.data() + at, 2);
    return v;
}

// Level-editor scenes 1 and 2 with AI managers, every AI class registered.
struct HostileTest : GraphTest {
    void SetUp() override {
        GraphTest::SetUp();
        ASSERT_TRUE(registry.Take());
        framework = std::make_unique<GameFramework>();
        from = std::make_unique<NavScene>(1);
        to = std::make_unique<NavScene>(2);
        ASSERT_TRUE(RegisterAIEditorClasses(&pools.nav.pool));
        QoSetWarningsOff(1);
    }
    void TearDown() override {
        QoSetWarningsOff(0);
        from.reset();
        to.reset();
        NavEdHelpersResetForTests();
        NavEdPlacesResetForTests();
        LinkKindsResetForTests();
        OutlinesResetForTests();
        LocatorsResetForTests();
        PlaceRefsResetForTests();
        AIPlugsResetForTests();
        framework.reset();
        g_levelEditor.currentSceneSlot = -1;
        registry.Give();
        FrameworkMemoryResetForTests();
        GraphTest::TearDown();
    }

    // A graph of two squares side by side with edges both ways in scene 1.
    ConvexGraph* TwoSquares() {
        g_levelEditor.currentSceneSlot = 1;
        ObjectCreateArgs args{1, 1};
        auto* graph =
            static_cast<ConvexGraph*>(NavEd_Create(ConvexGraphHelper::Instance(), &args, nullptr));
        if (!graph)
            return nullptr;
        ConvexNode* a = GraphSquare(graph, 0, 0, 1);
        ConvexNode* b = GraphSquare(graph, 1, 0, 1);
        if (a && b) {
            a->LinkTo(b, 1.5f);
            b->LinkTo(a, 1.5f);
        }
        g_levelEditor.currentSceneSlot = -1;
        return graph;
    }

    EdRegistryKit registry;
    std::unique_ptr<GameFramework> framework;
    std::unique_ptr<NavScene> from, to;
};

// The graph's node list renamed to the class of the nodes' edge lists (one
// class index changed): edges are made with the graph as their node. A list
// of a class the parent does not hold as a component is to be skipped.
TEST_F(HostileTest, ListOfAnotherClassUnderAGraphIsSkipped) {
    ASSERT_NE(TwoSquares(), nullptr);
    NavStreamKit kit;
    std::string file = kit.Write(1, "_ai_graph");
    // The lists in writing order: graphs, the graph's nodes, then each
    // node's edges, links and dynamic links.
    const std::vector<size_t> lists = HostileListIndexOffsets(file);
    ASSERT_GE(lists.size(), 3u);
    const int16_t edgeClass = HostileI16(file, lists[2]);
    std::memcpy(&file[lists[1]], &edgeClass, 2);
    kit.Read(file, 2, "_ai_graph");
    AIManager& read = to->manager;
    // The graph read without nodes is dropped at the load's end; nothing was
    // made under it.
    EXPECT_EQ(read.graphs.GetCount(), 0);
    read.OnEvent(kFrameworkEventEnterLevel, nullptr);
}

}  // namespace
