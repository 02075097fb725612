/*
 * Keeps the program's own desktop state in memory and answers message boxes, with standard error
 * as the fallback when no backend shows them. Box records and desktop settings live in two
 * function-local singletons, each with its own mutex, while the debug output switches are atomics.
 * Close requests use a bare flag instead, because a signal handler sets it and must not take a
 * lock. Accessibility, screen saver and execution state calls change this memory and nothing on
 * the real desktop.
 */
#include "platform/ui.h"

#include <signal.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>

namespace plat::ui {
namespace {

struct Boxes {
    std::mutex lock;
    ShownBox last;
    int count = 0;
    int answer = kIdIgnore;
    MessageBoxBackend backend = nullptr;
};

// Built on first use, so it is ready even for a call made during static initialisation elsewhere.
Boxes& boxes() {
    static Boxes b;
    return b;
}

std::atomic<bool> g_debugToStderr{false};
// volatile sig_atomic_t is a type that a signal handler may write.
volatile sig_atomic_t g_closeRequested = 0;

void onCloseSignal(int) { g_closeRequested = 1; }
std::atomic<DebugOutputHook> g_debugHook{nullptr};

// resetDesktopForTests repeats these start values by hand, so change both together.
struct Desktop {
    std::mutex lock;
    StickyKeys sticky;
    ToggleKeys toggle;
    FilterKeys filter;
    int stickyWrites = 0, toggleWrites = 0, filterWrites = 0;
    bool screenSaver = true;
    uint32_t execState = kEsContinuous;
};

Desktop& desktop() {
    static Desktop d;
    return d;
}

}  // namespace

int messageBox(const char* text, const char* caption, unsigned type) {
    return messageBox(nullptr, text, caption, type);
}

int messageBox(Window* owner, const char* text, const char* caption, unsigned type) {
    Boxes& b = boxes();
    MessageBoxBackend backend;
    int answer;
    {
        // Held just for the record and the two copies. A real box can wait for the user, and
        // std::mutex is not recursive, so a backend that called back into these functions would
        // deadlock if it were still held.
        std::lock_guard<std::mutex> guard(b.lock);
        b.last.text = text ? text : "";
        b.last.caption = caption ? caption : "";
        b.last.type = type;
        b.last.owner = owner;
        // Counted before the backend is tried, so boxes shown by a backend are included.
        ++b.count;
        backend = b.backend;
        answer = b.answer;
    }
    if (backend) {
        if (int shown = backend(owner, text, caption, type))
            return shown;
    }
    std::fprintf(stderr, "[%s] %s\n", caption ? caption : "", text ? text : "");
    std::fflush(stderr);
    // The low four bits select the buttons: 0x12 & 0xF is 0x2 and gives the prepared answer, while
    // 0x30 & 0xF is 0 and gives OK.
    return (type & 0xF) == kMbAbortRetryIgnore ? answer : kIdOk;
}

void setMessageBoxAnswer(int answer) {
    std::lock_guard<std::mutex> guard(boxes().lock);
    boxes().answer = answer;
}

const ShownBox& lastMessageBox() { return boxes().last; }

int messageBoxCount() {
    std::lock_guard<std::mutex> guard(boxes().lock);
    return boxes().count;
}

// The installed backend is kept; the record, count and answer go back to their start values.
void resetMessageBoxes() {
    std::lock_guard<std::mutex> guard(boxes().lock);
    boxes().last = ShownBox();
    boxes().count = 0;
    boxes().answer = kIdIgnore;
}

void setMessageBoxBackend(MessageBoxBackend backend) {
    std::lock_guard<std::mutex> guard(boxes().lock);
    boxes().backend = backend;
}

void debugOutput(const char* text) {
    if (!text)
        return;
    // Loaded once into a local, so clearing the hook from another thread between the test and the
    // call cannot lead to a null call.
    if (auto hook = g_debugHook.load())
        hook(text);
    if (g_debugToStderr.load()) {
        std::fputs(text, stderr);
        std::fflush(stderr);
    }
}

void setDebugOutputToStderr(bool on) { g_debugToStderr.store(on); }
void setDebugOutputHook(DebugOutputHook hook) { g_debugHook.store(hook); }

bool debuggerAttached() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // The label is 10 characters long and atoi skips the blank after it. A value of 1234 is
        // the tracing process and gives true; 0 means none.
        if (line.compare(0, 10, "TracerPid:") == 0)
            return std::atoi(line.c_str() + 10) != 0;
    }
    // Also reached when the status file cannot be opened, as the loop then never runs.
    return false;
}

void debugBreak() {
    // Without a debugger to catch it, SIGTRAP would end the process by default.
    if (debuggerAttached())
        raise(SIGTRAP);
}

StickyKeys getStickyKeys() {
    std::lock_guard<std::mutex> guard(desktop().lock);
    return desktop().sticky;
}
void setStickyKeys(const StickyKeys& v) {
    std::lock_guard<std::mutex> guard(desktop().lock);
    desktop().sticky = v;
    // Counts the call even when the record is unchanged, as for the other two records.
    ++desktop().stickyWrites;
}
ToggleKeys getToggleKeys() {
    std::lock_guard<std::mutex> guard(desktop().lock);
    return desktop().toggle;
}
void setToggleKeys(const ToggleKeys& v) {
    std::lock_guard<std::mutex> guard(desktop().lock);
    desktop().toggle = v;
    ++desktop().toggleWrites;
}
FilterKeys getFilterKeys() {
    std::lock_guard<std::mutex> guard(desktop().lock);
    return desktop().filter;
}
void setFilterKeys(const FilterKeys& v) {
    std::lock_guard<std::mutex> guard(desktop().lock);
    desktop().filter = v;
    ++desktop().filterWrites;
}
int stickyKeysWrites() {
    std::lock_guard<std::mutex> guard(desktop().lock);
    return desktop().stickyWrites;
}
int toggleKeysWrites() {
    std::lock_guard<std::mutex> guard(desktop().lock);
    return desktop().toggleWrites;
}
int filterKeysWrites() {
    std::lock_guard<std::mutex> guard(desktop().lock);
    return desktop().filterWrites;
}

bool getScreenSaverActive() {
    std::lock_guard<std::mutex> guard(desktop().lock);
    return desktop().screenSaver;
}
void setScreenSaverActive(bool on) {
    std::lock_guard<std::mutex> guard(desktop().lock);
    desktop().screenSaver = on;
}

uint32_t setExecutionState(uint32_t flags) {
    std::lock_guard<std::mutex> guard(desktop().lock);
    uint32_t previous = desktop().execState;
    // Replaces the whole state instead of adding bits. After a reset, passing 0x80000002 stores
    // that value and returns 0x80000000.
    desktop().execState = flags;
    return previous;
}
uint32_t getExecutionState() {
    std::lock_guard<std::mutex> guard(desktop().lock);
    return desktop().execState;
}

void resetDesktopForTests() {
    Desktop& d = desktop();
    std::lock_guard<std::mutex> guard(d.lock);
    d.sticky = StickyKeys();
    d.toggle = ToggleKeys();
    d.filter = FilterKeys();
    d.stickyWrites = d.toggleWrites = d.filterWrites = 0;
    d.screenSaver = true;
    d.execState = kEsContinuous;
}

void postCloseRequest() { g_closeRequested = 1; }

// A flag, not a counter: several posts before one take give a single request.
bool takeCloseRequest() {
    if (!g_closeRequested)
        return false;
    g_closeRequested = 0;
    return true;
}

bool postCloseRequestOnSignals() {
    struct sigaction action = {};
    action.sa_handler = onCloseSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets system calls that support it resume after the signal instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    // The earlier handlers are not saved, so these stay in place until something else replaces
    // them.
    return sigaction(SIGINT, &action, nullptr) == 0 && sigaction(SIGTERM, &action, nullptr) == 0;
}

}  // namespace plat::ui
