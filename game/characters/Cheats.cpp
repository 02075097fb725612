/*
 * Keeps the table of extras, switches them on and off, and turns typed codes into unlocks.
 * Cheats_SetList must bind a list first, since entry lookups go through Cheats_Current and find
 * nothing until then. Functions that change active bytes finish with Cheats_RecomputeFlags, so
 * Cheats_FlagMask and the score factors read combined masks instead of walking the entries.
 * Unlocking is separate: it sets a saved bit and does not switch the extra on.
 */
#include "game/characters/Cheats.h"

#include "game/flow/GameFlags.h"
#include "game/levels/AreaList.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/leveldata.h"
#include "game/progress/CharNameText.h"
#include "game/progress/CollectionSeams.h"

#include <cctype>
#include <cstring>

// CHEATS_ENTRY picks records by position, so moving a row here gives its key and flags to another
// price and code. Flags combine bits: 0x460004 is the x2 score bit 0x4, the coin bit 0x400000 and
// both power-up bits. A row with two zero words never shows in Cheats_FlagMask and has to be
// queried with Cheats_IsActive.
constinit CheatRecord Cheats_Records[kCheatRecordCount] = {
    {"CHEAT_ADAPTIVE_DIFFICULTY", nullptr, 0x2000000, 0},
    {"CHEAT_SCOREX2", nullptr, 0x460004, 0},
    {"CHEAT_SCOREX3", nullptr, 0x460008, 0},
    {"CHEAT_SCOREX4", nullptr, 0x400010, 0},
    {"CHEAT_SCOREX6", nullptr, 0x400020, 0},
    {"CHEAT_SCOREX8", nullptr, 0x400040, 0},
    {"CHEAT_SCOREX10", nullptr, 0x400080, 0},
    {"CHEAT_SILHOUETTES", nullptr, 0x1, 0},
    {"CHEAT_BEEPBEEP", nullptr, 0, 0},
    {"CHEAT_ICERINK", nullptr, 0x40000000, 0},
    {"CHEAT_DISGUISES", nullptr, 0, 0},
    {"CHEAT_POOMONEY", nullptr, 0x400000, 0},
    {"CHEAT_SNAKEWHIP", nullptr, 0, 0},
    {"CHEAT_FASTBUILD", nullptr, 0x2C000, 0},
    {"CHEAT_PEG_MAGNET", nullptr, 0x470000, 0},
    {"CHEAT_INVINCIBILITY", nullptr, 0x64100, 0},
    {"CHEAT_FASTFIX", nullptr, 0x20024000, 0},
    {"CHEAT_FASTDIG", nullptr, 0x10024000, 0},
    {"CHEAT_IMMUNETOPHOBIA", nullptr, 0, 0},
};

// The codes are our own: six characters each from the code-entry alphabet
// (A-Z, 0-9), one per entry.
#define CHEATS_ENTRY(i, price, code, icon) \
    { &Cheats_Records[i], price, code, -1, icon, nullptr, 0, -1 }
// An entry's index is also its bit number in the unlocked and active bit sets, so reordering rows
// changes which extras an existing save refers to. The last row's null record stops the count in
// Cheats_SetList at 19.
constinit CheatEntry Cheats_ListVariant2[kCheatRecordCount + 1] = {
    CHEATS_ENTRY(0, 0, "AD4PT1", nullptr),
    CHEATS_ENTRY(1, 1000000, "X2K7QM", "slabextra01"),
    CHEATS_ENTRY(2, 2000000, "X3R8TW", "slabextra02"),
    CHEATS_ENTRY(3, 3000000, "X4B2NV", "slabextra03"),
    CHEATS_ENTRY(4, 4000000, "X6H5LC", "slabextra04"),
    CHEATS_ENTRY(5, 5000000, "X8J9FD", "slabextra05"),
    CHEATS_ENTRY(6, 6000000, "X10ZPG", "slabextra10"),
    CHEATS_ENTRY(7, 10000, "SH4D0W", "shopextra01"),
    CHEATS_ENTRY(8, 20000, "B33PB3", "shopextra02"),
    CHEATS_ENTRY(9, 30000, "1CER1N", "shopextra03"),
    CHEATS_ENTRY(10, 40000, "D1SGU5", "shopextra04"),
    CHEATS_ENTRY(11, 50000, "P00M0N", "shopextra05"),
    CHEATS_ENTRY(12, 100000, "SN4KEW", "slabextra08"),
    CHEATS_ENTRY(13, 100000, "FB7UIL", "slabextra06"),
    CHEATS_ENTRY(14, 100000, "PEGM4G", "slabextra07"),
    CHEATS_ENTRY(15, 100000, "1NV1NC", "slabextra06"),
    CHEATS_ENTRY(16, 100000, "F4STF1", "slabextra06"),
    CHEATS_ENTRY(17, 100000, "D1GD1G", "slabextra06"),
    CHEATS_ENTRY(18, 500000, "PH0B1A", "slabextra15"),
    {nullptr, 0, "", -1, nullptr, nullptr, 0, -1},
};
#undef CHEATS_ENTRY

constinit CheatList g_cheatList = {};
// The functions below follow this pointer without a null check, so it must name a list at all
// times; an empty list has null entries.
constinit CheatList* Cheats_Current = &g_cheatList;
constinit uint32_t* Cheats_UnlockedBits = nullptr;
constinit int32_t Cheats_PowerUpShared = 0;
constinit float Cheats_PowerUpTimer = 0.0f;
constinit int32_t Cheats_VehicleArea = 0;
constinit int64_t Score_Multiplier = 0;

CheatEntry* Cheats_ListForVariant(int32_t) { return Cheats_ListVariant2; }

// Binds a list with everything off and no area held. The bytes reset are in the caller's own
// array, so its earlier on/off state and area assignments are lost; a null array leaves an empty
// list.
void Cheats_SetList(CheatEntry* entries) {
    CheatList* list = Cheats_Current;
    list->entries = entries;
    list->count = 0;
    list->areaCounter = 0;
    Cheats_InitTexts();
    for (CheatEntry* e = entries; e && e->record; ++e) {
        e->active = 0;
        e->area = -1;
        e->order = -1;
        list->count++;
    }
    Cheats_RecomputeFlags();
}

// Hits from the second word go in the upper 32 bits, so the cast has to come before the shift. A
// hit on bit 0 of mask2 gives 0x100000000, which a caller loses by narrowing the result.
uint64_t Cheats_FlagMask(uint32_t mask, uint32_t mask2) {
    const CheatList* list = Cheats_Current;
    return (mask & list->mask) | static_cast<uint64_t>(mask2 & list->mask2) << 32;
}

uint64_t Cheats_EntryFlags(int32_t index, uint32_t mask, uint32_t mask2) {
    const CheatList* list = Cheats_Current;
    if (!list->entries || index < 0 || index >= list->count)
        return 0;
    const CheatRecord* r = list->entries[index].record;
    return (mask & r->flags) | static_cast<uint64_t>(mask2 & r->flags2) << 32;
}

// Returns the entry's index, or -1 with nothing changed when the list lacks the record.
int32_t Cheats_SetActive(const CheatRecord* record, int32_t on) {
    CheatList* list = Cheats_Current;
    for (int32_t i = 0; list->entries && i < list->count; ++i) {
        if (list->entries[i].record == record) {
            list->entries[i].active = on ? 1 : 0;
            Cheats_RecomputeFlags();
            return i;
        }
    }
    return -1;
}

int32_t Cheats_IsActive(const CheatRecord* record) {
    const CheatList* list = Cheats_Current;
    if (!list->entries || list->count == 0 || !record)
        return 0;
    for (int32_t i = 0; i < list->count; ++i)
        if (list->entries[i].record == record && list->entries[i].active)
            return 1;
    // With no matching entry switched on, a running power-up can still put the record in force; an
    // empty list has already answered 0.
    return Cheats_PowerUpApplies(record) ? 1 : 0;
}

bool Cheats_IsActiveByName(const char* name) {
    const int32_t i = Cheats_FindByName(name);
    return i >= 0 && Cheats_IsActive(Cheats_Current->entries[i].record) != 0;
}

void Cheats_ClearActive(int32_t onlyTemporary) {
    CheatList* list = Cheats_Current;
    // A non-zero argument spares extras without a coin or suit bit: CHEAT_SCOREX2 (0x460004) goes
    // off, CHEAT_FASTBUILD (0x2C000) keeps its state.
    for (int32_t i = 0; list->entries && i < list->count; ++i)
        if (!onlyTemporary || (list->entries[i].record->flags & kCheatTemporary))
            list->entries[i].active = 0;
    Cheats_RecomputeFlags();
}

// Being in a bonus area answers 1 whatever level is passed; otherwise the area found for that
// level must carry kAreaFlagBonusBuilder.
int32_t Cheats_AllowedInArea(int32_t level) {
    const AreaData* current = Areas_Get(currentAreaIndex);
    if (current && (current->flags & kAreaFlagBonus))
        return 1;
    const AreaData* area = Areas_FindByMainLevel(level);
    return area && (area->flags & kAreaFlagBonusBuilder) ? 1 : 0;
}

void Cheats_AssignToArea(int32_t index, int32_t area) {
    CheatList* list = Cheats_Current;
    if (!list->entries || index < 0 || index >= list->count || area < 0 || area >= Areas_Count)
        return;
    list->entries[index].area = static_cast<int8_t>(area);
    // The order is the counter before its increment: 0 for the first assignment, 1 for the next.
    // Assigning an entry again gives it a fresh order and leaves a gap at the old one.
    list->entries[index].order = static_cast<int8_t>(list->areaCounter & 0xFF);
    list->areaCounter++;
}

// The unlocked bits cover the listed entries only: an index outside the list
// is refused rather than reaching past the saved bit set.
static bool Cheats_unlockedIndexOk(int32_t index) {
    return Cheats_UnlockedBits && index >= 0 && index < Cheats_Current->count;
}

void Cheats_SetUnlocked(int32_t index) {
    if (Cheats_unlockedIndexOk(index))
        Cheats_UnlockedBits[index / 32] |= 1u << (index % 32);
}

int32_t Cheats_IsUnlocked(int32_t index) {
    if (!Cheats_unlockedIndexOk(index))
        return 0;
    return (Cheats_UnlockedBits[index / 32] >> (index % 32)) & 1u;
}

// Finds the entry's position among the area-held, listed entries of its kind, counted in list
// order; suit upgrades are numbered apart from the rest. If three ordinary entries carry orders 2,
// 0 and 1 down the list, order 0 gives 1, as one entry was counted before it. An order not found
// comes back unchanged.
int32_t Cheats_DisplayNumber(int32_t order, int32_t suitUpgrades) {
    const CheatList* list = Cheats_Current;
    int32_t n = 0;
    for (int32_t i = 0; list->entries && i < list->count; ++i) {
        const CheatEntry& e = list->entries[i];
        if (e.order < 0 || (e.record->flags & kCheatUnlisted))
            continue;
        const bool suit = (e.record->flags & kCheatSuitUpgrade) != 0;
        if (suit != (suitUpgrades == 1))
            continue;
        if (e.order == order)
            return n;
        n++;
    }
    return order;
}

void Cheats_SaveActiveBits(uint32_t* bits, int32_t count) {
    const CheatList* list = Cheats_Current;
    if (!bits || count <= 0)
        return;
    // Whole words are cleared, so the buffer must hold count rounded up to 32 bits: 40 clears two
    // words, and with 19 listed entries only bits 0 to 18 can then be set.
    std::memset(bits, 0, static_cast<size_t>((count + 31) / 32) * sizeof(uint32_t));
    // Only the listed entries have active bytes.
    const int32_t n = list->entries ? (count < list->count ? count : list->count) : 0;
    for (int32_t i = 0; i < n; ++i)
        if (list->entries[i].active)
            bits[i / 32] |= 1u << (i % 32);
}

void Cheats_LoadActiveBits(const uint32_t* bits) {
    CheatList* list = Cheats_Current;
    if (!bits)
        return;
    // Overwrites the active byte of each listed entry, so the caller must supply enough words for
    // the list's count: one for 19 entries.
    for (int32_t i = 0; list->entries && i < list->count; ++i)
        list->entries[i].active = (bits[i / 32] >> (i % 32)) & 1u;
    Cheats_RecomputeFlags();
}

// The factors multiply together rather than the highest winning: 100 with the x2 and x4 bits in
// the mask becomes 800, and a Score_Multiplier of 3 makes that 2400.
int64_t Score_ApplyMultipliers(int64_t amount) {
    if (Score_Multiplier != 0)
        amount *= Score_Multiplier;
    static constexpr uint32_t kBits[6] = {kCheatScoreX2, kCheatScoreX3, kCheatScoreX4,
                                          kCheatScoreX6, kCheatScoreX8, kCheatScoreX10};
    static constexpr int64_t kFactors[6] = {2, 3, 4, 6, 8, 10};
    for (int32_t i = 0; i < 6; ++i)
        if (Cheats_FlagMask(kBits[i], 0))
            amount *= kFactors[i];
    return amount;
}

constinit const char kCheatsFixedCode[] = "W4RBLE";
constinit const char kCheatsFixedCodeMessage[] = "The wren sings for you!";
constinit int32_t Cheats_FixedCodeUsed = 0;
constinit CheatsCodeHookFn Cheats_CodeHook = nullptr;

// Whether the typed code equals a stored code of at most `size` bytes (a
// stored code that fills its bytes without a terminator ends there), without
// regard to case. An empty stored code matches nothing.
static bool Cheats_codeEquals(const char* typed, const char* stored, size_t size) {
    const size_t length = strnlen(stored, size);
    // The typed text is measured one byte past the stored length, enough to tell a longer one
    // apart: against a six-character code, seven characters measure 7 and fail.
    if (length == 0 || strnlen(typed, length + 1) != length)
        return false;
    // The casts keep bytes above 127 from reaching toupper as negative values, which it does not
    // accept.
    for (size_t i = 0; i < length; ++i)
        if (std::toupper(static_cast<unsigned char>(typed[i])) !=
            std::toupper(static_cast<unsigned char>(stored[i])))
            return false;
    return true;
}

static int32_t Cheats_checkCodeFound(const char* text, const char** outText) {
    if (outText)
        *outText = text;
    return 1;
}

int32_t Cheats_CheckCode(const char* code, const char** outText) {
    // Cleared first so that a refusal below leaves the caller with null and not an old text.
    if (outText)
        *outText = nullptr;
    if (!code || !code[0])
        return 0;
    if (!Cheats_FixedCodeUsed &&
        Cheats_codeEquals(code, kCheatsFixedCode, sizeof kCheatsFixedCode)) {
        Cheats_FixedCodeUsed = 1;
        return Cheats_checkCodeFound(kCheatsFixedCodeMessage, outText);
    }
    const CheatList* list = Cheats_Current;
    for (int32_t i = 0; list->entries && i < list->count; ++i) {
        const CheatEntry& e = list->entries[i];
        if (!Cheats_IsUnlocked(i) && Cheats_codeEquals(code, e.code, sizeof e.code)) {
            Cheats_SetUnlocked(i);
            const CheatRecord* r = e.record;
            return Cheats_checkCodeFound(r->displayText ? r->displayText : r->key, outText);
        }
    }
    // The collection's codes unlock their characters in the current area.
    for (int32_t i = 0; Collection_Entries && i < Collection_EntryCount; ++i) {
        const CollectionEntry& r = Collection_Entries[i];
        // The tests run left to right, so the unlock is attempted only for a matching code whose
        // character is still locked. A failed unlock lets the loop go on to later records.
        if (r.code[0] && Cheats_codeEquals(code, r.code, sizeof r.code) &&
            !Collection_IsCharacterUnlocked(r.character, -1) &&
            Collection_UnlockCharacter(r.character, -1))
            return Cheats_checkCodeFound(Char_GetNameText(r.character), outText);
    }
    if (Cheats_CodeHook) {
        // The hook writes to a local, so a text it sets while refusing the code does not reach the
        // caller.
        const char* text = nullptr;
        if (Cheats_CodeHook(code, &text))
            return Cheats_checkCodeFound(text, outText);
    }
    return 0;
}

// Restores the built-in arrays' changeable fields and leaves prices, codes and flags alone. The
// current list ends up empty, so a test has to call Cheats_SetList before using entries again.
void CheatsResetForTests() {
    for (CheatRecord& r : Cheats_Records)
        r.displayText = nullptr;
    for (CheatEntry& e : Cheats_ListVariant2) {
        e.active = 0;
        e.area = -1;
        e.order = -1;
    }
    g_cheatList = {};
    Cheats_Current = &g_cheatList;
    Cheats_UnlockedBits = nullptr;
    Cheats_PowerUpShared = 0;
    Cheats_PowerUpTimer = 0.0f;
    Cheats_VehicleArea = 0;
    Score_Multiplier = 0;
    Cheats_FixedCodeUsed = 0;
    Cheats_CodeHook = nullptr;
}
