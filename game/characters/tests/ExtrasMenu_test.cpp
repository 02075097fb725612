/*
 * Exercises two menu pages, the one where a six-symbol cheat code is dialled and the one that
 * lists the cheats and switches them, by handing their input and draw functions a page state with
 * chosen presses. Results are read back from globals: the dial, the cheat list, the menu stack and
 * the recorded sounds, texts and menu entries. An accepted code unlocks a cheat, which the list
 * page can then switch on or off. Because so much state is global, the fixture resets it before
 * and after each test. The last tests reach the pages through the game's page table and check how
 * characters are named.
 */
#include "game/characters/ExtrasMenu.h"

#include "davade/pc/qoframe.h"
#include "davade/pc/qoframetime.h"
#include "davade/qocore/qotexttable.h"
#include "davade/qofile/qogametext.h"
#include "davade/qomath/qoangle.h"
#include "dovidaz/GUI/ApiMenu.h"
#include "dovidaz/GUI/ApiMenuPage.h"
#include "dovidaz/GUI/ApiText.h"
#include "dovidaz/GUI/SaveService.h"
#include "dovidaz/GUI/tests/menu_entries.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/Cheats.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/flow/GameFlags.h"
#include "game/flow/gameflow.h"
#include "game/frontend/FrontEndSeams.h"
#include "game/frontend/menus/GameMenuPages.h"
#include "game/levels/CharLists.h"
#include "game/levels/GameConfig.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/leveldata.h"
#include "game/progress/CharNameText.h"
#include "game/progress/CollectionSeams.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// One more than the highest text id set in SetUp, 102.
constexpr int32_t kTextCount = 103;

// Installs a small text table, blank menu pages, one variant's cheat list and an unlock word of
// its own, so that each test starts with no cheat unlocked.
class ExtrasMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAll();
        // The array has no initialiser, so each pointer is filled before the table is handed out.
        // A text id that a page should not use then draws "?" and fails the comparison.
        for (const char*& t : texts)
            t = "?";
        texts[98] = "Red Slab";
        texts[99] = "Locked";
        texts[100] = "Code Accepted";
        texts[101] = "On";
        texts[102] = "Off";
        g_zuboapiText.texts = texts;
        g_zuboapiText.count = kTextCount;
        // Gives the page ids definitions, so that pages can be pushed. Without them opening the
        // code page is refused, as one test checks.
        ApiMenuRegisterBlankPagesForTests(kApiMenuGameMax);
        Cheats_SetList(Cheats_ListForVariant(2));
        // The unlock bits live in the fixture: bit 0 is entry 0 of the list, and one word is
        // enough for the 19 entries used here.
        Cheats_UnlockedBits = unlocked;
    }
    void TearDown() override {
        ResetAll();
        // The text table is a fixture member, so the global must let go of it before the fixture
        // is destroyed.
        g_zuboapiText.texts = nullptr;
        g_zuboapiText.count = kZuboapiTextDefaultCount;
    }
    // Runs from both SetUp and TearDown, so a test neither inherits state from an earlier one nor
    // leaves its own behind. The frame times are zeroed too, which keeps timers still until a test
    // sets them.
    static void ResetAll() {
        QoTextResetForTests();
        CheatsResetForTests();
        ExtrasMenuResetForTests();
        CollectionResetForTests();
        ApiMenuResetForTests();
        menu_test::RecordEntries();
        ApiTextResetForTests();
        CharInteractionsResetForTests();
        SaveServiceResetForTests();
        PlayerSlotsResetForTests();
        GameConfigResetForTests();
        LevelSeamsResetForTests();
        GameFlagsResetForTests();
        CharListsResetForTests();
        WorldInfo_Current = nullptr;
        QoFrameTime = 0.0f;
        QoUnpausedTime = 0.0f;
    }
    // One frame of the code page with one press.
    void CodeFrame(int32_t ApiMenuPageState::*press) {
        // The press is a pointer to a member, so one helper serves each direction and button. The
        // page is zeroed first, which makes it the only press of the frame.
        ApiMenuPageState page{};
        page.*press = 1;
        CodeEntry_Input(&page);
    }
    // Row 0 is the line that opens the code page and the cheats start at row 1. Rows outside the
    // list may be passed too, negative ones included.
    void ExtrasFrame(int32_t row, int32_t ApiMenuPageState::*press) {
        ApiMenuPageState page{};
        page.row = static_cast<int16_t>(row);
        page.*press = 1;
        ExtrasMenu_Input(&page);
    }
    // Turns each character into its index in the alphabet, so "W" becomes 22. The code needs
    // kCodeEntryLength characters, all from the alphabet: strchr returns null for others and the
    // subtraction would mean nothing. The cursor stays where it is.
    static void Dial(const char* code) {
        for (int32_t i = 0; i < kCodeEntryLength; ++i)
            g_codeEntry.symbols[i] =
                static_cast<uint8_t>(std::strchr(kCodeEntryAlphabet, code[i]) - kCodeEntryAlphabet);
    }
    // The call count can pass the size of the history, so the copy is cut at kSfxPlayHistory.
    // Sounds come in the order played.
    static std::vector<int32_t> Sounds() {
        const SfxPlayRecord& r = Sfx_PlayRecord;
        return std::vector<int32_t>(r.history, r.history + std::min(r.calls, kSfxPlayHistory));
    }
    // The index found is used unchecked, so the key must be in the current list.
    static CheatRecord* Rec(const char* key) {
        return Cheats_Current->entries[Cheats_FindByName(key)].record;
    }

    const char* texts[kTextCount];
    uint32_t unlocked[1] = {};
};

// ---- The code page ------------------------------------------------------------

TEST_F(ExtrasMenuTest, TheDialWrapsAtBothEnds) {
    using M = int32_t ApiMenuPageState::*;
    // Symbols 0 to 25 are the letters and 26 to 35 the digits, so going up from 35 gives 0. The
    // cursor runs from 0 to 5 and wraps in the same way.
    struct Case {
        const char* name;
        uint8_t symbol;
        int32_t cursor;
        M press;
        uint8_t symbolAfter;  // at the cursor before the press
        int32_t cursorAfter;
    };
    const Case cases[] = {
        {"Z up", 25, 2, &ApiMenuPageState::up, 26, 2},     // "Z" -> "0"
        {"9 up", 35, 2, &ApiMenuPageState::up, 0, 2},      // "9" -> "A"
        {"A down", 0, 2, &ApiMenuPageState::down, 35, 2},  // "A" -> "9"
        {"cursor 5 right", 4, 5, &ApiMenuPageState::right, 4, 0},
        {"cursor 0 left", 4, 0, &ApiMenuPageState::left, 4, 5},
        {"cursor 3 left", 4, 3, &ApiMenuPageState::left, 4, 2},
        // A dial state out of its range is brought back into it.
        {"stray cursor", 4, 77, &ApiMenuPageState::right, 4, 0},  // 77 is cursor 5
        {"stray symbol", 200, 0, &ApiMenuPageState::up, 21, 0},   // 200 is symbol 20
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExtrasMenuResetForTests();
        CharInteractionsResetForTests();
        // Finds the symbol the press will act on, even for a stray cursor: 77 % 6 is 5. For the
        // stray symbol, 200 % 36 is 20, and one step up makes 21.
        const int32_t at = c.cursor % kCodeEntryLength;
        g_codeEntry.symbols[at] = c.symbol;
        g_codeEntry.cursor = c.cursor;
        CodeFrame(c.press);
        EXPECT_EQ(g_codeEntry.symbols[at], c.symbolAfter);
        EXPECT_EQ(g_codeEntry.cursor, c.cursorAfter);
        EXPECT_EQ(Sounds(), std::vector<int32_t>{kCodeEntryDialSound});
        // Goes over the whole dial, so a stray value that stayed in it would show.
        for (uint8_t s : g_codeEntry.symbols)
            EXPECT_LT(s, kCodeEntrySymbolCount);
    }
}

// An accepted code plays 56 and 59, a refused one 71. A refusal leaves the earlier result and its
// timer alone.
TEST_F(ExtrasMenuTest, AnAcceptedCodeShowsItsTextAndIsRefusedTheSecondTime) {
    Dial("X2K7QM");
    CodeFrame(&ApiMenuPageState::accept);
    EXPECT_STREQ(g_codeEntry.result, "CHEAT_SCOREX2");
    EXPECT_FLOAT_EQ(g_codeEntry.resultTimer, kCodeEntryResultTime);
    EXPECT_EQ(Cheats_IsUnlocked(1), 1);
    EXPECT_EQ(Sounds(), (std::vector<int32_t>{56, 59}));

    // The first frame ran with a frame time of 0, so the timer still held its full 5 seconds. This
    // frame takes off 0.25 and leaves 4.75; a restart would show 5 again.
    QoFrameTime = 0.25f;
    CodeFrame(&ApiMenuPageState::accept);
    EXPECT_EQ(Sounds(), (std::vector<int32_t>{56, 59, 71}));
    EXPECT_FLOAT_EQ(g_codeEntry.resultTimer, 4.75f);  // counted down, not restarted
    EXPECT_STREQ(g_codeEntry.result, "CHEAT_SCOREX2");

    // The fixed code works once.
    Dial("W4RBLE");
    CodeFrame(&ApiMenuPageState::accept);
    EXPECT_STREQ(g_codeEntry.result, kCheatsFixedCodeMessage);
    CodeFrame(&ApiMenuPageState::accept);
    EXPECT_EQ(Sounds(), (std::vector<int32_t>{56, 59, 71, 56, 59, 71}));

    // Opening the page again clears the result, not the dial.
    CodeEntry_Open(nullptr);
    // The result and its timer go, while the first symbol is still the 22 of the last code
    // dialled.
    EXPECT_EQ(g_codeEntry.result, nullptr);
    EXPECT_EQ(g_codeEntry.resultTimer, 0.0f);
    EXPECT_EQ(g_codeEntry.symbols[0], 'W' - 'A');
}

// Back wins over up when both are pressed in one frame: the page closes, the symbol stays at 0 and
// no dial sound is played. Two pages are pushed so that closing one leaves the extras page on top.
TEST_F(ExtrasMenuTest, BackClosesTheCodePageAndOnePressCountsPerFrame) {
    ASSERT_NE(ApiMenu_PushPage(kExtrasMenuPage, 0), nullptr);
    ASSERT_NE(ApiMenu_PushPage(kCodeEntryPage, 0), nullptr);
    ApiMenuPageState page{};
    page.back = 1;
    page.up = 1;
    CodeEntry_Input(&page);
    EXPECT_EQ(ApiMenu_CurrentPageId(), kExtrasMenuPage);
    EXPECT_EQ(g_codeEntry.symbols[0], 0);
    EXPECT_EQ(Sfx_PlayRecord.calls, 0);
}

// The timer alone decides whether the result shows, as its text is set throughout. At 0 and below
// it stays hidden.
TEST_F(ExtrasMenuTest, TheResultBlinksAboveAndBelowTheDial) {
    g_codeEntry.result = "Wren";
    struct Case {
        float timer;
        bool shown;
    };
    const Case cases[] = {{5.0f, false}, {4.8f, true},  {4.75f, true}, {4.6f, false},
                          {0.2f, true},  {0.1f, false}, {0.0f, false}, {-0.3f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timer);
        // The log is emptied for each timer value, so the call count belongs to one draw.
        ApiTextResetForTests();
        g_codeEntry.resultTimer = c.timer;
        CodeEntry_Draw(nullptr);
        // Six symbols and the cursor's two arrows, then the two result lines.
        ASSERT_EQ(ApiText_LastCall.calls, c.shown ? 10 : 8);
        if (!c.shown)
            continue;
        // The heading and the result are the first two entries of the log, ahead of the dial's
        // symbols.
        const ApiTextCall& heading = ApiText_Log[0];
        EXPECT_STREQ(heading.text, "Code Accepted");
        EXPECT_FLOAT_EQ(heading.y, 0.35f);
        EXPECT_FLOAT_EQ(heading.xScale, 0.6f);
        const ApiTextCall& result = ApiText_Log[1];
        EXPECT_STREQ(result.text, "Wren");
        EXPECT_FLOAT_EQ(result.y, -0.4f);
        EXPECT_FLOAT_EQ(result.yScale, 0.6f);
    }
}

TEST_F(ExtrasMenuTest, TheDialDrawsItsSymbolsWithTheCursorRaised) {
    Dial("AB0Z9Q");
    g_codeEntry.cursor = 3;
    // The wobbles depend on the time, so a fixed value makes the positions computable.
    QoUnpausedTime = 0.5f;  // the pulse is at 0, the wobbles part way round
    CodeEntry_Draw(nullptr);
    ASSERT_EQ(ApiText_LastCall.calls, 8);
    const char* symbols[6] = {"A", "B", "0", "Z", "9", "Q"};
    // Counts log entries apart from symbols: the one at the cursor takes three, itself and two
    // arrows, so symbol 4 is entry 6.
    int32_t call = 0;
    for (int32_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        // Each symbol is about a sixth of a turn behind its neighbour, since 65536 units make a
        // full turn and 6 * 10922 is 65532. That keeps the wobbles out of step.
        const int32_t phase = 10922 * i;
        // One wobble takes 2.5685 seconds across and the other 4.283945 seconds up and down. At
        // 0.5 seconds the first is about 0.195 of a turn along, before the phase is added.
        const float wx =
            0.0035f * QoSinAng(static_cast<int32_t>(0.5f / 2.5685f * 65536.0f) + phase);
        const float wy =
            0.0035f * QoSinAng(static_cast<int32_t>(0.5f / 4.283945f * 65536.0f) + phase);
        const ApiTextCall& s = ApiText_Log[call++];
        EXPECT_STREQ(s.text, symbols[i]);
        // The six columns lie 0.125 apart and are centred on 0, running from -0.3125 to 0.3125.
        EXPECT_NEAR(s.x, -0.3125f + 0.125f * i + wx, 1e-6f);
        EXPECT_NEAR(s.y, wy, 1e-6f);
        if (i != 3) {
            EXPECT_FLOAT_EQ(s.xScale, 0.85f);
            EXPECT_EQ(s.colour[3], 96);
            continue;
        }
        // Half as large again as the others: 1.5 * 0.85. The arrows stay at 0.85 and hang on the
        // symbol's wobbling position, not on its column.
        EXPECT_FLOAT_EQ(s.xScale, 1.275f);
        EXPECT_NEAR(s.colour[3], 0.8f * 128.0f, 1.0f);
        const ApiTextCall& up = ApiText_Log[call++];
        const ApiTextCall& down = ApiText_Log[call++];
        EXPECT_STREQ(up.text, "^");
        EXPECT_NEAR(up.y, s.y + 0.19125f, 1e-6f);
        EXPECT_STREQ(down.text, "v");
        EXPECT_NEAR(down.y, s.y - 0.1275f, 1e-6f);
        EXPECT_FLOAT_EQ(down.xScale, 0.85f);
        EXPECT_FLOAT_EQ(up.x, s.x);
    }
}

// Reports a save message on the screen, which the code page must respect.
int32_t SaveMessageShowing() { return 1; }

TEST_F(ExtrasMenuTest, NothingDrawsOverTheSaveMessage) {
    g_saveService.messageDrawer = SaveMessageShowing;
    g_codeEntry.result = "Wren";
    // At 4.8 the result would show and give ten texts, so a count of 0 means that both the dial
    // and the result were held back.
    g_codeEntry.resultTimer = 4.8f;
    CodeEntry_Draw(nullptr);
    EXPECT_EQ(ApiText_LastCall.calls, 0);
}

// ---- The extras page ----------------------------------------------------------

TEST_F(ExtrasMenuTest, LinesFadeWithTheirDistanceFromTheCentre) {
    struct Case {
        float distance;
        float fade;
    };
    // Full up to 0.15 from the centre, then falling evenly to nothing at 0.6, alike on both sides.
    // At 0.24 that is 1 - 0.09 / 0.45 = 0.8.
    const Case cases[] = {{0.0f, 1.0f},    {0.15f, 1.0f}, {-0.15f, 1.0f}, {0.375f, 0.5f},
                          {-0.375f, 0.5f}, {0.6f, 0.0f},  {2.0f, 0.0f},   {0.24f, 0.8f}};
    for (const Case& c : cases)
        EXPECT_NEAR(ExtrasMenu_LineFade(c.distance), c.fade, 1e-6f) << c.distance;
}

TEST_F(ExtrasMenuTest, SuitUpgradesAndUnlistedEntriesAreLeftOut) {
    CheatRecord records[4] = {{"SUIT", nullptr, kCheatSuitUpgrade, 0},
                              {"FIRST", nullptr, 0, 0},
                              {"HIDDEN", nullptr, kCheatUnlisted, 0},
                              {"SECOND", nullptr, kCheatAlwaysAvailable, 0}};
    // An entry with a null record ends the list, so it must come last.
    CheatEntry list[5] = {{&records[0], 0, "AAAAAA", -1, nullptr, nullptr, 0, -1},
                          {&records[1], 0, "BBBBBB", -1, nullptr, nullptr, 0, -1},
                          {&records[2], 0, "CCCCCC", -1, nullptr, nullptr, 0, -1},
                          {&records[3], 0, "DDDDDD", -1, nullptr, nullptr, 0, -1},
                          {nullptr, 0, "", -1, nullptr, nullptr, 0, -1}};
    Cheats_SetList(list);
    EXPECT_EQ(ExtrasMenu_ListedCount(), 2);
    const int32_t entries[] = {-1, -1, 1, 3, -1};  // lines -1 to 3
    for (int32_t line = -1; line < 4; ++line)
        EXPECT_EQ(ExtrasMenu_EntryOfLine(line), entries[line + 1]) << line;
    // Line 2 is the always-available entry: it switches without an unlocked bit.
    ExtrasFrame(2, &ApiMenuPageState::accept);
    // The list is used in place, so the switch can be read from the local array.
    EXPECT_EQ(list[3].active, 1);
    ExtrasFrame(1, &ApiMenuPageState::accept);  // locked
    ExtrasFrame(3, &ApiMenuPageState::accept);  // past the list
    ExtrasFrame(-4, &ApiMenuPageState::accept);
    EXPECT_EQ(list[1].active, 0);
    // 69 is the sound of a line that was accepted and 71 of one that was refused, here a locked
    // line and two rows outside the list.
    EXPECT_EQ(Sounds(), (std::vector<int32_t>{69, 71, 71, 71}));
    EXPECT_EQ(ExtrasMenu_ListedCount(), 2);
}

TEST_F(ExtrasMenuTest, AcceptSwitchesAnUnlockedCheatAndBackClosesThePage) {
    ASSERT_NE(ApiMenu_PushPage(kExtrasMenuPage, 0), nullptr);
    // CHEAT_SCOREX2 is entry 1 and so stands on row 2; the unlock below takes the entry number,
    // not the row.
    CheatRecord* x2 = Rec("CHEAT_SCOREX2");
    ExtrasFrame(2, &ApiMenuPageState::accept);  // locked: refused
    EXPECT_EQ(Cheats_IsActive(x2), 0);
    Cheats_SetUnlocked(1);
    ExtrasFrame(2, &ApiMenuPageState::accept);
    EXPECT_EQ(Cheats_IsActive(x2), 1);
    // Being active must also show in the flag mask, not just in the record.
    EXPECT_NE(Cheats_FlagMask(kCheatScoreX2, 0), 0u);
    ExtrasFrame(2, &ApiMenuPageState::accept);
    EXPECT_EQ(Cheats_IsActive(x2), 0);
    ExtrasFrame(0, &ApiMenuPageState::accept);  // the code page
    EXPECT_EQ(ApiMenu_CurrentPageId(), kCodeEntryPage);
    // Takes the code page off again, so that the back press below acts on the extras page and
    // empties the stack.
    ApiMenu_PopPage();
    ExtrasFrame(1, &ApiMenuPageState::back);
    EXPECT_EQ(ApiMenu_GetStackDepth(), 0);
    EXPECT_EQ(Sounds(), (std::vector<int32_t>{71, 69, 69, 69, 70}));
    // Without a page the GUI knows, the code page is refused.
    ApiMenuResetForTests();
    ExtrasFrame(0, &ApiMenuPageState::accept);
    EXPECT_EQ(Sfx_PlayRecord.sound, 71);
}

TEST_F(ExtrasMenuTest, CoinCheatsAreRefusedInBonusAreas) {
    AreaData areas[2] = {};
    areas[1].flags = kAreaFlagBonus;
    Areas_List = areas;
    Areas_Count = 2;
    // Unlocking goes by entry and ExtrasFrame by row, one higher: entry 11 is row 12 and entry 7
    // is row 8.
    Cheats_SetUnlocked(11);  // CHEAT_POOMONEY, 0x400000
    Cheats_SetUnlocked(7);   // CHEAT_SILHOUETTES
    CheatRecord* poo = Rec("CHEAT_POOMONEY");
    CheatRecord* silhouettes = Rec("CHEAT_SILHOUETTES");
    currentAreaIndex = 1;
    ExtrasFrame(12, &ApiMenuPageState::accept);
    EXPECT_EQ(Cheats_IsActive(poo), 0);
    // A refused press must leave the mask of running cheats empty as well.
    EXPECT_EQ(g_cheatList.mask, 0u);
    EXPECT_FALSE(ExtrasMenu_CanSwitch(11));
    ExtrasFrame(8, &ApiMenuPageState::accept);  // not coin-affecting
    EXPECT_EQ(Cheats_IsActive(silhouettes), 1);
    currentAreaIndex = 0;
    ExtrasFrame(12, &ApiMenuPageState::accept);
    EXPECT_EQ(Cheats_IsActive(poo), 1);
    EXPECT_EQ(Sounds(), (std::vector<int32_t>{71, 69, 69}));
    // Entry numbers just outside the list on either side, which has entries 0 to 18.
    EXPECT_FALSE(ExtrasMenu_CanSwitch(-1));
    EXPECT_FALSE(ExtrasMenu_CanSwitch(19));

    // In a level whose own area builds a bonus area they are refused too,
    // though the current area is not a bonus one.
    ExtrasFrame(12, &ApiMenuPageState::accept);  // off again
    // The cheat has to be off before the cases run, or a refusal would leave it on and the
    // expected 0 would fail.
    ASSERT_EQ(Cheats_IsActive(poo), 0);
    areas[0].flags = kAreaFlagBonusBuilder;
    areas[0].levelCount = 1;
    areas[0].levels[0] = 5;
    WorldInfo world;
    WorldInfo_Current = &world;
    // The refused level runs first, so the cheat is still off when level 6 switches it on.
    struct Case {
        int16_t level;
        bool refused;
    } cases[] = {{5, true}, {6, false}};  // 6: a level of no area
    for (const Case& c : cases) {
        world.levelIndex = c.level;
        EXPECT_EQ(ExtrasMenu_CanSwitch(11), !c.refused) << c.level;
        ExtrasFrame(12, &ApiMenuPageState::accept);
        EXPECT_EQ(Cheats_IsActive(poo), c.refused ? 0 : 1) << c.level;
        EXPECT_EQ(Sfx_PlayRecord.sound, c.refused ? 71 : 69) << c.level;
    }
    // `world` is a local variable, so the global must not keep its address after the test.
    WorldInfo_Current = nullptr;
}

TEST_F(ExtrasMenuTest, TheExtraHeartsCheatReappliesThePlayersHeartLimits) {
    // Marked as always available, so the press works without an unlock bit.
    CheatRecord hearts = {"CHEAT_EXTRAHEARTS", nullptr, kCheatAlwaysAvailable, 0};
    CheatEntry list[2] = {{&hearts, 0, "HEARTS", -1, nullptr, nullptr, 0, -1},
                          {nullptr, 0, "", -1, nullptr, nullptr, 0, -1}};
    Cheats_SetList(list);
    std::vector<GameObject> chars(2, GameObject{});
    for (GameObject& c : chars) {
        c.maxHealth = 4;
        c.health = 4;
    }
    // Both characters sit in player slots, but only the first has the flag. The second shows that
    // the slot alone is not enough.
    chars[0].charFlags = kCharFlagPlayerControlled;
    PlayerCharacters[0] = &chars[0];
    PlayerCharacters[1] = &chars[1];  // not player-controlled: left alone
    ExtrasFrame(1, &ApiMenuPageState::accept);
    EXPECT_EQ(chars[0].maxHealth, GameRules.heartsExtraMax);
    EXPECT_EQ(chars[1].maxHealth, 4);
    // Above the normal limit, so switching the cheat off has to cut the health to 4 as well as
    // lower the maximum.
    chars[0].health = 6;
    ExtrasFrame(1, &ApiMenuPageState::accept);
    EXPECT_EQ(chars[0].maxHealth, GameRules.heartsMax);
    EXPECT_EQ(chars[0].health, 4);
}

TEST_F(ExtrasMenuTest, EachKindOfLineDraws) {
    AreaData areas[1] = {};
    areas[0].flags = kAreaFlagBonus;
    Areas_List = areas;
    Areas_Count = 1;
    CheatRecord records[2] = {{"CHEAT_A", nullptr, 0, 0}, {"CHEAT_COINS", nullptr, kCheatCoins, 0}};
    const ApiMenuColour red = {255, 63, 63}, white = {255, 255, 255};
    struct Case {
        const char* name;
        int32_t record;
        bool unlocked, active, bonusArea;
        int8_t area, order;
        const char* text;
        uint8_t alpha;
        ApiMenuColour colour;
    };
    // Lines that cannot be switched, locked ones and coin cheats in a bonus area, are drawn at
    // half strength, 127 of 255. Red goes with an entry that has an area, locked or not. The order
    // counts from 0, so order 0 reads as "Red Slab 1".
    const Case cases[] = {
        {"red slab locked", 0, false, false, false, 0, 0, "Red Slab 1: Locked", 127, red},
        {"locked", 0, false, false, false, -1, -1, "Locked", 127, white},
        {"on", 0, true, true, false, -1, -1, "CHEAT_A: On", 255, white},
        {"off", 0, true, false, false, 0, 0, "CHEAT_A: Off", 255, red},
        {"coins in a bonus area", 1, true, false, true, -1, -1, "CHEAT_COINS: Off", 127, white},
        {"coins elsewhere", 1, true, false, false, -1, -1, "CHEAT_COINS: Off", 255, white},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CheatEntry list[2] = {{&records[c.record], 0, "AAAAAA", -1, nullptr, nullptr, 0, -1},
                              {nullptr, 0, "", -1, nullptr, nullptr, 0, -1}};
        Cheats_SetList(list);
        list[0].area = c.area;
        list[0].order = c.order;
        // The list holds a single cheat, entry 0, so its unlock is bit 0.
        unlocked[0] = c.unlocked ? 1u : 0u;
        Cheats_SetActive(&records[c.record], c.active);
        // -1 stands for no current area; index 0 is the bonus area set up above.
        currentAreaIndex = c.bonusArea ? 0 : -1;
        menu_test::RecordEntries();
        ApiMenuPageState page{};
        page.row = 1;  // the cheat's line at the centre
        ExtrasMenu_Draw(&page);
        EXPECT_EQ(menu_test::Entries().calls, 2);  // the code line, then the cheat
        EXPECT_EQ(menu_test::Entries().menu, &page);
        EXPECT_STREQ(menu_test::Entries().text, c.text);
        EXPECT_EQ(menu_test::Entries().alpha, c.alpha);
        EXPECT_EQ(menu_test::Entries().colour.red, c.colour.red);
        EXPECT_EQ(menu_test::Entries().colour.green, c.colour.green);
    }
}

TEST_F(ExtrasMenuTest, TheListMovesWithTheSelectedRow) {
    ApiMenuPageState page{};
    page.row = 1;
    ExtrasMenu_Draw(&page);
    // The line for the code page and the 19 cheats: faded lines are still passed on as entries,
    // with an alpha of 0.
    EXPECT_EQ(menu_test::Entries().calls, 1 + 19);
    // The list started one line up; each of its 20 entries stepped down a line.
    EXPECT_NEAR(page.entryY, kExtrasMenuLineStep + 20 * kApiMenuLineStep, 1e-5f);
    // The last line is 18 lines below the centre: faded out.
    EXPECT_EQ(menu_test::Entries().alpha, 0);
    // From row 14, line 19 is five lines off: (0.5332 - 0.15) / 0.45 faded.
    menu_test::RecordEntries();
    // Five steps are 0.5332, so the fade is 1 - 0.3832 / 0.45, about 0.148. The line is locked and
    // drawn at half strength, which brings the alpha to about 19.
    page.row = 14;
    ExtrasMenu_Draw(&page);
    const float fade = 1.0f - (5 * kExtrasMenuLineStep - 0.15f) / 0.45f;
    EXPECT_NEAR(menu_test::Entries().alpha, 255.0f * 0.5f * fade, 1.0f);
    EXPECT_STREQ(menu_test::Entries().text, "Locked");
}

// The registered definition of the page on top of the stack.
const ApiMenuPageDef* TopPage() {
    // Goes through the registered definition, so tests call what the table holds. With no page
    // open it returns null, which callers check first.
    const ApiMenuPageState* top = ApiMenu_TopPage();
    return top ? ApiMenu_Definition(top->definition) : nullptr;
}

TEST_F(ExtrasMenuTest, ThePagesRunFromTheRegisteredTable) {
    // Registers the game's own table, so that the functions called below are the ones it names and
    // not blank pages.
    ApiMenu_Register(GameMenuPages, kGameMenuPageRows, 21, nullptr, 1, 0);
    ASSERT_NE(ApiMenu_PushPage(kExtrasMenuPage, 0), nullptr);
    ApiMenuPageState extras{};
    const ApiMenuPageDef* page = TopPage();
    ASSERT_NE(page, nullptr);
    menu_test::RecordEntries();
    page->draw(&extras);
    EXPECT_EQ(menu_test::Entries().calls, 20);
    EXPECT_STREQ(menu_test::Entries().text, "Locked");
    extras.accept = 1;
    page->update(&extras);
    // The accept on row 0 opened another page, so the definition has to be fetched again.
    page = TopPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->id, kCodeEntryPage);
    g_codeEntry.result = "stale";
    ApiMenuPageState code{};
    // Enter is called by hand and must drop the stale result; the draw after it then gives just
    // the eight texts of the dial.
    page->enter(&code);
    EXPECT_EQ(g_codeEntry.result, nullptr);
    ApiTextResetForTests();
    page->draw(&code);
    EXPECT_EQ(ApiText_LastCall.calls, 8);
    code.back = 1;
    page->update(&code);
    EXPECT_EQ(ApiMenu_CurrentPageId(), kExtrasMenuPage);
}

// The page constants serve both as index into the table and as page id, so a row moved within the
// table would break the match.
TEST_F(ExtrasMenuTest, ThePagesSitInTheGamesPageTable) {
    const ApiMenuPageDef& extras = GameMenuPages[kExtrasMenuPage];
    EXPECT_EQ(extras.id, 5);
    EXPECT_EQ(extras.enter, nullptr);
    EXPECT_EQ(extras.draw, ExtrasMenu_Draw);
    EXPECT_EQ(extras.update, ExtrasMenu_Input);
    const ApiMenuPageDef& code = GameMenuPages[kCodeEntryPage];
    EXPECT_EQ(code.id, 6);
    EXPECT_EQ(code.enter, CodeEntry_Open);
    EXPECT_EQ(code.draw, CodeEntry_Draw);
    EXPECT_EQ(code.update, CodeEntry_Input);
}

TEST_F(ExtrasMenuTest, ACharacterIsNamedByItsNameTextElseItsFileName) {
    // Zeroed, so the second type has no name text and must fall back to its file name. Indexes
    // outside the list of two give null.
    CharTypeInfo types[2] = {};
    types[0].nameText = "Wren";
    types[0].fileName = "wren";
    types[1].fileName = "bramble";
    CharList_Set(types, 2);
    EXPECT_STREQ(Char_GetNameText(0), "Wren");
    EXPECT_STREQ(Char_GetNameText(1), "bramble");
    EXPECT_EQ(Char_GetNameText(2), nullptr);
    EXPECT_EQ(Char_GetNameText(-1), nullptr);
}

}  // namespace
