// The progress tables as the save data asks them before they exist: the
// party and its unlocked characters, each area's unlockable characters, the
// relic list and the resets a new profile runs. The answers come from the
// record below (tests fill it); the resets note their calls in the seam log.
#pragma once

#include <cstdint>

constexpr int32_t kProgressAreasMax = 72;
constexpr int32_t kProgressCharactersMax = 256;

struct ProgressTablesState {
    // The unlockable characters of an area's two character sets (entries with
    // flag 8), as character indices.
    const int16_t* areaUnlockables[kProgressAreasMax];
    int32_t areaUnlockableCount[kProgressAreasMax];
    // Non-zero for each unlocked character.
    uint8_t unlocked[kProgressCharactersMax];
    // The character-group start mask the roster gives (bit j: roster entry j
    // starts a new group).
    uint32_t groupStartMask;
    // Entries of the relic list (at most the save data's 20).
    int32_t relicCount;
};
extern ProgressTablesState ProgressTables;

// The area's unlockable characters: the count, the list in *list (null for
// none or an area outside the table).
int32_t ProgressTables_AreaUnlockables(int32_t area, const int16_t** list);
bool Party_IsCharacterUnlocked(int32_t character);
void Party_UnlockCharacter(int32_t character);
uint32_t Party_CharGroupStartMask();
int32_t Relics_Count();

// The resets of a new profile: the level and area progress records, the
// party cleared and rebuilt (its first roster entry current), the default
// characters unlocked (their display names set to text 2) and the relic
// reset hook. Noted in the seam log.
void ProgressTables_ResetLevelsAndAreas();
void Party_ClearAndBuildDefault();
void Party_UnlockDefaultCharacters();
void Relics_RunResetHook();

void ProgressTablesResetForTests();
