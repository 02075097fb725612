// The collection's two hint lists before the collection is built: the
// character types the hints point the players at, each list ended by -1 (or
// full). Tests fill them.
#pragma once

#include <cstdint>

constexpr int32_t kCollectionHintEntries = 8;
extern int16_t Collection_HintLists[2][kCollectionHintEntries];

void CollectionHintSeamsResetForTests();
