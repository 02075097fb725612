// The graph objects' class interfaces: registration, walking children of a
// parent, creation and deletion through the registry, picking and the
// clean-up at the end of a load.
#include "dovidaz/ai/NavEdHelpers.h"

#include "dovidaz/Editor/LevelEditor.h"
#include "dovidaz/Framework/GameFramework.h"
#include "dovidaz/Framework/ObjectEvents.h"
#include "dovidaz/Serialise/EdClassRegistry.h"
#include "dovidaz/ai/EdgeSets.h"
#include "dovidaz/ai/LinkKinds.h"
#include "dovidaz/ai/Locators.h"
#include "dovidaz/ai/NavEdPlaces.h"
#include "dovidaz/ai/NavPlaces.h"
#include "dovidaz/ai/Outlines.h"
#include "dovidaz/ai/tests/edkit.h"

#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

// Adds nothing to GameFramework. The tests build it as a local, so that its destructor runs at a
// point they choose.
struct EdGraphFramework : GameFramework {};

// Shared set-up for the tests below: SetUp takes the class registry kit on top of GraphTest and
// TearDown gives it back. The registry is not filled here, so a test that compares class records
// registers the classes itself.
struct EdGraphTest : GraphTest {
    void SetUp() override {
        GraphTest::SetUp();
        // A fatal failure here skips the test body, but GoogleTest still calls TearDown, so Give
        // also runs after a Take that failed.
        ASSERT_TRUE(classes.Take());  // no name-searched list here
    }
    void TearDown() override {
        // Undoes SetUp in reverse: the kit goes back before GraphTest takes down what was set up
        // ahead of it.
        classes.Give();
        GraphTest::TearDown();
    }
    // Registers the graph classes alone, components first.
    void RegisterGraphClasses() {
        // The casts give the braced list a single element type, which the range-for needs to
        // deduce it. Register is then called through the edge helper base for the three kinds.
        for (ConvexEdgeHelper* h :
             {ConvexEdgeHelper::Instance(),
              static_cast<ConvexEdgeHelper*>(ConvexLinkHelper::Instance()),
              static_cast<ConvexEdgeHelper*>(ConvexDynamicLinkHelper::Instance())})
            ASSERT_NE(h->Register(), nullptr);
        // A failed ASSERT returns from this helper only. The calling test runs on and fails at its
        // own checks.
        ASSERT_NE(ConvexNodeHelper::Instance()->Register(), nullptr);
        ASSERT_NE(ConvexGraphHelper::Instance()->Register(), nullptr);
    }

    // Its registry.strings.pool is also checked by the test of the manager's destructor, which
    // expects the strings back by then.
    EdClassesKit classes;
};

TEST_F(EdGraphTest, RegistrationKeepsTheClassOrderFlagsGroupsAndComponents) {
    RegisterAIEditorClasses(&pools.nav.pool);
    EXPECT_EQ(g_aiNavPool, &pools.nav.pool);
    EXPECT_EQ(AILinkKind_Count(), 3);  // the start-up link kinds

    // Every class flag as given, with the registry's level-editor mark on
    // the top-level classes and the name-search mark on groupers and
    // outlines.
    const struct {
        const char* name;
        uint32_t flags;
        // Belongs to the layer that the record's layerIndex selects, not to the class record
        // itself.
        const char* suffix;
        // nullptr stands for a record whose path is either null or empty.
        const char* category;
    } classes[] = {
        {"AI Locator", 0x28000040u, "_ai", "Level Editor.AI"},
        {"ConvexEdge", 0x08020020u, "", nullptr},
        {"ConvexLink", 0x08020020u, "", nullptr},
        {"ConvexDynamicLink", 0x18020020u, "", nullptr},
        {"ConvexNode", 0x08020020u, "", nullptr},
        {"ConvexGraph", 0x28000020u, "_ai_graph", "Level Editor.AI"},
        {"Grouper", 0x28080001u, "_ai", "Level Editor.AI"},
        {"CustomConvexNodeVertex", 0x080A0040u, "_ai", "Level Editor.AI"},
        {"CustomConvexNode", 0x28080021u, "_ai", "Level Editor.AI"},
        {"AI Area", 0x28000000u, "_ai", "Level Editor.AI"},
        {"AI Creature", 0x28000000u, "_ai", "Level Editor.AI"},
        {"AI Link", 0x28000020u, "_ai", "Level Editor.AI"},
        {"Locator Set", 0x28000020u, "_ai", "Level Editor.AI"},
        {"AI Door", 0x28000000u, "_ai", "Level Editor.AI"},
        {"NavMesh", 0x38000020u, "", "Level Editor.AI"},
    };
    // The table is matched from wherever AI Locator landed, so classes registered earlier do not
    // disturb it.
    const int32_t first = g_edClassRegistry.FindClassIndex("AI Locator");
    ASSERT_GE(first, 0);
    // The 15 rows must be the last classes and in this order: with first at 0, classCount is 15
    // and NavMesh sits at index 14. A class added to the registration needs a row at the same
    // place here.
    ASSERT_EQ(g_edClassRegistry.classCount, first + int32_t(std::size(classes)));
    for (int32_t i = 0; i < int32_t(std::size(classes)); ++i) {
        const auto& c = classes[i];
        SCOPED_TRACE(c.name);
        const EdClassInfo* record = g_edClassRegistry.ClassAt(first + i);
        ASSERT_NE(record, nullptr);
        EXPECT_STREQ(record->name, c.name);
        EXPECT_NE(record->classInterface, nullptr);
        EXPECT_EQ(record->flags, c.flags);
        EXPECT_STREQ(g_edClassRegistry.layers[record->layerIndex].suffix, c.suffix);
        // EXPECT_STREQ tells a null string from an empty one, so the classes without a category
        // are checked by hand to accept both.
        if (c.category)
            EXPECT_STREQ(record->categoryPath, c.category);
        else
            EXPECT_TRUE(!record->categoryPath || !*record->categoryPath);
    }
    // The graph's objects are written as components of their parents.
    const struct {
        const char* parent;
        // The name the parent gives the list, which is what FindComponentByName looks up. It
        // differs from the class name of the child.
        const char* list;
        const char* child;
    } components[] = {
        {"ConvexNode", "Edges", "ConvexEdge"},
        {"ConvexNode", "Links", "ConvexLink"},
        {"ConvexNode", "Dynamic Links", "ConvexDynamicLink"},
        {"ConvexGraph", "Nodes", "ConvexNode"},
        {"CustomConvexNode", "Vertices", "CustomConvexNodeVertex"},
    };
    for (const auto& c : components) {
        SCOPED_TRACE(c.list);
        const EdComponentNode* node =
            g_edClassRegistry.FindClass(c.parent)->FindComponentByName(c.list);
        ASSERT_NE(node, nullptr);
        // Both directions are compared by record address: the parent's component leads to the
        // child's record, and that record's ownerClass leads back to the parent. The three edge
        // classes share ConvexNode as owner.
        EXPECT_EQ(node->componentClass, g_edClassRegistry.FindClass(c.child));
        EXPECT_EQ(node->componentClass->ownerClass, g_edClassRegistry.FindClass(c.parent));
    }
    // The same constant selects the AI manager in GetObjectManager, as the last test of this file
    // shows.
    EXPECT_EQ(ConvexGraphHelper::Instance()->kind, kEdPlaceableKindAI);
    EXPECT_EQ(NavMeshHelper::Instance()->kind, kEdPlaceableKindAI);
}

// One node holds edges of three kinds in a single list, and each helper has to pick out its own: 2
// plain, 1 link and 1 dynamic link.
TEST_F(EdGraphTest, EdgeInterfacesCountAndWalkOnlyTheirKind) {
    ConvexGraph graph;
    ConvexNode* a = GraphSquare(&graph, 0, 0, 1);
    ConvexNode* b = GraphSquare(&graph, 1, 0, 1);
    ASSERT_NE(a->LinkTo(b, 1.0f), nullptr);
    // The points lie at x = 0, while the squares meet at x = 1. The edge is made all the same, and
    // only its kind matters here.
    ASSERT_NE(a->CreateEdge(GraphPoint(0, 0, 0), GraphPoint(0, 0, 1), b, 1.0f, 0), nullptr);
    ConvexEdge* link = ConvexNode_NewEdge(a, kConvexEdgeLink);
    ConvexEdge* dynamic = ConvexNode_NewEdge(a, kConvexEdgeDynamicLink);
    ASSERT_NE(link, nullptr);
    ASSERT_NE(dynamic, nullptr);
    // A kind other than the three known ones gives null, not a plain edge.
    EXPECT_EQ(ConvexNode_NewEdge(a, 3), nullptr);
    const struct {
        EdClassInterface* helper;
        int32_t count;
        int32_t kind;
    } rows[] = {
        {ConvexEdgeHelper::Instance(), 2, kConvexEdgePlain},
        {ConvexLinkHelper::Instance(), 1, kConvexEdgeLink},
        {ConvexDynamicLinkHelper::Instance(), 1, kConvexEdgeDynamicLink},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.kind);
        EXPECT_EQ(r.helper->CountObjects(a), r.count);
        EXPECT_EQ(r.helper->CountByWalking(), 0);  // no parent: nothing
        EXPECT_EQ(r.helper->CountObjects(nullptr), 0);
        EXPECT_EQ(r.helper->NextObject(nullptr, nullptr), nullptr);
        int32_t walked = 0;
        // The walk passes the last object back in to get the next one: null starts it and a null
        // result ends it. For the link row that is two calls, the first giving the link and the
        // second stepping over the other kinds to null.
        for (void* e = r.helper->NextObject(nullptr, a); e; e = r.helper->NextObject(e, a)) {
            EXPECT_EQ(static_cast<ConvexEdge*>(e)->kind, r.kind);
            // For a child object the returned number is the address of its parent, here node a. It
            // is no type code, so compare it only with a parent pointer.
            EXPECT_EQ(r.helper->GetObjectKind(e), reinterpret_cast<intptr_t>(a));
            ++walked;
        }
        // Counting and walking must agree, as callers may use either to size or visit the
        // children.
        EXPECT_EQ(walked, r.count);
    }
    // Links are made at run time; a dynamic link rides its root.
    EXPECT_EQ(link->attributes, kAIAutoCreatedRuntime);
    EXPECT_EQ(dynamic->attributes, kAIAutoCreatedRuntime);
    // The cast holds because the edge was made with kConvexEdgeDynamicLink. A pointer to an edge
    // of another kind must not be cast this way.
    EXPECT_EQ(static_cast<ConvexDynamicLink*>(dynamic)->rootIsDynamic, 1);
    // The head must be one of the two plain edges, which were made before the links.
    EXPECT_EQ(a->edges.Head()->attributes, 0u);

    ConvexNodeHelper* nodes = ConvexNodeHelper::Instance();
    EXPECT_EQ(nodes->CountObjects(&graph), 2);
    // Nodes come in the order they were made, a and then b. Graphs walk the other way round,
    // newest first.
    EXPECT_EQ(nodes->NextObject(nullptr, &graph), a);
    EXPECT_EQ(nodes->NextObject(a, &graph), b);
    EXPECT_EQ(nodes->NextObject(b, &graph), nullptr);
    EXPECT_EQ(nodes->GetObjectKind(b), reinterpret_cast<intptr_t>(&graph));
    EXPECT_EQ(nodes->CountObjects(nullptr), 0);
    // Children need their parent.
    for (EdClassInterface* h : {static_cast<EdClassInterface*>(ConvexEdgeHelper::Instance()),
                                static_cast<EdClassInterface*>(ConvexLinkHelper::Instance()),
                                static_cast<EdClassInterface*>(ConvexDynamicLinkHelper::Instance()),
                                static_cast<EdClassInterface*>(nodes)})
        EXPECT_EQ(g_edClassRegistry.CreateObject(h, nullptr, 0, 0, 0, nullptr, nullptr), nullptr);
}

// Follows one graph, node and link from creation to deletion and compares what a listener hears at
// each stage. The log is cleared between stages, so the indexes below start again at 0.
TEST_F(EdGraphTest, RegistryCreationsAndDeletionsAreAnnounced) {
    RegisterGraphClasses();
    // Made before the scene. The door test that makes its framework after the scene has to put
    // g_thingMetaManager back by hand.
    EdGraphFramework framework;
    NavEventLog recorder{true};
    framework.AddEventListener(&recorder);
    NavScene scene(0);
    // The second value is the scene slot and must name a slot that has a NavScene, here 0.
    ObjectCreateArgs args{1, 0};
    auto* graph = static_cast<ConvexGraph*>(g_edClassRegistry.CreateObject(
        ConvexGraphHelper::Instance(), nullptr, 0, 0, 0, nullptr, &args));
    ASSERT_NE(graph, nullptr);
    // The parent goes in as the sixth argument: the graph for a node, the node for a link, and
    // null for the graph itself. The same pointer comes back as the parent in the event.
    auto* node = static_cast<ConvexNode*>(g_edClassRegistry.CreateObject(
        ConvexNodeHelper::Instance(), nullptr, 0, 0, 0, graph, &args));
    ASSERT_NE(node, nullptr);
    auto* link = static_cast<ConvexEdge*>(g_edClassRegistry.CreateObject(
        ConvexLinkHelper::Instance(), nullptr, 0, 0, 0, node, &args));
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->owner, node);
    EXPECT_EQ(graph->FirstNode(), node);
    EdClassInfo* graphClass = g_edClassRegistry.FindClass("ConvexGraph");
    EdClassInfo* nodeClass = g_edClassRegistry.FindClass("ConvexNode");
    EdClassInfo* linkClass = g_edClassRegistry.FindClass("ConvexLink");
    // Has to be fatal, since the loop below indexes the log up to 2.
    ASSERT_EQ(recorder.heard.size(), 3u);
    const NavEventLog::Heard made[] = {
        {kFrameworkEventObjectCreated, graph, graphClass, nullptr, 0},
        {kFrameworkEventObjectCreated, node, nodeClass, graph, 0},
        {kFrameworkEventObjectCreated, link, linkClass, node, 0},
    };
    for (int32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(recorder.heard[i].object, made[i].object);
        EXPECT_EQ(recorder.heard[i].classInfo, made[i].classInfo);
        EXPECT_EQ(recorder.heard[i].parent, made[i].parent);
    }

    // The graph code's own creations are quiet; its edge deletions are
    // announced with the edge's class and node.
    recorder.heard.clear();
    ConvexNode* other = GraphSquare(graph, 1, 0, 1);
    ConvexEdge* edge = node->CreateEdge(GraphPoint(1, 0, 0), GraphPoint(1, 0, 1), other, 1.0f, 0);
    ASSERT_NE(edge, nullptr);
    EXPECT_TRUE(recorder.heard.empty());
    node->DeleteEdge(edge);
    ASSERT_EQ(recorder.heard.size(), 1u);
    EXPECT_EQ(recorder.heard[0].id, kFrameworkEventObjectDeleted);
    // Only the address is compared. The edge must not be read after DeleteEdge.
    EXPECT_EQ(recorder.heard[0].object, edge);
    EXPECT_EQ(recorder.heard[0].classInfo, g_edClassRegistry.FindClass("ConvexEdge"));
    EXPECT_EQ(recorder.heard[0].parent, node);
    EXPECT_EQ(node->edges.GetCount(), 1);  // the link stays
    // The editor's deletion marker has to be down again once the call returns.
    EXPECT_EQ(g_levelEditor.deletingObject, 0);

    // Deleting through the registry: announced, unlinked, freed.
    recorder.heard.clear();
    // The objects go child first, because the call names the owner as its last argument and that
    // owner must still exist.
    g_edClassRegistry.DeleteObject(ConvexLinkHelper::Instance(), link, &args, 0, 0, node);
    EXPECT_EQ(node->edges.GetCount(), 0);
    g_edClassRegistry.DeleteObject(ConvexNodeHelper::Instance(), other, &args, 0, 0, graph);
    EXPECT_EQ(graph->NodeCount(), 1);
    // The graph still holds its first node here, yet the log grows by one entry only: nodes that
    // go along with their graph are not announced one by one.
    g_edClassRegistry.DeleteObject(ConvexGraphHelper::Instance(), graph, &args, 0, 0, nullptr);
    EXPECT_EQ(scene.manager.graphs.GetCount(), 0);
    ASSERT_EQ(recorder.heard.size(), 3u);
    EXPECT_EQ(recorder.heard[0].classInfo, linkClass);
    EXPECT_EQ(recorder.heard[1].classInfo, nodeClass);
    EXPECT_EQ(recorder.heard[2].classInfo, graphClass);
    for (const auto& h : recorder.heard)
        EXPECT_EQ(h.id, kFrameworkEventObjectDeleted);
    // The recorder is a local declared after the framework and so is destroyed before it. Without
    // this call the framework would be left with a pointer to a dead listener.
    framework.RemoveEventListener(&recorder);
}

TEST_F(EdGraphTest, GraphsAreMadeAtTheListHeadOnlyInEditorScenesWithAManager) {
    NavScene scene(3);
    ConvexGraphHelper* graphs = ConvexGraphHelper::Instance();
    ObjectCreateArgs at3{1, 3};
    // Calls the helper directly, not through the registry, so this test needs no registered
    // classes.
    auto* older = static_cast<ConvexGraph*>(graphs->CreateObject(nullptr, 0, 0, nullptr, &at3));
    auto* newer = static_cast<ConvexGraph*>(graphs->CreateObject(nullptr, 0, 0, nullptr, &at3));
    ASSERT_NE(older, nullptr);
    ASSERT_NE(newer, nullptr);
    EXPECT_EQ(scene.manager.graphs.Head(), newer);
    EXPECT_EQ(scene.manager.graphs.Tail(), older);
    // This is the second graph of the scene, so the 000 is no count of graphs, and names cannot be
    // relied on to tell them apart.
    EXPECT_STREQ(newer->GetName(), "Graph_000");
    EXPECT_EQ(newer->GetSceneIndex(), 3);
    // The placeable walk goes through the scene's AI manager.
    g_levelEditor.currentSceneSlot = 3;
    EXPECT_EQ(graphs->CountObjects(nullptr), 2);
    EXPECT_EQ(graphs->NextObject(nullptr, nullptr), newer);
    EXPECT_EQ(graphs->NextObject(newer, nullptr), older);
    EXPECT_EQ(graphs->NextObject(older, nullptr), nullptr);

    // No level-editor scene, or one without an AI manager: nothing made.
    NavScene framework(-1);
    for (ObjectCreateArgs args : {ObjectCreateArgs{1, -1}, ObjectCreateArgs{1, 4},
                                  ObjectCreateArgs{1, 120}, ObjectCreateArgs{1, -7}})
        EXPECT_EQ(graphs->CreateObject(nullptr, 0, 0, nullptr, &args), nullptr) << args.sceneSlot;
    EXPECT_EQ(graphs->CreateObject(nullptr, 0, 0, nullptr, nullptr), nullptr);
    EXPECT_EQ(framework.manager.graphs.GetCount(), 0);

    // A graph whose scene lost its manager still leaves the list that holds
    // it when deleted.
    older->SetSceneIndex(5);
    graphs->DeleteObject(older, 0, nullptr, nullptr);
    EXPECT_EQ(scene.manager.graphs.GetCount(), 1);
    EXPECT_EQ(scene.manager.graphs.Head(), newer);
}

// The editor's graph delete leaves no locator or creature of the scene on a
// node of the graph, and no link of another graph leading into it.
TEST_F(EdGraphTest, DeletingAGraphClearsTheNodesItsLocatorsAndCreaturesStoodOn) {
    NavScene scene(0);
    ConvexGraphHelper* graphs = ConvexGraphHelper::Instance();
    ObjectCreateArgs args{1, 0};
    auto* kept = static_cast<ConvexGraph*>(graphs->CreateObject(nullptr, 0, 0, nullptr, &args));
    auto* gone = static_cast<ConvexGraph*>(graphs->CreateObject(nullptr, 0, 0, nullptr, &args));
    ASSERT_NE(kept, nullptr);
    ASSERT_NE(gone, nullptr);
    // The two nodes stand for the two outcomes: what refers to goes must be cleared, and what
    // refers to stays must be left as it is.
    ConvexNode* stays = GraphSquare(kept, 0, 0, 1);
    ConvexNode* goes = GraphSquare(gone, 5, 0, 1);
    auto* onGone = new AIConvexLocator(&args);
    auto* onKept = new AIConvexLocator(&args);
    auto* creature = new AIConvexCreature(&args);
    scene.manager.locators.InsertAfter(onGone, nullptr);
    scene.manager.locators.InsertAfter(onKept, nullptr);
    scene.manager.creatures.InsertAfter(creature, nullptr);
    onGone->graphNode = goes;
    // A locator keeps two node pointers, and both would dangle if the delete cleared only
    // graphNode.
    onGone->recordNode = goes;
    onKept->graphNode = stays;
    creature->graphNode = goes;
    // A link of the kept graph into the one that goes, and one within it.
    ConvexNode* beside = GraphSquare(kept, 1, 0, 1);
    // Both edges have the same end points and differ only in destination, so the delete has to
    // choose by the node an edge leads to, not by its place.
    ASSERT_NE(stays->CreateEdge(GraphPoint(1, 0, 0), GraphPoint(1, 0, 1), goes, 1.0f, 0), nullptr);
    ASSERT_NE(stays->CreateEdge(GraphPoint(1, 0, 0), GraphPoint(1, 0, 1), beside, 1.0f, 0),
              nullptr);
    graphs->DeleteObject(gone, 0, nullptr, nullptr);
    EXPECT_EQ(scene.manager.graphs.GetCount(), 1);
    ASSERT_EQ(stays->edges.GetCount(), 1);
    EXPECT_EQ(stays->edges.Head()->destination, beside);
    EXPECT_EQ(onGone->graphNode, nullptr);
    EXPECT_EQ(onGone->recordNode, nullptr);
    EXPECT_EQ(creature->graphNode, nullptr);
    EXPECT_EQ(onKept->graphNode, stays);
}

TEST_F(EdGraphTest, EndOfLoadDropsTheCurrentScenesEmptyGraphs) {
    // Needed for the class check at the end: the event's class is compared with the helper's
    // classInfo.
    RegisterGraphClasses();
    EdGraphFramework framework;
    NavEventLog recorder{true};
    framework.AddEventListener(&recorder);
    NavScene scene(0);
    NavScene elsewhere(1);
    ConvexGraphHelper* graphs = ConvexGraphHelper::Instance();
    ObjectCreateArgs at0{1, 0}, at1{1, 1};
    auto* kept = static_cast<ConvexGraph*>(graphs->CreateObject(nullptr, 0, 0, nullptr, &at0));
    auto* empty = static_cast<ConvexGraph*>(graphs->CreateObject(nullptr, 0, 0, nullptr, &at0));
    // Has no nodes either, so the current scene slot is all that saves it from the clean-up.
    auto* notCurrent =
        static_cast<ConvexGraph*>(graphs->CreateObject(nullptr, 0, 0, nullptr, &at1));
    ASSERT_TRUE(kept && empty && notCurrent);
    ASSERT_NE(GraphSquare(kept, 0, 0, 1), nullptr);
    g_levelEditor.currentSceneSlot = 0;
    // Leaves only what OnEndLoad itself causes in the log.
    recorder.heard.clear();
    // Takes no scene, hence the slot set above. In that scene it drops the graph without nodes and
    // keeps the one with a square.
    graphs->OnEndLoad();
    ASSERT_EQ(scene.manager.graphs.GetCount(), 1);
    EXPECT_EQ(scene.manager.graphs.Head(), kept);
    EXPECT_EQ(elsewhere.manager.graphs.GetCount(), 1);
    // The dropped graph is announced, so that listeners let go of it.
    ASSERT_EQ(recorder.heard.size(), 1u);
    EXPECT_EQ(recorder.heard[0].id, kFrameworkEventObjectDeleted);
    EXPECT_EQ(recorder.heard[0].object, empty);
    EXPECT_EQ(recorder.heard[0].classInfo, graphs->classInfo);
    framework.RemoveEventListener(&recorder);
}

// PickNode answers with the distance along the segment divided by 10000, PickGraph with a plain 0
// for a hit on one of its nodes, and both with kMiss otherwise.
TEST_F(EdGraphTest, PickingAnswersByTheSegmentCrossingANodesOutline) {
    ConvexGraph graph;
    ConvexNode* near = GraphSquare(&graph, 0, 0, 2);
    GraphSquare(&graph, 10, 0, 2);
    ConvexGraph none;
    // The largest finite float, so a real hit compares smaller when the nearest is sought.
    const float kMiss = 3.4028235e38f;
    const struct {
        const char* what;
        // The segment is an offset from the origin, not an end point: (1, 5, 1) with (0, -10, 0)
        // ends at y = -5, while (0, -4, 0) stops at y = 1, above the squares.
        VuVec origin, segment;
        // The answers expected for the near square alone and for the graph with both squares. A
        // ray onto the far square therefore misses the node but hits the graph.
        float node, graph;
    } rows[] = {
        {"straight down onto the near node", GraphPoint(1, 5, 1), GraphPoint(0, -10, 0, 0),
         5.0f / 10000.0f, 0.0f},
        {"down onto the far node", GraphPoint(11, 3, 1), GraphPoint(0, -10, 0, 0), kMiss, 0.0f},
        {"stopping short", GraphPoint(1, 5, 1), GraphPoint(0, -4, 0, 0), kMiss, kMiss},
        {"beside both", GraphPoint(5, 5, 1), GraphPoint(0, -10, 0, 0), kMiss, kMiss},
        {"slanting in", GraphPoint(-3, 4, 1), GraphPoint(8, -8, 0, 0), 5.656854f / 10000.0f, 0.0f},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        // The distance is in world units, not a fraction of the segment. Both hits lie halfway
        // along, but straight down gives 5, and the slanting ray reaches (1, 0, 1) after sqrt(4 *
        // 4 + 4 * 4) = 5.656854.
        const float node = ConvexNodeHelper::Instance()->PickNode(&r.origin, &r.segment, near);
        if (r.node == kMiss)
            EXPECT_EQ(node, kMiss);
        else
            EXPECT_NEAR(node, r.node, 1e-7f);
        EXPECT_EQ(ConvexGraphHelper::Instance()->PickGraph(&r.origin, &r.segment, &graph), r.graph);
        // A graph without nodes misses even on the rows where the other graph is hit.
        EXPECT_EQ(ConvexGraphHelper::Instance()->PickGraph(&r.origin, &r.segment, &none), kMiss);
    }
    // The first row's segment again, a known hit, so the misses below are due to the null objects.
    const VuVec o = GraphPoint(1, 5, 1), d = GraphPoint(0, -10, 0, 0);
    EXPECT_EQ(ConvexNodeHelper::Instance()->PickNode(&o, &d, nullptr), kMiss);
    EXPECT_EQ(ConvexGraphHelper::Instance()->PickGraph(&o, &d, nullptr), kMiss);
}

TEST_F(EdGraphTest, NavMeshesNeedTheirManager) {
    NavScene scene(0);
    NavScene elsewhere(1);
    NavScene framework(-1);
    NavMeshHelper* meshes = NavMeshHelper::Instance();
    ObjectCreateArgs args{1, 0};
    // The slot has a manager, but it must also be passed as the parent. The helper does not look
    // it up.
    EXPECT_EQ(meshes->CreateObject(nullptr, 0, 0, nullptr, &args), nullptr);
    // Only in the level-editor scene whose manager is given.
    for (int32_t slot : {-1, 1, 4, 120, 200, 300, -2}) {
        // Slots 1 and -1 have managers, but not the one passed as parent. The other slots have no
        // NavScene here.
        ObjectCreateArgs at{1, slot};
        EXPECT_EQ(meshes->CreateObject(&scene.manager, 0, 0, nullptr, &at), nullptr) << slot;
    }
    EXPECT_EQ(meshes->CreateObject(&scene.manager, 0, 0, nullptr, nullptr), nullptr);
    EXPECT_EQ(scene.manager.navMeshes.GetCount(), 0);
    auto* mesh = static_cast<NavMesh*>(meshes->CreateObject(&scene.manager, 0, 0, nullptr, &args));
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->manager, &scene.manager);
    // Creating the mesh also makes it the current one, and deleting it must clear that pointer
    // again.
    EXPECT_EQ(NavMesh::GetCurrent(), mesh);
    meshes->DeleteObject(mesh, 0, nullptr, nullptr);
    EXPECT_EQ(NavMesh::GetCurrent(), nullptr);
    EXPECT_EQ(scene.manager.navMeshes.GetCount(), 0);
}

// The manager's destructor gives back every block its lists' objects took.
TEST_F(EdGraphTest, TheManagerDeletesTheObjectsOfEveryList) {
    // Held by pointer so that the destructor can run in mid-test, while the pools are still there
    // to be checked.
    auto scene = std::make_unique<NavScene>(0);
    AIManager& m = scene->manager;
    ObjectCreateArgs args{1, 0};
    // Both locators come before the link, whose constructor takes them as destination and root.
    auto* root = new AIConvexLocator(&args);
    auto* destination = new AIConvexLocator(&args);
    m.locators.InsertAfter(root, nullptr);
    m.locators.InsertAfter(destination, nullptr);
    m.locatorLinks.InsertAfter(new AIConvexLocatorLink(&args, destination, root, 1.0f, nullptr),
                               nullptr);
    m.locatorSets.InsertAfter(new AIConvexLocatorSet(&args), nullptr);
    m.creatures.InsertAfter(new AIConvexCreature(&args), nullptr);
    m.areas.InsertAfter(new AIConvexArea(&args), nullptr);
    m.doors.InsertAfter(new AIConvexDoor(&args), nullptr);
    m.groupers.InsertAfter(new Grouper(&args), nullptr);
    auto* outline = new CustomConvexNode(&args);
    // The vertex is an object of its own, so the outline has something to give back besides
    // itself.
    ASSERT_NE(outline->AddVertex(GraphPoint(1, 0, 1)), nullptr);
    m.customNodes.InsertAfter(outline, nullptr);
    ConvexGraph* graph = new ConvexGraph;
    m.graphs.InsertAfter(graph, nullptr);
    ConvexNode* a = GraphSquare(graph, 0, 0, 1);
    ConvexNode* b = GraphSquare(graph, 1, 0, 1);
    auto* group = new Game_ConvexEdgePtrList;
    // The group refers to an edge that node a owns, so the manager's destructor meets a group and
    // a graph that share an edge.
    ASSERT_TRUE(group->AddEdge(a->LinkTo(b, 1.0f)));
    m.edgeGroups.InsertAfter(group, nullptr);
    // Unlike the objects above, the mesh enters the manager's list through its own creation, as
    // the count on the next line shows.
    ASSERT_NE(NavMeshHelper::Instance()->CreateObject(&m, 0, 0, nullptr, &args), nullptr);
    EXPECT_EQ(m.navMeshes.GetCount(), 1);
    scene.reset();
    EXPECT_EQ(NavMesh::GetCurrent(), nullptr);
    // A list the destructor passed over would leave its blocks out and fail here. The registry's
    // strings are kept in a separate pool and checked apart.
    EXPECT_TRUE(pools.nav.AllReturned());
    EXPECT_TRUE(classes.registry.strings.pool.AllReturned());
}

// A deleted edge leaves every edge group of its scene's manager.
TEST_F(EdGraphTest, DeletedEdgesLeaveTheManagersEdgeGroups) {
    NavScene scene(0);
    ConvexGraph graph;
    // The graph is not in the manager's list. Its scene index alone ties it to the manager whose
    // groups must be cleaned.
    graph.SetSceneIndex(0);
    ConvexNode* a = GraphSquare(&graph, 0, 0, 1);
    ConvexNode* b = GraphSquare(&graph, 1, 0, 1);
    ConvexNode* c = GraphSquare(&graph, 0, 1, 1);
    ConvexEdge* ab = a->LinkTo(b, 1.0f);
    ConvexEdge* ac = a->LinkTo(c, 1.0f);
    auto* first = new Game_ConvexEdgePtrList;
    auto* second = new AutoEdgeGroup;
    scene.manager.edgeGroups.InsertAfter(first, nullptr);
    scene.manager.edgeGroups.InsertAfter(second, nullptr);
    // ab goes into the first group twice, so dropping just its first entry would not be enough:
    // the count must fall from 3 to 1, leaving ac.
    ASSERT_TRUE(first->AddEdge(ab) && first->AddEdge(ac) && first->AddEdge(ab));
    ASSERT_TRUE(second->AddEdge(ab));
    // ab belongs to a but leads into b, so removing b deletes an edge of another node, and the
    // groups must hear of that too.
    graph.RemoveNode(b);
    EXPECT_FALSE(first->HasEdge(ab));
    EXPECT_FALSE(second->HasEdge(ab));
    EXPECT_EQ(first->GetCount(), 1);
    // Walks the entries that are left and writes to their edges. A stale entry for ab would make
    // it write to a deleted edge.
    first->SetEdgeFlags(1);
    EXPECT_EQ(ac->flags & 1u, 1u);
    // The second way for an edge to go, deleted by its own node, has to reach the groups as well.
    a->DeleteEdge(ac);
    EXPECT_EQ(first->GetCount(), 0);
}

// The manager's nav meshes and graphs are announced as it deletes them.
TEST_F(EdGraphTest, TheManagerAnnouncesTheGraphsAndNavMeshesItDeletes) {
    RegisterGraphClasses();
    // RegisterGraphClasses leaves out the nav mesh. Unregistered, it would have no class record to
    // compare below.
    ASSERT_NE(NavMeshHelper::Instance()->Register(), nullptr);
    EdGraphFramework framework;
    NavEventLog recorder{true};
    framework.AddEventListener(&recorder);
    // Made after the listener is attached and destroyed by hand below, so the destructor's
    // announcements are heard.
    auto scene = std::make_unique<NavScene>(0);
    ObjectCreateArgs args{1, 0};
    void* graph = ConvexGraphHelper::Instance()->CreateObject(nullptr, 0, 0, nullptr, &args);
    void* mesh = NavMeshHelper::Instance()->CreateObject(&scene->manager, 0, 0, nullptr, &args);
    ASSERT_TRUE(graph && mesh);
    scene.reset();
    // Done before the fatal check, which would otherwise return with the recorder still attached.
    framework.RemoveEventListener(&recorder);
    // Two deletions and nothing else: objects made by calling a helper directly are not announced,
    // unlike those made through the registry.
    ASSERT_EQ(recorder.heard.size(), 2u);
    const NavEventLog::Heard expected[] = {
        // The graphs go early, the nav meshes late.
        {kFrameworkEventObjectDeleted, graph, ConvexGraphHelper::Instance()->classInfo, nullptr, 0},
        {kFrameworkEventObjectDeleted, mesh, NavMeshHelper::Instance()->classInfo, nullptr, 0},
    };
    for (int32_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(recorder.heard[i].id, expected[i].id);
        EXPECT_EQ(recorder.heard[i].object, expected[i].object);
        EXPECT_EQ(recorder.heard[i].classInfo, expected[i].classInfo);
        // Keeps the class comparison from passing on two nulls.
        EXPECT_NE(expected[i].classInfo, nullptr);
    }
}

// A framework going away takes the AI pool setting with it when it was its
// own pool, and leaves any other pool alone.
TEST_F(EdGraphTest, TheFrameworkLetsGoOfTheAIPoolItSet) {
    MemoryManager* const testPool = g_aiNavPool;
    {
        EdGraphFramework framework;
        // Stands in for a framework that set its own pool. The destructor at the end of the scope
        // must then reset the pointer to null, as the pool dies with it.
        g_aiNavPool = &framework.pool;
    }
    EXPECT_EQ(g_aiNavPool, nullptr);
    // Sets up the second case, a pool that is not the framework's, and gives the rest of the test
    // its pool back.
    g_aiNavPool = testPool;
    { EdGraphFramework framework; }
    EXPECT_EQ(g_aiNavPool, testPool);
}

TEST_F(EdGraphTest, TheSceneHoldsItsAIManagerAsObjectManagerTwo) {
    EXPECT_EQ(AIManager::ForScene(0), nullptr);
    {
        NavScene scene(0);
        // The three look-ups, by kind, by accessor and by scene slot, must lead to the same
        // manager.
        EXPECT_EQ(scene.things.GetObjectManager(kEdPlaceableKindAI), &scene.manager);
        EXPECT_EQ(scene.things.GetAIManager(), &scene.manager);
        EXPECT_EQ(AIManager::ForScene(0), &scene.manager);
        EXPECT_STREQ(scene.manager.GetName(), "AI Manager");
        // The manager answers the object interface without making or counting anything itself.
        // Objects come from the helpers of their classes.
        EXPECT_EQ(scene.manager.CreateObject(nullptr, 0, 0, nullptr, nullptr), nullptr);
        EXPECT_EQ(scene.manager.CountObjects(nullptr), 0);
        EXPECT_EQ(AIManager::ForScene(120), nullptr);
        EXPECT_EQ(AIManager::ForScene(-2), nullptr);
    }
    // The scene's end must also empty the slot, or later look-ups would return a destroyed
    // manager.
    EXPECT_EQ(AIManager::ForScene(0), nullptr);
    AIManager fresh;
    // A manager that no scene has taken is marked with -1, since 0 is a real slot.
    EXPECT_EQ(fresh.sceneIndex, -1);
}

}  // namespace
