// The input devices: discovery, rescans, removal, release and the raw reads
// of the three slot kinds, the keyboard and the mouse.
#include "davade/pc/qoinput.h"

#include "davade/pc/qoframetime.h"
#include "davade/pc/qoinputrescan.h"
#include "davade/pc/qoinputnames.h"
#include "davade/pc/qoinputseams.h"
#include "davade/pc/qopadrumble.h"
#include "davade/qocore/qostr.h"
#include "platform/com_wmi.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace in = plat::input;

constinit QoInputDevices g_qoInputDevices = {};
constinit QoControllerManager* g_qoControllerManager = nullptr;
const char kQoXInputPadName[] = "XBOX 360 Controller for Windows";

namespace {

// Foreground access is lost whenever the window loses focus, which is why ReadKeyboard and
// ReadMouseState acquire again after a failed poll.
constexpr uint32_t kInputDevLevelMouseExclusive = in::kCoopExclusive | in::kCoopForeground;
constexpr uint32_t kInputDevLevelMouseShared = in::kCoopNonExclusive | in::kCoopForeground;
constexpr uint32_t kInputDevLevelKeyboard =
    in::kCoopNonExclusive | in::kCoopForeground | in::kCoopNoWindowsKey;
constexpr uint32_t kInputDevLevelJoystick = in::kCoopExclusive | in::kCoopBackground;
constexpr float kInputDevRescanDelay = 2.0f;
constexpr float kInputDevRemovalDelay = 1.0f;
// With these two delays a key held until 1.0 is typed at once, at 0.5 and then every 0.125: six
// times in all.
constexpr float kInputDevFirstRepeat = 0.5f;
constexpr float kInputDevNextRepeat = 0.125f;
constexpr int32_t kInputDevSuppressFrames = 6;
constexpr int32_t kInputDevMouseBufferSize = 16;

QoInputDevices& InputDev() { return g_qoInputDevices; }

// A slot's name: at most 63 characters of a text of at most `capacity` bytes
// (terminated or not), zero-filled after.
void InputDevSetName(char (&name)[64], const char* text, size_t capacity) {
    std::memset(name, 0, sizeof name);
    if (text)
        std::memcpy(name, text, strnlen(text, std::min(capacity, sizeof name - 1)));
}

void InputDevRelease(in::Device*& device) {
    if (!device)
        return;
    // A device is given up before its reference is dropped; clearing the caller's pointer makes a
    // second call do nothing.
    device->unacquire();
    device->release();
    device = nullptr;
}

// Empties a game controller's slot: device released, kind and capabilities gone.
void InputDevEmptySlot(QoInputDeviceSlot& s) {
    InputDevRelease(s.device);
    // Product and name stay as they were, so InputDevFoundController can give a returning
    // controller the same slot by its product.
    s.kind = kQoInputKindNone;
    s.capsRead = 0;
}

// Overwrites every pointer without releasing it, so the devices must already be gone: QoInputInit
// gets here only with no input object, and QoInputResetForTests calls QoInputRelease first.
void InputDevStartValues() {
    QoInputDevices& d = InputDev();
    d = QoInputDevices{};
    d.mouseExclusive = 1;
    d.mouseEnabled = 1;
    d.firstDInputSlot = -1;
}

// The keyboard slots lose the keyboard: device and kind cleared.
void InputDevDropKeyboard() {
    QoInputDevices& d = InputDev();
    InputDevRelease(d.keyboard);
    d.keyCount = 0;
    if (QoControllerManager* m = g_qoControllerManager) {
        // The slots borrow the one keyboard object that was released above, so their pointers are
        // cleared, not released.
        for (int32_t s = kQoInputFirstKeyboardSlot; s < kQoInputSlots; ++s) {
            m->slots[s].device = nullptr;
            m->slots[s].kind = kQoInputKindNone;
        }
    }
}

void InputDevEnumerate() {
    QoInputDevices& d = InputDev();
    if (!d.input)
        return;
    d.input->enumDevices(in::DeviceClass::Keyboard, QoInputEnumCallback, nullptr);
    d.input->enumDevices(in::DeviceClass::Pointer, QoInputEnumCallback, nullptr);
    d.input->enumDevices(in::DeviceClass::GameController, QoInputEnumCallback, nullptr);
}

void InputDevFoundKeyboard() {
    QoInputDevices& d = InputDev();
    in::Device* keyboard = nullptr;
    if (!in::succeeded(d.input->createDevice(in::kSystemKeyboard, &keyboard)))
        return;
    InputDevRelease(d.keyboard);  // a second keyboard takes the first one's place
    keyboard->setCooperativeLevel(d.window, kInputDevLevelKeyboard);
    keyboard->setDataFormat(in::DataFormat::Keyboard);
    keyboard->acquire();
    in::DeviceCaps caps;
    keyboard->getCaps(&caps);
    d.keyboard = keyboard;
    d.keyCount = 256;
    QoControllerManager* m = g_qoControllerManager;
    if (!m)
        return;
    // All keyboard slots share this one pointer; d.keyboard alone owns the reference.
    for (int32_t s = kQoInputFirstKeyboardSlot; s < kQoInputSlots; ++s) {
        m->slots[s].device = keyboard;
        m->slots[s].buttons = int16_t(std::min<uint32_t>(caps.buttons, 256));
    }
    m->PrepareKeyboardSlots(1);
}

bool InputDevSaitek(const char* name) {
    return QoStrIStr(name, "Saitek") &&
           (QoStrIStr(name, "P2600") || QoStrIStr(name, "P2900"));
}

void InputDevFoundController(const in::DeviceInstance& found) {
    QoInputDevices& d = InputDev();
    QoControllerManager* m = g_qoControllerManager;
    in::Device* device = nullptr;
    if (!m || !in::succeeded(d.input->createDevice(found.instance, &device)))
        return;
    int32_t slot = -1;
    // A controller first looks for an unclaimed slot that last held the same product, so it keeps
    // its place over a rescan. Two controllers of one product take the matching slots in the order
    // they are found.
    for (int32_t s = kQoInputFirstDInputSlot; s < kQoInputFirstKeyboardSlot && slot < 0; ++s)
        if (!m->slots[s].seen && m->slots[s].product == found.product)
            slot = s;
    // Otherwise the lowest unclaimed slot is taken, even if it still holds another controller's
    // device; that one is released below.
    for (int32_t s = kQoInputFirstDInputSlot; s < kQoInputFirstKeyboardSlot && slot < 0; ++s)
        if (!m->slots[s].seen)
            slot = s;
    d.removalTimer = kInputDevRemovalDelay;
    if (slot < 0) {
        device->release();
        return;
    }

    QoInputDeviceSlot& s = m->slots[slot];
    // The slot's earlier device object goes before the new one takes its place.
    InputDevRelease(s.device);
    s.seen = 1;
    if (d.firstDInputSlot == -1)
        d.firstDInputSlot = slot;
    in::DeviceCaps caps;
    s.capsRead = in::succeeded(device->getCaps(&caps)) ? 1 : 0;
    // The count's low byte, sign-extended; a negative count is no buttons.
    int32_t buttons = int8_t(uint8_t(caps.buttons & 0xFF));
    s.buttons = int16_t(std::max(buttons, 0));
    s.axes = uint8_t(std::min<uint32_t>(caps.axes, kQoInputAxes));
    s.hats = uint8_t(std::min<uint32_t>(caps.hats, 255));
    s.padValue = 32;
    s.kind = kQoInputKindDInput;
    s.isNew = 1;
    s.device = device;
    s.product = found.product;
    InputDevSetName(s.name, found.productName, sizeof found.productName);
    // These models have two buttons taken off the count: 12 becomes 10, and 1 becomes 0.
    if (InputDevSaitek(s.name))
        s.buttons = int16_t(std::max(s.buttons - 2, 0));
    device->setDataFormat(in::DataFormat::Joystick);
    device->setCooperativeLevel(d.window, kInputDevLevelJoystick);
    device->acquire();
    QoInputSetAxisRanges(device);

    QoInputApplyMappingFor(7, slot, m->mappingVariant, 0, 0, 1);
    ++d.controllerCount;
}

// The digits after `tag` in `id`: up to four hexadecimal digits; 0 when none.
uint32_t InputDevHexField(const char16_t* at) {
    // For "045E&PID" the loop stops at the ampersand with 0x045E. The text's final zero is no
    // digit either, so a short field is not read past its end.
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
        char16_t c = at[i];
        uint32_t digit;
        if (c >= u'0' && c <= u'9')
            digit = uint32_t(c - u'0');
        else if (c >= u'a' && c <= u'f')
            digit = uint32_t(c - u'a' + 10);
        else if (c >= u'A' && c <= u'F')
            digit = uint32_t(c - u'A' + 10);
        else
            break;
        v = v * 16 + digit;
    }
    return v;
}

const char16_t* InputDevFind(const char16_t* text, const char16_t* part) {
    size_t n = 0;
    while (part[n])
        ++n;
    for (const char16_t* p = text; *p; ++p) {
        size_t i = 0;
        while (i < n && p[i] == part[i])
            ++i;
        if (i == n)
            return p;
    }
    return nullptr;
}

// Raw XInput-pad state into the scratch state.
void InputDevFillPad(QoInputRawState& r, const in::PadState& p, QoInputDeviceSlot& s) {
    struct Map {
        uint16_t mask;
        int32_t button;
    };
    // Buttons take 0 to 9 and the directional pad 128 to 131, the same four numbers
    // InputDevReadController uses for a hat.
    static constexpr Map kMap[] = {
        {in::kPadA, 0},           {in::kPadB, 1},           {in::kPadX, 2},
        {in::kPadY, 3},           {in::kPadLeftShoulder, 4}, {in::kPadRightShoulder, 5},
        {in::kPadBack, 6},        {in::kPadStart, 7},        {in::kPadLeftThumb, 8},
        {in::kPadRightThumb, 9},  {in::kPadDpadUp, 128},     {in::kPadDpadRight, 129},
        {in::kPadDpadDown, 130},  {in::kPadDpadLeft, 131},
    };
    for (const Map& m : kMap)
        r.button[m.button] = (p.buttons & m.mask) ? in::kKeyDown : 0;
    s.backHeld = (p.buttons & in::kPadBack) ? 1 : 0;
    // -32768 has no positive 16-bit counterpart, so it becomes 32767. The vertical axes are turned
    // round because XInput counts up as positive while DirectInput controllers count down as
    // positive.
    auto negate = [](int16_t v) { return int16_t(v == -32768 ? 32767 : -v); };
    r.axis[0] = p.thumbLX;
    r.axis[1] = negate(p.thumbLY);
    r.axis[3] = p.thumbRX;
    r.axis[4] = negate(p.thumbRY);
    // A trigger's 0 to 255 is stretched to 0 to 32640, which fits the 16-bit axis.
    r.axis[6] = int16_t(p.leftTrigger * 128);
    r.axis[7] = int16_t(p.rightTrigger * 128);
    QoInputSquareStick(&r.axis[0], &r.axis[1]);
    QoInputSquareStick(&r.axis[3], &r.axis[4]);
}

int InputDevReadPad(QoControllerManager& m, int32_t slot) {
    QoInputDeviceSlot& s = m.slots[slot];
    s.backHeld = 0;
    in::PadState pad;
    // A pad that stops answering loses its capabilities mark too, so that the block below reads
    // them and applies a mapping again when a pad returns.
    if (in::padGetState(uint32_t(slot), &pad) != in::kPadSuccess) {
        s.kind = kQoInputKindNone;
        s.capsRead = 0;
        return 0;
    }
    if (s.kind == kQoInputKindNone) {
        s.kind = kQoInputKindXInput;
        s.capsRead = 0;
    }
    if (!s.capsRead) {
        in::PadCaps caps;
        // If this query fails, the pad's state is still used and the query is repeated on the next
        // read.
        if (in::padGetCaps(uint32_t(slot), in::kPadFlagGamepad, &caps) == in::kPadSuccess) {
            s.capsRead = 1;
            s.kind = kQoInputKindXInput;
            s.motorLowGain = caps.lowMotorMax;
            s.motorHighGain = caps.highMotorMax;
            s.product = plat::com::Guid{kQoXInputProductId, 0, 0, {}};
            InputDevSetName(s.name, kQoXInputPadName, sizeof kQoXInputPadName);
            if (!QoInputApplyMappingFor(7, slot, slot, 0, 0, 0))
                QoInputApplyDefaultPadMapping(slot);
        }
    }
    InputDevFillPad(m.scratch, pad, s);
    return 1;
}

int InputDevReadController(QoControllerManager& m, int32_t slot) {
    QoInputDeviceSlot& s = m.slots[slot];
    if (!s.device)
        return 0;
    // One failed poll empties the slot; the controller comes back only when an enumeration finds
    // it again. A failed getState below just skips this read and keeps the slot.
    if (!in::succeeded(s.device->poll())) {
        s.device->acquire();
        InputDevEmptySlot(s);
        return 0;
    }
    in::JoystickState js;
    if (!in::succeeded(s.device->getState(sizeof js, &js)))
        return 0;
    QoInputRawState& r = m.scratch;
    for (int32_t a = 0; a < kQoInputAxes; ++a)
        r.axis[a] = int16_t(std::clamp<int32_t>(in::joystickAxis(js, a), -32768, 32767));
    int32_t buttons = std::clamp<int32_t>(s.buttons, 0, in::kJoystickButtons);
    for (int32_t b = 0; b < buttons; ++b)
        r.button[b] = js.buttons[b];
    int32_t hat = js.hats[0];
    // The hat gives hundredths of a degree clockwise from up, negative when centred. 9000 / 4500
    // is index 2, whose value 2 presses button 129, right; 4500 gives index 1 and presses both 128
    // and 129.
    if (hat >= 0) {
        static constexpr uint8_t kDirections[8] = {1, 1 | 2, 2, 2 | 4, 4, 4 | 8, 8, 8 | 1};
        uint8_t dirs = kDirections[(hat / 4500) % 8];
        for (int32_t i = 0; i < 4; ++i)
            r.button[128 + i] = (dirs & (1 << i)) ? in::kKeyDown : 0;
    }
    return 1;
}

}  // namespace

// ---------------------------------------------------------------------------
// Start, rescan, removal, release

int QoInputInit(plat::ui::Window* window, void*) {
    QoInputDevices& d = InputDev();
    if (d.input)
        return 1;
    InputDevStartValues();
    d.window = window;
    if (!in::succeeded(in::createInput(&d.input))) {
        d.input = nullptr;
        return 0;
    }
    if (in::succeeded(d.input->createDevice(in::kSystemMouse, &d.mouse))) {
        in::DeviceCaps caps;
        // Without an attached mouse the axis and button counts stay 0, and ReadMouseState then
        // returns null for having fewer than two of each.
        if (in::succeeded(d.mouse->getCaps(&caps)) && (caps.flags & in::kCapsAttached)) {
            d.mouseAxes = int32_t(caps.axes);
            d.mouseButtons = int32_t(caps.buttons);
            d.mouse->setCooperativeLevel(window, kInputDevLevelMouseExclusive);
            d.mouse->setDataFormat(in::DataFormat::Mouse);
            d.mouse->setAxisMode(in::AxisMode::Absolute);
            d.mouse->setBufferSize(kInputDevMouseBufferSize);
            d.mouse->acquire();
        }
    } else {
        d.mouse = nullptr;
    }
    g_qoControllerManager = new (std::nothrow) QoControllerManager();
    if (g_qoControllerManager)
        g_qoControllerManager->Reset();
    d.controllerCount = 0;
    // Has to follow the manager's creation, because found devices are written into its slots.
    InputDevEnumerate();
    QoInputRescanRequest = QoInputRescanRecord{1, kInputDevRescanDelay, kInputDevRescanDelay};
    d.firstDInputSlot = -1;
    return 1;
}

bool QoInputEnumCallback(const in::DeviceInstance& device, void*) {
    QoInputDevices& d = InputDev();
    if (!d.input)
        return true;
    // An XInput pad is also listed as an ordinary game controller. It is turned away here, before
    // the kind tests, or it would occupy a second slot besides the one InputDevReadPad fills.
    if (QoInputIsXInputDevice(device.product)) {
        if (QoControllerManager* m = g_qoControllerManager)
            for (int32_t s = 0; s < kQoInputFirstDInputSlot; ++s) {
                // The listing does not tell which of the XInput slots the pad has, so all are
                // reset; the next successful InputDevReadPad of each restores its kind, name and
                // mapping.
                m->slots[s].kind = kQoInputKindNone;
                m->slots[s].capsRead = 0;
            }
        return true;
    }
    if (device.kind == in::DeviceKind::Keyboard)
        InputDevFoundKeyboard();
    else if (device.kind == in::DeviceKind::Joystick)
        InputDevFoundController(device);
    return true;
}

void QoInputRescan() {
    QoInputDevices& d = InputDev();
    QoControllerManager* m = g_qoControllerManager;
    if (!d.input || !m)
        return;
    for (int32_t s = 0; s < kQoInputFirstDInputSlot; ++s) {
        QoInputDeviceSlot& slot = m->slots[s];
        in::PadCaps caps;
        if (in::padGetCaps(uint32_t(s), in::kPadFlagGamepad, &caps) == in::kPadSuccess) {
            slot.capsRead = 1;
            slot.isNew = 1;
            slot.kind = kQoInputKindXInput;
            slot.motorLowGain = caps.lowMotorMax;
            slot.motorHighGain = caps.highMotorMax;
            ++d.controllerCount;
        } else {
            slot.kind = kQoInputKindNone;
            slot.device = nullptr;
            slot.capsRead = 0;
        }
    }
    // Cleared before the enumeration because InputDevFoundController sets the timer; it stays 0
    // when no controller is found.
    d.removalTimer = 0.0f;
    // With the marks cleared, the enumeration claims slots afresh. Controllers that do not turn up
    // keep their device until QoInputRemovalCheck.
    for (QoInputDeviceSlot& slot : m->slots)
        slot.seen = 0;
    // The keyboard is dropped first, so an unplugged one does not linger; a present one is created
    // again by the enumeration.
    InputDevDropKeyboard();
    InputDevEnumerate();
}

// Sweeps the controller slots after a rescan: a slot claimed by the enumeration loses its mark and
// stays, an unclaimed one with a device is emptied. Since the marks are used up, a second check
// with no enumeration in between would empty the remaining controllers.
void QoInputRemovalCheck() {
    QoControllerManager* m = g_qoControllerManager;
    if (!m)
        return;
    for (int32_t s = kQoInputFirstDInputSlot; s < kQoInputFirstKeyboardSlot; ++s) {
        QoInputDeviceSlot& slot = m->slots[s];
        if (slot.seen)
            slot.seen = 0;
        else if (slot.device)
            InputDevEmptySlot(slot);
    }
}

void QoInputRelease() {
    QoInputDevices& d = InputDev();
    // The keyboard goes first: this clears the pointers its slots share, so the loop below, which
    // covers those slots as well, does not release that object again.
    InputDevDropKeyboard();
    if (QoControllerManager* m = g_qoControllerManager)
        for (int32_t s = kQoInputFirstDInputSlot; s < kQoInputSlots; ++s)
            InputDevEmptySlot(m->slots[s]);
    InputDevRelease(d.mouse);
    if (d.input)
        d.input->release();
    d.input = nullptr;
    if (QoControllerManager* m = g_qoControllerManager) {
        m->controlCount = 0;
        delete m;
    }
    g_qoControllerManager = nullptr;
}

void QoInputResetForTests() {
    QoInputRelease();
    QoInputSetResetHook(nullptr);
    QoInputSetControlFilter(nullptr);
    InputDevStartValues();
    QoInputRescanRequest = QoInputRescanRecord{};
    QoPadRumbleResetForTests();
    QoInputNamesResetForTests();
}

// ---------------------------------------------------------------------------
// XInput pads among the game controllers

int QoInputXInputIdOf(const char16_t* deviceId, uint32_t* productId) {
    // The IG_ mark appears in the device id of XInput pads; ids without it are refused whatever
    // their vendor and product.
    if (!deviceId || !InputDevFind(deviceId, u"IG_"))
        return 0;
    const char16_t* vid = InputDevFind(deviceId, u"VID_");
    const char16_t* pid = InputDevFind(deviceId, u"PID_");
    uint32_t vendor = vid ? InputDevHexField(vid + 4) : 0;
    uint32_t product = pid ? InputDevHexField(pid + 4) : 0;
    // This is the layout of a product GUID's first field, vendor in the low half: VID_045E with
    // PID_028E gives 0x028E045E.
    if (productId)
        *productId = vendor + 65536u * product;
    return 1;
}

// Walks the system's plug-and-play devices through WMI for an XInput device id whose vendor and
// product match. A failure to reach WMI leaves the answer 0, so the device is then handled as an
// ordinary one.
int QoInputIsXInputDevice(const plat::com::Guid& product) {
    namespace com = plat::com;
    // COM may already be running on this thread in another mode; the call then fails, COM stays
    // usable, and uninitialize must be left out at the end.
    bool uninitialise = com::succeeded(com::initialize(com::kApartmentThreaded));
    bool isXInput = false;
    com::Object* object = nullptr;
    com::WbemServices* services = nullptr;
    com::WbemEnumerator* instances = nullptr;
    if (com::succeeded(com::createInstance(com::kClsidWbemLocator, com::kIidWbemLocator, &object)) &&
        object) {
        auto* locator = static_cast<com::WbemLocator*>(object);
        if (com::succeeded(locator->connectServer(u"\\\\.\\root\\cimv2", &services)) && services &&
            com::succeeded(com::setProxyBlanket(services, com::kAuthnWinNT, com::kAuthzNone,
                                                com::kAuthnLevelCall, com::kImpLevelImpersonate)) &&
            com::succeeded(services->createInstanceEnum(u"Win32_PNPEntity", &instances)) &&
            instances) {
            constexpr uint32_t kBatch = 20;
            for (;;) {
                com::WbemObject* batch[kBatch] = {};
                uint32_t returned = 0;
                // Waits up to 10 seconds for at most 20 objects. A result other than kOk, such as
                // that for a last short batch, ends the walk after its objects are handled.
                com::Result r = instances->next(10000, kBatch, batch, &returned);
                if (!com::succeeded(r) || returned == 0)
                    break;
                returned = std::min(returned, kBatch);
                for (uint32_t i = 0; i < returned; ++i) {
                    if (!batch[i])
                        continue;
                    com::Variant id;
                    uint32_t vidPid = 0;
                    // After a match the ids are no longer read, but the loop runs on because each
                    // returned object must be released.
                    if (!isXInput && com::succeeded(batch[i]->get(u"DeviceID", &id)) &&
                        id.type == com::kVariantString && QoInputXInputIdOf(id.text, &vidPid) &&
                        vidPid == product.data1)
                        isXInput = true;
                    batch[i]->release();
                }
                if (isXInput || r != com::kOk)
                    break;
            }
        }
    }
    if (instances)
        instances->release();
    if (services)
        services->release();
    if (object)
        object->release();
    if (uninitialise)
        com::uninitialize();
    return isXInput ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Raw reads

void QoInputSquareStick(int16_t* x, int16_t* y) {
    float a = std::fabs(float(*x));
    float b = std::fabs(float(*y));
    float sum = a * a + b * b;
    float length = sum > 0.0f ? std::sqrt(sum) : 0.0f;
    float larger = std::max(a, b);
    // Keeps the stick's direction and stretches its round travel to a square: the larger axis
    // takes the length of the vector. For x = y = 23170 the length is about 32767 and both axes
    // come out near 32766; 16000 on one axis alone stays about 16000. A centred stick has scale 0
    // and stays 0.
    float scale = (larger > 0.0f ? 32767.0f / larger : 1.0f) * length / 32768.0f;
    *x = int16_t(std::clamp(float(*x) * scale, -32767.0f, 32767.0f));
    *y = int16_t(std::clamp(float(*y) * scale, -32767.0f, 32767.0f));
}

void QoInputSetAxisRanges(in::Device* device) {
    if (!device)
        return;
    for (int32_t a = 0; a < in::kJoystickAxes; ++a)
        device->setRange(uint32_t(in::joystickAxisOffset(a)), -32768, 32767);
}

int QoControllerManager::ReadDeviceState(int32_t slot) {
    // Cleared before the slot test, so a failed read leaves no input of an earlier device behind.
    std::memset(&scratch, 0, sizeof scratch);
    if (slot < 0 || slot >= kQoInputSlots)
        return 0;
    if (slot < kQoInputFirstDInputSlot)
        return InputDevReadPad(*this, slot);
    if (slot < kQoInputFirstKeyboardSlot)
        return InputDevReadController(*this, slot);
    // Keyboard slots put nothing into scratch; they count as readable once ReadKeyboard has polled
    // and the slot is enabled.
    return g_qoInputDevices.keyboardPolled ? slots[slot].keyboardEnabled : 0;
}

// ---------------------------------------------------------------------------
// Keyboard and mouse

int32_t QoInputDevices::SetMouseExclusive(int32_t exclusive) {
    QoInputDevices& d = InputDev();
    int32_t old = d.mouseExclusive;
    uint8_t wanted = exclusive ? 1 : 0;
    if (wanted == d.mouseExclusive)
        return old;
    d.mouseExclusive = wanted;
    if (d.mouse) {
        // The cooperative level cannot be changed while the device is acquired.
        d.mouse->unacquire();
        d.mouse->setCooperativeLevel(
            d.window, wanted ? kInputDevLevelMouseExclusive : kInputDevLevelMouseShared);
        d.mouse->acquire();
    }
    return old;
}

int32_t QoInputMouseExclusiveRelease() { return QoInputDevices::SetMouseExclusive(0); }

void QoInputMouseExclusiveSet(int32_t exclusive) { QoInputDevices::SetMouseExclusive(exclusive); }

const uint8_t* QoInputDevices::ReadKeyboard() {
    QoInputDevices& d = InputDev();
    uint8_t* current = d.keyState[d.keyCurrent];
    d.typedKey = 0;
    // Blocked or absent, the keyboard reads as all keys up, and the cleared buffer is what the
    // next read compares with.
    if ((d.blocking & kQoInputBlockKeyboard) || !d.keyboard) {
        std::memset(current, 0, 256);
        return current;
    }
    d.keyboardPolled = 1;
    if (!in::succeeded(d.keyboard->poll())) {
        if (!in::succeeded(d.keyboard->acquire())) {
            std::memset(current, 0, 256);
            return current;
        }
        d.keyboard->poll();
    }
    const uint8_t* previous = current;
    int32_t next = 1 - d.keyCurrent;
    uint8_t* keys = d.keyState[next];
    if (!in::succeeded(d.keyboard->getState(256, keys)))
        std::memset(keys, 0, 256);
    d.keyCurrent = next;

    // The lowest key that went down since the previous read, other than the
    // newest key (a key held since then is not pressed anew).
    int32_t found = 0;
    bool any = false;
    // Starts at 1 because 0 means no key in typedKey and newestKey.
    for (int32_t k = 1; k < 256; ++k) {
        if (!keys[k])
            continue;
        any = true;
        if (!found && k != d.newestKey && !previous[k])
            found = k;
    }
    if (d.keySuppression > 0) {
        --d.keySuppression;
        // Any key down sets the count back to 6, so six reads without a key must follow before
        // keys come through. The stored state is zeroed as well, which lets the next press be seen
        // as a change.
        if (any)
            d.keySuppression = kInputDevSuppressFrames;
        std::memset(keys, 0, 256);
        return keys;
    }
    if (found) {
        d.newestKey = uint8_t(found);
        d.keyRepeatTimer = kInputDevFirstRepeat;
        d.typedKey = uint8_t(found);
    } else if (d.newestKey && !keys[d.newestKey]) {
        // Letting go of the newest key ends the repeat; other keys still held do not take over.
        d.newestKey = 0;
    } else if (d.newestKey) {
        d.keyRepeatTimer -= QoFrameTime;
        if (d.keyRepeatTimer <= 0.0f) {
            // Adding keeps the overshoot: -0.01 becomes 0.115, so the pace holds. After a long
            // frame, -0.3 only reaches -0.175, and the timer is set to 0.125 so that missed
            // repeats are not caught up in a burst.
            d.keyRepeatTimer += kInputDevNextRepeat;
            if (d.keyRepeatTimer <= 0.0f)
                d.keyRepeatTimer = kInputDevNextRepeat;
            d.typedKey = d.newestKey;
        }
    }
    return keys;
}

const in::MouseState* QoInputDevices::ReadMouseState() {
    QoInputDevices& d = InputDev();
    if ((d.blocking & kQoInputBlockMouse) || !d.mouseEnabled || !d.mouse || d.mouseAxes < 2 ||
        d.mouseButtons < 2)
        return nullptr;
    if (!in::succeeded(d.mouse->poll())) {
        d.mouse->unacquire();
        d.mouse->setCooperativeLevel(d.window, d.mouseExclusive ? kInputDevLevelMouseExclusive
                                                                : kInputDevLevelMouseShared);
        if (!in::succeeded(d.mouse->acquire()))
            return nullptr;
    }
    int32_t next = 1 - d.mouseCurrent;
    if (!in::succeeded(d.mouse->getState(sizeof(in::MouseState), &d.mouseState[next])))
        return nullptr;
    // The current index moves only after a successful read, so a failure leaves the last state in
    // place.
    d.mouseCurrent = next;
    return &d.mouseState[next];
}
