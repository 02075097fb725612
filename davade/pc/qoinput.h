// The input devices and the controller manager.
//
// Every input device is offered as a virtual pad: four stick bytes (128 at
// rest), four pressure bytes and 32 button bits. There are 14 device slots:
// 0-3 the pads of users 0 to 3, 4-9 other game controllers in the order they
// were found, 10-13 the keyboard four times (10 and 12 with the mouse). Each
// slot assigns each of the game's virtual controls (up to 32) a physical
// source; each frame the manager reads every slot once and builds its pad.
//
// QoInputDevices holds the input object, the keyboard and the mouse with
// their double-buffered states; the manager (allocated by QoInputInit, freed
// by QoInputRelease) holds the slots, the mouse handling, menu mode and the
// capture of a device's first input. Everything runs on the main thread.
#pragma once

#include "davade/pc/qopadmapping.h"
#include "platform/com.h"
#include "platform/input.h"

#include <cstdint>

namespace plat::ui {
struct Window;
}

constexpr int32_t kQoInputSlots = 14;
constexpr int32_t kQoInputPadSlots = 10;           // slots that are not keyboard slots
constexpr int32_t kQoInputFirstDInputSlot = 4;     // 4 to 9
constexpr int32_t kQoInputFirstKeyboardSlot = 10;  // 10 to 13
constexpr int32_t kQoInputControls = 32;
constexpr int32_t kQoInputAxes = 32;
constexpr int32_t kQoInputButtons = 132;  // 0-127 buttons, 128-131 hat up, right, down, left
constexpr int32_t kQoInputAllSlots = (1 << kQoInputSlots) - 1;

// Slot kinds: XInput pads refine nothing (every pad the platform reports is a
// gamepad); keyboard slots take kind 1 while the keyboard is there.
enum : int32_t {
    kQoInputKindNone = 0,
    kQoInputKindKeyboard = 1,
    kQoInputKindDInput = 5,
    kQoInputKindXInput = 6,
};

// Assignment kinds.
enum : uint8_t {
    kQoInputNotSet = 0,
    kQoInputPadDigital = 1,
    kQoInputPadAnaloguePos = 2,
    kQoInputPadAnalogueNeg = 3,
    kQoInputMouseDigital = 4,
    kQoInputMouseMovePos = 5,
    kQoInputMouseMoveNeg = 6,
    kQoInputKeyDigital = 7,
};

// Virtual control types.
enum : uint8_t {
    kQoControlEmpty = 0,
    kQoControlNegative = 1,
    kQoControlPositive = 2,
    kQoControlPressure = 3,
};

constexpr uint32_t kQoXInputProductId = 0x028E045E;
extern const char kQoXInputPadName[];  // "XBOX 360 Controller for Windows"

// Blocking flags of QoInputDevices.
constexpr uint8_t kQoInputBlockMouse = 0x1;
constexpr uint8_t kQoInputBlockKeyboard = 0x2;
constexpr uint8_t kQoInputBlockAll = 0x4;  // every slot reads neutral

// One device's raw state: axes -32768..32767 and button bytes (non-zero held).
struct QoInputRawState {
    int16_t axis[kQoInputAxes];
    uint8_t button[kQoInputButtons];
};

struct QoInputAssignment {
    uint8_t kind;
    int16_t index;
};

struct QoInputAnalogue {
    int16_t value;
    int16_t spare;  // only ever cleared
};

struct QoInputPadOutput {
    uint8_t stick[4];
    uint8_t pressure[4];
    uint32_t buttons;
};

// One device slot.
struct QoInputDeviceSlot {
    int32_t kind;
    plat::input::Device* device;  // keyboard slots share the keyboard device
    plat::com::Guid product;      // XInput pads: kQoXInputProductId and zeros
    int16_t buttons;              // keys for keyboard slots
    uint8_t axes;
    uint8_t hats;
    uint8_t padValue;
    uint8_t keyboardValue;  // slot 10: the mouse sensitivity step, 1 to 10
    int32_t motorLowGain;
    uint16_t motorHighGain;
    uint8_t keyboardEnabled;
    uint8_t backHeld;
    uint8_t isNew;
    uint8_t everMapped;
    uint8_t mapped;
    uint8_t capsRead;
    uint8_t seen;
    char name[64];
    QoInputAssignment assign[kQoInputControls];
    QoInputAnalogue analogue[kQoInputControls];
    QoInputPadOutput output;
};

// A virtual control: accumulators 0-3 are the left x, left y, right x and
// right y sticks, 4-7 the pressures; -1 none. Bit 0-31, -1 none.
struct QoVirtualControl {
    uint8_t type;
    int8_t accumulator;
    int8_t bit;
    int16_t spare;
};

// The first input a slot showed: digital (a button or key), mouse button and
// analogue (an axis or mouse movement) sources.
struct QoInputCapture {
    uint8_t digitalKind;
    uint8_t mouseKind;
    uint8_t analogueKind;
    int16_t digitalIndex;
    int16_t mouseIndex;
    int16_t analogueIndex;
};

struct QoInputDevices {
    int32_t controllerCount;  // game controllers made by the last enumeration
    plat::input::Input* input;
    plat::input::Device* mouse;
    plat::input::Device* keyboard;
    plat::ui::Window* window;
    uint8_t keyboardPolled;  // this frame
    int32_t keyCount;        // 256 once the keyboard is found
    int32_t mouseAxes;       // from the mouse's capabilities, 0 without a mouse
    int32_t mouseButtons;
    uint8_t mouseExclusive;  // 1 at start
    uint8_t mouseEnabled;    // 1 at start
    uint8_t keyState[2][256];
    int32_t keyCurrent;
    plat::input::MouseState mouseState[2];
    int32_t mouseCurrent;
    uint8_t newestKey;        // 0 none
    float keyRepeatTimer;     // seconds to the newest key's next repeat
    int32_t keySuppression;   // frames left without keys
    uint8_t typedKey;         // the newest key when it was pressed or repeated this frame
    uint8_t blocking;         // kQoInputBlock*
    float removalTimer;       // seconds to the removal check, 0 stopped
    int32_t firstDInputSlot;  // -1 none

    // Switches the mouse between exclusive (cooperative level 5) and shared
    // (6) foreground use, re-acquiring it; returns the old value.
    static int32_t SetMouseExclusive(int32_t exclusive);
    // The frame's keyboard poll; returns the current 256 key bytes (cleared
    // while blocked, without a keyboard or during the key suppression).
    static const uint8_t* ReadKeyboard();
    // The frame's mouse poll; null when the mouse is blocked, disabled,
    // absent or cannot be read.
    static const plat::input::MouseState* ReadMouseState();
};
extern QoInputDevices g_qoInputDevices;

// The game's hooks: called at each manager reset, and asked which controls a
// slot must have assigned (kept across resets).
using QoInputResetHook = void (*)();
using QoInputControlFilter = int (*)(int32_t slot, int32_t control);

class QoControllerManager {
public:
    uint8_t status[2];
    int32_t unusedWord;  // -1 at reset
    uint32_t readMask;
    uint32_t captureArmedMask;
    uint32_t captureRequestMask;
    uint32_t capturedMask;
    uint8_t keyboardRead;
    uint8_t mouseRead;
    uint8_t escapeReserved;
    uint8_t excludedKeys[16];  // the key-conflict check's keys; 0 ends the list
    QoInputDeviceSlot slots[kQoInputSlots];

    // Mouse.
    int16_t mouseCurrent[3];  // x, y, wheel: the low 16 bits of the counters
    int16_t mousePrevious[3];
    float mouseAccum[3];
    float mouseDelta[3];
    float mouseSmoothed[3];
    float pointer[2];  // 0 to 1
    uint8_t mouseButtonBytes[16];
    uint32_t mouseHeld;
    uint32_t mousePressed;
    int32_t mouseAxisMode[3];  // 0 delta, 1 accumulated, 2 accumulated and re-centred
    float mouseStill[3];       // seconds without movement, mode 2
    int32_t steerTarget;       // 16-bit angles of the mouse steering
    int32_t steerAngle;
    float steerSpeed;

    uint8_t holdOff[kQoInputSlots];
    int32_t fixedMenuNamesOff;
    QoInputAssignment playerAssign[4][kQoInputControls];
    int32_t playerDevice[4];
    int32_t deadzone;
    int32_t captureThreshold;
    float rampTime;
    uint8_t firstKeyboardCapture;  // slot id, 0 none
    QoInputCapture previousCapture[kQoInputSlots];
    QoInputCapture capture[kQoInputSlots];
    int32_t mappingVariant;
    int32_t keyboardPair;
    uint8_t mouseFirstRead;
    QoInputRawState scratch;
    uint8_t menuMode;
    uint8_t menuSpare;
    int32_t controlCount;
    int32_t extra[2];
    QoVirtualControl controls[kQoInputControls];
    const uint8_t* keys;  // the current keyboard state, null before the first poll
    // The custom mapping tables: A is stored in the per-user folder, B only
    // searched. An entry with an empty name and product id 0 is free.
    QoPadMapping customA[kQoPadMappingCustomCount];
    QoPadMapping customB[kQoPadMappingCustomCount];
    // The controls the conflict checks consider, ended by a negative value;
    // a negative first entry means all 32.
    int8_t controlList[kQoInputControls + 1];

    void Reset();
    // Applies the record (null: none) to the slot's assignments, or with the
    // player switch to the player's table (the slot becoming the player's
    // device): see davade/pc/qopadmapping.cpp.
    void ApplyMapping(const QoPadMapping* record, int32_t slot, int32_t playerSwitch,
                      int32_t player);
    // Builds a record from the slot's (or the player's) assignments.
    void BuildMapping(int32_t slot, QoPadMapping* out, int32_t playerSwitch, int32_t player,
                      int32_t variant);
    // One slot's read for the frame; writes its pad and returns 1 when the
    // state was read in this call.
    int UpdateDevice(int32_t slot, QoInputPadOutput* out);
    int ReadDeviceState(int32_t slot);
    int ProcessDevice(int32_t slot, QoInputPadOutput* out, int stateValid,
                      const QoInputRawState* state, const uint8_t* keys);
    int ReadMouse();
    void MenuKeys(int32_t slot, uint32_t* buttons);
    void MouseSteer(QoInputPadOutput* out);
    void CaptureInput(int32_t slot);
    void PrepareKeyboardSlots(int keyboardFound);
};
// Null until QoInputInit and after QoInputRelease.
extern QoControllerManager* g_qoControllerManager;

// ---------------------------------------------------------------------------
// Devices

// Creates the input object and the mouse, the manager (reset), enumerates
// keyboards, pointers and game controllers, and arms the first rescan.
// Returns 1, 0 when the input object cannot be made (nothing is read then).
int QoInputInit(plat::ui::Window* window, void* instance);
// Enumeration callback: fills the slot of an attached device.
bool QoInputEnumCallback(const plat::input::DeviceInstance& device, void* context);
// Reads the pads' capabilities, drops every game controller and the keyboard
// and enumerates again.
void QoInputRescan();
// Releases devices of slots 4-9 not seen since the previous check.
void QoInputRemovalCheck();
// Releases everything and frees the manager.
void QoInputRelease();

// Whether a device of that product is an XInput pad, asked of the system's
// management objects; no when they are not available.
int QoInputIsXInputDevice(const plat::com::Guid& product);
// A device id of the management objects names an XInput pad when it holds
// "IG_"; its vendor and product follow "VID_" and "PID_" (up to 4 hexadecimal
// digits; a present field that does not read is 0). Writes vendor + 65536 x
// product and returns 1 for such an id, else 0.
int QoInputXInputIdOf(const char16_t* deviceId, uint32_t* productId);

// Squares a round stick's range: scales (x, y) so that the stick's circle
// fills the square, clamped to -32767..32767.
void QoInputSquareStick(int16_t* x, int16_t* y);
void QoInputSetAxisRanges(plat::input::Device* device);

// ---------------------------------------------------------------------------
// Frame

// The frame start: captures move to the previous frame, hold-offs count down,
// the per-frame switches clear, capture arms as requested.
void QoInputBeginFrame();
// The inactive-window wait's mouse steps: out of exclusive mode (returns
// whether it was in it), and back.
int32_t QoInputMouseExclusiveRelease();
void QoInputMouseExclusiveSet(int32_t exclusive);
// One slot's virtual pad (see QoControllerManager::UpdateDevice); 0 without a
// manager or for a slot outside 0-13.
int QoInputReadDevice(int32_t slot, uint8_t* stickX, uint8_t* stickY, uint8_t* rightX,
                      uint8_t* rightY, uint8_t* pressure1, uint8_t* pressure2, uint8_t* pressure3,
                      uint8_t* pressure4, uint32_t* buttons, uint8_t* extraByte, int32_t* extraInt);
// The first slot not skipped whose previous-frame capture has a source the
// flags ask for (1 pad axis, 2 pad button, 4 mouse movement, 8 mouse button,
// 0x10 key); -1 when none. Arms capture on every slot from the next frame.
int32_t QoInputFindActiveDevice(uint32_t skipMask, uint32_t flags, int32_t* kind, int32_t* index,
                                int32_t respectHoldOff);

// ---------------------------------------------------------------------------
// Settings and accessors

void QoInputSetStickParams(float deadzoneFraction, int32_t captureThreshold, float rampTime);
void QoInputSetMenuMode(int32_t on);
void QoInputSetMouseAxisModes(int32_t x, int32_t y, int32_t wheel);
void QoInputSetMouseSensitivity(int32_t step);
int32_t QoInputGetMouseSensitivity();
void QoInputArmHoldOff(int32_t slot);

float QoInputMouseDeltaX();
float QoInputMouseDeltaY();
float QoInputMouseDeltaWheel();
float QoInputMouseAccumX();
float QoInputMouseAccumY();
float QoInputMouseAccumWheel();
void QoInputMouseAccumReset();
float QoInputMouseSmoothed(int32_t axis);
float QoInputMousePointerX();
float QoInputMousePointerY();
uint32_t QoInputMouseHeld();
uint32_t QoInputMousePressed();
int QoInputMouseButtonHeld(int32_t button);     // buttons 0-3
int QoInputMouseButtonPressed(int32_t button);  // buttons 0-3
int QoInputMousePresent();
int QoInputKeyboardPresent();
void QoInputMouseCaps(int32_t* axes, int32_t* buttons);
void QoInputSetMouseEnabled(int32_t on);
int QoInputDevicePresent(int32_t slot);
const char* QoInputDeviceName(int32_t slot);
void QoInputDeviceCaps(int32_t slot, int32_t* buttons, int32_t* axes, int32_t* hats);
int32_t QoInputGetPadValue(int32_t slot);
void QoInputSetPadValue(int32_t slot, int32_t value);
void QoInputSetKeyboardSlotEnabled(int32_t slot, int32_t on);
void QoInputDisableKeyboardSlot(int32_t slot);
int QoInputKeyPressed(int32_t key);
void QoInputSetBlocking(int32_t mode);  // 0 none, 3 mouse and keyboard, 7 everything
void QoInputSetEscapeReserved(int32_t on);
int32_t QoInputGetEscapeReserved();
void QoInputSetFixedMenuNamesOff(int32_t off);
int32_t QoInputGetFixedMenuNamesOff();
// Puts the pad selection back: the prompt player, the first game-controller
// slot and the keyboard pair become -1 and the mapping variant 0; unless
// keepRecords is set, every device slot's capture records (this frame's and
// the previous frame's) are cleared. Without a controller manager only the
// prompt player and the first game-controller slot change.
void QoPadStateReset(int32_t keepRecords);
void QoInputSetKeyboardPair(int32_t pair);
int32_t QoInputGetKeyboardPair();
int32_t QoInputKeyboardSlotForPlayer(int32_t slot, int32_t player);
int QoInputAnyXInputBack();
int QoInputSlotIsMouseKeyboard(int32_t slot);  // slot 10
int QoInputSlotIsKeyboard(int32_t slot);       // 10-13
int QoInputSlotIsPad(int32_t slot);            // below 10
int QoInputSlotIsXInput(int32_t slot);         // below 4
int32_t QoInputSlotCount();                    // 14
int32_t QoInputPadSlotCount();                 // 10
int32_t QoInputConstant20();
void QoInputSetResetHook(QoInputResetHook hook);
QoInputResetHook QoInputGetResetHook();
void QoInputSetControlFilter(QoInputControlFilter filter);
QoInputControlFilter QoInputGetControlFilter();

// The devices' record and the manager back to their start (the manager freed,
// devices released), with the prompt player and the key names.
void QoInputResetForTests();
