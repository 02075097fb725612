// The collection set's and the progress records' per-level steps before
// they exist: the player item types of the collection set, its destruction,
// and the release of the level's progress records. Each call notes itself in
// the seam log (davade/qocore/qoseams.h).
#pragma once

#include <cstdint>

struct WorldInfo;

void Collection_ApplyPlayerItemTypes(void* collectionSet);
void CollectionSet_Destroy(void* collectionSet);
void Progress_ReleaseLevel(WorldInfo* world);
