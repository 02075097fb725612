// The collection set's per-level steps before it exists: the player item
// types of the collection set and its destruction. Each call notes itself in
// the seam log (davade/qocore/qoseams.h).
#pragma once

#include <cstdint>

struct WorldInfo;

void Collection_ApplyPlayerItemTypes(void* collectionSet);
void CollectionSet_Destroy(void* collectionSet);
