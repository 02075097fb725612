// The level's path-connection counter that path controllers of type 5
// follow, before the AI set-up keeps one: a step and a step count that
// tests set. Only index 0 exists.
#pragma once

#include <cstdint>

struct AISys;

struct AIPathCnxCounter {
    int32_t step = 0;
    int32_t stepCount = 0;
};
extern AIPathCnxCounter AIPathCnx_Counter;

// The counter of that index: index 0 gives the level's one, any other null.
AIPathCnxCounter* AISys_PathCnxCounter(AISys* sys, int32_t index);

void PathCnxCounterSeamsResetForTests();
