// What goes must not stay named: a deleted edge, locator or graph leaves no
// pointer to it in penalties, the respawn grid, creature records, or the
// locators and creatures standing on its nodes.
#include "dovidaz/ai/ConvexGraph.h"
#include "dovidaz/ai/Locators.h"
#include "dovidaz/ai/NavEdHelpers.h"
#include "dovidaz/ai/NavKeeper.h"
#include "dovidaz/ai/NavPlaces.h"
#include "dovidaz/ai/tests/navkit.h"

namespace {

struct NavGoneTest : GraphTest {};

// Makes a locator at ground height and links it into the manager's list without the editor
// interfaces, so nothing is named or announced. A test that wants it gone must take it off the
// list before deleting it.
AIConvexLocator* NavGoneLocator(AIManager& m, float x, float z) {
    AIConvexLocator* l = new AIConvexLocator;
    l->position = {x, 0.0f, z};
    l->radius = 0.5f;
    m.locators.InsertAfter(l, nullptr);
    return l;
}

AIConvexCreature* NavGoneCreature(AIManager& m) {
    AIConvexCreature* c = new AIConvexCreature;
    m.creatures.InsertAfter(c, nullptr);
    return c;
}

// Two edges run between the same squares in opposite directions, each with a penalty, so clearing
// by node instead of by edge would wrongly hit the one that is kept.
TEST_F(NavGoneTest, AnEdgeLetsGoOfItsPenaltiesAndNeedsNoManager) {
    NavScene scene;
    AIManager& m = scene.manager;
    ConvexGraph* graph = new ConvexGraph;
    m.AddGraph(graph);
    ConvexNode* a = GraphSquare(graph, 0, 0, 1);
    ConvexNode* b = GraphSquare(graph, 1, 0, 1);
    ConvexEdge* doomed = a->LinkTo(b, 2.0f);
    ConvexEdge* kept = b->LinkTo(a, 2.0f);
    m.AddEdgePenalty(doomed, 5.0f, 1.0f);
    m.AddEdgePenalty(kept, 5.0f, 1.0f);
    // Penalties are listed in the order they were added, so the head belongs to the doomed edge
    // and the next to the kept one.
    AIEdgePenalty* onDoomed = m.edgePenalties.Head();
    AIEdgePenalty* onKept = onDoomed->Next();
    ConvexEdge_Delete(doomed);
    // The penalty record outlives its edge with a null pointer, so code that walks the penalties
    // must expect null here.
    EXPECT_EQ(onDoomed->edge, nullptr);
    EXPECT_EQ(onKept->edge, kept);

    // A graph of a scene without a manager: its edges go quietly.
    ConvexGraph loose;
    // Slot 7 has no manager, so deleting the edge must cope with a lookup that returns null and
    // still take the edge off its node.
    loose.SetSceneIndex(7);
    ASSERT_EQ(AIManager::ForScene(7), nullptr);
    ConvexNode* c = GraphSquare(&loose, 0, 0, 1);
    ConvexEdge_Delete(c->LinkTo(GraphSquare(&loose, 1, 0, 1), 1.0f));
    EXPECT_EQ(c->edges.GetCount(), 0);
    EXPECT_EQ(onKept->edge, kept);
}

// The doomed locator is named from a respawn set, by two creatures of its own scene and by one of
// scene 3. Clearing therefore has to reach past the locator's own manager.
TEST_F(NavGoneTest, ADeletedLocatorLeavesTheRespawnGridAndEveryCreature) {
    NavScene scene;
    NavScene other(3);
    AIManager& m = scene.manager;
    AIConvexLocatorSet* set = new AIConvexLocatorSet;
    AIRecordName_Set(set->fixedName, "VecRespawn");
    m.locatorSets.InsertAfter(set, nullptr);
    AIConvexLocator* doomed = NavGoneLocator(m, 5, 5);
    AIConvexLocator* kept = NavGoneLocator(m, 8, 8);
    set->AddLocator(doomed);
    set->AddLocator(kept);
    AIConvexCreature* near = NavGoneCreature(m);
    near->locator = doomed;
    near->respawnLocator = doomed;
    AIConvexCreature* far = NavGoneCreature(m);
    far->locator = kept;
    far->respawnLocator = doomed;
    AIConvexCreature* elsewhere = NavGoneCreature(other.manager);
    elsewhere->respawnLocator = doomed;
    // Comes after the set is filled, because the lookups below depend on what it finds there. The
    // assertion that follows proves the locator was in use before it is deleted.
    m.EnterLevel();
    ASSERT_EQ(m.FindRespawnLocator(GraphPoint(5, 0, 5)), doomed);

    m.locators.Remove(doomed);
    delete doomed;
    // The lookup gives null here and does not fall back to the kept locator at (8, 8).
    EXPECT_EQ(m.FindRespawnLocator(GraphPoint(5, 0, 5)), nullptr);
    EXPECT_EQ(m.FindRespawnLocator(GraphPoint(8, 0, 8)), kept);
    EXPECT_EQ(near->locator, nullptr);
    EXPECT_EQ(near->respawnLocator, nullptr);
    // The creature loses just its respawn locator; the two pointers are cleared independently.
    EXPECT_EQ(far->locator, static_cast<AILOCATOR*>(kept));
    EXPECT_EQ(far->respawnLocator, nullptr);
    EXPECT_EQ(elsewhere->respawnLocator, nullptr);
}

// The squares of both graphs cover the same ground, so the clearing has to go by which graph a
// node belongs to and not by position.
TEST_F(NavGoneTest, RemovedGraphsLeaveNoNodeBehind) {
    NavScene scene;
    AIManager& m = scene.manager;
    ConvexGraph* first = new ConvexGraph;
    ConvexGraph* second = new ConvexGraph;
    m.AddGraph(first);
    m.AddGraph(second);
    ConvexNode* gone = GraphSquare(first, 0, 0, 1);
    ConvexNode* stays = GraphSquare(second, 0, 0, 1);
    AIConvexLocator* onGone = NavGoneLocator(m, 0.5f, 0.5f);
    onGone->graphNode = gone;
    onGone->recordNode = gone;
    AIConvexLocator* onStays = NavGoneLocator(m, 0.5f, 0.5f);
    onStays->graphNode = stays;
    onStays->recordNode = stays;
    AIConvexCreature* standing = NavGoneCreature(m);
    standing->graphNode = gone;
    AIConvexCreature* staying = NavGoneCreature(m);
    staying->graphNode = stays;

    m.RemoveGraph(first);
    EXPECT_EQ(onGone->graphNode, nullptr);
    EXPECT_EQ(onGone->recordNode, nullptr);
    EXPECT_EQ(standing->graphNode, nullptr);
    EXPECT_EQ(onStays->graphNode, stays);
    EXPECT_EQ(onStays->recordNode, stays);
    EXPECT_EQ(staying->graphNode, stays);

    // Rebuilding drops the remaining graph as well, so what stood on it must be cleared just as
    // RemoveGraph did for the first.
    m.RebuildNavMesh();
    EXPECT_EQ(m.graphs.Count(), 0);
    EXPECT_EQ(onStays->graphNode, nullptr);
    EXPECT_EQ(onStays->recordNode, nullptr);
    EXPECT_EQ(staying->graphNode, nullptr);
}

struct NavGoneOwner : ConvexNodeOwner {
    void GetPosition(VuVec* out) override { out->Set(0.5f, 0.0f, 0.5f, 1.0f); }
    Geom* GetShape() override { return nullptr; }
};

// Removal goes by the runtime attribute: the shelf carries it and the ground does not, so the
// graph itself and one node remain.
TEST_F(NavGoneTest, RemovedRuntimeNodesLeaveNoNodeBehind) {
    NavScene scene;
    AIManager& m = scene.manager;
    ConvexGraph* graph = new ConvexGraph;
    m.AddGraph(graph);
    ConvexNode* ground = GraphSquare(graph, 0, 0, 1);
    ConvexNode* shelf = GraphSquare(graph, 5, 0, 1);
    shelf->attributes |= kAIAutoCreatedRuntime;
    AIConvexLocator* onShelf = NavGoneLocator(m, 5.5f, 0.5f);
    onShelf->graphNode = shelf;
    onShelf->recordNode = shelf;
    AIConvexLocator* onGround = NavGoneLocator(m, 0.5f, 0.5f);
    onGround->graphNode = ground;
    AIConvexCreature* standing = NavGoneCreature(m);
    standing->graphNode = shelf;
    // A dynamic node made at run time that the search still names.
    NavGoneOwner owner;
    ConvexDynamicNode* riding = m.GetDynamicNodeFor(&owner);
    ASSERT_NE(riding, nullptr);
    riding->attributes |= kAIAutoCreatedRuntime;
    // Set by hand to stand for an earlier search. The search keeps this pointer between runs, so a
    // removed dynamic node must be cleared from it as well as from locators and creatures.
    graph->search.goalItem.area = riding;

    m.RemoveRuntimeObjects(kAIRemoveNodes);
    EXPECT_EQ(graph->NodeCount(), 1);
    EXPECT_EQ(onShelf->graphNode, nullptr);
    EXPECT_EQ(onShelf->recordNode, nullptr);
    EXPECT_EQ(standing->graphNode, nullptr);
    EXPECT_EQ(onGround->graphNode, ground);
    EXPECT_EQ(graph->search.goalItem.area, nullptr);
}

}  // namespace
