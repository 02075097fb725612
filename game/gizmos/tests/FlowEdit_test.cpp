// Editing flow graphs: box lookups, linking two gizmos with generated boxes,
// unlinking, removing a gizmo's boxes, orphan boxes and dead links, and the
// builder's show services.
#include "game/gizmos/tests/flowtext_support.h"

#include "game/builder/BuilderGizmoTaps.h"
#include "game/gizmos/GizmoLinks.h"

#include <string>

namespace {

// A gizmo whose done output is 3.
class FlowEditDoneGizmo : public GizmoBase {
public:
    int GetDoneOutput() override { return 3; }
};

std::string FlowEditBox(const std::string& body) { return "FlowBox {\n" + body + "}\n"; }
std::string FlowEditGizmo(const char* name, const char* more = "") {
    return std::string("Gizmo {\nType \"TestGiz\"\nName \"") + name + "\"\n" + more + "}\n";
}

class FlowEditTest : public FlowTest {
protected:
    void SetUp() override {
        FlowTest::SetUp();
        a = Add(kFlowTestGiz, "alpha");
        b = Add(kFlowTestGiz, "beta");
        graph = Load("");
        world.gizFlow = graph;
    }
    void TearDown() override {
        world.gizFlow = nullptr;
        FlowTest::TearDown();
    }
    // The links of the graph as "i>j" (child lists) and "j<i" (parent lists).
    std::string Links() {
        std::string out;
        for (FLOWBOX* x = graph->boxes.Head(); x; x = x->Next()) {
            const int i = graph->boxes.IndexOf(x);
            for (FLOWLINK* l = x->children.Head(); l; l = l->Next())
                out += std::to_string(i) + ">" + std::to_string(graph->boxes.IndexOf(l->box)) + " ";
            for (FLOWLINK* l = x->parents.Head(); l; l = l->Next())
                out += std::to_string(i) + "<" + std::to_string(graph->boxes.IndexOf(l->box)) + " ";
        }
        return out;
    }
    GizmoBase* a = nullptr;
    GizmoBase* b = nullptr;
    GIZFLOW* graph = nullptr;
};

TEST_F(FlowEditTest, LinkGizmosMakesOnePairOfGeneratedBoxes) {
    a = kinds->Add(kFlowTestGiz, "alpha", new FlowEditDoneGizmo);
    graph->nextX = 400.0f;
    EXPECT_EQ(GizFlow_LinkGizmos(&world, a, b), 1);
    EXPECT_EQ(GizFlow_LinkGizmos(&world, a, b), 1);
    EXPECT_EQ(graph->changed, 1);
    EXPECT_EQ(Links(), "0>1 1<0 ");
    EXPECT_EQ(
        FlowTest_Describe(graph),
        "kind 0 flags 6001 assist 0 name 'DyncamicFlowBox' at 400,0 | C1 giz 0 'alpha' found\n"
        "kind 0 flags 6001 assist 0 name 'DyncamicFlowBox' at 400,-200 | P0:3 giz 0 'beta' "
        "found\n");
    EXPECT_EQ(graph->nextX, 600.0f);
    EXPECT_EQ(GizFlow_FindSoleBox(graph, a), graph->boxes.Head());

    // The other way round replaces the link.
    EXPECT_EQ(GizFlow_LinkGizmos(&world, b, a), 1);
    EXPECT_EQ(Links(), "0<1 1>0 ");
    EXPECT_EQ(graph->boxes.GetCount(), 2);
}

TEST_F(FlowEditTest, LinkGizmosRefusesAndMarks) {
    WorldInfo bare{};
    EXPECT_EQ(GizFlow_LinkGizmos(&bare, a, b), 0);
    EXPECT_EQ(GizFlow_LinkGizmos(nullptr, a, b), 0);
    EXPECT_EQ(GizFlow_LinkGizmos(&world, a, nullptr), 0);
    EXPECT_EQ(graph->boxes.GetCount(), 0);

    // A socket's box watches in reverse.
    GizmoBase* socket = Add(kFlowTestSocket, "sock");
    EXPECT_EQ(GizFlow_LinkGizmos(&world, a, socket), 1);
    EXPECT_EQ(GizFlow_FindSoleBox(graph, socket)->flags, 0x6001 | kFlowReverse);

    // Gizmos of one group: both boxes start hidden and finish hidden; on a
    // builder level the target is hidden and a source without parents shown.
    GizmoLinkedExtras group{};
    GizmoBase* c = Add(kFlowTestGiz, "gamma");
    GizmoBase* d = Add(kFlowTestGiz, "delta");
    c->linkedExtras = d->linkedExtras = &group;
    level.flags2 = kLevelFlag2BuiltByBuilder;
    c->SetVisible(0);
    EXPECT_EQ(GizFlow_LinkGizmos(&world, c, d), 1);
    EXPECT_EQ(GizFlow_FindSoleBox(graph, c)->flags, 0x6001 | 0x1C);
    EXPECT_EQ(GizFlow_FindSoleBox(graph, d)->flags, 0x6001 | 0x1C);
    EXPECT_TRUE(c->flags & kGizmoVisible);
    EXPECT_FALSE(d->flags & kGizmoVisible);
    // A source with parents is hidden.
    GizmoBase* e = Add(kFlowTestGiz, "epsilon");
    e->linkedExtras = &group;
    d->SetVisible(1);
    EXPECT_EQ(GizFlow_LinkGizmos(&world, d, e), 1);
    EXPECT_FALSE(d->flags & kGizmoVisible);
    c->linkedExtras = d->linkedExtras = e->linkedExtras = nullptr;

    // The builder piece's flag bit 0.
    BuilderPieceNode piece{1};
    EXPECT_TRUE(BuilderPiece_StartsInvisible(&piece));
    piece.flags = 2;
    EXPECT_FALSE(BuilderPiece_StartsInvisible(&piece));
    EXPECT_FALSE(BuilderPiece_StartsInvisible(nullptr));
}

TEST_F(FlowEditTest, FindsAndUnlinks) {
    GizmoBase* c = Add(kFlowTestGiz, "gamma");
    graph =
        Load(FlowEditBox("Name \"First\"\nChild 1\nChild 2\nChild 3\n" + FlowEditGizmo("alpha")) +
                 FlowEditBox("Parent 0 0\n" + FlowEditGizmo("beta") + FlowEditGizmo("alpha")) +
                 FlowEditBox("Parent 0 0\n" + FlowEditGizmo("gamma")) +
                 FlowEditBox("Parent 0 0\n" + FlowEditGizmo("beta", "OutputOnly\n")),
             nullptr);
    FLOWBOX* first = graph->boxes.Head();
    EXPECT_EQ(GizFlow_FindBoxByName(graph, "fIRST"), first);
    EXPECT_EQ(GizFlow_FindBoxByName(graph, "none"), nullptr);
    EXPECT_EQ(GizFlow_FindBoxByName(nullptr, "First"), nullptr);
    EXPECT_EQ(GizFlow_FindSoleBox(graph, a), first);
    EXPECT_EQ(GizFlow_FindSoleBox(graph, b), nullptr);  // only in sets of two
    EXPECT_EQ(GizFlow_FindGizmoBox(graph, b), first->Next());
    EXPECT_EQ(GizFlow_FindGizmoBox(graph, c), first->Next()->Next());
    EXPECT_EQ(GizFlow_FindGizmoBox(graph, nullptr), nullptr);

    EXPECT_EQ(GizFlow_UnlinkBoxes(graph, first, first->Next()->Next()), 1);
    EXPECT_EQ(graph->changed, 1);
    EXPECT_EQ(Links(), "0>1 0>3 1<0 3<0 ");
    EXPECT_EQ(GizFlow_UnlinkBoxes(graph, first, first->Next()->Next()), 0);
    // Both boxes of alpha lose their links to both boxes of beta (the
    // OutputOnly one too); the orphans go (the OutputOnly box is not one).
    EXPECT_EQ(GizFlow_UnlinkGizmos(graph, a, b), 1);
    EXPECT_EQ(Links(), "");
    EXPECT_EQ(graph->boxes.GetCount(), 1);
    EXPECT_EQ(GizFlow_UnlinkGizmos(graph, a, b), 0);
}

TEST_F(FlowEditTest, RemoveGizmoAndOrphans) {
    GizmoBase* c = Add(kFlowTestGiz, "gamma");
    graph = Load(FlowEditBox("Child 1\nChild 2\n" + FlowEditGizmo("alpha")) +        // 0
                     FlowEditBox("Parent 0 0\nChild 3\n" + FlowEditGizmo("beta")) +  // 1
                     FlowEditBox("Parent 0 0\n" + FlowEditGizmo("gamma")) +          // 2
                     FlowEditBox("Parent 1 0\nCondition {\nType All\n}\n") +         // 3
                     FlowEditBox(FlowEditGizmo("beta", "OutputOnly\n")) +            // 4
                     FlowEditBox("Child 1\n" + FlowEditGizmo("alpha")),              // 5: one-sided
                 nullptr);
    GizFlow_RemoveGizmo(graph, nullptr, b);
    // Beta's box goes with its links; alpha's second box linked only to it
    // and the box of gamma stay linked to box 0; beta's OutputOnly box stays
    // but no longer points at beta.
    EXPECT_EQ(FlowTest_Describe(graph),
              "kind 0 flags 6000 assist 0 name '' at 0,0 | C1 giz 0 'alpha' found\n"
              "kind 0 flags 6000 assist 0 name '' at 0,0 | P0:0 giz 0 'gamma' found\n"
              "kind 1 flags 0000 assist 0 name '' at 0,0 | cond 0/255\n"
              "kind 0 flags 7000 assist 0 name '' at 0,0 | giz 0 'beta' missing\n");
    EXPECT_EQ(graph->changed, 1);
    // Not a class gizmo, or none: nothing happens.
    GIZMO lite{};
    GizFlow_RemoveGizmo(graph, reinterpret_cast<GizmoBase*>(&lite), nullptr);
    GizFlow_RemoveGizmo(graph, nullptr, nullptr);
    EXPECT_EQ(graph->boxes.GetCount(), 4);

    // Orphans: gizmo boxes with data and no links, not OutputOnly; a link to
    // one from a box it does not know goes with it.
    GizFlow_UnlinkBoxes(graph, graph->boxes.Head(), graph->boxes.Head()->Next());
    FlowLink_Append(&graph->boxes.Tail()->children, graph->boxes.Head(), 0, 0);
    graph->changed = 0;
    GizFlow_RemoveOrphanBoxes(graph);
    EXPECT_EQ(FlowTest_Describe(graph),
              "kind 1 flags 0000 assist 0 name '' at 0,0 | cond 0/255\n"
              "kind 0 flags 7000 assist 0 name '' at 0,0 | giz 0 'beta' missing\n");
    EXPECT_EQ(graph->changed, 1);
    (void)c;
}

TEST_F(FlowEditTest, RemoveDeadLinks) {
    graph = Load(FlowEditBox("Child 1\nChild 2\nChild 3\nChild 7\n" + FlowEditGizmo("alpha")) +
                     FlowEditBox("Parent 0 0\nGizmo {\n}\n") +          // empty set
                     FlowEditBox("Parent 0 0\nAction {\n}\n") +         // no data
                     FlowEditBox("Parent 0 0\nAction {\nSay hi\n}\n"),  // kept
                 nullptr);
    GizFlow_RemoveDeadLinks(graph);
    EXPECT_EQ(FlowTest_Describe(graph),
              "kind 0 flags 6000 assist 0 name '' at 0,0 | C1 giz 0 'alpha' found\n"
              "kind 2 flags 0000 assist 0 name '' at 0,0 | P0:0 act Say(hi)\n");
    EXPECT_EQ(graph->changed, 1);
    GizFlow_RemoveDeadLinks(nullptr);
}

TEST_F(FlowEditTest, ShowServices) {
    graph = Load(FlowEditBox(FlowEditGizmo("alpha", "StartInvisible\n")) +
                     FlowEditBox(FlowEditGizmo("beta")),
                 nullptr);
    world.gizFlow = graph;
    a->SetVisible(0);
    b->SetVisible(0);
    // No builder pieces yet: nothing is marked.
    GizFlow_ShowMarkedStartInvisible(&world);
    EXPECT_FALSE(a->flags & kGizmoVisible);
    GizFlow_ShowAllGizmos(graph);
    EXPECT_TRUE(a->flags & kGizmoVisible);
    EXPECT_TRUE(b->flags & kGizmoVisible);
}

}  // namespace
