// The level's AI manager: the lists of the navigation objects of one scene,
// its physics world and the node lookups along segments.
//
// A scene's thing manager holds its AI manager as its object manager of kind
// 2; AIManager::ForScene finds it through the level editor's scene table.
// The editor objects are made and deleted through their class interfaces,
// never by the manager's own object-manager operations.
#pragma once

#include "davade/qocore/qolist.h"
#include "davade/qocore/qolisttemplate.h"
#include "dovidaz/Editor/EdPlaceable.h"
#include "dovidaz/Maths/vuvec.h"

#include <cstdint>

class AIConvexArea;
class AIConvexCreature;
class AIConvexDoor;
class AIConvexLocator;
class AIConvexLocatorLink;
class AIConvexLocatorSet;
class ConvexDynamicNode;
class ConvexGraph;
class ConvexNode;
class ConvexNodeOwner;
class CustomConvexNode;
class Game_ConvexEdgePtrList;
class Grouper;
class NavMesh;
class PholmWorld;

class AIManager : public EdPlaceableManager {
public:
    // Scene index -1 until the level's AI data names it.
    AIManager();
    // Clears the editor's current locator set when it is one of these, deletes
    // (announced) the links of other scenes that end at these locators, then
    // the objects of every list; nav meshes and graphs are announced.
    ~AIManager() override;
    AIManager(const AIManager&) = delete;
    AIManager& operator=(const AIManager&) = delete;

    const char* GetName() const override { return "AI Manager"; }
    // AI objects are made through their class interfaces: these do nothing.
    int32_t CountObjects(void*) override { return 0; }
    void* NextObject(void*, void*) override { return nullptr; }
    void* CreateObject(void*, int32_t, uint32_t, void*, ObjectCreateArgs*) override {
        return nullptr;
    }
    void DeleteObject(void*, uint32_t, void*, ObjectCreateArgs*) override {}

    // The AI manager of a scene slot's data record (-1 the framework's own
    // scene); null above 119, below -1 or without one.
    static AIManager* ForScene(int32_t scene);

    // Deletes every AI link of this manager whose root or destination is
    // the locator, each announced and deleted through the link interface.
    void DeleteLinksOfLocator(AIConvexLocator* locator);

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

    PholmWorld* physicsWorld = nullptr;  // null: none
    int32_t sceneIndex = -1;
    CSListHeader<ConvexGraph> graphs;
    CSListHeader<AIConvexLocator> locators;
    CSListHeader<AIConvexLocatorLink> locatorLinks;
    CSListHeader<AIConvexLocatorSet> locatorSets;
    CSListHeader<AIConvexCreature> creatures;
    CSListHeader<Grouper> groupers;
    CSListHeader<AIConvexArea> areas;
    CSListHeader<AIConvexDoor> doors;
    CSListHeader<Game_ConvexEdgePtrList> edgeGroups;
    CSListHeader<NavMesh> navMeshes;
    CSListHeader<CustomConvexNode> customNodes;
};
