// The last entry a menu page printed, as the page asked for it (text, alpha
// and colour), recorded through the menu layer's entry hook, for the tests
// of the pages.
#pragma once

#include "dovidaz/GUI/ApiMenu.h"

#include <cstdio>

namespace menu_test {

struct EntryRecord {
    int32_t calls;
    const ApiMenuPageState* menu;
    char text[128];  // cut to fit
    int32_t alpha;
    ApiMenuColour colour;
};

inline EntryRecord& Entries() {
    static EntryRecord record;
    return record;
}

// The record cleared, the pages' print settings at their start, the hook on.
inline void RecordEntries() {
    Entries() = EntryRecord{};
    ApiMenuPrintResetForTests();
    ApiMenu_EntryHook = [](const ApiMenuPageState* menu, const char* text, int32_t alpha,
                           ApiMenuColour colour) {
        EntryRecord& r = Entries();
        ++r.calls;
        r.menu = menu;
        std::snprintf(r.text, sizeof r.text, "%s", text ? text : "");
        r.alpha = alpha;
        r.colour = colour;
    };
}

}  // namespace menu_test
