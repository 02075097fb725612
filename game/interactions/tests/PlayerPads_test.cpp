// The players' pad records: the table, the frame's read into direction bits
// and buttons, the idle timer, the pause from the start button and from a
// lost controller, and the small pad helpers.
#include "game/interactions/PlayerPads.h"

#include "davade/pc/qoinputbind.h"
#include "davade/pc/qopad.h"
#include "davade/qocore/qoseams.h"
#include "dovidaz/GUI/ApiMenu.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharCreate.h"
#include "game/characters/CharInput.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharTypes.h"
#include "game/characters/CharacterSeams.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/cutscenes/CutsceneSeams.h"
#include "game/flow/GameCamState.h"
#include "game/flow/GameFlags.h"
#include "game/flow/gameflow.h"
#include "game/framework/ZuboGameFramework.h"
#include "game/levels/GamePause.h"
#include "game/levels/ScreenFade.h"
#include "game/levels/leveldata.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// Menu page id that the tests push themselves: once as a plain page that stops the idle timer,
// once as the pad-loss page of slot 1.
constexpr int32_t kPadsTestPage = 77;

// Fixture that stands in for the platform: two engine pads, a small world with one level, and up
// to two characters whose pad records come from the table under test. Several tests call SetUp and
// TearDown by hand around each row of their tables, so both must stand being run repeatedly on the
// same object.
class PlayerPadsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // With the edit mode on, a player's record reads nothing, so a mode left on by an earlier
        // test would empty the reads here.
        QoInputSetEditMode(0);
        PlayerPadsResetForTests();
        PlayerSlotsResetForTests();
        CharacterSeamsResetForTests();
        GamePauseResetForTests();
        GameFlowResetForTests();
        ScreenFadeResetForTests();
        ApiMenuResetForTests();
        CutsceneSeamsResetForTests();
        QoSeamsResetForTests();
        // Only the tests' page exists (a pause opens no page).
        ApiMenuRegisterBlankPagesForTests(kApiMenuGameMax);
        GameCam.mode = 0;
        levelExitRequested = 0;
        nextLevel = nullptr;
        for (CharInputMemory& m : CharInput_PlayerMemory)
            m = CharInputMemory{};
        PlayerList_Init();
        level = LevelData{};
        area = AreaData{};
        level.flags = kLevelFlagPlay;
        std::strcpy(level.file, "yard");
        level.area = &area;
        world.level = &level;
        WorldInfo_Current = &world;
        // The clock must have run: at a GameTime of 0 a pause request is refused, and the pause
        // tests would fail for the wrong reason.
        GameTime = 1.0f;
        // The expected times rest on this frame length, for example an idle timer going from 1.0
        // to 1.02 and a scroll timer from 0.5 to 0.48.
        GameFrameTime = 0.02f;
        data.tiptoeSpeed = 1.0f;
        data.walkSpeed = 2.0f;
        data.runSpeed = 4.0f;
        type.gameData = &data;
        for (int32_t i = 0; i < 2; ++i) {
            engine[i] = QoPad{};
            engine[i].flags = kQoPadPresent;
            // Stick bytes rest at 128. Left at the zero of a fresh QoPad they would read as pushed
            // fully left and up, which also counts as player activity.
            std::memset(engine[i].state.sticks, 128, sizeof engine[i].state.sticks);
            padList[i] = &engine[i];
        }
        // The global now points into this fixture, as does WorldInfo_Current, so TearDown has to
        // clear both before the object goes. The slots of padList after the first two stay null.
        Game_Pads = padList;
    }

    void TearDown() override {
        Game_Pads = nullptr;
        WorldInfo_Current = nullptr;
        Players_Count = 0;
        PlayerSlotsResetForTests();
        CharacterSeamsResetForTests();
        GamePauseResetForTests();
        ApiMenuResetForTests();
        CutsceneSeamsResetForTests();
        PlayerPadsResetForTests();
        GameFlowResetForTests();
    }

    // A character in slot i with a record of the table, bound to pad i when
    // it is a player's.
    GameObject* Add(int32_t slot, bool player = true) {
        // Adding to a slot again destroys its previous character, so pointers from an earlier Add
        // of that slot are dead afterwards.
        chars[slot] = std::make_unique<GameObject>();
        GameObject* ch = chars[slot].get();
        ch->type = &type;
        // The record is claimed before the binding, because the binding shows up in that record as
        // its pad number and engine pad.
        ch->input = PlayerPads_Claim();
        if (player) {
            ch->charFlags |= kCharFlagPlayerControlled;
            PlayerPads_BindPlayer(ch, slot);
        }
        PlayerCharacters[slot] = ch;
        // The count reaches up to the highest slot used and never shrinks here: Add(1) on its own
        // gives a count of 2 with slot 0 empty.
        if (Players_Count <= slot)
            Players_Count = slot + 1;
        return ch;
    }

    // One frame of the pad layer: what the platform pad holds now.
    void Frame(int32_t pad, uint32_t held, uint32_t pressed, uint8_t lx = 128, uint8_t ly = 128) {
        // The two words are set independently, so a test can hold a button without a new press.
        // The values stay on the pad until the next call, and the right stick is left as it was.
        engine[pad].state.buttons = held;
        engine[pad].state.pressed = pressed;
        engine[pad].state.sticks[0] = lx;
        engine[pad].state.sticks[1] = ly;
    }

public:
    // These members are public because the captureless lambdas in the test tables reach them
    // through a PlayerPadsTest reference, which protected access would not allow from inside a
    // test's derived class.
    LevelData level{};
    AreaData area{};
    WorldInfo world{};
    CharTypeData data{};
    CharTypeInfo type{};
    QoPad engine[2]{};
    QoPad* padList[kFrameworkPadSlots] = {};
    std::unique_ptr<GameObject> chars[2];
};

// ---- The table --------------------------------------------------------------------

TEST_F(PlayerPadsTest, ClaimGivesSixtyFourClearedRecordsThenNull) {
    // The record is dirtied before it is claimed, so the checks after the loop show that claiming
    // clears it.
    PlayerPads[5].held = 0x40;
    PlayerPads[5].enginePad = &engine[0];
    for (int32_t i = 0; i < kPlayerPadCount; ++i)
        ASSERT_EQ(PlayerPads_Claim(), &PlayerPads[i]) << i;
    EXPECT_EQ(PlayerPads_Claim(), nullptr);
    EXPECT_EQ(PlayerPads[5].held, 0u);  // nothing of an earlier user is left
    EXPECT_EQ(PlayerPads[5].enginePad, nullptr);
    // A pad number of -1 means that no pad is bound; 0 would name the first pad.
    EXPECT_EQ(PlayerPads[5].pad, -1);

    // One record back is the next one claimed; a foreign record is ignored.
    PadInput foreign{};
    PlayerPads_Release(&foreign);
    // The table is full at this point, so record 9 is the only free one. Had the foreign record
    // freed something lower, the next claim would return that instead.
    PlayerPads_Release(&PlayerPads[9]);
    EXPECT_EQ(PlayerPads_Claim(), &PlayerPads[9]);

    // All back: the engine pads go except the first record's.
    PlayerPads[0].enginePad = PlayerPads[1].enginePad = &engine[1];
    // Both records hold the same engine pad, so the different outcome below comes from the
    // record's place in the table and not from the pad.
    PlayerPads_ReleaseAll();
    EXPECT_EQ(PlayerPads[0].enginePad, &engine[1]);
    EXPECT_EQ(PlayerPads[1].enginePad, nullptr);
    EXPECT_EQ(PlayerPads_Claim(), &PlayerPads[0]);

    // The reset: the framework's pads' records free, the first on the
    // default pad.
    PlayerPads[1].flags = kPadInputInUse;
    PlayerPads[1].read = 1;
    // Records 1 and 8 are marked by hand to lie on either side of the framework's pad count: the
    // reset frees the first and leaves the second in use.
    PlayerPads[8].flags = kPadInputInUse;
    PlayerPads_Reset();
    EXPECT_EQ(PlayerPads[0].enginePad, &engine[0]);
    EXPECT_EQ(PlayerPads[1].flags & kPadInputInUse, 0);
    EXPECT_EQ(PlayerPads[1].read, 0);
    EXPECT_EQ(PlayerPads[8].flags & kPadInputInUse, kPadInputInUse);  // beyond the pad count
}

// Slot 1 is filled while slot 0 is empty, so the character gets the table's first record but pad
// 1. The pad number follows the player slot, not the record's index.
TEST_F(PlayerPadsTest, APlayersCharacterIsBoundToItsPlayersPad) {
    GameObject* second = Add(1);
    EXPECT_EQ(second->control, second->input);
    EXPECT_EQ(second->input->pad, 1);
    EXPECT_EQ(second->input->enginePad, &engine[1]);
    EXPECT_EQ(Char_GetPadIndex(second), 1);
    EXPECT_EQ(Players_SlotOfPad(&engine[1]), 1);
    EXPECT_EQ(Players_SlotOfPad(&engine[0]), -1);
    // The second argument chooses where to look: 0 searches the pads bound to players, 1 searches
    // the list passed in. The last argument is the list's length, so with 0 even a pad in the list
    // is not found.
    EXPECT_EQ(Players_HasPad(&engine[1], 0, nullptr, 0), 1);
    EXPECT_EQ(Players_HasPad(&engine[0], 0, nullptr, 0), 0);
    QoPad* list[] = {&engine[0]};
    EXPECT_EQ(Players_HasPad(&engine[0], 1, list, 1), 1);
    EXPECT_EQ(Players_HasPad(&engine[1], 1, list, 1), 0);
    EXPECT_EQ(Players_HasPad(&engine[0], 1, list, 0), 0);
    // An AI character keeps a record without a pad.
    GameObject* ai = Add(0, false);
    EXPECT_EQ(ai->control, nullptr);
    EXPECT_EQ(ai->input->pad, -1);
    EXPECT_EQ(Char_GetPadIndex(ai), -1);
}

// ---- The read ------------------------------------------------------------------------

TEST_F(PlayerPadsTest, StickBytesGiveDirectionBitsBeyondEightyFiveFromTheCentre) {
    GameObject* ch = Add(0);
    // The offsets are measured from 127.5, the middle of 0 to 255: 42 - 127.5 = -85.5 sets a bit,
    // while 43 gives -84.5 and sets none. On the other side 213 gives +85.5 and 212 only +84.5. A
    // resting 128 is half a step off and stays far inside the limit.
    const struct {
        uint8_t x, y;
        uint32_t bits;
    } cases[] = {
        {42, 128, kPadInputStickLeft},    // -85.5
        {43, 128, 0},                     // -84.5
        {213, 128, kPadInputStickRight},  // +85.5
        {212, 128, 0},
        {128, 42, kPadInputStickUp},  // y bytes grow downwards
        {128, 213, kPadInputStickDown},
        {0, 255, kPadInputStickLeft | kPadInputStickDown},
    };
    for (const auto& c : cases) {
        Frame(0, 0x40, 0x840, c.x, c.y);
        // Bytes 2 and 3 are the right stick. They get the same values, so one expected mask serves
        // for both sticks.
        engine[0].state.sticks[2] = c.x;
        engine[0].state.sticks[3] = c.y;
        EXPECT_EQ(PlayerPad_Read(0), kPlayerPadModePlayer);
        EXPECT_EQ(ch->input->leftBits, c.bits) << int(c.x) << " " << int(c.y);
        EXPECT_EQ(ch->input->rightBits, c.bits) << int(c.x) << " " << int(c.y);
        EXPECT_EQ(ch->input->held, 0x40u);
        EXPECT_EQ(ch->input->pressed, 0x840u);
        EXPECT_EQ(ch->input->read, 1);
    }
}

TEST_F(PlayerPadsTest, AHeldDirectionIsNewOnlyInItsFirstFrame) {
    GameObject* ch = Add(0);
    // The rows are consecutive frames on one record, since newness depends on the bits of the
    // previous read. Going back to the centre makes left new again, and a jump from 0 to 255 makes
    // right new without a centre frame between.
    const struct {
        uint8_t x;
        uint32_t fresh;
    } frames[] = {{0, kPadInputStickLeft},   {0, 0}, {0, 0}, {128, 0}, {0, kPadInputStickLeft},
                  {255, kPadInputStickRight}};
    for (const auto& f : frames) {
        Frame(0, 0, 0, f.x);
        PlayerPad_Read(0);
        EXPECT_EQ(ch->input->leftNewBits, f.fresh) << int(f.x);
    }
}

TEST_F(PlayerPadsTest, TheModeSaysHowMuchOfThePadIsRead) {
    // The modes seen here are 0 for a pad that is gone, 1 for nothing read, 2 for the whole pad
    // and 3 for the start button only. In mode 3 the pressed word 0x840 comes out as 0x800, and
    // the held word 0x41 as 0 because it lacks the start bit.
    const struct {
        const char* what;
        int32_t slot;
        bool player;
        uint32_t levelFlags;
        const char* levelName;
        int32_t padRule;
        bool hook;
        bool present;
        int32_t mode;
        uint32_t held, pressed;
    } cases[] = {
        {"a player", 0, true, kLevelFlagPlay, "yard", 0, false, true, 2, 0x41, 0x840},
        {"a party member: start only", 0, false, kLevelFlagPlay, "yard", 0, false, true, 3, 0,
         0x800},
        {"beyond the players", 1, true, kLevelFlagPlay, "yard", 0, false, true, 1, 0, 0},
        {"titles level", 0, false, kLevelFlagTitles, "yard", 0, false, true, 2, 0x41, 0x840},
        {"credits level", 0, false, kLevelFlagPlay, "CREDITS", 0, false, true, 2, 0x41, 0x840},
        {"status level", 0, false, kLevelFlagStatus, "yard", 0, false, true, 2, 0x41, 0x840},
        {"pad rule", 1, false, kLevelFlagPlay, "yard", 1, false, true, 2, 0x41, 0x840},
        {"the hook takes the pads", 0, true, kLevelFlagPlay, "yard", 0, true, true, 1, 0, 0},
        {"the pad is gone", 0, true, kLevelFlagPlay, "yard", 0, false, false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        // Each row claims a record and fills a slot, so the table, the slots and the count are
        // emptied first. Otherwise the character of an earlier row would still be there for the
        // next one.
        PlayerPadsResetForTests();
        Players_ClearSlots();
        Players_Count = 0;
        GameObject* ch = Add(c.slot, c.player);
        if (!c.player)  // a pad to read all the same
            ch->input->enginePad = &engine[c.slot];
        level.flags = c.levelFlags;
        std::strcpy(level.file, c.levelName);
        PlayerPad_Words.padRule = c.padRule;
        PlayerPad_Hook = nullptr;
        if (c.hook)
            PlayerPad_Hook = [](WorldInfo*) { return 1; };
        engine[c.slot].flags = c.present ? kQoPadPresent : 0;
        Frame(c.slot, 0x41, 0x840);
        // Stale values are planted so that the rows expecting 0 prove the read clears the words
        // instead of merely leaving them alone.
        ch->input->held = ch->input->pressed = 0x1234;  // last frame's
        EXPECT_EQ(PlayerPad_Read(c.slot), c.mode) << c.what;
        EXPECT_EQ(ch->input->held, c.held) << c.what;
        EXPECT_EQ(ch->input->pressed, c.pressed) << c.what;
    }
    // A slot without a character has nothing to read.
    EXPECT_EQ(PlayerPad_Read(5), kPlayerPadModeNone);
    // The pad rule alone is enough for the full mode, even for a slot that has no character.
    PlayerPad_Words.padRule = 1;
    EXPECT_EQ(PlayerPad_Read(5), kPlayerPadModePlayer);
}

// While the controller set-up edits the bindings, a player's record reads
// nothing; a pad that is gone still reads as lost.
TEST_F(PlayerPadsTest, TheBindingEditModeSuspendsThePlayersInput) {
    GameObject* ch = Add(0);
    QoInputSetEditMode(1);
    for (bool present : {true, false}) {
        engine[0].flags = present ? kQoPadPresent : 0;
        Frame(0, 0x41, 0x840);
        ch->input->held = ch->input->pressed = 0x1234;  // last frame's
        // The lost pad takes precedence over the edit mode: both cases clear the words, but only
        // the mode returned tells the caller that the controller is gone.
        EXPECT_EQ(PlayerPad_Read(0), present ? kPlayerPadModeNone : kPlayerPadModeNoPad);
        EXPECT_EQ(ch->input->held, 0u) << present;
        EXPECT_EQ(ch->input->pressed, 0u) << present;
    }
    QoInputSetEditMode(0);
    engine[0].flags = kQoPadPresent;
    Frame(0, 0x41, 0x840);
    EXPECT_EQ(PlayerPad_Read(0), kPlayerPadModePlayer);
    EXPECT_EQ(ch->input->pressed, 0x840u);
}

// ---- Idle time ------------------------------------------------------------------------

TEST_F(PlayerPadsTest, IdleTimeGrowsOnlyWhileThePlayerDoesNothing) {
    // The movement limit is 5% of the run speed: 4.0 * 0.05 = 0.2 units a second, or 0.004 in a
    // frame of 0.02 s. A step of 0.01 is therefore movement and resets the timer, while 0.003
    // still counts as standing.
    const struct {
        const char* what;
        void (*set)(PlayerPadsTest&, GameObject*);
        bool grows;
    } cases[] = {
        {"nothing", [](PlayerPadsTest&, GameObject*) {}, true},
        {"stick pushed against a wall",
         [](PlayerPadsTest&, GameObject* c) { c->input->stickMag = 2.0f; }, false},
        {"moving", [](PlayerPadsTest&, GameObject* c) { c->pos.x = 0.01f; }, false},
        {"creeping below 5% of the run speed",
         [](PlayerPadsTest&, GameObject* c) { c->pos.x = 0.003f; }, true},
        {"a button held", [](PlayerPadsTest& t, GameObject*) { t.engine[0].state.buttons = 0x40; },
         false},
        {"the stick pushed over",
         [](PlayerPadsTest& t, GameObject*) { t.engine[0].state.sticks[0] = 0; }, false},
        {"dead", [](PlayerPadsTest&, GameObject* c) { c->deadKind = 1; }, false},
        {"flickering after a hit", [](PlayerPadsTest&, GameObject* c) { c->flickerTime = 1.0f; },
         false},
        {"just tagged", [](PlayerPadsTest&, GameObject* c) { c->tagCooldown = 1.0f; }, false},
        {"a cutscene", [](PlayerPadsTest&, GameObject*) { Cutscene_Running = 1; }, false},
        {"an intro level", [](PlayerPadsTest& t, GameObject*) { t.level.flags |= 0x20; }, false},
        {"a level without play", [](PlayerPadsTest& t, GameObject*) { t.level.flags = 0; }, false},
        {"a menu page outside the pause",
         [](PlayerPadsTest&, GameObject*) { ApiMenu_PushPage(kPadsTestPage, 0); }, false},
        {"a camera mode", [](PlayerPadsTest&, GameObject*) { GameCam.mode = 3; }, false},
        {"not the player's",
         [](PlayerPadsTest&, GameObject* c) {
             // The flag is taken away after Add, so the record stays bound to its pad and the idle
             // time goes on growing.
             c->charFlags &= ~uint32_t(kCharFlagPlayerControlled);
         },
         true},
    };
    for (const auto& c : cases) {
        // The rows change globals such as the cutscene flag, the camera mode and the menu pages,
        // so each one starts from a full set-up of its own.
        SetUp();
        GameObject* ch = Add(0);
        c.set(*this, ch);
        // Starting from 1.0 separates the outcomes: growth gives 1.02 and a reset gives 0, which a
        // timer starting at 0 would not tell from one that never ran.
        Players_Get(0)->timer = 1.0f;
        Players_UpdatePads(nullptr);
        EXPECT_FLOAT_EQ(Players_Get(0)->timer, c.grows ? 1.02f : 0.0f) << c.what;
        TearDown();
    }
}

// ---- The pause ----------------------------------------------------------------------------

TEST_F(PlayerPadsTest, StartPausesAndOnlyThePausingPlayerOrNobodyUnpauses) {
    // Without this, slot 1 counts as beyond the players and its pad is not read, so player 2 could
    // not press start.
    Player2_Active = 1;
    Add(0);
    Add(1);
    // A pausingPlayer of -1 means that nobody is recorded. In the rows that end unpaused
    // pausingAfter is only a filler, since the recorded player is checked only while the game
    // stays paused.
    const struct {
        const char* what;
        int32_t paused;
        int32_t pausingPlayer;
        int32_t presser;
        int32_t pausedAfter;
        int32_t pausingAfter;
    } cases[] = {
        {"player 1 pauses", 0, -1, 0, 1, 0},
        {"player 2 pauses", 0, -1, 1, 1, 1},
        {"the other player cannot unpause", 1, 1, 0, 1, 1},
        {"the pausing player unpauses", 1, 1, 1, 0, -1},
        {"with nobody recorded anyone unpauses", 1, -1, 0, 0, -1},
    };
    for (const auto& c : cases) {
        ApiMenu_Reset();  // the pause page a pause opened is closed again
        Game_Paused = c.paused;
        g_gamePause.pausingPlayer = c.pausingPlayer;
        // Both pads are let go first, because the press of the previous row would otherwise still
        // be on its pad.
        Frame(0, 0, 0);
        Frame(1, 0, 0);
        Frame(c.presser, 0x800, 0x800);
        Players_UpdatePads(nullptr);
        EXPECT_EQ(Game_Paused, c.pausedAfter) << c.what;
        if (c.pausedAfter) {
            EXPECT_EQ(g_gamePause.pausingPlayer, c.pausingAfter) << c.what;
        }
    }
    // Held, not pressed: nothing.
    Game_Paused = 0;
    Frame(0, 0x800, 0);
    Players_UpdatePads(nullptr);
    EXPECT_EQ(Game_Paused, 0);
}

TEST_F(PlayerPadsTest, APauseRequestIsRefusedWhileTheGameCannotPause) {
    // Each row adds a single obstacle to a set-up in which the same press of start would pause the
    // game, so a refusal can be put down to that obstacle.
    const struct {
        const char* what;
        void (*set)(PlayerPadsTest&);
    } cases[] = {
        {"pause block", [](PlayerPadsTest&) { PlayerPad_Words.pauseBlock = 1; }},
        {"busy", [](PlayerPadsTest&) { PlayerPad_Words.busy = 1; }},
        {"pausing not allowed", [](PlayerPadsTest&) { PlayerPad_Words.pauseAllowed = 0; }},
        {"menu layer busy", [](PlayerPadsTest&) { PlayerPad_Words.menuBusy = 1; }},
        {"a cutscene about to start", [](PlayerPadsTest&) { PlayerPad_Words.cutsceneStart = 1; }},
        {"a level change", [](PlayerPadsTest&) { levelExitRequested = 1; }},
        {"the clock has not run", [](PlayerPadsTest&) { GameTime = 0.0f; }},
        {"a camera mode", [](PlayerPadsTest&) { GameCam.mode = 2; }},
        {"titles level", [](PlayerPadsTest& t) { t.level.flags |= kLevelFlagTitles; }},
        {"the character check", [](PlayerPadsTest&) { PlayerPad_AllCharCheck = [] { return 1; }; }},
        {"dropping in",
         [](PlayerPadsTest& t) {
             // The id and the character's state get the same number, since the refusal depends on
             // the two matching. The value 12 itself has no meaning.
             CharContextId_DropIn = 12;
             t.chars[0]->ctx.contextId = 12;
         }},
    };
    for (const auto& c : cases) {
        SetUp();
        Add(0);
        // The obstacle is set after Add, because the drop-in row writes to the character in slot
        // 0.
        c.set(*this);
        Frame(0, 0x800, 0x800);
        Players_UpdatePads(nullptr);
        EXPECT_EQ(Game_Paused, 0) << c.what;
        // The id is put back to -1 by hand, so that the 12 does not outlive its row.
        CharContextId_DropIn = -1;
        TearDown();
    }
}

TEST_F(PlayerPadsTest, ALostControllerPausesForItsSlotOutsideCutscenesAndIntroLevels) {
    // Camera mode 3 lets the pause for a lost pad through while mode 1 stops it, so this pause
    // does not simply ask for mode 0.
    const struct {
        const char* what;
        void (*set)(PlayerPadsTest&);
        bool neverRead;
        int32_t paused;
    } cases[] = {
        {"during play", [](PlayerPadsTest&) {}, false, 1},
        {"a cutscene", [](PlayerPadsTest&) { Cutscene_Running = 1; }, false, 0},
        {"an intro level", [](PlayerPadsTest& t) { t.level.flags |= 0x20; }, false, 0},
        {"an ending area", [](PlayerPadsTest& t) { t.area.flags |= kAreaFlagEnding; }, false, 0},
        {"a pad never seen", [](PlayerPadsTest&) {}, true, 0},
        {"a pad-loss page shows",
         [](PlayerPadsTest&) {
             // A page number of 0 or more marks slot 1 as already having its pad-loss page. While
             // that page shows, no second pause comes and the pad is not reported as disconnected.
             PlayerPad_Words.lossPages[1] = kPadsTestPage;
             ApiMenu_PushPage(kPadsTestPage, 0);
         },
         false, 0},
        {"camera mode 3", [](PlayerPadsTest&) { GameCam.mode = 3; }, false, 1},
        {"camera mode 1", [](PlayerPadsTest&) { GameCam.mode = 1; }, false, 0},
    };
    for (const auto& c : cases) {
        SetUp();
        Player2_Active = 1;
        Add(0);
        GameObject* second = Add(1);
        // This update reads the pad once while it is still plugged in. A loss pauses only for a
        // pad that has been read before, which is why the rows with neverRead skip it.
        if (!c.neverRead)
            Players_UpdatePads(nullptr);
        EXPECT_EQ(PlayerPad_IsDisconnected(1, 1), 0) << c.what;
        engine[1].flags = 0;  // unplugged
        c.set(*this);
        Players_UpdatePads(nullptr);
        EXPECT_EQ(Game_Paused, c.paused) << c.what;
        if (c.paused) {
            // The pause is recorded for the slot whose pad went, here 1, and not for the first
            // player.
            EXPECT_EQ(g_gamePause.pausingPlayer, 1) << c.what;
        }
        const bool lossPage = PlayerPad_Words.lossPages[1] >= 0;
        // With 1 as the second argument, a pad that was never read does not count as disconnected;
        // with 0 that condition is dropped.
        EXPECT_EQ(PlayerPad_IsDisconnected(1, 1), c.neverRead || lossPage ? 0 : 1) << c.what;
        EXPECT_EQ(PlayerPad_IsDisconnected(1, 0), lossPage ? 0 : 1) << c.what;
        // A record with no engine pad at all counts as disconnected even with the stricter
        // question, whether or not it was ever read.
        second->input->enginePad = nullptr;
        EXPECT_EQ(PlayerPad_IsDisconnected(1, 1), lossPage ? 0 : 1) << c.what;
        TearDown();
    }
}

// ---- Helpers -------------------------------------------------------------------------------

TEST_F(PlayerPadsTest, TheStickChangesWhenPushedReleasedOrTurnedBeyondAnEighth) {
    // Angles run 65536 to the full turn, so an eighth is 0x2000, and exactly that much is not yet
    // a change. Differences wrap: 0xE000 against 0 is -0x2000, and 0x1000 against 0xF000 is
    // +0x2000 across zero. With both magnitudes at 0 the angle does not matter.
    const struct {
        float mag, prevMag;
        uint16_t angle, prevAngle;
        int32_t changed;
    } cases[] = {
        {1.0f, 0.0f, 0, 0, 1},      {0.0f, 1.0f, 0, 0, 1},           {0.0f, 0.0f, 0x8000, 0, 0},
        {1.0f, 1.0f, 0x2000, 0, 0}, {1.0f, 1.0f, 0x2001, 0, 1},      {1.0f, 1.0f, 0xE000, 0, 0},
        {1.0f, 1.0f, 0xDFFF, 0, 1}, {1.0f, 1.0f, 0x1000, 0xF000, 0},
    };
    for (const auto& c : cases) {
        PadInput pad{};
        pad.stickMag = c.mag;
        pad.prevMag = c.prevMag;
        pad.stickAngle = c.angle;
        pad.prevAngle = c.prevAngle;
        EXPECT_EQ(PlayerPad_StickChanged(&pad), c.changed)
            << c.mag << " " << c.prevMag << " " << c.angle << " " << c.prevAngle;
    }
    EXPECT_EQ(PlayerPad_StickChanged(nullptr), 0);
}

TEST_F(PlayerPadsTest, StickSpeedFactorFollowsTheTypesSpeeds) {
    GameObject* ch = Add(0);
    // Between tiptoe 1 and walk 2 the edge is 1.5; between walk and run 3.
    const struct {
        // A magnitude exactly on an edge belongs to the slower step, so 1.5 gives one third and
        // 1.51 two thirds. A centred stick still gives one third, and the factor stops at 1
        // however large the magnitude.
        float mag, factor;
    } cases[] = {{0.0f, 1.0f / 3.0f}, {1.5f, 1.0f / 3.0f}, {1.51f, 2.0f / 3.0f},
                 {3.0f, 2.0f / 3.0f}, {3.01f, 1.0f},       {9.0f, 1.0f}};
    for (const auto& c : cases) {
        ch->input->stickMag = c.mag;
        EXPECT_FLOAT_EQ(Char_StickSpeedFactor(ch, ch->input), c.factor) << c.mag;
    }
}

TEST_F(PlayerPadsTest, TurnRateCountsSteadyTurnsInsideTheWindow) {
    GameObject* ch = Add(0);
    const struct {
        // Three angles in a row give two steps, and a rate comes out only when both turn the same
        // way. The newer step is the one measured: 0x100 to 0x300 is 512 / 65536 of a turn in 0.02
        // s, about 0.39 turns a second. The normal window excludes a step of 0x2000, which
        // stickMode 1 still accepts.
        uint16_t before, last, now;
        uint8_t stickMode;
        float prevSpeed;
        float rate;  // turns per second at 0.02 s a frame
    } cases[] = {
        {0, 0x100, 0x300, 0, 1.0f, 0x200 / 65536.0f / 0.02f},
        {0x300, 0x100, 0, 0, 1.0f, -0x100 / 65536.0f / 0.02f},
        {0, 0x100, 0x100, 0, 1.0f, 0.0f},                        // no step
        {0, 0x100, 0, 0, 1.0f, 0.0f},                            // turning back
        {0, 0x100, 0x2100, 0, 1.0f, 0.0f},                       // a step of the whole window
        {0, 0x100, 0x2100, 1, 1.0f, 0x2000 / 65536.0f / 0.02f},  // the wide window
        {0, 0x100, 0x300, 0, 0.0f, 0.0f},                        // a magnitude of 0
    };
    for (const auto& c : cases) {
        // The history holds the newer magnitude and angle first, then the older pair. The last row
        // sets the older magnitude to 0, and a stick that was centred then gives no rate.
        CharInput_PlayerMemory[0] = {1.0f, c.last, c.prevSpeed, c.before, 0.0f};
        ch->input->stickMag = 1.0f;
        ch->input->stickAngle = c.now;
        ch->input->stickMode = c.stickMode;
        EXPECT_FLOAT_EQ(Player_StickTurnRate(ch), c.rate)
            << c.before << " " << c.last << " " << c.now;
    }
    // Slots beyond the first two have no history.
    GameObject third{};
    // The third character shares the first one's record, so the 0 comes from the slot and not from
    // a lack of input.
    third.input = ch->input;
    PlayerCharacters[2] = &third;
    EXPECT_EQ(Player_StickTurnRate(&third), 0.0f);
    // The slot points at a local object, so it is emptied before that object goes out of scope.
    PlayerCharacters[2] = nullptr;
}

TEST_F(PlayerPadsTest, MoveCopiesTheRecordAndQuietsTheSource) {
    PadInput from{};
    from.held = 0x40;
    from.pressed = 0x40;
    from.stickMag = from.prevMag = 2.0f;
    from.stickAngle = 0x1234;
    // Three bits are set to tell them apart: the copy receives all of them, while the source loses
    // only 0x8 and keeps its in-use mark and 0x2.
    from.flags = kPadInputInUse | 0x8 | 0x2;
    from.enginePad = &engine[0];
    PadInput to{};
    PlayerPad_Move(&from, &to);
    EXPECT_EQ(to.held, 0x40u);
    EXPECT_EQ(to.stickMag, 2.0f);
    EXPECT_EQ(to.stickAngle, 0x1234);
    EXPECT_EQ(to.flags, kPadInputInUse | 0x8 | 0x2);
    EXPECT_EQ(to.enginePad, &engine[0]);
    EXPECT_EQ(from.held | from.pressed, 0u);
    EXPECT_EQ(from.stickMag + from.prevMag, 0.0f);
    EXPECT_EQ(from.flags, kPadInputInUse | 0x2);
    // The source's angle is kept although its magnitudes go to 0, so it still holds the last
    // direction.
    EXPECT_EQ(from.stickAngle, 0x1234);
}

TEST_F(PlayerPadsTest, TextScrollCountsDownItsPositiveValues) {
    // Each timer loses the frame time, 0.5 - 0.02 = 0.48, while the counter drops by one a call
    // whatever the frame length. Values already at 0 stay there instead of turning negative.
    TextScroll s{{0.5f, 0.0f}, 2};
    TextScroll_Update(&s);
    EXPECT_FLOAT_EQ(s.timers[0], 0.48f);
    EXPECT_FLOAT_EQ(s.timers[1], 0.0f);
    EXPECT_EQ(s.counter, 1);
    s.counter = 0;
    TextScroll_Update(&s);
    EXPECT_EQ(s.counter, 0);
    TextScroll_Reset(&s);
    EXPECT_EQ(s.timers[0] + s.timers[1], 0.0f);
    PlayerRecord record{};
    PlayerRecord_AddIdleTime(&record);
    EXPECT_FLOAT_EQ(record.timer, 0.02f);
}

}  // namespace
