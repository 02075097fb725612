// Window classes, windows, the message queue, the cursor record, the frame
// slot and the choice of backend. Backends (headless, SDL) only create native
// windows and turn their events into the messages built here.
#include "platform/input/input_events.h"
#include "platform/os.h"
#include "platform/ui.h"
#include "platform/ui/window_backend.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <string>

namespace plat::ui {
namespace {

// Bounds the message queue and, separately, the list of deferred operations. What arrives beyond
// it is refused, and older entries stay.
constexpr size_t kWindowQueueLimit = 10000;
constexpr int kWindowMaxSize = 32767;  // sizes travel in 16-bit words
// Keeps the arithmetic in publishFrame small: a row is at most 65536 bytes and a frame at most 1
// GiB.
constexpr int kFrameMaxSize = 16384;

struct WindowClassRecord {
    std::string name;
    WindowProc procedure = nullptr;
    Icon icon = 0;
};

// State shared by every thread that calls in. The mutex is not recursive: functions ending in
// Locked expect the caller to hold it, and window procedures are called with it released because
// they may call back into this module.
struct WindowModuleState {
    std::mutex lock;
    std::vector<WindowClassRecord> classes;
    // Destroyed windows stay here with alive false until resetWindowingForTests. An old pointer
    // therefore finds its own dead record and can't match a newer window at the same address.
    std::vector<std::unique_ptr<Window>> windows;
    std::deque<Message> queue;
    bool quitPending = false;
    int quitCode = 0;
    // Operations asked for away from the window thread, in the order they came. pumpBackend runs
    // them.
    std::vector<std::function<void()>> deferred;
    std::unique_ptr<detail::WindowBackend> backend;
    bool started = false;
    // The thread whose call started the backend; it has a meaning only while started is true.
    uint32_t windowThread = 0;
    std::string forcedBackend = "";
    bool failRegistration = false;
    bool failCreation = false;
    // Asks for the frame on screen to be drawn again although its number has not changed.
    // windowPresentNewest clears it once there is a window.
    bool redraw = false;
    headless::CursorRecord cursor;
};

WindowModuleState& windowModule() {
    static WindowModuleState s;
    return s;
}

struct FrameSlotBuffer {
    std::vector<uint32_t> pixels;
    int width = 0;
    int height = 0;
    // Counts from 1, so 0 can stand for no frame at all.
    uint64_t number = 0;
};

// front: the newest frame; shown: the frame on screen. A publish writes into
// the newest frame when it was never shown (it is out of date), else into the
// other buffer, so the frame on screen is never written.
struct FrameSlotState {
    std::mutex lock;
    FrameSlotBuffer buffers[2];
    int front = -1;
    int shown = -1;
    uint64_t published = 0;
};

FrameSlotState& frameSlot() {
    static FrameSlotState s;
    return s;
}

int windowClampSize(int v) { return std::clamp(v, 1, kWindowMaxSize); }

// Compares the pointer with the known windows before reading through it, so a null or outdated
// pointer gives false and is never dereferenced.
bool windowLiveLocked(WindowModuleState& m, Window* w) {
    if (!w)
        return false;
    for (const auto& r : m.windows) {
        if (r.get() == w)
            return w->alive;
    }
    return false;
}

// The oldest window still alive, since windows are appended as they are created. Frames, close
// requests and cursor moves all go to this one.
Window* windowFirstLocked(WindowModuleState& m) {
    for (const auto& r : m.windows) {
        if (r->alive)
            return r.get();
    }
    return nullptr;
}

// A null window is accepted and queues a message that belongs to no window. A dead window or a
// full queue gives false, and the message is dropped.
bool windowPostLocked(WindowModuleState& m, Window* w, uint32_t id, uintptr_t wparam,
                      intptr_t lparam) {
    if (w && !windowLiveLocked(m, w))
        return false;
    if (m.queue.size() >= kWindowQueueLimit)
        return false;
    m.queue.push_back(Message{w, id, wparam, lparam});
    return true;
}

// The flag is set even when the queue is full and the messages are lost. Losing activation also
// posts the loss of focus and tells the input module, which is called with the module lock held
// and so must not call back into functions that take it.
void windowActivationLocked(WindowModuleState& m, Window* w, bool active) {
    w->active = active;
    windowPostLocked(m, w, kMsgActivate, active ? 1 : 0, 0);
    windowPostLocked(m, w, kMsgActivateApp, active ? 1 : 0, 0);
    if (!active) {
        windowPostLocked(m, w, kMsgKillFocus, 0, 0);
        input::detail::noteFocusLost();
    }
}

// False for every thread until a backend has started, so operations asked for before that are
// deferred too.
bool windowOnThreadLocked(WindowModuleState& m) {
    return m.started && os::currentThreadId() == m.windowThread;
}

// Carries out `op` now on the window thread and answers its result, or
// queues it for the next pump and answers `queuedAnswer` (false when the
// queue is full).
bool windowRunOrDefer(std::function<bool()> op, bool queuedAnswer) {
    WindowModuleState& m = windowModule();
    {
        std::lock_guard<std::mutex> guard(m.lock);
        if (!windowOnThreadLocked(m)) {
            if (m.deferred.size() >= kWindowQueueLimit)
                return false;
            // The result of a deferred operation is dropped; its caller has already received
            // queuedAnswer.
            m.deferred.push_back([op] { op(); });
            return queuedAnswer;
        }
    }
    // Runs after the guard is gone, because the operations take the same lock themselves.
    return op();
}

bool windowLive(Window* w) {
    WindowModuleState& m = windowModule();
    std::lock_guard<std::mutex> guard(m.lock);
    return windowLiveLocked(m, w);
}

// Starts the backend on first use and makes the calling thread the window thread. start() and
// setCursorVisible() run here with the module lock held, so neither may use a backend service that
// takes that lock.
detail::WindowBackend* windowBackend() {
    WindowModuleState& m = windowModule();
    std::lock_guard<std::mutex> guard(m.lock);
    if (m.started)
        return m.backend.get();
    // A name forced by resetWindowingForTests goes before the environment.
    std::string name = m.forcedBackend.empty() ? backendFromEnvironment() : m.forcedBackend;
    std::unique_ptr<detail::WindowBackend> b;
    if (name == "sdl") {
        b = detail::makeSdlBackend();
        if (!b->start()) {
            debugOutput("The SDL window backend could not start; running headless.\n");
            b.reset();
        }
    }
    // Reached for any name other than "sdl" and also when SDL failed to start, so there is a
    // backend in either case.
    if (!b) {
        b = detail::makeHeadlessBackend();
        b->start();
    }
    m.backend = std::move(b);
    m.started = true;
    m.windowThread = os::currentThreadId();
    // The cursor may have been hidden before there was a backend; that earlier setCursorVisible
    // call was only recorded and is carried out now.
    if (!m.cursor.visible)
        m.backend->setCursorVisible(false);
    return m.backend.get();
}

// Shows the newest frame in the first window, or the frame on screen again
// when the window asked for a redraw.
void windowPresentNewest() {
    WindowModuleState& m = windowModule();
    Window* w;
    bool redraw;
    detail::WindowBackend* b;
    {
        std::lock_guard<std::mutex> guard(m.lock);
        w = windowFirstLocked(m);
        if (!w)
            return;
        redraw = m.redraw;
        m.redraw = false;
        b = m.backend.get();
    }
    // The module lock is released before the frame lock is taken, so the two are never held
    // together here.
    FrameSlotState& f = frameSlot();
    bool drawn = false;
    {
        std::lock_guard<std::mutex> guard(f.lock);
        int index = -1;
        // Numbers are compared, not indices. With frame 4 on screen and 5 published, 5 is drawn;
        // at the next pump both are 5, and nothing is drawn unless a redraw was asked for.
        uint64_t onScreen = f.shown >= 0 ? f.buffers[f.shown].number : 0;
        if (f.front >= 0 && f.buffers[f.front].number != onScreen)
            index = f.front;
        else if (redraw && f.shown >= 0)
            index = f.shown;
        if (index >= 0) {
            const FrameSlotBuffer& buf = f.buffers[index];
            // The frame lock stays held while the backend reads the pixels, since a publish could
            // otherwise resize or overwrite a buffer not yet marked as shown.
            b->showFrame(*w, buf.pixels.data(), buf.width, buf.height);
            f.shown = index;
            drawn = true;
        }
    }
    // Done without the frame lock, so a thread publishing the next frame need not wait for it.
    if (drawn)
        b->finishFrame(*w);
}

}  // namespace

// ---------------------------------------------------------------------------
// Services to the backends

namespace detail {

bool onWindowThread() {
    WindowModuleState& m = windowModule();
    std::lock_guard<std::mutex> guard(m.lock);
    return windowOnThreadLocked(m);
}

Window* firstWindow() {
    WindowModuleState& m = windowModule();
    std::lock_guard<std::mutex> guard(m.lock);
    return windowFirstLocked(m);
}

// The alive test matters because destroyed windows stay in the list and may still hold an old id.
Window* windowForNative(uint32_t nativeId) {
    WindowModuleState& m = windowModule();
    std::lock_guard<std::mutex> guard(m.lock);
    for (const auto& r : m.windows) {
        if (r->alive && r->nativeId == nativeId)
            return r.get();
    }
    return nullptr;
}

// The lock protects only the lookup. The handle can go out of use as soon as destroyWindow runs,
// so it should not be kept.
void* nativeOf(Window* window) {
    WindowModuleState& m = windowModule();
    std::lock_guard<std::mutex> guard(m.lock);
    return windowLiveLocked(m, window) ? window->native : nullptr;
}

bool windowActive(Window* window) {
    WindowModuleState& m = windowModule();
    std::lock_guard<std::mutex> guard(m.lock);
    return windowLiveLocked(m, window) && window->active;
}

// Posts the messages on every call, even when the state is the same as before.
void noteActive(Window* window, bool active) {
    WindowModuleState& m = windowModule();
    std::lock_guard<std::mutex> guard(m.lock);
    if (windowLiveLocked(m, window))
        windowActivationLocked(m, window, active);
}

void noteMoved(Window* window, int x, int y, bool force) {
    WindowModuleState& m = windowModule();
    std::lock_guard<std::mutex> guard(m.lock);
    if (!windowLiveLocked(m, window))
        return;
    // Compared before the new position is stored. The message is only posted for a real change or
    // when forced, so a position reported twice gives one kMsgMove.
    bool changed = window->x != x || window->y != y;
    window->x = x;
    window->y = y;
    if (changed || force)
        windowPostLocked(m, window, kMsgMove, 0, packWords(x, y));
}

void noteResized(Window* window, int width, int height, bool force) {
    WindowModuleState& m = windowModule();
    std::lock_guard<std::mutex> guard(m.lock);
    if (!windowLiveLocked(m, window))
        return;
    // A minimised window reports 0 x 0; the client size is divided by, so it
    // never goes below 1.
    width = windowClampSize(width);
    height = windowClampSize(height);
    bool changed = window->width != width || window->height != height;
    // The size is stored before the message is posted, so clientSize is right even when the queue
    // is full and kMsgSize is lost.
    window->width = width;
    window->height = height;
    if (changed || force)
        windowPostLocked(m, window, kMsgSize, 0, packWords(width, height));
}

// Only sets a flag; the drawing happens at the next windowPresentNewest, so several requests
// before it cost one redraw.
void requestRedraw() {
    WindowModuleState& m = windowModule();
    std::lock_guard<std::mutex> guard(m.lock);
    m.redraw = true;
}

headless::CursorRecord cursorRecord() {
    WindowModuleState& m = windowModule();
    std::lock_guard<std::mutex> guard(m.lock);
    return m.cursor;
}

// Makes registerClass refuse every class until it is switched off or the module is reset.
void setRegistrationFails(bool fail) {
    WindowModuleState& m = windowModule();
    std::lock_guard<std::mutex> guard(m.lock);
    m.failRegistration = fail;
}

// Makes createWindow return null before any native window is made.
void setCreationFails(bool fail) {
    WindowModuleState& m = windowModule();
    std::lock_guard<std::mutex> guard(m.lock);
    m.failCreation = fail;
}

}  // namespace detail

// ---------------------------------------------------------------------------
// Classes and windows

bool registerClass(const char* name, WindowProc procedure, Icon icon) {
    if (!name || !*name || !procedure)
        return false;
    WindowModuleState& m = windowModule();
    std::lock_guard<std::mutex> guard(m.lock);
    if (m.failRegistration)
        return false;
    // Names are compared without regard to case, as in createWindow: after "Main", a class "MAIN"
    // is refused.
    for (const auto& c : m.classes) {
        if (strcasecmp(c.name.c_str(), name) == 0)
            return false;
    }
    m.classes.push_back(WindowClassRecord{name, procedure, icon});
    return true;
}

Window* createWindow(const char* className, const char* title, uint32_t style, int x, int y,
                     int width, int height) {
    if (!className)
        return nullptr;
    // Comes before the thread check below, because the first call is what makes this thread the
    // window thread. Later calls from other threads get null and are not deferred, since the
    // caller needs the pointer at once.
    detail::WindowBackend* b = windowBackend();
    auto w = std::make_unique<Window>();
    {
        WindowModuleState& m = windowModule();
        std::lock_guard<std::mutex> guard(m.lock);
        if (!windowOnThreadLocked(m) || m.failCreation)
            return nullptr;
        const WindowClassRecord* cls = nullptr;
        for (const auto& c : m.classes) {
            if (strcasecmp(c.name.c_str(), className) == 0)
                cls = &c;
        }
        if (!cls)
            return nullptr;
        // Copied while the lock is held, because cls points into a vector that a later
        // registerClass may move. The window does not need its class afterwards.
        w->procedure = cls->procedure;
        w->icon = cls->icon;
    }
    w->title = title ? title : "";
    w->style = style;
    w->x = x;
    w->y = y;
    w->width = windowClampSize(width);
    w->height = windowClampSize(height);
    // The window is not in the list yet, so anything the backend reports about it during this call
    // is ignored. On failure the record is freed and no trace remains.
    if (!b->createNative(*w))
        return nullptr;
    WindowModuleState& m = windowModule();
    std::lock_guard<std::mutex> guard(m.lock);
    // The list holds owning pointers, so the returned address stays the same while the list grows.
    m.windows.push_back(std::move(w));
    return m.windows.back().get();
}

// Answers whether the window was visible before, not whether the call worked. A dead window and a
// deferred call both give false.
bool showWindow(Window* window, int command) {
    return windowRunOrDefer(
        [window, command] {
            WindowModuleState& m = windowModule();
            bool show = command != kSwHide;
            bool was;
            {
                std::lock_guard<std::mutex> guard(m.lock);
                if (!windowLiveLocked(m, window))
                    return false;
                was = window->visible;
                // Showing a visible window or hiding a hidden one ends here, without messages or a
                // call to the backend.
                if (show == was)
                    return was;
                window->visible = show;
            }
            m.backend->show(*window, show);
            std::lock_guard<std::mutex> guard(m.lock);
            if (show) {
                // The first show posts the position and size although neither changed, so the
                // window procedure learns its starting geometry. They are queued ahead of the
                // activation messages.
                if (!window->shownOnce) {
                    window->shownOnce = true;
                    windowPostLocked(m, window, kMsgMove, 0, packWords(window->x, window->y));
                    windowPostLocked(m, window, kMsgSize, 0,
                                     packWords(window->width, window->height));
                }
                windowActivationLocked(m, window, true);
                // The newest frame may already count as shown, and without this flag it would not
                // be drawn again.
                m.redraw = true;
            } else if (window->active) {
                windowActivationLocked(m, window, false);
            }
            return was;
        },
        false);
}

bool updateWindow(Window* window) {
    return windowRunOrDefer(
        [window] {
            if (!windowLive(window))
                return false;
            // Without the request only a frame not yet shown would be drawn. With no frame
            // published at all, nothing is drawn and the answer is still true.
            detail::requestRedraw();
            windowPresentNewest();
            return true;
        },
        true);
}

// Order matters here: the procedure receives kMsgDestroy while the window is still alive and has
// its native side, then the native window goes, and only then is the record marked dead.
bool destroyWindow(Window* window) {
    return windowRunOrDefer(
        [window] {
            WindowModuleState& m = windowModule();
            WindowProc proc;
            {
                std::lock_guard<std::mutex> guard(m.lock);
                if (!windowLiveLocked(m, window) || window->destroying)
                    return false;
                // Set before the procedure runs, so a destroyWindow call from inside kMsgDestroy
                // gives false and does not recurse.
                window->destroying = true;
                proc = window->procedure;
            }
            proc(window, kMsgDestroy, 0, 0);
            m.backend->destroyNative(*window);
            std::lock_guard<std::mutex> guard(m.lock);
            window->alive = false;
            window->native = nullptr;
            // Also removes what the procedure posted to this window during kMsgDestroy. Messages
            // without a window stay, and a pending quit is not in this queue.
            std::erase_if(m.queue, [window](const Message& msg) { return msg.window == window; });
            return true;
        },
        true);
}

bool moveWindow(Window* window, int x, int y, int width, int height, bool repaint) {
    return windowRunOrDefer(
        [=] {
            if (!windowLive(window))
                return false;
            int w = windowClampSize(width), h = windowClampSize(height);
            windowModule().backend->place(*window, x, y, w, h);
            // The new values are recorded here without waiting for the backend. If the backend
            // reports the same numbers unforced, nothing has changed and no second message is
            // posted.
            detail::noteMoved(window, x, y, false);
            detail::noteResized(window, w, h, false);
            if (repaint)
                detail::requestRedraw();
            return true;
        },
        true);
}

bool setNotTopMost(Window* window) {
    return windowRunOrDefer(
        [window] {
            if (!windowLive(window))
                return false;
            windowModule().backend->setNotTopMost(*window);
            return true;
        },
        true);
}

// Only stores the icon in the record, so it works from any thread and needs no deferring.
bool setWindowIcon(Window* window, Icon icon) {
    WindowModuleState& m = windowModule();
    std::lock_guard<std::mutex> guard(m.lock);
    if (!windowLiveLocked(m, window))
        return false;
    window->icon = icon;
    return true;
}

// The rectangle stays as it is: sizes in this module are client sizes, with no border or title bar
// to add.
bool adjustWindowRect(Rect* rect, uint32_t, bool) { return rect != nullptr; }

// Either output may be null. Both are left untouched when the window is not alive.
bool clientSize(Window* window, int* width, int* height) {
    WindowModuleState& m = windowModule();
    std::lock_guard<std::mutex> guard(m.lock);
    if (!windowLiveLocked(m, window))
        return false;
    if (width)
        *width = window->width;
    if (height)
        *height = window->height;
    return true;
}

bool setFullScreen(Window* window, bool on) {
    return windowRunOrDefer(
        [window, on] {
            WindowModuleState& m = windowModule();
            int x, y, w, h;
            {
                std::lock_guard<std::mutex> guard(m.lock);
                if (!windowLiveLocked(m, window))
                    return false;
                // A second request for full screen must stop here, or it would save the
                // full-screen size as the size to go back to.
                if (window->fullScreen == on)
                    return true;
                window->fullScreen = on;
                if (on) {
                    // Saved before noteMoved and noteResized overwrite them below. A window of 800
                    // x 600 at 100, 50 on a 1920 x 1080 desktop goes to 1920 x 1080 at 0, 0 and
                    // later returns to exactly these four values.
                    window->restoreX = window->x;
                    window->restoreY = window->y;
                    window->restoreWidth = window->width;
                    window->restoreHeight = window->height;
                }
                x = window->restoreX;
                y = window->restoreY;
                w = window->restoreWidth;
                h = window->restoreHeight;
            }
            if (on) {
                DisplayMode d = m.backend->desktopMode();
                x = 0;
                y = 0;
                // The clamp keeps the size at 1 or more even if the backend reports an empty
                // desktop mode.
                w = windowClampSize(int(d.width));
                h = windowClampSize(int(d.height));
            }
            m.backend->setFullScreen(*window, on, x, y, w, h);
            detail::noteMoved(window, x, y, false);
            detail::noteResized(window, w, h, false);
            detail::requestRedraw();
            return true;
        },
        true);
}

// ---------------------------------------------------------------------------
// Messages

bool peekMessage(Message* out, bool remove) {
    // Never waits: it looks at what is queued and returns false when there is nothing. Backend
    // events enter the queue through pumpBackend.
    if (!out)
        return false;
    WindowModuleState& m = windowModule();
    std::lock_guard<std::mutex> guard(m.lock);
    if (!m.queue.empty()) {
        *out = m.queue.front();
        if (remove)
            m.queue.pop_front();
        return true;
    }
    // Quit is held outside the queue and handed out only once the queue is empty, so messages
    // posted before or after postQuitMessage are still delivered first. The exit code is
    // sign-extended, so -1 reads back as -1.
    if (m.quitPending) {
        *out = Message{nullptr, kMsgQuit, uintptr_t(intptr_t(m.quitCode)), 0};
        if (remove)
            m.quitPending = false;
        return true;
    }
    return false;
}

bool postMessage(Window* window, uint32_t id, uintptr_t wparam, intptr_t lparam) {
    WindowModuleState& m = windowModule();
    std::lock_guard<std::mutex> guard(m.lock);
    return windowPostLocked(m, window, id, wparam, lparam);
}

intptr_t sendMessage(Window* window, uint32_t id, uintptr_t wparam, intptr_t lparam) {
    WindowModuleState& m = windowModule();
    WindowProc proc;
    {
        std::lock_guard<std::mutex> guard(m.lock);
        // Another thread can't run the procedure, so the message is posted and the answer is 0,
        // which the caller can't tell from a real result of 0.
        if (!windowOnThreadLocked(m)) {
            windowPostLocked(m, window, id, wparam, lparam);
            return 0;
        }
        if (!windowLiveLocked(m, window))
            return 0;
        // Copied under the lock and called after it is released, so the procedure is free to post,
        // send or destroy.
        proc = window->procedure;
    }
    return proc(window, id, wparam, lparam);
}

void postQuitMessage(int exitCode) {
    WindowModuleState& m = windowModule();
    std::lock_guard<std::mutex> guard(m.lock);
    // A second call before the quit is taken replaces the exit code; there is still one quit.
    m.quitPending = true;
    m.quitCode = exitCode;
}

intptr_t dispatchMessage(const Message& message) {
    WindowModuleState& m = windowModule();
    WindowProc proc;
    {
        std::lock_guard<std::mutex> guard(m.lock);
        // The message may have been taken from the queue before its window was destroyed, so the
        // pointer is checked again. Messages without a window end here with 0.
        if (!windowLiveLocked(m, message.window))
            return 0;
        proc = message.window->procedure;
    }
    return proc(message.window, message.id, message.wparam, message.lparam);
}

bool translateMessage(const Message&) { return false; }

intptr_t defWindowProc(Window* window, uint32_t id, uintptr_t, intptr_t) {
    // A procedure that wants to stay open handles kMsgClose itself and does not pass it on.
    if (id == kMsgClose)
        destroyWindow(window);
    return 0;
}

// One round of the window thread: close request, deferred operations, native events, then the
// newest frame. On any other thread, or before a backend has started, it does nothing.
void pumpBackend() {
    WindowModuleState& m = windowModule();
    std::vector<std::function<void()>> ops;
    detail::WindowBackend* b;
    {
        std::lock_guard<std::mutex> guard(m.lock);
        if (!windowOnThreadLocked(m))
            return;
        // The window is looked for first, so a close request is not taken while nobody could
        // receive it.
        if (Window* w = windowFirstLocked(m)) {
            if (takeCloseRequest())
                windowPostLocked(m, w, kMsgClose, 0, 0);
        }
        // Swapping empties the shared list and lets the operations run without the lock. Whatever
        // other threads add meanwhile waits for the next pump.
        ops.swap(m.deferred);
        b = m.backend.get();
    }
    for (auto& op : ops)
        op();
    b->pumpEvents();
    windowPresentNewest();
}

// ---------------------------------------------------------------------------
// Cursor

bool setCursorVisible(bool visible) {
    WindowModuleState& m = windowModule();
    bool was;
    bool started;
    {
        std::lock_guard<std::mutex> guard(m.lock);
        was = m.cursor.visible;
        // Recorded even without a backend; windowBackend applies a hidden cursor when it starts
        // one.
        m.cursor.visible = visible;
        ++m.cursor.calls;
        started = m.started;
    }
    if (started) {
        windowRunOrDefer(
            [visible] {
                windowModule().backend->setCursorVisible(visible);
                return true;
            },
            true);
    }
    return was;
}

bool setCursorPos(int x, int y) {
    WindowModuleState& m = windowModule();
    {
        std::lock_guard<std::mutex> guard(m.lock);
        m.cursor.x = x;
        m.cursor.y = y;
        ++m.cursor.calls;
        // Before the start there is no window to place the cursor in, so the position is only
        // recorded.
        if (!m.started)
            return true;
    }
    return windowRunOrDefer(
        [x, y] {
            WindowModuleState& mm = windowModule();
            Window* w;
            int cx, cy;
            {
                std::lock_guard<std::mutex> guard(mm.lock);
                w = windowFirstLocked(mm);
                if (!w)
                    return true;
                // Screen position to client position: x 300 with the window at 100 gives 200. It
                // is worked out when the operation runs, so a deferred call uses the window's
                // position at that time.
                cx = x - w->x;
                cy = y - w->y;
            }
            mm.backend->warpCursor(*w, cx, cy);
            return true;
        },
        true);
}

// The device cursor has its own visibility and position, kept apart from the window cursor's. Both
// are only recorded, and the backend is not told.
bool setDeviceCursorVisible(bool visible) {
    WindowModuleState& m = windowModule();
    std::lock_guard<std::mutex> guard(m.lock);
    bool was = m.cursor.deviceVisible;
    m.cursor.deviceVisible = visible;
    ++m.cursor.calls;
    return was;
}

void setDeviceCursorPos(int x, int y) {
    WindowModuleState& m = windowModule();
    std::lock_guard<std::mutex> guard(m.lock);
    m.cursor.deviceX = x;
    m.cursor.deviceY = y;
    ++m.cursor.calls;
}

// ---------------------------------------------------------------------------
// Display modes and the file dialog

DisplayMode desktopMode() { return windowBackend()->desktopMode(); }

// Starts the backend if none is running, which makes the calling thread the window thread.
std::vector<DisplayMode> displayModes() { return windowBackend()->displayModes(); }

// There is no dialog, so the answer is the same as for a cancelled one. The result is emptied so
// that the caller doesn't read an old path.
bool chooseFile(Window*, const char*, const char*, char* result, size_t resultSize) {
    if (result && resultSize)
        result[0] = '\0';
    return false;
}

// ---------------------------------------------------------------------------
// Frame slot

bool publishFrame(const void* bgra, int width, int height, int pitch) {
    // pitch counts bytes and may exceed the row for padding. A smaller or negative pitch is
    // refused, since the copy would read outside the rows.
    if (!bgra || width < 1 || height < 1 || width > kFrameMaxSize || height > kFrameMaxSize ||
        pitch < width * 4)
        return false;
    FrameSlotState& f = frameSlot();
    uint64_t number;
    {
        std::lock_guard<std::mutex> guard(f.lock);
        // The first frame goes to buffer 0. A second one published before any show overwrites it
        // there; once 0 is on screen, the next frames go to 1 until that one is shown.
        int target = f.front < 0 ? 0 : (f.front == f.shown ? 1 - f.front : f.front);
        FrameSlotBuffer& buf = f.buffers[target];
        size_t rowBytes = size_t(width) * 4;
        buf.pixels.resize(size_t(width) * size_t(height));
        auto* dst = reinterpret_cast<unsigned char*>(buf.pixels.data());
        const auto* src = static_cast<const unsigned char*>(bgra);
        if (size_t(pitch) == rowBytes) {
            std::memcpy(dst, src, rowBytes * size_t(height));
        } else {
            // Drops the padding, so stored rows are packed. With width 100 and pitch 512, row 2 is
            // read from byte 1024 and written at byte 800.
            for (int row = 0; row < height; ++row)
                std::memcpy(dst + size_t(row) * rowBytes, src + size_t(row) * size_t(pitch),
                            rowBytes);
        }
        buf.width = width;
        buf.height = height;
        buf.number = ++f.published;
        f.front = target;
        number = buf.number;
    }
    // Works from the caller's pixels after the frame lock is released, so slow disk writes don't
    // hold up the window thread. The caller must keep the pixels unchanged until publishFrame
    // returns.
    detail::dumpFrame(bgra, width, height, pitch, number);
    return true;
}

PresentedFrame lastPresentedFrame() {
    FrameSlotState& f = frameSlot();
    std::lock_guard<std::mutex> guard(f.lock);
    PresentedFrame out;
    // Nothing has been shown yet, so the default record is returned. A frame that is published but
    // not yet drawn doesn't count.
    if (f.shown < 0)
        return out;
    const FrameSlotBuffer& buf = f.buffers[f.shown];
    out.number = buf.number;
    out.width = buf.width;
    out.height = buf.height;
    // A full copy made under the lock, so later frames can't change what the caller holds.
    out.pixels = buf.pixels;
    return out;
}

// ---------------------------------------------------------------------------
// Backend

const char* backendFromEnvironment() {
    // A variable that is set but empty counts as not set.
    auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v;
    };
    // Any other value is ignored, and the choice falls to the display variables below.
    if (const char* q = std::getenv("QO_BACKEND")) {
        if (std::strcmp(q, "sdl") == 0)
            return "sdl";
        if (std::strcmp(q, "headless") == 0)
            return "headless";
    }
    if (set("DISPLAY") || set("WAYLAND_DISPLAY") || set("SDL_VIDEODRIVER"))
        return "sdl";
    return "headless";
}

// Only asks; unlike desktopMode it does not start a backend.
const char* backendName() {
    WindowModuleState& m = windowModule();
    std::lock_guard<std::mutex> guard(m.lock);
    return m.started ? m.backend->name() : "";
}

// Brings the module, the frame slot and the frame dumps back to their starting state. Every Window
// pointer handed out earlier is invalid afterwards, and the next thread to start a backend becomes
// the window thread.
void resetWindowingForTests(const char* backend) {
    WindowModuleState& m = windowModule();
    std::vector<std::unique_ptr<Window>> windows;
    std::unique_ptr<detail::WindowBackend> b;
    {
        std::lock_guard<std::mutex> guard(m.lock);
        // Windows and backend are moved out under the lock but torn down after it, so a backend
        // that calls a service while closing doesn't block on the lock.
        windows.swap(m.windows);
        b = std::move(m.backend);
        m.classes.clear();
        m.queue.clear();
        m.deferred.clear();
        m.quitPending = false;
        m.quitCode = 0;
        m.started = false;
        m.windowThread = 0;
        m.forcedBackend = backend ? backend : "";
        m.failRegistration = false;
        m.failCreation = false;
        m.redraw = false;
        m.cursor = headless::CursorRecord();
    }
    if (b) {
        // Native windows go before the backend that made them. Those already destroyed are
        // skipped, as destroyWindow has released their native side.
        for (auto& w : windows) {
            if (w->alive)
                b->destroyNative(*w);
        }
        b.reset();
    }
    {
        FrameSlotState& f = frameSlot();
        std::lock_guard<std::mutex> guard(f.lock);
        for (auto& buf : f.buffers)
            buf = FrameSlotBuffer();
        f.front = -1;
        f.shown = -1;
        // The next published frame is number 1 again, which the step in dumpFrame counts from.
        f.published = 0;
    }
    detail::headlessResetForTests();
    detail::frameDumpResetForTests();
    // The result is dropped on purpose: a request left from before must not close the first window
    // made after the reset.
    takeCloseRequest();
}

}  // namespace plat::ui
