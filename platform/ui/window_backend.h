// Inside the window module: the window record and what a backend provides.
// Only the window module, its backends and the input layer include this.
#pragma once

#include "platform/ui_headless.h"
#include "platform/ui_window.h"

#include <memory>
#include <string>
#include <vector>

namespace plat::ui {

// A window. Records stay allocated until resetWindowingForTests(), so a
// pointer to a destroyed window is recognised as gone and never dangles. The
// geometry and flags are guarded by the module's lock; the backend fields are
// touched only on the window thread.
struct Window {
    WindowProc procedure = nullptr;
    std::string title;
    uint32_t style = 0;
    Icon icon = 0;
    int x = 0;
    int y = 0;
    int width = 1;
    int height = 1;
    int restoreX = 0;
    int restoreY = 0;
    int restoreWidth = 1;
    int restoreHeight = 1;
    bool visible = false;
    bool shownOnce = false;
    bool active = false;
    bool fullScreen = false;
    bool alive = true;
    bool destroying = false;
    // Backend's own.
    void* native = nullptr;
    uint32_t nativeId = 0;
};

namespace detail {

// Backend calls are made on the window thread, without the module's lock held,
// apart from showFrame (under the frame lock) and the two mode queries (any
// thread: backends answer from what they read at start).
class WindowBackend {
public:
    virtual ~WindowBackend() = default;
    virtual const char* name() const = 0;
    virtual bool start() = 0;
    virtual bool createNative(Window& window) = 0;
    virtual void destroyNative(Window& window) = 0;
    virtual void show(Window& window, bool visible) = 0;
    virtual void place(Window& window, int x, int y, int width, int height) = 0;
    // On: a desktop-size borderless window; off: back to the given place.
    virtual void setFullScreen(Window& window, bool on, int x, int y, int width, int height) = 0;
    virtual void setNotTopMost(Window& window) = 0;
    // Turns pending events into messages.
    virtual void pumpEvents() = 0;
    // Draws a frame scaled to the window, then shows what was drawn.
    virtual void showFrame(Window& window, const uint32_t* pixels, int width, int height) = 0;
    virtual void finishFrame(Window& window) = 0;
    virtual void setCursorVisible(bool visible) = 0;
    virtual void warpCursor(Window& window, int clientX, int clientY) = 0;
    virtual DisplayMode desktopMode() = 0;
    virtual std::vector<DisplayMode> displayModes() = 0;
};

std::unique_ptr<WindowBackend> makeHeadlessBackend();
std::unique_ptr<WindowBackend> makeSdlBackend();
void headlessResetForTests();

// Services of the module to its backends.
bool onWindowThread();
Window* firstWindow();                       // first window still open, or null
Window* windowForNative(uint32_t nativeId);  // open window with that backend id, or null
void* nativeOf(Window* window);              // backend handle of an open window, or null
bool windowActive(Window* window);           // open and has the focus
// Focus gained or lost: posts the activation messages.
void noteActive(Window* window, bool active);
// The window moved or its client area changed size (sizes at least 1): posts
// kMsgMove or kMsgSize when the value changed, or always with `force`.
void noteMoved(Window* window, int x, int y, bool force);
void noteResized(Window* window, int width, int height, bool force);
// The window's contents were lost: the next pump shows the frame again.
void requestRedraw();
headless::CursorRecord cursorRecord();
void setRegistrationFails(bool fail);
void setCreationFails(bool fail);

// Frame dumps (QO_DUMP_FRAMES=<folder>[:<every n>], read at the first frame
// after start or a reset): frame `number` of the slot as
// "<folder>/frame_%06d.png" when it is the first, or n frames after one
// dumped. A folder that cannot be written is reported once and dumping stops.
void dumpFrame(const void* bgra, int width, int height, int pitch, uint64_t number);
void frameDumpResetForTests();

}  // namespace detail
}  // namespace plat::ui
