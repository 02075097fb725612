#include "dovidaz/ai/NavKeeper.h"

#include "dovidaz/ai/ConvexGraph.h"
#include "dovidaz/ai/EdgeSets.h"
#include "dovidaz/ai/Locators.h"
#include "dovidaz/ai/NavPlaces.h"
#include "dovidaz/ai/Outlines.h"
#include "dovidaz/ai/PolyPlane.h"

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

ConvexLink* AIManager::AddDynamicLink(ConvexNode*, ConvexNode*, const VuVec&, const VuVec&, float,
                                      float, float, float, uint32_t, float, uint32_t, bool) {
    return nullptr;
}
ConvexDynamicLink* AIManager::AddDynamicLinkFromObject(ConvexNode*, const VuVec&, bool,
                                                       const VuVec&, uint32_t, uint32_t) {
    return nullptr;
}
AIConvexLocator* AIManager::AddLocator(const VuVec&, float, float, uint32_t, const char*,
                                       uint32_t) {
    return nullptr;
}
uint32_t AIManager::LocatorKey(const VuVec&, float, float) { return 0; }
AIConvexArea* AIManager::AddArea(const VuVec&, const VuVec&, uint8_t, uint16_t, const char*,
                                 uint32_t) {
    return nullptr;
}
AIConvexLocatorLink* AIManager::AddLocatorLink(AIConvexLocator*, AIConvexLocator*, uint32_t,
                                               float, void*) {
    return nullptr;
}
ConvexNode* AIManager::AddCustomNode(const CMList<VuVec*>&, const char*, uint32_t) {
    return nullptr;
}
Game_ConvexEdgePtrList* AIManager::NewEdgeGroup(bool automatic, uint32_t value) {
    return AIManager_NewEdgeGroup(this, automatic, uint8_t(value));
}
ConvexGraph* AIManager::NewGraph() { return nullptr; }
NavMesh* AIManager::NewNavMesh() { return nullptr; }
void AIManager::SetLocatorCount(int32_t) {}
void AIManager::SetLocatorSetCount(int32_t) {}
void AIManager::SetCreatureCount(int32_t) {}
void AIManager::SetAreaCount(int32_t) {}
void AIManager::RemoveAllLocators() {}
void AIManager::RemoveAllLocatorSets() {}
void AIManager::RemoveAllCreatures() {}
void AIManager::RemoveAllAreas() {}
void AIManager::RemoveAllGraphs() {}
void AIManager::RemoveAllNavMeshes() {}
void AIManager::RemoveLocatorsByFlags(uint32_t) {}
void AIManager::RemoveLocatorLink(AIConvexLocatorLink*) {}
void AIManager::RemoveRuntimeObjects(uint32_t) {}
