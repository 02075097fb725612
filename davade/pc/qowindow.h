// The game window: its class, its creation from the PC settings, its window
// procedure and the values the procedure keeps up to date (focus, place and
// size, mouse position, keys), and the message pump.
//
// The window, its procedure and the pump belong to the main thread. A close
// request (the close box, Alt+F4, or SIGINT and SIGTERM, which post one) comes
// as the close message, which shuts the engine down and ends the process.
#pragma once

#include <cstdint>

#include "platform/ui_window.h"

// The window class as the engine registers it (class "OrbiskWindow").
struct QoWindowClassRecord {
    uint32_t size;   // 48
    uint32_t style;  // 3: redraw on horizontal and vertical size changes
    plat::ui::WindowProc procedure;
    int32_t classExtra;
    int32_t windowExtra;
    void* instance;
    plat::ui::Icon icon;
    int32_t cursor;      // kQoArrowCursor
    int32_t background;  // 6: the window colour
    const char* menuName;
    const char* className;
    plat::ui::Icon smallIcon;
};

constexpr int32_t kQoArrowCursor = 32512;

// The engine's window values.
extern plat::ui::Window* QoAppWindow;  // null until a window is created or adopted
extern void* QoAppInstance;
extern int32_t QoWindowActive;  // 1 while the window has the focus
extern int32_t QoWindowX;       // the window's place
extern int32_t QoWindowY;
extern int32_t QoClientWidth;  // the client area's size
extern int32_t QoClientHeight;
extern float QoMouseX;  // the mouse in the client area, 0 to 1
extern float QoMouseY;
extern plat::ui::Message QoPumpMessage;  // the pump's message record

// Registers the class, creates the window (placed and sized from the PC
// settings: WindowLeft and WindowTop, a negative one centring the window on
// the display, and WindowWidth by WindowHeight), adopts it and shows it.
// Returns the adoption's result; 0 after telling the user, in a box, that the
// class or the window could not be made.
int QoCreateAppWindow(void* instance, int32_t showCommand, int32_t iconId);

// The engine takes a window as its game window: 1 when it is a window of
// ours that still exists (it is then to be shown), 0 otherwise.
int QoAdoptWindow(plat::ui::Window* window, int32_t showCommand);

// Destroys the game window, when there is one.
void QoDestroyAppWindow();

// The window procedure. Message hooks (davade/qocore/qomsghook.h) see each
// message first.
intptr_t QoWndProc(plat::ui::Window* window, uint32_t message, uintptr_t wparam, intptr_t lparam);

// The key code of a key message: the scan code of lparam (bits 16 to 23) with
// bit 7 set for an extended key (bit 24).
int32_t QoKeyCodeOfLParam(intptr_t lparam);

// The window class record.
QoWindowClassRecord* QoGetWindowClass();

// No window, every value back to its start.
void QoWindowResetForTests();
