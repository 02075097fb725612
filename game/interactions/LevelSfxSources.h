// The level's placed sound sources (a table inside the world record): the
// engine samples the level registered while it loaded, with a use count each.
// game/interactions/GameSfx.h fills and clears it.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

constexpr int32_t kLevelSfxSources = 64;
struct LevelSfxSource {
    QoVec position;
    int16_t engineId = -1;  // -1 free
    uint8_t uses = 0;       // saturates at 255
};
struct LevelSfxSources {
    LevelSfxSource entries[kLevelSfxSources];
    int32_t count = 0;
};
