// A find-character hook for tests: a small table of named characters that
// AISys_FindCharByName answers from once Install() has put the hook in the
// AI module.
#pragma once

#include "davade/qocore/qostr.h"
#include "dovidaz/ai/AIPlugs.h"

#include <cstdint>

struct TestNamedChar {
    const char* name;
    GameObject* character;
};

struct TestNamedChars {
    static constexpr int32_t kCount = 16;
    static inline TestNamedChar rows[kCount] = {};

    static GameObject* Find(AISys*, const char* name) {
        if (!name)
            return nullptr;
        for (const TestNamedChar& row : rows)
            if (row.name && row.character && QoStrICmp(row.name, name) == 0)
                return row.character;
        return nullptr;
    }
    // Empties the table and installs the hook.
    static void Install() {
        for (TestNamedChar& row : rows)
            row = {};
        AIHost_SetFindCharacter(Find);
    }
};
