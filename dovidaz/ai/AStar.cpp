#include "dovidaz/ai/AStar.h"

// Bodies still to come: every operation answers as an empty search.

AStarItem::AStarItem() { position.SetOrigin(); }
AStarItem::~AStarItem() = default;
bool AStarItem::CanPass(uint32_t, float, uint32_t) const { return true; }
bool AStarItem::CanTurn(uint32_t, float, const AStarItem*) const { return true; }
ConvexNode* AStarItem::GetArea() const { return nullptr; }

TempAStarItem::TempAStarItem() = default;
TempAStarItem::~TempAStarItem() = default;
void TempAStarItem::ComputeCrossing(const VuVec&, const VuVec&, float) {}
VuVec* TempAStarItem::GetPosition(VuVec* out) const {
    *out = position;
    return out;
}
AStarItem* TempAStarItem::FirstNeighbour() { return nullptr; }
AStarItem* TempAStarItem::NextNeighbour(AStarItem*) { return nullptr; }
bool TempAStarItem::SharesArea(const AStarItem*) const { return false; }
float TempAStarItem::GetCost() const { return 0.0f; }
int32_t TempAStarItem::GetIndex() const { return index; }
ConvexNode* TempAStarItem::GetArea() const { return area; }
void TempAStarItem::SetPosition(const VuVec& point) { position = point; }

void AStarNodeList::Resize(int32_t) {}
void AStarNodeList::Free() {}
void AStarNodeList::InsertSorted(AStarNode*) {}
void AStarNodeList::Append(AStarNode*) {}
AStarNode* AStarNodeList::Pop() { return nullptr; }
void AStarNodeList::Remove(AStarNode*) {}

AStarSearch::AStarSearch() = default;
AStarSearch::~AStarSearch() = default;
void AStarSearch::Init() {}
void AStarSearch::Resize(int32_t) {}
void AStarSearch::Reset() {}
void AStarSearch::Destroy() {}
bool AStarSearch::IsFreeFor(const void* creature) const { return !owner || owner == creature; }
int32_t AStarSearch::Run(uint32_t, float, uint32_t) { return kAStarNoPath; }
AStarNode* AStarSearch::FirstPathNode() const { return goalNode.parent; }
float AStarSearch::StepCost(const AStarNode*, const AStarNode*) const { return 0.0f; }
float AStarSearch::Heuristic(const AStarNode*) const { return 0.0f; }
