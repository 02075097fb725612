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

void AIManager::AddGraph(ConvexGraph* graph) {
    if (graph && !graphs.Contains(graph))
        graphs.InsertAfter(graph, nullptr);
}

void AIManager::RemoveGraph(ConvexGraph* graph) {
    if (!graph || !graphs.Contains(graph))
        return;  // not held here: another manager's graph stays alive
    graphs.Remove(graph);
    delete graph;
}

ConvexNode* AIManager::FindNodeAlong(const VuVec& point, const VuVec& vector) {
    PolyPlane_ChooseUp();
    PolyPlane_SetHandedness(0);
    float best = 3.4028235e38f;
    ConvexNode* found = nullptr;
    for (ConvexGraph* g = graphs.Head(); g; g = g->Next())
        g->FindNodeHit(point, vector, &best, &found);
    return found;
}

ConvexNode* AIManager::FindNodeBelow(const VuVec& point, const VuVec& down) {
    VuVec start;
    start.Set(point.x, point.y + 0.1f, point.z, point.w);
    VuVec vector;
    vector.Set(0.0f, down.y - 0.1f, 0.0f, 0.0f);
    return FindNodeAlong(start, vector);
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

void AIManager::ComputeAllClearances() {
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

ConvexDynamicNode* AIManager::GetDynamicNodeFor(ConvexNodeOwner* object) {
    for (ConvexGraph* g = graphs.Head(); g; g = g->Next())
        for (auto* l = g->dynamicNodes.Head(); l; l = CMList<ConvexDynamicNode*>::NodeOf(l->next))
            if (l->value->owner == object)
                return l->value;
    ConvexGraph* first = graphs.Head();
    if (!first)
        return nullptr;
    ConvexDynamicNode* node = new ConvexDynamicNode(first, object);
    auto* listed = first->dynamicNodes.Tail();
    if (node && !(listed && listed->value == node)) {  // unlisted: it would never be found again
        delete node;
        return nullptr;
    }
    return node;
}
