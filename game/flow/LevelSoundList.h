// The level's sound list: every sample a loaded level can play, gathered
// from its area and level settings, character types, gizmos, cutscenes,
// grabbers, bosses, projectiles and the sounds its files name, so that only
// those samples stay loaded while it is played.
#pragma once

#include <cstdint>

struct SfxIdList;
struct SoundUsedSet;
struct WorldInfo;

// Builds the level's list into *list (cleared first) in its fixed order of
// sources, each sample once at the place of its first mention, at most 1024,
// with -1 written after the last. Returns the count. A null world reads
// none of a world's sources (the sounds every level has, and those of
// sources outside the world, are still added).
int32_t Level_BuildSfxList(const WorldInfo* world, SfxIdList* list);

// Called when a loaded level is reset for play: builds the list on the
// stack, marks its samples as needed in the sound interface and stores the
// interface's needed set under "LevelBits" (made the first time). Returns
// that record; null without a sound interface or when the record cannot be
// made.
SoundUsedSet* Level_CollectSfx(WorldInfo* world);
