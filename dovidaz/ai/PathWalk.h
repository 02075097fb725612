// What path-mode code asks of the level's AI system besides its paths: how
// many level objects of a kind it holds and where a locator set stands among
// its sets. The answers come from the AI manager when the level has one,
// else from the AI system's own arrays. (The path walking itself is declared
// in AIPaths.h.)
#pragma once

#include <cstdint>

struct AILOCATORSET;
struct AISys;

enum : int32_t {
    kAISysLocators = 0,
    kAISysCreatures = 1,
    kAISysAreas = 2,  // trigger areas
    kAISysLocatorSets = 3,
};

// The count of the kind's objects; 0 for no system or another kind.
int32_t AISys_ObjectCount(const AISys* sys, int32_t kind);
// The set's index among the system's locator sets; -1 when it is not one.
int32_t AISys_LocatorSetIndex(const AISys* sys, const AILOCATORSET* set);
