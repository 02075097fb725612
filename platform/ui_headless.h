// The headless backend's controls: tests (and runs without a display) build
// the messages a real window would receive, set the desktop's modes and read
// what the program did with the cursor.
//
// Input goes to the first window that is still open; without one the calls
// answer false.
#pragma once

#include "platform/ui_window.h"

#include <vector>

namespace plat::ui::headless {

// Posts the message exactly as given.
bool inject(const Message& message);

// Focus gained: kMsgActivate 1, kMsgActivateApp 1. Lost: kMsgActivate 0,
// kMsgActivateApp 0, kMsgKillFocus.
bool setActive(bool active);

// kMsgKeyDown (kMsgSysKeyDown while an Alt key, 56 or 184, is held or for the
// Alt key itself) and kMsgKeyUp, with the key code (1 to 255) in wparam and
// keyLParam(code) in lparam.
bool pressKey(int keyCode);
bool releaseKey(int keyCode);

// kMsgSetCursor, then kMsgMouseMove at the client position.
bool moveMouse(int x, int y);

// The window's client area becomes width x height (each at least 1); posts kMsgSize.
bool resize(int width, int height);

// kMsgDeviceChange with kDeviceArrival or kDeviceNodesChanged.
bool deviceChange(uintptr_t kind);

// The desktop: 1280 x 720 at 60 Hz, and the modes 640 x 480 to 1920 x 1080 at
// 60, 75 and 100 Hz, until a test sets others (kept until the next reset).
void setDesktopMode(const DisplayMode& mode);
void setDisplayModes(const std::vector<DisplayMode>& modes);

// What the program did with the cursors.
struct CursorRecord {
    bool visible = true;
    int x = 0;
    int y = 0;
    bool deviceVisible = true;
    int deviceX = 0;
    int deviceY = 0;
    int calls = 0;  // every cursor call counts
};
CursorRecord cursor();

// Registration and creation that fail on demand, in either backend.
void failRegistration(bool fail);
void failCreation(bool fail);

}  // namespace plat::ui::headless
