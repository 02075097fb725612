/*
 * Drives the window module through its headless backend: windows, the message queue, input,
 * frames, display modes and the cursor. The fixture resets windowing, registers a class whose
 * procedure records its calls, and creates one window. Tests then post messages or inject events,
 * drain the queue, and compare the messages and recorded calls. Work handed over from another
 * thread, such as a move or a frame, takes effect when the creating thread calls pumpBackend. The
 * last test stands apart and checks how environment variables choose the backend.
 */
#include "platform/ui_window.h"
#include "platform/ui.h"
#include "platform/ui_headless.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace ui = plat::ui;
namespace hl = plat::ui::headless;

namespace {

// The arguments of one window procedure call, kept so that tests can check what arrived and in
// which order.
struct Call {
    ui::Window* window;
    uint32_t id;
    uintptr_t wparam;
    intptr_t lparam;
};
std::vector<Call> g_calls;

// Records every call; closes through the default procedure; answers id + 1.
intptr_t recordingProc(ui::Window* w, uint32_t id, uintptr_t wp, intptr_t lp) {
    // Recorded before anything is forwarded, so a close appears ahead of the destroy call that it
    // triggers.
    g_calls.push_back(Call{w, id, wp, lp});
    if (id == ui::kMsgDestroy)
        ui::postQuitMessage(0);
    // The default procedure destroys the window, which calls this function again with kMsgDestroy
    // before it returns.
    if (id == ui::kMsgClose)
        return ui::defWindowProc(w, id, wp, lp);
    // A nonzero answer tied to the id lets tests tell a delivered message from the 0 given when no
    // procedure ran: 0x500 answers 0x501.
    return intptr_t(id) + 1;
}

// Removes messages until none is left and returns them in the order they came out. The quit
// message is collected like the others and does not end the loop.
std::vector<ui::Message> drain() {
    std::vector<ui::Message> out;
    ui::Message m;
    while (ui::peekMessage(&m, true))
        out.push_back(m);
    return out;
}

std::vector<uint32_t> ids(const std::vector<ui::Message>& msgs) {
    std::vector<uint32_t> out;
    for (const auto& m : msgs)
        out.push_back(m.id);
    return out;
}

// The key code the window procedure reads back from a key message.
int keyCodeOf(intptr_t lp) { return int(((lp | ((lp >> 1) & 0x00800000)) >> 16) & 0xFF); }

// Starts every test from the same state: fresh windowing, no recorded calls, and one window at 10,
// 20 of size 640 x 480 that has not been shown yet.
class UiWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come before registerClass, since a name that is still registered would be refused.
        ui::resetWindowingForTests();
        ui::resetMessageBoxes();
        g_calls.clear();
        ASSERT_TRUE(ui::registerClass("OrbiskWindow", recordingProc, 7));
        // The class name is in lower case on purpose: lookup ignores case.
        window =
            ui::createWindow("orbiskwindow", "Title", ui::kWsOverlappedWindow, 10, 20, 640, 480);
        ASSERT_NE(window, nullptr);
        // The headless controls used below act on this backend, so a run that chose another one
        // stops here.
        ASSERT_STREQ(ui::backendName(), "headless");
    }
    void TearDown() override { ui::resetWindowingForTests(); }
    ui::Window* window = nullptr;
};

}  // namespace

TEST_F(UiWindow, QueueKeepsOrderAndAnswersQuitLast) {
    ASSERT_TRUE(ui::postMessage(window, 0x500, 1, 2));
    ASSERT_TRUE(ui::postMessage(nullptr, 0x501, 3, 4));
    // Posted ahead of 0x502 but delivered after it: quit waits until the ordinary messages are
    // gone. Its exit code, 3, arrives in wparam, and it belongs to no window.
    ui::postQuitMessage(3);
    ASSERT_TRUE(ui::postMessage(window, 0x502, 5, 6));

    ui::Message m;
    // With false the message stays queued, so the drain below still finds 0x500 first.
    ASSERT_TRUE(ui::peekMessage(&m, false));
    EXPECT_EQ(m.id, 0x500u);
    auto msgs = drain();
    EXPECT_EQ(ids(msgs), (std::vector<uint32_t>{0x500, 0x501, 0x502, ui::kMsgQuit}));
    EXPECT_EQ(msgs.back().window, nullptr);
    EXPECT_EQ(msgs.back().wparam, 3u);
    EXPECT_FALSE(ui::peekMessage(&m, true));

    EXPECT_EQ(ui::dispatchMessage(msgs[0]), 0x501);
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].window, window);
    EXPECT_EQ(g_calls[0].wparam, 1u);
    EXPECT_EQ(g_calls[0].lparam, 2);
    EXPECT_EQ(ui::dispatchMessage(msgs[1]), 0);  // no window
    EXPECT_FALSE(ui::translateMessage(msgs[0]));
}

TEST_F(UiWindow, CloseDestroysTheWindowAndDropsWhatWasQueuedForIt) {
    // Queued but never dispatched: destroying the window removes it, so it shows up neither in the
    // recorded calls nor in the final drain.
    ASSERT_TRUE(ui::postMessage(window, ui::kMsgMove, 0, 0));
    ui::Message close{window, ui::kMsgClose, 0, 0};
    EXPECT_EQ(ui::dispatchMessage(close), 0);
    // The close and the nested destroy. The quit posted during the destroy has no window and so
    // survives the clearing of the queue.
    ASSERT_EQ(g_calls.size(), 2u);
    EXPECT_EQ(g_calls[1].id, ui::kMsgDestroy);
    EXPECT_EQ(ids(drain()), (std::vector<uint32_t>{ui::kMsgQuit}));

    // From here on the pointer names a destroyed window. Each call must refuse it with false or 0,
    // and none may reach the procedure, so the count stays at 2.
    EXPECT_FALSE(ui::postMessage(window, ui::kMsgMove, 0, 0));
    EXPECT_FALSE(ui::clientSize(window, nullptr, nullptr));
    EXPECT_FALSE(ui::destroyWindow(window));
    EXPECT_EQ(ui::dispatchMessage(close), 0);
    EXPECT_EQ(ui::sendMessage(window, ui::kMsgMove, 0, 0), 0);
    EXPECT_EQ(g_calls.size(), 2u);
}

TEST_F(UiWindow, OtherThreadsPostInsteadOfSendingAndWindowCallsWaitForThePump) {
    EXPECT_EQ(ui::sendMessage(window, 0x600, 0, 0), 0x601);  // at once on this thread
    EXPECT_EQ(g_calls.size(), 1u);

    // The start values differ from the expected results (0, true, null), so a call that never ran
    // could not pass.
    intptr_t sent = -1;
    bool moved = false;
    ui::Window* made = window;
    std::thread t([&] {
        // From another thread the message is queued and the answer is 0 at once; the procedure
        // does not run.
        sent = ui::sendMessage(window, 0x601, 8, 9);
        // Success here means that the request was accepted. The size still reads 640 below, until
        // the pump carries out the move.
        moved = ui::moveWindow(window, 100, 50, 800, 600, true);
        // Creation is refused off the window thread rather than postponed, since the caller needs
        // the window at once.
        made = ui::createWindow("OrbiskWindow", "x", 0, 0, 0, 10, 10);
    });
    t.join();
    EXPECT_EQ(sent, 0);
    EXPECT_TRUE(moved);
    EXPECT_EQ(made, nullptr);
    EXPECT_EQ(g_calls.size(), 1u);
    int w = 0, h = 0;
    ASSERT_TRUE(ui::clientSize(window, &w, &h));
    EXPECT_EQ(w, 640);

    ui::pumpBackend();
    auto msgs = drain();
    // The sent message was queued directly and so comes first; place and size follow when the pump
    // applies the move.
    EXPECT_EQ(ids(msgs), (std::vector<uint32_t>{0x601, ui::kMsgMove, ui::kMsgSize}));
    EXPECT_EQ(msgs[1].lparam, ui::packWords(100, 50));
    EXPECT_EQ(msgs[2].lparam, ui::packWords(800, 600));
    ASSERT_TRUE(ui::clientSize(window, &w, &h));
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
}

TEST_F(UiWindow, RegistrationAndCreationFailures) {
    EXPECT_FALSE(ui::registerClass("ORBISKWINDOW", recordingProc, 0));  // name taken
    EXPECT_FALSE(ui::registerClass("Other", nullptr, 0));
    EXPECT_EQ(ui::createWindow("Missing", "t", 0, 0, 0, 10, 10), nullptr);
    // A failed registration must not reserve the name: the same class registers normally once the
    // switch is off.
    hl::failRegistration(true);
    EXPECT_FALSE(ui::registerClass("Other", recordingProc, 0));
    hl::failRegistration(false);
    EXPECT_TRUE(ui::registerClass("Other", recordingProc, 0));
    hl::failCreation(true);
    EXPECT_EQ(ui::createWindow("Other", "t", 0, 0, 0, 10, 10), nullptr);
    hl::failCreation(false);
    // Sizes below 1 are raised to 1, so 0 x -5 becomes 1 x 1.
    ui::Window* tiny = ui::createWindow("Other", "t", 0, 0, 0, 0, -5);
    ASSERT_NE(tiny, nullptr);
    int w = 0, h = 0;
    ASSERT_TRUE(ui::clientSize(tiny, &w, &h));
    EXPECT_EQ(w, 1);
    EXPECT_EQ(h, 1);
}

TEST_F(UiWindow, ShowingActivatesAndFocusChangesPostTheirMessages) {
    // The answer is whether the window was visible before the call: false here, and true for the
    // repeat below, which posts nothing.
    EXPECT_FALSE(ui::showWindow(window, ui::kSwShowNormal));
    auto msgs = drain();
    ASSERT_EQ(ids(msgs), (std::vector<uint32_t>{ui::kMsgMove, ui::kMsgSize, ui::kMsgActivate,
                                                ui::kMsgActivateApp}));
    EXPECT_EQ(msgs[0].lparam, ui::packWords(10, 20));
    EXPECT_EQ(msgs[1].lparam, ui::packWords(640, 480));
    EXPECT_EQ(msgs[2].wparam, 1u);
    EXPECT_EQ(msgs[3].wparam, 1u);
    EXPECT_TRUE(ui::showWindow(window, ui::kSwShowNormal));
    EXPECT_TRUE(drain().empty());

    // wparam is 0 on losing activation and 1 on gaining it. Losing it also posts kMsgKillFocus,
    // while gaining it posts no third message.
    ASSERT_TRUE(hl::setActive(false));
    msgs = drain();
    ASSERT_EQ(ids(msgs),
              (std::vector<uint32_t>{ui::kMsgActivate, ui::kMsgActivateApp, ui::kMsgKillFocus}));
    EXPECT_EQ(msgs[0].wparam, 0u);
    EXPECT_EQ(msgs[1].wparam, 0u);
    ASSERT_TRUE(hl::setActive(true));
    EXPECT_EQ(ids(drain()), (std::vector<uint32_t>{ui::kMsgActivate, ui::kMsgActivateApp}));

    // Hidden and shown again: the focus goes and comes back; no second place and size.
    EXPECT_TRUE(ui::showWindow(window, ui::kSwHide));
    EXPECT_EQ(ids(drain()),
              (std::vector<uint32_t>{ui::kMsgActivate, ui::kMsgActivateApp, ui::kMsgKillFocus}));
    EXPECT_FALSE(ui::showWindow(window, ui::kSwShowNormal));
    EXPECT_EQ(ids(drain()), (std::vector<uint32_t>{ui::kMsgActivate, ui::kMsgActivateApp}));
}

TEST_F(UiWindow, InjectedInputBuildsTheWindowsMessages) {
    // The list goes past 0x7F because such codes do not fit the low seven bits and need the extra
    // bit that keyCodeOf folds back in.
    for (int code : {0x01, 0x1E, 0x48, 0x9C, 0xC5, 0xC8}) {
        SCOPED_TRACE(code);
        ASSERT_TRUE(hl::pressKey(code));
        ASSERT_TRUE(hl::releaseKey(code));
        auto msgs = drain();
        ASSERT_EQ(ids(msgs), (std::vector<uint32_t>{ui::kMsgKeyDown, ui::kMsgKeyUp}));
        EXPECT_EQ(keyCodeOf(msgs[0].lparam), code);
        EXPECT_EQ(keyCodeOf(msgs[1].lparam), code);
        EXPECT_EQ(msgs[0].wparam, uintptr_t(code));
    }
    // 0xC8 is split into 0x48 in bits 16 to 22 and a flag in bit 24. keyCodeOf moves that flag to
    // bit 23, giving 0x01C80000, and the shift and mask return 0xC8.
    EXPECT_EQ(ui::keyLParam(0xC8), intptr_t(0x01480000));
    // 0 and 256 lie just outside the accepted codes; a refused key must queue nothing, or the
    // drain below would show it.
    EXPECT_FALSE(hl::pressKey(0));
    EXPECT_FALSE(hl::pressKey(256));

    // Alt, and a key while Alt is held, are system keys.
    hl::pressKey(184);
    hl::pressKey(0x3E);
    // The release of Alt itself arrives as a plain kMsgKeyUp, and the same key pressed afterwards
    // is an ordinary kMsgKeyDown again.
    hl::releaseKey(184);
    hl::pressKey(0x3E);
    EXPECT_EQ(ids(drain()), (std::vector<uint32_t>{ui::kMsgSysKeyDown, ui::kMsgSysKeyDown,
                                                   ui::kMsgKeyUp, ui::kMsgKeyDown}));

    // One mouse move posts two messages, with the cursor query first, so the position is in
    // msgs[1].
    ASSERT_TRUE(hl::moveMouse(300, 200));
    ASSERT_TRUE(hl::resize(0, 0));  // minimised: never 0 x 0
    ASSERT_TRUE(hl::deviceChange(ui::kDeviceArrival));
    ASSERT_TRUE(hl::inject(ui::Message{window, 0x700, 1, 2}));
    auto msgs = drain();
    ASSERT_EQ(ids(msgs), (std::vector<uint32_t>{ui::kMsgSetCursor, ui::kMsgMouseMove, ui::kMsgSize,
                                                ui::kMsgDeviceChange, 0x700}));
    EXPECT_EQ(ui::loWord(msgs[1].lparam), 300u);
    EXPECT_EQ(ui::hiWord(msgs[1].lparam), 200u);
    EXPECT_EQ(msgs[2].lparam, ui::packWords(1, 1));
    EXPECT_EQ(msgs[3].wparam, 0x8000u);
    int w = 0, h = 0;
    ui::clientSize(window, &w, &h);
    EXPECT_EQ(w, 1);
    EXPECT_EQ(h, 1);
}

TEST_F(UiWindow, FrameFromAThreadIsShownByThePumpAndStaysWhileNewerOnesArrive) {
    // The pitch is 64 * 4 + 16 = 272 bytes, or 68 words a row. The four spare words hold
    // 0xDEADBEEF, so a copy that ignored the pitch would fail the comparison.
    constexpr int kW = 64, kH = 48, kPitch = kW * 4 + 16;
    auto frame = [](uint32_t seed) {
        std::vector<uint32_t> px(size_t(kPitch / 4) * kH, 0xDEADBEEF);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                px[size_t(y) * (kPitch / 4) + size_t(x)] =
                    seed * 0x01000193u + uint32_t(y * kW + x);
        return px;
    };
    // The shown frame is packed while the source keeps its pitch: the first pixel of row 1 is at
    // 64 in one and at 68 in the other.
    auto expectShown = [&](uint64_t number, uint32_t seed) {
        ui::PresentedFrame f = ui::lastPresentedFrame();
        EXPECT_EQ(f.number, number);
        ASSERT_EQ(f.width, kW);
        ASSERT_EQ(f.height, kH);
        auto want = frame(seed);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                ASSERT_EQ(f.pixels[size_t(y * kW + x)], want[size_t(y) * (kPitch / 4) + size_t(x)]);
    };

    // Number 0 means that nothing has been shown yet.
    EXPECT_EQ(ui::lastPresentedFrame().number, 0u);
    std::thread t([&] {
        // Three frames arrive before one pump, so just the last is shown. Its number counts
        // published frames, not shown ones.
        for (uint32_t seed = 1; seed <= 3; ++seed)
            ASSERT_TRUE(ui::publishFrame(frame(seed).data(), kW, kH, kPitch));
    });
    t.join();
    ui::pumpBackend();
    expectShown(3, 3);

    // Newer frames replace each other, never the one on screen.
    ASSERT_TRUE(ui::publishFrame(frame(4).data(), kW, kH, kPitch));
    ASSERT_TRUE(ui::publishFrame(frame(5).data(), kW, kH, kPitch));
    // Publishing alone leaves the screen as it was; the next pump goes straight from frame 3 to
    // frame 5.
    expectShown(3, 3);
    ui::pumpBackend();
    expectShown(5, 5);

    std::vector<uint32_t> px(16);
    // Refused in turn: null pixels, zero width, a pitch of 15 bytes where 4 pixels need 16, and a
    // width of 16385. In the last the pitch is exactly 16385 * 4, so the width itself is at fault.
    // The buffer holds 16 words, so this must be decided before any pixel is read.
    EXPECT_FALSE(ui::publishFrame(nullptr, 4, 4, 16));
    EXPECT_FALSE(ui::publishFrame(px.data(), 0, 4, 16));
    EXPECT_FALSE(ui::publishFrame(px.data(), 4, 4, 15));
    EXPECT_FALSE(ui::publishFrame(px.data(), 16385, 1, 65540));
}

TEST_F(UiWindow, CloseRequestBecomesACloseMessageOnceThereIsAWindow) {
    // Drops the fixture's window and class, so the class has to be registered again and the member
    // pointer must not be used here.
    ui::resetWindowingForTests();
    ASSERT_TRUE(ui::registerClass("OrbiskWindow", recordingProc, 0));
    ui::desktopMode();  // starts the backend without a window
    ui::postCloseRequest();
    // With no window to receive it the request must stay pending instead of being taken and lost.
    ui::pumpBackend();
    EXPECT_TRUE(drain().empty());
    ui::Window* w = ui::createWindow("OrbiskWindow", "t", 0, 0, 0, 10, 10);
    ui::pumpBackend();
    auto msgs = drain();
    ASSERT_EQ(ids(msgs), (std::vector<uint32_t>{ui::kMsgClose}));
    EXPECT_EQ(msgs[0].window, w);
    // The request was used up by the message above, so another pump posts nothing.
    ui::pumpBackend();
    EXPECT_TRUE(drain().empty());
}

TEST_F(UiWindow, DisplayModesFullScreenAndCursorRecord) {
    ui::DisplayMode d = ui::desktopMode();
    EXPECT_EQ(d.width, 1280u);
    EXPECT_EQ(d.height, 720u);
    EXPECT_EQ(d.refreshRate, 60u);
    auto modes = ui::displayModes();
    ASSERT_EQ(modes.size(), 21u);
    EXPECT_EQ(modes.front().width, 640u);
    EXPECT_EQ(modes.front().refreshRate, 60u);
    EXPECT_EQ(modes.back().width, 1920u);
    EXPECT_EQ(modes.back().height, 1080u);
    EXPECT_EQ(modes.back().refreshRate, 100u);
    for (const auto& m : modes)
        EXPECT_EQ(m.format, ui::kFormatX8R8G8B8);
    // Replaces the whole list of modes rather than adding to it.
    hl::setDisplayModes({{800, 600, 75, ui::kFormatX8R8G8B8}});
    EXPECT_EQ(ui::displayModes().size(), 1u);

    // Full screen takes its size from the desktop mode, so this must be set before the switch.
    // Leaving it restores the earlier place and size, 10, 20 and 640 x 480.
    hl::setDesktopMode({1920, 1080, 75, ui::kFormatX8R8G8B8});
    ASSERT_TRUE(ui::setFullScreen(window, true));
    auto msgs = drain();
    ASSERT_EQ(ids(msgs), (std::vector<uint32_t>{ui::kMsgMove, ui::kMsgSize}));
    EXPECT_EQ(msgs[0].lparam, ui::packWords(0, 0));
    EXPECT_EQ(msgs[1].lparam, ui::packWords(1920, 1080));
    ASSERT_TRUE(ui::setFullScreen(window, false));
    msgs = drain();
    ASSERT_EQ(msgs.size(), 2u);
    EXPECT_EQ(msgs[0].lparam, ui::packWords(10, 20));
    EXPECT_EQ(msgs[1].lparam, ui::packWords(640, 480));

    EXPECT_TRUE(ui::setCursorVisible(false));
    // The repeat answers false because the cursor was already hidden, yet it still counts as a
    // call.
    EXPECT_FALSE(ui::setCursorVisible(false));
    EXPECT_TRUE(ui::setCursorPos(330, 260));
    EXPECT_TRUE(ui::setDeviceCursorVisible(false));
    ui::setDeviceCursorPos(5, 6);
    hl::CursorRecord c = hl::cursor();
    EXPECT_FALSE(c.visible);
    EXPECT_EQ(c.x, 330);
    EXPECT_EQ(c.y, 260);
    EXPECT_FALSE(c.deviceVisible);
    EXPECT_EQ(c.deviceX, 5);
    EXPECT_EQ(c.deviceY, 6);
    // Two visibility calls, one position call and two device cursor calls.
    EXPECT_EQ(c.calls, 5);
}

TEST_F(UiWindow, NoDecorationsNoFileDialogAndOwnedBoxes) {
    ui::Rect r{10, 20, 650, 500};
    // Without decorations the client area is the whole window, so the rectangle is left as it was.
    EXPECT_TRUE(ui::adjustWindowRect(&r, ui::kWsOverlappedWindow, false));
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.bottom, 500);

    // Filled beforehand so that the zero first byte proves the failed call emptied the buffer.
    char chosen[16] = "leftover";
    EXPECT_FALSE(ui::chooseFile(window, "saves", "*.sav", chosen, sizeof chosen));
    EXPECT_EQ(chosen[0], '\0');

    EXPECT_EQ(ui::messageBox(window, "text", "Error!", ui::kMbIconWarning), ui::kIdOk);
    EXPECT_EQ(ui::lastMessageBox().owner, window);
    EXPECT_EQ(ui::lastMessageBox().caption, "Error!");
}

TEST(UiWindowBackend, EnvironmentChoosesTheBackend) {
    // The order matches the columns of Case::values, as both are indexed by the same i.
    const char* names[] = {"QO_BACKEND", "DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
    std::string saved[4];
    // Kept beside the text because an unset variable and an empty one both save as "".
    bool had[4];
    for (int i = 0; i < 4; ++i) {
        const char* v = std::getenv(names[i]);
        had[i] = v != nullptr;
        saved[i] = v ? v : "";
    }
    struct Case {
        const char* values[4];  // null: unset
        const char* expected;
    };
    // A QO_BACKEND of headless or sdl wins over the rest. Otherwise a non-empty value in one of
    // the other three selects sdl; an empty DISPLAY counts as unset, and the unknown name "other"
    // with no display gives headless.
    const Case cases[] = {
        {{nullptr, nullptr, nullptr, nullptr}, "headless"},
        {{nullptr, ":0", nullptr, nullptr}, "sdl"},
        {{nullptr, nullptr, "wayland-0", nullptr}, "sdl"},
        {{nullptr, nullptr, nullptr, "offscreen"}, "sdl"},
        {{nullptr, "", nullptr, nullptr}, "headless"},
        {{"headless", ":0", nullptr, nullptr}, "headless"},
        {{"sdl", nullptr, nullptr, nullptr}, "sdl"},
        {{"other", nullptr, nullptr, nullptr}, "headless"},
    };
    for (const Case& c : cases) {
        // Every variable is written or unset for each case, so nothing carries over from the one
        // before.
        for (int i = 0; i < 4; ++i) {
            if (c.values[i])
                setenv(names[i], c.values[i], 1);
            else
                unsetenv(names[i]);
        }
        // A non-fatal check on purpose: ASSERT would leave the function before the variables are
        // put back.
        EXPECT_STREQ(ui::backendFromEnvironment(), c.expected);
    }
    for (int i = 0; i < 4; ++i) {
        if (had[i])
            setenv(names[i], saved[i].c_str(), 1);
        else
            unsetenv(names[i]);
    }
}
