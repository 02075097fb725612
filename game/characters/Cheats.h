// The cheat list: the extras a player unlocks (by code, by an area's red slab
// or in the shop) and switches on and off. Every switched-on cheat adds its
// two flag words to one combined mask that game code queries with
// Cheats_FlagMask. The list itself is static data picked at start-up; the
// unlocked bits live in the saved game; the on/off bytes live in the list.
#pragma once

#include <cstdint>

// Flag word 1 bits with a meaning here.
enum : uint32_t {
    kCheatScoreX2 = 0x4,
    kCheatScoreX3 = 0x8,
    kCheatScoreX4 = 0x10,
    kCheatScoreX6 = 0x20,
    kCheatScoreX8 = 0x40,
    kCheatScoreX10 = 0x80,
    kCheatInvincible = 0x100,
    kCheatPowerUp = 0x20000,         // on while a shared power-up runs outside vehicle areas
    kCheatPowerUpVehicle = 0x40000,  // the same inside vehicle areas
    kCheatCoins = 0x400000,          // coin-affecting: not in bonus areas; temporary
    kCheatAlwaysAvailable = 0x2000000,
    kCheatSuitUpgrade = 0x4000000,  // temporary; not in the extras menu
    kCheatUnlisted = 0x8000000,
};
constexpr uint32_t kCheatTemporary = kCheatCoins | kCheatSuitUpgrade;

struct CheatRecord {
    const char* key;          // "CHEAT_SCOREX2"; also its label in the text tables
    const char* displayText;  // set by Cheats_InitTexts
    uint32_t flags;
    uint32_t flags2;
};

constexpr int32_t kCheatCodeSize = 7;  // six characters and a zero

struct CheatEntry {
    CheatRecord* record;  // null ends a list
    int32_t price;
    char code[kCheatCodeSize];
    int8_t area;  // the area whose red slab holds it, -1 none
    const char* icon;
    void* variable;
    uint8_t active;
    int8_t order;  // order among the area-held cheats, -1 none
};

struct CheatList {
    CheatEntry* entries;
    int32_t count;
    int32_t areaCounter;
    uint32_t mask;
    uint32_t mask2;
};

constexpr int32_t kCheatRecordCount = 19;
// The records and this title's list (19 entries and the terminator). Game
// variants 1 and 3 take the same list: their own lists are not part of this
// title.
extern CheatRecord Cheats_Records[kCheatRecordCount];
extern CheatEntry Cheats_ListVariant2[kCheatRecordCount + 1];
// The list a game variant uses.
CheatEntry* Cheats_ListForVariant(int32_t variant);

extern CheatList g_cheatList;
extern CheatList* Cheats_Current;  // names g_cheatList
// The saved game's unlocked bits (bit i = entry i); null until the save
// layout sets it: then nothing is unlocked and nothing can be set.
extern uint32_t* Cheats_UnlockedBits;
// The shared power-up mode and its timer (seconds), written by the power-ups.
extern int32_t Cheats_PowerUpShared;
extern float Cheats_PowerUpTimer;
// Non-zero while the current area is a vehicle area.
extern int32_t Cheats_VehicleArea;
// The game-wide score multiplier; 0: no extra factor.
extern int64_t Score_Multiplier;

void Cheats_SetList(CheatEntry* entries);
uint64_t Cheats_FlagMask(uint32_t mask, uint32_t mask2);
uint64_t Cheats_EntryFlags(int32_t index, uint32_t mask, uint32_t mask2);
int32_t Cheats_SetActive(const CheatRecord* record, int32_t on);
int32_t Cheats_IsActive(const CheatRecord* record);
// Whether the extra of that key is on (a key the list lacks is off).
bool Cheats_IsActiveByName(const char* name);
void Cheats_ClearActive(int32_t onlyTemporary);
int32_t Cheats_AllowedInArea(int32_t level);
void Cheats_AssignToArea(int32_t index, int32_t area);
void Cheats_SetUnlocked(int32_t index);
int32_t Cheats_IsUnlocked(int32_t index);
int32_t Cheats_DisplayNumber(int32_t order, int32_t suitUpgrades);
void Cheats_SaveActiveBits(uint32_t* bits, int32_t count);
void Cheats_LoadActiveBits(const uint32_t* bits);
int64_t Score_ApplyMultipliers(int64_t amount);

// The key of the extra-hearts cheat, the one special record the game names:
// switching it re-applies the players' heart limits. This title's list does
// not hold it.
constexpr const char* kCheatExtraHeartsKey = "CHEAT_EXTRAHEARTS";

// ---- Codes ---------------------------------------------------------------
// The fixed code "W4RBLE" is recognised once: entering it sets
// Cheats_FixedCodeUsed, which other game code may read, and shows the
// message "The wren sings for you!". Once the switch is set the code is an
// ordinary unknown code.
extern const char kCheatsFixedCode[];
extern const char kCheatsFixedCodeMessage[];
extern int32_t Cheats_FixedCodeUsed;
// A code the list and the character collection do not know goes to this
// hook last when it is installed (null at start): it returns 1 and sets
// *outText to the text to show when it takes the code, else 0. The text is
// shown for a while after the call: it must stay valid.
using CheatsCodeHookFn = int32_t (*)(const char* code, const char** outText);
extern CheatsCodeHookFn Cheats_CodeHook;
// Tries a typed code (letter case does not count): the fixed code while its
// switch is off; else each entry not yet unlocked whose code it is, in list
// order (its unlocked bit is set, its display text shown; an unlocked entry
// is passed over, so a later entry with the same code can still take it);
// else each character unlock record of the collection whose code it is and
// whose character is still locked in its slot, when the unlock succeeds (the
// character's name shown); else the hook. Returns 1 with the text to show in
// *outText (when given), or 0 with it null. A null or empty code is
// refused, and an entry or record without a code never matches.
int32_t Cheats_CheckCode(const char* code, const char** outText);

// Gizmo-side services of the list (game/gizmos/CheatServices.cpp).
int32_t Cheats_FindByName(const char* name);
void Cheats_InitTexts();
void Cheats_RecomputeFlags();
// Whether the record's power-up flag is in force now (shared mode on, timer
// running, the flag of the area kind present).
bool Cheats_PowerUpApplies(const CheatRecord* record);

void CheatsResetForTests();
