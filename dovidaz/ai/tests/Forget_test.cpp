// What goes is let go of: routes, cached searches and creature records name
// no deleted edge, area or locator set, and a claim on a search that was
// reset under its owner does not outlive a few updates.
#include "dovidaz/ai/AICritter.h"
#include "dovidaz/ai/ConvexGraph.h"
#include "dovidaz/ai/Locators.h"
#include "dovidaz/ai/NavEdHelpers.h"
#include "dovidaz/ai/NavKeeper.h"
#include "dovidaz/ai/NavPlaces.h"
#include "dovidaz/ai/NavRoutes.h"
#include "dovidaz/ai/tests/navkit.h"
#include "platform/os.h"

#include <memory>
#include <vector>

namespace {

// Three squares of side 4 in a row (A, B, C) joined both ways, and an
// island D that nothing leads to.
struct ForgetTest : GraphTest {
    void SetUp() override {
        GraphTest::SetUp();
        plat::os::setTestClock(true, 1000);  // a search never runs out of time
        scene = std::make_unique<NavScene>();
        graph = new ConvexGraph;
        Manager().AddGraph(graph);
        for (int i = 0; i < 3; ++i)
            area[i] = GraphSquare(graph, 4.0f * float(i), 0, 4);
        for (int i = 0; i + 1 < 3; ++i) {
            ASSERT_NE(area[i]->LinkTo(area[i + 1], 0), nullptr);
            ASSERT_NE(area[i + 1]->LinkTo(area[i], 0), nullptr);
        }
        island = GraphSquare(graph, 20, 0, 4);
        Manager().NumberEdges();
        AICreature_Init(&c);
    }
    void TearDown() override {
        scene.reset();
        EXPECT_TRUE(pools.nav.AllReturned());
        plat::os::setTestClock(false);
        GraphTest::TearDown();
    }

    AIManager& Manager() { return scene->manager; }
    AIPathCache& Caches() { return Manager().pathCache; }
    // A route of the manager asked for the way from A to the point.
    AIRoute* RouteTo(float x) {
        AIRoute* r = Manager().NewRoute();
        EXPECT_NE(r, nullptr);
        if (r)
            Ask(r, x);
        return r;
    }
    void Ask(AIRoute* r, float x) {
        r->FindPath(&c, GraphPoint(2, 0, 2), GraphPoint(x, 0, 2), 0.3f, 0, nullptr, nullptr, 0);
    }
    static std::vector<AStarItem*> Items(const AIRoute* route) {
        std::vector<AStarItem*> out;
        for (AIBlob* b = route->blobs.Head(); b; b = b->Next())
            out.push_back(b->item);
        return out;
    }

    std::unique_ptr<NavScene> scene;
    ConvexGraph* graph = nullptr;
    ConvexNode* area[3] = {};
    ConvexNode* island = nullptr;
    AICreature c;
};

// A deleted edge clears the routes that cross it and drops the found ways
// through it; a deleted area drops the searches keyed on it; a removed graph
// leaves neither routes nor records naming it.
TEST_F(ForgetTest, DeletedEdgesAndAreasLeaveRoutesAndTheCache) {
    ConvexEdge* ab = area[0]->FindEdgeTo(area[1]);
    ConvexEdge* bc = area[1]->FindEdgeTo(area[2]);
    AIRoute* toB = RouteTo(6);
    AIRoute* toC = RouteTo(10);
    AIRoute* toIsland = RouteTo(22);
    ASSERT_EQ(Items(toB), (std::vector<AStarItem*>{ab}));
    ASSERT_EQ(Items(toC), (std::vector<AStarItem*>{ab, bc}));
    EXPECT_TRUE(toIsland->IsEmpty());
    ASSERT_EQ(Caches().routes.Count(), 2);
    ASSERT_EQ(Caches().failures.Count(), 1);

    ConvexEdge_Delete(bc);
    EXPECT_TRUE(toC->IsEmpty());
    EXPECT_EQ(toC->current, nullptr);
    EXPECT_EQ(Items(toB), (std::vector<AStarItem*>{ab}));
    ASSERT_EQ(Caches().routes.Count(), 1);
    EXPECT_EQ(Caches().routes.Head()->key.to, area[1]);
    // Asked again, C is searched afresh rather than loaded from the freed
    // edge, and found unreachable.
    Ask(toC, 10);
    EXPECT_TRUE(toC->IsEmpty());
    EXPECT_EQ(Caches().failures.Count(), 2);

    graph->RemoveNode(island);
    ASSERT_EQ(Caches().failures.Count(), 1);
    EXPECT_EQ(Caches().failures.Head()->key.to, area[2]);

    // Routes and records of another graph stay.
    ConvexGraph* beside = new ConvexGraph;
    Manager().AddGraph(beside);
    ConvexNode* near = GraphSquare(beside, 0, 10, 4);
    ConvexEdge* across = near->LinkTo(GraphSquare(beside, 4, 10, 4), 0);
    Manager().NumberEdges();
    AIRoute* besideRoute = Manager().NewRoute();
    besideRoute->FindPath(&c, GraphPoint(2, 0, 12), GraphPoint(6, 0, 12), 0.3f, 0, near, nullptr,
                          0);
    ASSERT_EQ(Items(besideRoute), (std::vector<AStarItem*>{across}));
    Manager().RemoveGraph(graph);
    EXPECT_TRUE(toB->IsEmpty());
    EXPECT_EQ(Items(besideRoute), (std::vector<AStarItem*>{across}));
    ASSERT_EQ(Caches().routes.Count(), 1);
    EXPECT_EQ(Caches().routes.Head()->key.from, near);
    EXPECT_EQ(Caches().failures.Count(), 0);
}

// A route over a link from another graph into a removed graph is cleared
// with it: the link's destination is gone.
TEST_F(ForgetTest, ARouteIntoARemovedGraphThroughALinkIsCleared) {
    ConvexGraph* beside = new ConvexGraph;
    Manager().AddGraph(beside);
    ConvexNode* near = GraphSquare(beside, 0, 10, 4);
    ConvexLink* into = new ConvexLink(near);
    into->SetDestination(area[0]);
    Manager().NumberEdges();
    AIRoute* r = Manager().NewRoute();
    r->blobs.InsertAfter(new AIBlob(into, 2.0f, 0.0f, 4.0f, 0.5f), nullptr);
    AIRoute* stays = Manager().NewRoute();
    stays->blobs.InsertAfter(new AIBlob(nullptr, 2.0f, 0.0f, 12.0f, 0.5f), nullptr);
    Manager().RemoveGraph(graph);
    EXPECT_TRUE(r->IsEmpty());
    EXPECT_FALSE(stays->IsEmpty());
}

// A deleted locator set is named by no creature of any scene; another set
// stays named.
TEST_F(ForgetTest, ADeletedLocatorSetLeavesEveryCreature) {
    NavScene other(3);
    AIManager& m = Manager();
    AIConvexLocatorSet* doomed = new AIConvexLocatorSet;
    AIConvexLocatorSet* kept = new AIConvexLocatorSet;
    m.locatorSets.InsertAfter(doomed, nullptr);
    m.locatorSets.InsertAfter(kept, nullptr);
    std::vector<AIConvexCreature*> naming;
    for (AIManager* owner : {&m, &m, &other.manager}) {
        naming.push_back(new AIConvexCreature);
        owner->creatures.InsertAfter(naming.back(), nullptr);
    }
    naming[0]->locatorSet = doomed;
    naming[1]->locatorSet = kept;
    naming[2]->locatorSet = doomed;

    m.locatorSets.Remove(doomed);
    delete doomed;
    EXPECT_EQ(naming[0]->locatorSet, nullptr);
    EXPECT_EQ(naming[1]->locatorSet, static_cast<AILOCATORSET*>(kept));
    EXPECT_EQ(naming[2]->locatorSet, nullptr);
}

}  // namespace
