// The level layer's release steps before their objects exist: the level's
// messages, its scene objects, its list of run-time specials, its user
// objects and its resource-cache entry. Each call notes itself in the seam log
// (davade/qocore/qoseams.h); null worlds are accepted.
#pragma once

#include <cstdint>

struct WorldInfo;

void LevelMessages_Free(WorldInfo* world);
void SceneObjects_Free(WorldInfo* world);
void SpecialList_Free(WorldInfo* world);
// Destroys one of the level's two user objects (null: nothing).
void LevelUserObject_Destroy(void* object);
// Releases the level's resource-cache entry.
void LevelResourceEntry_Release(WorldInfo* world);
// Adds a special of the scene to the level's special list.
struct QoHSpecial;
void SpecialList_Add(void* list, const QoHSpecial* special);
