/*
 * Loads, plays and frees no special sounds; only the two calls with outputs write anything,
 * leaving them empty.
 */
#include "game/levels/SpecialSounds.h"

SpecialSfxSlot* LoadSpecialSfxFile_Paged(const char*, const void*, QoScene*, uintptr_t*,
                                         uintptr_t*) {
    return nullptr;
}
void SpecialSfx_FreeByKey(const void*) {}
// Clears the caller's pointer so it can't be used after the free.
void SpecialSfx_FreeForResource(SpecialSfxSlot** slotRef) {
    if (slotRef)
        *slotRef = nullptr;
}
SpecialSfxSlot* SpecialSfx_Slot(int32_t) { return nullptr; }
// The count is zeroed because the list itself is left unwritten.
void SpecialSfx_CollectIds(SfxIdList*, int32_t* count) {
    if (count)
        *count = 0;
}
void SpecialSfx_BuildEmitters(WorldInfo*) {}
void SpecialSfx_Update(WorldInfo*) {}
void SpecialSfx_FreeEmitters(WorldInfo*) {}
void SpecialSfx_FreeDetached(WorldInfo*) {}
int32_t Special_AnimDirection(const ZuboSpecial*) { return -1; }
void SpecialSoundsResetForTests() {}
