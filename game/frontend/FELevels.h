// The front end's collections: per collection the levels, characters,
// vehicles and quest items the menus show with a picture, a name and a
// display text, and six hub strings, read once at start-up from
// "gui\FELevels.txt". The menus address collections by their position in
// the file: 0 to 6 belong to boxes 1 to 7, 7 holds the quest items, 8 the
// hub and theme pictures, 9 to 16 the builder themes' templates, 17 the
// backgrounds and 18 the customisable characters. Main thread only.
//
// The file is keyword lines (any letter case): "collection_start" makes the
// collection at the write cursor current, "collection_end" moves the cursor
// on; "levels_start", "Characters_start", "Vehicles_start" and
// "Quest_items_start" pick the current list; "Name", "DisplayName",
// "AssetName" and "TopLeftU", "TopLeftV", "WidthU", "HeightV" set the working
// entry; "level_end", "Character_end", "Vehicle_end" or "Quest_item_end"
// appends it to the current list (the rectangle then goes back to the whole
// bitmap, the names stay); "HubName", "HubSearchName", "HubDisplayName",
// "HubImage", "SuperKitIcon" and "HubIntro" set the current collection's
// strings. Writes past the 20th collection are ignored, an entry closed
// before any list was opened is dropped, and every value keeps at most 31
// characters.
#pragma once

#include "davade/qocore/qolist.h"
#include "dovidaz/Memory/FrameworkMemory.h"

#include <cstdint>

constexpr int32_t kFECollections = 20;
constexpr int32_t kFENameSize = 32;

// An entry of a collection list, from the framework pool. The rectangle is
// the part of the bitmap shown, in texture coordinates.
struct FECollectionEntry : public CSListLink<FECollectionEntry> {
    FRAMEWORK_CLASS_ALLOCATION(FECollectionEntry, g_frameworkPool)

    char AssetName[kFENameSize] = {};
    char Name[kFENameSize] = {};
    char DisplayName[kFENameSize] = {};
    float left = 0.0f, top = 0.0f, right = 1.0f, bottom = 1.0f;
};

struct FECollection {
    CSListHeader<FECollectionEntry> Levels;
    CSListHeader<FECollectionEntry> Characters;
    CSListHeader<FECollectionEntry> Vehicles;
    CSListHeader<FECollectionEntry> QuestItems;
    CSListHeader<FECollectionEntry> Unused;  // always empty
    char HubName[kFENameSize] = {};
    char HubSearchName[kFENameSize] = {};
    char HubDisplayName[kFENameSize] = {};
    char HubImage[kFENameSize] = {};
    char SuperKitIcon[kFENameSize] = {};
    char HubIntro[kFENameSize] = {};
};

extern FECollection FECollections[kFECollections];

// The front end's flag word (the wizard's, game/frontend/GWizMenu.h): the
// level tests set kFELevelUnlockSeen when they find a level open.
extern uint32_t FrontEndFlags;

// Reads "gui\FELevels.txt" into the collections; a missing file leaves them
// as they are.
void FELevels_Load();
// Collection c's hub area name, the number of levels in its Levels list and
// the name of its n-th level (null, 0 and null outside the collections and
// the list).
const char* FECollections_HubSearchName(int32_t collection);
int32_t FECollections_LevelCount(int32_t collection);
const char* FECollections_LevelName(int32_t collection, int32_t n);
// Appends an entry (names cut to 31 characters; right = u + w, bottom =
// v + h) to the list; false for a null list or when the pool refuses.
bool FELevels_AddEntry(CSListHeader<FECollectionEntry>* list, const char* assetName, float u,
                       float v, float w, float h, const char* name, const char* displayName);
// Unlinks and frees the first entry whose Name equals name (any case), or
// the n-th entry; false when there is none.
bool FELevels_RemoveByName(CSListHeader<FECollectionEntry>* list, const char* name);
bool FELevels_RemoveAt(CSListHeader<FECollectionEntry>* list, int32_t n);
// Frees every entry of the list.
void FELevels_ClearList(CSListHeader<FECollectionEntry>* list);

// Looked up by Name (any case) across the hub collections 0 to box count -
// 2 (collections 0 to 6), first match in collection then list order; null
// when none matches.
FECollectionEntry* FrontEnd_FindLevelEntry(const char* name);
FECollectionEntry* FrontEnd_FindCharEntry(const char* name);
const char* FrontEnd_FindCharAsset(const char* name);
const char* FrontEnd_FindCharDisplayName(const char* name);
FECollectionEntry* FrontEnd_FindVehicleEntry(const char* name);
const char* FrontEnd_FindVehicleAsset(const char* name);

// The menus' tests of a level named in an entry, by its progress in the
// saved game: locked (also with no such level or no saved game; an open
// level sets kFELevelUnlockSeen), completed, its True Adventurer mark (also
// sets kFELevelUnlockSeen) and its best time (0 without one).
bool FrontEnd_IsLevelLocked(const char* name);
bool FrontEnd_IsLevelCompleted(const char* name);
bool FrontEnd_HasTrueAdventurer(const char* name);
float FrontEnd_LevelBestTime(const char* name);
// Quest items 0, 14, 2, 6, 10 and 3 stay locked until the saved game's
// character group 0 to 5 (in that order) is complete; others never are.
bool FrontEnd_IsQuestItemLocked(int32_t item);
// The character of that name is unlocked in the hub slot (-1: the current
// area).
bool FrontEnd_IsCharUnlockedInHub(const char* name, int32_t slot);

// A level's True Adventurer byte, until the level progress records carry it:
// the hook's answer, 0 without one.
extern uint8_t (*FrontEnd_TrueAdventurerHook)(int32_t levelIndex);

// Frees every entry, empties every collection and clears the hook and the
// flag word.
void FELevelsResetForTests();
