/*
 * Keeps a fixed table of old and new property names, filled from the front and searched in order
 * without regard to case. Adding a pair runs the look-up first, so an old name keeps the first new
 * name it was given.
 */
#include "dovidaz/Serialise/EdPropertyRenames.h"

#include "davade/qocore/qostr.h"

namespace {

struct EdPropertyRename {
    const char* oldName;
    const char* newName;
};
constinit EdPropertyRename g_edPropertyRenames[kEdPropertyRenamesMax] = {};
constinit int32_t g_edPropertyRenameCount = 0;

}  // namespace

bool EdPropertyRenames_Add(const char* oldName, const char* newName) {
    if (!oldName || !newName || EdPropertyRenames_Find(oldName) ||
        g_edPropertyRenameCount >= kEdPropertyRenamesMax)
        return false;
    g_edPropertyRenames[g_edPropertyRenameCount++] = {oldName, newName};
    return true;
}

const char* EdPropertyRenames_Find(const char* oldName) {
    if (!oldName)
        return nullptr;
    for (int32_t i = 0; i < g_edPropertyRenameCount; ++i)
        if (QoStrICmp(g_edPropertyRenames[i].oldName, oldName) == 0)
            return g_edPropertyRenames[i].newName;
    return nullptr;
}

int32_t EdPropertyRenames_Count() { return g_edPropertyRenameCount; }

// Resetting the count is enough: look-ups stop at the count and new pairs overwrite the old
// entries.
void EdPropertyRenamesResetForTests() { g_edPropertyRenameCount = 0; }
