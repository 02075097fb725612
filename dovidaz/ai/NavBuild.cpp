#include "dovidaz/ai/NavBuild.h"

#include "dovidaz/ai/ConvexGraph.h"
#include "dovidaz/ai/EdgeSets.h"
#include "dovidaz/ai/NavKeeper.h"

EdgeSaveRecord::~EdgeSaveRecord() = default;
bool EdgeSaveList::Save(const ConvexEdge*, AIManager*) { return false; }
void EdgeSaveList::Clear() {}

void AIManager::FinaliseGraph(ConvexGraph*) {}
void AIManager::RelocateAll() {}
void AIManager::BuildEdgeGroups() {}
void AIManager::RebuildRuntimeNodes() {}
void AIManager::AddLocatorNodes() {}
void AIManager::BuildCustomNodeAreas() {}
void AIManager::LinkNodes(const CMList<ConvexNode*>&) {}
void AIManager::BuildLocatorLinks() {}
void AIManager::SendLevelEvent(int32_t) {}
void ConvexNode::LinkToNeighbours(AIManager*) {}
void ConvexGraph::BlockGrouperEdges(AIManager*) {}
