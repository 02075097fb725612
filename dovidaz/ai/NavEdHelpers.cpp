/*
 * Connects the AI navigation types to the level editor's class registry through one static
 * interface object per type, which counts, walks, creates, deletes and registers its objects.
 * Edges hang on their node, nodes on their graph, and graphs and nav meshes on a scene's AI
 * manager. RegisterAIEditorClasses fills the class records, children before parents. After that
 * the graph code makes and deletes nodes and edges with ConvexGraph_NewNode, ConvexNode_NewEdge
 * and ConvexEdge_Delete, which go through the registry to the interfaces' CreateObject and
 * DeleteObject.
 */
#include "dovidaz/ai/NavEdHelpers.h"

#include "dovidaz/Editor/LevelEditor.h"
#include "dovidaz/ai/ConvexGraph.h"
#include "dovidaz/ai/LinkKinds.h"
#include "dovidaz/ai/NavEdCommon.h"
#include "dovidaz/ai/NavEdPlaces.h"
#include "dovidaz/ai/NavEdRefs.h"
#include "dovidaz/ai/NavKeeper.h"
#include "dovidaz/ai/Outlines.h"
#include "dovidaz/ai/PolyPlane.h"

namespace {

// constinit sets these up at compile time, so code that runs during the static initialisation of
// another source file can already take their addresses.
constinit ConvexEdgeHelper g_navEdHelpersEdges;
constinit ConvexLinkHelper g_navEdHelpersLinks;
constinit ConvexDynamicLinkHelper g_navEdHelpersDynamicLinks;
constinit ConvexNodeHelper g_navEdHelpersNodes;
constinit ConvexGraphHelper g_navEdHelpersGraphs;
constinit NavMeshHelper g_navEdHelpersNavMeshes;

// The largest finite float, so that a miss loses against the distance of any real hit when the
// smallest value is chosen.
constexpr float kNavEdHelpersNoPick = 3.4028235e38f;

// The edge interface of an edge kind; null for any other kind.
ConvexEdgeHelper* NavEdHelpers_edgeHelper(int32_t kind) {
    switch (kind) {
        case kConvexEdgePlain:
            return &g_navEdHelpersEdges;
        case kConvexEdgeLink:
            return &g_navEdHelpersLinks;
        case kConvexEdgeDynamicLink:
            return &g_navEdHelpersDynamicLinks;
        default:
            return nullptr;
    }
}

// The outline crossing of origin + segment through a static node; false for
// dynamic nodes and outlines of fewer than three points.
bool NavEdHelpers_crossing(const VuVec* origin, const VuVec* segment, const ConvexNode* node,
                           VuVec* hit) {
    // Both vectors are tested here because the call below dereferences them. The hit may be read
    // only after a true result.
    if (!origin || !segment || !node || node->kind != kConvexNodeStatic)
        return false;
    return ConvexNode::IntersectSegmentFan(node->vertices, node->vertexCount, *origin, *segment,
                                           hit);
}

}  // namespace

ConvexEdgeHelper* ConvexEdgeHelper::Instance() { return &g_navEdHelpersEdges; }
ConvexLinkHelper* ConvexLinkHelper::Instance() { return &g_navEdHelpersLinks; }
ConvexDynamicLinkHelper* ConvexDynamicLinkHelper::Instance() { return &g_navEdHelpersDynamicLinks; }
ConvexNodeHelper* ConvexNodeHelper::Instance() { return &g_navEdHelpersNodes; }
ConvexGraphHelper* ConvexGraphHelper::Instance() { return &g_navEdHelpersGraphs; }
NavMeshHelper* NavMeshHelper::Instance() { return &g_navEdHelpersNavMeshes; }

// ---------------------------------------------------------------------------
// Edges

int32_t ConvexEdgeHelper::CountObjects(void* node) {
    // One edge list holds all three kinds, so each interface counts only its own. A node with
    // plain, link, plain gives 2 from the plain interface and 1 from the link interface.
    int32_t n = 0;
    if (node)
        for (ConvexEdge* e = static_cast<ConvexNode*>(node)->edges.Head(); e; e = e->Next())
            n += e->kind == edgeKind;
    return n;
}

void* ConvexEdgeHelper::NextObject(void* previous, void* node) {
    if (!node)
        return nullptr;
    // The walk resumes behind the edge returned last, so that edge must still be in the list:
    // whoever deletes while walking has to fetch the next edge first.
    ConvexEdge* e = previous ? static_cast<ConvexEdge*>(previous)->Next()
                             : static_cast<ConvexNode*>(node)->edges.Head();
    // Edges of the other kinds are stepped over, which keeps the walk in step with CountObjects.
    // Null ends it.
    while (e && e->kind != edgeKind)
        e = e->Next();
    return e;
}

void* ConvexEdgeHelper::CreateObject(void*, int32_t, uint32_t, void* parent, ObjectCreateArgs*) {
    auto* node = static_cast<ConvexNode*>(parent);
    if (!node)
        return nullptr;
    // The three edge interfaces share this method and differ by edgeKind. The new object leaves as
    // a plain void pointer and ConvexNode_NewEdge casts it back to ConvexEdge, so ConvexEdge must
    // stay at the start of the link classes.
    switch (edgeKind) {
        case kConvexEdgeLink:
            return new ConvexLink(node);
        case kConvexEdgeDynamicLink:
            return new ConvexDynamicLink(node);
        default:
            return new ConvexEdge(node);
    }
}

int32_t ConvexEdgeHelper::DeleteObject(void* object, uint32_t, void*, ObjectCreateArgs*) {
    delete static_cast<ConvexEdge*>(object);  // leaves its node's edge list
    return 0;
}

intptr_t ConvexEdgeHelper::GetObjectKind(void* object) {
    // The kind is the owning node's address, so edges of one node give equal values and edges of
    // different nodes differ.
    return object ? reinterpret_cast<intptr_t>(static_cast<ConvexEdge*>(object)->owner) : 0;
}

EdClassInfo* ConvexEdgeHelper::Register() {
    EdClassInfo* c =
        g_edClassRegistry.RegisterClass("ConvexEdge", this, 0x08020020u, nullptr, nullptr);
    if (c)
        ConvexEdge_AddProperties(c);
    return c;
}

EdClassInfo* ConvexLinkHelper::Register() {
    EdClassInfo* c =
        g_edClassRegistry.RegisterClass("ConvexLink", this, 0x08020020u, nullptr, nullptr);
    if (c)
        ConvexLink_AddProperties(c);
    return c;
}

EdClassInfo* ConvexDynamicLinkHelper::Register() {
    EdClassInfo* c =
        g_edClassRegistry.RegisterClass("ConvexDynamicLink", this, 0x18020020u, nullptr, nullptr);
    if (c)
        ConvexDynamicLink_AddProperties(c);
    return c;
}

// ---------------------------------------------------------------------------
// Nodes

int32_t ConvexNodeHelper::CountObjects(void* graph) {
    return graph ? static_cast<ConvexGraph*>(graph)->NodeCount() : 0;
}

void* ConvexNodeHelper::NextObject(void* previous, void* graph) {
    if (!graph)
        return nullptr;
    // The graph serves only the first step; later steps follow the links of the previous node,
    // which must still be in the list.
    return previous ? static_cast<ConvexNode*>(previous)->Next()
                    : static_cast<ConvexGraph*>(graph)->FirstNode();
}

void* ConvexNodeHelper::CreateObject(void*, int32_t, uint32_t, void* parent, ObjectCreateArgs*) {
    auto* graph = static_cast<ConvexGraph*>(parent);
    if (!graph)
        return nullptr;
    ConvexNode* node = new ConvexNode(graph);
    // Unlike an edge, a node is put into its parent's list here, at the end. A failed allocation
    // leaves the graph as it was.
    if (node)
        graph->AppendNode(node);
    return node;
}

int32_t ConvexNodeHelper::DeleteObject(void* object, uint32_t, void*, ObjectCreateArgs*) {
    auto* node = static_cast<ConvexNode*>(object);
    // The graph pointer alone is not enough: a node can name a graph without being in its list, so
    // membership is checked before RemoveNode.
    if (node && node->graph && node->graph->HasNode(node))
        node->graph->RemoveNode(node);
    else
        delete node;  // in no graph's list: nothing to unlink
    return 0;
}

intptr_t ConvexNodeHelper::GetObjectKind(void* object) {
    return object ? reinterpret_cast<intptr_t>(static_cast<ConvexNode*>(object)->graph) : 0;
}

float ConvexNodeHelper::PickNode(const VuVec* origin, const VuVec* segment, ConvexNode* node) {
    VuVec hit;
    if (!NavEdHelpers_crossing(origin, segment, node, &hit))
        return kNavEdHelpersNoPick;
    // Length from the origin to the hit, scaled down by 10000. An origin of (0, 0, 0) and a hit at
    // (300, 0, 400) are 500 apart and give 0.05.
    const float dx = hit.x - origin->x, dy = hit.y - origin->y, dz = hit.z - origin->z;
    return VuSqrt(dx * dx + dy * dy + dz * dz) / 10000.0f;
}

EdClassInfo* ConvexNodeHelper::Register() {
    EdClassInfo* c =
        g_edClassRegistry.RegisterClass("ConvexNode", this, 0x08020020u, nullptr, nullptr);
    if (!c)
        return nullptr;
    ConvexNode_AddProperties(c);
    // The child records are read from the edge interfaces' classInfo, so those three must have
    // been registered before the nodes.
    c->AddObject(g_navEdHelpersEdges.classInfo, "Edges");
    c->AddObject(g_navEdHelpersLinks.classInfo, "Links");
    c->AddObject(g_navEdHelpersDynamicLinks.classInfo, "Dynamic Links");
    return c;
}

// ---------------------------------------------------------------------------
// Graphs

void* ConvexGraphHelper::CreateObject(void*, int32_t, uint32_t, void*, ObjectCreateArgs* args) {
    AIManager* manager = NavEd_CreationManager(args);
    if (!manager)
        return nullptr;  // no level-editor scene with an AI manager
    ConvexGraph* graph = new ConvexGraph;
    if (!graph)
        return nullptr;
    // NavEd_Holder looks in the object's own scene first, so the slot has to match the manager
    // whose list takes the graph.
    graph->SetSceneIndex(args->sceneSlot);
    graph->SetName("Graph_000");
    // The graph goes in front of the current head, so a walk with NextInScene meets the newest
    // graph first.
    manager->graphs.InsertBefore(graph, manager->graphs.Head());
    return graph;
}

int32_t ConvexGraphHelper::DeleteObject(void* object, uint32_t, void*, ObjectCreateArgs*) {
    auto* graph = static_cast<ConvexGraph*>(object);
    if (!graph)
        return 0;
    // Through the holding manager, so that its locators and creatures forget
    // the graph's nodes.
    if (AIManager* manager = NavEd_Holder(graph, &AIManager::graphs)) {
        manager->RemoveGraph(graph);
        return 0;
    }
    // Reached only when no manager's list holds the graph, as after its scene lost its manager.
    delete graph;
    return 0;
}

int32_t ConvexGraphHelper::CountInScene(EdPlaceableManager* manager, void*) {
    return static_cast<AIManager*>(manager)->graphs.GetCount();
}

void* ConvexGraphHelper::NextInScene(EdPlaceableManager* manager, void* previous, void*) {
    return NavEd_Next(static_cast<AIManager*>(manager)->graphs,
                      static_cast<ConvexGraph*>(previous));
}

void ConvexGraphHelper::OnEndLoad() {
    AIManager* manager = AIManager::ForScene(g_levelEditor.currentSceneSlot);
    if (!manager)
        return;
    for (ConvexGraph* g = manager->graphs.Head(); g;) {
        // The successor is taken before the deletion, because g may no longer be read afterwards.
        ConvexGraph* following = g->Next();
        // Through the registry, so that the deletion is announced.
        if (g->NodeCount() == 0)
            g_edClassRegistry.DeleteObject(this, g, nullptr, 0, 0, nullptr);
        g = following;
    }
}

float ConvexGraphHelper::PickGraph(const VuVec* origin, const VuVec* segment, ConvexGraph* graph) {
    // Any crossed node is enough, and the answer is 0 and not a distance. A hit graph therefore
    // never ranks behind a node picked by PickNode.
    if (graph)
        for (ConvexNode* n = graph->FirstNode(); n; n = n->Next())
            if (VuVec hit; NavEdHelpers_crossing(origin, segment, n, &hit))
                return 0.0f;
    return kNavEdHelpersNoPick;
}

EdClassInfo* ConvexGraphHelper::Register() {
    EdClassInfo* c = g_edClassRegistry.RegisterClass("ConvexGraph", this, 0x08000020u, "ai_graph",
                                                     kNavEdCategory);
    if (c) {
        ConvexGraph_AddProperties(c);
        c->AddObject(g_navEdHelpersNodes.classInfo, "Nodes");
    }
    return c;
}

// ---------------------------------------------------------------------------
// Nav meshes

void* NavMeshHelper::CreateObject(void* templ, int32_t, uint32_t, void*, ObjectCreateArgs* args) {
    // Only into the manager of the level-editor scene the record names.
    if (!templ || NavEd_CreationManager(args) != templ)
        return nullptr;
    // Here templ carries the AI manager. It is tested for null on its own because
    // NavEd_CreationManager also returns null for a bad record, and two nulls would compare equal.
    // Past the test, args is known to be set as well.
    return new NavMesh(args, static_cast<AIManager*>(templ));
}

int32_t NavMeshHelper::DeleteObject(void* object, uint32_t, void*, ObjectCreateArgs*) {
    auto* mesh = static_cast<NavMesh*>(object);
    if (!mesh)
        return 0;
    // Unlinking comes before the delete, since it reads the mesh's scene index and the list must
    // not keep a pointer to freed memory. A mesh in no list is simply deleted.
    NavEd_Unlink(mesh, &AIManager::navMeshes);
    delete mesh;
    return 0;
}

int32_t NavMeshHelper::CountInScene(EdPlaceableManager* manager, void*) {
    return static_cast<AIManager*>(manager)->navMeshes.GetCount();
}

void* NavMeshHelper::NextInScene(EdPlaceableManager* manager, void* previous, void*) {
    return NavEd_Next(static_cast<AIManager*>(manager)->navMeshes, static_cast<NavMesh*>(previous));
}

EdClassInfo* NavMeshHelper::Register() {
    return g_edClassRegistry.RegisterClass("NavMesh", this, 0x18000020u, nullptr, kNavEdCategory);
}

// ---------------------------------------------------------------------------
// The graph code's creations and deletions

ObjectCreateArgs NavEdHelpers_CreateArgs() {
    // Built anew for each call, so the record names the scene that is current at that moment.
    return ObjectCreateArgs{1, g_levelEditor.currentSceneSlot, nullptr};
}

ConvexNode* ConvexGraph_NewNode(ConvexGraph* graph) {
    ObjectCreateArgs args = NavEdHelpers_CreateArgs();
    // The graph travels as the parent, and ConvexNodeHelper::CreateObject appends the node to it.
    // With these flags the registry announces nothing; that is left until the caller has set the
    // node's fields.
    return static_cast<ConvexNode*>(
        g_edClassRegistry.CreateObject(&g_navEdHelpersNodes, nullptr, 0, 0,
                                       kEdCreateNoAnnounce | kEdCreateAnnounced, graph, &args));
}

ConvexEdge* ConvexNode_NewEdge(ConvexNode* node, int32_t kind) {
    // The kind selects the interface, whose edgeKind then selects the class to construct. An
    // unknown kind makes nothing and gives null.
    ConvexEdgeHelper* helper = NavEdHelpers_edgeHelper(kind);
    if (!helper)
        return nullptr;
    ObjectCreateArgs args = NavEdHelpers_CreateArgs();
    return static_cast<ConvexEdge*>(g_edClassRegistry.CreateObject(
        helper, nullptr, 0, 0, kEdCreateNoAnnounce | kEdCreateAnnounced, node, &args));
}

void ConvexEdge_Delete(ConvexEdge* edge) {
    // The edge's own kind finds the interface that made it. A null edge or one of an unknown kind
    // is left untouched.
    ConvexEdgeHelper* helper = edge ? NavEdHelpers_edgeHelper(edge->kind) : nullptr;
    if (!helper)
        return;
    ObjectCreateArgs args = NavEdHelpers_CreateArgs();
    // The owner is read as an argument, before the call begins, while the edge still exists.
    g_edClassRegistry.DeleteObject(helper, edge, &args, 0, 0, edge->owner);
}

// ---------------------------------------------------------------------------
// Registration

bool RegisterAIEditorClasses(MemoryManager* memory) {
    // A null argument keeps the pool set earlier.
    if (memory)
        g_aiNavPool = memory;
    AIRoute_RegisterLinkFlags();
    // In the classes' fixed order; component classes come before their
    // parents, which take them by record. A refused class does not stop the
    // others.
    EdClassInfo* records[] = {
        AIConvexLocatorHelper::Instance()->Register(),
        g_navEdHelpersEdges.Register(),
        g_navEdHelpersLinks.Register(),
        g_navEdHelpersDynamicLinks.Register(),
        g_navEdHelpersNodes.Register(),
        g_navEdHelpersGraphs.Register(),
        GrouperHelper::Instance()->Register(),
        CustomConvexNodeHelper::Instance()->Register(),
        AIConvexAreaHelper::Instance()->Register(),
        AIConvexCreatureHelper::Instance()->Register(),
        AIConvexLocatorLinkHelper::Instance()->Register(),
        AIConvexLocatorSetHelper::Instance()->Register(),
        AIConvexDoorHelper::Instance()->Register(),
        g_navEdHelpersNavMeshes.Register(),
    };
    bool registered = true;
    // All the Register calls have already run, in order, while the array was filled. The short
    // circuit here skips only tests, and a single null record makes the result false.
    for (EdClassInfo* r : records)
        registered = registered && r;
    return registered;
}

void NavEdHelpersResetForTests() {
    EdClassInterface* helpers[] = {&g_navEdHelpersEdges,        &g_navEdHelpersLinks,
                                   &g_navEdHelpersDynamicLinks, &g_navEdHelpersNodes,
                                   &g_navEdHelpersGraphs,       &g_navEdHelpersNavMeshes};
    // Clears only the six interfaces defined here; those reached through Instance() in the
    // registration keep their records.
    for (EdClassInterface* h : helpers)
        h->classInfo = nullptr;
}
