// The headless input backend's controls: tests (and runs without a display)
// attach and remove pads and game controllers, set what they report, press
// keys and move the mouse, and read the motor calls the program made.
//
// Device calls answer false (or 0) unless the input backend is headless. The
// keyboard and mouse calls feed the same state the window's events feed, in
// either backend; they post no window messages.
#pragma once

#include "platform/input.h"

#include <vector>

namespace plat::input::headless {

// The keyboard and the mouse (3 axes, 5 buttons) are attached until a test
// detaches them; a detached one is not enumerated and cannot be acquired.
bool setKeyboardAttached(bool attached);
bool setMouseAttached(bool attached);

// A pad for a free user 0 to 3. False when the user is taken or out of range.
bool attachPad(uint32_t user, const PadCaps& caps = PadCaps());
bool setPadState(uint32_t user, const PadState& state);
bool detachPad(uint32_t user);

// A game controller. The name is cut to 63 characters; the counts are held to
// 0..32 axes, 0..128 buttons and 0..4 hats. Answers the controller's number
// (1 or more), 0 when the backend is not headless.
int attachJoystick(const char* name, uint16_t vendor, uint16_t product, int axes, int buttons,
                   int hats);
// What the controller reports, in its own range (-32768 to 32767): values are
// clamped to it, positions beyond its counts are cleared, non-zero button
// bytes read kKeyDown, a hat outside 0 to 35999 reads centred.
bool setJoystickState(int joystick, const JoystickState& state);
bool detachJoystick(int joystick);

// Key codes 1 to 255.
bool keyDown(int keyCode);
bool keyUp(int keyCode);
// Mouse movement in counts, the wheel in notches (kWheelNotch each, positive
// away from the user), buttons 0 to 7 (left, right, middle, then the others).
void mouseMove(int dx, int dy);
void mouseWheel(int notches);
bool mouseButton(int button, bool down);

// The layout id keyboardLayoutId() answers: $QO_KEYBOARD_LAYOUT (hexadecimal)
// when set, else 0x04090409, until a test sets one.
bool setKeyboardLayout(uint32_t layoutId);

// Every motor call (the latest 256): the user, the speeds as given and the result.
struct MotorCall {
    uint32_t user = 0;
    int low = 0;
    int high = 0;
    uint32_t result = 0;
};
std::vector<MotorCall> motorCalls();

// Whether the mouse pointer is in relative mode.
bool relativeMouse();

}  // namespace plat::input::headless
