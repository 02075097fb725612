// The figures of the character model memory: where it starts, its top and
// its floor (the lowest the free space has reached down to). The model
// loader keeps them; until it does they are the start-up's (all 0) or a
// test's.
#pragma once

#include <cstdint>

struct CharModelMemory {
    uintptr_t start;
    uintptr_t top;
    uintptr_t floor;
};
extern CharModelMemory CharModel_Memory;

void CharModelMemoryResetForTests();
