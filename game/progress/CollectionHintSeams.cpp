/*
 * Starts both hint lists as all -1 through a static object's constructor, because zeroed memory
 * would name character 0.
 */
#include "game/progress/CollectionHintSeams.h"

int16_t Collection_HintLists[2][kCollectionHintEntries];

namespace {
struct HintListsInit {
    HintListsInit() { CollectionHintSeamsResetForTests(); }
} g_hintListsInit;
}  // namespace

void CollectionHintSeamsResetForTests() {
    for (auto& list : Collection_HintLists)
        for (int16_t& t : list)
            t = -1;
}
