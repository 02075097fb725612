// The area list: the areas that group the levels (a hub and its story
// levels, a bonus area, ...), read once at start-up from "levels\areas.txt"
// after the level list; the lookups over it, the linking of areas to their
// levels, the list of areas outside every episode and the rows of the
// development area-select menu.
#pragma once

#include <cstdint>

struct AreaData;
struct LevelData;
struct QoFPar;

constexpr int32_t kAreasMax = 72;

// Reads the area list file into the region from *cursor (aligned for the
// record) to end, at most maximum areas. Returns the array and writes the
// count (also to Areas_List and Areas_Count), leaving *cursor behind the last
// record. A missing file writes a count of 0 and returns null; a file
// without an accepted area returns null with the count untouched. An area
// that would pass end is not opened (one warning).
AreaData* Areas_ConfigureList(const char* fileName, uintptr_t* cursor, uintptr_t end,
                              int32_t maximum, int32_t* count);
// The same over an open reader, which it closes.
AreaData* Areas_ConfigureListFrom(QoFPar* reader, uintptr_t* cursor, uintptr_t end, int32_t maximum,
                                  int32_t* count);

// Lookups: the first match wins.
AreaData* Areas_FindByName(const char* name, int32_t* index);
AreaData* Areas_FindByMainLevel(int32_t level);
AreaData* Areas_FindByGuestLevel(int32_t level);
int32_t Areas_FindByCurioCharacter(int32_t character);
// The area query: non-zero when the area may use two worlds (it exists and
// lacks "single_buffer"); 0 for an area outside the list.
int32_t Areas_MayUseTwoWorlds(int32_t area);

// One entry of the link table: an area name and where its record goes.
struct AreaLink {
    const char* name;  // null ends the table
    AreaData** area;
};
// Stores each named area (null when absent), then marks the levels of hub
// areas (level flag bit 24) and use-bank areas (bit 42), and gives each level
// its main area's index and its position in that area.
void Areas_LinkLevels(const AreaLink* table);

// The areas whose episode is -1, as 16-bit area indices placed at *cursor
// (4-byte aligned); the cursor moves past the list. With no such area the
// list is null and the cursor stays at the aligned start.
void Areas_BuildNoEpisodeList(uintptr_t* cursor);
extern int16_t* Areas_NoEpisodeList;
extern int32_t Areas_NoEpisodeCount;

// The next level of the level's area after its position there, skipping
// cut-scene levels and stopping before the area's last listed level; the
// level itself when it has no area or no later level qualifies.
LevelData* Levels_NextInArea(int32_t level);
// The level at that position of the area's list (0: its first, the level
// that stands for the area); null for a null area or a position outside its
// list.
LevelData* Area_GetLevel(const AreaData* area, int32_t position);

// ---- The area-select menu ---------------------------------------------------
// The two save-game tests shown as "o" and "s" on area rows (null: "-").
using AreaSelectTest = bool (*)(int32_t area);
extern AreaSelectTest AreaSelect_SavedTest;
extern AreaSelectTest AreaSelect_StoryTest;
// The text of an area row; its length.
int32_t AreaSelect_AreaRow(int32_t area, char* out, int32_t size);
// The text and colour of the row of the area's level at position; its length
// (0 with an empty text outside the area's list).
struct AreaSelectColour {
    uint8_t r, g, b;
};
int32_t AreaSelect_LevelRow(int32_t area, int32_t position, bool highlighted, char* out,
                            int32_t size, AreaSelectColour* colour);
// Choosing a level row: clears the active mission and asks for that level.
void AreaSelect_ChooseLevel(int32_t area, int32_t position);

void AreaListResetForTests();
