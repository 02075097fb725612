// The controller set-up overlay: its life, its menu input, its limits and
// its drawing kit, over the headless input devices.
#include "game/hud/ControlsOverlay.h"

#include "dovidaz/GUI/ApiText.h"
#include "game/hud/tests/controlsoverlay_fixture.h"
#include "game/interactions/GameSfx.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Sound codes heard since the last clear, in order. The recorder is a free function without a
// context argument, so the list it fills has to be global.
std::vector<int32_t> g_sounds;
void RecordSound(int32_t code) { g_sounds.push_back(code); }

constexpr float kFrame = 0.0625f;  // exact in binary: repeat delays fall on whole frames
// These two index the rows of page 0 in the default layout: rows 0 to 18 are bindings, 19 the
// sensitivity and 20 to 23 the commands. A row inserted ahead of them shifts both constants.
constexpr int32_t kAcceptRow = 22;
constexpr int32_t kSensitivityRow = 19;

// Drives the overlay frame by frame through one pad and adds the drawing, text and sound records
// to what the shared fixture resets.
struct ControlsOverlayTest : ControlsOverlayFixture {
    void ResetMore() override {
        ControlsOverlayDrawResetForTests();
        ApiTextResetForTests();
        GameSfxResetForTests();
        g_sounds.clear();
    }

    // Everything but the sound hook stays zero, so the overlay falls back on its default page; the
    // first test checks the resulting row count.
    void Configure() {
        ControlsConfig config = {};
        config.sound = RecordSound;
        Controls_Configure(&config);
    }
    void Release() {
        pad.buttons = 0;
        pad.stick[0] = pad.stick[1] = 128;
    }
    // Answers 0 while the overlay is shut, 1 while it runs, and the closing result on the one
    // frame that ends the fade-out.
    int32_t Step() { return Controls_Process(&pad, nullptr, kFrame); }
    // Runs frames until the input has settled and the overlay is shown.
    void Settle() {
        // Twenty frames make 1.25 s, enough to finish the opening fade. The pad must be released
        // beforehand, or a held stick would repeat during these frames.
        for (int32_t i = 0; i < 20; ++i)
            Step();
    }
    // One press, then one frame released.
    int32_t Press(uint32_t buttons) {
        pad.buttons = buttons;
        // The answer is that of the pressed frame. The released frame after it lets the next Press
        // of the same button count as a new press rather than as one held down.
        const int32_t r = Step();
        Release();
        Step();
        return r;
    }
    ControlsPage& Page() { return ControlsOverlay.pages[0]; }
    // Binds every binding row the player sees.
    void BindAll(int32_t device, int32_t player) {
        // Each binding row gets its own key code, 16 for row 0 up to 34 for row 18, so no two rows
        // share a key. Rows of other kinds are passed over.
        for (int32_t r = 0; r < Page().rowCount; ++r) {
            const ControlsRow& row = Page().rows[r];
            if (row.kind == kControlsRowBinding)
                QoInputBindKey(row.button, device, kQoInputKeyDigital, 16 + r, 1, 1, player, 0);
        }
    }
};

TEST_F(ControlsOverlayTest, OpensFadesInAndClosesWithTheCancelResult) {
    Controls_Open(2, 0, -1, 0);
    EXPECT_EQ(Controls_IsOpen(), 0) << "not before configuration";
    Configure();
    EXPECT_EQ(Page().rowCount, kControlsDefaultRows);
    EXPECT_EQ(Controls_Process(&pad, nullptr, kFrame), 0);
    // The pad goes to player 0 before the overlay opens and takes over the assignment: device 2
    // for player 0, and -1 for player 1 and for the out-of-range player index -1.
    QoInputAssignPlayerPad(0, 2);
    Controls_Open(2, 0, -1, 0);
    EXPECT_EQ(Controls_IsOpen(), 1);
    EXPECT_EQ(Controls_GetPlayerDevice(0), 2);
    EXPECT_EQ(Controls_GetPlayerDevice(1), -1);
    EXPECT_EQ(Controls_GetPlayerDevice(-1), -1);
    EXPECT_EQ(QoInputGetEditMode(), 1);
    EXPECT_EQ(Step(), 1);
    EXPECT_EQ(ControlsOverlay.mode, kControlsOpening);
    Settle();
    EXPECT_EQ(ControlsOverlay.mode, kControlsOpen);
    EXPECT_EQ(Controls_GetFade(), 1.0f);
    Press(0x20);
    EXPECT_EQ(g_sounds.back(), kControlsSoundBack);
    EXPECT_EQ(ControlsOverlay.mode, kControlsClosing);
    int32_t result = 1, frames = 0;
    // The count bounds the wait: a close that never ended would fail the next check after 40
    // frames and not hang the test.
    while (result == 1 && frames++ < 40)
        result = Step();
    EXPECT_EQ(result, kControlsCancelled);
    EXPECT_EQ(Step(), 0);
    EXPECT_EQ(Controls_IsOpen(), 0);
    EXPECT_EQ(QoInputGetEditMode(), 0);
    EXPECT_EQ(ControlsOverlay.committedDevices[0], 2);
}

TEST_F(ControlsOverlayTest, ShutAtOnceTheOverlayLeavesTheInputLayersEditingModeToo) {
    Configure();
    Controls_Open(2, 0, -1, 0);
    ASSERT_EQ(QoInputGetEditMode(), 1);
    Settle();
    Controls_Close();
    EXPECT_EQ(Controls_IsOpen(), 0);
    EXPECT_EQ(QoInputGetEditMode(), 0) << "the game's input is not left suspended";
}

TEST_F(ControlsOverlayTest, AcceptingWithAnUnboundRowIsRefusedUntilEveryRowIsBound) {
    Configure();
    QoInputAssignDeviceToPlayer(2, 0, 0);
    Controls_Open(1, 0, -1, 0);
    EXPECT_EQ(ControlsOverlay.unbound, 1);
    Settle();
    Page().cursor = kAcceptRow;
    g_sounds.clear();
    Press(0x40);
    EXPECT_EQ(g_sounds, (std::vector<int32_t>{kControlsSoundSelect, kControlsSoundRefused}));
    EXPECT_EQ(ControlsOverlay.mode, kControlsOpen);
    // The binding happens with the overlay still open, so the next accept must look at the
    // bindings again and not rely on what it found when it opened.
    BindAll(2, 0);
    Press(0x40);
    EXPECT_EQ(ControlsOverlay.mode, kControlsClosing);
    EXPECT_EQ(ControlsOverlay.result, kControlsAccepted);
    EXPECT_EQ(g_sounds.back(), kControlsSoundConfirm);
}

TEST_F(ControlsOverlayTest, OnlyAChangedAcceptSavesTheConfiguration) {
    Configure();
    QoInputAssignDeviceToPlayer(2, 0, 0);
    BindAll(2, 0);
    const int32_t before = QoInputGetPadSensitivity(2);
    const std::string file = scratch.path() + "Documents/Orbisk/GameTitle/" + kQoPadMappingFileName;
    struct Case {
        bool change;
        uint32_t closeButton;
        int32_t row;
        bool saved;
    };
    // The saving case comes last because it changes the pad's sensitivity for good, while the two
    // before it expect the value read at the start.
    for (const Case& c : {Case{false, 0x40, kAcceptRow, false}, Case{true, 0x20, 0, false},
                          Case{true, 0x40, kAcceptRow, true}}) {
        std::remove(file.c_str());
        Controls_Open(1, 0, -1, 0);
        Settle();
        if (c.change)
            ControlsOverlay.sensitivity[0] = 60.0f;
        Page().cursor = c.row;
        Press(c.closeButton);
        for (int32_t i = 0; i < 40 && Controls_IsOpen(); ++i)
            Step();
        EXPECT_EQ(std::ifstream(file).good(), c.saved) << c.change << " " << c.closeButton;
        EXPECT_EQ(QoInputGetPadSensitivity(2), c.saved ? 60 : before);
        EXPECT_EQ(ControlsOverlay.committedDevices[0], 2);
    }
}

TEST_F(ControlsOverlayTest, SensitivityAndKeyboardValueStopAtTheirLimits) {
    Configure();
    QoInputAssignDeviceToPlayer(2, 0, 0);
    Controls_Open(1, 0, -1, 0);
    Settle();
    Page().cursor = kSensitivityRow;
    Press(0x40);
    ASSERT_EQ(ControlsOverlay.subMode, kControlsAdjustPad);
    Settle();
    ControlsOverlay.sensitivity[0] = 32.0f;
    struct Case {
        int32_t subMode;
        uint32_t button;
        int32_t presses;
        float limit;
        int32_t stepSound;
    };
    // Each case starts where the one before stopped. From 32 the pad value takes 13 steps to reach
    // 100 and the 14th press is refused; from 100 it takes 16 steps down to 16 and the 17th is
    // refused. The keyboard value needs 5 steps up to 10 and 9 down to 1.
    for (const Case& c : {Case{kControlsAdjustPad, 0x1000, 14, 100.0f, kControlsSoundPadStep},
                          Case{kControlsAdjustPad, 0x8000, 17, 16.0f, kControlsSoundPadStep},
                          Case{kControlsAdjustKeyboard, 0x2000, 6, 10.0f, kControlsSoundKeyStep},
                          Case{kControlsAdjustKeyboard, 0x4000, 10, 1.0f, kControlsSoundKeyStep}}) {
        ControlsOverlay.subMode = c.subMode;
        g_sounds.clear();
        for (int32_t i = 0; i < c.presses; ++i)
            Press(c.button);
        const float v = c.subMode == kControlsAdjustPad ? ControlsOverlay.sensitivity[0]
                                                        : ControlsOverlay.keyboardValue;
        EXPECT_EQ(v, c.limit);
        // The last sound but one must still be a step. This pins the number of presses, since
        // reaching the limit a press early would give two refusals in a row.
        EXPECT_EQ(g_sounds[g_sounds.size() - 2], c.stepSound);
        EXPECT_EQ(g_sounds.back(), kControlsSoundRefused) << "the press beyond the limit";
    }
    // Escape puts the saved value back.
    ControlsOverlay.subMode = kControlsAdjustPad;
    ControlsOverlay.savedSensitivity[0] = 45.0f;
    QoControllerManager& m = *g_qoControllerManager;
    uint8_t keys[256] = {};
    keys[1] = 0x80;
    m.keys = keys;
    Step();
    // The key table is a local array, so the manager's pointer to it is cleared before the array
    // goes out of scope.
    m.keys = nullptr;
    EXPECT_EQ(ControlsOverlay.sensitivity[0], 45.0f);
    EXPECT_EQ(ControlsOverlay.subMode, kControlsBrowse);
}

TEST_F(ControlsOverlayTest, TheReadOnlyFormSelectsOnlyAccept) {
    Configure();
    QoInputAssignDeviceToPlayer(2, 0, 0);
    BindAll(2, 0);
    Controls_Open(1, 0, -1, 1);
    Settle();
    EXPECT_EQ(Page().cursor, kAcceptRow);
    g_sounds.clear();
    for (uint32_t b : {0x1000u, 0x2000u, 0x4000u, 0x8000u})
        Press(b);
    EXPECT_EQ(Page().cursor, kAcceptRow);
    EXPECT_TRUE(g_sounds.empty());
    for (int32_t r = 20; r < 24; ++r)
        EXPECT_EQ((Page().rows[r].flags & kControlsRowDisabled) != 0, r != kAcceptRow) << r;
    Press(0x40);
    EXPECT_EQ(ControlsOverlay.result, kControlsAccepted);
}

TEST_F(ControlsOverlayTest, AHeldStickRepeatsAfterHalfASecondThenEveryTenth) {
    Configure();
    QoInputAssignDeviceToPlayer(2, 0, 0);
    Controls_Open(1, 0, -1, 0);
    Settle();
    g_sounds.clear();
    pad.stick[1] = 255;
    std::vector<int32_t> moves;
    for (int32_t f = 0; f < 13; ++f) {
        const size_t before = g_sounds.size();
        Step();
        if (g_sounds.size() > before && g_sounds.back() == kControlsSoundMove)
            moves.push_back(f);
    }
    // The first move comes at once. Half a second is 8 frames of 0.0625 s; a tenth is 1.6 frames,
    // so each repeat lands on the second frame after the last, at 10 and 12.
    EXPECT_EQ(moves, (std::vector<int32_t>{0, 8, 10, 12}));
}

TEST_F(ControlsOverlayTest, KeyboardDevicesMayNotBindTheSecondStickButtons) {
    // The values sit on both sides of each bound: devices from 10 up are refused buttons 4 to 11,
    // while buttons 3 and 12, and device 9 and below, pass.
    for (int32_t device : {-1, 0, 9, 10, 13})
        for (int32_t button : {0, 3, 4, 11, 12})
            EXPECT_EQ(Controls_ActionAllowed(device, button),
                      device >= 10 && button >= 4 && button <= 11 ? 0 : 1)
                << device << " " << button;
    Configure();
    QoInputSetControlFilter(Controls_ActionAllowed);
    QoInputAssignDeviceToPlayer(10, 0, 0);
    Controls_Open(1, 0, -1, 0);
    for (int32_t r = 11; r < 19; ++r)
        EXPECT_TRUE(Page().rows[r].flags & kControlsRowHiddenP1) << r;
    EXPECT_TRUE(Page().rows[kSensitivityRow].flags & kControlsRowHiddenP1);
    EXPECT_TRUE(Page().rows[0].flags & kControlsRowHiddenP1) << "up on a primary half";
    EXPECT_FALSE(Page().rows[4].flags & kControlsRowHiddenP1);
    EXPECT_EQ(Page().rows[2].text, 41);
}

TEST_F(ControlsOverlayTest, TheDefaultSoundsAreTheGamesMenuSounds) {
    const int32_t expected[7] = {70, 69, 69, 68, 68, 68, 71};
    for (int32_t code = 0; code < 7; ++code) {
        Controls_DefaultSound(code);
        EXPECT_EQ(Sfx_PlayRecord.sound, expected[code]) << code;
    }
    // The call count is compared and not the sound, because a code outside 0 to 6 must play
    // nothing at all.
    const int32_t calls = Sfx_PlayRecord.calls;
    Controls_DefaultSound(7);
    Controls_DefaultSound(-1);
    EXPECT_EQ(Sfx_PlayRecord.calls, calls);
}

TEST_F(ControlsOverlayTest, ColoursScaleByChannelAndClamp) {
    struct Case {
        float brightness, opacity;
        uint32_t in, out;
    };
    // The third case traced: alpha 0x80 halves to 0x40, 0xC0 doubled passes 255 and stops at 0xFF,
    // 0x40 gives 0x80 and 0x10 gives 0x20. Brightness leaves alpha alone and opacity leaves the
    // colour channels alone.
    for (const Case& c :
         {Case{1.0f, 1.0f, 0x80402010u, 0x80402010u}, Case{0.5f, 1.0f, 0x80402010u, 0x80201008u},
          Case{2.0f, 0.5f, 0x80C04010u, 0x40FF8020u}, Case{0.0f, 0.0f, 0xFFFFFFFFu, 0x00000000u}})
        EXPECT_EQ(Colour_Scale(c.brightness, c.opacity, c.in), c.out) << std::hex << c.in;
    EXPECT_EQ(Colour_ScaleAlpha(0.5f, 0x80112233u), 0x40112233u);
    EXPECT_EQ(Colour_ScaleAlpha(4.0f, 0x80112233u), 0xFF112233u);
}

TEST_F(ControlsOverlayTest, TextHashTakesLittleEndianWordsAndABigEndianTail) {
    const uint32_t abcd = 0x44434241u;
    struct Case {
        const char* text;
        uint32_t hash;
    };
    // The hash is rotated left one bit before each further piece is mixed in by exclusive or. For
    // "ABCDEF", 0x44434241 becomes 0x88868482, and the tail "EF", read as 0x4546, turns it into
    // 0x8886C1C4.
    for (const Case& c : {Case{"", 0u}, Case{"A", 0x41u}, Case{"AB", 0x4142u}, Case{"ABCD", abcd},
                          Case{"ABCDEF", (abcd << 1 | abcd >> 31) ^ 0x4546u},
                          Case{"ABCDABCD", (abcd << 1 | abcd >> 31) ^ abcd}})
        EXPECT_EQ(uint32_t(Text_Hash(c.text)), c.hash) << c.text;
    EXPECT_EQ(Text_Hash(nullptr), 0);
}

TEST_F(ControlsOverlayTest, MessagesKeepTheirSlotAndTwelveAreKept) {
    Controls_PostMessage("Press", 0.5f, -0.8f, 0, 64, 2.0f, 1.0f, 0x80FFFFFFu, 1.0f, 0.0f, 0);
    Controls_DrawMessages(0.25f);
    EXPECT_EQ(ControlsOverlay.messages[0].fade, 0.5f);
    Controls_PostMessage("Press", 0.5f, -0.8f, 0, 64, 2.0f, 1.0f, 0x80FFFFFFu, 1.0f, 0.0f, 0);
    EXPECT_EQ(ControlsOverlay.messages[0].fade, 0.5f) << "the same slot keeps its fade";
    EXPECT_EQ(ControlsOverlay.messages[1].key, 0);
    // "Press" still holds slot 0, so M0 to M10 take slots 1 to 11 and M11 is dropped rather than
    // pushing out an older message.
    for (int32_t i = 0; i < 12; ++i) {
        const std::string text = "M" + std::to_string(i);
        Controls_PostMessage(text.c_str(), 0.0f, 0.0f, 0, 64, 1.0f, 1.0f, 0, 1.0f, 0.0f, 0);
    }
    EXPECT_STREQ(ControlsOverlay.messages[11].text, "M10");
    for (const ControlsMessage& m : ControlsOverlay.messages)
        EXPECT_STRNE(m.text, "M11") << "a thirteenth message finds no slot";
    // A message not posted again fades out and frees its slot.
    for (int32_t i = 0; i < 4; ++i)
        Controls_DrawMessages(0.25f);
    for (const ControlsMessage& m : ControlsOverlay.messages)
        EXPECT_EQ(m.key, 0);
    // A long text keeps 255 bytes and the terminator.
    const std::string longText(300, 'x');
    // The last argument is a key. The 7 is kept as given, while the posts above pass 0 and are
    // told apart by their text.
    Controls_PostMessage(longText.c_str(), 0.0f, 0.0f, 0, 64, 1.0f, 1.0f, 0, 1.0f, 0.0f, 7);
    EXPECT_EQ(ControlsOverlay.messages[0].key, 7);
    EXPECT_EQ(std::strlen(ControlsOverlay.messages[0].text), 255u);
}

TEST_F(ControlsOverlayTest, OnePlayerMovesTheLabelsRightAndDrawsNoHeaders) {
    Configure();
    const char* texts[kControlsTextSlots] = {};
    for (int32_t i = 0; i < kControlsTextSlots; ++i) {
        // The overlay keeps bare pointers to these strings, so they must outlive the loop body;
        // each string is assigned before its pointer is taken.
        static std::string names[kControlsTextSlots];
        names[i] = "T" + std::to_string(i);
        ControlsOverlay.texts[i] = texts[i] = names[i].c_str();
    }
    QoInputAssignDeviceToPlayer(2, 0, 0);
    for (int32_t players : {1, 2}) {
        if (Controls_IsOpen())
            Controls_Close();
        Controls_Open(players, 0, -1, 0);
        ApiTextResetForTests();
        Controls_Draw();
        ASSERT_GE(ApiText_LastCall.calls, 3);
        EXPECT_STREQ(ApiText_Log[0].text, "T2") << "the title first";
        bool headers = false, labelAt03 = false;
        for (int32_t i = 0; i < kApiTextLogged && i < ApiText_LastCall.calls; ++i) {
            headers |= !std::strcmp(ApiText_Log[i].text, "T23");
            labelAt03 |= !std::strcmp(ApiText_Log[i].text, "T11") && ApiText_Log[i].x == 0.3f;
        }
        EXPECT_EQ(headers, players == 2) << players;
        EXPECT_EQ(labelAt03, players == 1) << players;
    }
    Controls_Close();
    ApiTextResetForTests();
    Controls_Draw();
    EXPECT_EQ(ApiText_LastCall.calls, 0) << "nothing while shut";
    // The 20 are the 19 binding rows and the sensitivity row; the four command rows are not
    // counted.
    EXPECT_EQ(Controls_CountVisibleRows(&Page()), 20) << "a pad sees every binding row";
}

}  // namespace
