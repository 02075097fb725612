/*
 * Notes the collection set's two level steps in the seam log; the set pointer is ignored, so null
 * is fine.
 */
#include "game/progress/ProgressLevelSeams.h"

#include "davade/qocore/qoseams.h"

void Collection_ApplyPlayerItemTypes(void*) { QoSeamCall("Collection_ApplyPlayerItemTypes"); }
void CollectionSet_Destroy(void*) { QoSeamCall("CollectionSet_Destroy"); }
