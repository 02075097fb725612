// What the interactive display classes ask of the display manager before it
// exists: its table of display kinds, which the boot fills, and the lookup
// of a kind's creator by name, which refuses the kinds it does not know.
#pragma once

#include <cstdint>

class InteractiveDisplay;

// Makes a display of one kind at the arena cursor rounded up to 16 bytes and
// moves the cursor past it; null when the display would reach the end, the
// cursor left rounded up (untouched when rounding would pass the end).
using DisplayCreator = InteractiveDisplay* (*)(uintptr_t* cursor, uintptr_t* end);

struct DisplayTypeEntry {
    static constexpr int32_t kTypeNameSize = 32;
    static constexpr int32_t kShortNameSize = 8;

    char typeName[kTypeNameSize];
    char shortName[kShortNameSize];
    DisplayCreator creator;
};

class InteractiveDisplayManager {
public:
    static constexpr int32_t kMaxTypes = 8;

    // Copies both names (cut to 31 and 7 characters) and the creator into
    // the next entry and returns the creator. A table already full, a
    // missing or empty name or a null creator registers nothing and answers null.
    DisplayCreator RegisterType(const char* typeName, const char* shortName,
                                DisplayCreator creator);
    // The creator of the first entry whose type name or short name equals
    // the word without regard to case; null for a null word or one that no
    // registered kind has.
    DisplayCreator FindCreator(const char* word) const;
    // The current display when it is active (and, with a name, carries that
    // name without regard to case); null otherwise.
    InteractiveDisplay* FindActive(const char* name) const;

    DisplayTypeEntry types[kMaxTypes] = {};
    uint32_t typeCount = 0;
    InteractiveDisplay* current = nullptr;  // the display in use, null none
};

extern InteractiveDisplayManager theInteractiveDisplayManager;

void DisplayManagerSeamsResetForTests();
