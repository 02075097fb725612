// The extras table, the hub's display list and the game's display table as
// the save data and the extras shop ask them before the front end builds
// them. The answers come from the record below (tests fill it); the
// sell-back notes its call in the seam log and clears the extra's current
// flag.
#pragma once

#include <cstdint>

struct CheatRecord;

struct ExtraEntry {
    uint8_t owned;           // its bit of the unlocked-extras set
    uint8_t current;         // its active flag: worn or switched on now
    int16_t collectionSlot;  // the save index: the area whose bonus 2 bit awards it; -1 none
    // What the shop reads: the cheat record (null: none; its flags and
    // display text), the price in pegs and the name of the special that
    // shows the extra.
    const CheatRecord* record = nullptr;
    uint32_t price = 0;
    const char* modelName = nullptr;
};

struct ExtrasTableState {
    ExtraEntry* extras;
    int32_t extraCount;
    // The hub's display list: one found flag per entry.
    const uint8_t* hubFound;
    int32_t hubDisplayCount;
    // The state byte of each entry of the game's display table.
    uint8_t* displayStates;
    int32_t displayCount;
};
extern ExtrasTableState ExtrasTable;

// The extra's record; null outside the table.
ExtraEntry* Extras_Get(int32_t extra);
int32_t Extras_Count();
// Sells the extra back: it is no longer current (noted).
void Extras_SellBack(int32_t extra);
// Whether the extra is switched on now; false outside the table.
bool Extras_IsOn(int32_t extra);
// The hub's found-set test of display entry i (false outside the list).
bool HubDisplay_IsFound(int32_t entry);
int32_t HubDisplay_Count();
// Clears the state byte of every entry of the display table.
void DisplayTable_ClearStates();

void ExtrasSeamsResetForTests();
