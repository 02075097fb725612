#include "dovidaz/ai/NavKeeper.h"

#include "dovidaz/ai/ConvexGraph.h"
#include "dovidaz/ai/EdgeSets.h"
#include "dovidaz/ai/Locators.h"
#include "dovidaz/ai/NavPlaces.h"
#include "dovidaz/ai/Outlines.h"
#include "dovidaz/ai/PolyPlane.h"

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

ConvexNode* AIManager::FindNodeBelowDefault(const VuVec&) { return nullptr; }
ConvexNode* AIManager::FindNearestNode(const VuVec&, uint32_t, VuVec*) { return nullptr; }
ConvexDynamicNode* AIManager::FindNodeByOwner(const ConvexNodeOwner*) const { return nullptr; }
ConvexNode* AIManager::FindNodeForCharacter(void*, const VuVec&, bool) { return nullptr; }
void AIManager::PlaceCharacterOnGraph(void*, const VuVec&, bool, ConvexNode**, VuVec*) {}
bool AIManager::IsSearchOwner(const void*) const { return false; }
int32_t AIManager::PickNode(const VuVec&, const VuVec&) { return 0; }
void AIManager::CollectEdges(ConvexEdgePtrList*, uint32_t, uint32_t) {}
void AIManager::CollectNodesByData(CMList<ConvexNode*>*, uint32_t) {}
void AIManager::FindEdgeGroupsHolding(CMList<Game_ConvexEdgePtrList*>*, const ConvexEdge*) {}
Game_ConvexEdgePtrList* AIManager::FindEdgeGroupByName(const char*) const { return nullptr; }
AIConvexLocator* AIManager::GetLocatorByIndex(int32_t) const { return nullptr; }
AIConvexLocatorSet* AIManager::GetLocatorSetByIndex(int32_t) const { return nullptr; }
AIConvexCreature* AIManager::GetCreatureByIndex(int32_t) const { return nullptr; }
AIConvexArea* AIManager::GetAreaByIndex(int32_t) const { return nullptr; }
int32_t AIManager::IndexOfLocator(const AIConvexLocator*) const { return -1; }
int32_t AIManager::IndexOfLocatorSet(const AIConvexLocatorSet*) const { return -1; }
const char* AIManager::GetLocatorNameByIndex(int32_t) const { return nullptr; }
const char* AIManager::GetLocatorSetNameByIndex(int32_t) const { return nullptr; }
AIConvexLocator* AIManager::FindLocatorBySaveId(int32_t) const { return nullptr; }
AIConvexLocator* AIManager::FindLocatorByName(const char*, bool) const { return nullptr; }
AIConvexLocatorSet* AIManager::FindLocatorSetByName(const char*, bool) const { return nullptr; }
AIConvexLocatorLink* AIManager::FindLocatorLink(const AIConvexLocator*, const AIConvexLocator*,
                                                bool) const {
    return nullptr;
}
void AIManager::FindLocatorLinks(CMList<AIConvexLocatorLink*>*, const AIConvexLocator*,
                                 const AIConvexLocator*, bool) const {}
AIConvexLocator* AIManager::FindRespawnLocator(const VuVec&) const { return nullptr; }
int32_t AIManager::CountObjects() const { return 0; }
PholmWorld* AIManager::GetPhysicsWorld() const { return physicsWorld; }
