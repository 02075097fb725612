/*
 * Drives the game window through the headless windowing back end: creating and adopting it, the
 * window procedure, message hooks, the key-event queue and the close that ends the program.
 * Messages reach QoWndProc in two ways, by a direct call with a null window or by an event that
 * QoPumpMessages takes from the queue. The effects are mostly read back from globals, which the
 * fixture resets before and after each test. The last two tests feed QoKeyEventFromWindow directly
 * and need no window.
 */
#include "davade/pc/qowindow.h"

#include "davade/pc/pcsettings.h"
#include "davade/pc/qoentry.h"
#include "davade/pc/qoinputrescan.h"
#include "davade/pc/qokeyevent.h"
#include "davade/pc/qopump.h"
#include "davade/pc/qoshutdown.h"
#include "davade/pc/qouser.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qocore/qomsghook.h"
#include "davade/qocore/qosettingswords.h"
#include "platform/ui.h"
#include "platform/ui_headless.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

namespace {

namespace ui = plat::ui;

struct WindowTest : ::testing::Test {
    void SetUp() override { ResetAll(); }
    void TearDown() override { ResetAll(); }

    static void ResetAll() {
        ui::resetWindowingForTests("headless");
        ui::resetMessageBoxes();
        ui::headless::setDesktopMode({1280, 720, 60});
        QoWindowResetForTests();
        QoKeyEventResetForTests();
        QoMessageHooksResetForTests();
        QoInputRescanResetForTests();
        QoDeviceResetForTests();
        PCSettingsResetForTests();
        QoShutdownResetForTests();
        QoSettingsWordsResetForTests();
        QoEntryResetForTests();
    }

    // A created game window on a 1280 x 720 display, its first messages taken.
    static void MakeWindow(int32_t left = 0, int32_t top = 0, int32_t width = 640,
                           int32_t height = 480) {
        g_pcSettings = PCSettings();
        g_pcSettings.WindowLeft = left;
        g_pcSettings.WindowTop = top;
        g_pcSettings.WindowWidth = width;
        g_pcSettings.WindowHeight = height;
        QoDeviceRecord.displayWidth = 1280;
        QoDeviceRecord.displayHeight = 720;
        // A failed ASSERT returns from this helper only, not from the test that called it, so the
        // creation test checks QoAppWindow again itself.
        ASSERT_EQ(QoCreateAppWindow(nullptr, ui::kSwShowNormal, 7), 1);
        ASSERT_EQ(QoPumpMessages(), 1);
    }

    // A device record that exists, windowed or not.
    static void UseDevice(bool windowed) {
        QoDeviceRecord.presentation.windowed = windowed;
        QoDevice = &QoDeviceRecord;
    }
};

TEST_F(WindowTest, CreationPlacesTheWindowFromTheSettingsAndShowsIt) {
    struct Case {
        int32_t left, top, width, height;
        int32_t x, y;
    };
    // -1 asks for centring, on each axis by itself: (1280 - 640) / 2 is 320 and (720 - 480) / 2 is
    // 120. The last case centres only the height, (720 - 600) / 2 being 60, and keeps left at 100
    // although 100 + 1280 runs past the display.
    const Case cases[] = {
        {-1, -1, 640, 480, 320, 120},  // centred on the display
        {0, 0, 800, 600, 0, 0},        // top-left corner
        {100, -1, 1280, 600, 100, 60},
    };
    for (const Case& c : cases) {
        ResetAll();
        MakeWindow(c.left, c.top, c.width, c.height);
        ASSERT_NE(QoAppWindow, nullptr);
        EXPECT_EQ(QoWindowX, c.x) << c.left;
        EXPECT_EQ(QoWindowY, c.y) << c.top;
        EXPECT_EQ(QoClientWidth, c.width);
        EXPECT_EQ(QoClientHeight, c.height);
        EXPECT_EQ(QoWindowActive, 1);
    }

    const QoWindowClassRecord* c = QoGetWindowClass();
    EXPECT_EQ(c->size, 48u);
    EXPECT_EQ(c->style, 3u);
    EXPECT_EQ(c->procedure, QoWndProc);
    EXPECT_STREQ(c->className, "OrbiskWindow");
    EXPECT_EQ(c->icon, 7u);
    EXPECT_EQ(c->smallIcon, 7u);
    EXPECT_EQ(c->cursor, kQoArrowCursor);
    EXPECT_EQ(c->background, 6);

    QoDestroyAppWindow();
    EXPECT_EQ(QoAppWindow, nullptr);
    EXPECT_EQ(g_qoQuitting.load(), 1);
    EXPECT_EQ(QoPumpMessages(), 0);  // the quit message the destruction posted
}

TEST_F(WindowTest, RegistrationAndCreationFailuresAreToldInABox) {
    g_pcSettings = PCSettings();
    ui::headless::failRegistration(true);
    EXPECT_EQ(QoCreateAppWindow(nullptr, ui::kSwShowNormal, 0), 0);
    EXPECT_EQ(ui::lastMessageBox().text, "Window Registration Failed!");
    EXPECT_EQ(ui::lastMessageBox().caption, "Error!");
    EXPECT_EQ(ui::lastMessageBox().type, 0x30u);

    // Clears the forced registration failure, so the second attempt gets as far as creation. The
    // message boxes are not reset, which is why the count reaches 2.
    ui::resetWindowingForTests("headless");
    ui::headless::failCreation(true);
    EXPECT_EQ(QoCreateAppWindow(nullptr, ui::kSwShowNormal, 0), 0);
    EXPECT_EQ(ui::lastMessageBox().text, "Window Creation Failed!");
    EXPECT_EQ(ui::lastMessageBox().caption, "Error!");
    EXPECT_EQ(ui::lastMessageBox().type, 0x30u);
    EXPECT_EQ(ui::messageBoxCount(), 2);
    EXPECT_EQ(QoAppWindow, nullptr);
}

TEST_F(WindowTest, OnlyALiveWindowIsAdopted) {
    ASSERT_TRUE(ui::registerClass("Other", QoWndProc, 0));
    ui::Window* w = ui::createWindow("Other", "t", ui::kWsOverlappedWindow, 0, 0, 8, 8);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(QoAdoptWindow(nullptr, 1), 0);
    EXPECT_EQ(QoAdoptWindow(w, 1), 1);
    EXPECT_EQ(QoAppWindow, w);
    ui::destroyWindow(w);
    QoAppWindow = nullptr;
    // w still holds the old address but the window is gone, so a test for null alone would not be
    // enough.
    EXPECT_EQ(QoAdoptWindow(w, 1), 0);
}

TEST_F(WindowTest, TheProcedureKeepsFocusPlaceSizeAndMouse) {
    g_pcSettings = PCSettings();
    struct Case {
        uint32_t message;
        uintptr_t wparam;
        intptr_t lparam;
        intptr_t result;
        int32_t active;  // the window-active flag afterwards
    };
    // The rows run in order on the same state, so a message that does not concern focus must leave
    // the flag as the row before left it. The third row sets it to 1 again, which gives
    // kMsgKillFocus something to clear.
    const Case cases[] = {
        {ui::kMsgActivate, 1, 0, 0, 1},
        {ui::kMsgActivate, 0x10000, 0, 0, 0},  // only the low word counts
        {ui::kMsgActivateApp, 1, 0, 0, 1},
        {ui::kMsgKillFocus, 0, 0, 0, 0},
        {ui::kMsgActivateApp, 0, 0, 0, 0},
        {ui::kMsgMove, 0, ui::packWords(30, 40), 0, 0},
        {ui::kMsgSize, 0, ui::packWords(400, 200), 0, 0},
        {ui::kMsgMouseMove, 0, ui::packWords(100, 150), 0, 0},
        {ui::kMsgSysKeyDown, 56, ui::keyLParam(56), 1, 0},
        {ui::kMsgImeSetContext, 1, 5, 0, 0},
        {0x7777, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QoWndProc(nullptr, c.message, c.wparam, c.lparam), c.result) << c.message;
        EXPECT_EQ(QoWindowActive, c.active) << c.message;
    }
    EXPECT_EQ(QoWindowX, 30);
    EXPECT_EQ(QoWindowY, 40);
    EXPECT_EQ(QoClientWidth, 400);
    EXPECT_EQ(QoClientHeight, 200);
    EXPECT_EQ(g_pcSettings.WindowWidth, 400);
    EXPECT_EQ(g_pcSettings.WindowHeight, 200);
    float x = 0, y = 0;
    // Either pointer may be null. The mouse at (100, 150) in a 400 x 200 client area gives 100 /
    // 400 = 0.25 and 150 / 200 = 0.75.
    QoGetMousePosition(&x, nullptr);
    QoGetMousePosition(nullptr, &y);
    EXPECT_FLOAT_EQ(x, 0.25f);
    EXPECT_FLOAT_EQ(y, 0.75f);
}

TEST_F(WindowTest, ASizeChangesTheAspectOnlyOfAWindowedDevice) {
    g_pcSettings = PCSettings();
    g_pcSettings.AspectRatio = 3;
    UseDevice(false);
    QoWndProc(nullptr, ui::kMsgSize, 0, ui::packWords(1600, 900));
    // Still the value from the reset: with a full-screen device the new size does not touch the
    // aspect.
    EXPECT_EQ(QoAspectClassEffective, 0);

    UseDevice(true);
    QoWndProc(nullptr, ui::kMsgSize, 0, ui::packWords(1600, 900));
    EXPECT_EQ(QoDeviceRecord.windowAspectClass, 1);
    EXPECT_FLOAT_EQ(QoDeviceRecord.windowAspectRatio, 1600.0f / 900.0f);
    EXPECT_EQ(QoAspectClassEffective, 1);
    // With the setting at 3 the effective class followed the window's own; at 2 the setting wins.
    // 1024 x 768 gives window class 0, yet the effective class is 2.
    g_pcSettings.AspectRatio = 2;
    QoWndProc(nullptr, ui::kMsgSize, 0, ui::packWords(1024, 768));
    EXPECT_EQ(QoDeviceRecord.windowAspectClass, 0);
    EXPECT_EQ(QoAspectClassEffective, 2);
}

TEST_F(WindowTest, KeysGoToTheQueueByScanCodeWithTheExtendedBit) {
    // Bits 16 to 23 hold the scan code, and the extended bit, bit 24, adds 0x80: 0x48 becomes
    // 0xC8.
    EXPECT_EQ(QoKeyCodeOfLParam(0x01480001), 0xC8);  // the up arrow
    EXPECT_EQ(QoKeyCodeOfLParam(0x00480001), 0x48);  // 8 on the number pad

    MakeWindow();
    ASSERT_TRUE(ui::headless::pressKey(0xC8));
    ASSERT_TRUE(ui::headless::pressKey(30));
    EXPECT_EQ(QoPumpMessages(), 1);
    EXPECT_EQ(QoKeyDown[0xC8], 1);
    // The number pad key with the same scan code must not be marked as held.
    EXPECT_EQ(QoKeyDown[0x48], 0);
    int32_t bits = -1;
    EXPECT_EQ(QoKeyEventPop(&bits), 0xC8);
    EXPECT_EQ(bits, 0);
    EXPECT_EQ(QoKeyEventPop(nullptr), 30);
    ASSERT_TRUE(ui::headless::releaseKey(0xC8));
    QoPumpMessages();
    EXPECT_EQ(QoKeyDown[0xC8], 0);
    EXPECT_EQ(QoKeyDown[30], 1);
}

TEST_F(WindowTest, TheCursorIsHiddenOnlyInFullScreen) {
    for (bool windowed : {true, false}) {
        ui::setCursorVisible(true);
        UseDevice(windowed);
        EXPECT_EQ(QoWndProc(nullptr, ui::kMsgSetCursor, 0, 0), 1);
        EXPECT_EQ(ui::headless::cursor().visible, windowed);
    }
}

TEST_F(WindowTest, ADeviceArrivingOrGoingAsksForARescanInTwoSeconds) {
    for (uintptr_t kind : {ui::kDeviceArrival, ui::kDeviceNodesChanged}) {
        QoInputRescanResetForTests();
        EXPECT_EQ(QoWndProc(nullptr, ui::kMsgDeviceChange, kind, 0), 1);
        EXPECT_EQ(QoInputRescanRequest.rescansPending, 1);
        EXPECT_EQ(QoInputRescanRequest.interval, 2.0f);
        EXPECT_EQ(QoInputRescanRequest.countdown, 2.0f);
    }
    QoInputRescanResetForTests();
    // Another kind of device change is answered with 1 as well but asks for no rescan.
    EXPECT_EQ(QoWndProc(nullptr, ui::kMsgDeviceChange, 0x8004, 0), 1);
    EXPECT_EQ(QoInputRescanRequest.rescansPending, 0);

    // A controller plugged in reaches the procedure through the queue.
    MakeWindow();
    ASSERT_TRUE(ui::headless::deviceChange(ui::kDeviceArrival));
    QoPumpMessages();
    EXPECT_EQ(QoInputRescanRequest.rescansPending, 1);
}

std::vector<int> g_hookCalls;

// Leaves the message unhandled, so its 11 is dropped and the next hook and the procedure still get
// their turn.
intptr_t HookPass(ui::Window*, uint32_t, uintptr_t, intptr_t, int32_t* handled) {
    g_hookCalls.push_back(1);
    *handled = 0;
    return 11;
}

// Takes only the close, and then its 22 becomes the procedure's result. For other messages the 22
// is ignored.
intptr_t HookTakeClose(ui::Window*, uint32_t message, uintptr_t, intptr_t, int32_t* handled) {
    g_hookCalls.push_back(2);
    *handled = message == ui::kMsgClose;
    return 22;
}

TEST_F(WindowTest, HooksSeeMessagesFirstAndOneCanTakeTheClose) {
    g_hookCalls.clear();
    EXPECT_EQ(QoAddMessageHook(nullptr), 0);
    ASSERT_EQ(QoAddMessageHook(HookPass), 1);
    ASSERT_EQ(QoAddMessageHook(HookTakeClose), 1);
    EXPECT_EQ(QoWndProc(nullptr, ui::kMsgClose, 0, 0), 22);  // no shut-down
    EXPECT_EQ(g_qoQuitting.load(), 0);
    // Neither hook takes this one, so the 1 comes from the procedure's own handling rather than
    // from 11 or 22.
    EXPECT_EQ(QoWndProc(nullptr, ui::kMsgSysKeyDown, 0, 0), 1);
    EXPECT_EQ(g_hookCalls, (std::vector<int>{1, 2, 1, 2}));

    // Starts at 2 for the two hooks already added. The same function may be added again, and each
    // time it takes a slot.
    for (int i = 2; i < kQoMessageHookMax; ++i)
        EXPECT_EQ(QoAddMessageHook(HookPass), 1);
    EXPECT_EQ(QoAddMessageHook(HookPass), 0);  // a ninth is refused
    EXPECT_EQ(QoMessageHookCount, kQoMessageHookMax);
}

// The shut-down steps write to stderr because the death test matches only what the child process
// prints there.
void WindowSaySaved() { std::fputs("settings saved\n", stderr); }
void SayWindowGone() { std::fputs(QoAppWindow ? "window gone\n" : "no window\n", stderr); }
void WindowSayCleaned() { std::fputs("cleaned up\n", stderr); }

// A close request (SIGINT, SIGTERM or the close box) becomes the window's
// close message, which shuts the engine down in order and exits with 0.
TEST_F(WindowTest, ACloseRequestShutsDownInOrderAndExitsWithZero) {
    MakeWindow();
    // The null third step is skipped, so the output goes straight from the second line to the
    // last.
    const QoShutdownSteps steps = {WindowSaySaved, SayWindowGone, nullptr, WindowSayCleaned};
    QoSetShutdownSteps(&steps);
    // The exit happens in a child process, which keeps the test program alive. The pattern is
    // anchored at both ends, so a stray "not reached" or a changed order fails the test.
    EXPECT_EXIT(
        {
            ui::postCloseRequest();
            QoPumpMessages();
            std::fputs("not reached\n", stderr);
        },
        testing::ExitedWithCode(0), "^settings saved\nwindow gone\ncleaned up\n$");
}

// ---------------------------------------------------------------------------
// The key-event queue

TEST_F(WindowTest, ModifierKeysAreNotQueuedButMarkTheKeysAfterThem) {
    EXPECT_EQ(QoKeyEventFromWindow(42), kQoKeyModShift);  // left Shift alone: nothing queued
    EXPECT_EQ(QoKeyEventPop(nullptr), -1);
    // No release was sent for left Shift, so it is let go by hand.
    QoKeyDown[42] = 0;

    struct Case {
        std::vector<int32_t> held;
        int32_t key;
        int32_t bits;
    };
    const Case cases[] = {
        {{54}, 30, kQoKeyModShift},
        {{157}, 46, kQoKeyModControl},
        {{29, 184}, 16, kQoKeyModControl | kQoKeyModRightAlt},
        {{56}, 16, 0},  // left Alt is no modifier bit
    };
    for (const Case& c : cases) {
        QoKeyEventResetForTests();
        for (int32_t key : c.held)
            QoKeyEventFromWindow(key);
        // The bits returned are the same ones stored with the queued key. In the third case 29 and
        // 184 held together give Control and right Alt.
        EXPECT_EQ(QoKeyEventFromWindow(c.key), c.bits);
        int32_t bits = -1;
        EXPECT_EQ(QoKeyEventPop(&bits), c.key);
        EXPECT_EQ(bits, c.bits);
        EXPECT_EQ(QoKeyEventPop(&bits), -1);
    }
}

TEST_F(WindowTest, FlushEmptiesTheQueueAndAFullQueueKeepsItsOrder) {
    QoKeyEventFromWindow(30);
    QoKeyEventFlush();
    EXPECT_EQ(QoKeyEventPop(nullptr), -1);
    // Odd pushes are 31 and even ones 32. A full queue drops the newest: of 300 pushes the first
    // 255 stay, so the first pop gives 31. Dropping the oldest would start at push 46, which is a
    // 32.
    for (int32_t key = 1; key <= 300; ++key)
        QoKeyEventFromWindow(key % 2 ? 31 : 32);
    int32_t popped = 0;
    for (int32_t key; (key = QoKeyEventPop(nullptr)) != -1; ++popped)
        EXPECT_EQ(key, (popped + 1) % 2 ? 31 : 32);
    EXPECT_EQ(popped, 255);
}

}  // namespace
