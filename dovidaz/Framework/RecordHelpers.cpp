/*
 * Keeps a fixed-size list of object pointers in the order they were added, duplicates included,
 * and compares records by their order word.
 */
#include "dovidaz/Framework/RecordHelpers.h"

#include "davade/pc/qoreport.h"

namespace {

struct RecordHelpersExportList {
    void* objects[kExportListCapacity];
    int32_t count;
};

constinit RecordHelpersExportList g_recordHelpersExports = {};

}  // namespace

bool ExportList_Add(void* object) {
    if (g_recordHelpersExports.count >= kExportListCapacity) {
        QO_WARNING("export list full (%d objects): one more refused", kExportListCapacity);
        return false;
    }
    g_recordHelpersExports.objects[g_recordHelpersExports.count++] = object;
    return true;
}

// The old pointers stay in the array, but ExportList_Get no longer reaches them.
void ExportList_Reset() { g_recordHelpersExports.count = 0; }

int32_t ExportList_Count() { return g_recordHelpersExports.count; }

void* ExportList_Get(int32_t index) {
    return index >= 0 && index < g_recordHelpersExports.count
               ? g_recordHelpersExports.objects[index]
               : nullptr;
}

int32_t CompareByOrderWord(const OrderWordRecord* a, const OrderWordRecord* b) {
    // Unlike a subtraction this cannot overflow: orders 3 and 5 give 0 - 1 = -1, equal orders 0.
    return (a->order > b->order) - (a->order < b->order);
}
