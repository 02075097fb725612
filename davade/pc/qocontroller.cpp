// The controller manager: each slot's raw state turned into a virtual pad
// once a frame, the mouse, menu mode, the capture of a device's first input
// and the accessors of the front end and the game.
#include "davade/pc/qoinput.h"

#include "davade/pc/pcsettings.h"
#include "davade/pc/qoframetime.h"
#include "davade/pc/qoinputrescan.h"
#include "davade/pc/qoinputseams.h"
#include "davade/pc/qopad.h"
#include "davade/pc/qopadrumble.h"
#include "davade/pc/qowindow.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qocore/qosettingswords.h"
#include "davade/qomath/qoangle.h"
#include "davade/qomath/qovec.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Reset copies this to the manager and QoInputSetStickParams can replace it. The tests against it
// are strict, so 8191 is still at rest and 8192 counts as pressed.
constexpr int32_t kCtrlDeadzone = 8191;
constexpr int32_t kCtrlCaptureThreshold = 32;
// Time a digital source takes to ramp from rest to full, in the unit of QoFrameTime. Zero means at
// once.
constexpr float kCtrlRampTime = 0.1f;
constexpr uint8_t kCtrlHoldOffFrames = 5;
constexpr int32_t kCtrlSuppressFrames = 6;
// Half the axis range. A stick must pass it to be captured, so that a slight lean is not taken for
// a choice.
constexpr int16_t kCtrlCaptureAxis = 16384;

constinit QoInputResetHook g_ctrlResetHook = nullptr;
constinit QoInputControlFilter g_ctrlControlFilter = nullptr;

bool CtrlIsKeyboardSlot(int32_t slot) {
    return slot >= kQoInputFirstKeyboardSlot && slot < kQoInputSlots;
}
// These two keyboard slots also take the mouse, for steering and for capture.
bool CtrlIsMouseSlot(int32_t slot) { return slot == 10 || slot == 12; }
bool CtrlMouseUsable() {
    return g_qoInputDevices.mouseAxes >= 2 && g_qoInputDevices.mouseButtons >= 2;
}

// The sum is made unsigned and cut to 16 bits: it wraps and does not saturate. Opposite full
// values 32767 and -32768 give -1, which is the middle of the stick.
int16_t CtrlWrapAdd(int16_t a, int32_t b) { return int16_t(uint16_t(uint32_t(a) + uint32_t(b))); }

int32_t CtrlClamp16(float v) {
    // The negated comparison is also true for NaN, which must become 0 here because converting it
    // to an integer is undefined.
    if (!(v > -32767.0f))
        return v != v ? 0 : -32767;
    if (v > 32767.0f)
        return 32767;
    return int32_t(v);
}

// The analogue value a source gives a control: kept when it lies in the
// control's direction (positive for types 2 and 3, negative for the others).
int16_t CtrlByDirection(const QoVirtualControl& c, int32_t v) {
    bool positive = c.type == kQoControlPositive || c.type == kQoControlPressure;
    return int16_t((positive ? v > 0 : v < 0) ? v : 0);
}

// Only the kinds are cleared. The indices keep old values and mean nothing while their kind is 0,
// so test the kind first.
void CtrlClearCapture(QoInputCapture& c) { c.digitalKind = c.mouseKind = c.analogueKind = 0; }

bool CtrlCaptureAny(const QoInputCapture& c) {
    return c.digitalKind || c.mouseKind || c.analogueKind;
}

// Mouse mode 1 and 2: the accumulated value beyond a dead band, scaled.
int32_t CtrlAccumValue(float accum) {
    int32_t a = int32_t(accum);
    // The band is lopsided by one, -32 to 31, matching the signed byte range -128 to 127 that is
    // scaled below.
    if (a >= -32 && a <= 31)
        return 0;
    // 32 gives 338, 127 gives 96 * 32512 / 96 = 32512 and -128 gives -32512. Larger input leaves
    // the 16-bit range, so the caller has to clamp the result.
    return a > 31 ? (a - 31) * 32512 / 96 : (a + 32) * 32512 / 96;
}

float CtrlAspect() {
    float aspect = QoDeviceRecord.EffectiveAspectRatio();
    // ReadMouse divides by this, so zero, negative and NaN ratios are replaced.
    return aspect > 0.0f ? aspect : 4.0f / 3.0f;
}

}  // namespace

// ---------------------------------------------------------------------------
// Reset and keyboard slots

void QoControllerManager::Reset() {
    // Wipes the slots, captures and key pointer too, so every non-zero default has to be set after
    // this line.
    std::memset(static_cast<void*>(this), 0, sizeof *this);
    unusedWord = -1;
    for (QoVirtualControl& c : controls)
        c = QoVirtualControl{kQoControlEmpty, -1, -1, 0};
    for (int32_t& d : playerDevice)
        d = -1;
    // Makes the first ReadMouse take its reading as the previous one too, giving a delta of 0
    // instead of a jump.
    mouseFirstRead = 1;
    for (int32_t s = 0; s < kQoInputFirstDInputSlot; ++s)
        slots[s].padValue = 64;
    keyboardPair = -1;
    deadzone = kCtrlDeadzone;
    captureThreshold = kCtrlCaptureThreshold;
    rampTime = kCtrlRampTime;
    controlList[0] = -1;
    QoInputLoadMappings();
    // Runs after the mappings are loaded, because it applies a mapping only to keyboard slots that
    // are not yet marked as mapped.
    PrepareKeyboardSlots(g_qoInputDevices.keyboard != nullptr);
    if (g_ctrlResetHook)
        g_ctrlResetHook();
    QoInputSelectNameTable(g_qoSettingsWords.language);
    QoInputBuildKeyNames();
}

// Keyboard slots 10 to 13 read the keyboard under the product ids 1 to 4 of
// the keyboard mappings; they are enabled, and present while the keyboard is.
void QoControllerManager::PrepareKeyboardSlots(int keyboardFound) {
    for (int32_t s = kQoInputFirstKeyboardSlot; s < kQoInputSlots; ++s) {
        QoInputDeviceSlot& slot = slots[s];
        slot.product = plat::com::Guid{uint32_t(s - kQoInputFirstKeyboardSlot + 1), 0, 0, {}};
        // Clearing first leaves nothing of a longer earlier name behind the copied text and its
        // terminator.
        std::memset(slot.name, 0, sizeof slot.name);
        std::memcpy(slot.name, "Keyboard", sizeof "Keyboard");
        slot.keyboardEnabled = 1;
        // Without a keyboard, kind and device are left as they were. This call does not mark a
        // slot absent by itself.
        if (keyboardFound) {
            slot.kind = kQoInputKindKeyboard;
            slot.device = g_qoInputDevices.keyboard;
        }
        // The flag keeps a mapping the slot already has when this is called again.
        if (!slot.mapped)
            QoInputApplyMappingFor(7, s, -1, 0, 0, 1);
    }
}

// ---------------------------------------------------------------------------
// The frame's read of a slot

int QoControllerManager::UpdateDevice(int32_t slot, QoInputPadOutput* out) {
    // The first call for a slot in a frame reads and converts the device and keeps the pad in
    // s.output; later calls copy that pad. The read's result is returned by the first call only,
    // and later ones return 0 although *out is filled.
    QoInputDeviceSlot& s = slots[slot];
    // Leaves *out untouched, so the caller must have set it to rest beforehand.
    if (CtrlIsKeyboardSlot(slot) && !s.keyboardEnabled)
        return 0;

    QoInputDevices& d = g_qoInputDevices;
    // Shared work done once a frame, by whichever enabled slot is asked first. QoInputBeginFrame
    // clears the flag.
    if (!keyboardRead) {
        keyboardRead = 1;
        QoInputRescanRecord& rescan = QoInputRescanRequest;
        if (rescan.rescansPending > 0) {
            rescan.countdown -= QoFrameTime;
            if (rescan.countdown <= 0.0f) {
                --rescan.rescansPending;
                // Adding the interval keeps the overrun: a countdown of -0.01 with an interval of
                // 1 continues from 0.99, so the pace does not drift.
                rescan.countdown += rescan.interval;
                QoInputRescan();
            }
        }
        // Fires once, in the frame the timer crosses zero; after that this test fails until the
        // timer is set again.
        if (d.removalTimer > 0.0f) {
            d.removalTimer -= QoFrameTime;
            if (d.removalTimer <= 0.0f)
                QoInputRemovalCheck();
        }
        // The pointer is kept for MenuKeys, CaptureInput and QoInputKeyPressed, which all test it
        // for null.
        keys = QoInputDevices::ReadKeyboard();
        QoInputBuildKeyNames();
    }
    // Has to come before any slot is processed, since the conversion, the steering and the menu
    // keys use this frame's mouse deltas and buttons.
    if (!mouseRead) {
        mouseRead = 1;
        ReadMouse();
    }

    int result = 0;
    uint32_t bit = 1u << slot;
    // Converting a slot twice in a frame would advance its ramps and the steering twice.
    if (!(readMask & bit)) {
        readMask |= bit;
        // The raw state is taken from scratch, which all slots share, so capture and conversion
        // must both follow before another slot is read.
        result = ReadDeviceState(slot);
        if ((captureArmedMask & bit) && result)
            CaptureInput(slot);
        // Also runs after a failed read: the pad sources then count as released and their values
        // ramp back to rest.
        ProcessDevice(slot, &s.output, result, &scratch, keys);
        // Uses stick[1] as ProcessDevice left it and then overwrites the left stick, so it must
        // come second.
        if (CtrlIsMouseSlot(slot) && !menuMode)
            MouseSteer(&s.output);
        if (menuMode && result) {
            // One device drives the menu: that of the prompt's player, else player 0's, else
            // player 1's.
            int32_t menuDevice = -1;
            int32_t prompt = QoInputGetPromptDevice();
            if (prompt >= 0)
                menuDevice = QoPadForPlayer(prompt, 0);
            if (menuDevice < 0)
                menuDevice = QoPadForPlayer(0, 0);
            if (menuDevice < 0)
                menuDevice = QoPadForPlayer(1, 0);
            // The game's key buttons have no meaning in a menu. Centring the other keyboard slots
            // keeps one key press from moving the menu through several slots.
            if (CtrlIsKeyboardSlot(slot)) {
                s.output.buttons = 0;
                if (slot != menuDevice)
                    std::memset(s.output.stick, 128, sizeof s.output.stick);
            }
            // The menu device may be a pad; keyboard and mouse menu keys are then added to its own
            // buttons.
            if (slot == menuDevice)
                MenuKeys(slot, &s.output.buttons);
        }
    }

    // Only the caller's copy is neutralised. The device has been read and s.output keeps the real
    // pad. A stick rests at 128 and a pressure at 0.
    if ((d.blocking & kQoInputBlockAll) || !QoWindowActive) {
        std::memset(out->stick, 128, sizeof out->stick);
        std::memset(out->pressure, 0, sizeof out->pressure);
        out->buttons = 0;
    } else {
        *out = s.output;
    }
    return result;
}

// Runs each virtual control through the slot's assignment and collects the results in button bits
// and eight accumulators. Each control's value stays in s.analogue between frames, which is what
// lets a digital source ramp. The raw state is read only when stateValid is set, and keyState may
// be null.
int QoControllerManager::ProcessDevice(int32_t slot, QoInputPadOutput* out, int stateValid,
                                       const QoInputRawState* state, const uint8_t* keyState) {
    QoInputDeviceSlot& s = slots[slot];
    int32_t step;
    if (rampTime == 0.0f || (menuMode && CtrlIsKeyboardSlot(slot)))
        step = 32768;
    else {
        // Held to 1..32768 before the conversion: a frame time that is NaN,
        // negative or huge (a bad replayed recording) must not reach it.
        const float ramp = 32768.0f / rampTime * QoFrameTime;
        // With a ramp time of 0.1 and a frame time of 1/60 the step is 5461, so a held key reaches
        // 32767 on the seventh frame. NaN fails both tests and gives 1.
        step = ramp >= 32768.0f ? 32768 : ramp >= 1.0f ? int32_t(ramp) : 1;
    }

    int16_t accum[8] = {};
    uint32_t bits = 0;
    // Keeps a bad count from running past the arrays.
    int32_t count = std::clamp(controlCount, 0, kQoInputControls);
    for (int32_t i = 0; i < count; ++i) {
        const QoVirtualControl& c = controls[i];
        const QoInputAssignment& a = s.assign[i];
        int16_t& value = s.analogue[i].value;
        int32_t pressed = 0;
        // Stays true unless an analogue source delivers a value below. An unassigned control or an
        // axis without valid state therefore ramps back to 0 instead of stopping where it was.
        bool digital = true;
        int32_t index = a.index;
        if (index >= 0) {
            switch (a.kind) {
                case kQoInputPadDigital:
                    if (stateValid && index < kQoInputButtons)
                        pressed = state->button[index];
                    break;
                case kQoInputPadAnaloguePos:
                case kQoInputPadAnalogueNeg:
                    if (stateValid && index < kQoInputAxes) {
                        int32_t v = state->axis[index];
                        if (a.kind == kQoInputPadAnalogueNeg)
                            v = -v;
                        // Negating -32768 gives 32768, which does not fit the 16-bit value.
                        v = std::min(v, 32767);
                        value = CtrlByDirection(c, v);
                        pressed = std::abs(int32_t(value)) > deadzone;
                        digital = false;
                    }
                    break;
                case kQoInputMouseDigital:
                    if (index < 8)
                        pressed = mouseButtonBytes[index];
                    break;
                case kQoInputMouseMovePos:
                case kQoInputMouseMoveNeg:
                    if (stateValid && index < 3) {
                        bool negate = a.kind == kQoInputMouseMoveNeg;
                        int32_t v;
                        // Mode 0 uses this frame's movement alone: any movement in the assigned
                        // direction counts as pressed, and the value falls to 0 when the mouse
                        // stops. The other modes treat the accumulated position as a held stick.
                        if (mouseAxisMode[index] == 0) {
                            float delta = negate ? -mouseDelta[index] : mouseDelta[index];
                            pressed = delta > 0.0f;
                            v = CtrlClamp16(delta * 8.0f);
                        } else {
                            float& acc = mouseAccum[index];
                            if (mouseAxisMode[index] == 2) {
                                // Mode 2 bounds the position and lets it drift back to the centre
                                // once the mouse has been nearly still for more than 0.5.
                                acc = std::clamp(acc, -256.0f, 256.0f);
                                if (std::fabs(mouseDelta[index]) >= 5.0f)
                                    mouseStill[index] = 0.0f;
                                else
                                    mouseStill[index] += QoFrameTime;
                                if (mouseStill[index] > 0.5f && acc != 0.0f) {
                                    // Inside 128 a step is 1, stopped at 0 so that it cannot swing
                                    // across; outside it is a 128th part, so 256 goes to 254.
                                    if (acc > -128.0f && acc < 128.0f)
                                        acc = acc > 0.0f ? std::max(acc - 1.0f, 0.0f)
                                                         : std::min(acc + 1.0f, 0.0f);
                                    else
                                        acc -= acc / 128.0f;
                                }
                            }
                            v = CtrlAccumValue(negate ? -acc : acc);
                            // An accumulated 256 scales to 225 * 32512 / 96 = 76200, hence the
                            // clamp before the value is stored in 16 bits.
                            v = std::clamp(v, -32767, 32767);
                        }
                        value = CtrlByDirection(c, v);
                        digital = false;
                    }
                    break;
                case kQoInputKeyDigital:
                    // Key 1 is withheld from the controls while it is reserved.
                    if (keyState && index < 256 && !(index == 1 && escapeReserved))
                        pressed = keyState[index];
                    break;
                default:
                    break;
            }
        }

        // The range test lets a control have no button and keeps the shift defined. Several
        // controls may share a bit; one of them is enough to set it.
        if (c.bit >= 0 && c.bit < 32) {
            if (pressed)
                bits |= 1u << c.bit;
            else if (!digital && (value > deadzone || value < -deadzone))
                bits |= 1u << c.bit;
        }
        if (c.accumulator >= 0 && c.accumulator < 8) {
            // Only digital sources ramp; an analogue value was already stored above. The release
            // steps stop at 0 and never cross to the other side.
            if (digital) {
                int32_t v = value;
                if (pressed) {
                    bool positive = c.type == kQoControlPositive || c.type == kQoControlPressure;
                    v = positive ? std::min(v + step, 32767) : std::max(v - step, -32768);
                } else if (v > 0) {
                    v = std::max(v - step, 0);
                } else if (v < 0) {
                    v = std::min(v + step, 0);
                }
                value = int16_t(v);
            }
            // Controls on the same accumulator add up, so a pair for opposite directions cancels
            // out when both are held.
            accum[c.accumulator] = CtrlWrapAdd(accum[c.accumulator], value);
        }
    }

    // Accumulators 0 to 3 are the stick axes and 4 to 7 the pressures. On a stick -32768 gives 0,
    // rest gives 128 and 32767 gives 255; a pressure goes from 0 at rest to 32767 / 128 = 255.
    for (int32_t k = 0; k < 4; ++k) {
        out->stick[k] = uint8_t((int32_t(accum[k]) + 32768) / 256);
        out->pressure[k] = uint8_t(int32_t(accum[k + 4]) / 128);
    }
    out->buttons = bits;
    return 1;
}

// ---------------------------------------------------------------------------
// Mouse

int QoControllerManager::ReadMouse() {
    // Turns the mouse's running counters into this frame's deltas, then updates the accumulated
    // position, the on-screen pointer and the button masks from them.
    if (g_qoInputDevices.blocking & kQoInputBlockMouse)
        return 0;
    const plat::input::MouseState* st = QoInputDevices::ReadMouseState();
    std::memcpy(mousePrevious, mouseCurrent, sizeof mousePrevious);
    // Without a state the buttons and movement are zeroed, so that nothing stays pressed or
    // moving.
    if (!st) {
        std::memset(mouseButtonBytes, 0, sizeof mouseButtonBytes);
        std::memset(mouseDelta, 0, sizeof mouseDelta);
        std::memset(mouseAccum, 0, sizeof mouseAccum);
        std::memcpy(mousePrevious, mouseCurrent, sizeof mousePrevious);
        return 0;
    }
    // The counters are cut to 16 bits through unsigned types, so they may wrap; the delta below
    // allows for that.
    mouseCurrent[0] = int16_t(uint16_t(uint32_t(st->x)));
    mouseCurrent[1] = int16_t(uint16_t(uint32_t(st->y)));
    mouseCurrent[2] = int16_t(uint16_t(uint32_t(st->wheel)));
    if (mouseFirstRead) {
        std::memset(mouseAccum, 0, sizeof mouseAccum);
        std::memcpy(mousePrevious, mouseCurrent, sizeof mousePrevious);
        pointer[0] = pointer[1] = 0.5f;
        mouseFirstRead = 0;
    }
    // Slot 10's keyboardValue is the mouse sensitivity. Its effect is squared: 1 gives a factor of
    // 4, 8 gives 256 and 10 gives 400, while 0 stops x and y altogether.
    float step = float(2 * slots[10].keyboardValue);
    float factor = step * step;
    for (int32_t a = 0; a < 3; ++a) {
        // Undoes a counter wrap by taking the shorter way round: from 32760 to -32766 is -65526,
        // and adding 65536 gives the true 10.
        int32_t delta = int32_t(mouseCurrent[a]) - int32_t(mousePrevious[a]);
        if (delta > 32767)
            delta -= 65536;
        else if (delta < -32768)
            delta += 65536;
        // The wheel is not scaled by the sensitivity.
        mouseDelta[a] = a < 2 ? float(delta) * factor : float(delta);
    }
    // At sensitivity 8 the factor of 256 cancels out and one mouse count adds exactly 1.
    mouseAccum[0] += mouseDelta[0] / 256.0f;
    mouseAccum[1] += mouseDelta[1] / 256.0f;
    mouseAccum[2] += mouseDelta[2];
    // At sensitivity 8, 512 counts cross the screen's height. Dividing x by the aspect ratio makes
    // the same hand movement cover the same distance on screen both ways.
    pointer[0] = std::clamp(pointer[0] + mouseDelta[0] / CtrlAspect() / 131072.0f, 0.0f, 1.0f);
    pointer[1] = std::clamp(pointer[1] + mouseDelta[1] / 131072.0f, 0.0f, 1.0f);

    int32_t count = std::clamp(g_qoInputDevices.mouseButtons, 0, 8);
    // The masks are built before the new bytes are copied in, so they describe the previous read.
    // Swapping the two steps would shift mouseHeld and mousePressed by one read.
    uint32_t held = 0;
    for (int32_t b = 0; b < count; ++b)
        if (mouseButtonBytes[b])
            held |= 1u << b;
    // Only buttons that were up in the last mask, so a held button shows here once.
    mousePressed = held & ~mouseHeld;
    mouseHeld = held;
    // The copy is sized by the source, so this clears any bytes beyond it.
    std::memset(mouseButtonBytes, 0, sizeof mouseButtonBytes);
    std::memcpy(mouseButtonBytes, st->buttons, sizeof st->buttons);
    return 1;
}

// Turns the direction of mouse movement into a stick direction. Movement sets a target angle, the
// current angle and speed ease towards their targets, and both then replace the left stick. Angles
// run 65536 to a full turn, and steerAngle may lie outside one turn.
void QoControllerManager::MouseSteer(QoInputPadOutput* out) {
    float a = mouseDelta[0] * -4.0f;
    float b = mouseDelta[1] * -4.0f;
    // Movement under about 79 units of mouseDelta is too short to give a dependable direction, so
    // the old target stays.
    if (a * a + b * b > 100000.0f) {
        // 10430.378 is 65536 / 2 pi, converting radians to angle units; the 16-bit cut brings the
        // result to 0 to 65535.
        steerTarget = int32_t(uint16_t(int32_t(QoATan2(a, b) * 10430.378f)));
        // Moves the current angle by a whole turn so that the easing goes the short way: target
        // 60000 and angle 1000 become 60000 and 66536, a turn of -6536 instead of 59000.
        if (steerTarget - steerAngle > 0x8000)
            steerAngle += 0x10000;
        else if (steerAngle - steerTarget > 0x8000)
            steerAngle -= 0x10000;
    }
    // The share 1 - 2^(-4t) makes the easing independent of the frame rate: after 0.25 half of the
    // difference is left, however many frames that took.
    float f = 1.0f - 1.0f / QoPowCached(2.0f, 4.0f * QoFrameTime);
    steerAngle += int32_t(float(steerTarget - steerAngle) * f);
    float target;
    if (out->stick[1] > 144) {
        target = 1.0f;
    } else if (out->stick[1] < 112) {
        target = 0.7f;
    } else {
        // Cutting the difference to 16 bits ignores whole turns. With the stick at rest a low
        // speed of 0.3 is kept until the turn is within 100 units, then it falls to 0.
        int32_t remaining = int16_t(uint16_t(uint32_t(steerTarget - steerAngle)));
        target = std::abs(remaining) <= 100 ? 0.0f : 0.3f;
    }
    steerSpeed += (target - steerSpeed) * f;
    // A sine of 1 at full speed gives 0, -1 gives 255 and speed 0 gives the middle. Adding 0x4000,
    // a quarter turn, makes the second sine a cosine.
    float x = (1.0f - QoSinAng(steerAngle) * steerSpeed) * 127.5f;
    float y = (1.0f - QoSinAng(steerAngle + 0x4000) * steerSpeed) * 127.5f;
    out->stick[0] = uint8_t(std::clamp(x, 0.0f, 255.0f));
    out->stick[1] = uint8_t(std::clamp(y, 0.0f, 255.0f));
}

// Adds the menu's keyboard and mouse inputs to the buttons. A keyboard slot starts from 0, while a
// pad keeps its own. The bits show what is held, not what was newly pressed.
void QoControllerManager::MenuKeys(int32_t slot, uint32_t* buttons) {
    if (CtrlIsKeyboardSlot(slot))
        *buttons = 0;
    auto key = [this](int32_t k) { return keys && keys[k]; };
    uint32_t b = *buttons;
    if (key(28) || key(156) || key(57) || mouseButtonBytes[0] || mouseButtonBytes[2])
        b |= 0x40;
    if ((key(1) && !escapeReserved) || key(14) || mouseButtonBytes[1])
        b |= 0x20;
    if (key(59))
        b |= 0x80;
    if (key(60))
        b |= 0x10;
    if (key(205))
        b |= 0x2000;
    if (key(203))
        b |= 0x8000;
    // A wheel movement counts as the key for the frame with a delta, since mouseDelta is
    // recomputed by every read.
    if (key(208) || mouseDelta[2] < 0.0f)
        b |= 0x4000;
    if (key(200) || mouseDelta[2] > 0.0f)
        b |= 0x1000;
    *buttons = b;
}

// ---------------------------------------------------------------------------
// Capture

void QoControllerManager::CaptureInput(int32_t slot) {
    // Records the input found in a slot's current state, at most once a frame and only when
    // QoInputBeginFrame armed the slot. Needs scratch, or the keys and mouse, as just read for
    // this slot.
    uint32_t bit = 1u << slot;
    if (!(captureArmedMask & bit) || (capturedMask & bit))
        return;
    captureArmedMask &= ~bit;
    capturedMask |= bit;
    QoInputCapture& c = capture[slot];
    if (CtrlIsKeyboardSlot(slot)) {
        // The keyboard slots share one keyboard, so the first to capture does the search and the
        // rest copy it. 0 can stand for none yet because no keyboard slot has that number.
        if (firstKeyboardCapture) {
            c = capture[firstKeyboardCapture];
            return;
        }
        firstKeyboardCapture = uint8_t(slot);
        if (keys)
            for (int32_t k = 1; k < 256; ++k)
                if (keys[k]) {
                    c.digitalKind = kQoInputKeyDigital;
                    c.digitalIndex = int16_t(k);
                    break;
                }
        if (CtrlIsMouseSlot(slot) && CtrlMouseUsable()) {
            for (int32_t b = 0; b < 8; ++b)
                if (mouseButtonBytes[b]) {
                    c.mouseKind = kQoInputMouseDigital;
                    c.mouseIndex = int16_t(b);
                    break;
                }
            // The axis moved further wins, x on a tie. The accumulated movement is tested, so slow
            // movement can build up to the threshold.
            int32_t axis = std::fabs(mouseAccum[1]) > std::fabs(mouseAccum[0]) ? 1 : 0;
            float v = mouseAccum[axis];
            if (std::fabs(v) > float(captureThreshold)) {
                c.analogueKind = v > 0.0f ? kQoInputMouseMovePos : kQoInputMouseMoveNeg;
                c.analogueIndex = int16_t(axis);
            }
            // Any accumulated wheel movement replaces the x or y movement found above.
            if (mouseAccum[2] != 0.0f) {
                c.analogueKind = mouseAccum[2] > 0.0f ? kQoInputMouseMovePos : kQoInputMouseMoveNeg;
                c.analogueIndex = 2;
            }
        }
        return;
    }
    for (int32_t a = 0; a < kQoInputAxes; ++a) {
        if (scratch.axis[a] > kCtrlCaptureAxis || scratch.axis[a] < -kCtrlCaptureAxis) {
            c.analogueKind = scratch.axis[a] > 0 ? kQoInputPadAnaloguePos : kQoInputPadAnalogueNeg;
            c.analogueIndex = int16_t(a);
            break;
        }
    }
    for (int32_t b = 0; b < 128; ++b)
        if (scratch.button[b]) {
            c.digitalKind = kQoInputPadDigital;
            c.digitalIndex = int16_t(b);
            break;
        }
    // Runs even when the loop above found a button, so a pressed button from 128 up replaces a
    // lower one.
    for (int32_t b = 128; b < kQoInputButtons; ++b)
        if (scratch.button[b]) {
            c.digitalKind = kQoInputPadDigital;
            c.digitalIndex = int16_t(b);
            break;
        }
}

// Finds the first slot with an input in the finished captures of the previous frame and returns
// it, or -1 with *kind and *index untouched. The flags choose the sources: 1 pad axes, 2 pad
// buttons, 4 mouse movement, 8 mouse buttons, 0x10 keys.
int32_t QoInputFindActiveDevice(uint32_t skipMask, uint32_t flags, int32_t* kind, int32_t* index,
                                int32_t respectHoldOff) {
    QoControllerManager* m = g_qoControllerManager;
    if (!m)
        return -1;
    // Asking is what switches capture on. The next QoInputBeginFrame arms the slots, their reads
    // fill the captures, and the frame after that can find them here, so callers have to ask
    // repeatedly.
    m->captureRequestMask = kQoInputAllSlots;
    for (int32_t slot = 0; slot < kQoInputSlots; ++slot) {
        if ((skipMask & (1u << slot)) || (respectHoldOff && m->holdOff[slot]))
            continue;
        const QoInputCapture& c = m->previousCapture[slot];
        int32_t k = 0, i = 0;
        if (slot < kQoInputPadSlots) {
            if ((flags & 2) && c.digitalKind)
                k = c.digitalKind, i = c.digitalIndex;
            else if ((flags & 1) && c.analogueKind)
                k = c.analogueKind, i = c.analogueIndex;
        } else {
            if ((flags & 0x10) && c.digitalKind)
                k = c.digitalKind, i = c.digitalIndex;
            // The mouse is considered only when no key was found.
            if (!k && CtrlIsMouseSlot(slot)) {
                if ((flags & 8) && c.mouseKind)
                    k = c.mouseKind, i = c.mouseIndex;
                else if ((flags & 4) && c.analogueKind)
                    k = c.analogueKind, i = c.analogueIndex;
            }
        }
        if (k) {
            if (kind)
                *kind = k;
            if (index)
                *index = i;
            return slot;
        }
    }
    return -1;
}

// ---------------------------------------------------------------------------
// Frame

void QoInputBeginFrame() {
    // Has to run once before the frame's reads. It publishes the last frame's captures and clears
    // the once-a-frame flags, without which UpdateDevice would go on returning the old pads.
    QoControllerManager* m = g_qoControllerManager;
    g_qoInputDevices.keyboardPolled = 0;
    if (!m)
        return;
    for (int32_t slot = 0; slot < kQoInputSlots; ++slot) {
        m->previousCapture[slot] = m->capture[slot];
        CtrlClearCapture(m->capture[slot]);
        if (m->holdOff[slot])
            --m->holdOff[slot];
        if (CtrlCaptureAny(m->previousCapture[slot]))
            m->holdOff[slot] = kCtrlHoldOffFrames;
    }
    m->capturedMask = 0;
    m->readMask = 0;
    m->keyboardRead = 0;
    m->mouseRead = 0;
    m->firstKeyboardCapture = 0;
    // Copied here so that a request made during a frame takes effect for all slots together in the
    // next one.
    m->captureArmedMask = m->captureRequestMask;
}

// Reads one slot into separate outputs, each of which may be null. With no manager or a slot out
// of range it returns 0 and writes nothing.
int QoInputReadDevice(int32_t slot, uint8_t* stickX, uint8_t* stickY, uint8_t* rightX,
                      uint8_t* rightY, uint8_t* pressure1, uint8_t* pressure2, uint8_t* pressure3,
                      uint8_t* pressure4, uint32_t* buttons, uint8_t* extraByte,
                      int32_t* extraInt) {
    QoControllerManager* m = g_qoControllerManager;
    if (!m || slot < 0 || slot >= kQoInputSlots)
        return 0;
    // At rest unless the read gives a pad (a disabled keyboard slot gives none).
    QoInputPadOutput o = {{128, 128, 128, 128}, {0, 0, 0, 0}, 0};
    int result = m->UpdateDevice(slot, &o);
    auto put = [](uint8_t* to, uint8_t v) {
        if (to)
            *to = v;
    };
    put(stickX, o.stick[0]);
    put(stickY, o.stick[1]);
    put(rightX, o.stick[2]);
    put(rightY, o.stick[3]);
    put(pressure1, o.pressure[0]);
    put(pressure2, o.pressure[1]);
    put(pressure3, o.pressure[2]);
    put(pressure4, o.pressure[3]);
    if (buttons)
        *buttons = o.buttons;
    // The two extra outputs have no source and are set to 0.
    put(extraByte, 0);
    if (extraInt)
        *extraInt = 0;
    return result;
}

// ---------------------------------------------------------------------------
// Settings

void QoInputSetStickParams(float deadzoneFraction, int32_t captureThreshold, float rampTime) {
    QoControllerManager* m = g_qoControllerManager;
    if (!m)
        return;
    // Each parameter is checked on its own, and one out of range, NaN included, leaves the old
    // setting. 0.25 gives 8191, the default.
    if (deadzoneFraction >= 0.0f && deadzoneFraction <= 1.0f)
        m->deadzone = int32_t(deadzoneFraction * 32767.0f);
    if (captureThreshold > 0)
        m->captureThreshold = captureThreshold;
    if (rampTime >= 0.0f)
        m->rampTime = rampTime;
}

void QoInputSetMenuMode(int32_t on) {
    QoControllerManager* m = g_qoControllerManager;
    if (!m)
        return;
    uint8_t mode = uint8_t(on);
    // Only a real change starts the key suppression, so setting the same mode every frame does not
    // renew it.
    if (mode != m->menuMode)
        g_qoInputDevices.keySuppression = kCtrlSuppressFrames;
    m->menuMode = mode;
}

void QoInputSetMouseAxisModes(int32_t x, int32_t y, int32_t wheel) {
    QoControllerManager* m = g_qoControllerManager;
    if (!m)
        return;
    // 0 is this frame's movement, 1 the accumulated position, 2 the accumulated position that
    // recentres itself.
    const int32_t modes[3] = {x, y, wheel};
    for (int32_t a = 0; a < 3; ++a)
        m->mouseAxisMode[a] = std::clamp(modes[a], 0, 2);
}

void QoInputSetMouseSensitivity(int32_t step) {
    // Shares its storage with slot 10's pad value, so QoInputSetPadValue(10, ...) changes the
    // sensitivity too, without this clamp.
    if (QoControllerManager* m = g_qoControllerManager)
        m->slots[10].keyboardValue = uint8_t(std::clamp(step, 1, 10));
}

int32_t QoInputGetMouseSensitivity() {
    QoControllerManager* m = g_qoControllerManager;
    return m ? m->slots[10].keyboardValue : 0;
}

void QoInputArmHoldOff(int32_t slot) {
    QoControllerManager* m = g_qoControllerManager;
    if (!m)
        return;
    // A negative slot means all of them. The fill works by bytes, so it relies on byte-sized
    // counts.
    if (slot < 0)
        std::memset(m->holdOff, kCtrlHoldOffFrames, sizeof m->holdOff);
    else if (slot < kQoInputSlots)
        m->holdOff[slot] = kCtrlHoldOffFrames;
}

// ---------------------------------------------------------------------------
// Accessors

namespace {

QoControllerManager* CtrlManager() { return g_qoControllerManager; }

// Null stands for both a missing manager and a bad slot, which gives the accessors below a single
// test.
QoInputDeviceSlot* CtrlSlot(int32_t slot) {
    QoControllerManager* m = g_qoControllerManager;
    return m && slot >= 0 && slot < kQoInputSlots ? &m->slots[slot] : nullptr;
}

}  // namespace

// The same -4 scale as in MouseSteer, so the sign is opposite to mouseDelta.
float QoInputMouseDeltaX() { return CtrlManager() ? CtrlManager()->mouseDelta[0] * -4.0f : 0.0f; }
float QoInputMouseDeltaY() { return CtrlManager() ? CtrlManager()->mouseDelta[1] * -4.0f : 0.0f; }
float QoInputMouseDeltaWheel() {
    return CtrlManager() ? CtrlManager()->mouseDelta[2] * -4.0f : 0.0f;
}
float QoInputMouseAccumX() { return CtrlManager() ? CtrlManager()->mouseAccum[0] : 0.0f; }
float QoInputMouseAccumY() { return CtrlManager() ? CtrlManager()->mouseAccum[1] : 0.0f; }
float QoInputMouseAccumWheel() { return CtrlManager() ? CtrlManager()->mouseAccum[2] : 0.0f; }
void QoInputMouseAccumReset() {
    if (QoControllerManager* m = CtrlManager())
        std::memset(m->mouseAccum, 0, sizeof m->mouseAccum);
}

// Moves an eighth of the way to the current delta on each call, so the result depends on the
// number of calls; one a frame for each axis keeps it even. From rest, a delta of 8 gives 1 * 4 =
// 4.
float QoInputMouseSmoothed(int32_t axis) {
    QoControllerManager* m = CtrlManager();
    if (!m || axis < 0 || axis > 1)
        return 0.0f;
    float& s = m->mouseSmoothed[axis];
    s = s + (m->mouseDelta[axis] - s) / 8.0f;
    float v = s * 4.0f;
    // Hides the endless tail of the easing; the stored value itself goes on shrinking.
    return std::fabs(v) < 0.01f ? 0.0f : v;
}

float QoInputMousePointerX() { return CtrlManager() ? CtrlManager()->pointer[0] : 0.0f; }
float QoInputMousePointerY() { return CtrlManager() ? CtrlManager()->pointer[1] : 0.0f; }
uint32_t QoInputMouseHeld() { return CtrlManager() ? CtrlManager()->mouseHeld : 0; }
uint32_t QoInputMousePressed() { return CtrlManager() ? CtrlManager()->mousePressed : 0; }
int QoInputMouseButtonHeld(int32_t button) {
    // Only buttons 0 to 3 are answered, although the mask can hold eight.
    return button >= 0 && button < 4 && (QoInputMouseHeld() >> button) & 1;
}
int QoInputMouseButtonPressed(int32_t button) {
    return button >= 0 && button < 4 && (QoInputMousePressed() >> button) & 1;
}
int QoInputMousePresent() { return g_qoInputDevices.mouse != nullptr; }
int QoInputKeyboardPresent() { return g_qoInputDevices.keyboard != nullptr; }

void QoInputMouseCaps(int32_t* axes, int32_t* buttons) {
    const QoInputDevices& d = g_qoInputDevices;
    // A mouse lacking either axes or buttons is reported as having neither.
    bool both = d.mouseAxes && d.mouseButtons;
    if (axes)
        *axes = both ? d.mouseAxes : 0;
    if (buttons)
        *buttons = both ? d.mouseButtons : 0;
}

void QoInputSetMouseEnabled(int32_t on) { g_qoInputDevices.mouseEnabled = on ? 1 : 0; }

int QoInputDevicePresent(int32_t slot) {
    const QoInputDeviceSlot* s = CtrlSlot(slot);
    return s && s->kind != kQoInputKindNone;
}

const char* QoInputDeviceName(int32_t slot) {
    const QoInputDeviceSlot* s = CtrlSlot(slot);
    // Never null. The text belongs to the slot and changes when the slot is named again.
    return s ? s->name : "";
}

void QoInputDeviceCaps(int32_t slot, int32_t* buttons, int32_t* axes, int32_t* hats) {
    const QoInputDeviceSlot* s = CtrlSlot(slot);
    if (buttons)
        *buttons = s ? s->buttons : 0;
    if (axes)
        *axes = s ? s->axes : 0;
    if (hats)
        *hats = s ? s->hats : 0;
}

int32_t QoInputGetPadValue(int32_t slot) {
    const QoInputDeviceSlot* s = CtrlSlot(slot);
    if (!s)
        return 0;
    // Keyboard slots and pads keep this value in separate fields; the setter below makes the same
    // choice.
    return CtrlIsKeyboardSlot(slot) ? s->keyboardValue : s->padValue;
}

void QoInputSetPadValue(int32_t slot, int32_t value) {
    QoInputDeviceSlot* s = CtrlSlot(slot);
    if (!s)
        return;
    if (CtrlIsKeyboardSlot(slot))
        s->keyboardValue = uint8_t(value);
    else
        s->padValue = uint8_t(value);
}

void QoInputSetKeyboardSlotEnabled(int32_t slot, int32_t on) {
    // Accepts a pad slot as well, but UpdateDevice checks the flag only for keyboard slots.
    if (QoInputDeviceSlot* s = CtrlSlot(slot))
        s->keyboardEnabled = on ? 1 : 0;
}

void QoInputDisableKeyboardSlot(int32_t slot) {
    if (CtrlIsKeyboardSlot(slot))
        QoInputSetKeyboardSlotEnabled(slot, 0);
}

int QoInputKeyPressed(int32_t key) {
    QoControllerManager* m = CtrlManager();
    // Returns the key's raw byte, so test it for non-zero and not for 1. The keys are those of the
    // last frame in which a slot was read.
    return m && m->keys && key >= 0 && key < 256 ? m->keys[key] : 0;
}

void QoInputSetBlocking(int32_t mode) {
    // Only 3 and 7 are taken as they are; any other mode lifts the blocking.
    g_qoInputDevices.blocking = uint8_t(mode == 7 ? 7 : mode == 3 ? 3 : 0);
}

void QoInputSetEscapeReserved(int32_t on) {
    if (QoControllerManager* m = CtrlManager())
        m->escapeReserved = on ? 1 : 0;
}
int32_t QoInputGetEscapeReserved() { return CtrlManager() ? CtrlManager()->escapeReserved : 0; }

void QoInputSetFixedMenuNamesOff(int32_t off) {
    if (QoControllerManager* m = CtrlManager())
        m->fixedMenuNamesOff = off;
}
int32_t QoInputGetFixedMenuNamesOff() {
    return CtrlManager() ? CtrlManager()->fixedMenuNamesOff : 0;
}

void QoPadStateReset(int32_t keepRecords) {
    // These two steps do not depend on the manager and are done even without one.
    QoInputSetPromptDevice(-1);
    g_qoInputDevices.firstDInputSlot = -1;
    QoControllerManager* m = CtrlManager();
    if (!m)
        return;
    m->keyboardPair = -1;
    m->mappingVariant = 0;
    // A zero argument also drops both frames' captures, so an earlier input cannot be found after
    // the reset.
    if (!keepRecords) {
        for (int32_t s = 0; s < kQoInputSlots; ++s)
            m->capture[s] = m->previousCapture[s] = QoInputCapture{};
    }
}

void QoInputSetKeyboardPair(int32_t pair) {
    if (QoControllerManager* m = CtrlManager())
        m->keyboardPair = pair;
}
int32_t QoInputGetKeyboardPair() { return CtrlManager() ? CtrlManager()->keyboardPair : -1; }

int32_t QoInputKeyboardSlotForPlayer(int32_t slot, int32_t player) {
    if (!CtrlIsKeyboardSlot(slot))
        return slot;
    if (player < 0)
        return 10;
    // Each player owns two slots, 10 and 11 or 12 and 13, and the player equal to the keyboard
    // pair gets the first. With pair 0, player 0 gets 10 and player 1 gets 13. The player must be
    // 0 or 1 to stay within the keyboard slots.
    return 10 + (player != QoInputGetKeyboardPair() ? 1 : 0) + 2 * player;
}

int QoInputAnyXInputBack() {
    QoControllerManager* m = CtrlManager();
    if (!m)
        return 0;
    for (int32_t s = 0; s < kQoInputFirstDInputSlot; ++s)
        if (m->slots[s].kind == kQoInputKindXInput && m->slots[s].backHeld)
            return 1;
    return 0;
}

// Narrower than CtrlIsMouseSlot, which also includes slot 12.
int QoInputSlotIsMouseKeyboard(int32_t slot) { return slot == 10; }
int QoInputSlotIsKeyboard(int32_t slot) { return CtrlIsKeyboardSlot(slot); }
// This and the next test check the upper bound only, so the slot must already be known to be 0 or
// more.
int QoInputSlotIsPad(int32_t slot) { return slot < kQoInputPadSlots; }
int QoInputSlotIsXInput(int32_t slot) { return slot < kQoInputFirstDInputSlot; }
int32_t QoInputSlotCount() { return kQoInputSlots; }
int32_t QoInputPadSlotCount() { return kQoInputPadSlots; }
int32_t QoInputConstant20() { return 20; }

// Reset calls the hook after preparing the keyboard slots and before building the key names. Null
// means no hook.
void QoInputSetResetHook(QoInputResetHook hook) { g_ctrlResetHook = hook; }
QoInputResetHook QoInputGetResetHook() { return g_ctrlResetHook; }
void QoInputSetControlFilter(QoInputControlFilter filter) { g_ctrlControlFilter = filter; }
QoInputControlFilter QoInputGetControlFilter() { return g_ctrlControlFilter; }
