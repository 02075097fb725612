// What the area load asks of the level list, the character lists, the icon
// and character scenes, the collection sets, the front end and the sound
// before they exist. Step bodies note their calls in the seam log
// (davade/qocore/qoseams.h) and do nothing more; the queries answer the
// values below, which tests may script. The area load may run them on the
// background runner: they keep no state of their own beyond the answers.
#pragma once

#include <cstdint>

struct AreaCharEntry;
struct AreaData;

// ---- The level list ----------------------------------------------------------
// The level list's step before a level change (nothing yet).
void Levels_PreChange(int32_t value);
// The character set the level list has ready for the area and level:
// Levels_ReadyCharSetAnswer (null: none).
const AreaCharEntry* Levels_ReadyCharSet(int32_t area, int32_t level);
extern const AreaCharEntry* Levels_ReadyCharSetAnswer;
// The characters the level list supplies for a level with second-word flag
// bit 27: at most `max` types into out, their count (none yet); *skipOwn
// gets the flag that skips the level's own entries with kind bit 2.
int32_t Levels_SupplyCharacters(int32_t level, int16_t* out, int32_t max, int32_t* skipOwn);
// The level's own character list (-1 ended): Levels_CharListAnswer.
const AreaCharEntry* Levels_CharacterList(int32_t level);
extern const AreaCharEntry* Levels_CharListAnswer;
// The area's character set (-1 ended; null none): Areas_CharSetAnswer. Its
// second list, when there is one, is registered with the level list.
const AreaCharEntry* Areas_CharacterSet(int32_t area);
extern const AreaCharEntry* Areas_CharSetAnswer;
void Levels_RegisterAreaSecondSet(int32_t area);
// The area's vehicle list (-1 ended; null none): Areas_VehicleListAnswer.
const AreaCharEntry* Areas_VehicleList(int32_t area);
extern const AreaCharEntry* Areas_VehicleListAnswer;

// ---- Character lists and the party -----------------------------------------
// Whether the type belongs to the character class (mask), is available to
// the player, carries the list's per-type mark, or its exclusion mark.
// Answers: no class, available, no marks.
bool CharList_HasClass(int32_t type, uint32_t classMask);
bool CharList_IsAvailable(int32_t type);
bool CharList_HasTypeMark(int32_t type);
bool CharList_IsExcluded(int32_t type);
// The selectable characters of a class, the characters that unlocked
// extras grant and those the story state makes available: at most `max`
// types into out, their count (none yet).
int32_t CharList_SelectableOfClass(uint32_t classMask, int16_t* out, int32_t max);
int32_t Extras_UnlockedCharacters(int16_t* out, int32_t max);
int32_t Story_AvailableCharacters(int16_t* out, int32_t max);
// The remembered vehicle choice (-1 none).
extern int32_t Party_VehicleChoice;
// The characters' selection: the pending flag and the chosen players' and
// vehicle pairs (-1 none), with the vehicle selection's entry count.
extern int32_t CharSelect_Pending;
extern int32_t CharSelect_Players[2];
extern int32_t CharSelect_Vehicles[2];
extern int32_t CharSelect_VehicleCount;
// Releases the resources of every character record that holds them.
void CharRecords_ReleaseResources();
// A player-made adventure's stage characters for the level (none yet): at
// most `max` types into out, their count; whether a stage runs.
int32_t Adventure_StageCharacters(int32_t level, int16_t* out, int32_t max);
bool Adventure_StageRunning();
// The flags of the current arcade entry (0 yet).
uint32_t Arcade_CurrentEntryFlags();

// ---- Icons, character scenes and collection sets ------------------------
void IconScenes_Load(const AreaCharEntry* list);
void IconSets_Free();
void CharScenes_AreaLoad(const AreaCharEntry* list);
void CharScenes_AreaFree();

// ---- Front end and sound ------------------------------------------------------
// The world map ("WorldMapBase" of the interactive displays) is told to stop
// when it shows.
void WorldMap_StopIfShowing();
// The loading screen: its camera (an identity view with the field-of-view
// factor), the sound-effect volume from the options, the area's listed
// sounds and the area's music box.
void LoadScreen_SetCamera(float fovFactor);
void LoadScreen_RestoreSfxVolume();
void LoadScreen_PreloadAreaSounds(AreaData* area);
void LoadScreen_StartAreaMusic();

void AreaLoadSeamsResetForTests();
