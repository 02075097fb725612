/*
 * Keeps the zip-up lines in a fixed table, finds one by name and picks the first free one from a
 * caller's list.
 */
#include "game/aiactions/ZipUps.h"

#include "davade/qocore/qostr.h"

ZipUpObject ZipUp_Table[kZipUpsMax] = {};
int32_t ZipUp_Count = 0;

ZipUpObject* ZipUp_FindByName(const char* name) {
    if (!name || !*name)
        return nullptr;
    // Bounded by the table size too, so a larger count cannot read past the end.
    for (int32_t i = 0; i < ZipUp_Count && i < kZipUpsMax; ++i)
        if (QoStrICmp(ZipUp_Table[i].name, name) == 0)
            return &ZipUp_Table[i];
    return nullptr;
}

ZipUpObject* ZipUp_Pick(ZipUpObject* const* list, int32_t count) {
    // Null entries are skipped, and the picked line is not marked as taken.
    for (int32_t i = 0; list && i < count && i < kZipUpsMax; ++i)
        if (list[i] && !(list[i]->flags & kZipUpTaken))
            return list[i];
    return nullptr;
}

void ZipUpsResetForTests() {
    for (ZipUpObject& z : ZipUp_Table)
        z = ZipUpObject{};
    ZipUp_Count = 0;
}
