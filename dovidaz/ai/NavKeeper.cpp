#include "dovidaz/ai/NavKeeper.h"

#include "dovidaz/Editor/LevelEditor.h"
#include "dovidaz/Framework/ObjectEvents.h"
#include "dovidaz/Framework/ThingManager.h"
#include "dovidaz/Serialise/EdClassInterface.h"
#include "dovidaz/ai/ConvexGraph.h"
#include "dovidaz/ai/EdgeSets.h"
#include "dovidaz/ai/Locators.h"
#include "dovidaz/ai/NavEdHelpers.h"
#include "dovidaz/ai/NavEdPlaces.h"
#include "dovidaz/ai/NavPlaces.h"
#include "dovidaz/ai/Outlines.h"
#include "dovidaz/ai/PolyPlane.h"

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

}  // namespace

AIManager::~AIManager() {
    AIConvexLocatorSetHelper* sets = AIConvexLocatorSetHelper::Instance();
    if (sets->currentSet && locatorSets.Contains(sets->currentSet))
        sets->currentSet = nullptr;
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
    // Links and sets refer to locators, edge groups to edges, locators and
    // creatures to graph nodes: the graphs go last.
    NavKeeperDeleteAll(&locatorLinks);
    NavKeeperDeleteAll(&locatorSets);
    NavKeeperDeleteAll(&locators);
    NavKeeperDeleteAll(&creatures);
    NavKeeperDeleteAll(&areas);
    NavKeeperDeleteAll(&doors);
    NavKeeperDeleteAll(&groupers);
    NavKeeperDeleteAll(&edgeGroups);
    NavKeeperDeleteAll(&navMeshes, NavMeshHelper::Instance());
    NavKeeperDeleteAll(&customNodes);
    NavKeeperDeleteAll(&graphs, ConvexGraphHelper::Instance());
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


AIManager* AIManager::Current() { return nullptr; }
int AIManager::OnEvent(int32_t, FrameworkEventData*) { return 1; }
void AIManager::Update(int32_t, ThingUpdateData*) {}
int32_t AIManager::EnterLevel() { return 1; }
AIRoute* AIManager::NewRoute() { return nullptr; }
AIMover* AIManager::NewMover() { return nullptr; }
void AIManager::FreeMover(AIMover*) {}
AIBehaviour* AIManager::SetBehaviour(void*, int32_t) { return nullptr; }
void AIManager::AddEdgePenalty(ConvexEdge*, float, float) {}
void AIManager::ShowCreatureZones(uint32_t) {}
void AIManager::RebuildNavMesh() {}
