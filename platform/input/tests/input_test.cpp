// The input layer over the headless backend: enumeration, the records filled
// from injected input, cooperative levels, removal and the pads.
#include "platform/input.h"
#include "platform/input/tests/input_test_support.h"
#include "platform/input_headless.h"
#include "platform/tests/scoped_env.h"
#include "platform/ui_headless.h"
#include "platform/ui_window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace in = plat::input;
namespace hl = plat::input::headless;
namespace ui = plat::ui;

namespace {

// Checks the input layer's rules with no real devices: the hl:: calls inject what the hardware
// would report, and the Input, Device and pad calls read it back. A device goes through creation,
// cooperative level and data format, then acquire(), before its reads succeed; losing focus or the
// hardware breaks that chain, and the tests pin down which result each step gives. Key, mouse and
// controller state lives in the input module, so several devices can see the same input. The
// fixture resets that module and windowing around each test. Injected input takes effect without a
// message pump.
intptr_t inputTestProc(ui::Window*, uint32_t, uintptr_t, intptr_t) { return 0; }

// A headless window that has the focus, a fresh input module and an input object.
class InputTest : public InputFixtureBase {
protected:
    // The window is shown before a test runs because devices at a foreground level can be acquired
    // only while it is active.
    void SetUp() override {
        ui::resetWindowingForTests("headless");
        in::resetInputForTests("headless");
        ASSERT_TRUE(ui::registerClass("OrbiskWindow", inputTestProc, 0));
        window = ui::createWindow("OrbiskWindow", "test", ui::kWsOverlappedWindow, 0, 0, 64, 48);
        ASSERT_NE(window, nullptr);
        ui::showWindow(window, ui::kSwShowNormal);
        ASSERT_EQ(in::createInput(&input), in::kOk);
    }
    // The base class releases devices and the input object first, while the module and the window
    // they were made with still exist.
    void TearDown() override {
        InputFixtureBase::TearDown();
        in::resetInputForTests(nullptr);
        ui::resetWindowingForTests();
    }
};

// Each level joins one of exclusive or non-exclusive with one of foreground or background. The
// numbers are the sums of the flags: 22 is 2 + 4 + 16, and 9 is 1 + 8.
constexpr uint32_t kLevelKeyboard =
    in::kCoopNonExclusive | in::kCoopForeground | in::kCoopNoWindowsKey;             // 22
constexpr uint32_t kLevelMouseExclusive = in::kCoopExclusive | in::kCoopForeground;  // 5
constexpr uint32_t kLevelMouseShared = in::kCoopNonExclusive | in::kCoopForeground;  // 6
constexpr uint32_t kLevelJoystick = in::kCoopExclusive | in::kCoopBackground;        // 9

TEST_F(InputTest, EnumeratesKeyboardThenMouseThenControllersWithProductIds) {
    ASSERT_TRUE(hl::attachPad(0));  // a pad is never enumerated
    int first = hl::attachJoystick("Stick", 0x1234, 0x5678, 3, 4, 1);
    std::string longName(80, 'n');
    longName[62] = '\xC3';  // a two-byte character across the cut
    longName[63] = '\xA9';
    int second = hl::attachJoystick(longName.c_str(), 0x045E, 0x028E, 2, 2, 0);
    // Controller numbers start at 1 because 0 reports failure, and a later controller gets a
    // higher number.
    ASSERT_GT(first, 0);
    ASSERT_GT(second, first);

    auto all = enumerate();
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0].kind, in::DeviceKind::Keyboard);
    EXPECT_TRUE(all[0].instance == in::kSystemKeyboard);
    EXPECT_EQ(all[1].kind, in::DeviceKind::Mouse);
    EXPECT_TRUE(all[1].instance == in::kSystemMouse);
    EXPECT_EQ(all[2].kind, in::DeviceKind::Joystick);
    EXPECT_STREQ(all[2].productName, "Stick");
    // The product id fills the upper half and the vendor id the lower, so 0x5678 and 0x1234 give
    // 0x56781234.
    EXPECT_EQ(all[2].product.data1, 0x56781234u);
    EXPECT_EQ(all[2].product.data2, 0);
    EXPECT_EQ(all[3].product.data1, 0x028E045Eu);
    // The cut at 63 bytes would keep 0xC3 at index 62 and lose 0xA9 at index 63. Half a character
    // is not valid UTF-8, so the whole character goes and 62 bytes remain.
    EXPECT_EQ(std::strlen(all[3].productName), 62u);
    // The instance id is what createDevice() is given, so two attached controllers must not share
    // one.
    EXPECT_FALSE(all[2].instance == all[3].instance);

    EXPECT_EQ(enumerate(in::DeviceClass::GameController).size(), 2u);
    auto pointers = enumerate(in::DeviceClass::Pointer);
    ASSERT_EQ(pointers.size(), 1u);
    EXPECT_EQ(pointers[0].kind, in::DeviceKind::Mouse);

    // Stopping after the first, and detached keyboard and mouse.
    int seen = 0;
    // A callback that answers false ends the enumeration, so one call is counted although four
    // devices are attached.
    input->enumDevices(
        in::DeviceClass::All,
        [](const in::DeviceInstance&, void* ctx) {
            ++*static_cast<int*>(ctx);
            return false;
        },
        &seen);
    EXPECT_EQ(seen, 1);
    ASSERT_TRUE(hl::setKeyboardAttached(false));
    ASSERT_TRUE(hl::setMouseAttached(false));
    // The two joysticks are what remains; the pad attached at the start is still left out.
    EXPECT_EQ(enumerate().size(), 2u);
    EXPECT_EQ(input->enumDevices(in::DeviceClass::All, nullptr, nullptr), in::kInvalidParam);
}

TEST_F(InputTest, KeyboardRecordDropsWindowsKeysOnlyAtTheNoWindowsKeyLevel) {
    // This level has the same flags as kLevelKeyboard except the one for the Windows keys, so any
    // difference between the two records comes from that flag.
    in::Device* plain = make(in::kSystemKeyboard, in::DataFormat::Keyboard, kLevelMouseShared);
    in::Device* noWin = make(in::kSystemKeyboard, in::DataFormat::Keyboard, kLevelKeyboard);
    ASSERT_TRUE(plain && noWin);
    ASSERT_EQ(plain->acquire(), in::kOk);
    ASSERT_EQ(noWin->acquire(), in::kOk);
    // 0xDB and 0xDC are the two Windows keys; the others are ordinary keys that both devices must
    // show.
    for (int code : {0x01, 0x0E, 0xC5, 0xDB, 0xDC})
        ASSERT_TRUE(hl::keyDown(code));
    ASSERT_TRUE(hl::keyUp(0x0E));

    in::KeyboardState a{}, b{};
    // An acquired keyboard answers kNoEffect to poll(), where a joystick answers kOk. Callers must
    // not treat it as a failure.
    EXPECT_EQ(plain->poll(), in::kNoEffect);
    ASSERT_EQ(plain->getState(sizeof(a), &a), in::kOk);
    ASSERT_EQ(noWin->getState(sizeof(b), &b), in::kOk);
    EXPECT_EQ(a.keys[0x01], in::kKeyDown);
    EXPECT_EQ(a.keys[0x0E], 0);
    EXPECT_EQ(a.keys[0xC5], in::kKeyDown);
    EXPECT_EQ(a.keys[0xDB], in::kKeyDown);
    EXPECT_EQ(a.keys[0xDC], in::kKeyDown);
    EXPECT_EQ(b.keys[0x01], in::kKeyDown);
    // The keys are down in the shared state, as the plain device shows; they are dropped while
    // this device's record is filled.
    EXPECT_EQ(b.keys[0xDB], 0);
    EXPECT_EQ(b.keys[0xDC], 0);

    in::DeviceCaps caps;
    ASSERT_EQ(plain->getCaps(&caps), in::kOk);
    EXPECT_EQ(caps.flags, in::kCapsAttached);
    EXPECT_GT(caps.buttons, 100u);
    EXPECT_LE(caps.buttons, 237u);
}

TEST_F(InputTest, FocusLossReleasesKeysAndForegroundDevicesUntilTheWindowIsActiveAgain) {
    in::Device* kb = make(in::kSystemKeyboard, in::DataFormat::Keyboard, kLevelKeyboard);
    ASSERT_TRUE(kb);
    ASSERT_EQ(kb->acquire(), in::kOk);
    // A key and a mouse button are held when the focus goes, and no release is injected for
    // either.
    hl::keyDown(0x1E);
    hl::mouseButton(0, true);

    ASSERT_TRUE(ui::headless::setActive(false));
    in::KeyboardState s{};
    // The first poll() after the loss reports it and the device is no longer acquired, so the read
    // that follows gets kNotAcquired. Acquiring again fails until the window is active.
    EXPECT_EQ(kb->poll(), in::kInputLost);
    EXPECT_EQ(kb->getState(sizeof(s), &s), in::kNotAcquired);
    EXPECT_EQ(kb->acquire(), in::kNotForeground);

    ASSERT_TRUE(ui::headless::setActive(true));
    ASSERT_EQ(kb->acquire(), in::kOk);
    ASSERT_EQ(kb->getState(sizeof(s), &s), in::kOk);
    EXPECT_EQ(s.keys[0x1E], 0);  // released by the focus loss

    // This device is made after the focus came back, so a button that reads up shows that the loss
    // cleared the module's shared state and not just the records of devices acquired at the time.
    in::Device* mouse = make(in::kSystemMouse, in::DataFormat::Mouse, kLevelMouseShared);
    ASSERT_EQ(mouse->acquire(), in::kOk);
    in::MouseState ms{};
    ASSERT_EQ(mouse->getState(sizeof(ms), &ms), in::kOk);
    EXPECT_EQ(ms.buttons[0], 0);
}

TEST_F(InputTest, MouseCountsAccumulateInAbsoluteModeAndExclusiveForegroundIsRelativePointer) {
    in::Device* mouse = make(in::kSystemMouse, in::DataFormat::Mouse, kLevelMouseExclusive);
    ASSERT_TRUE(mouse);
    // The axis mode and the buffer size are set first because an acquired device refuses a new
    // mode, as checked below.
    ASSERT_EQ(mouse->setAxisMode(in::AxisMode::Absolute), in::kOk);
    ASSERT_EQ(mouse->setBufferSize(16), in::kOk);
    in::DeviceCaps caps;
    ASSERT_EQ(mouse->getCaps(&caps), in::kOk);
    EXPECT_EQ(caps.flags, in::kCapsAttached);
    EXPECT_EQ(caps.axes, 3u);
    EXPECT_EQ(caps.buttons, 5u);

    EXPECT_FALSE(hl::relativeMouse());
    ASSERT_EQ(mouse->acquire(), in::kOk);
    // Taking the device at the exclusive foreground level is what switches the pointer to relative
    // mode; setting the level alone did not.
    EXPECT_TRUE(hl::relativeMouse());
    EXPECT_EQ(mouse->setAxisMode(in::AxisMode::Relative), in::kAcquired);

    hl::mouseMove(5, -3);
    hl::mouseMove(2, 1);
    hl::mouseWheel(-2);
    ASSERT_TRUE(hl::mouseButton(1, true));
    // Buttons are numbered 0 to 7, so 8 is refused and changes nothing.
    EXPECT_FALSE(hl::mouseButton(8, true));
    in::MouseState s{};
    ASSERT_EQ(mouse->getState(sizeof(s), &s), in::kOk);
    // The movements add up: 5 + 2 = 7 across and -3 + 1 = -2 down. The wheel counts kWheelNotch
    // for each notch, with the sign kept.
    EXPECT_EQ(s.x, 7);
    EXPECT_EQ(s.y, -2);
    EXPECT_EQ(s.wheel, -2 * in::kWheelNotch);
    EXPECT_EQ(s.buttons[0], 0);
    EXPECT_EQ(s.buttons[1], in::kKeyDown);
    hl::mouseMove(1, 1);
    ASSERT_EQ(mouse->getState(sizeof(s), &s), in::kOk);
    // Reading does not reset an absolute axis, so one more count takes 7 to 8.
    EXPECT_EQ(s.x, 8);  // still the counter

    // A focus loss ends the relative pointer with the acquisition.
    ui::headless::setActive(false);
    EXPECT_EQ(mouse->poll(), in::kInputLost);
    // Checked after poll(), the call that reports the loss.
    EXPECT_FALSE(hl::relativeMouse());
    ui::headless::setActive(true);

    // Relative mode reads the movement since the previous read; a shared
    // level leaves the pointer alone.
    ASSERT_EQ(mouse->setCooperativeLevel(window, kLevelMouseShared), in::kOk);
    // Accepted without an unacquire() because the focus loss already ended the acquisition.
    ASSERT_EQ(mouse->setAxisMode(in::AxisMode::Relative), in::kOk);
    ASSERT_EQ(mouse->acquire(), in::kOk);
    EXPECT_FALSE(hl::relativeMouse());
    hl::mouseMove(-4, 6);
    ASSERT_EQ(mouse->getState(sizeof(s), &s), in::kOk);
    EXPECT_EQ(s.x, -4);
    EXPECT_EQ(s.y, 6);
    // The previous read used up the movement, so a second read with nothing injected in between
    // gives 0.
    ASSERT_EQ(mouse->getState(sizeof(s), &s), in::kOk);
    EXPECT_EQ(s.x, 0);

    // A detached mouse says so and cannot be acquired.
    ASSERT_TRUE(hl::setMouseAttached(false));
    EXPECT_EQ(mouse->poll(), in::kUnplugged);
    EXPECT_EQ(mouse->getState(sizeof(s), &s), in::kUnplugged);
    // Capabilities can still be read with the mouse gone; the cleared attached flag is what tells
    // the caller.
    ASSERT_EQ(mouse->getCaps(&caps), in::kOk);
    EXPECT_EQ(caps.flags, 0u);
    mouse->unacquire();
    EXPECT_EQ(mouse->acquire(), in::kUnplugged);
}

TEST_F(InputTest, JoystickRecordFollowsCountsRangesAndClamps) {
    // The counts are beyond what a record holds and are cut to its limits: 40 axes to 32, 200
    // buttons to 128 and 9 hats to 4.
    int id = hl::attachJoystick("Wheel", 1, 2, 40, 200, 9);
    auto found = enumerate(in::DeviceClass::GameController);
    ASSERT_EQ(found.size(), 1u);
    in::Device* d = make(found[0].instance, in::DataFormat::Joystick, kLevelJoystick);
    ASSERT_TRUE(d);
    in::DeviceCaps caps;
    ASSERT_EQ(d->getCaps(&caps), in::kOk);
    EXPECT_EQ(caps.kind, in::DeviceKind::Joystick);
    EXPECT_EQ(caps.axes, 32u);
    EXPECT_EQ(caps.buttons, 128u);
    EXPECT_EQ(caps.hats, 4u);

    // Axes are named by their offset in the JoystickState record, not by their number, so
    // joystickAxisOffset() converts the index.
    ASSERT_EQ(d->setRange(uint32_t(in::joystickAxisOffset(1)), 0, 65535), in::kOk);
    ASSERT_EQ(d->setRange(uint32_t(in::joystickAxisOffset(31)), -100, 100), in::kOk);
    EXPECT_EQ(d->setRange(32, -1, 1), in::kObjectNotFound);  // a hat, not an axis
    // An empty range is refused: the lower bound has to be below the upper one.
    EXPECT_EQ(d->setRange(0, 5, 5), in::kInvalidParam);

    in::JoystickState raw{};
    raw.x = 100000;               // clamped to 32767
    raw.y = -32768;               // 0 in 0..65535
    raw.forceSliders[1] = 32767;  // axis 31: 100 in -100..100
    raw.hats[0] = 4500;
    raw.hats[1] = 36000;  // not a direction: centred
    raw.hats[2] = -5;
    // Two different non-zero bytes, 1 and 0x80, which must both come back as kKeyDown.
    raw.buttons[0] = 1;
    raw.buttons[127] = 0x80;
    ASSERT_TRUE(hl::setJoystickState(id, raw));

    // Reads need the device acquired.
    in::JoystickState s{};
    EXPECT_EQ(d->poll(), in::kNotAcquired);
    EXPECT_EQ(d->getState(sizeof(s), &s), in::kNotAcquired);
    ASSERT_EQ(d->acquire(), in::kOk);
    // A repeated acquire() is harmless: it answers kNoEffect and the device stays acquired.
    EXPECT_EQ(d->acquire(), in::kNoEffect);
    ASSERT_EQ(d->poll(), in::kOk);
    // The size has to match the record of the data format; one byte less is refused.
    EXPECT_EQ(d->getState(sizeof(s) - 1, &s), in::kInvalidParam);
    ASSERT_EQ(d->getState(sizeof(s), &s), in::kOk);
    EXPECT_EQ(s.x, 32767);
    // The device's own -32768 to 32767 is mapped onto the range set above, so its lowest value
    // lands on 0 in 0 to 65535 and its highest on 100 in -100 to 100.
    EXPECT_EQ(s.y, 0);
    EXPECT_EQ(in::joystickAxis(s, 31), 100);
    EXPECT_EQ(s.hats[0], 4500);
    EXPECT_EQ(s.hats[1], in::kHatCentred);
    EXPECT_EQ(s.hats[2], in::kHatCentred);
    EXPECT_EQ(s.buttons[0], in::kKeyDown);
    EXPECT_EQ(s.buttons[127], in::kKeyDown);

    // A smaller controller: positions beyond its counts read empty.
    int small = hl::attachJoystick("Small", 3, 4, 1, 1, 0);
    // The record is reused, so hat 0 still holds 4500 and x still 100000. This controller has one
    // axis, one button and no hat, so y, button 1 and that hat must all be dropped.
    raw.y = 1234;
    raw.buttons[1] = 1;
    ASSERT_TRUE(hl::setJoystickState(small, raw));
    auto both = enumerate(in::DeviceClass::GameController);
    ASSERT_EQ(both.size(), 2u);
    // Relies on controllers being enumerated in the order they were attached: index 0 is the wheel
    // and index 1 the small one.
    in::Device* e = make(both[1].instance, in::DataFormat::Joystick, kLevelJoystick);
    ASSERT_EQ(e->acquire(), in::kOk);
    ASSERT_EQ(e->getState(sizeof(s), &s), in::kOk);
    EXPECT_EQ(s.x, 32767);
    EXPECT_EQ(s.y, 0);
    EXPECT_EQ(s.hats[0], in::kHatCentred);
    EXPECT_EQ(s.buttons[0], in::kKeyDown);
    EXPECT_EQ(s.buttons[1], 0);
}

TEST_F(InputTest, RemovedJoystickFailsItsPollAndItsCreation) {
    int id = hl::attachJoystick("Pad", 1, 2, 2, 2, 1);
    auto found = enumerate(in::DeviceClass::GameController);
    ASSERT_EQ(found.size(), 1u);
    in::Device* d = make(found[0].instance, in::DataFormat::Joystick, kLevelJoystick);
    ASSERT_EQ(d->acquire(), in::kOk);
    ASSERT_EQ(d->poll(), in::kOk);

    ASSERT_TRUE(hl::detachJoystick(id));
    // The number stops being valid with the first detach, so a second one fails.
    EXPECT_FALSE(hl::detachJoystick(id));
    in::JoystickState s{};
    EXPECT_EQ(d->poll(), in::kUnplugged);
    // The read gives the same answer as the poll before it: kUnplugged is reported again, not just
    // once.
    EXPECT_EQ(d->getState(sizeof(s), &s), in::kUnplugged);
    in::DeviceCaps caps;
    ASSERT_EQ(d->getCaps(&caps), in::kOk);
    EXPECT_EQ(caps.flags, 0u);
    EXPECT_TRUE(enumerate(in::DeviceClass::GameController).empty());

    // Devices made before a reset read as removed.
    in::Device* kb = make(in::kSystemKeyboard, in::DataFormat::Keyboard, kLevelKeyboard);
    ASSERT_EQ(kb->acquire(), in::kOk);
    // The reset brings in a new module state. The old keyboard device stays tied to the previous
    // one, so it reads as unplugged even though it was attached and acquired a moment before.
    in::resetInputForTests("headless");
    EXPECT_EQ(kb->poll(), in::kUnplugged);
    EXPECT_EQ(d->poll(), in::kUnplugged);

    // Enumerated, then gone before it was created.
    in::Device* late = reinterpret_cast<in::Device*>(1);
    // The instance id comes from the enumeration before the detach. The pointer starts out
    // non-null so that the test can see createDevice() clear it on failure.
    EXPECT_EQ(input->createDevice(found[0].instance, &late), in::kDeviceNotFound);
    EXPECT_EQ(late, nullptr);
}

TEST_F(InputTest, DeviceSettingsAreChecked) {
    in::Device* d = nullptr;
    // Calls createDevice() directly because make() would already set the level and the format, and
    // this test needs a device without them.
    ASSERT_EQ(input->createDevice(in::kSystemKeyboard, &d), in::kOk);
    // Handing the device to the fixture's list gets it released in TearDown.
    devices.push_back(d);
    in::KeyboardState s{};
    EXPECT_EQ(d->acquire(), in::kInvalidParam);  // no data format yet
    EXPECT_EQ(d->getState(sizeof(s), &s), in::kInvalidParam);
    // The format has to fit the kind of device, so a keyboard refuses the mouse record.
    EXPECT_EQ(d->setDataFormat(in::DataFormat::Mouse), in::kInvalidParam);
    EXPECT_EQ(d->setRange(0, -1, 1), in::kObjectNotFound);
    // Each refused row breaks one rule: both sharing flags at once, neither foreground nor
    // background, an unknown flag, or foreground without a window. Background needs no window. The
    // last row leaves a valid level for the acquire() below.
    struct {
        ui::Window* window;
        uint32_t flags;
        in::Result expected;
    } const levels[] = {
        {window, in::kCoopExclusive | in::kCoopNonExclusive | in::kCoopForeground,
         in::kInvalidParam},
        {window, in::kCoopNonExclusive, in::kInvalidParam},
        {window, in::kCoopNonExclusive | in::kCoopBackground | 0x100, in::kInvalidParam},
        {nullptr, kLevelKeyboard, in::kInvalidParam},  // foreground without a window
        {nullptr, in::kCoopNonExclusive | in::kCoopBackground, in::kOk},
        {window, kLevelKeyboard, in::kOk},
    };
    for (const auto& l : levels)
        EXPECT_EQ(d->setCooperativeLevel(l.window, l.flags), l.expected) << l.flags;
    ASSERT_EQ(d->setDataFormat(in::DataFormat::Keyboard), in::kOk);
    ASSERT_EQ(d->acquire(), in::kOk);
    // Refused although the format is the one already set: while acquired, the device does not
    // compare settings, it turns them down.
    EXPECT_EQ(d->setDataFormat(in::DataFormat::Keyboard), in::kAcquired);
    EXPECT_EQ(d->setCooperativeLevel(window, kLevelKeyboard), in::kAcquired);
    EXPECT_EQ(d->unacquire(), in::kOk);
    EXPECT_EQ(d->unacquire(), in::kNoEffect);
    EXPECT_EQ(input->createDevice(in::kSystemKeyboard, nullptr), in::kInvalidParam);
}

TEST_F(InputTest, PadsReadTheirStateCapsAndRecordMotorCalls) {
    in::PadState state;
    // Filled with ones so that the check below can tell a cleared record from an untouched one: a
    // failed read still resets the state.
    state.buttons = 0xFFFF;
    EXPECT_EQ(in::padGetState(0, &state), in::kPadNotConnected);
    EXPECT_EQ(state.buttons, 0);
    // Users run from 0 to 3. A number outside that is a bad argument, while a valid user without a
    // pad is kPadNotConnected.
    EXPECT_EQ(in::padGetState(4, &state), in::kPadBadArguments);

    in::PadCaps quiet;
    quiet.lowMotorMax = quiet.highMotorMax = 0;
    // User 2 is taken while 0 and 1 stay empty, so pads need not fill the users in order. Its
    // capabilities say it has no motors.
    ASSERT_TRUE(hl::attachPad(2, quiet));
    EXPECT_FALSE(hl::attachPad(2));
    EXPECT_FALSE(hl::attachPad(4));
    in::PadState pressed;
    pressed.buttons = in::kPadA | in::kPadStart;
    pressed.thumbLY = -32768;
    pressed.rightTrigger = 255;
    ASSERT_TRUE(hl::setPadState(2, pressed));
    ASSERT_EQ(in::padGetState(2, &state), in::kPadSuccess);
    EXPECT_EQ(state.buttons, in::kPadA | in::kPadStart);
    // Injected pad state comes back as set, with -32768 keeping its sign and value.
    EXPECT_EQ(state.thumbLY, -32768);
    EXPECT_EQ(state.rightTrigger, 255);
    in::PadCaps caps;
    ASSERT_EQ(in::padGetCaps(2, in::kPadFlagGamepad, &caps), in::kPadSuccess);
    EXPECT_EQ(caps.type, in::kPadTypeGamepad);
    EXPECT_EQ(caps.lowMotorMax, 0);
    EXPECT_EQ(in::padGetCaps(1, 0, &caps), in::kPadNotConnected);

    // Speeds outside the motors' range, and a pad without motors, still give success.
    EXPECT_EQ(in::padSetMotors(2, 70000, -5), in::kPadSuccess);
    EXPECT_EQ(in::padSetMotors(1, 100, 100), in::kPadNotConnected);
    EXPECT_EQ(in::padSetMotors(7, 0, 0), in::kPadBadArguments);
    auto calls = hl::motorCalls();
    // Refused calls are logged as well, in call order, with the speeds as the caller gave them:
    // 70000 is kept, not clamped.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].user, 2u);
    EXPECT_EQ(calls[0].low, 70000);
    EXPECT_EQ(calls[0].result, in::kPadSuccess);
    EXPECT_EQ(calls[1].result, in::kPadNotConnected);
    EXPECT_EQ(calls[2].result, in::kPadBadArguments);

    ASSERT_TRUE(hl::detachPad(2));
    EXPECT_EQ(in::padGetState(2, &state), in::kPadNotConnected);
}

TEST_F(InputTest, KeyboardLayoutComesFromTheEnvironmentUntilATestSetsOne) {
    ScopedEnv env;
    // The value is hexadecimal with or without the 0x prefix. Text that is not a number, such as
    // "German", gives the same default as an unset variable.
    const struct {
        const char* value;
        uint32_t layout;
    } cases[] = {{nullptr, 0x04090409},
                 {"0x04070407", 0x04070407},
                 {"040C040C", 0x040C040C},
                 {"German", 0x04090409}};
    for (const auto& c : cases) {
        env.set("QO_KEYBOARD_LAYOUT", c.value);
        // The reset after each change makes the module answer from the new value of the variable.
        in::resetInputForTests("headless");
        EXPECT_EQ(in::keyboardLayoutId(), c.layout) << (c.value ? c.value : "unset");
    }
    // The variable still holds "German" at this point, so the answer below has to come from the
    // layout set here.
    ASSERT_TRUE(hl::setKeyboardLayout(0x08090809));
    EXPECT_EQ(in::keyboardLayoutId(), 0x08090809u);
}

}  // namespace
