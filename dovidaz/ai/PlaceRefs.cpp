#include "dovidaz/ai/NavEdRefs.h"

int32_t EdRefAIConvexArea::GetValue(void*, int32_t, void*, int32_t) { return 0; }
int32_t EdRefAIConvexArea::SetValue(void*, int32_t, const void*, int32_t) { return 0; }
int32_t EdRefAIConvexCreature::GetValue(void*, int32_t, void*, int32_t) { return 0; }
int32_t EdRefAIConvexCreature::SetValue(void*, int32_t, const void*, int32_t) { return 0; }
int32_t EdRefAIConvexLocator::GetValue(void*, int32_t, void*, int32_t) { return 0; }
int32_t EdRefAIConvexLocator::SetValue(void*, int32_t, const void*, int32_t) { return 0; }
int32_t EdRefAIConvexLocatorLink::GetValue(void*, int32_t, void*, int32_t) { return 0; }
int32_t EdRefAIConvexLocatorLink::SetValue(void*, int32_t, const void*, int32_t) { return 0; }
int32_t EdRefAIConvexDoor::GetValue(void*, int32_t, void*, int32_t) { return 0; }
int32_t EdRefAIConvexDoor::SetValue(void*, int32_t, const void*, int32_t) { return 0; }
int32_t EdRefAIConvexLocatorSet::GetCount(void*) { return 1; }
int32_t EdRefAIConvexLocatorSet::GetValue(void*, int32_t, void*, int32_t) { return 0; }
int32_t EdRefAIConvexLocatorSet::SetValue(void*, int32_t, const void*, int32_t) { return 0; }
int32_t EdRefAIConvexLocatorSet::GetElement(void*, int32_t, int32_t, void*, int32_t) { return 0; }
int32_t EdRefAIConvexLocatorSet::SetElement(void*, int32_t, int32_t, const void*, int32_t) {
    return 0;
}

void AIConvexLocator_AddProperties(EdClassInfo*) {}
void AIConvexLocatorSet_AddProperties(EdClassInfo*) {}
void AIConvexLocatorLink_AddProperties(EdClassInfo*) {}
void AIConvexArea_AddProperties(EdClassInfo*) {}
void AIConvexCreature_AddProperties(EdClassInfo*) {}
void AIConvexDoor_AddProperties(EdClassInfo*) {}

namespace {
constinit AILocatorSetBit g_placeRefsSetTable[kAILocatorSetTableSize + 1] = {};
}  // namespace

void AIConvexLocator_RebuildSetTable() { g_placeRefsSetTable[0] = AILocatorSetBit{}; }
const AILocatorSetBit* AIConvexLocator_SetTable() { return g_placeRefsSetTable; }
void PlaceRefsResetForTests() { AIConvexLocator_RebuildSetTable(); }
