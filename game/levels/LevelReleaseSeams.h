// The level layer's release steps before their objects exist: the level's
// messages, its scene objects, its user objects and its resource-cache
// entry. Each call notes itself in the seam log (davade/qocore/qoseams.h);
// null worlds are accepted. The level's list of run-time specials is the
// gizmo code's (SpecialList_Free and SpecialList_Add,
// game/gizmos/LevelProp.cpp).
#pragma once

#include <cstdint>

struct WorldInfo;

void LevelMessages_Free(WorldInfo* world);
void SceneObjects_Free(WorldInfo* world);
// Ends the level's list of run-time specials (WorldInfo::specialList, a
// ZuboSpecialList in the level arena: its destructor runs, deleting every
// special in it, and its block stays with the arena); the caller forgets it.
void SpecialList_Free(WorldInfo* world);
// Destroys one of the level's two user objects (null: nothing).
void LevelUserObject_Destroy(void* object);
// Releases the level's resource-cache entry.
void LevelResourceEntry_Release(WorldInfo* world);
// Adds a special of the scene to the level's special list (a
// ZuboSpecialList): one level special object per scene special, so a
// special already listed is not added again. Nothing for null.
struct QoHSpecial;
void SpecialList_Add(void* list, const QoHSpecial* special);
