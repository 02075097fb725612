// The game's window, its message queue, the cursor, the display modes and the
// frame slot through which rendered frames reach the screen.
//
// The model is the classic one: a window class names a window procedure; a
// window of that class receives messages {window, id, wparam, lparam}; the
// program empties the queue once per frame with peekMessage and dispatches each
// message to its procedure. Two backends stand behind it: SDL2 (a real window,
// started with the first window) and headless (an in-memory window whose input
// is injected, for tests and machines without a display).
//
// Threads: the thread that starts the backend (the first call that needs it,
// normally the main thread creating the window) is the window thread. Window
// operations called from any other thread are queued and carried out by the
// next pumpBackend(). postMessage and publishFrame may be called from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace plat::ui {

struct Window;

// A window procedure: (window, message id, wparam, lparam) -> result.
using WindowProc = intptr_t (*)(Window* window, uint32_t id, uintptr_t wparam, intptr_t lparam);

// Icons are resource ids; 0 is none. There are no icon images to show, so
// windows only keep the id.
using Icon = uint32_t;

// ---------------------------------------------------------------------------
// Message ids. kMsgQuit and the device-change words keep their documented
// values; the other ids are this layer's own.

constexpr uint32_t kMsgQuit = 0x12;  // taken only once the queue is empty
constexpr uint32_t kMsgDestroy = 0x101;
constexpr uint32_t kMsgMove = 0x102;      // lparam: x low word, y high word
constexpr uint32_t kMsgSize = 0x103;      // lparam: width low word, height high word
constexpr uint32_t kMsgActivate = 0x104;  // wparam: 1 active, 0 inactive
constexpr uint32_t kMsgKillFocus = 0x105;
constexpr uint32_t kMsgClose = 0x106;        // the close box, Alt+F4 or a close request
constexpr uint32_t kMsgActivateApp = 0x107;  // wparam: 1 active, 0 inactive
constexpr uint32_t kMsgSetCursor = 0x108;    // posted before each kMsgMouseMove
constexpr uint32_t kMsgKeyDown = 0x109;      // wparam: key code; lparam: see keyLParam
constexpr uint32_t kMsgKeyUp = 0x10A;
constexpr uint32_t kMsgSysKeyDown = 0x10B;    // a key pressed while Alt is held, or Alt itself
constexpr uint32_t kMsgMouseMove = 0x10C;     // lparam: client x low word, y high word
constexpr uint32_t kMsgDeviceChange = 0x10D;  // wparam: one of the two words below
// An input-method context is being switched; neither backend posts it.
constexpr uint32_t kMsgImeSetContext = 0x10E;

constexpr uintptr_t kDeviceNodesChanged = 7;  // a controller went away
constexpr uintptr_t kDeviceArrival = 0x8000;  // a controller arrived

struct Message {
    Window* window = nullptr;
    uint32_t id = 0;
    uintptr_t wparam = 0;
    intptr_t lparam = 0;
};

// Two 16-bit words in one parameter, and back.
constexpr intptr_t packWords(int low, int high) {
    return intptr_t((uint32_t(uint16_t(low)) | (uint32_t(uint16_t(high)) << 16)));
}
constexpr uint32_t loWord(intptr_t v) { return uint32_t(v) & 0xFFFF; }
constexpr uint32_t hiWord(intptr_t v) { return (uint32_t(v) >> 16) & 0xFFFF; }

// lparam of a key message for a key code (1 to 255): the scan code (code & 0x7F)
// in bits 16 to 23 and the extended bit (code & 0x80) in bit 24.
constexpr intptr_t keyLParam(int keyCode) {
    return intptr_t((uint32_t(keyCode & 0x7F) << 16) | ((keyCode & 0x80) ? (1u << 24) : 0u));
}

// ---------------------------------------------------------------------------
// Window classes and windows

constexpr uint32_t kWsOverlappedWindow = 0xCF0000;

// Show commands: kSwHide hides, every other value shows.
constexpr int kSwHide = 0;
constexpr int kSwShowNormal = 1;

struct Rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// Registers a class name (compared without case) with its procedure and icon.
// False when the name is taken, the arguments are null or registration fails.
bool registerClass(const char* name, WindowProc procedure, Icon icon);

// Creates a hidden window of a registered class; sizes below 1 become 1. Null
// when the class is unknown, the backend cannot make the window, or the call
// is made off the window thread.
Window* createWindow(const char* className, const char* title, uint32_t style, int x, int y,
                     int width, int height);

// Shows or hides the window; returns whether it was visible. The first showing
// posts kMsgMove and kMsgSize with the window's place and client size; every
// showing of a hidden window posts kMsgActivate 1 and kMsgActivateApp 1, as
// gaining the focus does. Hiding an active window posts the focus loss.
bool showWindow(Window* window, int command);

// Shows the newest frame in the window again.
bool updateWindow(Window* window);

// Sends kMsgDestroy to the procedure, then removes the window and every
// message still queued for it. False for a window that is already gone.
bool destroyWindow(Window* window);

// Places the window; the client area is the whole window. Posts kMsgMove and
// kMsgSize for what changed.
bool moveWindow(Window* window, int x, int y, int width, int height, bool repaint);

bool setNotTopMost(Window* window);
bool setWindowIcon(Window* window, Icon icon);

// Windows have no decorations: the rectangle is left as it is.
bool adjustWindowRect(Rect* rect, uint32_t style, bool menu);

// Client size (at least 1 x 1). False for a window that is gone.
bool clientSize(Window* window, int* width, int* height);

// Full screen is a borderless window of the desktop's size with the frame
// scaled into it; the display mode never changes. Off puts the window back
// where it was. Posts kMsgMove and kMsgSize.
bool setFullScreen(Window* window, bool on);

// ---------------------------------------------------------------------------
// Messages

// Takes (remove) or looks at the oldest message. A quit request is answered
// with kMsgQuit only when no other message is queued. False when empty.
bool peekMessage(Message* out, bool remove);

// Queues a message from any thread; null window for a message to the program.
// False for a window that is gone or a full queue (10000 messages).
bool postMessage(Window* window, uint32_t id, uintptr_t wparam, intptr_t lparam);

// On the window thread: runs the procedure at once and answers its result.
// From another thread the message is posted and the answer is 0, so no thread
// ever waits on the window thread.
intptr_t sendMessage(Window* window, uint32_t id, uintptr_t wparam, intptr_t lparam);

// Asks for kMsgQuit (wparam: the exit code) once the queue is empty.
void postQuitMessage(int exitCode);

// Runs the message's window procedure; 0 when it has no window or the window is gone.
intptr_t dispatchMessage(const Message& message);

// Key messages produce no character messages: does nothing and answers false.
bool translateMessage(const Message& message);

// kMsgClose destroys the window; everything else answers 0.
intptr_t defWindowProc(Window* window, uint32_t id, uintptr_t wparam, intptr_t lparam);

// Once per frame on the window thread, before the messages are taken: turns a
// pending close request (plat::ui::postCloseRequest) into a posted kMsgClose
// to the first window, runs the window operations queued by other threads,
// turns the backend's events into messages and shows the newest frame.
void pumpBackend();

// ---------------------------------------------------------------------------
// Cursor

// The window cursor; returns whether it was visible.
bool setCursorVisible(bool visible);
// Moves the cursor to a desktop position (the window's place plus a client position).
bool setCursorPos(int x, int y);
// The render device's own cursor: kept and reported, shown by nothing.
bool setDeviceCursorVisible(bool visible);
void setDeviceCursorPos(int x, int y);

// ---------------------------------------------------------------------------
// Display modes

constexpr uint32_t kFormatX8R8G8B8 = 22;

struct DisplayMode {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t refreshRate = 0;
    uint32_t format = kFormatX8R8G8B8;
};

// The desktop's mode; a refresh rate the system does not know is given as 60.
DisplayMode desktopMode();
// The desktop's 32-bit modes (X8R8G8B8), each width, height and rate once.
std::vector<DisplayMode> displayModes();

// ---------------------------------------------------------------------------
// File dialog: there is none. The choice is always cancelled: the result
// buffer is emptied and the answer is false.
bool chooseFile(Window* owner, const char* initialFolder, const char* filter, char* result,
                size_t resultSize);

// ---------------------------------------------------------------------------
// Frame slot

// Copies a frame of 32-bit pixels (bytes B, G, R, A) from any thread. Two
// buffers under a lock: the frame on screen is never written, a newer frame
// that was not shown yet is replaced. False for a null frame, a size outside
// 1 to 16384 or a pitch below width x 4.
bool publishFrame(const void* bgra, int width, int height, int pitch);

// The frame the last pump showed: its number (1 for the first frame ever
// published, 0 when none was shown), size and pixels (0xAARRGGBB, tightly packed).
struct PresentedFrame {
    uint64_t number = 0;
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};
PresentedFrame lastPresentedFrame();

// ---------------------------------------------------------------------------
// Backend

// What the environment asks for: QO_BACKEND=sdl or headless; otherwise "sdl"
// when DISPLAY, WAYLAND_DISPLAY or SDL_VIDEODRIVER is set, else "headless".
const char* backendFromEnvironment();

// "sdl" or "headless" once started (an SDL that cannot start falls back to
// headless), "" before.
const char* backendName();

// Destroys every window, forgets the classes, the queue, the frames and the
// recorded state, stops the backend, and fixes the backend the next start
// uses: "sdl", "headless" or null for the environment's choice.
void resetWindowingForTests(const char* backend = "headless");

}  // namespace plat::ui
