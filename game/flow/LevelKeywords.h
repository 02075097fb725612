// The game's own keywords of a level's configuration text (pool capacities,
// wind and slide values, the level's sound set-up) and the option defaults
// every level record gets when the level list is read.
#pragma once

struct LevelData;
struct QoFParCommand;

// The keyword table, 29 entries in their fixed order ended by a null
// keyword; the handlers write into Levels_Configuring (nothing without one).
// The sound keywords are the sound interface's own handlers.
const QoFParCommand* Level_GameKeywordTable();
constexpr int kLevelGameKeywordCount = 29;

// Writes the option defaults into a level record (null does nothing).
void Level_SetOptionDefaults(LevelData* level);
