#include "dovidaz/ai/Locators.h"

int32_t AIYawFromDegrees(float) { return 0; }
int32_t AIYawFromRadians(float) { return 0; }
float AIYawToDegrees(int32_t) { return 0.0f; }
void AIRecordName_Set(char (&)[kAIRecordNameSize], const char*) {}
void AIRecordName_Get(const char (&)[kAIRecordNameSize], char (&)[kAIRecordNameSize + 1]) {}
void AIConvexLocator_SetSnapDefault(bool) {}
bool AIConvexLocator_GetSnapDefault() { return false; }
void AIConvexLocator_SetSnapToRigids(bool) {}
bool AIConvexLocator_GetSnapToRigids() { return false; }
void AIConvexLocator_SetBodyOwnerHook(AIBodyOwnerFn) {}

AIConvexLocator::AIConvexLocator(const ObjectCreateArgs* args) : Placeable(args, 0), AILOCATOR() {}
AIConvexLocator::~AIConvexLocator() {}
void AIConvexLocator::GetMatrix(VuMtx* out) { Placeable::GetMatrix(out); }
void AIConvexLocator::SetMatrix(const VuMtx*) {}
void AIConvexLocator::GetPosition(VuVec* out) { out->SetOrigin(); }
void AIConvexLocator::SetPosition(const VuVec&, bool) {}
void AIConvexLocator::Relocate() {}
void AIConvexLocator::GetBounds(VuVec*, VuVec*) {}
uint16_t AIConvexLocator::GetSaveIndex() { return 0xFFFF; }

AIConvexLocatorSet::AIConvexLocatorSet(const ObjectCreateArgs* args)
    : Placeable(args, 0), AILOCATORSET() {}
AIConvexLocatorSet::~AIConvexLocatorSet() {}
void AIConvexLocatorSet::GetPosition(VuVec* out) { *out = centre; }
void AIConvexLocatorSet::SetPosition(float, float, float) {}
void AIConvexLocatorSet::AddLocator(AIConvexLocator*) {}
void AIConvexLocatorSet::RemoveLocator(AIConvexLocator*, bool) {}
int32_t AIConvexLocatorSet::UpdateCentre() { return 0; }
void AIConvexLocatorSet::GetBounds(VuVec*, VuVec*) {}
int32_t AIConvexLocatorSet::MemberIndex(const AIConvexLocator*) const { return -1; }
AIConvexLocator* AILocatorSet::GetLocator(const AIConvexLocatorSet*, int32_t) { return nullptr; }

AIConvexLocatorLink::AIConvexLocatorLink(const ObjectCreateArgs* args, AIConvexLocator* d,
                                         AIConvexLocator* r, float c, void* o)
    : Placeable(args, 0), owner(o), cost(c), root(r), destination(d) {}
AIConvexLocatorLink::~AIConvexLocatorLink() {}
void AIConvexLocatorLink::GetPosition(VuVec*) {}
void AIConvexLocatorLink::SetEdgeGroup(const char*) {}
const char* AIConvexLocatorLink::GetEdgeGroup() const { return ""; }

AIConvexArea::AIConvexArea(const ObjectCreateArgs* args) : Placeable(args, 0), AIAREA() {}
AIConvexArea::~AIConvexArea() {}
void AIConvexArea::GetPosition(VuVec* out) { out->SetOrigin(); }
void AIConvexArea::SetPosition(float, float, float) {}

void LocatorsResetForTests() {}
