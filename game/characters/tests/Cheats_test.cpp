/*
 * Checks the cheat list and what reads it: the table of entries, the mask of active flags, shared
 * power-ups, score multipliers, area numbering, saved bits and typed codes. SetUp resets the
 * modules involved and installs the list, after which cheats are switched by record, by position
 * or by code. Switching a record updates the combined mask, whereas a change to the shared
 * power-up state is followed by an explicit recompute. Several tests install a short list of their
 * own to reach cases the full one does not have.
 */
#include "game/characters/Cheats.h"

#include "davade/qocore/qostr.h"
#include "davade/qocore/qotexttable.h"
#include "davade/qofile/qogametext.h"
#include "game/flow/GameFlags.h"
#include "game/flow/savegamedata.h"
#include "game/levels/CharLists.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/leveldata.h"
#include "game/progress/CollectionSeams.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>

namespace {

// The reset comes before the list is installed, so the tests start with the full list and nothing
// active. Resetting again afterwards drops pointers to arrays that were local to a test.
struct CheatsTest : ::testing::Test {
    void SetUp() override {
        QoTextResetForTests();
        CheatsResetForTests();
        LevelSeamsResetForTests();
        GameFlagsResetForTests();
        CollectionResetForTests();
        Cheats_SetList(Cheats_ListForVariant(2));
    }
    void TearDown() override {
        CheatsResetForTests();
        CollectionResetForTests();
        LevelSeamsResetForTests();
        GameFlagsResetForTests();
    }
    // The position found is applied to the full list, so the key has to be in it and that list has
    // to be installed. Tests with a list of their own fetch their records before they install it.
    static CheatRecord* Rec(const char* key) {
        return Cheats_ListVariant2[Cheats_FindByName(key)].record;
    }
};

// Pins the order as well as the values, since other tests and the saved bits go by position:
// SCOREX2 is 1, INVINCIBILITY is 15 and IMMUNETOPHOBIA is 18.
TEST_F(CheatsTest, TheListOfThisTitle) {
    struct Row {
        const char* key;
        uint32_t flags;
        int32_t price;
        const char* icon;
    };
    const Row rows[] = {
        {"CHEAT_ADAPTIVE_DIFFICULTY", 0x2000000, 0, nullptr},
        {"CHEAT_SCOREX2", 0x460004, 1000000, "slabextra01"},
        {"CHEAT_SCOREX3", 0x460008, 2000000, "slabextra02"},
        {"CHEAT_SCOREX4", 0x400010, 3000000, "slabextra03"},
        {"CHEAT_SCOREX6", 0x400020, 4000000, "slabextra04"},
        {"CHEAT_SCOREX8", 0x400040, 5000000, "slabextra05"},
        {"CHEAT_SCOREX10", 0x400080, 6000000, "slabextra10"},
        {"CHEAT_SILHOUETTES", 0x1, 10000, "shopextra01"},
        {"CHEAT_BEEPBEEP", 0, 20000, "shopextra02"},
        {"CHEAT_ICERINK", 0x40000000, 30000, "shopextra03"},
        {"CHEAT_DISGUISES", 0, 40000, "shopextra04"},
        {"CHEAT_POOMONEY", 0x400000, 50000, "shopextra05"},
        {"CHEAT_SNAKEWHIP", 0, 100000, "slabextra08"},
        {"CHEAT_FASTBUILD", 0x2C000, 100000, "slabextra06"},
        {"CHEAT_PEG_MAGNET", 0x470000, 100000, "slabextra07"},
        {"CHEAT_INVINCIBILITY", 0x64100, 100000, "slabextra06"},
        {"CHEAT_FASTFIX", 0x20024000, 100000, "slabextra06"},
        {"CHEAT_FASTDIG", 0x10024000, 100000, "slabextra06"},
        {"CHEAT_IMMUNETOPHOBIA", 0, 500000, "slabextra15"},
    };
    // Fatal on purpose: the loop below indexes the list and the rows up to this count.
    ASSERT_EQ(g_cheatList.count, 19);
    std::set<std::string> codes;
    for (int i = 0; i < 19; ++i) {
        const CheatEntry& e = Cheats_ListVariant2[i];
        EXPECT_STREQ(e.record->key, rows[i].key);
        EXPECT_EQ(e.record->flags, rows[i].flags) << i;
        EXPECT_EQ(e.record->flags2, 0u) << i;
        EXPECT_EQ(e.price, rows[i].price) << i;
        if (rows[i].icon)
            EXPECT_STREQ(e.icon, rows[i].icon) << i;
        else
            EXPECT_EQ(e.icon, nullptr);
        EXPECT_EQ(e.variable, nullptr);
        EXPECT_EQ(e.area, -1);
        EXPECT_EQ(e.order, -1);
        // Six characters of the code-entry alphabet, all different.
        ASSERT_EQ(std::strlen(e.code), 6u) << i;
        for (int c = 0; c < 6; ++c)
            EXPECT_TRUE((e.code[c] >= 'A' && e.code[c] <= 'Z') ||
                        (e.code[c] >= '0' && e.code[c] <= '9'));
        codes.insert(e.code);
        // Without text tables the key is shown.
        EXPECT_EQ(e.record->displayText, e.record->key);
    }
    // A set drops duplicates, so its size reaches 19 only when no two codes are equal.
    EXPECT_EQ(codes.size(), 19u);
    // A null record ends the list. The count of 19 leaves this entry out.
    EXPECT_EQ(Cheats_ListVariant2[19].record, nullptr);
    EXPECT_EQ(Cheats_ListForVariant(1), Cheats_ListVariant2);
    EXPECT_EQ(Cheats_ListForVariant(3), Cheats_ListVariant2);
    EXPECT_EQ(Cheats_FindByName("cheat_scorex10"), 6);
    EXPECT_EQ(Cheats_FindByName("CHEAT_NONE"), -1);
    EXPECT_EQ(Cheats_FindByName(nullptr), -1);
}

// The mask joins the flags of the active entries, and a query returns the part of it that was
// asked for. SetActive answers with the entry's position, here 15, or -1 for a record that is not
// listed.
TEST_F(CheatsTest, SwitchingCheatsBuildsTheMask) {
    EXPECT_EQ(Cheats_FlagMask(0, 0), 0u);
    EXPECT_EQ(Cheats_SetActive(Rec("CHEAT_INVINCIBILITY"), 1), 15);
    EXPECT_EQ(Cheats_FlagMask(kCheatInvincible, 0), kCheatInvincible);
    EXPECT_EQ(Cheats_FlagMask(0, 0), 0u);
    // INVINCIBILITY is 0x64100, which lacks bit 0x1, and the second word is zero throughout this
    // list, so asking for all of it adds nothing.
    EXPECT_EQ(Cheats_FlagMask(0x1, 0xFFFFFFFF), 0u);
    EXPECT_EQ(Cheats_IsActive(Rec("CHEAT_INVINCIBILITY")), 1);
    EXPECT_EQ(Cheats_IsActive(Rec("CHEAT_SCOREX2")), 0);
    // It carries every flag bit, so if an unlisted record did reach the mask, the comparison after
    // the call would show it.
    CheatRecord stranger = {"X", nullptr, 0xFFFFFFFF, 0};
    EXPECT_EQ(Cheats_SetActive(&stranger, 1), -1);
    EXPECT_EQ(g_cheatList.mask, 0x64100u);
    // An entry's flags are read whether it is active or not: SCOREX2 is off here. Positions -1 and
    // 19, just outside the list, answer 0.
    EXPECT_EQ(Cheats_EntryFlags(1, 0xFFFFFFFF, 0), 0x460004u);
    EXPECT_EQ(Cheats_EntryFlags(19, 0xFFFFFFFF, 0), 0u);
    EXPECT_EQ(Cheats_EntryFlags(-1, 0xFFFFFFFF, 0), 0u);
    Cheats_SetActive(Rec("CHEAT_INVINCIBILITY"), 0);
    EXPECT_EQ(g_cheatList.mask, 0u);

    // A record listed twice switches through its first entry.
    CheatRecord* dig = Rec("CHEAT_FASTDIG");
    CheatEntry twice[3] = {{dig, 0, "AAAAAA", -1, nullptr, nullptr, 0, -1},
                           {dig, 0, "BBBBBB", -1, nullptr, nullptr, 0, -1},
                           {nullptr, 0, "", -1, nullptr, nullptr, 0, -1}};
    Cheats_SetList(twice);
    EXPECT_EQ(Cheats_SetActive(dig, 1), 0);
    EXPECT_EQ(twice[1].active, 0);
    // An empty list answers 0.
    CheatEntry empty[1] = {{nullptr, 0, "", -1, nullptr, nullptr, 0, -1}};
    Cheats_SetList(empty);
    EXPECT_EQ(Cheats_IsActive(dig), 0);
}

// Neither cheat is switched on by hand; the running timer alone makes them count. The two have bit
// 0x20000 in common, which SCOREX4 lacks, so that one stays off. In a vehicle area the plain flag
// is no longer enough and FASTBUILD drops out.
TEST_F(CheatsTest, SharedPowerUpsCountWhileTheirTimerRuns) {
    CheatRecord* magnet = Rec("CHEAT_PEG_MAGNET");  // 0x470000: both power-up flags
    CheatRecord* build = Rec("CHEAT_FASTBUILD");    // 0x2C000: the plain one only
    CheatRecord* x4 = Rec("CHEAT_SCOREX4");
    Cheats_PowerUpShared = 1;
    Cheats_PowerUpTimer = 0.0f;
    Cheats_RecomputeFlags();
    EXPECT_EQ(Cheats_IsActive(magnet), 0);
    Cheats_PowerUpTimer = 2.0f;
    Cheats_RecomputeFlags();
    EXPECT_EQ(Cheats_IsActive(magnet), 1);
    EXPECT_EQ(Cheats_IsActive(build), 1);
    EXPECT_EQ(Cheats_IsActive(x4), 0);
    // Bit 0x8000 is in FASTBUILD's 0x2C000 but not in PEG_MAGNET's 0x470000, so it shows whether
    // FASTBUILD in particular reached the mask.
    EXPECT_NE(Cheats_FlagMask(0x8000, 0), 0u);
    Cheats_VehicleArea = 1;
    Cheats_RecomputeFlags();
    EXPECT_EQ(Cheats_IsActive(build), 0);
    EXPECT_EQ(Cheats_IsActive(magnet), 1);
    EXPECT_EQ(Cheats_FlagMask(0x8000, 0), 0u);
}

// The name is matched without regard to case. An unknown name, a null one or an empty list answers
// false.
TEST_F(CheatsTest, AnExtraIsAskedForByItsKey) {
    Cheats_SetActive(Rec("CHEAT_INVINCIBILITY"), 1);
    Cheats_PowerUpShared = 1;
    Cheats_PowerUpTimer = 2.0f;
    Cheats_RecomputeFlags();
    struct Case {
        const char* name;
        bool on;
    };
    const Case cases[] = {
        {"CHEAT_INVINCIBILITY", true},
        {"cheat_invincibility", true},
        {"CHEAT_PEG_MAGNET", true},  // through the shared power-up
        {"CHEAT_SCOREX4", false},
        {"CHEAT_NONE", false},
        {nullptr, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Cheats_IsActiveByName(c.name), c.on) << (c.name ? c.name : "null");
    CheatEntry empty[1] = {{nullptr, 0, "", -1, nullptr, nullptr, 0, -1}};
    Cheats_SetList(empty);
    EXPECT_FALSE(Cheats_IsActiveByName("CHEAT_INVINCIBILITY"));
}

// An argument of 1 removes the score multiplier and keeps the other two, so the mask is 0x64100 |
// 0x1 = 0x64101. An argument of 0 clears everything.
TEST_F(CheatsTest, ClearingOnlyTemporaryCheatsKeepsInvincibility) {
    Cheats_SetActive(Rec("CHEAT_INVINCIBILITY"), 1);
    Cheats_SetActive(Rec("CHEAT_SCOREX2"), 1);
    Cheats_SetActive(Rec("CHEAT_SILHOUETTES"), 1);
    Cheats_ClearActive(1);
    EXPECT_EQ(Cheats_IsActive(Rec("CHEAT_INVINCIBILITY")), 1);
    EXPECT_EQ(Cheats_IsActive(Rec("CHEAT_SILHOUETTES")), 1);
    EXPECT_EQ(Cheats_IsActive(Rec("CHEAT_SCOREX2")), 0);
    EXPECT_EQ(g_cheatList.mask, 0x64101u);
    Cheats_ClearActive(0);
    EXPECT_EQ(g_cheatList.mask, 0u);
}

// Active multipliers are multiplied, not added: 100 * 2 * 10 = 2000, and a Score_Multiplier of 3
// makes it 6000.
TEST_F(CheatsTest, ScoreMultipliersCompound) {
    EXPECT_EQ(Score_ApplyMultipliers(100), 100);
    Cheats_SetActive(Rec("CHEAT_SCOREX2"), 1);
    Cheats_SetActive(Rec("CHEAT_SCOREX10"), 1);
    EXPECT_EQ(Score_ApplyMultipliers(100), 2000);
    Score_Multiplier = 3;
    EXPECT_EQ(Score_ApplyMultipliers(100), 6000);
    Cheats_SetActive(Rec("CHEAT_SCOREX3"), 1);
    Cheats_SetActive(Rec("CHEAT_SCOREX4"), 1);
    Cheats_SetActive(Rec("CHEAT_SCOREX6"), 1);
    Cheats_SetActive(Rec("CHEAT_SCOREX8"), 1);
    // The factors come to 34560, so a million points give 34,560,000,000. That does not fit in 32
    // bits, hence the 64-bit product.
    EXPECT_EQ(Score_ApplyMultipliers(1000000), int64_t{1000000} * 3 * 2 * 3 * 4 * 6 * 8 * 10);
}

// Orders are handed out in the sequence of the calls: entry 5 gets 0 and entry 2 gets 1. The
// display number ranks the same entries by their place in the list, so order 1 shows as 0 and
// order 0 as 1. An order no entry has, such as 7, comes back unchanged.
TEST_F(CheatsTest, AreasOrdersAndDisplayNumbers) {
    LevelData levels[2] = {};
    AreaData areas[2] = {};
    areas[0].levelCount = 1;
    areas[0].levels[0] = 0;
    areas[1].levelCount = 1;
    areas[1].levels[0] = 1;
    areas[1].flags = kAreaFlagBonusBuilder;
    Levels_List = levels;
    Levels_Count = 2;
    Areas_List = areas;
    Areas_Count = 2;

    Cheats_AssignToArea(5, 1);
    Cheats_AssignToArea(2, 0);
    Cheats_AssignToArea(3, 2);   // no such area
    Cheats_AssignToArea(19, 0);  // no such entry
    Cheats_AssignToArea(-1, 0);
    // The three refused calls did not use up an order.
    EXPECT_EQ(g_cheatList.areaCounter, 2);
    EXPECT_EQ(Cheats_ListVariant2[5].area, 1);
    EXPECT_EQ(Cheats_ListVariant2[5].order, 0);
    EXPECT_EQ(Cheats_ListVariant2[2].order, 1);
    EXPECT_EQ(Cheats_ListVariant2[3].area, -1);
    // Entry 2 comes first in the list, so its display number is 0.
    EXPECT_EQ(Cheats_DisplayNumber(1, 0), 0);
    EXPECT_EQ(Cheats_DisplayNumber(0, 0), 1);
    EXPECT_EQ(Cheats_DisplayNumber(0, 1), 0);  // no suit upgrade has it: unchanged
    EXPECT_EQ(Cheats_DisplayNumber(7, 0), 7);

    // The current area is plain, so level 0 is refused until that area gets the bonus flag. Level
    // 1 is allowed through the other area, which holds it.
    currentAreaIndex = 0;
    EXPECT_EQ(Cheats_AllowedInArea(0), 0);
    EXPECT_EQ(Cheats_AllowedInArea(1), 1);  // a bonus builder area holds the level
    areas[0].flags = kAreaFlagBonus;
    EXPECT_EQ(Cheats_AllowedInArea(0), 1);
}

TEST_F(CheatsTest, UnlockedAndActiveBitsStayInsideTheList) {
    EXPECT_EQ(Cheats_IsUnlocked(3), 0);
    Cheats_SetUnlocked(3);  // no bit set yet: nothing happens
    // The second word is a guard filled with ones. Position 40 would be bit 8 of it, so the answer
    // of 0 further down shows that the list's end is checked before the bit is read.
    uint32_t bits[2] = {0, 0xFFFFFFFF};
    Cheats_UnlockedBits = bits;
    Cheats_SetUnlocked(3);
    Cheats_SetUnlocked(18);
    Cheats_SetUnlocked(19);  // outside the list: refused
    Cheats_SetUnlocked(40);
    Cheats_SetUnlocked(-1);
    EXPECT_EQ(bits[0], (1u << 3) | (1u << 18));
    EXPECT_EQ(bits[1], 0xFFFFFFFFu);
    EXPECT_EQ(Cheats_IsUnlocked(3), 1);
    EXPECT_EQ(Cheats_IsUnlocked(4), 0);
    EXPECT_EQ(Cheats_IsUnlocked(40), 0);

    Cheats_SetActive(Cheats_ListVariant2[0].record, 1);
    Cheats_SetActive(Cheats_ListVariant2[18].record, 1);
    // The patterns reveal which words are written. Room for 64 bits means two words: the first
    // gets bits 0 and 18, the second is cleared, and the third keeps its pattern.
    uint32_t saved[3] = {0xAAAAAAAA, 0xBBBBBBBB, 0xCCCCCCCC};
    Cheats_SaveActiveBits(saved, 64);  // more than listed: only 19 packed
    EXPECT_EQ(saved[0], 1u | (1u << 18));
    EXPECT_EQ(saved[1], 0u);
    EXPECT_EQ(saved[2], 0xCCCCCCCCu);
    // With room for five, the active entry at 18 is left out and bit 0 remains.
    Cheats_SaveActiveBits(saved, 5);
    EXPECT_EQ(saved[0], 1u);
    EXPECT_EQ(saved[1], 0u);
    Cheats_ClearActive(0);
    // Bits 15 and 1 stand for INVINCIBILITY and SCOREX2. Loading also rebuilds the mask, which is
    // then the two flag words joined.
    const uint32_t load[1] = {(1u << 15) | (1u << 1)};
    Cheats_LoadActiveBits(load);
    EXPECT_EQ(Cheats_IsActive(Rec("CHEAT_INVINCIBILITY")), 1);
    EXPECT_EQ(g_cheatList.mask, 0x64100u | 0x460004u);
}

// ---- Codes -------------------------------------------------------------------

int32_t g_hookCalls = 0;
// Claims one code that no entry has and also SCOREX2's own code, so a test can see whether the
// list or the hook was asked first. It writes the answer without checking the pointer, so the
// caller has to pass a valid one even when its own caller gave none.
int32_t HookTakingZZZ(const char* code, const char** outText) {
    ++g_hookCalls;
    if (std::strcmp(code, "ZZZZZZ") != 0 && std::strcmp(code, "X2K7QM") != 0)
        return 0;
    *outText = "hooked";
    return 1;
}

// The rows run in order and build on each other: a code that was used up or unlocked stays so for
// the rows after it. The running hook count shows how far a code got. It stands still when the
// fixed code or a locked entry takes the code, and for empty and null input.
TEST_F(CheatsTest, CodesAreTriedInOrderWithoutRegardToCase) {
    uint32_t bits[1] = {};
    Cheats_UnlockedBits = bits;
    Cheats_CodeHook = HookTakingZZZ;
    struct Case {
        const char* code;
        int32_t result;
        const char* text;  // null: none
        uint32_t bits;     // the unlocked bits after the try
        int32_t hookCalls;
    };
    const Case cases[] = {
        {"w4rble", 1, kCheatsFixedCodeMessage, 0, 0},  // the fixed code, once
        {"W4RBLE", 0, nullptr, 0, 1},                  // then an unknown code
        {"x2K7qm", 1, "CHEAT_SCOREX2", 1u << 1, 1},    // before the hook's claim
        {"X2K7QM", 1, "hooked", 1u << 1, 2},           // unlocked: the hook decides
        {"ph0b1a", 1, "CHEAT_IMMUNETOPHOBIA", (1u << 1) | (1u << 18), 2},
        {"PH0B1A", 0, nullptr, (1u << 1) | (1u << 18), 3},
        {"ZZZZZZ", 1, "hooked", (1u << 1) | (1u << 18), 4},
        {"PH0B1", 0, nullptr, (1u << 1) | (1u << 18), 5},    // too short
        {"PH0B1AA", 0, nullptr, (1u << 1) | (1u << 18), 6},  // too long
        {"", 0, nullptr, (1u << 1) | (1u << 18), 6},
        {nullptr, 0, nullptr, (1u << 1) | (1u << 18), 6},
    };
    g_hookCalls = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code ? c.code : "null");
        // A text left over from before would be seen, since a failed try has to set the answer to
        // null.
        const char* text = "stale";
        EXPECT_EQ(Cheats_CheckCode(c.code, &text), c.result);
        if (c.text)
            EXPECT_STREQ(text, c.text);
        else
            EXPECT_EQ(text, nullptr);
        EXPECT_EQ(bits[0], c.bits);
        EXPECT_EQ(g_hookCalls, c.hookCalls);
        EXPECT_EQ(Cheats_FixedCodeUsed, 1);
    }
    // The fixed code is no entry's code.
    for (int32_t i = 0; i < g_cheatList.count; ++i)
        EXPECT_NE(QoStrICmp(Cheats_ListVariant2[i].code, kCheatsFixedCode), 0) << i;
    // Without a place for the answer the code still counts.
    EXPECT_EQ(Cheats_CheckCode("ZZZZZZ", nullptr), 1);
}

// The search takes the first entry that matches and is still locked, so typing one code twice sets
// bit 0, then bit 1, giving 3. A third try finds nothing left to unlock.
TEST_F(CheatsTest, AnUnlockedEntryPassesItsCodeToTheNextWithTheSameCode) {
    CheatRecord* x2 = Rec("CHEAT_SCOREX2");
    CheatRecord* x3 = Rec("CHEAT_SCOREX3");
    // The second code fills its seven bytes: it ends there.
    CheatEntry same[4] = {{x2, 0, "SAME01", -1, nullptr, nullptr, 0, -1},
                          {x3, 0, "SAME01", -1, nullptr, nullptr, 0, -1},
                          {x3, 0, {'L', 'O', 'N', 'G', 'C', 'O', 'D'}, -1, nullptr, nullptr, 0, -1},
                          {nullptr, 0, "", -1, nullptr, nullptr, 0, -1}};
    Cheats_SetList(same);
    uint32_t bits[1] = {};
    Cheats_UnlockedBits = bits;
    const char* text = nullptr;
    EXPECT_EQ(Cheats_CheckCode("same01", &text), 1);
    EXPECT_EQ(bits[0], 1u);
    EXPECT_EQ(Cheats_CheckCode("SAME01", &text), 1);
    EXPECT_STREQ(text, "CHEAT_SCOREX3");
    EXPECT_EQ(bits[0], 3u);
    EXPECT_EQ(Cheats_CheckCode("SAME01", &text), 0);
    // The stored code has seven characters and no terminator, so the comparison has to stop at the
    // end of the field. Eight typed characters do not match it, and the exact seven do, in either
    // case.
    EXPECT_EQ(Cheats_CheckCode("LONGCODE", &text), 0);
    EXPECT_EQ(Cheats_CheckCode("longcod", &text), 1);
    EXPECT_EQ(bits[0], 7u);
}

// Ownership is kept per area, one bit each in the character's unlock byte. With area 2 current the
// bit is 1 << 2 = 0x4.
TEST_F(CheatsTest, CharacterCodesUnlockOnlyLockedCharacters) {
    CharTypeInfo types[5] = {};
    CharList_Set(types, 5);
    auto save = std::make_unique<SaveGameData>();
    g_saveGameData = save.get();
    CollectionEntry entries[3] = {{3, 0, 255, 0, 0, 0, "CHAR03", 0.0f, 0.0f},
                                  {4, 0, 255, 0, 0, 0, "CHAR04", 0.0f, 0.0f},
                                  {2, 0, 255, 0, 0, 0, "", 0.0f, 0.0f}};
    Collection_SetEntriesForTests(entries, 3);
    currentAreaIndex = 2;
    // Marks character 3 as owned in area 2, which makes its code count as used.
    Collection_UnlockBytes()[3] = 0x4;
    Cheats_CodeHook = HookTakingZZZ;
    g_hookCalls = 0;
    const char* text = "stale";
    // Owned in the current area: the entry is passed over.
    EXPECT_EQ(Cheats_CheckCode("CHAR03", &text), 0);
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(g_hookCalls, 1);
    // Locked: the code unlocks it in the current area, once.
    EXPECT_EQ(Cheats_CheckCode("char04", &text), 1);
    EXPECT_EQ(Collection_UnlockBytes()[4], 0x4);
    // Still 1: the locked character took the code before the hook was reached.
    EXPECT_EQ(g_hookCalls, 1);
    EXPECT_EQ(Cheats_CheckCode("CHAR04", &text), 0);
    EXPECT_EQ(g_hookCalls, 2);
    // An entry without a code matches no typed code.
    EXPECT_EQ(Cheats_CheckCode("", &text), 0);
    CollectionResetForTests();
    // The save data, the character types and the collection entries are local to this test, so the
    // globals pointing at them are cleared before it returns.
    g_saveGameData = nullptr;
    CharList_Set(nullptr, 0);
}

}  // namespace
