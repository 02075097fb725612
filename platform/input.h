// Input devices. Two families:
//
// - Devices found by enumeration (the keyboard, the mouse and game controllers
//   that are not pads), created by instance, set up (cooperative level, data
//   format, axis ranges and mode), acquired, polled and read as fixed records.
// - Pads of users 0 to 3: state, capabilities and the two vibration motors,
//   addressed by user number. A game controller is either a pad or an
//   enumerated game controller, never both.
//
// Two backends stand behind them, following the window module's: SDL (pads
// are the devices SDL knows as game controllers, the other joysticks are game
// controllers here) and headless (devices and input that tests inject, see
// platform/input_headless.h). In both the keyboard and the mouse follow the
// events the window module pumps (or the headless injection), and losing the
// window's focus releases every key and mouse button.
//
// Threads: devices, pads and the layout query belong to the main thread.
#pragma once

#include "platform/com.h"

#include <cstddef>
#include <cstdint>

namespace plat::ui {
struct Window;
}

namespace plat::input {

using Result = com::Result;
constexpr Result kOk = 0;
constexpr Result kNoEffect = 1;  // nothing to do: already (un)acquired, a device never polled
constexpr Result kInvalidParam = com::kInvalidArg;
constexpr Result kNotAcquired = int32_t(0x8A1E0001u);
constexpr Result kInputLost = int32_t(0x8A1E0002u);  // a foreground device lost its window's focus
constexpr Result kAcquired = int32_t(0x8A1E0003u);   // a setting that cannot change while acquired
constexpr Result kDeviceNotFound = int32_t(0x8A1E0004u);  // no attached device of that instance
constexpr Result kNotForeground = int32_t(0x8A1E0005u);   // the device's window is not active
constexpr Result kObjectNotFound = int32_t(0x8A1E0006u);  // no axis at that place of the record
constexpr Result kUnplugged = int32_t(0x8A1E0007u);       // the device was removed

inline bool succeeded(Result r) { return r >= 0; }

// ---------------------------------------------------------------------------
// Records read by getState

constexpr uint8_t kKeyDown = 0x80;

// One byte per key code (1 to 237, see platform/backend/sdl/keycodes.h).
struct KeyboardState {
    uint8_t keys[256];
};
static_assert(sizeof(KeyboardState) == 256);

constexpr int32_t kWheelNotch = 120;

// Mouse: in absolute mode x, y and the wheel are counters that accumulate the
// movement (wrapping at 32 bits); in relative mode they are the movement since
// the previous read. Button bytes hold kKeyDown while held.
struct MouseState {
    int32_t x;
    int32_t y;
    int32_t wheel;
    uint8_t buttons[8];
};
static_assert(sizeof(MouseState) == 20);
static_assert(offsetof(MouseState, wheel) == 8 && offsetof(MouseState, buttons) == 12);

// Hat positions are hundredths of a degree clockwise from up (0 to 35999);
// kHatCentred when the hat is at rest or absent.
constexpr int32_t kHatCentred = -1;

// Game controller. The 32 axis positions, in order: x, y, z, the three
// rotations, the two sliders, then the same eight for velocity, acceleration
// and force. A controller with n axes fills the first n positions; the others
// read 0. Buttons beyond the controller's count read 0, hats beyond it centred.
struct JoystickState {
    int32_t x, y, z;
    int32_t rx, ry, rz;
    int32_t sliders[2];
    int32_t hats[4];
    uint8_t buttons[128];
    int32_t vx, vy, vz;
    int32_t vrx, vry, vrz;
    int32_t velocitySliders[2];
    int32_t ax, ay, az;
    int32_t arx, ary, arz;
    int32_t accelerationSliders[2];
    int32_t fx, fy, fz;
    int32_t frx, fry, frz;
    int32_t forceSliders[2];
};
static_assert(sizeof(JoystickState) == 272);
static_assert(offsetof(JoystickState, sliders) == 24 && offsetof(JoystickState, hats) == 32);
static_assert(offsetof(JoystickState, buttons) == 48 && offsetof(JoystickState, vx) == 176);
static_assert(offsetof(JoystickState, ax) == 208 && offsetof(JoystickState, fx) == 240);
static_assert(offsetof(JoystickState, forceSliders) == 264);

constexpr int kJoystickAxes = 32;
constexpr int kJoystickButtons = 128;
constexpr int kJoystickHats = 4;

// Byte offset in JoystickState of axis position 0 to 31; -1 for others.
int joystickAxisOffset(int axis);
// The value at axis position 0 to 31; 0 for others.
int32_t joystickAxis(const JoystickState& state, int axis);

// ---------------------------------------------------------------------------
// Enumeration

enum class DeviceClass : uint32_t { All, Keyboard, Pointer, GameController };
enum class DeviceKind : uint32_t { Keyboard = 1, Mouse, Joystick };

constexpr size_t kDeviceNameSize = 64;  // at most 63 characters and the terminator

// Product id: for game controllers vendor + 65536 x product in the first 32
// bits and zeros after; the keyboard and the mouse carry their instance.
struct DeviceInstance {
    com::Guid instance;
    com::Guid product;
    DeviceKind kind;
    char productName[kDeviceNameSize];
};

// The keyboard and the mouse; they can be created whether attached or not
// (their capabilities say which).
constexpr com::Guid kSystemKeyboard = {
    0x7B5E1C01, 0x2A44, 0x4E11, {0x9B, 0x1F, 0x4C, 0x6A, 0x00, 0x00, 0x00, 0x01}};
constexpr com::Guid kSystemMouse = {
    0x7B5E1C01, 0x2A44, 0x4E11, {0x9B, 0x1F, 0x4C, 0x6A, 0x00, 0x00, 0x00, 0x02}};

// Called for each attached device; answer true to go on, false to stop.
using EnumCallback = bool (*)(const DeviceInstance& device, void* context);

// ---------------------------------------------------------------------------
// Devices

// Cooperative flags: one of exclusive and non-exclusive, one of foreground and
// background, and optionally no-Windows-key (the keyboard record then never
// shows the two Windows keys, 0xDB and 0xDC). A foreground device reads only
// while its window is active; an exclusive and foreground mouse puts the
// pointer in relative mode (hidden, unbounded) while acquired and active.
// Foreground or exclusive levels need a window.
constexpr uint32_t kCoopExclusive = 0x1;
constexpr uint32_t kCoopNonExclusive = 0x2;
constexpr uint32_t kCoopForeground = 0x4;
constexpr uint32_t kCoopBackground = 0x8;
constexpr uint32_t kCoopNoWindowsKey = 0x10;

// The record getState fills; each device takes only its own.
enum class DataFormat : uint32_t { Keyboard = 1, Mouse, Joystick };

enum class AxisMode : uint32_t { Relative, Absolute };

constexpr uint32_t kCapsAttached = 0x1;

struct DeviceCaps {
    uint32_t flags = 0;  // kCapsAttached
    DeviceKind kind = DeviceKind::Keyboard;
    uint32_t axes = 0;
    uint32_t buttons = 0;  // keys for the keyboard
    uint32_t hats = 0;
};

// A created device. Settings change only while it is not acquired (else
// kAcquired); reads need a data format and an acquired device.
class Device : public com::Object {
public:
    // Default: non-exclusive, background, no window.
    virtual Result setCooperativeLevel(ui::Window* window, uint32_t flags) = 0;
    virtual Result setDataFormat(DataFormat format) = 0;
    // The range a game controller's axis is scaled to (the controller's own is
    // -32768 to 32767, the default), addressed by the axis's byte offset in
    // JoystickState; min below max. Allowed while acquired.
    virtual Result setRange(uint32_t axisOffset, int32_t min, int32_t max) = 0;
    // The mouse's counters (relative by default); other devices keep it unused.
    virtual Result setAxisMode(AxisMode mode) = 0;
    // Kept; this layer has no buffered reading.
    virtual Result setBufferSize(uint32_t entries) = 0;
    virtual Result getCaps(DeviceCaps* caps) = 0;
    // kNotForeground for a foreground device whose window is not active;
    // kUnplugged for a device that is not (or no longer) attached.
    virtual Result acquire() = 0;
    virtual Result unacquire() = 0;
    // kNoEffect for the keyboard and the mouse; kUnplugged once a game
    // controller is removed; kInputLost when a foreground device's window
    // lost the focus (the device is then no longer acquired).
    virtual Result poll() = 0;
    // Fills the record of the data format; `size` must be its size.
    virtual Result getState(uint32_t size, void* bytes) = 0;
};

class Input : public com::Object {
public:
    // Keyboards, then pointers, then game controllers (in the order they
    // came), each attached device of the class once.
    virtual Result enumDevices(DeviceClass cls, EnumCallback callback, void* context) = 0;
    // kDeviceNotFound for an instance that is not attached (any more).
    virtual Result createDevice(const com::Guid& instance, Device** out) = 0;
};

// A new input object with one reference.
Result createInput(Input** out);

// ---------------------------------------------------------------------------
// Pads

constexpr uint32_t kPadUsers = 4;

// Results of the pad calls.
constexpr uint32_t kPadSuccess = 0;
constexpr uint32_t kPadBadArguments = 160;
constexpr uint32_t kPadNotConnected = 1167;

// Buttons.
constexpr uint16_t kPadDpadUp = 0x0001;
constexpr uint16_t kPadDpadDown = 0x0002;
constexpr uint16_t kPadDpadLeft = 0x0004;
constexpr uint16_t kPadDpadRight = 0x0008;
constexpr uint16_t kPadStart = 0x0010;
constexpr uint16_t kPadBack = 0x0020;
constexpr uint16_t kPadLeftThumb = 0x0040;
constexpr uint16_t kPadRightThumb = 0x0080;
constexpr uint16_t kPadLeftShoulder = 0x0100;
constexpr uint16_t kPadRightShoulder = 0x0200;
constexpr uint16_t kPadA = 0x1000;
constexpr uint16_t kPadB = 0x2000;
constexpr uint16_t kPadX = 0x4000;
constexpr uint16_t kPadY = 0x8000;

// Sticks: -32768 to 32767, y positive up. Triggers 0 to 255.
struct PadState {
    uint16_t buttons = 0;
    uint8_t leftTrigger = 0;
    uint8_t rightTrigger = 0;
    int16_t thumbLX = 0;
    int16_t thumbLY = 0;
    int16_t thumbRX = 0;
    int16_t thumbRY = 0;
};

constexpr uint32_t kPadFlagGamepad = 0x1;  // padGetCaps: gamepads only (every pad is one)
constexpr uint8_t kPadTypeGamepad = 1;
constexpr uint8_t kPadSubtypeGamepad = 1;

// The motor maxima are 65535 for a pad that rumbles, 0 for one that does not.
struct PadCaps {
    uint8_t type = kPadTypeGamepad;
    uint8_t subType = kPadSubtypeGamepad;
    uint16_t flags = 0;
    uint16_t lowMotorMax = 65535;
    uint16_t highMotorMax = 65535;
};

// kPadNotConnected for a user without a pad (the record is then cleared),
// kPadBadArguments for users above 3 or a null record.
uint32_t padGetState(uint32_t user, PadState* state);
uint32_t padGetCaps(uint32_t user, uint32_t flags, PadCaps* caps);
// Motor speeds, 0 to 65535 (values outside are clamped); low is the
// low-frequency (heavy) motor. They run until changed; 0 and 0 stop them.
uint32_t padSetMotors(uint32_t user, int low, int high);

// ---------------------------------------------------------------------------
// Keyboard layout

// The keyboard layout as a layout id: low 16 bits the language, high 16 bits
// the layout (0x04090409 United States, 0x08090809 United Kingdom,
// 0x040C040C French, 0x04070407 German).
uint32_t keyboardLayoutId();

// ---------------------------------------------------------------------------
// Tests

// Forgets the keyboard and mouse state, the headless devices and settings and
// the motor record, stops the backend, and fixes the backend the next use
// starts: "sdl", "headless", or null to follow the window module's backend.
// Devices still held read as removed.
void resetInputForTests(const char* backend = "headless");

// "sdl" or "headless" once started, "" before.
const char* inputBackendName();

}  // namespace plat::input
