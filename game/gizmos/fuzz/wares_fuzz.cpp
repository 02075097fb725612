// libFuzzer target for the item type file: the bytes are read as its text
// with GizItemTypes_LoadText into an arena of the largest size the text can
// ask for, beside a set that already holds "Lamp" and "Club" (so that
// item_type and reference copy loaded records). The arena end must be as it
// was, the list and its records inside the arena, and every kept record
// must have a terminated name, object and bolt type, counts in range,
// locators of the list or -1 and one of the four use kinds.
// Built by tools/fuzz.sh with clang; not part of the normal build.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "game/gizmos/Wares.h"
#include "game/gizmos/tests/warekit_support.h"
#include "game/progress/GameplayLookups.h"

namespace {

bool WaresFuzz_terminated(const char* field, size_t size) {
    return std::memchr(field, 0, size) != nullptr;
}

bool WaresFuzz_locatorOk(const GizItemLocator& l) { return l.locator >= -1 && l.locator <= 16; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x10000)
        return 0;
    static const char* const kLocators[] = {"root", "left_hand", "right_hand", "back", "hip", "l5",
                                            "l6",   "l7",        "l8",         "l9",   "l10", "l11",
                                            "l12",  "l13",       "l14",        "l15",  "belt"};
    // The loaded set, attached once to the area's collection and kept.
    static bool ready = false;
    if (!ready) {
        LocatorName_Names = kLocators;
        LocatorName_NameCount = 17;
        const GizItemTypeList* loaded = GizItemTypes_AttachTextForTests(
            "item_type Lamp\n{\nobj lamp\ntorch\nhold_locator\n{\nlocator back\n}\n}\n"
            "item_type Club\n{\nobj club\nsmash\n}\n");
        if (!loaded || loaded->count != 2)
            __builtin_trap();
        ready = true;
    }
    std::vector<uint8_t> arena(64 + (size / 9 + 1) * sizeof(GizItemType));
    const uintptr_t first = reinterpret_cast<uintptr_t>(arena.data());
    uintptr_t cursor = first, end = first + arena.size();
    std::vector<char> text(data, data + size);
    GizItemTypeList* list =
        GizItemTypes_LoadText("fuzz", text.data(), int32_t(text.size()), &cursor, &end);
    if (end != first + arena.size() || cursor < first || cursor > end)
        __builtin_trap();
    if (!list)
        return 0;
    if (list->count < 0 || !list->types || uintptr_t(list->types) < first ||
        uintptr_t(list->types + list->count) > cursor)
        __builtin_trap();
    for (int32_t i = 0; i < list->count; ++i) {
        const GizItemType& t = list->types[i];
        if (!WaresFuzz_terminated(t.name, sizeof t.name) || !t.name[0] ||
            !WaresFuzz_terminated(t.objectName, sizeof t.objectName) || !t.objectName[0] ||
            !WaresFuzz_terminated(t.boltType, sizeof t.boltType))
            __builtin_trap();
        if ((t.counts & kGizItemPutAwayCountMask) > 2 ||
            ((t.counts & kGizItemStreakCountMask) >> 2) > 2 || (t.counts & 0xFF00))
            __builtin_trap();
        if (!WaresFuzz_locatorOk(t.holdLocator) || !WaresFuzz_locatorOk(t.putAwayLocators[0]) ||
            !WaresFuzz_locatorOk(t.putAwayLocators[1]))
            __builtin_trap();
        if (t.useKinds != 0x401 && t.useKinds != 0x92 && t.useKinds != 0x84 && t.useKinds != 0x29)
            __builtin_trap();
        if ((t.flags & 0x3000) && !(t.flags & kGizItemFlagBlade))
            __builtin_trap();
    }
    return 0;
}
