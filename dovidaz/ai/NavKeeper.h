// The level's AI manager as far as the navigation graph needs it yet: the
// list of its graphs, its physics world and the node lookups along segments.
//
// Each manager serves one scene slot (-1 the framework's own scene); a graph
// finds the manager of its scene through AIManager::ForScene.
#pragma once

#include "davade/qocore/qolist.h"
#include "davade/qocore/qolisttemplate.h"
#include "dovidaz/Maths/vuvec.h"

#include <cstdint>

class ConvexDynamicNode;
class ConvexGraph;
class ConvexNode;
class ConvexNodeOwner;
class PholmWorld;

class AIManager {
public:
    // Serves the scene slot (-1 to 119); a slot keeps the latest manager.
    explicit AIManager(int32_t scene = -1);
    // Deletes the graphs; the slot forgets the manager.
    ~AIManager();
    AIManager(const AIManager&) = delete;
    AIManager& operator=(const AIManager&) = delete;

    // The manager of a scene slot; null when there is none.
    static AIManager* ForScene(int32_t scene);

    // At the tail of the graph list.
    void AddGraph(ConvexGraph* graph);
    // Unlinks and deletes the graph when it is listed here; any other graph
    // is left alone.
    void RemoveGraph(ConvexGraph* graph);
    PholmWorld* GetPhysicsWorld() const { return physicsWorld; }

    // The nearest node hit by the segment from the point along the vector,
    // over every graph; null when none.
    ConvexNode* FindNodeAlong(const VuVec& point, const VuVec& vector);
    // FindNodeAlong from 0.1 above the point, straight down by the vector's
    // vertical part less 0.1.
    ConvexNode* FindNodeBelow(const VuVec& point, const VuVec& down);
    // Global numbers over all graphs, indices per graph, each graph's search
    // sized for its edges + 2.
    void NumberEdges();
    // ConvexEdge::ComputeClearance on every edge of every graph.
    void ComputeAllClearances();
    // Poly_CleanRing on every static node of every graph (or of the list).
    void CleanVertexRings(const CMList<ConvexNode*>* nodes = nullptr);
    // The dynamic node carried by the object, a new one in the first graph
    // when there is none; null without a graph or memory.
    ConvexDynamicNode* GetDynamicNodeFor(ConvexNodeOwner* object);

    CSListHeader<ConvexGraph> graphs;
    PholmWorld* physicsWorld = nullptr;  // null: none
    int32_t sceneIndex = -1;
};

// Forgets every scene's manager.
void AIManagerResetForTests();
