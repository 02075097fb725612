// The SDL backend of the window module: real windows, their events turned
// into messages, frames drawn into the window surface, message boxes, the
// cursor, the display modes and the screen saver. Every SDL call is made on
// the window thread.
#include "platform/backend/sdl/keycodes.h"
#include "platform/backend/sdl/sdl_window.h"
#include "platform/input/input_events.h"
#include "platform/ui.h"
#include "platform/ui/window_backend.h"

#include <SDL.h>

#include <algorithm>

namespace plat::ui {
namespace {

// These two are compared with what keyCodeFromScancode() returns, so that in translate() a press
// of either Alt key counts as a system key by its code alone, whatever the modifier state says.
constexpr int kSdlLeftAlt = 56;
constexpr int kSdlRightAlt = 184;

SDL_Window* sdlWindowOf(Window& w) { return static_cast<SDL_Window*>(w.native); }

// The input layer's mouse buttons: left, right, middle, then the others.
int sdlInputButton(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_LEFT:
            return 0;
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        default:
            // SDL counts buttons from 1 with the middle as 2 and the right as 3. The cases above
            // swap those two, and the rest only shift down: SDL's button 4 becomes 3 and 5 becomes
            // 4.
            return button - 1;
    }
}

// Message boxes: shown by SDL on the window thread; elsewhere, or when SDL
// cannot show one, the answer 0 sends the box down the standard error path.
int sdlMessageBox(Window* owner, const char* text, const char* caption, unsigned type) {
    if (!detail::onWindowThread())
        return 0;
    // The button ids are the answer codes themselves, so what SDL reports needs no translation.
    // With a single button, both Return and Escape choose it.
    static const SDL_MessageBoxButtonData okButtons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, kIdOk,
         "OK"}};
    static const SDL_MessageBoxButtonData abortRetryIgnore[] = {
        {0, kIdAbort, "Abort"},
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, kIdRetry, "Retry"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, kIdIgnore, "Ignore"}};
    // The low four bits of `type` choose the buttons and the next four the icon. A button set
    // other than abort/retry/ignore is shown with the lone OK button.
    bool ari = (type & 0xF) == kMbAbortRetryIgnore;
    uint32_t flags = SDL_MESSAGEBOX_INFORMATION;
    if ((type & 0xF0) == kMbIconError)
        flags = SDL_MESSAGEBOX_ERROR;
    else if ((type & 0xF0) == kMbIconWarning)
        flags = SDL_MESSAGEBOX_WARNING;
    SDL_MessageBoxData data = {};
    // Without the order flag SDL may lay the buttons out in the platform's own order instead of
    // the order of the array.
    data.flags = flags | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    data.window = static_cast<SDL_Window*>(detail::nativeOf(owner));
    data.title = caption ? caption : "";
    data.message = text ? text : "";
    data.numbuttons = ari ? 3 : 1;
    data.buttons = ari ? abortRetryIgnore : okButtons;
    int answer = -1;
    if (SDL_ShowMessageBox(&data, &answer) != 0)
        return 0;
    // SDL leaves -1 when the box was closed without pressing a button. The answer is then the one
    // Escape would give, so the caller gets a button's id.
    if (answer < 0)
        answer = ari ? kIdIgnore : kIdOk;
    return answer;
}

// Width and height are raised to at least 1 before the cast, so a mode never has a zero size. The
// format is the same for every mode, whatever pixel format SDL named.
DisplayMode sdlModeOf(const SDL_DisplayMode& m) {
    // SDL gives 0 for a rate it does not know.
    uint32_t rate = m.refresh_rate > 0 ? uint32_t(m.refresh_rate) : 60u;
    return DisplayMode{uint32_t(std::max(m.w, 1)), uint32_t(std::max(m.h, 1)), rate,
                       kFormatX8R8G8B8};
}

class SdlWindowBackend final : public detail::WindowBackend {
public:
    // Undoes start() in reverse. The message box hook goes first, so that no box is sent to SDL
    // once its video is down. A backend whose start() failed or never ran has videoUp_ false and
    // skips this part.
    ~SdlWindowBackend() override {
        if (videoUp_) {
            setMessageBoxBackend(nullptr);
            if (joystickUp_)
                SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        }
        // Nothing else in the program runs SDL: let it free everything.
        if (SDL_WasInit(0) == 0)
            SDL_Quit();
    }

    const char* name() const override { return "sdl"; }

    // Fails only when SDL video cannot start. The hints come first because SDL reads them while it
    // brings up video and its events. Later steps fall back to defaults instead of failing.
    bool start() override {
        // The program's own handlers turn SIGINT and SIGTERM into close
        // requests; closing the last window must not quit behind its back.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
        // Frames are copied into the window surface by the processor; no GPU
        // renderer is brought up behind it.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            return false;
        videoUp_ = true;
        // A missing joystick subsystem is no failure: the window module still runs, and only the
        // device messages of translate() stay away.
        joystickUp_ = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
        SDL_DisplayMode d;
        // If SDL cannot tell the desktop mode, desktop_ keeps its initial 640 x 480 at 60 Hz.
        if (SDL_GetDesktopDisplayMode(0, &d) == 0)
            desktop_ = sdlModeOf(d);
        int count = SDL_GetNumDisplayModes(0);
        for (int i = 0; i < count; ++i) {
            SDL_DisplayMode m;
            // Only modes with four bytes a pixel are listed, since sdlModeOf() reports each one as
            // a 32-bit format.
            if (SDL_GetDisplayMode(0, i, &m) != 0 || SDL_BYTESPERPIXEL(m.format) != 4)
                continue;
            DisplayMode mode = sdlModeOf(m);
            // SDL lists a size and rate once for each pixel format. The format is dropped by
            // sdlModeOf(), so such entries become equal here and only the first is kept.
            bool seen = std::any_of(modes_.begin(), modes_.end(), [&](const DisplayMode& k) {
                return k.width == mode.width && k.height == mode.height &&
                       k.refreshRate == mode.refreshRate;
            });
            if (!seen)
                modes_.push_back(mode);
        }
        // The list is never empty after a successful start: the desktop mode stands in when SDL
        // names no usable one.
        if (modes_.empty())
            modes_.push_back(desktop_);
        setMessageBoxBackend(sdlMessageBox);
        applyScreenSaver();
        return true;
    }

    // The window is created hidden and appears only through show(). SDL events carry the window's
    // id and not its pointer, so the id is stored too, for windowForNative() to find the window
    // by.
    bool createNative(Window& w) override {
        SDL_Window* win = SDL_CreateWindow(w.title.c_str(), w.x, w.y, w.width, w.height,
                                           SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
        if (!win)
            return false;
        w.native = win;
        w.nativeId = SDL_GetWindowID(win);
        return true;
    }

    // Clearing the handle makes a second call skip SDL, and clearing the id stops the window from
    // claiming the old one.
    void destroyNative(Window& w) override {
        if (w.native)
            SDL_DestroyWindow(sdlWindowOf(w));
        w.native = nullptr;
        w.nativeId = 0;
    }

    void show(Window& w, bool visible) override {
        if (visible)
            SDL_ShowWindow(sdlWindowOf(w));
        else
            SDL_HideWindow(sdlWindowOf(w));
    }

    void place(Window& w, int x, int y, int width, int height) override {
        SDL_SetWindowPosition(sdlWindowOf(w), x, y);
        SDL_SetWindowSize(sdlWindowOf(w), width, height);
    }

    // Full screen here keeps the desktop's display mode and stretches the window over it. If SDL
    // refuses, the window is placed at the given rectangle instead. On the way out, full screen
    // ends first, because the position and size are meant for the ordinary window.
    void setFullScreen(Window& w, bool on, int x, int y, int width, int height) override {
        if (on && SDL_SetWindowFullscreen(sdlWindowOf(w), SDL_WINDOW_FULLSCREEN_DESKTOP) == 0)
            return;
        if (!on)
            SDL_SetWindowFullscreen(sdlWindowOf(w), 0);
        place(w, x, y, width, height);
    }

    void setNotTopMost(Window& w) override { SDL_SetWindowAlwaysOnTop(sdlWindowOf(w), SDL_FALSE); }

    // The screen saver settings are read again at each pump, so a change made elsewhere reaches
    // SDL with the next pump and needs no call from the code that made it.
    void pumpEvents() override {
        applyScreenSaver();
        SDL_Event e;
        while (SDL_PollEvent(&e))
            translate(e);
    }

    // Draws into the window surface only; nothing appears on screen until finishFrame(). A frame
    // of another size than the window is scaled to fill it. `pixels` must hold width * height
    // words without padding, and is read only during this call.
    void showFrame(Window& w, const uint32_t* pixels, int width, int height) override {
        // The surface is asked for anew at each frame, since SDL invalidates it when the window
        // changes size.
        SDL_Surface* target = SDL_GetWindowSurface(sdlWindowOf(w));
        if (!target)
            return;
        // The alpha byte is never shown: the frame is read as X8R8G8B8, which
        // the usual window surface takes as a plain copy.
        SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(
            const_cast<uint32_t*>(pixels), width, height, 32, width * 4, SDL_PIXELFORMAT_RGB888);
        if (!source)
            return;
        SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
        SDL_BlitScaled(source, nullptr, target, nullptr);
        // Frees only the surface header: SDL does not own pixels passed in from outside, so the
        // caller's buffer stays.
        SDL_FreeSurface(source);
    }

    void finishFrame(Window& w) override { SDL_UpdateWindowSurface(sdlWindowOf(w)); }

    void setCursorVisible(bool visible) override {
        SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
    }

    void warpCursor(Window& w, int clientX, int clientY) override {
        SDL_WarpMouseInWindow(sdlWindowOf(w), clientX, clientY);
    }

    DisplayMode desktopMode() override { return desktop_; }
    std::vector<DisplayMode> displayModes() override { return modes_; }

private:
    // The screen saver is held off while the desktop settings switch it off
    // or ask to keep the display awake.
    void applyScreenSaver() {
        // Kept as 0 or 1 so that it can be compared with screenSaverHeld_, whose initial -1
        // matches neither. The first call therefore always reaches SDL, and later ones only on a
        // change.
        int hold = (!getScreenSaverActive() || (getExecutionState() & kEsDisplayRequired)) ? 1 : 0;
        if (hold == screenSaverHeld_)
            return;
        screenSaverHeld_ = hold;
        if (hold)
            SDL_DisableScreenSaver();
        else
            SDL_EnableScreenSaver();
    }

    // For input events that name no known window, as when SDL reports id 0 because none has the
    // focus. The result is still null when there is no window at all.
    static Window* windowOrFirst(uint32_t id) {
        Window* w = detail::windowForNative(id);
        return w ? w : detail::firstWindow();
    }

    void translate(const SDL_Event& e) {
        switch (e.type) {
            // A quit request becomes a close message to the first window, which leaves the
            // decision to the program. Without a window it is dropped.
            case SDL_QUIT:
                if (Window* w = detail::firstWindow())
                    postMessage(w, kMsgClose, 0, 0);
                break;
            case SDL_WINDOWEVENT:
                translateWindowEvent(e.window);
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                int code = sdl::keyCodeFromScancode(e.key.keysym.scancode);
                // The input layer hears of the key before the window is looked up, so its key
                // state follows presses and releases even when there is no window to post to.
                input::detail::noteKey(code, e.type == SDL_KEYDOWN);
                Window* w = windowOrFirst(e.key.windowID);
                if (!code || !w)
                    break;
                uint32_t id = kMsgKeyUp;
                if (e.type == SDL_KEYDOWN) {
                    // The modifier state covers keys pressed while Alt is held, and the two codes
                    // cover Alt itself. Only presses are told apart this way: a release is posted
                    // as kMsgKeyUp with or without Alt.
                    bool alt = (e.key.keysym.mod & KMOD_ALT) || code == kSdlLeftAlt ||
                               code == kSdlRightAlt;
                    id = alt ? kMsgSysKeyDown : kMsgKeyDown;
                }
                postMessage(w, id, uintptr_t(code), keyLParam(code));
                break;
            }
            case SDL_MOUSEMOTION:
                input::detail::noteMouseMotion(e.motion.xrel, e.motion.yrel);
                // The input layer gets the relative motion above, the window the absolute
                // position. The cursor message is posted before the move, so the window can choose
                // its cursor first.
                if (Window* w = windowOrFirst(e.motion.windowID)) {
                    postMessage(w, kMsgSetCursor, 0, 0);
                    postMessage(w, kMsgMouseMove, 0, packWords(e.motion.x, e.motion.y));
                }
                break;
            case SDL_MOUSEWHEEL: {
                // With reversed scrolling SDL flips the sign and says so. Undoing it makes a
                // positive count mean the same turn of the wheel on every system.
                int notches = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
                input::detail::noteMouseWheel(notches);
                break;
            }
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                input::detail::noteMouseButton(sdlInputButton(e.button.button),
                                               e.type == SDL_MOUSEBUTTONDOWN);
                break;
            // Device events name no window, so the first one is told.
            case SDL_JOYDEVICEADDED:
            case SDL_JOYDEVICEREMOVED:
                if (Window* w = detail::firstWindow()) {
                    postMessage(w, kMsgDeviceChange,
                                e.type == SDL_JOYDEVICEADDED ? kDeviceArrival : kDeviceNodesChanged,
                                0);
                }
                break;
            default:
                break;
        }
    }

    void translateWindowEvent(const SDL_WindowEvent& e) {
        // No fallback to the first window here, unlike for input: a close, move or focus change
        // must not be applied to another window.
        Window* w = detail::windowForNative(e.windowID);
        if (!w)
            return;
        switch (e.event) {
            case SDL_WINDOWEVENT_CLOSE:
                postMessage(w, kMsgClose, 0, 0);
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                detail::noteActive(w, true);
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                detail::noteActive(w, false);
                break;
            case SDL_WINDOWEVENT_MOVED:
                detail::noteMoved(w, e.data1, e.data2, false);
                break;
            // SDL sends this event for size changes made by the program as well as by the user,
            // while SDL_WINDOWEVENT_RESIZED covers only outside ones. A redraw is needed because
            // the window surface of the old size is gone.
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                detail::noteResized(w, e.data1, e.data2, false);
                detail::requestRedraw();
                break;
            case SDL_WINDOWEVENT_EXPOSED:
                detail::requestRedraw();
                break;
            default:
                break;
        }
    }

    bool videoUp_ = false;
    bool joystickUp_ = false;
    // What SDL was last told: 1 held off, 0 allowed, -1 nothing yet.
    int screenSaverHeld_ = -1;
    DisplayMode desktop_{640, 480, 60, kFormatX8R8G8B8};
    // Filled once by start(), in SDL's order, without repeats of the same size and rate.
    std::vector<DisplayMode> modes_;
};

}  // namespace

namespace detail {
std::unique_ptr<WindowBackend> makeSdlBackend() { return std::make_unique<SdlWindowBackend>(); }
}  // namespace detail

}  // namespace plat::ui

namespace plat::sdl {
SDL_Window* nativeWindow(plat::ui::Window* window) {
    // The handle is lent, not handed over: destroyNative() destroys it.
    return static_cast<SDL_Window*>(plat::ui::detail::nativeOf(window));
}
}  // namespace plat::sdl
