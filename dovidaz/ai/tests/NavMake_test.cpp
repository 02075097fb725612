// The AI manager's run-time objects: links refused or made, locators kept,
// replaced and keyed by placement, custom nodes, resizing the object lists
// and removing what was made at run time, with the announcements heard.
#include "dovidaz/Editor/LevelEditor.h"
#include "dovidaz/Framework/GameFramework.h"
#include "dovidaz/Framework/ObjectEvents.h"
#include "dovidaz/Serialise/EdClassRegistry.h"
#include "dovidaz/ai/EdgeSets.h"
#include "dovidaz/ai/LinkKinds.h"
#include "dovidaz/ai/Locators.h"
#include "dovidaz/ai/NavEdCommon.h"
#include "dovidaz/ai/NavEdHelpers.h"
#include "dovidaz/ai/NavEdPlaces.h"
#include "dovidaz/ai/NavKeeper.h"
#include "dovidaz/ai/NavPlaces.h"
#include "dovidaz/ai/Outlines.h"
#include "dovidaz/ai/tests/edkit.h"
#include "physics/dynamics/tests/world_support.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {

// A moving object without a shape.
struct NavMakeOwner : ConvexNodeOwner {
    // The position is fixed and is also the centre of the fixture's first square.
    void GetPosition(VuVec* out) override { *out = GraphPoint(5, 0, 5); }
    Geom* GetShape() override { return nullptr; }
};

}  // namespace

// The AI scene with a graph of two squares side by side.
struct NavMakeTest : NavSceneTest {
    void SetUp() override {
        NavSceneTest::SetUp();
        // A fatal failure in the base leaves its setup unfinished and does not stop this function
        // by itself, so the manager must not be touched after one.
        if (HasFatalFailure())
            return;
        graph = new ConvexGraph;
        Manager().AddGraph(graph);
        // The first square covers x from 0 to 10 and the second 10 to 20, both with z from 0 to
        // 10. The tests place walls and groupers at x = 10, on the border between them.
        a = GraphSquare(graph, 0, 0, 10);
        b = GraphSquare(graph, 10, 0, 10);
        // Making the graph may have been announced, so the recorder is emptied and each test
        // counts from zero.
        recorder.heard.clear();
    }
    void ForgetGlobals() override { LocatorsResetForTests(); }

    // The end points are fixed whatever nodes are passed: the link runs along z = 5 from x = 5 to
    // x = 15, from the centre of one square to the centre of the other. Each argument has a value
    // of its own, except for the shared coordinates, so a mix-up of fields shows.
    ConvexLink* Link(ConvexNode* from, ConvexNode* to, bool sweep = false) {
        return Manager().AddDynamicLink(from, to, GraphPoint(5, 0, 5), GraphPoint(15, 0, 5), 0.5f,
                                        0.6f, 1.0f, 2.0f, 0x30, 7.0f, 99, sweep);
    }
    // A box grouper of half size 1 at the point with the rules.
    Grouper* AddGrouper(float x, float y, float z, uint32_t rules) {
        ObjectCreateArgs args{1, 0};
        auto* grouper = new Grouper(&args);
        grouper->SetPosition(x, y, z);
        grouper->rules = rules;
        Manager().groupers.InsertAfter(grouper, nullptr);
        return grouper;
    }

    // The manager owns the graph. A test that has all graphs removed sets this pointer to null
    // afterwards.
    ConvexGraph* graph = nullptr;
    ConvexNode* a = nullptr;
    ConvexNode* b = nullptr;
};

TEST_F(NavMakeTest, DynamicLinkIsMadeWithItsFieldsAndAnnounced) {
    ConvexLink* link = Link(a, b);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->owner, a);
    EXPECT_EQ(link->GetDestination(), b);
    EXPECT_EQ(link->kind, kConvexEdgeLink);
    EXPECT_EQ(link->minPoint.x, 5.0f);
    EXPECT_EQ(link->maxPoint.x, 15.0f);
    EXPECT_EQ(link->rootRadius, 0.5f);
    EXPECT_EQ(link->destRadius, 0.6f);
    EXPECT_EQ(link->rootHeight, 1.0f);
    EXPECT_EQ(link->destHeight, 2.0f);
    // The flags are compared under a mask, so the check holds whatever other bits a link carries.
    EXPECT_EQ(link->flags & 0x30u, 0x30u);
    EXPECT_EQ(link->cost, 7.0f);
    EXPECT_EQ(link->data, 99u);
    EXPECT_TRUE(link->IsRuntime());
    // There is exactly one announcement, and it names the owning node as the parent.
    ASSERT_EQ(recorder.heard.size(), 1u);
    EXPECT_EQ(recorder.heard[0].id, kFrameworkEventObjectCreated);
    EXPECT_EQ(recorder.heard[0].object, link);
    EXPECT_EQ(recorder.heard[0].parent, a);
    EXPECT_EQ(recorder.heard[0].classInfo, ConvexLinkHelper::Instance()->classInfo);
}

TEST_F(NavMakeTest, DynamicLinkRefusals) {
    // A grouper over the segment refuses only with rule 0x80; one off the
    // segment never does.
    const struct {
        const char* what;
        bool self;
        float grouperZ;
        uint32_t rules;
        bool made;
    } cases[] = {
        {"to itself", true, 100, 0, false},
        {"across a refusing grouper", false, 5, kGrouperRuleRefuseLinks, false},
        {"across a blocking grouper", false, 5, kGrouperRuleBlockEdges, true},
        {"beside a refusing grouper", false, 30, kGrouperRuleRefuseLinks, true},
    };
    // The grouper is a box of half size 1 at x = 10. At z = 5 it covers 4 to 6 and the link passes
    // through it; at z = 30 it covers 29 to 31 and is out of the way. For the link to itself it
    // stands at 100, so that the refusal can have no other cause.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        recorder.heard.clear();
        Grouper* grouper = AddGrouper(10, 0, c.grouperZ, c.rules);
        ConvexLink* link = Link(a, c.self ? a : b);
        EXPECT_EQ(link != nullptr, c.made);
        // A refused link must be silent: listeners would otherwise hear of an object that was not
        // made.
        EXPECT_EQ(recorder.Count(kFrameworkEventObjectCreated), c.made ? 1 : 0);
        // The grouper is taken out of the list before it is deleted, and a link that was made is
        // deleted too, so the next case starts with two bare squares.
        Manager().groupers.Remove(grouper);
        delete grouper;
        if (link)
            a->DeleteEdge(link);
    }
}

TEST_F(NavMakeTest, DynamicLinkSweepRefusesAWallOnlyWhenAsked) {
    PholmWorld* world = NewWorld();
    Manager().physicsWorld = world;
    // A wall across the way at x = 10, from the ground to 2 up.
    ASSERT_TRUE(world->AddEntity(StaticBox(V(0.1f, 1.0f, 5.0f), Pose(10, 1, 5))));
    // The wall fills x from 9.9 to 10.1 and reaches up to 2. A sweep that starts 0.25 above the
    // ground runs into it, whereas one started from a height of 2 runs at 2.25 and clears the top.
    EXPECT_EQ(Link(a, b, true), nullptr);
    EXPECT_EQ(recorder.Count(kFrameworkEventObjectCreated), 0);
    EXPECT_NE(Link(a, b, false), nullptr);
    // Over the wall: the sweep starts 0.25 above the from point.
    EXPECT_NE(Manager().AddDynamicLink(a, b, GraphPoint(5, 2, 5), GraphPoint(15, 2, 5), 0, 0, 0, 0,
                                       0, 1, 0, true),
              nullptr);
    // With no physics world there is nothing to sweep against, so a link across the same spot is
    // made although the sweep is asked for.
    Manager().physicsWorld = nullptr;
    EXPECT_NE(Link(a, b, true), nullptr);  // no world, no sweep
}

TEST_F(NavMakeTest, DynamicLinkFromObject) {
    AIManager& m = Manager();
    const VuVec offset = GraphPoint(100, 0, 0, 0);  // nowhere near a node: the free end is blocked
    // This choice decides which end the given node holds. With true it is the link's owner, with
    // false its destination; the other end is free and lies at the offset from the object.
    const struct { bool attach; } cases[] = {{true}, {false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attach);
        recorder.heard.clear();
        ConvexDynamicLink* link =
            m.AddDynamicLinkFromObject(a, GraphPoint(5, 1, 5), c.attach, offset, 0x3, 77);
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(link->kind, kConvexEdgeDynamicLink);
        EXPECT_EQ(link->rootIsDynamic, c.attach ? 1 : 0);
        EXPECT_EQ(c.attach ? link->owner : link->GetDestination(), a);
        EXPECT_EQ(link->offset.x, 100.0f);
        EXPECT_EQ(link->flags & 0x3u, 0x3u);
        // The free end finds no node 100 units away. The link is still made and announced, but it
        // carries the blocking bit.
        EXPECT_TRUE(link->flags & kConvexEdgePermBlock);
        EXPECT_EQ(link->data, 77u);
        EXPECT_EQ(link->rootRadius, 0.1f);
        EXPECT_EQ(link->destRadius, 0.1f);
        EXPECT_TRUE(link->IsRuntime());
        ASSERT_EQ(recorder.heard.size(), 1u);
        EXPECT_EQ(recorder.heard[0].object, link);
        EXPECT_EQ(recorder.heard[0].classInfo, ConvexDynamicLinkHelper::Instance()->classInfo);
    }
    // A node whose centre lies in a refusing grouper gets none.
    recorder.heard.clear();
    // The box covers 4 to 6 in x and z around 5, 5, the centre of the first square. The centre of
    // the second is at 15, 5 and stays outside, so the second call succeeds and gives the one
    // announcement counted below.
    AddGrouper(5, 0, 5, kGrouperRuleRefuseLinks);
    EXPECT_EQ(m.AddDynamicLinkFromObject(a, GraphPoint(5, 1, 5), true, offset, 0, 0), nullptr);
    EXPECT_NE(m.AddDynamicLinkFromObject(b, GraphPoint(15, 1, 5), true, offset, 0, 0), nullptr);
    EXPECT_EQ(recorder.Count(kFrameworkEventObjectCreated), 1);
}

TEST_F(NavMakeTest, LocatorKeyOfKnownPlacements) {
    // key·x mod (x^32 + 0x04C11DB7): a low bit only shifts up by one, a bit
    // at 34 or above comes back through the generator.
    const struct {
        float x, y, z, radius, height;
        uint32_t key;
    } cases[] = {
        {0, 0, 0, 0, 0, 0u},
        {0, 0, 0, 0, 0.25f, 0x4u},             // 4h = 1 at bit 1: x^2
        {0, 0, 0, 1.0f, 0, 0x10000u},          // r = 1 at bit 15: x^16
        {0, 0, 0, 1.1f, 0, 0x10000u},          // truncated toward zero
        {0, 0.5f, 0, 0, 0, 0x2608EDB8u},       // 32y = 16 at bit 34: x^35 = x^3·G
        {0, 0, 0, 0.75f, 0.5f, 0xC008u},       // 4r = 3 at bit 13, 4h = 2 at bit 1
        {0, 0, -1.0f / 32, 0, 0, 0x7C000000},  // 32z = -1: low 5 bits 11111 at bit 25
    };
    for (const auto& c : cases)
        EXPECT_EQ(AIManager::LocatorKey(GraphPoint(c.x, c.y, c.z), c.radius, c.height), c.key)
            << c.x << " " << c.y << " " << c.z << " " << c.radius << " " << c.height;
    // Different placements give different keys; no number gives the key of 0.
    EXPECT_NE(AIManager::LocatorKey(GraphPoint(1, 2, 3), 1, 1),
              AIManager::LocatorKey(GraphPoint(1, 2, 4), 1, 1));
    // A coordinate far beyond the range of an integer counts as 0, so this placement has the same
    // key as one at the origin with no radius or height.
    EXPECT_EQ(AIManager::LocatorKey(GraphPoint(1e30f, 0, 0), 0, 0), 0u);
}

TEST_F(NavMakeTest, LocatorOfTheSameNameIsKeptOrReplaced) {
    AIManager& m = Manager();
    // The name decides which locator is meant, and the key stored with it tells whether the
    // placement has changed. The steps below vary one at a time.
    AIConvexLocator* first = m.AddLocator(GraphPoint(2, 0, 3), 0.5f, 1.0f, 0x2, "Spot", 1);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->GetLongName(), "Spot");
    EXPECT_STREQ(first->fixedName, "Spot");
    EXPECT_EQ(first->flags, 0x2u);
    EXPECT_EQ(first->position.x, 2.0f);
    EXPECT_EQ(first->position.z, 3.0f);
    EXPECT_EQ(first->radius, 0.5f);
    EXPECT_EQ(first->height, 1.0f);
    EXPECT_EQ(first->data, 1u);
    EXPECT_EQ(first->crc, AIManager::LocatorKey(GraphPoint(2, 0, 3), 0.5f, 1.0f));
    EXPECT_TRUE(first->AIAutoCreatedInterface::attributes & kAIAutoCreatedRuntime);
    EXPECT_EQ(recorder.Count(kFrameworkEventObjectCreated), 1);

    // Same placement: the same locator, only its value changed.
    recorder.heard.clear();
    // The call asks for flags 0x8, but the existing locator keeps its 0x2. When the placement
    // matches, the data value is the one thing taken over.
    EXPECT_EQ(m.AddLocator(GraphPoint(2, 0, 3), 0.5f, 1.0f, 0x8, "Spot", 2), first);
    EXPECT_EQ(first->data, 2u);
    EXPECT_EQ(first->flags, 0x2u);
    EXPECT_TRUE(recorder.heard.empty());
    // Another name is another locator.
    AIConvexLocator* other = m.AddLocator(GraphPoint(2, 0, 3), 0.5f, 1.0f, 0, "spot", 0);
    EXPECT_NE(other, first);

    // Another placement: the old one deleted (announced), a new one made.
    recorder.heard.clear();
    // A new placement does not move the old object. Pointers to the old locator are no longer
    // valid after this call, and listeners hear of the deletion before the creation.
    AIConvexLocator* moved = m.AddLocator(GraphPoint(4, 0, 3), 0.5f, 1.0f, 0, "Spot", 3);
    ASSERT_NE(moved, nullptr);
    ASSERT_EQ(recorder.heard.size(), 2u);
    EXPECT_EQ(recorder.heard[0].id, kFrameworkEventObjectDeleted);
    EXPECT_EQ(recorder.heard[0].object, NavEd_Handle(first));
    EXPECT_EQ(recorder.heard[1].id, kFrameworkEventObjectCreated);
    EXPECT_EQ(recorder.heard[1].object, NavEd_Handle(moved));
    // The two that remain are the new one and the one whose name is in lower case.
    EXPECT_EQ(m.locators.Count(), 2);
    EXPECT_EQ(moved->data, 3u);

    // The keep bit holds a locator wherever it is asked for.
    moved->flags |= 0x40;
    EXPECT_EQ(m.AddLocator(GraphPoint(9, 0, 9), 1, 1, 0, "Spot", 4), moved);
    EXPECT_EQ(moved->data, 4u);
}

TEST_F(NavMakeTest, EveryLocatorOfTheNameAtAnotherPlaceGoes) {
    // Two locators of one name side by side in the list: the walk goes on
    // past the first one it deletes.
    AIManager& m = Manager();
    m.SetLocatorCount(3);
    int32_t i = 0;
    for (AIConvexLocator* l = m.locators.Head(); l; l = l->Next(), ++i) {
        l->SetLongName(i < 2 ? "Twin" : "Other");
        // This stored key differs from the one the call below computes, so both twins count as
        // standing somewhere else and have to go.
        l->crc = 0xDEAD;
    }
    recorder.heard.clear();
    AIConvexLocator* made = m.AddLocator(GraphPoint(1, 0, 1), 1, 0, 0, "Twin", 0);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(recorder.Count(kFrameworkEventObjectDeleted), 2);
    // Of the three, the two twins are deleted and one new locator is added, which makes two. The
    // one with the other name is now at the head, so the new one was put behind it.
    EXPECT_EQ(m.locators.Count(), 2);
    EXPECT_STREQ(m.locators.Head()->GetLongName(), "Other");
}

TEST_F(NavMakeTest, CustomNode) {
    AIManager& m = Manager();
    VuVec p[3] = {GraphPoint(0, 0, 20), GraphPoint(0, 0, 30), GraphPoint(10, 0, 20)};
    // The list holds pointers to the array on the stack and does not own the points.
    CMList<VuVec*> points;
    points.AddTail(&p[0]);
    points.AddTail(&p[1]);
    // Two points span no area, so the call returns null and the graph still has its two squares.
    // The third point turns the same list into a valid node.
    EXPECT_EQ(m.AddCustomNode(points, "Two", 1), nullptr);
    EXPECT_EQ(graph->NodeCount(), 2);
    points.AddTail(&p[2]);
    ConvexNode* node = m.AddCustomNode(points, "Three", 5);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(graph->LastNode(), node);
    EXPECT_EQ(node->vertexCount, 3);
    // The two squares have the indices 0 and 1, so the new node comes third.
    EXPECT_EQ(node->index, 2);
    EXPECT_STREQ(node->GetNameText(), "Three");
    EXPECT_EQ(node->data, 5u);
    EXPECT_TRUE(node->IsRuntime());
    // Besides the graph, the manager keeps its own list of the nodes made this way.
    ASSERT_EQ(m.runtimeNodes.Count(), 1);
    EXPECT_EQ(m.runtimeNodes.Head()->value, node);
    // Without a graph there is nowhere to put one.
    m.graphs.Remove(graph);
    EXPECT_EQ(m.AddCustomNode(points, "None", 0), nullptr);
    m.AddGraph(graph);
    points.Clear();
}

TEST_F(NavMakeTest, ResizingTheObjectLists) {
    AIManager& m = Manager();
    const struct {
        const char* what;
        // The setter is held as a pointer to a member function, so the four lists go through the
        // same steps.
        void (AIManager::*set)(int32_t);
        int32_t (*count)(const AIManager&);
    } lists[] = {
        {"locators", &AIManager::SetLocatorCount,
         [](const AIManager& x) { return x.locators.Count(); }},
        {"locator sets", &AIManager::SetLocatorSetCount,
         [](const AIManager& x) { return x.locatorSets.Count(); }},
        {"creatures", &AIManager::SetCreatureCount,
         [](const AIManager& x) { return x.creatures.Count(); }},
        {"areas", &AIManager::SetAreaCount, [](const AIManager& x) { return x.areas.Count(); }},
    };
    // Shrinking and growing work differently. Going from 5 to 3 deletes all five and makes three
    // new ones, whereas going from 3 to 5 keeps the three and adds two. Asking for the current
    // size does nothing. A pointer to an object in the list therefore survives growth but not
    // shrinking.
    const struct {
        int32_t to, created, deleted;
    } steps[] = {{5, 5, 0}, {3, 3, 5}, {3, 0, 0}, {5, 2, 0}, {0, 0, 5}};
    for (const auto& l : lists) {
        SCOPED_TRACE(l.what);
        for (const auto& s : steps) {
            recorder.heard.clear();
            (m.*l.set)(s.to);
            EXPECT_EQ(l.count(m), s.to);
            EXPECT_EQ(recorder.Count(kFrameworkEventObjectCreated), s.created) << s.to;
            EXPECT_EQ(recorder.Count(kFrameworkEventObjectDeleted), s.deleted) << s.to;
        }
    }
}

TEST_F(NavMakeTest, ShrinkingDeletesEveryOldObject) {
    AIManager& m = Manager();
    m.SetAreaCount(5);
    // The handles are gathered before the resize, because the areas themselves cannot be asked
    // afterwards.
    std::vector<void*> old;
    for (AIConvexArea* area = m.areas.Head(); area; area = area->Next()) {
        old.push_back(NavEd_Handle(area));
        area->data = 1;  // addresses come back: the old ones are marked
    }
    recorder.heard.clear();
    m.SetAreaCount(3);
    std::vector<void*> deleted;
    for (const auto& h : recorder.heard)
        if (h.id == kFrameworkEventObjectDeleted)
            deleted.push_back(h.object);
    EXPECT_EQ(deleted, old);  // in list order
    // Three areas with a data value of 0 are new ones: each old area was marked with 1, so a
    // survivor would show up even if addresses are used again.
    ASSERT_EQ(m.areas.Count(), 3);
    for (AIConvexArea* area = m.areas.Head(); area; area = area->Next())
        EXPECT_EQ(area->data, 0u);
}

TEST_F(NavMakeTest, RemoveRuntimeObjectsByBit) {
    AIManager& m = Manager();
    // The dynamic node made below takes its position from this object, so the object is declared
    // outside the loop and lives longer than the nodes of each case.
    NavMakeOwner carrier;
    struct Made {
        ConvexEdge* plain;
        ConvexLink* link;
        AIConvexLocatorLink* placedLink;
        AIConvexLocatorLink* runtimeLink;
        AIConvexArea* placedArea;
        AIConvexArea* runtimeArea;
        ConvexNode* runtimeNode;
        ConvexDynamicNode* dynamic;
    };
    // Each round makes its objects in pairs, one placed and one made at run time, so that a
    // removal that goes too far is noticed as well as one that does too little.
    const auto make = [&]() {
        Made made{};
        made.plain = a->LinkTo(b, 1.0f);
        made.link = Link(a, b);
        AIConvexLocator* l1 = m.AddLocator(GraphPoint(1, 0, 1), 1, 0, 0, "L1", 0);
        AIConvexLocator* l2 = m.AddLocator(GraphPoint(2, 0, 2), 1, 0, 0, "L2", 0);
        // The placed link takes the two locators in the opposite order. A second link in the same
        // direction would not be a new object, since the manager returns the existing one.
        made.placedLink = AIConvexLocatorLinkHelper::Instance()->FindOrCreateLink(l2, l1, 0);
        made.runtimeLink = m.AddLocatorLink(l1, l2, 0x4, 3.0f, nullptr);
        m.SetAreaCount(1);
        made.placedArea = m.areas.Head();
        made.runtimeArea = m.AddArea(GraphPoint(3, 0, 3), GraphPoint(1, 2, 3), 7, 9, "Zone", 4);
        VuVec p[3] = {GraphPoint(0, 0, 20), GraphPoint(0, 0, 30), GraphPoint(10, 0, 20)};
        CMList<VuVec*> points;
        for (VuVec& v : p)
            points.AddTail(&v);
        made.runtimeNode = m.AddCustomNode(points, "Extra", 0);
        points.Clear();
        made.dynamic = new ConvexDynamicNode(graph, &carrier);
        // This node is constructed directly and not through the manager, so the run-time mark has
        // to be set by hand.
        made.dynamic->attributes |= kAIAutoCreatedRuntime;
        // The pointer is not kept, because the edge enters the edge list of its node by itself;
        // the count of that list is checked below.
        new ConvexEdge(b, GraphPoint(10, 0, 0), GraphPoint(10, 0, 10), made.dynamic, 1, 0);
        return made;
    };
    const struct {
        uint32_t what;
        // Links between nodes have no bit of their own. They go along when locator links or areas
        // are removed, and stay when nodes alone are.
        bool edges, links, areas, nodes;
    } cases[] = {
        {kAIRemoveLocatorLinks, true, true, false, false},
        {kAIRemoveAreas, true, false, true, false},
        {kAIRemoveNodes, false, false, false, true},
        {kAIRemoveLocatorLinks | kAIRemoveAreas | kAIRemoveNodes, true, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Start each case afresh: the placed objects too.
        m.RemoveRuntimeObjects(7);
        for (AIConvexLocatorLink* l = m.locatorLinks.Head(); l;) {
            // The next link is read before the removal, since the current one no longer exists
            // after it.
            AIConvexLocatorLink* next = l->Next();
            m.RemoveLocatorLink(l);
            l = next;
        }
        m.RemoveAllLocators();
        m.RemoveAllAreas();
        a->DeleteEdgesOfKind(kConvexEdgePlain);
        const Made made = make();
        ASSERT_NE(made.link, nullptr);
        ASSERT_NE(made.runtimeLink, nullptr);
        ASSERT_NE(made.runtimeArea, nullptr);
        ASSERT_NE(made.runtimeNode, nullptr);
        recorder.heard.clear();
        m.RemoveRuntimeObjects(c.what);
        EXPECT_EQ(a->FindEdgeTo(b), made.plain);  // placed edges stay
        bool linkLeft = false;
        // The pointers are compared but the link is not read, as it may already have been freed.
        for (ConvexEdge* e = a->edges.Head(); e; e = e->Next())
            linkLeft |= e == made.link;
        EXPECT_EQ(linkLeft, !c.edges);
        EXPECT_TRUE(m.locatorLinks.Contains(made.placedLink));
        EXPECT_EQ(m.locatorLinks.Contains(made.runtimeLink), !c.links);
        EXPECT_TRUE(m.areas.Contains(made.placedArea));
        EXPECT_EQ(m.areas.Contains(made.runtimeArea), !c.areas);
        EXPECT_EQ(graph->HasNode(made.runtimeNode), !c.nodes);
        EXPECT_EQ(graph->HasNode(made.dynamic), !c.nodes);
        EXPECT_EQ(m.runtimeNodes.Count(), c.nodes ? 0 : 1);
        EXPECT_EQ(graph->dynamicNodes.Count(), c.nodes ? 0 : 1);
        // An edge may not point to a node that is gone, so removing the dynamic node also removes
        // the edge leading into it from the second square.
        EXPECT_EQ(b->edges.Count(), c.nodes ? 0 : 1);  // the edge into the dynamic node
        // Everything but the dynamic node is announced as it goes (with
        // the node, the edge into the dynamic node).
        const int32_t announced =
            (c.edges ? 1 : 0) + (c.links ? 1 : 0) + (c.areas ? 1 : 0) + (c.nodes ? 2 : 0);
        // With all three bits this comes to 1 + 1 + 1 + 2 = 5. The two for nodes are the custom
        // node and the edge into the dynamic node.
        EXPECT_EQ(recorder.Count(kFrameworkEventObjectDeleted), announced);
        EXPECT_EQ(recorder.Count(kFrameworkEventObjectCreated), 0);
        m.RemoveRuntimeObjects(7);
        b->DeleteEdgesOfKind(kConvexEdgePlain);
    }
}

TEST_F(NavMakeTest, RemovedNodesAndEdgesAreForgotten) {
    // A penalty outliving its edge would give its cost back to freed memory;
    // the picked node must not outlive its node either. The edges let go of
    // their penalties themselves: the graph is the manager's scene's, as one
    // made through its class interface.
    AIManager& m = Manager();
    graph->SetSceneIndex(m.sceneIndex);
    ConvexEdge* plain = a->LinkTo(b, 1.0f);
    ConvexLink* link = Link(a, b);
    VuVec p[3] = {GraphPoint(0, 0, 20), GraphPoint(0, 0, 30), GraphPoint(10, 0, 20)};
    CMList<VuVec*> points;
    for (VuVec& v : p)
        points.AddTail(&v);
    ConvexNode* extra = m.AddCustomNode(points, "Extra", 0);
    ASSERT_TRUE(plain && link && extra);
    auto* into = new ConvexEdge(b, GraphPoint(10, 0, 0), GraphPoint(10, 0, 10), extra, 1, 0);
    // The three edges go at different times: the link with the first removal, the edge into the
    // extra node with that node, and the plain edge with the graph. Each step then checks that the
    // entries of the edges still alive are untouched.
    for (ConvexEdge* e : {plain, static_cast<ConvexEdge*>(link), into})
        m.AddEdgePenalty(e, 5.0f, 2.0f);
    ASSERT_EQ(m.edgePenalties.Count(), 3);
    AIEdgePenalty* onPlain = m.edgePenalties.Head();
    AIEdgePenalty* onLink = onPlain->Next();
    AIEdgePenalty* onInto = onLink->Next();
    m.RemoveRuntimeObjects(kAIRemoveLocatorLinks);
    EXPECT_EQ(onPlain->edge, plain);
    EXPECT_EQ(onLink->edge, nullptr);
    EXPECT_EQ(onInto->edge, into);
    m.pickedNode = extra;
    m.RemoveRuntimeObjects(kAIRemoveNodes);
    EXPECT_EQ(onPlain->edge, plain);
    EXPECT_EQ(onInto->edge, nullptr);
    EXPECT_EQ(m.pickedNode, nullptr);
    // Every graph going takes the rest with it.
    m.pickedNode = a;
    // A fresh run-time node is added so that the manager's list of such nodes is not already empty
    // when all graphs are removed.
    ASSERT_NE(m.AddCustomNode(points, "Again", 0), nullptr);
    points.Clear();
    m.RemoveAllGraphs();
    graph = nullptr;
    // Entries whose edge is gone stay in the list with a null edge, so code that walks the
    // penalties must expect one.
    EXPECT_EQ(onPlain->edge, nullptr);
    EXPECT_EQ(m.pickedNode, nullptr);
    EXPECT_EQ(m.runtimeNodes.Count(), 0);
    EXPECT_EQ(m.edgePenalties.Count(), 3);  // they still expire in their time
}

TEST_F(NavMakeTest, GridLookupsSeeRuntimeNodesComeAndGo) {
    // With the grid in use, a node made at run time is found through it, and
    // removing it leaves the other nodes findable.
    AIManager& m = Manager();
    // The test is about lookups through the grid, so the grid must have entries before the new
    // node is made.
    graph->RebuildGrid();
    ASSERT_GT(graph->gridEntryCount, 0);
    // The triangle lies 1 above the first square, and the point 2, 2 is inside it. A ray from a
    // height of 5 going down by 10 meets the triangle before it meets the ground at 0.
    VuVec p[3] = {GraphPoint(1, 1, 1), GraphPoint(1, 1, 4), GraphPoint(4, 1, 1)};
    CMList<VuVec*> points;
    for (VuVec& v : p)
        points.AddTail(&v);
    ConvexNode* shelf = m.AddCustomNode(points, "Shelf", 0);
    points.Clear();
    ASSERT_NE(shelf, nullptr);
    EXPECT_EQ(m.FindNodeBelow(GraphPoint(2, 5, 2), GraphPoint(0, -10, 0, 0)), shelf);
    m.RemoveRuntimeObjects(kAIRemoveNodes);
    EXPECT_GT(graph->gridEntryCount, 0);  // the grid is rebuilt, not left out of use
    // After the removal the same ray reaches the square below, which shows that the grid holds no
    // trace of the deleted node.
    EXPECT_EQ(m.FindNodeBelow(GraphPoint(2, 5, 2), GraphPoint(0, -10, 0, 0)), a);
    EXPECT_EQ(m.FindNodeBelow(GraphPoint(15, 5, 5), GraphPoint(0, -10, 0, 0)), b);
}

TEST_F(NavMakeTest, AreaAndLocatorLinkFields) {
    AIManager& m = Manager();
    AIConvexArea* area = m.AddArea(GraphPoint(1, 2, 3), GraphPoint(4, 5, 6), 0x21, 700, "Zone", 8);
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->typeFlags, 0x21);
    EXPECT_EQ(area->position.y, 2.0f);
    EXPECT_EQ(area->size.z, 6.0f);
    EXPECT_EQ(area->value, 700);
    EXPECT_STREQ(area->fixedName, "Zone");
    EXPECT_STREQ(area->GetLongName(), "Zone");
    EXPECT_EQ(area->data, 8u);
    EXPECT_TRUE(area->IsRuntime());

    AIConvexLocator* l1 = m.AddLocator(GraphPoint(1, 0, 1), 1, 0, 0, "L1", 0);
    AIConvexLocator* l2 = m.AddLocator(GraphPoint(2, 0, 2), 1, 0, 0, "L2", 0);
    // The owners serve as addresses to tell apart, so two plain integers will do.
    int owner1 = 0, owner2 = 0;
    recorder.heard.clear();
    AIConvexLocatorLink* link = m.AddLocatorLink(l1, l2, 0x6, 2.5f, &owner1);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->root, l1);
    EXPECT_EQ(link->destination, l2);
    EXPECT_EQ(link->capabilityFlags, 0x6u);
    EXPECT_EQ(link->cost, 2.5f);
    EXPECT_EQ(link->owner, &owner1);
    EXPECT_EQ(link->editorFlags & 1, 0);
    EXPECT_TRUE(link->IsRuntime());
    EXPECT_EQ(recorder.Count(kFrameworkEventObjectCreated), 1);
    // The same way again: the same link with the new owner; the other way
    // is another link.
    EXPECT_EQ(m.AddLocatorLink(l1, l2, 0x1, 9.0f, &owner2), link);
    EXPECT_EQ(link->owner, &owner2);
    EXPECT_EQ(link->cost, 2.5f);
    EXPECT_NE(m.AddLocatorLink(l2, l1, 0, 1, nullptr), link);
    EXPECT_EQ(m.locatorLinks.Count(), 2);
}

TEST_F(NavMakeTest, GraphsNavMeshesAndEdgeGroups) {
    AIManager& m = Manager();
    ConvexGraph* made = m.NewGraph();
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(m.graphs.Contains(made));
    NavMesh* mesh = m.NewNavMesh();
    ASSERT_NE(mesh, nullptr);
    EXPECT_TRUE(m.navMeshes.Contains(mesh));
    EXPECT_EQ(recorder.Count(kFrameworkEventObjectCreated), 2);

    Game_ConvexEdgePtrList* plain = m.NewEdgeGroup(false, 5);
    Game_ConvexEdgePtrList* automatic = m.NewEdgeGroup(true, 2);
    EXPECT_FALSE(plain->IsAuto());
    EXPECT_TRUE(automatic->IsAuto());
    // The cast is valid because the check above has shown the group to be of the automatic kind.
    EXPECT_EQ(static_cast<AutoEdgeGroup*>(automatic)->rules, 2);
    EXPECT_EQ(m.edgeGroups.Tail(), automatic);

    recorder.heard.clear();
    m.RemoveAllNavMeshes();
    m.RemoveAllGraphs();
    EXPECT_EQ(m.navMeshes.Count(), 0);
    EXPECT_EQ(m.graphs.Count(), 0);
    // One mesh and two graphs, the fixture's and the one made here. The squares in the fixture's
    // graph are not announced one by one.
    EXPECT_EQ(recorder.Count(kFrameworkEventObjectDeleted), 3);
    EXPECT_EQ(recorder.heard[0].object, NavEd_Handle(mesh));
    graph = nullptr;
    // The edge groups are still there after the graphs are gone. Each is unlinked before it is
    // deleted, so that the list does not keep a dead head.
    while (Game_ConvexEdgePtrList* g = m.edgeGroups.Head()) {
        m.edgeGroups.Remove(g);
        delete g;
    }
}

TEST_F(NavMakeTest, RemovingLocatorsByFlagsAndWithoutARegistryAnswer) {
    AIManager& m = Manager();
    m.AddLocator(GraphPoint(1, 0, 1), 1, 0, 0x1, "A", 0);
    AIConvexLocator* kept = m.AddLocator(GraphPoint(2, 0, 2), 1, 0, 0x2, "B", 0);
    m.AddLocator(GraphPoint(3, 0, 3), 1, 0, 0x5, "C", 0);
    recorder.heard.clear();
    // One bit in common is enough: 0x1 and 0x5 both contain the bit and go, while 0x2 does not and
    // stays.
    m.RemoveLocatorsByFlags(0x1);
    EXPECT_EQ(recorder.Count(kFrameworkEventObjectDeleted), 2);
    ASSERT_EQ(m.locators.Count(), 1);
    EXPECT_EQ(m.locators.Head(), kept);
    // A null link is accepted and ignored.
    m.RemoveLocatorLink(nullptr);

    // A manager of no level-editor scene: the interfaces make nothing.
    m.sceneIndex = 200;
    recorder.heard.clear();
    EXPECT_EQ(m.AddLocator(GraphPoint(1, 0, 1), 1, 0, 0, "X", 0), nullptr);
    EXPECT_EQ(m.AddArea(GraphPoint(1, 0, 1), GraphPoint(1, 1, 1), 0, 0, "X", 0), nullptr);
    EXPECT_EQ(m.NewNavMesh(), nullptr);
    m.SetCreatureCount(2);
    EXPECT_EQ(m.creatures.Count(), 0);
    EXPECT_TRUE(recorder.heard.empty());
    m.sceneIndex = 0;
}
