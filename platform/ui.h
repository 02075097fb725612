// Desktop services: message boxes, the debugger output, and the desktop
// settings the game changes while it runs (accessibility shortcut keys, screen
// saver, keeping the display awake).
//
// The desktop here is our own: its settings start from the backend's values
// and live in memory, so the game can switch them and put them back without
// touching the user's real desktop. Tests read and set them directly.
#pragma once

#include <cstdint>
#include <string>

namespace plat::ui {

struct Window;  // platform/ui_window.h

// ---------------------------------------------------------------------------
// Message boxes

// Button sets and icons (the low bits select the buttons, 0x10 the error icon).
constexpr unsigned kMbOk = 0x0;
constexpr unsigned kMbAbortRetryIgnore = 0x2;
constexpr unsigned kMbIconError = 0x10;
constexpr unsigned kMbIconWarning = 0x30;

// Answers.
constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;
constexpr int kIdAbort = 3;
constexpr int kIdRetry = 4;
constexpr int kIdIgnore = 5;

// Shows a message box and returns the answer. Without a display the text goes
// to the standard error stream and the answer is the one set below (Ignore by
// default for boxes that offer it, OK otherwise).
int messageBox(const char* text, const char* caption, unsigned type);
// The same, owned by a window (null: no owner).
int messageBox(Window* owner, const char* text, const char* caption, unsigned type);

// Tests and headless runs: the answer given to boxes that offer Abort, Retry,
// Ignore; the last box shown; how many boxes were shown.
void setMessageBoxAnswer(int answer);
struct ShownBox {
    std::string text;
    std::string caption;
    unsigned type = 0;
    Window* owner = nullptr;
};
const ShownBox& lastMessageBox();
int messageBoxCount();
void resetMessageBoxes();

// A display backend (the window module) installs this to show real boxes. It
// answers 0 when it cannot show the box, which then takes the path above.
using MessageBoxBackend = int (*)(Window* owner, const char* text, const char* caption,
                                  unsigned type);
void setMessageBoxBackend(MessageBoxBackend backend);

// ---------------------------------------------------------------------------
// Debugger output

// Text for a developer watching the program. It goes to the standard error
// stream when enabled (off by default) and to the capture hook when one is set.
void debugOutput(const char* text);
void setDebugOutputToStderr(bool on);
using DebugOutputHook = void (*)(const char* text);
void setDebugOutputHook(DebugOutputHook hook);

bool debuggerAttached();
// Stops in the debugger when one is attached; does nothing otherwise.
void debugBreak();

// ---------------------------------------------------------------------------
// Desktop settings

// Accessibility records, laid out as the game saves and restores them.
struct StickyKeys {
    uint32_t size = 8;
    uint32_t flags = 0;
};
struct ToggleKeys {
    uint32_t size = 8;
    uint32_t flags = 0;
};
struct FilterKeys {
    uint32_t size = 24;
    uint32_t flags = 0;
    uint32_t waitMs = 0;
    uint32_t delayMs = 0;
    uint32_t repeatMs = 0;
    uint32_t bounceMs = 0;
};
static_assert(sizeof(StickyKeys) == 8 && sizeof(ToggleKeys) == 8 && sizeof(FilterKeys) == 24);

// Flag bits of the three records.
constexpr uint32_t kAccessOn = 0x1;
constexpr uint32_t kAccessHotKeyActive = 0x4;
constexpr uint32_t kAccessConfirmHotKey = 0x8;

StickyKeys getStickyKeys();
void setStickyKeys(const StickyKeys& v);
ToggleKeys getToggleKeys();
void setToggleKeys(const ToggleKeys& v);
FilterKeys getFilterKeys();
void setFilterKeys(const FilterKeys& v);
// Counts of writes, so tests can tell a record that was left alone.
int stickyKeysWrites();
int toggleKeysWrites();
int filterKeysWrites();

bool getScreenSaverActive();
void setScreenSaverActive(bool on);

// Keeping the display and the system awake while the game runs.
constexpr uint32_t kEsSystemRequired = 0x1;
constexpr uint32_t kEsDisplayRequired = 0x2;
constexpr uint32_t kEsContinuous = 0x80000000u;
// Returns the previous state.
uint32_t setExecutionState(uint32_t flags);
uint32_t getExecutionState();

// Puts every desktop setting back to its start value and clears the counters.
void resetDesktopForTests();

// ---------------------------------------------------------------------------
// Close requests

// What the window's close box (or Alt+F4) asks for. Posting is safe from a
// signal handler; the message pump takes the request once per post.
void postCloseRequest();
bool takeCloseRequest();
// Runs without a window: SIGINT and SIGTERM post a close request. False when
// the handlers could not be installed.
bool postCloseRequestOnSignals();

}  // namespace plat::ui
