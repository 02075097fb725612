// The flow graph's look-ups and helpers under the gizmo kinds' names, and
// the settled readings of the flow-box file: a box without "Name" has an
// empty name and a link that names no box is an input that is off.
#include "flowkinds_support.h"

#include "game/gizmos/FlowBoxes.h"
#include "game/gizmos/GizKeep.h"

#include <string>

namespace {

// Four boxes cover the cases: box 0 holds only a, box 1 is its child and holds b and then a, box 2
// has nothing, and box 3 has a parent index of 9, which names no box, and a condition.
class FlowGraphNamesTest : public FlowKindsTest {
protected:
    void SetUp() override {
        FlowKindsTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be
        // checked before its world is used.
        if (HasFatalFailure())
            return;
        // The gizmos exist before the graph is loaded, so the names in the text have something to
        // refer to.
        a = AddPlain("a");
        b = AddPlain("b");
        const std::string text =
            "FlowBox {\nName \"top\"\nChild 1\nGizmo {\nType \"Plain\"\nName \"a\"\n}\n}\n"
            "FlowBox {\nParent 0 0\nGizmo {\nType \"Plain\"\nName \"b\"\n}\n"
            "Gizmo {\nType \"Plain\"\nName \"a\"\n}\n}\n"
            "FlowBox {\n}\n"
            "FlowBox {\nParent 9 0\nCondition {\nType Nonsense\n}\n}\n";
        graph = LoadGizFlow(&world, world.gizmos, nullptr, text.data(), int32_t(text.size()));
        ASSERT_NE(graph, nullptr);
        ASSERT_EQ(graph->boxes.GetCount(), 4);
        // box[i] follows list order, and the count check above makes indices 0 to 3 valid in the
        // tests.
        for (FLOWBOX* x = graph->boxes.Head(); x; x = x->Next())
            box.push_back(x);
    }
    GizmoBase* a = nullptr;
    GizmoBase* b = nullptr;
    GIZFLOW* graph = nullptr;
    std::vector<FLOWBOX*> box;
};

TEST_F(FlowGraphNamesTest, BoxLookUps) {
    EXPECT_STREQ(FlowBox_Name(box[1]), "") << "a box without Name has an empty name";
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(FlowBox_IndexOf(graph, box[size_t(i)]), i);
    // This box was never linked into the graph, so it has no index.
    FLOWBOX stray;
    EXPECT_EQ(FlowBox_IndexOf(graph, &stray), -1);
    EXPECT_EQ(FlowBox_IndexOf(nullptr, box[0]), -1);

    EXPECT_EQ(FlowBox_HasChild(box[0], box[1]), 1);
    EXPECT_EQ(FlowBox_HasParent(box[1], box[0]), 1);
    EXPECT_EQ(FlowBox_HasParent(box[0], box[1]), 0);
    EXPECT_EQ(FlowBox_HasChild(box[1], nullptr), 0);

    struct Case {
        size_t box;
        int32_t empty;
    };
    // Box 3 counts as empty although it has a link and a condition: only gizmos matter.
    for (const Case& c : {Case{0, 0}, Case{2, 1}, Case{3, 1}})
        EXPECT_EQ(FlowBox_IsEmpty(box[c.box]), c.empty) << c.box;
    EXPECT_EQ(FlowBox_IsEmpty(nullptr), 1);

    FLOWGIZMO* entry = FlowBox_FindGizmo(box[1], a);
    ASSERT_NE(entry, nullptr);
    EXPECT_STREQ(entry->name, "a");
    EXPECT_EQ(FlowBox_FindGizmo(box[0], b), nullptr);
    EXPECT_EQ(FlowBox_FindGizmo(box[3], a), nullptr);
    EXPECT_EQ(FlowGraph_FindBoxOfGizmo(graph, b), box[1]);
    // a is also in box 1, but that box holds two gizmos, so only box 0 qualifies.
    EXPECT_EQ(FlowGraph_FindSingleGizmoBox(graph, a), box[0]);
    EXPECT_EQ(FlowGraph_FindBoxByName(graph, "TOP"), box[0]);
}

// a sits in boxes 0 and 1: box 0's neighbours are b and a (box 1), box 1's
// is a (box 0).
TEST_F(FlowGraphNamesTest, NeighboursOfAGizmoAreCounted) {
    // Starting at -1 shows that the count is really written to result.
    int32_t result = -1;
    EXPECT_EQ(FlowGraph_VisitNeighbours(graph, a, 7, &result, 8), 3);
    EXPECT_EQ(result, 3);
    EXPECT_EQ(FlowGraph_VisitNeighbours(graph, b, 0, nullptr, 0), 1);
    // The new gizmo is in no box, and the earlier 3 in result has to be overwritten with 0.
    EXPECT_EQ(FlowGraph_VisitNeighbours(graph, AddPlain("c"), 0, &result, 0), 0);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(FlowGraph_VisitNeighbours(nullptr, a, 0, &result, 0), 0);
}

TEST_F(FlowGraphNamesTest, ResetProgressClearsAStoredRecord) {
    // The graph is reset and updated first so that the stored record holds something to clear:
    // item 0 reads 1 before ResetProgress and 0 after it.
    FlowGraph_Reset(graph, nullptr, 0);
    FlowGraph_Update(graph);
    EXPECT_FALSE(box[3]->flags & kFlowDone) << "an input that names no box is off";
    GizmoProgress* record = FlowGraph_CreateProgress(&world);
    ASSERT_NE(record, nullptr);
    FlowGraph_StoreProgress(graph, record, 0);
    EXPECT_EQ(record->Item(0)->GetInt(0), 1);
    FlowGraph_ResetProgress(record);
    EXPECT_EQ(record->Item(0)->GetInt(0), 0);
    // Item 0 holds integers; the later items hold one bit for each of the four boxes.
    for (int32_t k = 1; k < kFlowProgressItems; ++k)
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_EQ(record->Item(k)->GetBit(i), 0) << k << " " << i;
    FlowGraph_ResetProgress(nullptr);
    delete record;
    EXPECT_EQ(SaveGizFlow(graph, nullptr, nullptr), 1) << "unchanged: nothing written";
}

TEST_F(FlowGraphNamesTest, ActionsAreFoundByName) {
    // The row with a null name ends the table.
    const FlowActionEntry table[] = {{"PlaySfx", nullptr, nullptr},
                                     {"ResetGizmoTimer", nullptr, nullptr},
                                     {nullptr, nullptr, nullptr}};
    FlowActions_SetTable(table);
    EXPECT_EQ(FlowActions_Find("resetgizmotimer"), &table[1]);
    EXPECT_EQ(FlowActions_Find("Jump"), nullptr);
    EXPECT_EQ(FlowActions_Find(nullptr), nullptr);
    // The table is a local array and look-ups return pointers into it, so it has to be unset
    // before the test returns.
    FlowActions_SetTable(nullptr);
    EXPECT_EQ(FlowActions_Find("PlaySfx"), nullptr);
}

}  // namespace
