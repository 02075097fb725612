/*
 * Resolves an animation name to its id, trying the table lookup first and then comparing all
 * listed names without regard to case.
 */
#include "davade/qocore/qostr.h"
#include "game/characters/CharAnimTable.h"
#include "game/characters/CharModels.h"

int32_t CharAnim_FindIdByName(const char* name) {
    if (!name)
        return -1;
    const int32_t id = CharAnimTable_Find(name);
    if (id >= 0)
        return id;
    for (int32_t i = 0; i < kCharAnimIdCount; ++i) {
        const char* n = CharAnimNames_GetName(i);
        if (n && QoStrICmp(n, name) == 0)
            return i;
    }
    return -1;
}
