// The input module: the keyboard and mouse state fed by the window's events,
// the choice of backend, enumeration, devices and their records, and the pads.
#include "platform/backend/sdl/keycodes.h"
#include "platform/input/input_events.h"
#include "platform/input/input_internal.h"
#include "platform/ui/window_backend.h"
#include "platform/ui_window.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace plat::input {
namespace detail {

// One module object, built on first use, holds the key and mouse state, the controllers and the
// backend. Functions here that touch its state take `lock` first. A name ending in Locked means
// the caller already holds it, and since the mutex is not recursive, such code must not call
// anything that locks again.
InputModule& inputModule() {
    static InputModule m;
    return m;
}

}  // namespace detail

namespace {

using detail::Controller;
using detail::InputModule;
using detail::inputModule;

// Once this many motor calls are recorded, padSetMotors drops the oldest for each new one.
constexpr size_t kInputMotorRecordLimit = 256;
constexpr uint8_t kInputLeftWindowsKey = 0xDB;
constexpr uint8_t kInputRightWindowsKey = 0xDC;

// Game controller instances: the serial number in the first 32 bits.
constexpr com::Guid kInputControllerInstanceBase = {
    0, 0x2A44, 0x4E12, {0x9B, 0x1F, 0x4C, 0x6A, 0x00, 0x00, 0x00, 0x00}};

// Counts the codes 1 to 255 that map to a scancode. The table does not change, so the count is
// made once and kept.
uint32_t inputKeyboardKeyCount() {
    static const uint32_t count = [] {
        uint32_t n = 0;
        for (int code = 1; code < 256; ++code) {
            if (sdl::scancodeFromKeyCode(code) != 0)
                ++n;
        }
        return n;
    }();
    return count;
}

// Cuts by bytes at 63 and always terminates. Controller names arrive already shortened at a
// character boundary by newController, so this cut does not split them.
void inputCopyName(char (&out)[kDeviceNameSize], const std::string& name) {
    size_t n = std::min(name.size(), kDeviceNameSize - 1);
    std::memcpy(out, name.data(), n);
    out[n] = '\0';
}

// Reads the layout id as hexadecimal, with or without 0x: "040C040C" gives 0x040C040C. An unset or
// empty variable, trailing characters or a value of 0 give the United States layout.
uint32_t inputLayoutFromEnvironment() {
    const char* v = std::getenv("QO_KEYBOARD_LAYOUT");
    if (v && *v) {
        char* end = nullptr;
        unsigned long id = std::strtoul(v, &end, 16);
        if (end && *end == '\0' && id != 0 && id <= 0xFFFFFFFFul)
            return uint32_t(id);
    }
    return 0x04090409;
}

// Relative mode is shared by all mouse devices, so it follows a count of those that want it: on
// when the count leaves 0, off when it returns there. Calling the backend only on a change keeps a
// second device from switching the mode again.
void inputApplyRelativeLocked(InputModule& m) {
    bool want = m.relativeWanted > 0;
    if (want == m.relativeApplied || !m.backend)
        return;
    m.backend->setRelativeMouse(want);
    m.relativeApplied = want;
}

// ---------------------------------------------------------------------------
// Devices

class InputDevice final : public Device {
public:
    InputDevice(DeviceKind kind, std::shared_ptr<Controller> controller, uint32_t generation)
        : kind_(kind), controller_(std::move(controller)), generation_(generation) {}

    // Gives back this device's share of relative mode. A device released while still acquired
    // would otherwise leave the count above 0 and the pointer captured.
    ~InputDevice() override { setWantsRelative(false); }

    Result setCooperativeLevel(ui::Window* window, uint32_t flags) override {
        if (acquired_)
            return kAcquired;
        uint32_t known = kCoopExclusive | kCoopNonExclusive | kCoopForeground | kCoopBackground |
                         kCoopNoWindowsKey;
        // Each pair needs exactly one of its two flags. 0x6 (non-exclusive, foreground) passes,
        // 0x3 fails for having both sharing flags, and 0x1 fails for having no focus flag.
        bool oneSharing = ((flags & kCoopExclusive) != 0) != ((flags & kCoopNonExclusive) != 0);
        bool oneFocus = ((flags & kCoopForeground) != 0) != ((flags & kCoopBackground) != 0);
        if ((flags & ~known) || !oneSharing || !oneFocus)
            return kInvalidParam;
        // Only 0xA, with or without the no-Windows-key flag, gets by without a window. The size
        // query, with no outputs, serves purely to check that the window is usable.
        if (flags & (kCoopExclusive | kCoopForeground)) {
            if (!window || !ui::clientSize(window, nullptr, nullptr))
                return kInvalidParam;
        }
        window_ = window;
        flags_ = flags;
        return kOk;
    }

    Result setDataFormat(DataFormat format) override {
        if (acquired_)
            return kAcquired;
        bool fits = (kind_ == DeviceKind::Keyboard && format == DataFormat::Keyboard) ||
                    (kind_ == DeviceKind::Mouse && format == DataFormat::Mouse) ||
                    (kind_ == DeviceKind::Joystick && format == DataFormat::Joystick);
        if (!fits)
            return kInvalidParam;
        format_ = format;
        return kOk;
    }

    Result setRange(uint32_t axisOffset, int32_t min, int32_t max) override {
        if (kind_ != DeviceKind::Joystick)
            return kObjectNotFound;
        if (min >= max)
            return kInvalidParam;
        // Matches the offset against the 32 axis positions, so hats, buttons and offsets inside a
        // value find nothing: 28 is the second slider, 32 is the first hat and gives
        // kObjectNotFound. An axis the controller lacks is accepted, but its range is never used.
        for (int axis = 0; axis < kJoystickAxes; ++axis) {
            if (uint32_t(joystickAxisOffset(axis)) == axisOffset) {
                ranges_[axis] = AxisRange{min, max};
                return kOk;
            }
        }
        return kObjectNotFound;
    }

    Result setAxisMode(AxisMode mode) override {
        if (acquired_)
            return kAcquired;
        if (mode != AxisMode::Relative && mode != AxisMode::Absolute)
            return kInvalidParam;
        axisMode_ = mode;
        return kOk;
    }

    Result setBufferSize(uint32_t entries) override {
        if (acquired_)
            return kAcquired;
        bufferSize_ = entries;
        return kOk;
    }

    // Works whether or not the device is acquired or attached. An unplugged controller still
    // reports its counts, because the device shares ownership of the Controller; only the attached
    // flag drops.
    Result getCaps(DeviceCaps* caps) override {
        if (!caps)
            return kInvalidParam;
        InputModule& m = inputModule();
        std::lock_guard<std::mutex> guard(m.lock);
        *caps = DeviceCaps();
        caps->kind = kind_;
        bool attached = attachedLocked(m);
        caps->flags = attached ? kCapsAttached : 0;
        if (kind_ == DeviceKind::Keyboard) {
            caps->buttons = inputKeyboardKeyCount();
        } else if (kind_ == DeviceKind::Mouse) {
            // The axes are x, y and the wheel.
            caps->axes = 3;
            caps->buttons = 5;
        } else {
            caps->axes = uint32_t(controller_->axes);
            caps->buttons = uint32_t(controller_->buttons);
            caps->hats = uint32_t(controller_->hats);
        }
        return kOk;
    }

    Result acquire() override {
        // The formats start at 1, so the zero value means that setDataFormat has not been called
        // yet.
        if (format_ == DataFormat{})
            return kInvalidParam;
        if (acquired_)
            return kNoEffect;
        // Asked before the lock is taken, as windowReady requires. The answer is used only after
        // the attachment check, so a removed device reports kUnplugged even when its window is
        // inactive too.
        bool active = windowReady();
        {
            InputModule& m = inputModule();
            std::lock_guard<std::mutex> guard(m.lock);
            if (!attachedLocked(m))
                return kUnplugged;
            if (!active)
                return kNotForeground;
            acquired_ = true;
            // Relative reads start from here, so movement made before acquiring is not reported.
            // Taking the counters again on each acquire also makes it harmless that absolute reads
            // leave them untouched.
            lastX_ = m.mouseX;
            lastY_ = m.mouseY;
            lastWheel_ = m.mouseWheel;
        }
        // Outside the block above because setWantsRelative takes the lock itself.
        setWantsRelative(wantsRelativeNow(active));
        return kOk;
    }

    Result unacquire() override {
        if (!acquired_)
            return kNoEffect;
        acquired_ = false;
        setWantsRelative(false);
        return kOk;
    }

    Result poll() override {
        Result r = checkReadable();
        if (r != kOk)
            return r;
        InputModule& m = inputModule();
        std::lock_guard<std::mutex> guard(m.lock);
        // This also guards the backend calls below: after a reset the backend may be null, but the
        // generation then differs and the call ends here.
        if (!attachedLocked(m))
            return kUnplugged;
        if (kind_ != DeviceKind::Joystick)
            return kNoEffect;
        m.backend->poll();
        m.backend->refresh(m);
        // Checked a second time because the refresh may just have found the controller removed.
        return controller_->attached ? kOk : kUnplugged;
    }

    Result getState(uint32_t size, void* bytes) override {
        // The size must match exactly: 256 for the keyboard, 20 for the mouse, 272 for a game
        // controller. Nothing is written to the caller's record on any failure.
        if (!bytes || format_ == DataFormat{} || size != formatSize())
            return kInvalidParam;
        Result r = checkReadable();
        if (r != kOk)
            return r;
        InputModule& m = inputModule();
        std::lock_guard<std::mutex> guard(m.lock);
        if (!attachedLocked(m))
            return kUnplugged;
        if (kind_ == DeviceKind::Keyboard)
            readKeyboardLocked(m, static_cast<KeyboardState*>(bytes));
        else if (kind_ == DeviceKind::Mouse)
            readMouseLocked(m, static_cast<MouseState*>(bytes));
        else
            readJoystickLocked(m, static_cast<JoystickState*>(bytes));
        return kOk;
    }

private:
    struct AxisRange {
        int32_t min = -32768;
        int32_t max = 32767;
    };

    uint32_t formatSize() const {
        switch (format_) {
            case DataFormat::Keyboard:
                return sizeof(KeyboardState);
            case DataFormat::Mouse:
                return sizeof(MouseState);
            case DataFormat::Joystick:
                return sizeof(JoystickState);
        }
        return 0;
    }

    // The generation is compared first. The keyboard and the mouse have no Controller to mark as
    // removed, so it is the only thing that tells a device made before a reset from a current one.
    bool attachedLocked(InputModule& m) const {
        if (generation_ != m.generation)
            return false;
        if (kind_ == DeviceKind::Keyboard)
            return m.keyboardAttached;
        if (kind_ == DeviceKind::Mouse)
            return m.mouseAttached;
        return controller_->attached;
    }

    // A foreground device reads only while its window is active. Asks the
    // window module, so never with the input lock held.
    bool windowReady() const {
        return !(flags_ & kCoopForeground) || ui::detail::windowActive(window_);
    }

    // Relative mode needs both flags together: an exclusive background mouse, or a foreground one
    // that is not exclusive, leaves the pointer alone.
    bool wantsRelativeNow(bool active) const {
        uint32_t both = kCoopExclusive | kCoopForeground;
        return kind_ == DeviceKind::Mouse && acquired_ && active && (flags_ & both) == both;
    }

    // Adds or removes this device's single vote in relativeWanted; wantsRelative_ remembers it, so
    // repeated calls count once. Takes the lock, so it must be called without it.
    void setWantsRelative(bool want) {
        InputModule& m = inputModule();
        std::lock_guard<std::mutex> guard(m.lock);
        // A reset has already set the count to 0. A vote from before it must be forgotten and not
        // subtracted, or the count would fall below 0 and cancel the vote of a newer device.
        if (generation_ != m.generation) {
            wantsRelative_ = false;
            return;
        }
        if (want == wantsRelative_)
            return;
        wantsRelative_ = want;
        m.relativeWanted += want ? 1 : -1;
        inputApplyRelativeLocked(m);
    }

    // Acquired, and still in the focus when it needs it; a foreground device
    // that lost it is no longer acquired.
    Result checkReadable() {
        if (!acquired_)
            return kNotAcquired;
        // Losing the focus is noticed at the next read and reported once as kInputLost. Later
        // reads give kNotAcquired until the caller acquires again, which also takes fresh mouse
        // counters.
        if (!windowReady()) {
            acquired_ = false;
            setWantsRelative(false);
            return kInputLost;
        }
        return kOk;
    }

    void readKeyboardLocked(InputModule& m, KeyboardState* out) const {
        std::memcpy(out->keys, m.keys, sizeof(out->keys));
        out->keys[0] = 0;
        if (flags_ & kCoopNoWindowsKey) {
            out->keys[kInputLeftWindowsKey] = 0;
            out->keys[kInputRightWindowsKey] = 0;
        }
    }

    void readMouseLocked(InputModule& m, MouseState* out) {
        uint32_t x = m.mouseX, y = m.mouseY, wheel = m.mouseWheel;
        if (axisMode_ == AxisMode::Relative) {
            // Unsigned subtraction stays right when a counter wraps: from 0xFFFFFFFE to 3 gives 5.
            // The last values belong to the device, so two mouse devices each see the whole
            // movement.
            out->x = int32_t(x - lastX_);
            out->y = int32_t(y - lastY_);
            out->wheel = int32_t(wheel - lastWheel_);
            lastX_ = x;
            lastY_ = y;
            lastWheel_ = wheel;
        } else {
            out->x = int32_t(x);
            out->y = int32_t(y);
            out->wheel = int32_t(wheel);
        }
        std::memcpy(out->buttons, m.mouseButtons, sizeof(out->buttons));
    }

    void readJoystickLocked(InputModule& m, JoystickState* out) const {
        const Controller& c = *controller_;
        JoystickState raw{};
        // Set before the backend fills the record, since a hat left at 0 would read as held up.
        for (int32_t& h : raw.hats)
            h = kHatCentred;
        m.backend->readJoystick(*controller_, &raw);
        std::memset(out, 0, sizeof(*out));
        auto* bytes = reinterpret_cast<unsigned char*>(out);
        for (int axis = 0; axis < c.axes; ++axis) {
            int64_t v = std::clamp<int64_t>(joystickAxis(raw, axis), -32768, 32767);
            const AxisRange& r = ranges_[axis];
            int64_t span = int64_t(r.max) - int64_t(r.min);
            // Maps -32768..32767 onto the range linearly, rounding the step above min down. With
            // -1000 to 1000, -32768 gives -1000, 0 gives -1000 + 32768 * 2000 / 65535 = 0, and
            // 32767 gives 1000. The default range returns the value unchanged. The product needs
            // 64 bits, as the span alone can reach 2^32 - 1.
            int32_t scaled = int32_t(int64_t(r.min) + (v + 32768) * span / 65535);
            std::memcpy(bytes + joystickAxisOffset(axis), &scaled, sizeof(scaled));
        }
        for (int h = 0; h < kJoystickHats; ++h) {
            int32_t v = raw.hats[h];
            // Hats the controller lacks, and positions outside 0 to 35999, read as centred.
            out->hats[h] = (h < c.hats && v >= 0 && v < 36000) ? v : kHatCentred;
        }
        for (int b = 0; b < c.buttons; ++b)
            out->buttons[b] = raw.buttons[b] ? kKeyDown : 0;
    }

    DeviceKind kind_;
    std::shared_ptr<Controller> controller_;
    uint32_t generation_;
    ui::Window* window_ = nullptr;
    uint32_t flags_ = kCoopNonExclusive | kCoopBackground;
    DataFormat format_{};
    AxisMode axisMode_ = AxisMode::Relative;
    uint32_t bufferSize_ = 0;
    AxisRange ranges_[kJoystickAxes];
    bool acquired_ = false;
    bool wantsRelative_ = false;
    uint32_t lastX_ = 0;
    uint32_t lastY_ = 0;
    uint32_t lastWheel_ = 0;
};

// ---------------------------------------------------------------------------
// The input object

class InputObject final : public Input {
public:
    Result enumDevices(DeviceClass cls, EnumCallback callback, void* context) override {
        if (!callback || uint32_t(cls) > uint32_t(DeviceClass::GameController))
            return kInvalidParam;
        bool all = cls == DeviceClass::All;
        detail::startInput();
        // Holds copies, so the list stays valid if the callback causes controllers to come or go.
        // A device removed meanwhile is still reported, and creating it then gives
        // kDeviceNotFound.
        std::vector<DeviceInstance> found;
        {
            InputModule& m = inputModule();
            std::lock_guard<std::mutex> guard(m.lock);
            m.backend->refresh(m);
            if ((all || cls == DeviceClass::Keyboard) && m.keyboardAttached)
                found.push_back(systemInstance(kSystemKeyboard, DeviceKind::Keyboard, "Keyboard"));
            if ((all || cls == DeviceClass::Pointer) && m.mouseAttached)
                found.push_back(systemInstance(kSystemMouse, DeviceKind::Mouse, "Mouse"));
            if (all || cls == DeviceClass::GameController) {
                for (const auto& c : m.controllers) {
                    // A controller with a pad user is reached through the pad calls only.
                    if (!c->attached || c->padUser >= 0)
                        continue;
                    DeviceInstance d{};
                    d.instance = c->instance;
                    d.product = c->product;
                    d.kind = DeviceKind::Joystick;
                    inputCopyName(d.productName, c->name);
                    found.push_back(d);
                }
            }
        }
        // The callback runs without the lock: it may create devices.
        for (const DeviceInstance& d : found) {
            if (!callback(d, context))
                break;
        }
        return kOk;
    }

    Result createDevice(const com::Guid& instance, Device** out) override {
        if (!out)
            return kInvalidParam;
        *out = nullptr;
        detail::startInput();
        InputModule& m = inputModule();
        std::lock_guard<std::mutex> guard(m.lock);
        // Created without looking at attachment; acquire is what reports kUnplugged.
        if (instance == kSystemKeyboard) {
            *out = new InputDevice(DeviceKind::Keyboard, nullptr, m.generation);
            return kOk;
        }
        if (instance == kSystemMouse) {
            *out = new InputDevice(DeviceKind::Mouse, nullptr, m.generation);
            return kOk;
        }
        m.backend->refresh(m);
        for (const auto& c : m.controllers) {
            if (c->attached && c->padUser < 0 && c->instance == instance) {
                *out = new InputDevice(DeviceKind::Joystick, c, m.generation);
                return kOk;
            }
        }
        return kDeviceNotFound;
    }

private:
    static DeviceInstance systemInstance(const com::Guid& guid, DeviceKind kind, const char* name) {
        DeviceInstance d{};
        d.instance = guid;
        d.product = guid;
        d.kind = kind;
        inputCopyName(d.productName, name);
        return d;
    }
};

}  // namespace

// ---------------------------------------------------------------------------
// Module services

namespace detail {

void startInput() {
    InputModule& m = inputModule();
    std::string name;
    {
        std::lock_guard<std::mutex> guard(m.lock);
        if (m.backend)
            return;
        name = m.forcedBackend;
    }
    // The window module is asked without the input lock held.
    if (name.empty()) {
        const char* b = ui::backendName();
        name = (b && *b) ? b : ui::backendFromEnvironment();
    }
    std::lock_guard<std::mutex> guard(m.lock);
    // The lock was released while the name was looked up, so another caller may have started a
    // backend in between; it must not be replaced.
    if (m.backend)
        return;
    if (name == "sdl")
        m.backend = makeSdlInputBackend();
    // Reached for every name but "sdl", and also when the SDL backend could not be made. Only the
    // headless backend takes its layout from the environment.
    if (!m.backend) {
        m.backend = makeHeadlessInputBackend();
        m.headlessLayout = inputLayoutFromEnvironment();
    }
}

std::shared_ptr<Controller> newController(InputModule& m, const char* name, uint16_t vendor,
                                          uint16_t product, int axes, int buttons, int hats) {
    auto c = std::make_shared<Controller>();
    c->instance = kInputControllerInstanceBase;
    c->instance.data1 = m.nextInstance++;
    // Vendor 0x1234 and product 0xABCD give 0xABCD1234.
    c->product = com::Guid{uint32_t(vendor) | (uint32_t(product) << 16), 0, 0, {}};
    std::string n = name ? name : "";
    if (n.size() > kDeviceNameSize - 1) {
        size_t cut = kDeviceNameSize - 1;
        // Never half a UTF-8 character.
        while (cut > 0 && (static_cast<unsigned char>(n[cut]) & 0xC0) == 0x80)
            --cut;
        n.resize(cut);
    }
    c->name = n;
    // These limits keep the loops in readJoystickLocked inside the record and the range table.
    c->axes = std::clamp(axes, 0, kJoystickAxes);
    c->buttons = std::clamp(buttons, 0, kJoystickButtons);
    c->hats = std::clamp(hats, 0, kJoystickHats);
    m.controllers.push_back(c);
    return c;
}

Controller* padOfUser(InputModule& m, uint32_t user) {
    for (const auto& c : m.controllers) {
        if (c->attached && c->padUser >= 0 && uint32_t(c->padUser) == user)
            return c.get();
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Events

void noteKey(int keyCode, bool down) {
    if (keyCode < 1 || keyCode > 255)
        return;
    InputModule& m = inputModule();
    std::lock_guard<std::mutex> guard(m.lock);
    m.keys[keyCode] = down ? kKeyDown : 0;
}

void noteMouseMotion(int dx, int dy) {
    InputModule& m = inputModule();
    std::lock_guard<std::mutex> guard(m.lock);
    // Negative movement wraps on purpose: -3 added to 10 as unsigned gives 7. Signed counters
    // could overflow, which is undefined.
    m.mouseX += uint32_t(dx);
    m.mouseY += uint32_t(dy);
}

void noteMouseWheel(int notches) {
    InputModule& m = inputModule();
    std::lock_guard<std::mutex> guard(m.lock);
    m.mouseWheel += uint32_t(notches) * uint32_t(kWheelNotch);
}

void noteMouseButton(int button, bool down) {
    if (button < 0 || button > 7)
        return;
    InputModule& m = inputModule();
    std::lock_guard<std::mutex> guard(m.lock);
    m.mouseButtons[button] = down ? kKeyDown : 0;
}

// Key and button releases may never arrive once the focus is gone, so they are cleared here. The
// movement counters stay, since clearing them would show up as a jump in the next relative read.
void noteFocusLost() {
    InputModule& m = inputModule();
    std::lock_guard<std::mutex> guard(m.lock);
    std::memset(m.keys, 0, sizeof(m.keys));
    std::memset(m.mouseButtons, 0, sizeof(m.mouseButtons));
}

}  // namespace detail

// ---------------------------------------------------------------------------
// Records

int joystickAxisOffset(int axis) {
    if (axis < 0 || axis >= kJoystickAxes)
        return -1;
    // The first eight precede the hats and buttons; the other 24 follow them.
    return axis < 8 ? axis * 4 : int(offsetof(JoystickState, vx)) + (axis - 8) * 4;
}

int32_t joystickAxis(const JoystickState& state, int axis) {
    int offset = joystickAxisOffset(axis);
    if (offset < 0)
        return 0;
    int32_t v;
    std::memcpy(&v, reinterpret_cast<const unsigned char*>(&state) + offset, sizeof(v));
    return v;
}

Result createInput(Input** out) {
    if (!out)
        return kInvalidParam;
    detail::startInput();
    *out = new InputObject();
    return kOk;
}

// ---------------------------------------------------------------------------
// Pads

namespace {

// Runs op(module, pad) under the module's lock, the pad being the user's
// attached pad once the backend has caught up with the devices (null when
// there is none or the user is out of range).
template <typename Op>
uint32_t inputWithPad(uint32_t user, Op op) {
    detail::startInput();
    InputModule& m = inputModule();
    std::lock_guard<std::mutex> guard(m.lock);
    Controller* c = nullptr;
    if (user < kPadUsers) {
        m.backend->refresh(m);
        c = detail::padOfUser(m, user);
    }
    // Runs even without a pad, so that op picks the error and can still record the call. It runs
    // under the lock and must not take it again.
    return op(m, c);
}

}  // namespace

uint32_t padGetState(uint32_t user, PadState* state) {
    if (user >= kPadUsers || !state)
        return kPadBadArguments;
    return inputWithPad(user, [state](InputModule& m, Controller* c) {
        *state = PadState();
        if (!c)
            return kPadNotConnected;
        m.backend->readPad(*c, state);
        return kPadSuccess;
    });
}

uint32_t padGetCaps(uint32_t user, uint32_t flags, PadCaps* caps) {
    if (user >= kPadUsers || !caps || (flags & ~kPadFlagGamepad))
        return kPadBadArguments;
    return inputWithPad(user, [caps](InputModule&, Controller* c) {
        *caps = c ? c->caps : PadCaps();
        return c ? kPadSuccess : kPadNotConnected;
    });
}

uint32_t padSetMotors(uint32_t user, int low, int high) {
    // No early return for a bad user: failed calls belong in the motor record too.
    return inputWithPad(user, [=](InputModule& m, Controller* c) {
        uint32_t result = user >= kPadUsers ? kPadBadArguments : kPadNotConnected;
        if (c) {
            c->motorLow = std::clamp(low, 0, 65535);
            c->motorHigh = std::clamp(high, 0, 65535);
            m.backend->setMotors(*c);
            result = kPadSuccess;
        }
        if (m.motorCalls.size() >= kInputMotorRecordLimit)
            m.motorCalls.erase(m.motorCalls.begin());
        // Records the speeds as passed, not as clamped: a low of 70000 is recorded as 70000 while
        // the motor gets 65535.
        m.motorCalls.push_back(headless::MotorCall{user, low, high, result});
        return result;
    });
}

uint32_t keyboardLayoutId() {
    detail::startInput();
    InputModule& m = inputModule();
    std::lock_guard<std::mutex> guard(m.lock);
    return m.backend->keyboardLayoutId(m);
}

// ---------------------------------------------------------------------------
// Tests

const char* inputBackendName() {
    InputModule& m = inputModule();
    std::lock_guard<std::mutex> guard(m.lock);
    return m.backend ? m.backend->name() : "";
}

void resetInputForTests(const char* backend) {
    InputModule& m = inputModule();
    std::lock_guard<std::mutex> guard(m.lock);
    // Controllers are released and relative mode is switched off while the backend still exists.
    // Marking them detached matters because held devices keep their Controller alive after the
    // list is cleared.
    for (const auto& c : m.controllers) {
        if (m.backend)
            m.backend->release(*c);
        c->attached = false;
    }
    m.controllers.clear();
    if (m.backend && m.relativeApplied)
        m.backend->setRelativeMouse(false);
    m.backend.reset();
    m.forcedBackend = backend ? backend : "";
    std::memset(m.keys, 0, sizeof(m.keys));
    m.mouseX = m.mouseY = m.mouseWheel = 0;
    std::memset(m.mouseButtons, 0, sizeof(m.mouseButtons));
    m.keyboardAttached = true;
    m.mouseAttached = true;
    // Makes every device created so far read as removed. Serial numbers restart below, so a new
    // controller can carry an old one's instance without a held device taking it for its own.
    ++m.generation;
    m.nextInstance = 1;
    m.nextJoystickNumber = 1;
    m.headlessLayout = 0x04090409;
    m.motorCalls.clear();
    m.relativeWanted = 0;
    m.relativeApplied = false;
}

}  // namespace plat::input
