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

struct GameObject;

// The zone visibility of characters: row i holds the characters (by
// `index`) that character i may not see by the level's zones; all zero (no
// character hidden) until the zone system fills rows.
extern uint64_t Zones_SightBlocked[64];

// Refreshes the rows of the characters of both lists: each allows the
// characters of the other list while both stand in visible zones (a
// character outside 0..63 is left out). The level's zone system and sight
// byte are not read yet.
void Zones_UpdateVisibility(void* zones, int32_t divisor, int32_t countA, GameObject** listA,
                            int32_t countB, GameObject** listB, uint8_t sightByte);

// Whether the table lets the watcher see the other (true when either lies
// outside the table).
bool Zones_Allows(const GameObject* watcher, const GameObject* other);

void ZoneVisibilityResetForTests();
