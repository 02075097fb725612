#include "dovidaz/ai/NavKeeper.h"

#include "davade/qocore/qostr.h"
#include "davade/qofile/qotimer.h"
#include "dovidaz/Editor/LevelEditor.h"
#include "dovidaz/Framework/ObjectEvents.h"
#include "dovidaz/Framework/ThingManager.h"
#include "dovidaz/Serialise/EdClassInterface.h"
#include "dovidaz/ai/AIProperties.h"
#include "dovidaz/ai/ConvexGraph.h"
#include "dovidaz/ai/EdgeSets.h"
#include "dovidaz/ai/Locators.h"
#include "dovidaz/ai/NavEdHelpers.h"
#include "dovidaz/ai/NavEdPlaces.h"
#include "dovidaz/ai/NavPlaces.h"
#include "dovidaz/ai/NavSteer.h"
#include "dovidaz/ai/Outlines.h"
#include "dovidaz/ai/PolyPlane.h"

#include <new>

AIManager::AIManager() = default;

namespace {

// Each object is taken out of the list before it is deleted, so that a
// destructor that looks for its manager finds it no longer listed. With an
// interface, each deletion is announced (0x8003) with its class record.
template <class T>
void NavKeeperDeleteAll(CSListHeader<T>* list, EdClassInterface* announcedAs = nullptr) {
    while (T* o = list->Head()) {
        list->Remove(o);
        if (announcedAs)
            FrameworkSendObjectDeleted(o, announcedAs->classInfo, nullptr, 0, 0, nullptr);
        delete o;
    }
}

// Penalty entries and the respawn grid come from the AI navigation pool.
template <class T>
T* NavKeeperNew() {
    MemoryManager* pool = g_aiNavPool;
    void* block = pool ? pool->AllocMem(int32_t(sizeof(T)), int32_t(alignof(T)), nullptr) : nullptr;
    return block ? new (block) T() : nullptr;
}

template <class T>
void NavKeeperFree(T* object) {
    if (!object)
        return;
    object->~T();
    if (MemoryManager* pool = g_aiNavPool)
        pool->FreeMem(object, int32_t(sizeof(T)), false);
}

// Takes the penalty off its edge again. An edge deleted meanwhile (a run-time
// link dropped by a level entry, a removed node or graph) has set the
// penalty's edge to null on its way out.
void NavKeeperDropPenalty(AIManager* manager, AIEdgePenalty* penalty) {
    manager->edgePenalties.Remove(penalty);
    if (penalty->edge)
        penalty->edge->cost = penalty->edge->GetCost() - penalty->extraCost;
    NavKeeperFree(penalty);
}

}  // namespace

AIManager::~AIManager() {
    // Links of other scenes that end at one of these locators go with them.
    // The scenes are searched for every manager but this one: its own scene
    // may already have let it go.
    for (int32_t slot = -1; slot < kLevelEditorSceneSlots; ++slot) {
        AIManager* other = ForScene(slot);
        if (!other || other == this || !other->locatorLinks.Head())
            continue;
        for (AIConvexLocator* l = locators.Head(); l; l = l->Next())
            other->DeleteLinksOfLocator(l);
    }
    runtimeNodes.Clear();
    while (AIEdgePenalty* p = edgePenalties.Head())
        NavKeeperDropPenalty(this, p);
    NavKeeperDeleteAll(&graphs, ConvexGraphHelper::Instance());
    NavKeeperDeleteAll(&locators);
    NavKeeperDeleteAll(&locatorLinks);
    AIConvexLocatorSetHelper::Instance()->currentSet = nullptr;
    NavKeeperDeleteAll(&locatorSets);
    NavKeeperDeleteAll(&creatures);
    NavKeeperDeleteAll(&routes);
    while (auto* n = movers.Head()) {
        AIMover* mover = n->value;
        movers.Remove(n);
        delete mover;
    }
    NavKeeperDeleteAll(&groupers);
    NavKeeperDeleteAll(&customNodes);
    NavKeeperDeleteAll(&areas);
    NavKeeperDeleteAll(&doors);
    NavKeeperDeleteAll(&edgeGroups);
    NavKeeperDeleteAll(&navMeshes, NavMeshHelper::Instance());
    NavKeeperDeleteAll(&behaviours);
    NavKeeperFree(respawnGrid);
    respawnGrid = nullptr;
    pathCache.Clear();
}

AIManager* AIManager::ForScene(int32_t scene) {
    if (scene < -1 || scene >= kLevelEditorSceneSlots)
        return nullptr;
    ThingManager* data = g_levelEditor.GetSceneData(scene);
    return data ? static_cast<AIManager*>(data->GetObjectManager(kEdPlaceableKindAI)) : nullptr;
}

void AIManager::NumberEdges() {
    int32_t number = 0;
    for (ConvexGraph* g = graphs.Head(); g; g = g->Next()) {
        int32_t index = 0;
        for (ConvexNode* n = g->FirstNode(); n; n = n->Next())
            for (ConvexEdge* e = n->edges.Head(); e; e = e->Next()) {
                e->number = number++;
                e->index = index++;
            }
        g->edgeCount = index;
        g->search.Resize(index + 2);
    }
}

void AIManager::ComputeClearances() {
    for (ConvexGraph* g = graphs.Head(); g; g = g->Next())
        for (ConvexNode* n = g->FirstNode(); n; n = n->Next())
            for (ConvexEdge* e = n->edges.Head(); e; e = e->Next())
                e->ComputeClearance(this);
}

namespace {

void NavKeeperCleanRing(ConvexNode* node) {
    if (node->kind != kConvexNodeStatic)
        return;
    CMList<VuVec*> ring;
    node->GetVertexList(&ring);
    if (ring.GetCount() != node->vertexCount)
        return;  // cut short for want of list nodes: never written back
    if (Poly_CleanRing(&ring))
        node->SetVertices(ring);
}

}  // namespace

void AIManager::CleanVertexRings(const CMList<ConvexNode*>* nodes) {
    Poly_SetCallbacks(&PolyCallbacks_PointList);
    PolyPlane_ChooseUp();
    PolyPlane_SetHandedness(0);
    if (nodes) {
        for (auto* l = nodes->Head(); l; l = CMList<ConvexNode*>::NodeOf(l->next))
            NavKeeperCleanRing(l->value);
        return;
    }
    for (ConvexGraph* g = graphs.Head(); g; g = g->Next())
        for (ConvexNode* n = g->FirstNode(); n; n = n->Next())
            NavKeeperCleanRing(n);
}

AIManager* AIManager::Current() { return ForScene(g_levelEditor.currentSceneSlot); }

namespace {

// Whether the thing manager is one the meta-manager holds.
bool NavKeeperListed(ThingManager* things) {
    ThingMetaManager* meta = GetThingMetaManager();
    return things && meta &&
           (things == meta->systemManager || things == meta->globalManager ||
            meta->IsActive(things) || meta->IsEventManager(things) || meta->IsParked(things));
}

// After a load, edges hold their destinations as save indices of their own
// graph: each takes the node back, and each plain edge turns its ends to
// face its owner.
// Only edges given a save index since the last load end are relinked (the
// index is then spent): links and edges made at run time keep their
// destinations over later loads.
void NavKeeperRelink(ConvexGraph* graph) {
    for (ConvexNode* n = graph->FirstNode(); n; n = n->Next())
        for (ConvexEdge* e = n->edges.Head(); e; e = e->Next()) {
            if (e->destinationSaveIndex < 0)
                continue;
            e->SetDestination(graph->FindNodeBySaveIndex(e->destinationSaveIndex));
            e->destinationSaveIndex = -1;
            if (e->kind == kConvexEdgePlain)
                e->OrientToOwner();
        }
}

}  // namespace

int AIManager::OnEvent(int32_t eventId, FrameworkEventData*) {
    switch (eventId) {
        case kLevelEditorEventLoadEnds:
            if (NavKeeperListed(owner)) {
                for (ConvexGraph* g = graphs.Head(); g; g = g->Next())
                    NavKeeperRelink(g);
                // Creatures read before their locator sets take them now.
                for (AIConvexCreature* c = creatures.Head(); c; c = c->Next())
                    if (c->pendingSetIndex >= 0) {
                        c->locatorSet = GetLocatorSetByIndex(c->pendingSetIndex);
                        c->pendingSetIndex = -1;
                    }
            }
            return 1;
        case kAIEventRouteReset:
            for (AIRoute* r = routes.Head(); r; r = r->Next())
                r->Reset();
            for (ConvexGraph* g = graphs.Head(); g; g = g->Next()) {
                g->nodeStore.ClearCells();
                g->gridEntryCount = 0;  // look-ups scan the nodes until it is rebuilt
            }
            initialised = 0;
            return EnterLevel();
        case kAIEventEnterAgain:
            initialised = 0;
            return EnterLevel();
        case kFrameworkEventEnterLevel:
            return EnterLevel();
        default:
            return 1;
    }
}

void AIManager::Update(int32_t, ThingUpdateData* data) {
    if (!data || data->pause)
        return;
    float dt = data->frameTime;
    clock += dt;
    // An expiry restarts the walk: the list is expected to stay short.
    for (AIEdgePenalty* p = edgePenalties.Head(); p;) {
        if (p->expiry < clock) {
            NavKeeperDropPenalty(this, p);
            p = edgePenalties.Head();
        } else {
            p = p->Next();
        }
    }
    pathCache.Age(dt);
    // A search whose owner has not run it for four updates is dropped. So is
    // a claim on a search that is not in progress (one reset under its
    // owner): its owner would otherwise go on being told it is searching.
    for (ConvexGraph* g = graphs.Head(); g; g = g->Next()) {
        AStarSearch& s = g->search;
        if (!s.owner)
            continue;
        if (++s.idlePasses >= 5) {
            s.owner = nullptr;
            s.inProgress = 0;
            s.idlePasses = 0;
            s.Reset();
        }
    }
    for (AIBehaviour* b = behaviours.Head(); b; b = b->Next())
        b->Tick(&dt);
    for (Game_ConvexEdgePtrList* group = edgeGroups.Head(); group;
         group = group->CSListLink<Game_ConvexEdgePtrList>::Next())
        group->Update();
    for (AIConvexLocator* l = locators.Head(); l; l = l->Next())
        if (l->movingOwner) {
            VuVec p;
            l->movingOwner->GetPosition(&p);
            l->SetPosition(p, false);
        }
}

namespace {

constexpr char kNavKeeperRespawnSet[] = "VecRespawn";
constexpr uint32_t kNavKeeperRespawnCells = 32;

// The set's locators, each listed in every cell its box covers; null
// without memory.
AIRespawnGrid* NavKeeperRespawnGrid(AIConvexLocatorSet* set) {
    AIRespawnGrid* rg = NavKeeperNew<AIRespawnGrid>();
    if (!rg)
        return nullptr;
    rg->set = set;
    set->GetBounds(&rg->boundsMin, &rg->boundsMax);
    QoListGrid<AIConvexLocator*>& grid = rg->grid;
    QoVec4 corner = {rg->boundsMin.x, rg->boundsMin.y, rg->boundsMin.z, rg->boundsMin.w};
    grid.Resize(kNavKeeperRespawnCells, corner, rg->boundsMax);
    for (auto* m = set->secondMembers.Head(); m; m = CMList<AILocatorSetEntry>::NodeOf(m->next)) {
        AIConvexLocator* l = m->value.locator;
        if (!l)
            continue;
        VuVec lo, hi;
        l->GetBounds(&lo, &hi);
        grid.AddOverBox(lo, hi, l);
    }
    return rg;
}

bool NavKeeperIsRespawnSet(const AIConvexLocatorSet* set) {
    char name[kAIRecordNameSize + 1];
    AIRecordName_Get(set->fixedName, name);
    return QoStrICmp(name, kNavKeeperRespawnSet) == 0;
}

}  // namespace

void AIManager::ForgetMovingOwner(const ConvexNodeOwner* owner) {
    if (!owner)
        return;
    for (AIConvexLocator* l = locators.Head(); l; l = l->Next())
        if (l->movingOwner == owner)
            l->movingOwner = nullptr;
    // A node it carried stays (edges and routes may name it) but is no
    // longer over any surface: it has no owner and is inactive.
    for (ConvexGraph* g = graphs.Head(); g; g = g->Next())
        for (auto* n = g->dynamicNodes.Head(); n; n = CMList<ConvexDynamicNode*>::NodeOf(n->next))
            if (n->value && n->value->owner == owner) {
                n->value->owner = nullptr;
                n->value->dynamicFlags &= ~ConvexDynamicNode::kActive;
            }
}

ConvexNodeOwner::~ConvexNodeOwner() {
    for (int32_t slot = -1; slot < kLevelEditorSceneSlots; ++slot)
        if (AIManager* m = AIManager::ForScene(slot))
            m->ForgetMovingOwner(this);
}

int32_t AIManager::EnterLevel() {
    if (initialised)
        return 1;
    for (AIConvexArea* a = areas.Head(); a; a = a->Next())
        if (!a->sys)
            a->sys = aiSystem;
    CleanVertexRings();
    for (ConvexGraph* g = graphs.Head(); g; g = g->Next())
        FinaliseGraph(g);
    if (!gameDataFlag)
        for (AIConvexCreature* c = creatures.Head(); c; c = c->Next())
            c->Relocate();
    // A grid of an earlier entry may name a set that is gone.
    NavKeeperFree(respawnGrid);
    respawnGrid = nullptr;
    for (AIConvexLocatorSet* set = locatorSets.Head(); set; set = set->Next())
        if (NavKeeperIsRespawnSet(set))
            if (AIRespawnGrid* rg = NavKeeperRespawnGrid(set)) {
                NavKeeperFree(respawnGrid);
                respawnGrid = rg;
            }
    initialised = 1;
    return 1;
}

AIRoute* AIManager::NewRoute() {
    AIRoute* route = new AIRoute(this);
    if (route)
        routes.InsertAfter(route, nullptr);
    return route;
}

AIMover* AIManager::NewMover() {
    AIMover* mover = new AIMover(this);
    if (mover && !movers.AddTail(mover)) {
        delete mover;
        return nullptr;
    }
    return mover;
}

void AIManager::FreeMover(AIMover** mover) {
    if (!mover || !*mover)
        return;
    movers.RemoveValue(*mover);
    delete *mover;
    *mover = nullptr;
}

void AIManager::AddEdgePenalty(ConvexEdge* edge, float seconds, float extraCost) {
    if (!edge)
        return;
    AIEdgePenalty* p = NavKeeperNew<AIEdgePenalty>();
    if (!p)
        return;
    p->edge = edge;
    p->expiry = clock + seconds;
    p->extraCost = extraCost;
    edgePenalties.InsertAfter(p, nullptr);
    edge->cost = edge->GetCost() + extraCost;
}

void AIManager::ShowCreatureZones(uint32_t zoneWord) {
    zoneDisplayWord = zoneWord;
    zoneDisplayExpiry = clock + 1.0f;
}

float AIManager::RebuildNavMesh() {
    uint64_t start = 0, end = 0;
    QoTimerGetTicks(&start);
    AIProperties_PolyMergeScope mergeCosine;  // 1.01 while the graph is rebuilt
    RemoveAllNavMeshes();
    RemoveAllGraphs();
    if (NavMesh* mesh = NewNavMesh())
        mesh->Build();
    RemoveAllNavMeshes();  // the graph stays
    QoTimerGetTicks(&end);
    return QoTimerTicksToMilliseconds(end - start);
}
