/*
 * Builds item type lists from text for tests and hangs each one, in a set of its own, at the tail
 * of the global set collection. Names are first turned into text, so both attach functions take
 * the same path. Each success is recorded in one shared state, which the reset walks to undo them;
 * lists handed out must not be used after it.
 */
#include "game/gizmos/tests/warekit_support.h"

#include "game/gizmos/Wares.h"
#include "game/levels/LevelBorrow.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Keeps the arena the list is loaded into, so it has to live as long as the list.
struct WareKitSet {
    ZuboSetNode* node;
    std::vector<uint8_t> arena;
};

constexpr int32_t kWareKitSets = 64;

struct WareKitState {
    WareKitSet* sets[kWareKitSets];
    int32_t count;
    ZuboSetCollection* madeArea;
};
constinit WareKitState g_wareKit = {};

}  // namespace

GizItemTypeList* GizItemTypes_AttachTextForTests(const char* text) {
    if (!text)
        return nullptr;
    const size_t size = std::strlen(text);
    // Room grows with the text: 90 characters give 90 / 9 + 1 = 11 records plus 64 bytes.
    auto* kit =
        new WareKitSet{nullptr, std::vector<uint8_t>(64 + (size / 9 + 1) * sizeof(GizItemType))};
    uintptr_t cursor = reinterpret_cast<uintptr_t>(kit->arena.data());
    uintptr_t end = cursor + kit->arena.size();
    GizItemTypeList* list =
        GizItemTypes_LoadText("PlayerItemTypes.txt", text, int32_t(size), &cursor, &end);
    if (!list || list->count == 0) {
        delete kit;
        return nullptr;
    }
    WareKitState& state = g_wareKit;
    if (state.count == kWareKitSets) {
        delete kit;
        return nullptr;
    }
    // Remembered in madeArea so that the reset deletes only a collection made here.
    if (!ZuboSetCollection_Area)
        ZuboSetCollection_Area = state.madeArea = new ZuboSetCollection;
    auto* set = new ZuboSet{};
    std::snprintf(set->name, sizeof set->name, "items%d", state.count);
    set->editorScene = -1;
    set->animation = -1;
    set->playerItemTypes = list;
    kit->node = new ZuboSetNode{};
    kit->node->set = set;
    // Runs before the insertion, while the collection does not yet hold the new set.
    GizItemTypes_AssignIndices(list, ZuboSetCollection_Area);
    ZuboSetCollection_Area->sets.InsertAfter(kit->node, ZuboSetCollection_Area->sets.Tail());
    state.sets[state.count++] = kit;
    return list;
}

GizItemTypeList* GizItemTypes_AttachNamesForTests(const char* const* names, int32_t count) {
    std::string text;
    // Null names are skipped, so {"a", null, "b"} yields two item types.
    for (int32_t i = 0; names && i < count; ++i)
        if (names[i])
            text += std::string("item_type ") + names[i] + "\n{\nobj " + names[i] + "\n}\n";
    return GizItemTypes_AttachTextForTests(text.c_str());
}

void WareKitResetForTests() {
    WareKitState& state = g_wareKit;
    for (int32_t i = 0; i < state.count; ++i) {
        WareKitSet* kit = state.sets[i];
        // A set no longer in the area's collection went with it (its
        // Destroy frees its sets).
        ZuboSetCollection* area = ZuboSetCollection_Area;
        if (area && area->sets.Contains(kit->node)) {
            area->sets.Remove(kit->node);
            delete kit->node->set;
            delete kit->node;
        }
        // Freed in either case, since the arena belongs to the kit and not to the set.
        delete kit;
    }
    state.count = 0;
    if (state.madeArea && ZuboSetCollection_Area == state.madeArea) {
        ZuboSetCollection_Area = nullptr;
        delete state.madeArea;
    }
    state.madeArea = nullptr;
}
