#include "dovidaz/ai/EdgeSets.h"

#include "dovidaz/ai/ConvexGraph.h"

void ConvexEdgePtrList::SetEdgeFlags(uint32_t) {}
void ConvexEdgePtrList::ClearEdgeFlags(uint32_t) {}
void ConvexEdgePtrList::SetData(uint32_t) {}
void ConvexEdgePtrList::ClearData() {}
void ConvexEdgePtrList::RemoveEdgesWithFlags(uint32_t) {}
void ConvexEdgePtrList::RemoveEdgesWithData() {}
void ConvexEdgePtrList::RemoveEdgesWithoutData() {}
bool ConvexEdgePtrList::HasEdge(const ConvexEdge*) const { return false; }

Game_ConvexEdgePtrList::~Game_ConvexEdgePtrList() {}
void Game_ConvexEdgePtrList::SetName(const char*) {}
const char* Game_ConvexEdgePtrList::GetName() const { return nullptr; }
bool Game_ConvexEdgePtrList::AddEdge(ConvexEdge*) { return false; }

void AutoEdgeGroup::Update() {}
void AutoEdgeGroup::EvaluateJump(ConvexLink*) {}
bool AutoEdgeGroup::HoldsEdgeInto(const ConvexNode*) const { return false; }

bool CanJumpTo(const VuVec&, const VuVec&, float, float) { return false; }

Game_ConvexEdgePtrList* AIManager_NewEdgeGroup(AIManager*, bool, uint8_t) { return nullptr; }
