#include "game/levels/ZoneVisibilitySeams.h"

constinit const uint8_t* Level_ZoneVisibility = nullptr;
constinit int32_t Level_ZoneCount = 0;

bool Level_ZoneVisible(int32_t zone) {
    if (!Level_ZoneVisibility || zone < 0 || zone >= Level_ZoneCount)
        return true;
    return Level_ZoneVisibility[zone] != 0;
}
