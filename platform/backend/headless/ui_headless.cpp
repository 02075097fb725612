// The headless backend: windows exist only as records, input is injected by
// tests, the desktop's modes are a settable table and frames stay in the
// frame slot.
#include "platform/ui/window_backend.h"

#include <bitset>
#include <mutex>

namespace plat::ui {
namespace {

// These are 0x38 and 0xB8 in the SDL key table: the right Alt is the left one plus 0x80.
constexpr int kHeadlessLeftAlt = 56;
constexpr int kHeadlessRightAlt = 184;

// Seven sizes at three rates give 21 modes, grouped by size with the rates rising inside each
// group.
std::vector<DisplayMode> headlessDefaultModes() {
    static const uint32_t sizes[][2] = {{640, 480},   {800, 600},  {1024, 768}, {1280, 720},
                                        {1280, 1024}, {1600, 900}, {1920, 1080}};
    std::vector<DisplayMode> modes;
    for (const auto& s : sizes) {
        for (uint32_t rate : {60u, 75u, 100u})
            modes.push_back(DisplayMode{s[0], s[1], rate, kFormatX8R8G8B8});
    }
    return modes;
}

// The lock guards the other three fields. `held` is indexed by key code, and bit 0 stays clear
// because pressKey refuses code 0.
struct HeadlessState {
    std::mutex lock;
    DisplayMode desktop{1280, 720, 60, kFormatX8R8G8B8};
    std::vector<DisplayMode> modes = headlessDefaultModes();
    std::bitset<256> held;
};

// Built on first use, so it is ready even for a caller that runs during static initialisation.
HeadlessState& headlessState() {
    static HeadlessState s;
    return s;
}

class HeadlessWindowBackend final : public detail::WindowBackend {
public:
    const char* name() const override { return "headless"; }
    bool start() override { return true; }
    bool createNative(Window&) override { return true; }
    void destroyNative(Window&) override {}
    void show(Window&, bool) override {}
    void place(Window&, int, int, int, int) override {}
    void setFullScreen(Window&, bool, int, int, int, int) override {}
    void setNotTopMost(Window&) override {}
    void pumpEvents() override {}
    void showFrame(Window&, const uint32_t*, int, int) override {}
    void finishFrame(Window&) override {}
    void setCursorVisible(bool) override {}
    void warpCursor(Window&, int, int) override {}
    // The copy is made before the guard lets go, so the caller's mode can't change under a later
    // setDesktopMode.
    DisplayMode desktopMode() override {
        std::lock_guard<std::mutex> guard(headlessState().lock);
        return headlessState().desktop;
    }
    std::vector<DisplayMode> displayModes() override {
        std::lock_guard<std::mutex> guard(headlessState().lock);
        return headlessState().modes;
    }
};

}  // namespace

namespace detail {

std::unique_ptr<WindowBackend> makeHeadlessBackend() {
    return std::make_unique<HeadlessWindowBackend>();
}

// Assigns the fields one by one, since the mutex can't be assigned and is held meanwhile. Clearing
// `held` keeps an Alt left down by one test from turning the next test's keys into system keys.
void headlessResetForTests() {
    HeadlessState& s = headlessState();
    std::lock_guard<std::mutex> guard(s.lock);
    s.desktop = DisplayMode{1280, 720, 60, kFormatX8R8G8B8};
    s.modes = headlessDefaultModes();
    s.held.reset();
}

}  // namespace detail

namespace headless {

// Posts to the window named in the message, while the other injectors pick the first window.
bool inject(const Message& message) {
    return postMessage(message.window, message.id, message.wparam, message.lparam);
}

bool setActive(bool active) {
    Window* w = detail::firstWindow();
    if (!w)
        return false;
    detail::noteActive(w, active);
    return true;
}

// The key is marked as held before Alt is tested, so pressing Alt is itself a system key. Pressing
// 56 and then 62 posts kMsgSysKeyDown twice, while 62 alone posts kMsgKeyDown. Without a window
// nothing is marked as held.
bool pressKey(int keyCode) {
    Window* w = detail::firstWindow();
    if (!w || keyCode < 1 || keyCode > 255)
        return false;
    bool alt;
    {
        HeadlessState& s = headlessState();
        std::lock_guard<std::mutex> guard(s.lock);
        s.held.set(size_t(keyCode));
        alt = s.held.test(kHeadlessLeftAlt) || s.held.test(kHeadlessRightAlt);
    }
    // Posted after the block has released the state lock, so that lock is never held while
    // entering the message code.
    return postMessage(w, alt ? kMsgSysKeyDown : kMsgKeyDown, uintptr_t(keyCode),
                       keyLParam(keyCode));
}

// An Alt press needs its matching release here, or later presses stay system keys until the reset.
bool releaseKey(int keyCode) {
    Window* w = detail::firstWindow();
    if (!w || keyCode < 1 || keyCode > 255)
        return false;
    {
        HeadlessState& s = headlessState();
        std::lock_guard<std::mutex> guard(s.lock);
        s.held.reset(size_t(keyCode));
    }
    return postMessage(w, kMsgKeyUp, uintptr_t(keyCode), keyLParam(keyCode));
}

// The cursor message goes first, and if it can't be posted the move is not posted either.
bool moveMouse(int x, int y) {
    Window* w = detail::firstWindow();
    if (!w)
        return false;
    return postMessage(w, kMsgSetCursor, 0, 0) && postMessage(w, kMsgMouseMove, 0, packWords(x, y));
}

bool resize(int width, int height) {
    Window* w = detail::firstWindow();
    if (!w)
        return false;
    detail::noteResized(w, width, height, true);
    return true;
}

bool deviceChange(uintptr_t kind) {
    Window* w = detail::firstWindow();
    return w && postMessage(w, kMsgDeviceChange, kind, 0);
}

// Changes only the stored mode; no window is told.
void setDesktopMode(const DisplayMode& mode) {
    HeadlessState& s = headlessState();
    std::lock_guard<std::mutex> guard(s.lock);
    s.desktop = mode;
}

// Replaces the whole table, so an empty list leaves no modes at all until the next call or reset.
void setDisplayModes(const std::vector<DisplayMode>& modes) {
    HeadlessState& s = headlessState();
    std::lock_guard<std::mutex> guard(s.lock);
    s.modes = modes;
}

CursorRecord cursor() { return detail::cursorRecord(); }

// Both switches are kept outside HeadlessState, and headlessResetForTests does not touch them.
void failRegistration(bool fail) { detail::setRegistrationFails(fail); }
void failCreation(bool fail) { detail::setCreationFails(fail); }

}  // namespace headless
}  // namespace plat::ui
