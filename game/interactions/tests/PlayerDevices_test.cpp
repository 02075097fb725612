// The players' devices with the headless input backend: the game's virtual
// controls under the built-in mappings, the boot's player on the keyboard
// with a pad plugged in and pulled out, and the pause keys.
#include "game/interactions/PlayerPads.h"

#include "davade/pc/tests/qoinput_fixture.h"
#include "dovidaz/GUI/ApiMenu.h"
#include "game/characters/CharCreate.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/framework/ZuboGameFramework.h"
#include "game/levels/GamePause.h"
#include "game/levels/leveldata.h"

#include <memory>

namespace {

namespace hl = plat::input::headless;

constexpr int32_t kDevicesKeyboard = 11;  // player 0's keyboard slot (no mouse steering)

// Starts the input system with the game's own controls registered, so raw key, mouse and pad
// events from the headless backend can be followed through to the buttons and sticks the game
// reads.
class PlayerDevicesTest : public InputFixture {
protected:
    void SetUp() override {
        InputFixture::SetUp();
        PlayerPadsResetForTests();
        // The hook has to be in place before Start, which is when the controls get registered. It
        // is taken out straight afterwards so it serves that one start.
        QoInputSetResetHook(PlayerPads_RegisterControls);
        Start();
        QoInputSetResetHook(nullptr);
        QoInputSetStickParams(-1.0f, 0, 0.0f);  // keys move the sticks at once
    }

    // The players' state goes first, while the input system it was built on is still up.
    void TearDown() override {
        PlayerPadsResetForTests();
        InputFixture::TearDown();
    }
};

TEST_F(PlayerDevicesTest, TheKeyboardTheMouseAndAPadDriveTheGamesControls) {
    ASSERT_EQ(g_qoControllerManager->controlCount, 24);
    PlayerPads_RegisterControls();  // once only
    EXPECT_EQ(g_qoControllerManager->controlCount, 24);
    ASSERT_TRUE(hl::attachPad(0));

    // One control a row, pressed and then released. The lambdas capture nothing, which lets them
    // convert to plain function pointers; value has no meaning in rows whose stick is -1.
    const struct {
        const char* what;
        void (*press)(bool down);
        int32_t slot;
        int32_t stick;  // the stick byte that moves, -1 none
        uint8_t value;
        uint32_t bits;
    } cases[] = {
        {"W walks up", [](bool d) { d ? hl::keyDown(17) : hl::keyUp(17); }, kDevicesKeyboard, 1, 0,
         0},
        {"S", [](bool d) { d ? hl::keyDown(31) : hl::keyUp(31); }, kDevicesKeyboard, 1, 255, 0},
        {"A", [](bool d) { d ? hl::keyDown(30) : hl::keyUp(30); }, kDevicesKeyboard, 0, 0, 0},
        {"D", [](bool d) { d ? hl::keyDown(32) : hl::keyUp(32); }, kDevicesKeyboard, 0, 255, 0},
        {"the left mouse button jumps", [](bool d) { hl::mouseButton(0, d); }, kDevicesKeyboard, -1,
         0, kPadInputJump},
        {"F2 is start", [](bool d) { d ? hl::keyDown(60) : hl::keyUp(60); }, kDevicesKeyboard, -1,
         0, kPadInputStart},
        {"pad A jumps",
         [](bool d) {
             plat::input::PadState s;
             s.buttons = d ? plat::input::kPadA : 0;
             hl::setPadState(0, s);
         },
         0, -1, 0, kPadInputJump},
        {"pad start",
         [](bool d) {
             plat::input::PadState s;
             s.buttons = d ? plat::input::kPadStart : 0;
             hl::setPadState(0, s);
         },
         0, -1, 0, kPadInputStart},
        {"pad stick up",
         [](bool d) {
             plat::input::PadState s;
             // Up is positive on the pad's thumb stick, while the game's stick byte runs the other
             // way, with 0 for up and 255 for down. Full up therefore has to arrive as 0, the same
             // as the W key.
             s.thumbLY = d ? 32767 : 0;
             hl::setPadState(0, s);
         },
         0, 1, 0, 0},
        {"the left trigger is l2",
         [](bool d) {
             plat::input::PadState s;
             s.leftTrigger = d ? 255 : 0;
             hl::setPadState(0, s);
         },
         0, -1, 0, 0x1},
    };
    for (const auto& c : cases) {
        c.press(true);
        QoInputPadOutput o = Read(c.slot);
        EXPECT_EQ(o.buttons, c.bits) << c.what;
        // The three bytes that should not move are checked as well, so a control that leaks into
        // another axis fails.
        for (int32_t k = 0; k < 4; ++k)
            EXPECT_EQ(o.stick[k], k == c.stick ? c.value : 128) << c.what << " stick " << k;
        c.press(false);
        o = Read(c.slot);
        EXPECT_EQ(o.buttons, 0u) << c.what;
        EXPECT_EQ(o.stick[c.stick < 0 ? 0 : c.stick], 128) << c.what;
    }
}

TEST_F(PlayerDevicesTest, TheBootsPlayerKeepsTheKeyboardBesideAPadPluggedInLater) {
    PlayerPads_SetUpBootPlayer();
    EXPECT_EQ(QoPadForPlayer(0, 0), kDevicesKeyboard);
    QoPad* pad = QoPadCreate(0);
    ASSERT_NE(pad, nullptr);
    // New pads are joined after the read, so a change of device shows in the player's table on
    // this frame but reaches the pad's state on the next one.
    auto frame = [pad] {
        QoInputBeginFrame();
        QoPadRead(pad);
        PlayerPads_JoinNewPads();
    };
    ASSERT_TRUE(hl::keyDown(17));
    frame();
    EXPECT_EQ(pad->flags & kQoPadPresent, kQoPadPresent);
    EXPECT_EQ(pad->state.sticks[1], 0);

    // A pad plugged in joins (once it has been read); the keys still steer.
    ASSERT_TRUE(hl::attachPad(0));
    plat::input::PadState a;
    a.buttons = plat::input::kPadA;
    ASSERT_TRUE(hl::setPadState(0, a));
    frame();
    // The pad already belongs to the player, but this frame's read was made before it joined. The
    // second frame brings its jump button, together with the W key that has been held since the
    // start.
    EXPECT_EQ(QoPadForPlayer(0, 0), 0);
    frame();
    EXPECT_EQ(pad->deviceSlot, 0);
    EXPECT_EQ(pad->state.buttons, kPadInputJump);
    EXPECT_EQ(pad->state.sticks[1], 0);

    // Pulled out: the read finds the pad gone, then the keyboard serves again.
    ASSERT_TRUE(hl::detachPad(0));
    frame();
    // One frame passes with no device present: the read fails first, and the keyboard is given
    // back after it. W is still down, so the stick is back at 0 on the next read without a new
    // press.
    EXPECT_EQ(pad->flags & kQoPadPresent, 0u);
    EXPECT_EQ(QoPadForPlayer(0, 0), kDevicesKeyboard);
    frame();
    EXPECT_EQ(pad->flags & kQoPadPresent, kQoPadPresent);
    EXPECT_EQ(pad->state.sticks[1], 0);
}

TEST_F(PlayerDevicesTest, AtTheBootAPadAlreadyThereIsThePlayersDevice) {
    ASSERT_TRUE(hl::attachPad(1));
    // A pad counts as there once its slot has been read, so this has to come before the boot
    // player is set up.
    Read(1);
    PlayerPads_SetUpBootPlayer();
    EXPECT_EQ(QoPadForPlayer(0, 0), 1);
    // The player owns the keyboard slot as well, even though the pad is the device in use.
    EXPECT_EQ(QoPadSlotTable[kDevicesKeyboard].owner, 0);
    EXPECT_EQ(QoPadSlotTable[10].active, 0);  // the mouse-steered keyboard stays free
}

TEST_F(PlayerDevicesTest, PauseKeysCountWhenTheyGoDown) {
    LevelData level{};
    level.flags = kLevelFlagPlay;
    WorldInfo world{};
    world.level = &level;
    // This global and Game_Pads and PlayerCharacters below point at locals of the test, so they
    // must be cleared before it returns.
    WorldInfo_Current = &world;
    GameTime = 1.0f;
    // No pause page: a page on top would hold the pause itself.
    g_gamePause.pausePageId = -1;
    g_gamePause.pauseMenuSwitches[0] = 0;
    QoPad engine{};
    engine.flags = kQoPadPresent;
    QoPad* pads[4] = {&engine};
    Game_Pads = pads;
    auto ch = std::make_unique<GameObject>();
    ch->input = PlayerPads_Claim();
    ch->charFlags = kCharFlagPlayerControlled;
    PlayerPads_BindPlayer(ch.get(), 0);
    PlayerCharacters[0] = ch.get();
    Players_Count = 1;

    // Rows run in order on one continuing state. A pause key acts on the frame it goes down:
    // Escape pauses, does nothing while held, and needs a release before it can unpause. Backspace
    // depends on the player's device and counts just when that is a pad.
    const struct {
        const char* what;
        int32_t key;
        bool down;
        int32_t device;  // player 0's device slot
        int32_t paused;
    } frames[] = {
        {"Escape pauses", 1, true, kDevicesKeyboard, 1},
        {"held, it does not unpause", 1, true, kDevicesKeyboard, 1},
        {"let go", 1, false, kDevicesKeyboard, 1},
        {"pressed again, it unpauses", 1, true, kDevicesKeyboard, 0},
        {"let go", 1, false, kDevicesKeyboard, 0},
        {"Backspace is a key of the keyboard player", 14, true, kDevicesKeyboard, 0},
        {"let go", 14, false, kDevicesKeyboard, 0},
        {"Backspace pauses for a pad player", 14, true, 0, 1},
        {"let go", 14, false, 0, 1},
        {"Pause unpauses", 0xC5, true, 0, 0},
    };
    for (const auto& f : frames) {
        // The device is written afresh on each row, so the player can change from keyboard to pad
        // partway through without a pad being plugged in.
        QoPlayerDeviceTable[0] = QoPlayerDevice{f.device, 1, 0};
        QoPadSlotTable[f.device].active = 1;
        f.down ? hl::keyDown(f.key) : hl::keyUp(f.key);
        // The keyboard is polled even on rows where the player's device is the pad, because the
        // pause keys come from there.
        Read(kDevicesKeyboard);  // the frame's keyboard poll
        Players_UpdatePads(nullptr);
        EXPECT_EQ(Game_Paused, f.paused) << f.what;
    }
    EXPECT_EQ(PlayerPad_Words.keyboardPause, 1);

    // The loop uses EXPECT and not ASSERT, so a failed row still gets here and no pointer to a
    // local is left for the next test.
    PlayerCharacters[0] = nullptr;
    Players_Count = 0;
    Game_Pads = nullptr;
    WorldInfo_Current = nullptr;
    GamePauseResetForTests();
    ApiMenuResetForTests();
}

}  // namespace
