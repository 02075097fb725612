// The door and level-transition code as the level exit calls it, before the
// character interactions build it: recorded. The seam log notes
// "Level_TransitionTo"; the calls and the last call's arguments are kept.
#pragma once

#include <cstdint>

struct WorldInfo;

void Level_TransitionTo(WorldInfo* world, int32_t a, int32_t b, int32_t c, int32_t d, int32_t flag);

struct LevelTransitionRecord {
    int32_t calls;
    WorldInfo* world;
    int32_t args[4];
    int32_t flag;
};
extern LevelTransitionRecord Level_TransitionRecord;

void LevelTransitionSeamsResetForTests();
