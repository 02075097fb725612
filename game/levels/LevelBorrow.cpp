#include "game/levels/LevelBorrow.h"

constinit ZuboSetCollection* ZuboSetCollection_Area = nullptr;
constinit const StartPointEntry* StartPoints_Table = nullptr;
constinit int32_t StartPoints_StartIndex = -1;
constinit int32_t StartPoints_StartCamIndex = -1;

void ZuboSet::Release() {}

int32_t ZuboSetCollection::LoadList(const char*, int32_t, uintptr_t*, uintptr_t*) { return -1; }
ZuboSet* ZuboSetCollection::AddSet(const char*, int32_t, uintptr_t*, uintptr_t*, int32_t) {
    return nullptr;
}
void ZuboSetCollection::Clear() {}
void ZuboSetCollection::ClearUnkept() {}
void ZuboSetCollection::RemoveSet(ZuboSetNode*) {}
void ZuboSetCollection::Destroy() {}
const char* ZuboSetCollection::FindBasePlates(WorldInfo*) { return nullptr; }
bool ZuboSetCollection::HasFlaggedGizmo(WorldInfo*, int32_t) { return false; }
FlaggedGizmoList* ZuboSetCollection::ListFlaggedGizmos(WorldInfo*, int32_t) { return nullptr; }
void ZuboSetCollection::RestoreGizmoProgress(WorldInfo*) {}
void ZuboSetCollection::ApplyPlayerItemTypes(WorldInfo*, int32_t) {}
void ZuboSetCollection::UpdateTexAnims(WorldInfo*, float) {}
ZuboSet* ZuboSetCollection::FindSet(const char*) const { return nullptr; }
void FlaggedGizmoList_Free(FlaggedGizmoList*) {}

ZuboSetCollection* ZuboSetCollection_LevelLoadZuboSets(WorldInfo*, const char*, int32_t,
                                                       uintptr_t*, uintptr_t*) {
    return nullptr;
}
void ZuboSetCollection_AreaLoad(const char*, uintptr_t*, uintptr_t) {}
void ZuboSetCollection_EmptyAreaSets() {}
void ZuboSetCollection_AreaFree() {}

int32_t Level_FindSceneObject(ZuboSetCollection*, WorldInfo*, QoHSpecial*, const char*) {
    return 0;
}
ZuboSpecial* Level_FindSpecial(ZuboSetCollection*, WorldInfo*, const char*) { return nullptr; }
const void* Level_FindGizmo(ZuboSetCollection*, WorldInfo*, int32_t, const char*, int32_t) {
    return nullptr;
}
const void** StartPoints_Resolve(WorldInfo*) { return nullptr; }
void LevelNamedValues_Get(WorldInfo*, LevelNamedValue*) {}

void LevelBorrowResetForTests() {}
