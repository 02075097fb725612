// The level's AI manager: the owner of one scene's navigation data (graphs,
// locators and their links and sets, creatures, areas, doors, groupers,
// custom node outlines, nav meshes, routes, steering behaviours, creature
// movers and edge groups), its queries, the run-time objects it makes and
// removes, and its per-frame thing update.
//
// A level's thing manager holds its AI manager as its object manager of
// kind 2; AIManager::ForScene finds it through the level editor's scene
// table. Editor objects are made and deleted through their class interfaces
// (announced with framework events 0x8001 and 0x8003), never by the
// manager's own object-manager operations, which do nothing.
#pragma once

#include "davade/qocore/qolist.h"
#include "davade/qocore/qolistgrid.h"
#include "davade/qocore/qolisttemplate.h"
#include "dovidaz/Editor/EdPlaceable.h"
#include "dovidaz/Maths/vuvec.h"
#include "dovidaz/ai/NavRoutes.h"
#include "dovidaz/ai/NavSteer.h"

#include <cstdint>

class AIBehaviour;
class AIConvexArea;
class AIConvexCreature;
class AIConvexDoor;
class AIConvexLocator;
class AIConvexLocatorLink;
class AIConvexLocatorSet;
class AIMover;
struct AIBody;
struct AICreature;
class ConvexDynamicLink;
class ConvexDynamicNode;
class ConvexEdge;
class ConvexEdgePtrList;
class ConvexGraph;
class ConvexLink;
class ConvexNode;
class ConvexNodeOwner;
class CustomConvexNode;
class EdgeSaveList;
class Game_ConvexEdgePtrList;
class Grouper;
class NavMesh;
class PholmWorld;
struct AISys;

// Framework events of the AI manager.
enum : int32_t {
    kAIEventLocatorLinksStart = 0x101,  // 257: locator links are about to become graph links
    kAIEventLocatorLinksDone = 0x102,   // 258: the graph is linked
    kAIEventRuntimeNodes = 0x103,       // 259: listeners may add their run-time nodes
    kAIEventRouteReset = 0x8017,        // routes and node grids reset, level entry again
    kAIEventEnterAgain = 0x8018,        // level entry again
};

// RemoveRuntimeObjects bits.
enum : uint32_t {
    kAIRemoveLocatorLinks = 0x1,
    kAIRemoveAreas = 0x2,
    kAIRemoveNodes = 0x4,
};

// A penalty on an edge's cost until the manager's clock passes its expiry.
struct AIEdgePenalty : CSListLink<AIEdgePenalty> {
    ConvexEdge* edge = nullptr;
    float expiry = 0.0f;
    float extraCost = 0.0f;
};

// The grid over the locators of the set named "VecRespawn".
struct AIRespawnGrid {
    AIConvexLocatorSet* set = nullptr;
    QoListGrid<AIConvexLocator*> grid;
    VuVec boundsMin;
    VuVec boundsMax;
};

// Made from the framework pool, 16-byte aligned, like every framework thing.
class alignas(16) AIManager : public EdPlaceableManager {
public:
    FRAMEWORK_CLASS_ALLOCATION(AIManager, g_frameworkPool)

    // Every list empty, scene index -1, clock 0, zone display expiry -100.
    AIManager();
    // Takes everything down in a fixed order (see NavKeeper.cpp).
    ~AIManager() override;
    AIManager(const AIManager&) = delete;
    AIManager& operator=(const AIManager&) = delete;

    // ---- Thing ------------------------------------------------------------
    const char* GetName() const override { return "AI Manager"; }
    // 0x1002 relinks edge destinations by save index; 0x8017, 0x8018 and
    // 0x4002 run the level-entry set-up. 1 for any id.
    int OnEvent(int32_t eventId, FrameworkEventData* data) override;
    // Nothing while paused; else clock, penalties, path caches, stalled
    // searches, behaviours, edge groups and locators riding objects.
    void Update(int32_t phase, ThingUpdateData* data) override;
    void Render(int32_t, FrameworkEventData*) override {}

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
    // The manager of the level editor's current scene, null without one.
    static AIManager* Current();

    // ---- Queries (NavQueries.cpp) -------------------------------------------
    // The nearest node hit by the segment from the point along the vector,
    // over every graph; null when none.
    ConvexNode* FindNodeAlong(const VuVec& point, const VuVec& vector);
    // FindNodeAlong from 0.1 above the point, straight down by the vector's
    // vertical part less 0.1.
    ConvexNode* FindNodeBelow(const VuVec& point, const VuVec& down);
    // FindNodeBelow with the world down vector.
    ConvexNode* FindNodeBelowDefault(const VuVec& point);
    // The nearest static node whose zones share a bit with the mask (any for
    // 0) and lack 0x100; the nearest point on it through out (when given).
    ConvexNode* FindNearestNode(const VuVec& point, uint32_t mask, VuVec* out);
    ConvexDynamicNode* FindNodeByOwner(const ConvexNodeOwner* object) const;
    // The dynamic node carried by the object, a new one in the first graph
    // when there is none; null without a graph or memory.
    ConvexDynamicNode* GetDynamicNodeFor(ConvexNodeOwner* object);
    // The node a character stands on, probed through the host hooks: the
    // character's thing (what the hooks are asked about), its position and
    // whether its body stands on a platform.
    ConvexNode* FindNodeForCharacter(void* thing, const VuVec& position, bool onPlatform);
    // FindNodeForCharacter into *node and, when there is one, the position
    // projected onto it (from 0.02 above) into *graphPosition.
    void PlaceCharacterOnGraph(void* thing, const VuVec& position, bool onPlatform,
                               ConvexNode** node, VuVec* graphPosition);
    bool IsSearchOwner(const void* creature) const;
    // Editor pick over the current scene's graphs; 1 on a hit.
    int32_t PickNode(const VuVec& point, const VuVec& direction);
    // Appends matching edges (flags 0: any; data 0: any).
    void CollectEdges(ConvexEdgePtrList* list, uint32_t flags, uint32_t data);
    void CollectNodesByData(CMList<ConvexNode*>* list, uint32_t data);
    void FindEdgeGroupsHolding(CMList<Game_ConvexEdgePtrList*>* list, const ConvexEdge* edge);
    Game_ConvexEdgePtrList* FindEdgeGroupByName(const char* name) const;
    AIConvexLocator* GetLocatorByIndex(int32_t i) const;
    AIConvexLocatorSet* GetLocatorSetByIndex(int32_t i) const;
    AIConvexCreature* GetCreatureByIndex(int32_t i) const;
    AIConvexArea* GetAreaByIndex(int32_t i) const;
    int32_t IndexOfLocator(const AIConvexLocator* locator) const;
    int32_t IndexOfLocatorSet(const AIConvexLocatorSet* set) const;
    // "NULL:No Locator" for -1, else the 16-character name (null out of
    // range). The text lives until the next call.
    const char* GetLocatorNameByIndex(int32_t i) const;
    const char* GetLocatorSetNameByIndex(int32_t i) const;
    AIConvexLocator* FindLocatorBySaveId(int32_t id) const;
    AIConvexLocator* FindLocatorByName(const char* name, bool matchCase) const;
    AIConvexLocatorSet* FindLocatorSetByName(const char* name, bool matchCase) const;
    AIConvexLocatorLink* FindLocatorLink(const AIConvexLocator* root,
                                         const AIConvexLocator* destination, bool eitherWay) const;
    void FindLocatorLinks(CMList<AIConvexLocatorLink*>* list, const AIConvexLocator* a,
                          const AIConvexLocator* b, bool both) const;
    AIConvexLocator* FindRespawnLocator(const VuVec& point) const;
    int32_t CountObjects() const;
    // The physics world of the manager's level: its thing manager's physics
    // manager's, else physicsWorld.
    PholmWorld* GetPhysicsWorld() const;

    // ---- Run-time objects (NavMaking.cpp) -----------------------------------
    ConvexLink* AddDynamicLink(ConvexNode* from, ConvexNode* to, const VuVec& fromPoint,
                               const VuVec& toPoint, float fromRadius, float toRadius,
                               float fromHeight, float toHeight, uint32_t linkFlags, float cost,
                               uint32_t data, bool sweep);
    // A graph link from `from` into `to`, made through the link class in this
    // manager's scene with its ends, radii, heights, flags, cost and data
    // set, not yet announced (AnnounceGraphLink); null when the registry
    // gives none.
    ConvexLink* MakeGraphLink(ConvexNode* from, ConvexNode* to, const VuVec& fromPoint,
                              const VuVec& toPoint, float fromRadius, float toRadius,
                              float fromHeight, float toHeight, uint32_t linkFlags, float cost,
                              uint32_t data);
    // The 0x8001 announcement of a link from MakeGraphLink, in this
    // manager's scene.
    void AnnounceGraphLink(ConvexLink* link);
    ConvexDynamicLink* AddDynamicLinkFromObject(ConvexNode* node, const VuVec& point, bool attach,
                                                const VuVec& targetOffset, uint32_t linkFlags,
                                                uint32_t data);
    AIConvexLocator* AddLocator(const VuVec& position, float radius, float height, uint32_t flags,
                                const char* name, uint32_t data);
    // The placement key of AddLocator.
    static uint32_t LocatorKey(const VuVec& position, float radius, float height);
    AIConvexArea* AddArea(const VuVec& position, const VuVec& size, uint8_t areaByte,
                          uint16_t value, const char* name, uint32_t data);
    AIConvexLocatorLink* AddLocatorLink(AIConvexLocator* root, AIConvexLocator* destination,
                                        uint32_t capabilityFlags, float cost, void* owner);
    ConvexNode* AddCustomNode(const CMList<VuVec*>& points, const char* name, uint32_t data);
    Game_ConvexEdgePtrList* NewEdgeGroup(bool automatic, uint32_t value);
    ConvexGraph* NewGraph();
    NavMesh* NewNavMesh();
    void SetLocatorCount(int32_t count);
    void SetLocatorSetCount(int32_t count);
    void SetCreatureCount(int32_t count);
    void SetAreaCount(int32_t count);
    void RemoveAllLocators();
    void RemoveAllLocatorSets();
    void RemoveAllCreatures();
    void RemoveAllAreas();
    void RemoveAllGraphs();
    void RemoveAllNavMeshes();
    void RemoveLocatorsByFlags(uint32_t mask);
    void RemoveLocatorLink(AIConvexLocatorLink* link);
    // Bits kAIRemoveLocatorLinks, kAIRemoveAreas, kAIRemoveNodes.
    void RemoveRuntimeObjects(uint32_t what);
    // Deletes every AI link of this manager whose root or destination is
    // the locator, each announced and deleted through the link interface.
    void DeleteLinksOfLocator(AIConvexLocator* locator);
    // At the tail of the graph list (graphs made outside the registry).
    void AddGraph(ConvexGraph* graph);
    // Unlinks and deletes the graph when it is listed here; any other graph
    // is left alone. Nothing is announced.
    void RemoveGraph(ConvexGraph* graph);

    // ---- Level operations ---------------------------------------------------
    // NavKeeper.cpp
    int32_t EnterLevel();
    AIRoute* NewRoute();
    AIMover* NewMover();
    // Frees the mover the pointer holds (out of the list) and nulls the pointer.
    void FreeMover(AIMover** mover);

    // NavSteer.cpp
    // The creature's behaviour becomes one of the kind (kept when it already
    // has that kind; the old one unlisted and destroyed); null for another
    // kind or without memory.
    AIBehaviour* SetBehaviour(AICreature* creature, int32_t kind);
    // The same without a creature: the given behaviour when it has the kind,
    // else a new one listed (the given one unlisted and destroyed).
    AIBehaviour* ReplaceBehaviour(AIBehaviour* behaviour, int32_t kind);
    void SetWanderParameters(AICreature* creature, float legLength, float pauseEvery,
                             float pauseJitter, float pauseLength, float pauseLengthJitter);
    void SetWanderAvoidance(AICreature* creature, float avoidRadius, int32_t avoidMode);
    // One steering update of the creature: its behaviour, or its route's
    // goal following, then its mover when it moves.
    void SteerCreature(AICreature* creature, AIBody* body);

    // NavKeeper.cpp
    void AddEdgePenalty(ConvexEdge* edge, float seconds, float extraCost);
    void ShowCreatureZones(uint32_t zoneWord);
    // Throws the nav meshes and graphs away and builds a graph from the
    // level's tile map. Milliseconds the rebuild took (engine timer).
    float RebuildNavMesh();
    // ConvexEdge::ComputeClearance on every edge of every graph.
    void ComputeClearances();
    // Poly_CleanRing on every static node of every graph (or of the list).
    void CleanVertexRings(const CMList<ConvexNode*>* nodes = nullptr);
    // Global numbers over all graphs, indices per graph, each graph's search
    // sized for its edges + 2.
    void NumberEdges();

    // NavBuild.cpp
    void FinaliseGraph(ConvexGraph* graph);
    void RelocateAll();
    // Every locator that follows the owner stops following it (the locator
    // keeps the place it last took), and every dynamic node it carries loses
    // it and turns inactive.
    void ForgetMovingOwner(const ConvexNodeOwner* owner);
    void BuildEdgeGroups();
    void RebuildRuntimeNodes();
    void AddLocatorNodes();
    void BuildCustomNodeAreas();
    void LinkNodes(const CMList<ConvexNode*>& nodes);
    void BuildLocatorLinks();
    // Sends a graph-building event to the level's listeners with this
    // manager as payload.
    void SendLevelEvent(int32_t eventId);

    // DoorSplit.cpp
    void RebuildDoorCuts();
    // The edge save list emptied (when there is one) and forgotten
    // (AIQueries.cpp).
    void DropEdgeSaveList();

    // ---- Fields, in the order of the record ---------------------------------
    AISys* aiSystem = nullptr;
    int32_t sceneIndex = -1;
    float clock = 0.0f;
    EdgeSaveList* edgeSaveList = nullptr;  // only while door cuts are rebuilt
    CMList<ConvexNode*> runtimeNodes;
    uint8_t gameDataFlag = 0;
    ConvexNode* pickedNode = nullptr;
    VuVec pickedPoint;
    float zoneDisplayExpiry = -100.0f;
    uint32_t zoneDisplayWord = 0;
    int32_t initialised = 0;
    AIPathCache pathCache;
    AIRespawnGrid* respawnGrid = nullptr;
    CSListHeader<ConvexGraph> graphs;
    CSListHeader<AIConvexLocator> locators;
    CSListHeader<AIConvexLocatorLink> locatorLinks;
    CSListHeader<AIConvexLocatorSet> locatorSets;
    CSListHeader<AIConvexCreature> creatures;
    CSListHeader<AIRoute> routes;
    CMList<AIMover*> movers;
    CSListHeader<AIEdgePenalty> edgePenalties;
    CSListHeader<Grouper> groupers;
    CSListHeader<AIConvexArea> areas;
    CSListHeader<AIConvexDoor> doors;
    CSListHeader<Game_ConvexEdgePtrList> edgeGroups;
    CSListHeader<NavMesh> navMeshes;
    CSListHeader<AIBehaviour> behaviours;
    CSListHeader<CustomConvexNode> customNodes;
    // The world of a manager held by no level thing manager (tests, tools).
    PholmWorld* physicsWorld = nullptr;
};
