// The class interfaces of the navigation graph's editable classes (graphs,
// nodes, plain edges, links, dynamic links) and of nav meshes, and the
// start-up registration of every AI editor class.
//
// Graphs and nav meshes live in the lists of each level-editor scene's AI
// manager (object manager 2). Nodes, edges and links are children: their
// interfaces walk the parent (graph or node) passed as the filter and give
// 0 / null without one. The three edge interfaces share a node's edge list
// and each counts and walks only the edges of its own kind.
//
// The graph code makes and deletes its nodes and edges through these
// interfaces (ConvexGraph_NewNode, ConvexNode_NewEdge, ConvexEdge_Delete):
// they work before registration too, with no class record.
#pragma once

#include "dovidaz/Editor/EdPlaceable.h"

#include <cstdint>

class AIManager;
class ConvexEdge;
class ConvexGraph;
class ConvexNode;
class EdClassInfo;
class MemoryManager;
struct VuVec;

// "ConvexEdge": edges of kind 0 of the node given as filter or parent.
class ConvexEdgeHelper : public EdClassInterface {
public:
    constexpr ConvexEdgeHelper() = default;
    static ConvexEdgeHelper* Instance();

    // The edges of the helper's kind in the node's edge list; 0 / null
    // without a node.
    int32_t CountObjects(void* node) override;
    void* NextObject(void* previous, void* node) override;
    // Null without a parent node or memory; the edge is appended to the
    // parent's edge list.
    void* CreateObject(void* templ, int32_t kind, uint32_t createFlags, void* parent,
                       ObjectCreateArgs* args) override;
    // Unlinks the edge from its node and deletes it.
    int32_t DeleteObject(void* object, uint32_t deleteFlags, void* parent,
                         ObjectCreateArgs* args) override;
    // The edge's own node.
    intptr_t GetObjectKind(void* object) override;
    // Registers the helper's class (no group, no category); null when the
    // registry refuses.
    virtual EdClassInfo* Register();

    int32_t EdgeKind() const { return edgeKind; }

protected:
    constexpr explicit ConvexEdgeHelper(int32_t kind) : edgeKind(kind) {}

private:
    int32_t edgeKind = 0;
};

// "ConvexLink": edges of kind 1; a new one is marked made at run time.
class ConvexLinkHelper : public ConvexEdgeHelper {
public:
    constexpr ConvexLinkHelper() : ConvexEdgeHelper(1) {}
    static ConvexLinkHelper* Instance();
    EdClassInfo* Register() override;
};

// "ConvexDynamicLink": edges of kind 2, never written to a stream.
class ConvexDynamicLinkHelper : public ConvexEdgeHelper {
public:
    constexpr ConvexDynamicLinkHelper() : ConvexEdgeHelper(2) {}
    static ConvexDynamicLinkHelper* Instance();
    EdClassInfo* Register() override;
};

// "ConvexNode": the nodes of the graph given as filter or parent.
class ConvexNodeHelper : public EdClassInterface {
public:
    constexpr ConvexNodeHelper() = default;
    static ConvexNodeHelper* Instance();

    int32_t CountObjects(void* graph) override;
    void* NextObject(void* previous, void* graph) override;
    // Null without a parent graph or memory; the node joins the tail of the
    // graph's node list.
    void* CreateObject(void* templ, int32_t kind, uint32_t createFlags, void* parent,
                       ObjectCreateArgs* args) override;
    // ConvexGraph::RemoveNode on the node's graph; a node of no graph is
    // only deleted.
    int32_t DeleteObject(void* object, uint32_t deleteFlags, void* parent,
                         ObjectCreateArgs* args) override;
    // The node's graph.
    intptr_t GetObjectKind(void* object) override;
    void SetObjectEnabled(void*, int32_t) override {}
    // The distance from the origin to where origin + segment crosses the
    // node's outline, divided by 10000; 3.4028235e38 when it does not.
    virtual float PickNode(const VuVec* origin, const VuVec* segment, ConvexNode* node);
    // Registers "ConvexNode" with its three edge components.
    EdClassInfo* Register();
};

// "ConvexGraph": the graphs of every scene's AI manager.
class ConvexGraphHelper : public EdPlaceableHelper {
public:
    constexpr ConvexGraphHelper() : EdPlaceableHelper(kEdPlaceableKindAI) {}
    static ConvexGraphHelper* Instance();

    // In the creation record's scene (0 to 119, with an AI manager): a
    // graph named "Graph_000" at the head of the manager's graph list; null
    // otherwise.
    void* CreateObject(void* templ, int32_t kind, uint32_t createFlags, void* parent,
                       ObjectCreateArgs* args) override;
    // Out of whichever scene manager's list holds it, then destroyed.
    int32_t DeleteObject(void* object, uint32_t deleteFlags, void* parent,
                         ObjectCreateArgs* args) override;
    int32_t CountInScene(EdPlaceableManager* manager, void* filter) override;
    void* NextInScene(EdPlaceableManager* manager, void* previous, void* filter) override;
    // The current scene's graphs without nodes are unlinked and destroyed.
    void OnEndLoad() override;
    void SetObjectEnabled(void*, int32_t) override {}
    // 0 when origin + segment crosses the outline of a node of the graph,
    // else 3.4028235e38.
    virtual float PickGraph(const VuVec* origin, const VuVec* segment, ConvexGraph* graph);
    virtual void Hook27(intptr_t) {}
    // Registers "ConvexGraph" ("ai_graph") with its component "Nodes".
    EdClassInfo* Register();
};

// "NavMesh": nav meshes, rebuilt at run time and never written.
class NavMeshHelper : public EdPlaceableHelper {
public:
    constexpr NavMeshHelper() : EdPlaceableHelper(kEdPlaceableKindAI) {}
    static NavMeshHelper* Instance();

    // The first argument is the AI manager the nav mesh joins, which must
    // be that of the level-editor scene (0 to 119) the record names; null
    // otherwise or without memory.
    void* CreateObject(void* templ, int32_t kind, uint32_t createFlags, void* parent,
                       ObjectCreateArgs* args) override;
    int32_t DeleteObject(void* object, uint32_t deleteFlags, void* parent,
                         ObjectCreateArgs* args) override;
    int32_t CountInScene(EdPlaceableManager* manager, void* filter) override;
    void* NextInScene(EdPlaceableManager* manager, void* previous, void* filter) override;
    EdClassInfo* Register();
};

// The creation record of graph objects: {1, the level editor's current
// scene slot}.
ObjectCreateArgs NavEdHelpers_CreateArgs();
// A node in the graph through the node interface (flags 6, unannounced);
// null when none can be had.
ConvexNode* ConvexGraph_NewNode(ConvexGraph* graph);
// An edge of the kind (0, 1 or 2) in the node through that kind's interface
// (flags 6, unannounced); null for another kind or when none can be had.
ConvexEdge* ConvexNode_NewEdge(ConvexNode* node, int32_t kind);
// Announces the edge's deletion (0x8003 with its class record and node) and
// deletes it through its kind's interface; edges of other kinds are left.
void ConvexEdge_Delete(ConvexEdge* edge);

// Makes memory the allocator of the AI objects (the current one is kept
// for null), registers the AI link kinds of the start-up and the AI editor
// classes in their fixed order; false when the registry refuses a class.
bool RegisterAIEditorClasses(MemoryManager* memory);

// The graph interfaces as before registration (no class records).
void NavEdHelpersResetForTests();
