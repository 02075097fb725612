#include "dovidaz/ai/DoorSplit.h"

#include "dovidaz/ai/ConvexGraph.h"
#include "dovidaz/ai/NavKeeper.h"
#include "dovidaz/ai/NavPlaces.h"

void Poly_SplitByPlane(PolyRing*, PolyRingList*, const VuVec&, const VuVec&, PolyPointStore*,
                       PolyRingList*, PolyRingList*) {}
void PolyList_SplitByPlane(PolyRingList*, const VuVec&, const VuVec&, PolyPointStore*,
                           PolyRingList*, PolyRingList*) {}
void Poly_InsertPlaneCrossings(PolyRing*, const VuVec&, const VuVec&, PolyPointStore*) {}
void PolyList_InsertPlaneCrossings(PolyRingList*, const VuVec&, const VuVec&, PolyPointStore*) {}
void AIConvexDoor::BuildGraph(AIManager*, CMList<ConvexNode*>*) {}
void AIManager::RebuildDoorCuts() {}
