// The level record: one per level of the level list, read from the level
// list file at start-up. Only the fields the game code reads so far are here;
// they keep the record's order.
#pragma once

#include <cstdint>

struct LevelData {
    int8_t terrainLowLimit;  // the kill height in whole units ("terlow"), -4 by default
};
