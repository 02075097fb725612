// Graph building on level entry: edge save records and their restoring,
// locator nodes, custom node areas, locator links, grouper blocking, edge
// groups and the whole finalising pass.
#include "dovidaz/Framework/FrameworkEvents.h"
#include "dovidaz/Serialise/EdClassRegistry.h"
#include "dovidaz/Support/Misc/ShortString.h"
#include "dovidaz/ai/ConvexGraph.h"
#include "dovidaz/ai/EdgeSets.h"
#include "dovidaz/ai/Locators.h"
#include "dovidaz/ai/NavBuild.h"
#include "dovidaz/ai/NavKeeper.h"
#include "dovidaz/ai/NavPlaces.h"
#include "dovidaz/ai/Outlines.h"
#include "dovidaz/ai/tests/navkit.h"

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

// A corner on the ground plane; Custom supplies y 0.
struct NavRaiseXZ {
    float x, z;
};

// Hears the graph-building events of the level; on 0x103 it may add a
// run-time node of its own, as a gizmo manager does.
struct NavRaiseListener : IFrameworkEventListener {
    // The id and payload are recorded before anything else happens, so the lists show the order in
    // which events arrived. An event without data is noted with payload 0.
    int OnEvent(int32_t eventId, FrameworkEventData* data) override {
        ids.push_back(eventId);
        payloads.push_back(data ? data->payload : 0);
        if (eventId == kAIEventRuntimeNodes && addNode) {
            auto* manager = reinterpret_cast<AIManager*>(data->payload);
            // The square runs from x 10 to 11. FinalisingTwiceGivesTheSameGraph puts a custom node
            // against its side at x 11 to see the two linked.
            VuVec c[4] = {GraphPoint(10, 0, 0), GraphPoint(10, 0, 1), GraphPoint(11, 0, 1),
                          GraphPoint(11, 0, 0)};
            // The list holds pointers into the local array, so they are good only until this
            // handler returns.
            CMList<VuVec*> points;
            for (VuVec& p : c)
                points.AddTail(&p);
            manager->AddCustomNode(points, "gizmo", 0);
        }
        return 1;
    }
    std::vector<int32_t> ids;
    std::vector<uintptr_t> payloads;
    bool addNode = false;
};

// Strings are taken before the scene exists and given back after it is gone, because objects in
// the scene hold names. The scene is built with -1, the same number the helpers below put in their
// create args.
struct NavRaiseTest : GraphTest {
    void SetUp() override {
        GraphTest::SetUp();
        strings.Take();
        scene = std::make_unique<NavScene>(-1);
        graph = new ConvexGraph;
        m().AddGraph(graph);
    }
    void TearDown() override {
        // Listeners are locals of the test bodies and are already destroyed when this runs, so
        // their pointers must leave the list before the scene is torn down.
        scene->things.listeners.Clear();
        scene.reset();
        strings.Give();
        GraphTest::TearDown();
    }
    AIManager& m() { return scene->manager; }

    CustomConvexNode* Custom(const char* name, const std::vector<NavRaiseXZ>& points) {
        const ObjectCreateArgs args = {0, -1};
        auto* c = new CustomConvexNode(&args);
        for (const NavRaiseXZ& p : points)
            c->AddVertex(GraphPoint(p.x, 0, p.z));
        c->SetName(name);
        // Recompute runs after the last vertex is in, since it judges the whole outline. The
        // concave test reads the convex field straight after this helper returns.
        c->Recompute();
        m().customNodes.InsertAfter(c, nullptr);
        return c;
    }
    // A box grouper centred on (x, 0, z) with half sizes (hx, 1, hz).
    Grouper* Box(float x, float z, float hx, float hz, uint32_t rules, const char* name) {
        const ObjectCreateArgs args = {0, -1};
        auto* g = new Grouper(&args);
        // The diagonal carries the half sizes and the last row the centre. Box(1, 0.5, 0.2, 0.2)
        // thus covers x from 0.8 to 1.2, z from 0.3 to 0.7 and y from -1 to 1.
        g->matrix.Set(hx, 0, 0, 0, 0, 1, 0, 0, 0, 0, hz, 0, x, 0, z, 1);
        g->rules = rules;
        // A null name leaves the grouper unnamed, which BuildEdgeGroups turns into a group called
        // No_Name.
        if (name)
            g->SetName(name);
        m().groupers.InsertAfter(g, nullptr);
        return g;
    }
    AIConvexLocator* Locator(float x, float y, float z, float radius, uint32_t flags,
                             const char* name) {
        const ObjectCreateArgs args = {0, -1};
        // The locator gets no graph node here. A test either sets one by hand or runs a pass that
        // finds or makes it.
        auto* l = new AIConvexLocator(&args);
        l->position = {x, y, z};
        l->radius = radius;
        l->flags = flags;
        l->SetLongName(name);
        m().locators.InsertAfter(l, nullptr);
        return l;
    }
    AIConvexLocatorLink* Link(AIConvexLocator* root, AIConvexLocator* dest) {
        const ObjectCreateArgs args = {0, -1};
        // The constructor takes the destination before the root, the reverse of this helper's own
        // parameters.
        auto* l = new AIConvexLocatorLink(&args, dest, root, 0.0f, nullptr);
        m().locatorLinks.InsertAfter(l, nullptr);
        return l;
    }
    // The comparison is case sensitive, although BuildEdgeGroups merges names that differ only in
    // case, so callers must use the spelling the group was created with. Null means there is no
    // such group.
    Game_ConvexEdgePtrList* Group(const char* name) {
        for (Game_ConvexEdgePtrList* g = m().edgeGroups.Head(); g; g = g->Next())
            if (g->GetName() && std::strcmp(g->GetName(), name) == 0)
                return g;
        return nullptr;
    }

    FrameworkStrings strings;
    std::unique_ptr<NavScene> scene;
    ConvexGraph* graph = nullptr;
};

// Returns the first match in list order, so it suits tests whose nodes have distinct names; null
// if there is none.
ConvexNode* NavRaiseNamed(ConvexGraph* graph, const char* name) {
    for (ConvexNode* n = graph->FirstNode(); n; n = n->Next())
        if (std::strcmp(n->GetNameText(), name) == 0)
            return n;
    return nullptr;
}

int32_t NavRaiseEdgeCount(const ConvexNode* node) { return node->edges.Count(); }

TEST_F(NavRaiseTest, LocatorNodeUnderAFlaggedLocator) {
    AIConvexLocator* flagged =
        Locator(1, 2, 3, 0.5f, AIConvexLocator::kKeepFixedNode, "GatePostNorthSide");
    AIConvexLocator* plain = Locator(5, 0, 5, 0.5f, 0, "Other");
    // Only the locator with the keep flag gets a node; the plain one stays without.
    m().AddLocatorNodes();

    ASSERT_EQ(graph->NodeCount(), 1);
    ConvexNode* node = graph->FirstNode();
    EXPECT_STREQ(node->GetNameText(), "GatePostNorthSide_loc_node");
    EXPECT_TRUE(node->IsRuntime());
    EXPECT_EQ(flagged->graphNode, node);
    // The locator refers to its node through two fields, and the pass has to set both.
    EXPECT_EQ(flagged->recordNode, node);
    EXPECT_EQ(plain->graphNode, nullptr);
    EXPECT_EQ(NavRaiseEdgeCount(node), 0);  // not linked to anything
    // The node is a square reaching the radius to each side of the locator and lying 0.01 below
    // it: x 1 ± 0.5, z 3 ± 0.5, y 2 - 0.01.
    const float expected[4][3] = {
        {0.5f, 1.99f, 2.5f}, {0.5f, 1.99f, 3.5f}, {1.5f, 1.99f, 3.5f}, {1.5f, 1.99f, 2.5f}};
    ASSERT_EQ(node->vertexCount, 4);
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(node->vertices[i].x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(node->vertices[i].y, expected[i][1]) << i;
        EXPECT_FLOAT_EQ(node->vertices[i].z, expected[i][2]) << i;
    }
}

TEST_F(NavRaiseTest, ConcaveCustomNodeBecomesLinkedTriangles) {
    // An L: six corners, four triangles, three diagonals between them.
    CustomConvexNode* ell = Custom("Ell", {{0, 0}, {0, 2}, {1, 2}, {1, 1}, {2, 1}, {2, 0}});
    // The inner corner at (1, 1) makes the outline concave, which is what sends it through
    // triangulation instead of becoming a single node.
    ASSERT_EQ(ell->convex, 0);
    // Set on the custom node before building, so the loop below can see the bits handed on to each
    // triangle.
    ell->zones = 0x24;
    m().BuildCustomNodeAreas();

    ASSERT_EQ(graph->NodeCount(), 4);
    std::set<std::string> names;
    int32_t edges = 0;
    for (ConvexNode* n = graph->FirstNode(); n; n = n->Next()) {
        names.insert(n->GetNameText());
        EXPECT_EQ(n->vertexCount, 3);
        EXPECT_EQ(n->zones & 0x24, 0x24u);
        EXPECT_TRUE(n->IsRuntime());
        // The list stores node pointers, so Find is given the address of one.
        EXPECT_TRUE(m().runtimeNodes.Find(&n));
        for (ConvexEdge* e = n->edges.Head(); e; e = e->Next()) {
            ++edges;
            ASSERT_NE(e->destination, nullptr);
            // Walking one way along a diagonal must always have a way back, otherwise a creature
            // could enter a triangle and be unable to return through the same side.
            EXPECT_NE(e->destination->FindEdgeTo(n), nullptr) << "each diagonal both ways";
        }
    }
    // The pieces of a split outline carry a two-digit number before the suffix. A convex outline,
    // which makes one node, gets the suffix alone, as in West_customnode.
    EXPECT_EQ(names, (std::set<std::string>{"Ell_00_customnode", "Ell_01_customnode",
                                            "Ell_02_customnode", "Ell_03_customnode"}));
    // Three diagonals, with one edge in each direction, give six.
    EXPECT_EQ(edges, 6);
}

TEST_F(NavRaiseTest, CustomNodesThatMakeNoNode) {
    // Crossing sides, two points, and a convex outline with no graph to go in.
    Custom("Bow", {{0, 0}, {2, 2}, {2, 0}, {0, 2}});
    Custom("Pair", {{0, 0}, {1, 0}});
    m().BuildCustomNodeAreas();
    EXPECT_EQ(graph->NodeCount(), 0);

    Custom("Square", {{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    // The square is a valid outline, so the lack of a graph is the one reason it makes nothing.
    // The check moves to runtimeNodes because the graph can no longer be asked.
    m().RemoveGraph(graph);
    graph = nullptr;
    m().BuildCustomNodeAreas();
    EXPECT_EQ(m().runtimeNodes.GetCount(), 0);
}

TEST_F(NavRaiseTest, CustomNodesSharingTwoVerticesLinkBothWays) {
    Custom("West", {{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    // The shared corners are off by 0.00005, at (1.00005, 1) against (1, 1) and (1, 0.00005)
    // against (1, 0). An exact comparison of vertices would leave the two squares unlinked.
    Custom("East", {{1.00005f, 1}, {2, 1}, {2, 0}, {1, 0.00005f}});
    Custom("Far", {{5, 5}, {5, 6}, {6, 6}, {6, 5}});
    m().BuildCustomNodeAreas();

    ConvexNode* west = NavRaiseNamed(graph, "West_customnode");
    ConvexNode* east = NavRaiseNamed(graph, "East_customnode");
    ConvexNode* far = NavRaiseNamed(graph, "Far_customnode");
    ASSERT_TRUE(west && east && far);
    EXPECT_NE(west->FindEdgeTo(east), nullptr);
    EXPECT_NE(east->FindEdgeTo(west), nullptr);
    EXPECT_EQ(NavRaiseEdgeCount(far), 0);
}

TEST_F(NavRaiseTest, LocatorLinksBecomeGraphLinksBetweenTheEvents) {
    NavRaiseListener listener;
    scene->things.listeners.AddTail(&listener);
    ConvexNode* a = GraphSquare(graph, 0, 0, 1);
    ConvexNode* b = GraphSquare(graph, 1, 0, 1);
    ASSERT_TRUE(a && b);
    // Plain edges are made in both directions beforehand, so the test can tell that the link's
    // editor bit blocks one of them and leaves the other open.
    ConvexEdge* ab = a->LinkTo(b, 0);
    ConvexEdge* ba = b->LinkTo(a, 0);
    ASSERT_TRUE(ab && ba);

    AIConvexLocator* r = Locator(0.5f, 0, 0.5f, 0.3f, 0, "R");
    AIConvexLocator* d = Locator(1.5f, 0, 0.5f, 0.6f, 0, "D");
    AIConvexLocator* loose = Locator(9, 0, 9, 0.5f, 0, "Loose");
    r->height = 1.5f;
    d->height = 2.0f;
    // Nodes are assigned by hand because BuildLocatorLinks starts from each locator's graphNode
    // and no relocation has run here.
    r->graphNode = a;
    d->graphNode = b;
    AIConvexLocatorLink* link = Link(r, d);
    link->capabilityFlags = 0x4;
    link->cost = 3.5f;
    link->data = 77;
    link->editorFlags = 0x1;
    AIConvexLocatorLink* dangling = Link(r, loose);  // its destination has no node
    // A made-up, non-null address. The build has to replace it with null when it cannot make a
    // link, and must do so without following it.
    dangling->owner = reinterpret_cast<void*>(uintptr_t(16));

    m().BuildLocatorLinks();
    EXPECT_EQ(listener.ids, (std::vector<int32_t>{0x101, 0x102}));
    // Both events carry the address of the manager as their payload.
    EXPECT_EQ(listener.payloads, (std::vector<uintptr_t>(2, reinterpret_cast<uintptr_t>(&m()))));
    EXPECT_EQ(dangling->owner, nullptr);
    ASSERT_NE(link->owner, nullptr);
    auto* made = static_cast<ConvexLink*>(link->owner);
    // The graph link belongs to the root locator's node and points to the destination locator's
    // node.
    EXPECT_EQ(made->owner, a);
    EXPECT_EQ(made->kind, kConvexEdgeLink);
    EXPECT_TRUE(made->IsRuntime());
    EXPECT_EQ(made->destination, b);
    // The ends are the locators' own positions, root in minPoint and destination in maxPoint, and
    // the radii and heights of each locator travel with its end.
    EXPECT_EQ(made->minPoint.x, 0.5f);
    EXPECT_EQ(made->maxPoint.x, 1.5f);
    EXPECT_EQ(made->rootRadius, 0.3f);
    EXPECT_EQ(made->destRadius, 0.6f);
    EXPECT_EQ(made->rootHeight, 1.5f);
    EXPECT_EQ(made->destHeight, 2.0f);
    EXPECT_EQ(made->flags & 0x4, 0x4u);
    EXPECT_EQ(made->cost, 3.5f);
    EXPECT_EQ(made->data, 77u);
    EXPECT_NE(made->number, -1);  // numbered with the rest
    // Bit 0 of the editor flags blocks the plain way into D's node, one way.
    EXPECT_TRUE(ab->flags & kConvexEdgePermBlock);
    EXPECT_FALSE(ba->flags & kConvexEdgePermBlock);

    // Rebuilt without the bit: the old link goes, the plain edge opens.
    link->editorFlags = 0;
    // A second build must first undo the first: it removes the link it made, lifts the block it
    // set on the plain edge, and stores a fresh link in owner.
    m().BuildLocatorLinks();
    ASSERT_NE(link->owner, nullptr);
    EXPECT_FALSE(ab->flags & kConvexEdgePermBlock);
    // The links leaving a are counted because a leftover from the first build would make two.
    int32_t links = 0;
    for (ConvexEdge* e = a->edges.Head(); e; e = e->Next())
        links += e->kind == kConvexEdgeLink;
    EXPECT_EQ(links, 1);
}

TEST_F(NavRaiseTest, GrouperBlocksThePlainEdgesItCovers) {
    ConvexNode* s[3];
    // The squares lie in a row from x 0 to 3, with borders at x 1 and x 2, where the boxes below
    // are centred.
    for (int32_t i = 0; i < 3; ++i)
        s[i] = GraphSquare(graph, float(i), 0, 1);
    CMList<ConvexNode*> all;
    for (ConvexNode* n : s)
        all.AddTail(n);
    ConvexNodeList_LinkAll(all, all, 0);
    auto* link = new ConvexLink(s[0]);  // links are never blocked
    link->destination = s[2];
    // The link runs along z 0.5 from x 0.5 to 2.5, straight through the blocking box, so staying
    // open is due to its kind and not to its place.
    link->minPoint = GraphPoint(0.5f, 0, 0.5f);
    link->maxPoint = GraphPoint(2.5f, 0, 0.5f);
    Box(1, 0.5f, 0.2f, 0.2f, kGrouperRuleBlockEdges, "Block");     // over the 0|1 border
    Box(2, 0.5f, 0.2f, 0.2f, kGrouperRuleEdgeGroup, "GroupOnly");  // no blocking rule

    // The box spans z 0.3 to 0.7 of a border that runs from 0 to 1. Partial cover is enough to
    // block the edge, in both directions.
    graph->BlockGrouperEdges(&m());
    EXPECT_TRUE(s[0]->FindEdgeTo(s[1])->flags & kConvexEdgePermBlock);
    EXPECT_TRUE(s[1]->FindEdgeTo(s[0])->flags & kConvexEdgePermBlock);
    EXPECT_FALSE(s[1]->FindEdgeTo(s[2])->flags & kConvexEdgePermBlock);
    EXPECT_FALSE(s[2]->FindEdgeTo(s[1])->flags & kConvexEdgePermBlock);
    EXPECT_FALSE(link->flags & kConvexEdgePermBlock);
}

TEST_F(NavRaiseTest, EdgeGroupsFromGroupersAndLocatorLinks) {
    ConvexNode* s[3];
    for (int32_t i = 0; i < 3; ++i)
        s[i] = GraphSquare(graph, float(i), 0, 1);
    CMList<ConvexNode*> all;
    for (ConvexNode* n : s)
        all.AddTail(n);
    ConvexNodeList_LinkAll(all, all, 0);
    Box(1, 0.5f, 0.2f, 0.2f, kGrouperRuleEdgeGroup, "Bridge");
    Box(2, 0.5f, 0.2f, 0.2f, kGrouperRuleEdgeGroup, nullptr);
    // Stands on the same border as the unnamed grouper but lacks the group rule, so it must
    // neither create a group nor add edges to one.
    Box(2, 0.5f, 0.2f, 0.2f, kGrouperRuleBlockEdges, "NotAGroup");

    AIConvexLocator* l0 = Locator(0.5f, 0, 0.5f, 0.25f, 0, "L0");
    AIConvexLocator* l2 = Locator(2.5f, 0, 0.5f, 0.25f, 0, "L2");
    l0->graphNode = s[0];
    l2->graphNode = s[2];
    AIConvexLocatorLink* there = Link(l0, l2);
    AIConvexLocatorLink* back = Link(l2, l0);
    AIConvexLocatorLink* unlinked = Link(l0, nullptr);
    there->SetEdgeGroup("Ropes");
    // Differs from the other link's group only in case; both links have to end up in the one group
    // called Ropes.
    back->SetEdgeGroup("ROPES");
    // Without a destination the link gets no graph link, so its group name has nothing to collect
    // and no empty group may appear.
    unlinked->SetEdgeGroup("Nothing");
    // Has to run before BuildEdgeGroups, which takes the edges for named groups from each link's
    // owner. It also rewrites owner, so the two links with hand-set owners are added after it.
    m().BuildLocatorLinks();
    const std::string longName(40, 'x');
    AIConvexLocatorLink* longer = Link(l0, l2);
    longer->SetEdgeGroup(longName.c_str());
    // One graph link can sit in several groups: this one is in Ropes and also in the group with
    // the long name.
    longer->owner = there->owner;  // shares the graph link
    AIConvexLocatorLink* foreign = Link(l0, l2);
    foreign->SetEdgeGroup("Foreign");
    // The owner field can hold something other than a graph link. The pass must notice that and
    // skip the group instead of treating the locator as an edge.
    foreign->owner = l2;  // an object of the game's, no graph link

    m().BuildEdgeGroups();
    // Each box holds the two plain edges under it and both links, which
    // cross it between their stored ends.
    auto* thereLink = static_cast<ConvexEdge*>(there->owner);
    auto* backLink = static_cast<ConvexEdge*>(back->owner);
    Game_ConvexEdgePtrList* bridge = Group("Bridge");
    ASSERT_NE(bridge, nullptr);
    EXPECT_EQ(bridge->GetCount(), 4);
    EXPECT_TRUE(bridge->HasEdge(s[0]->FindEdgeTo(s[1])));
    EXPECT_TRUE(bridge->HasEdge(s[1]->FindEdgeTo(s[0])));
    EXPECT_TRUE(bridge->HasEdge(thereLink));
    EXPECT_TRUE(bridge->HasEdge(backLink));
    Game_ConvexEdgePtrList* unnamed = Group("No_Name");
    // The unnamed box sits on the border at x 2 and collects the same four kinds of edge there as
    // Bridge does at x 1.
    ASSERT_NE(unnamed, nullptr);
    EXPECT_EQ(unnamed->GetCount(), 4);
    EXPECT_TRUE(unnamed->HasEdge(s[1]->FindEdgeTo(s[2])));
    EXPECT_TRUE(unnamed->HasEdge(s[2]->FindEdgeTo(s[1])));
    EXPECT_EQ(Group("NotAGroup"), nullptr);

    Game_ConvexEdgePtrList* ropes = Group("Ropes");
    ASSERT_NE(ropes, nullptr);
    EXPECT_EQ(ropes->GetCount(), 2);
    EXPECT_TRUE(ropes->HasEdge(thereLink));
    EXPECT_TRUE(ropes->HasEdge(backLink));
    EXPECT_EQ(Group("Nothing"), nullptr);
    EXPECT_EQ(Group("Foreign"), nullptr);
    // Group names are cut to 31 characters, so the 40 given shrink to 31 and the full name would
    // not be found.
    Game_ConvexEdgePtrList* cut = Group(longName.substr(0, 31).c_str());
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->GetCount(), 1);
    // Bridge, No_Name, Ropes and the shortened name; the three refused names have added nothing.
    EXPECT_EQ(m().edgeGroups.Count(), 4);
}

TEST_F(NavRaiseTest, SaveListRestoresEdgesOverTheSameBorder) {
    // a already has the corner (1, 0.5) where b is about to be cut.
    VuVec west[5] = {GraphPoint(0, 0, 0), GraphPoint(0, 0, 1), GraphPoint(1, 0, 1),
                     GraphPoint(1, 0, 0.5f), GraphPoint(1, 0, 0)};
    CMList<VuVec*> pw;
    for (VuVec& p : west)
        pw.AddTail(&p);
    ConvexNode* a = graph->CreateNode(pw);
    ConvexNode* b = GraphSquare(graph, 1, 0, 1);
    ConvexNode* far = GraphSquare(graph, 5, 5, 1);
    ASSERT_TRUE(a && b && far);
    // Linked in one direction only. That is why one record is saved later, and why the edge from a
    // back to a half has nothing to restore.
    ConvexEdge* ba = b->LinkTo(a, 0);
    ASSERT_NE(ba, nullptr);
    // Cost, flags, data, name and group all differ from what a new edge has, so each can be
    // recognised when it is restored.
    ba->cost = 4.5f;
    ba->flags = 0x10;
    ba->data = 99;
    ba->SetName("gate");
    Game_ConvexEdgePtrList* group = m().NewEdgeGroup(false, 0);
    group->SetName("held");
    group->AddEdge(ba);

    EdgeSaveList saved;
    // The list has to be hooked up before the node is removed, since edges are recorded while they
    // are being deleted. It is a local of the test, and the manager merely points to it.
    m().edgeSaveList = &saved;
    // b is cut in two halves along z = 0.5: its edges are saved as it goes.
    graph->RemoveNode(b);
    ASSERT_EQ(saved.Count(), 1);
    EXPECT_EQ(saved.Head()->cost, 4.5f);
    EXPECT_STREQ(ShortString_Text(saved.Head()->name), "gate");
    // The record remembers the group although the edge has left it, and this is how the restored
    // edges find their way back in.
    EXPECT_EQ(saved.Head()->groups.GetCount(), 1);
    EXPECT_EQ(group->GetCount(), 0);  // deleted edges leave their groups

    VuVec lower[4] = {GraphPoint(1, 0, 0), GraphPoint(1, 0, 0.5f), GraphPoint(2, 0, 0.5f),
                      GraphPoint(2, 0, 0)};
    VuVec upper[4] = {GraphPoint(1, 0, 0.5f), GraphPoint(1, 0, 1), GraphPoint(2, 0, 1),
                      GraphPoint(2, 0, 0.5f)};
    CMList<VuVec*> pl, pu;
    for (int32_t i = 0; i < 4; ++i) {
        pl.AddTail(&lower[i]);
        pu.AddTail(&upper[i]);
    }
    ConvexNode* b1 = graph->CreateNode(pl);
    ConvexNode* b2 = graph->CreateNode(pu);
    CMList<ConvexNode*> made;
    made.AddTail(b1);
    made.AddTail(b2);
    // Linking makes the new edges and compares each with the saved records. The old border ran
    // from z 0 to 1 and the halves cover 0 to 0.5 and 0.5 to 1, so each lies within it.
    m().LinkNodes(made);

    // One record serves both halves: it is not used up by the first edge that matches.
    for (ConvexNode* half : {b1, b2}) {
        ConvexEdge* e = half->FindEdgeTo(a);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->cost, 4.5f);
        EXPECT_EQ(e->flags, 0x10u);
        EXPECT_EQ(e->data, 99u);
        EXPECT_STREQ(e->GetNameText(), "gate");
        EXPECT_TRUE(group->HasEdge(e));
    }
    // The other direction and edges on no saved border keep their defaults.
    ConvexEdge* a1 = a->FindEdgeTo(b1);
    ASSERT_NE(a1, nullptr);
    EXPECT_EQ(a1->cost, 0.0f);
    EXPECT_FALSE(group->HasEdge(a1));
    // The cut along z 0.5 is a new border inside the old node, so no record lies on it.
    ConvexEdge* halves = b1->FindEdgeTo(b2);
    ASSERT_NE(halves, nullptr);
    EXPECT_STREQ(halves->GetNameText(), "");
    EXPECT_EQ(NavRaiseEdgeCount(far), 0);

    // Finalising drops the groups: the saved records forget them.
    m().FinaliseGraph(graph);
    // The record itself stays in the list. Only its references to groups are emptied, which would
    // otherwise point at groups that are gone.
    EXPECT_EQ(saved.Head()->groups.GetCount(), 0);
    // The manager must let go of the list before the local goes out of scope, or later edge
    // deletions would write to a dead object.
    m().edgeSaveList = nullptr;
    saved.Clear();
    EXPECT_EQ(saved.Count(), 0);
    EXPECT_EQ(saved.Head(), nullptr);

    // Without a save list nothing is recorded or restored.
    b1->LinkToNeighbours(&m());
    EXPECT_EQ(saved.Count(), 0);
    // The same edge had cost 4.5 while the list was attached, so the restored values came from the
    // list and not from the nodes.
    EXPECT_EQ(b1->FindEdgeTo(a)->cost, 0.0f);
}

TEST_F(NavRaiseTest, RelocateAllLetsARidingLocatorSearchAgain) {
    // The smallest owner a locator can ride on: a fixed position and no shape.
    struct Rider : ConvexNodeOwner {
        void GetPosition(VuVec* out) override { *out = GraphPoint(0, 0, 0); }
        Geom* GetShape() override { return nullptr; }
    } rider;
    GraphSquare(graph, 0, 0, 4);
    AIConvexLocator* l = Locator(1, 0, 1, 0.25f, 0, "Rides");
    l->movingOwner = &rider;
    ConvexNode* ground = graph->FirstNode();
    // The node is set in advance to the one the search will find, since (1, 0, 1) lies inside the
    // square from 0 to 4. What has to change is the moving owner.
    l->graphNode = ground;
    m().RelocateAll();
    // The rider is a local, so clearing the pointer also keeps the scene from holding it beyond
    // the test.
    EXPECT_EQ(l->movingOwner, nullptr);
    EXPECT_EQ(l->graphNode, ground);
}

// What a finalised graph is made of, by node name and edge ends.
using NavRaiseShape = std::tuple<std::vector<std::string>,
                                 std::set<std::tuple<std::string, std::string, int32_t, uint32_t>>,
                                 std::set<std::pair<std::string, int32_t>>>;

// Describes a graph by names and values instead of pointers, since a second finalising replaces
// the run-time nodes and links. Nodes keep their list order; edges and groups go into sets, so
// their order does not count and equal entries merge.
NavRaiseShape NavRaiseShapeOf(const AIManager& m, const ConvexGraph* graph) {
    NavRaiseShape shape;
    int32_t index = 0;
    for (ConvexNode* n = graph->FirstNode(); n; n = n->Next()) {
        std::get<0>(shape).push_back(n->GetNameText());
        // Checks along the way that each node's index equals its place in the list.
        EXPECT_EQ(n->index, index++);
        for (ConvexEdge* e = n->edges.Head(); e; e = e->Next())
            std::get<1>(shape).insert({n->GetNameText(),
                                       e->destination ? e->destination->GetNameText() : "-",
                                       e->kind, e->flags});
    }
    for (Game_ConvexEdgePtrList* g = m.edgeGroups.Head(); g; g = g->Next())
        std::get<2>(shape).insert({g->GetName() ? g->GetName() : "", g->GetCount()});
    return shape;
}

TEST_F(NavRaiseTest, FinalisingTwiceGivesTheSameGraph) {
    NavRaiseListener listener;
    listener.addNode = true;
    scene->things.listeners.AddTail(&listener);
    for (int32_t i = 0; i < 3; ++i) {
        ConvexNode* n = GraphSquare(graph, float(i), 0, 1);
        // The nodes need distinct names because the comparison identifies them by name.
        n->SetName(("plain" + std::to_string(i)).c_str());
    }
    CMList<ConvexNode*> all;
    for (ConvexNode* n = graph->FirstNode(); n; n = n->Next())
        all.AddTail(n);
    ConvexNodeList_LinkAll(all, all, 0);
    // Shares the side at x 3 with the last plain square, so a custom node has to be linked to an
    // ordinary one as well.
    Custom("Next", {{3, 0}, {3, 1}, {4, 1}, {4, 0}});
    Custom("Ell", {{4, 0}, {4, 2}, {5, 2}, {5, 1}, {6, 1}, {6, 0}});
    Custom("Gizmo", {{11, 0}, {11, 1}, {12, 1}, {12, 0}});  // beside the listener's node
    // Carries both rules, so the edges between the first two squares must be blocked and grouped
    // in the same pass.
    Box(1, 0.5f, 0.2f, 0.2f, kGrouperRuleBlockEdges | kGrouperRuleEdgeGroup, "Bridge");
    // Neither locator is given a node. Finalising has to relocate them into plain0 and plain2
    // before it builds the link between them.
    AIConvexLocator* r = Locator(0.5f, 0, 0.5f, 0.25f, 0, "R");
    AIConvexLocator* d = Locator(2.5f, 0, 0.5f, 0.25f, 0, "D");
    Link(r, d)->SetEdgeGroup("Ropes");

    m().FinaliseGraph(graph);
    const NavRaiseShape first = NavRaiseShapeOf(m(), graph);
    // Three plain squares, Next, Gizmo, the four triangles of Ell and the listener's node make
    // ten.
    EXPECT_EQ(std::get<0>(first).size(), 3u + 1u + 1u + 4u + 1u);
    // Listeners are asked for run-time nodes before the link events go out, so nodes they add
    // exist by the time links are built.
    EXPECT_EQ(listener.ids, (std::vector<int32_t>{0x103, 0x101, 0x102}));
    ConvexNode* gizmo = NavRaiseNamed(graph, "gizmo");
    ASSERT_NE(gizmo, nullptr);
    // The listener's node and the custom node meet at x 11. They are linked although one comes
    // from an event handler and the other from an outline.
    EXPECT_NE(gizmo->FindEdgeTo(NavRaiseNamed(graph, "Gizmo_customnode")), nullptr);
    EXPECT_TRUE(NavRaiseNamed(graph, "plain0")->FindEdgeTo(NavRaiseNamed(graph, "plain1"))->flags &
                kConvexEdgePermBlock);
    EXPECT_NE(NavRaiseNamed(graph, "plain2")->FindEdgeTo(NavRaiseNamed(graph, "Next_customnode")),
              nullptr);

    // The locators found their nodes again: the link and its group exist.
    ASSERT_NE(Group("Ropes"), nullptr);
    EXPECT_EQ(Group("Ropes")->GetCount(), 1);
    EXPECT_EQ(r->graphNode, NavRaiseNamed(graph, "plain0"));

    // The second pass meets everything the first one left behind: run-time nodes, links, groups
    // and block flags. Each has to be removed or reset first, or the shape would show extra nodes
    // and different counts.
    m().FinaliseGraph(graph);
    EXPECT_EQ(NavRaiseShapeOf(m(), graph), first);
    // Next, Gizmo, the listener's node and the four triangles, seven in all. The plain squares are
    // not run-time nodes, and anything kept from the first pass would raise the count.
    EXPECT_EQ(m().runtimeNodes.GetCount(), 1 + 1 + 1 + 4);
}

}  // namespace
