/*
 * Turns the front end's text file into the FECollections lists and strings, then answers the
 * menus' questions by entry name. Loading goes line by line through one reader state: keywords
 * pick a collection and a list, fill a working entry and append a copy of it. The entry lookups
 * walk those lists, while the level, quest item and character tests go to the level list, the
 * saved game and the progress records instead. The lists are filled by FELevels_Load or directly
 * by FELevels_AddEntry, and until then the entry lookups find nothing.
 */
#include "game/frontend/FELevels.h"

#include "davade/qocore/qostr.h"
#include "davade/qofile/qofpar.h"
#include "game/flow/savegamedata.h"
#include "game/frontend/GWizMenu.h"
#include "game/levels/CharLists.h"
#include "game/levels/LevelList.h"
#include "game/progress/Collection.h"
#include "game/progress/LevelProgressRecords.h"

#include <iterator>

constinit FECollection FECollections[kFECollections] = {};
uint8_t (*FrontEnd_TrueAdventurerHook)(int32_t levelIndex) = nullptr;

namespace {

// The hub collections the name lookups walk: boxes 1 to 7.
constexpr int32_t kFELevelsHubCollections = 7;
// Quest items locked by the saved game's character groups 0 to 5.
constexpr int32_t kFELevelsQuestGroupItems[] = {0, 14, 2, 6, 10, 3};

using FEList = CSListHeader<FECollectionEntry>;

void FELevels_copy(char* to, const char* from) { QoStrNCpy(to, from ? from : "", kFENameSize); }

// The member pointer picks which of a collection's lists to walk, so the level, character and
// vehicle lookups share this one loop. The entry returned still belongs to its list and is gone
// once it is removed there.
FECollectionEntry* FELevels_findIn(FEList FECollection::*list, const char* name) {
    if (!name)
        return nullptr;
    for (int32_t c = 0; c < kFELevelsHubCollections; ++c)
        for (FECollectionEntry* e = (FECollections[c].*list).Head(); e; e = e->Next())
            if (QoStrICmp(e->Name, name) == 0)
                return e;
    return nullptr;
}

// The level of that name and its index; null without one.
const LevelData* FELevels_level(const char* name, int32_t* index) {
    *index = -1;
    // With a null name the index keeps the -1 set above, and a level is accepted only with an
    // index of 0 or more, since callers use it to address save and progress records.
    const LevelData* level = name ? Levels_FindByName(name, index) : nullptr;
    return level && *index >= 0 ? level : nullptr;
}

// The level's progress flag byte from the saved game; 0 without one.
uint8_t FELevels_progressFlags(int32_t index) {
    // Zero flags read as neither open nor completed, so without a saved game each level counts as
    // locked.
    const SaveLevelRecord* record = g_saveGameData ? g_saveGameData->Level(index) : nullptr;
    return record ? record->storyFlags : 0;
}

// The reader's state while it reads the file.
struct FELevelsReader {
    int32_t cursor = 0;
    FECollection* current = nullptr;
    FEList* list = nullptr;
    float u = 0.0f, v = 0.0f, w = 1.0f, h = 1.0f;
    char name[kFENameSize] = {};
    char displayName[kFENameSize] = {};
    char assetName[kFENameSize] = {};
};

// The next word of the line, cut to 31 characters; false when there is none.
bool FELevels_value(QoFPar* r, char* out) { return QoFParCopyWord(r, out, kFENameSize); }

// Handles one line by its first word; a word that matches no branch is ignored. State lasts from
// line to line in s, so the order of the file's lines decides where a value lands.
void FELevels_line(QoFPar* r, const char* word, FELevelsReader& s) {
    auto is = [word](const char* key) { return QoStrICmp(word, key) == 0; };
    char value[kFENameSize];
    if (is("collection_end")) {
        ++s.cursor;
    } else if (is("collection_start")) {
        // Past the last collection nothing is written.
        s.current = s.cursor < kFECollections ? &FECollections[s.cursor] : nullptr;
        // A new collection begins with no list open, otherwise its first entries could go to the
        // previous collection's list.
        s.list = nullptr;
    } else if (is("levels_start") || is("Characters_start") || is("Vehicles_start") ||
               is("Quest_items_start")) {
        if (!s.current)
            s.list = nullptr;
        else if (is("levels_start"))
            s.list = &s.current->Levels;
        else if (is("Characters_start"))
            s.list = &s.current->Characters;
        else if (is("Vehicles_start"))
            s.list = &s.current->Vehicles;
        else
            s.list = &s.current->QuestItems;
    } else if (is("level_end") || is("Character_end") || is("Vehicle_end") ||
               is("Quest_item_end")) {
        if (s.list)
            FELevels_AddEntry(s.list, s.assetName, s.u, s.v, s.w, s.h, s.name, s.displayName);
        // The rectangle is reset even when the entry was dropped, so its numbers cannot leak into
        // the next one; an entry without a Name line, though, takes over the previous name.
        s.u = s.v = 0.0f;
        s.w = s.h = 1.0f;
    } else if (is("HubName") || is("HubSearchName") || is("HubDisplayName") || is("HubImage") ||
               is("SuperKitIcon") || is("HubIntro")) {
        // A keyword without a value leaves the old string in place instead of emptying it, and
        // past the last collection there is no string to write.
        if (!FELevels_value(r, value) || !s.current)
            return;
        char* field = is("HubName")          ? s.current->HubName
                      : is("HubSearchName")  ? s.current->HubSearchName
                      : is("HubDisplayName") ? s.current->HubDisplayName
                      : is("HubImage")       ? s.current->HubImage
                      : is("SuperKitIcon")   ? s.current->SuperKitIcon
                                             : s.current->HubIntro;
        FELevels_copy(field, value);
    } else if (is("Name") || is("DisplayName") || is("AssetName")) {
        if (FELevels_value(r, value))
            FELevels_copy(is("Name")          ? s.name
                          : is("DisplayName") ? s.displayName
                                              : s.assetName,
                          value);
    } else if (is("TopLeftU") || is("TopLeftV") || is("WidthU") || is("HeightV")) {
        if (!FELevels_value(r, value))
            return;
        const float f = QoAToF(value);
        (is("TopLeftU") ? s.u : is("TopLeftV") ? s.v : is("WidthU") ? s.w : s.h) = f;
    }
}

}  // namespace

void FELevels_Load() {
    QoFPar* r = QoFParOpen("gui\\FELevels.txt");
    if (!r)
        return;
    // The cursor starts at 0 as well, so the first "collection_start" picks collection 0 again:
    // lines before and after it fill the same one.
    FELevelsReader state;
    // The collection the file writes into before any "collection_start".
    state.current = &FECollections[0];
    char word[kFENameSize];
    while (QoFParGetLine(r))
        if (FELevels_value(r, word) && word[0])
            FELevels_line(r, word, state);
    QoFParClose(r);
}

bool FELevels_AddEntry(FEList* list, const char* assetName, float u, float v, float w, float h,
                       const char* name, const char* displayName) {
    if (!list)
        return false;
    auto* e = new FECollectionEntry;
    if (!e)
        return false;
    FELevels_copy(e->AssetName, assetName);
    FELevels_copy(e->Name, name);
    FELevels_copy(e->DisplayName, displayName);
    e->left = u;
    e->top = v;
    // The file gives a corner and a size, the entry keeps two corners: u 0.25 with w 0.5 gives
    // right 0.75.
    e->right = u + w;
    e->bottom = v + h;
    list->InsertAfter(e, nullptr);
    return true;
}

bool FELevels_RemoveByName(FEList* list, const char* name) {
    if (!list || !name)
        return false;
    for (FECollectionEntry* e = list->Head(); e; e = e->Next())
        if (QoStrICmp(e->Name, name) == 0) {
            // The entry is unlinked before it is freed, and the return leaves the loop before
            // e->Next() could read freed memory.
            list->Remove(e);
            delete e;
            return true;
        }
    return false;
}

bool FELevels_RemoveAt(FEList* list, int32_t n) {
    FECollectionEntry* e = list && n >= 0 ? list->GetNth(n) : nullptr;
    if (!e)
        return false;
    list->Remove(e);
    delete e;
    return true;
}

void FELevels_ClearList(FEList* list) {
    // Removing entry 0 each time moves the head on, so the loop ends with an empty list; a null
    // list does nothing.
    while (list && list->Head())
        FELevels_RemoveAt(list, 0);
}

FECollectionEntry* FrontEnd_FindLevelEntry(const char* name) {
    return FELevels_findIn(&FECollection::Levels, name);
}

FECollectionEntry* FrontEnd_FindCharEntry(const char* name) {
    return FELevels_findIn(&FECollection::Characters, name);
}

const char* FrontEnd_FindCharAsset(const char* name) {
    const FECollectionEntry* e = FrontEnd_FindCharEntry(name);
    return e ? e->AssetName : nullptr;
}

const char* FrontEnd_FindCharDisplayName(const char* name) {
    const FECollectionEntry* e = FrontEnd_FindCharEntry(name);
    return e ? e->DisplayName : nullptr;
}

FECollectionEntry* FrontEnd_FindVehicleEntry(const char* name) {
    return FELevels_findIn(&FECollection::Vehicles, name);
}

const char* FrontEnd_FindVehicleAsset(const char* name) {
    const FECollectionEntry* e = FrontEnd_FindVehicleEntry(name);
    return e ? e->AssetName : nullptr;
}

bool FrontEnd_IsLevelLocked(const char* name) {
    int32_t index;
    // Bit 0x1 of the progress byte means open and bit 0x8, in the completed test below, means
    // completed; the two are tested independently.
    if (!FELevels_level(name, &index) || !(FELevels_progressFlags(index) & 0x1))
        return true;
    FrontEndFlags |= kFELevelUnlockSeen;
    return false;
}

bool FrontEnd_IsLevelCompleted(const char* name) {
    int32_t index;
    return FELevels_level(name, &index) && (FELevels_progressFlags(index) & 0x8);
}

bool FrontEnd_HasTrueAdventurer(const char* name) {
    int32_t index;
    if (!FELevels_level(name, &index) || !FrontEnd_TrueAdventurerHook ||
        !FrontEnd_TrueAdventurerHook(index))
        return false;
    FrontEndFlags |= kFELevelUnlockSeen;
    return true;
}

float FrontEnd_LevelBestTime(const char* name) {
    int32_t index;
    if (!FELevels_level(name, &index))
        return 0.0f;
    const LevelProgressRecord* record = LevelProgress_Get(index);
    return record ? record->bestTime : 0.0f;
}

bool FrontEnd_IsQuestItemLocked(int32_t item) {
    // The position in the table is the character group: item 14 stands at position 1 and waits for
    // group 1, item 10 for group 4. Without a saved game all six listed items are locked.
    for (int32_t i = 0; i < int32_t(std::size(kFELevelsQuestGroupItems)); ++i)
        if (kFELevelsQuestGroupItems[i] == item)
            return !(g_saveGameData && g_saveGameData->IsCharGroupComplete(i));
    return false;
}

bool FrontEnd_IsCharUnlockedInHub(const char* name, int32_t slot) {
    return name && Collection_IsCharacterUnlocked(CharList_FindByName(name), slot) != 0;
}

void FELevelsResetForTests() {
    for (FECollection& c : FECollections) {
        FELevels_ClearList(&c.Levels);
        FELevels_ClearList(&c.Characters);
        FELevels_ClearList(&c.Vehicles);
        FELevels_ClearList(&c.QuestItems);
        FELevels_ClearList(&c.Unused);
        c = FECollection{};
    }
    FrontEnd_TrueAdventurerHook = nullptr;
    FrontEndFlags = 0;
}

const char* FECollections_HubSearchName(int32_t collection) {
    return collection >= 0 && collection < kFECollections ? FECollections[collection].HubSearchName
                                                          : nullptr;
}

int32_t FECollections_LevelCount(int32_t collection) {
    if (collection < 0 || collection >= kFECollections)
        return 0;
    int32_t n = 0;
    for (const FECollectionEntry* e = FECollections[collection].Levels.Head(); e; e = e->Next())
        ++n;
    return n;
}

const char* FECollections_LevelName(int32_t collection, int32_t n) {
    if (collection < 0 || collection >= kFECollections || n < 0)
        return nullptr;
    // n counts down to 0 along the list: for n = 2 two entries are passed and the third one's name
    // is returned; a list that is too short falls through to null.
    for (const FECollectionEntry* e = FECollections[collection].Levels.Head(); e; e = e->Next())
        if (n-- == 0)
            return e->Name;
    return nullptr;
}
