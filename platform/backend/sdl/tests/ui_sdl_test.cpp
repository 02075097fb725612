// The SDL backend under SDL's offscreen (or dummy) video driver, so the tests
// run without a display.
#include "platform/backend/sdl/keycodes.h"
#include "platform/backend/sdl/sdl_window.h"
#include "platform/ui.h"
#include "platform/ui_window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace ui = plat::ui;

namespace {

// Does nothing, as the tests read messages from the queue and don't rely on the window procedure.
intptr_t sdlTestProc(ui::Window*, uint32_t, uintptr_t, intptr_t) { return 0; }

// Passing true takes each message off the queue, which is what lets the loop end.
std::vector<ui::Message> drainAll() {
    std::vector<ui::Message> out;
    ui::Message m;
    while (ui::peekMessage(&m, true))
        out.push_back(m);
    return out;
}

// Gives each test a shown window on a display-free SDL driver and an empty message queue. The
// helpers push raw SDL events addressed to that window; nothing reaches the queue until the test
// pumps the backend.
class SdlWindow : public ::testing::Test {
protected:
    void SetUp() override {
        const char* v = std::getenv("SDL_VIDEODRIVER");
        hadDriver_ = v != nullptr;
        // Copied now, because the setenv calls below may invalidate the pointer from getenv.
        savedDriver_ = v ? v : "";
        // The variable must be set before the reset, and the desktopMode call is there to make the
        // backend start. Only then does the name tell whether SDL runs or the headless backend
        // took over.
        for (const char* driver : {"offscreen", "dummy"}) {
            setenv("SDL_VIDEODRIVER", driver, 1);
            ui::resetWindowingForTests("sdl");
            ui::desktopMode();
            if (std::string(ui::backendName()) == "sdl")
                break;
        }
        if (std::string(ui::backendName()) != "sdl")
            GTEST_SKIP() << "no SDL video driver runs without a display here";
        ASSERT_TRUE(ui::registerClass("OrbiskWindow", sdlTestProc, 0));
        window = ui::createWindow("OrbiskWindow", "test", ui::kWsOverlappedWindow, 0, 0, 64, 48);
        ASSERT_NE(window, nullptr);
        ui::showWindow(window, ui::kSwShowNormal);
        // Removes the messages caused by creating and showing the window, so a test sees only what
        // it pushed.
        ui::pumpBackend();
        drainAll();
        id = SDL_GetWindowID(plat::sdl::nativeWindow(window));
    }
    // Googletest also runs this after a skip or a failure in SetUp, so the environment is restored
    // in those cases too.
    void TearDown() override {
        ui::resetWindowingForTests();
        if (hadDriver_)
            setenv("SDL_VIDEODRIVER", savedDriver_.c_str(), 1);
        else
            unsetenv("SDL_VIDEODRIVER");
    }

    // SDL_PushEvent returns 1 only if the event was queued; 0 means that a filter dropped it.
    void pushWindowEvent(uint8_t event, int data1 = 0, int data2 = 0) {
        SDL_Event e = {};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = id;
        e.window.event = event;
        e.window.data1 = data1;
        e.window.data2 = data2;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    // The modifiers travel in the event itself, so a test can send a key with Alt without pressing
    // Alt first.
    void pushKey(uint32_t type, SDL_Scancode sc, uint16_t mod = 0) {
        SDL_Event e = {};
        e.type = type;
        e.key.windowID = id;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = sc;
        e.key.keysym.mod = mod;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    void pushType(uint32_t type) {
        SDL_Event e = {};
        e.type = type;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }

    ui::Window* window = nullptr;
    uint32_t id = 0;

private:
    bool hadDriver_ = false;
    std::string savedDriver_;
};

}  // namespace

// Pushes all events before a single pump, then compares the whole queue in order, so a missing,
// extra or swapped message fails the test.
TEST_F(SdlWindow, PushedEventsArriveAsMessages) {
    pushKey(SDL_KEYDOWN, SDL_SCANCODE_UP);
    pushKey(SDL_KEYDOWN, SDL_SCANCODE_F4, KMOD_LALT);
    pushKey(SDL_KEYUP, SDL_SCANCODE_KP_ENTER);
    pushKey(SDL_KEYDOWN, SDL_SCANCODE_UNKNOWN);  // no key code: no message
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    pushWindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 0, 0);  // minimised
    pushWindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 320, 200);
    pushWindowEvent(SDL_WINDOWEVENT_MOVED, 30, 40);
    SDL_Event motion = {};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.windowID = id;
    motion.motion.x = 17;
    motion.motion.y = 9;
    ASSERT_EQ(SDL_PushEvent(&motion), 1);
    SDL_Event device = {};
    device.type = SDL_JOYDEVICEADDED;
    ASSERT_EQ(SDL_PushEvent(&device), 1);
    device.type = SDL_JOYDEVICEREMOVED;
    ASSERT_EQ(SDL_PushEvent(&device), 1);
    pushWindowEvent(SDL_WINDOWEVENT_CLOSE);
    pushType(SDL_QUIT);

    ui::pumpBackend();
    struct Want {
        uint32_t id;
        uintptr_t wparam;
        intptr_t lparam;
    };
    // Events and messages don't match one to one. Losing the focus gives three messages, gaining
    // it two and a mouse move two, while the unknown key gives none. The minimised size 0 x 0
    // arrives as 1 x 1. The two closes at the end come from the window's close event and from
    // SDL_QUIT.
    const Want want[] = {
        {ui::kMsgKeyDown, 0xC8, ui::keyLParam(0xC8)},
        {ui::kMsgSysKeyDown, 0x3E, ui::keyLParam(0x3E)},
        {ui::kMsgKeyUp, 0x9C, ui::keyLParam(0x9C)},
        {ui::kMsgActivate, 0, 0},
        {ui::kMsgActivateApp, 0, 0},
        {ui::kMsgKillFocus, 0, 0},
        {ui::kMsgActivate, 1, 0},
        {ui::kMsgActivateApp, 1, 0},
        {ui::kMsgSize, 0, ui::packWords(1, 1)},
        {ui::kMsgSize, 0, ui::packWords(320, 200)},
        {ui::kMsgMove, 0, ui::packWords(30, 40)},
        {ui::kMsgSetCursor, 0, 0},
        {ui::kMsgMouseMove, 0, ui::packWords(17, 9)},
        {ui::kMsgDeviceChange, ui::kDeviceArrival, 0},
        {ui::kMsgDeviceChange, ui::kDeviceNodesChanged, 0},
        {ui::kMsgClose, 0, 0},
        {ui::kMsgClose, 0, 0},
    };
    auto got = drainAll();
    ASSERT_EQ(got.size(), std::size(want));
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].window, window);
        EXPECT_EQ(got[i].id, want[i].id);
        EXPECT_EQ(got[i].wparam, want[i].wparam);
        EXPECT_EQ(got[i].lparam, want[i].lparam);
    }
    // The client size must follow the last size event, not the 64 x 48 the window was created
    // with.
    int w = 0, h = 0;
    ASSERT_TRUE(ui::clientSize(window, &w, &h));
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 200);
}

TEST_F(SdlWindow, PublishedFrameIsExactlyInTheWindowSurfaceAfterAPump) {
    // The surface's colour at (x, y) as 0xRRGGBB.
    auto at = [](SDL_Surface* s, int x, int y) {
        // The pitch is in bytes and can exceed the width times 4, so rows are found through it.
        const auto* row = static_cast<const uint8_t*>(s->pixels) + y * s->pitch;
        uint32_t v;
        std::memcpy(&v, row + x * 4, 4);
        uint8_t r, g, b;
        SDL_GetRGB(v, s->format, &r, &g, &b);
        return (uint32_t(r) << 16) | (uint32_t(g) << 8) | b;
    };

    std::vector<uint32_t> px(64 * 48);
    // Scatters the colours so that a shifted row or swapped channel shows up. Pixel 1 becomes
    // 0x809E3779. The top byte is set on purpose in each pixel and masked off in the comparison,
    // as only the colour must survive.
    for (size_t i = 0; i < px.size(); ++i)
        px[i] = 0x80000000u | uint32_t(i * 2654435761u >> 8);
    // The frame is published from another thread but reaches the window in the pump on this one.
    // The join ensures that it is there before the pump.
    std::thread t([&] { ASSERT_TRUE(ui::publishFrame(px.data(), 64, 48, 64 * 4)); });
    t.join();
    ui::pumpBackend();

    SDL_Surface* s = SDL_GetWindowSurface(plat::sdl::nativeWindow(window));
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->w, 64);
    ASSERT_EQ(s->h, 48);
    ASSERT_EQ(s->format->BytesPerPixel, 4);
    ASSERT_EQ(SDL_LockSurface(s), 0);
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(at(s, x, y), px[size_t(y * 64 + x)] & 0xFFFFFF) << x << "," << y;
    }
    SDL_UnlockSurface(s);
    // The reset in SetUp restarts the count, so this is frame 1.
    EXPECT_EQ(ui::lastPresentedFrame().number, 1u);

    // A frame of another size is scaled to the whole window.
    std::vector<uint32_t> small(32 * 24);
    for (size_t i = 0; i < small.size(); ++i)
        small[i] = uint32_t(i) * 0x010203u;
    ASSERT_TRUE(ui::publishFrame(small.data(), 32, 24, 32 * 4));
    ui::pumpBackend();
    // Fetched again, as a surface pointer from SDL should not be kept across window changes.
    s = SDL_GetWindowSurface(plat::sdl::nativeWindow(window));
    ASSERT_EQ(SDL_LockSurface(s), 0);
    // 32 x 24 onto 64 x 48 doubles each pixel, so halving the coordinates gives the source: (63,
    // 47) reads (31, 23), the last pixel, and (33, 20) reads (16, 10).
    EXPECT_EQ(at(s, 0, 0), small[0] & 0xFFFFFF);
    EXPECT_EQ(at(s, 63, 47), small[32 * 24 - 1] & 0xFFFFFF);
    EXPECT_EQ(at(s, 33, 20), small[10 * 32 + 16] & 0xFFFFFF);
    SDL_UnlockSurface(s);
}

// The desktop settings reach SDL in the pump, so each check follows one.
TEST_F(SdlWindow, ScreenSaverFollowsTheDesktopSettingsAndBoxesOffThreadUseStderr) {
    ui::resetDesktopForTests();
    ui::pumpBackend();
    EXPECT_TRUE(SDL_IsScreenSaverEnabled());
    ui::setScreenSaverActive(false);
    ui::pumpBackend();
    EXPECT_FALSE(SDL_IsScreenSaverEnabled());
    // The saver is switched back on here, so only the display request can be what keeps it off in
    // the next check.
    ui::setScreenSaverActive(true);
    ui::setExecutionState(ui::kEsContinuous | ui::kEsDisplayRequired);
    ui::pumpBackend();
    EXPECT_FALSE(SDL_IsScreenSaverEnabled());
    ui::resetDesktopForTests();
    ui::pumpBackend();
    EXPECT_TRUE(SDL_IsScreenSaverEnabled());

    ui::resetMessageBoxes();
    int answer = 0;
    // The box is opened off the window thread and must return without anyone answering. The join
    // comes before the read of `answer`, which the thread writes.
    std::thread t(
        [&] { answer = ui::messageBox(window, "box", "caption", ui::kMbAbortRetryIgnore); });
    t.join();
    EXPECT_EQ(answer, ui::kIdIgnore);
}

// Stands outside the fixture, which would replace the driver name with a working one. The width
// 1280 is the headless backend's default desktop.
TEST(SdlStart, ADriverThatCannotStartFallsBackToHeadless) {
    const char* v = std::getenv("SDL_VIDEODRIVER");
    std::string saved = v ? v : "";
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    ui::resetWindowingForTests("sdl");
    EXPECT_EQ(ui::desktopMode().width, 1280u);
    EXPECT_STREQ(ui::backendName(), "headless");
    // Resets again so that later tests don't inherit the headless fallback.
    ui::resetWindowingForTests();
    if (v)
        setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_VIDEODRIVER");
}

// The round trip compares key codes and not scancodes, because shared codes don't return to the
// same scancode: NONUSHASH gives 0x2B, which maps back to BACKSLASH, which gives 0x2B again.
TEST(SdlKeycodes, NamedKeysMapAndEveryKeyMapsBack) {
    const std::pair<SDL_Scancode, int> named[] = {
        {SDL_SCANCODE_ESCAPE, 0x01},    {SDL_SCANCODE_UP, 0xC8},   {SDL_SCANCODE_KP_ENTER, 0x9C},
        {SDL_SCANCODE_PAUSE, 0xC5},     {SDL_SCANCODE_A, 0x1E},    {SDL_SCANCODE_RALT, 0xB8},
        {SDL_SCANCODE_NONUSHASH, 0x2B}, {SDL_SCANCODE_LGUI, 0xDB}, {SDL_SCANCODE_MEDIASELECT, 0xED},
    };
    for (const auto& [sc, code] : named) {
        EXPECT_EQ(plat::sdl::keyCodeFromScancode(sc), code) << SDL_GetScancodeName(sc);
    }
    int mapped = 0;
    for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) {
        int code = plat::sdl::keyCodeFromScancode(sc);
        if (!code)
            continue;
        ++mapped;
        ASSERT_LE(code, 237);
        EXPECT_EQ(plat::sdl::keyCodeFromScancode(plat::sdl::scancodeFromKeyCode(code)), code);
    }
    // Keeps the loop from passing merely because nearly every scancode was skipped as unmapped.
    EXPECT_GT(mapped, 120);
    EXPECT_EQ(plat::sdl::keyCodeFromScancode(-1), 0);
    EXPECT_EQ(plat::sdl::keyCodeFromScancode(SDL_NUM_SCANCODES), 0);
    EXPECT_EQ(plat::sdl::scancodeFromKeyCode(0x54), 0);  // no key has it
    EXPECT_EQ(plat::sdl::scancodeFromKeyCode(256), 0);
}
