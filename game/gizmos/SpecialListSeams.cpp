/*
 * Holds the level's list pointer and searches the list by name; a result points into the list's
 * own array and lives no longer than that.
 */
#include "game/gizmos/SpecialListSeams.h"

#include <strings.h>

constinit ZuboSpecialList* ZuboSpecials_Level = nullptr;

ZuboSpecial* ZuboSpecialList::FindByName(const char* name) {
    if (!name || !specials)
        return nullptr;
    for (int32_t i = 0; i < count; ++i) {
        ZuboSpecial& s = specials[i];
        if (s.enabled && s.name && strcasecmp(s.name, name) == 0)
            return &s;
    }
    return nullptr;
}

void SpecialListSeamsResetForTests() { ZuboSpecials_Level = nullptr; }
