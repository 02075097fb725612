// The level's zone-visibility table as the characters' frame reads it: one
// byte per zone, non-zero when the zone is visible. Until the level data
// keeps it the table is empty (null), and every zone counts as visible.
#pragma once

#include <cstdint>

extern const uint8_t* Level_ZoneVisibility;
extern int32_t Level_ZoneCount;

// Whether the zone is visible: true for no zone (-1), without a table and
// for a zone the table does not hold.
bool Level_ZoneVisible(int32_t zone);
