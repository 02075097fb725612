// The input devices over scripted headless devices: discovery, the raw reads
// of pads, game controllers and the keyboard, rescans, removal and release.
#include "davade/pc/qoinput.h"

#include "davade/pc/tests/qoinput_fixture.h"
#include "platform/com.h"
#include "platform/com_wmi.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace in = plat::input;
namespace hl = plat::input::headless;
namespace com = plat::com;

namespace {

using InputDevicesTest = InputFixture;

// ---------------------------------------------------------------------------
// Pads

TEST(InputSquareStick, ScalesTheCircleToTheSquare) {
    struct Case {
        int16_t x, y, wantX, wantY;
    };
    // The scale factor 32767/32768 and truncation explain the odd last digits. On the diagonal,
    // 23170 times the square root of 2 is about 32767.3, which the factor brings to 32766.3 and so
    // 32766. Likewise 16384 grows to about 23170.5, then 23169.8, and is cut to 23169. The
    // negative rows mirror this, so the cut goes towards zero and not downwards.
    const Case cases[] = {
        {32767, 32767, 32767, 32767},   // clamped
        {23170, 23170, 32766, 32766},   // the circle's corner reaches the square's
        {0, 32767, 0, 32766},           // on an axis only the 32767/32768 scale acts
        {-32767, 0, -32766, 0},
        {0, 0, 0, 0},
        {-16384, 16384, -23169, 23169},
    };
    for (const Case& c : cases) {
        // The function rewrites both coordinates in place, so it works on copies and the failure
        // message can still print the input pair.
        int16_t x = c.x, y = c.y;
        QoInputSquareStick(&x, &y);
        EXPECT_EQ(x, c.wantX) << c.x << "," << c.y;
        EXPECT_EQ(y, c.wantY) << c.x << "," << c.y;
    }
}

// Two pads are attached before the devices start: one with default capabilities in slot 0, one
// without motors in slot 1. Slot 0 is then read, unplugged and read again, so everything a read
// stores has to be undone by the failing read.
TEST_F(InputDevicesTest, APadReadsItsButtonsAxesAndIdentityAndGoesWhenUnplugged) {
    in::PadCaps quiet;
    quiet.lowMotorMax = quiet.highMotorMax = 0;
    ASSERT_TRUE(hl::attachPad(0));
    ASSERT_TRUE(hl::attachPad(1, quiet));
    in::PadState st;
    // These four buttons land at scratch indices 0 (A), 6 (Back), 9 (right thumb) and 128 (pad
    // up). The pad's directions share the indices from 128 up with the hat directions of game
    // controllers.
    st.buttons = in::kPadA | in::kPadBack | in::kPadDpadUp | in::kPadRightThumb;
    st.thumbLY = -32768;  // negated: 32767 before squaring
    st.thumbRX = 12000;
    st.leftTrigger = 255;
    st.rightTrigger = 1;
    ASSERT_TRUE(hl::setPadState(0, st));
    QoControllerManager& m = Start();

    EXPECT_EQ(m.ReadDeviceState(0), 1);
    const QoInputDeviceSlot& s = m.slots[0];
    EXPECT_EQ(s.kind, kQoInputKindXInput);
    EXPECT_EQ(s.capsRead, 1);
    EXPECT_STREQ(s.name, "XBOX 360 Controller for Windows");
    EXPECT_EQ(s.product.data1, kQoXInputProductId);
    EXPECT_EQ(s.motorLowGain, 65535);
    EXPECT_EQ(s.motorHighGain, 65535);
    EXPECT_EQ(s.backHeld, 1);
    EXPECT_EQ(QoInputAnyXInputBack(), 1);
    std::vector<int> held;
    for (int b = 0; b < kQoInputButtons; ++b)
        if (m.scratch.button[b])
            held.push_back(b);
    EXPECT_EQ(held, (std::vector<int>{0, 6, 9, 128}));
    EXPECT_EQ(m.scratch.axis[0], 0);
    // The stick's -32768 has no positive counterpart in 16 bits, so negation has to stop at 32767.
    // The squaring scale then gives 32766. The right stick's 12000 goes through the same scale:
    // 11999.6 is cut to 11999.
    EXPECT_EQ(m.scratch.axis[1], 32766);
    EXPECT_EQ(m.scratch.axis[3], 11999);
    // A trigger byte is multiplied by 128, so its full range ends at 32640 and not at 32767; the
    // smallest pull, 1, gives 128.
    EXPECT_EQ(m.scratch.axis[6], 255 * 128);
    EXPECT_EQ(m.scratch.axis[7], 128);

    EXPECT_EQ(m.ReadDeviceState(1), 1);
    EXPECT_EQ(m.slots[1].motorLowGain, 0);  // a pad that cannot rumble
    EXPECT_EQ(m.slots[1].motorHighGain, 0);
    EXPECT_EQ(m.slots[1].backHeld, 0);

    ASSERT_TRUE(hl::detachPad(0));
    EXPECT_EQ(m.ReadDeviceState(0), 0);
    EXPECT_EQ(m.slots[0].kind, kQoInputKindNone);
    EXPECT_EQ(m.slots[0].capsRead, 0);
    // This answer covers all the pads, so the Back button held on the unplugged pad must not
    // linger: slot 1 never pressed it, and the result has to fall to 0.
    EXPECT_EQ(QoInputAnyXInputBack(), 0);
    EXPECT_EQ(m.ReadDeviceState(2), 0);  // nobody there
    // Slots run from 0 to 13. The indices on either side of that range must be refused before the
    // slot table is touched.
    EXPECT_EQ(m.ReadDeviceState(-1), 0);
    EXPECT_EQ(m.ReadDeviceState(14), 0);
}

// ---------------------------------------------------------------------------
// Game controllers

TEST_F(InputDevicesTest, AControllerFillsTheFirstFreeSlotWithItsCapabilitiesAndReadsRaw) {
    // The name is longer than the slot can hold. The slot keeps 63 characters and the terminator,
    // so the later comparison also shows that the copy is ended properly.
    std::string longName(80, 'n');
    ASSERT_GT(hl::attachJoystick(longName.c_str(), 0x1234, 0x5678, 4, 12, 1), 0);
    QoControllerManager& m = Start();
    const QoInputDeviceSlot& s = m.slots[4];
    EXPECT_EQ(s.kind, kQoInputKindDInput);
    EXPECT_EQ(s.buttons, 12);
    EXPECT_EQ(s.axes, 4);
    EXPECT_EQ(s.hats, 1);
    EXPECT_EQ(s.padValue, 32);
    EXPECT_EQ(s.isNew, 1);
    EXPECT_EQ(s.seen, 1);
    EXPECT_EQ(s.capsRead, 1);
    // The product number goes in the upper half and the vendor number in the lower: 0x5678 and
    // 0x1234 make 0x56781234. The XInput check compares ids in this same layout.
    EXPECT_EQ(s.product.data1, 0x56781234u);
    EXPECT_EQ(std::string(s.name), std::string(63, 'n'));
    EXPECT_EQ(g_qoInputDevices.controllerCount, 1);
    EXPECT_EQ(g_qoInputDevices.firstDInputSlot, -1);  // start-up sets it back
    EXPECT_FLOAT_EQ(g_qoInputDevices.removalTimer, 1.0f);
    EXPECT_EQ(m.slots[5].kind, kQoInputKindNone);

    in::JoystickState js{};
    js.x = -32768;
    js.rz = 32767;  // axis 5 is beyond the four axes: reads 0
    js.y = 20000;
    js.buttons[3] = 1;
    js.buttons[11] = 1;
    js.buttons[12] = 1;  // beyond the count
    // Hat angles in hundredths of a degree and the buttons 128-131 they give.
    struct Hat {
        int32_t angle;
        std::vector<int> want;
    };
    // An angle of -1 is a centred hat. Multiples of 9000 give one direction and the angles between
    // them give two. There is no rounding to the nearest eighth: 35999 is one step short of
    // straight up and still reports both 128 and 131.
    const Hat hats[] = {
        {-1, {}},          {0, {128}},         {4500, {128, 129}}, {9000, {129}},
        {13500, {129, 130}}, {18000, {130}},   {22500, {130, 131}}, {27000, {131}},
        {31500, {128, 131}}, {35999, {128, 131}},
    };
    for (const Hat& h : hats) {
        js.hats[0] = h.angle;
        // The headless backend numbers this first joystick 1, while the manager keeps it in slot
        // 4. The two numbers are unrelated.
        ASSERT_TRUE(hl::setJoystickState(1, js));
        ASSERT_EQ(m.ReadDeviceState(4), 1);
        std::vector<int> dirs;
        for (int b = 128; b < 132; ++b)
            if (m.scratch.button[b])
                dirs.push_back(b);
        EXPECT_EQ(dirs, h.want) << h.angle;
    }
    // Unlike a pad's sticks, these axes are passed on unscaled, so -32768 and 20000 arrive
    // unchanged. The values come from the last pass of the hat loop, which altered nothing but the
    // hat.
    EXPECT_EQ(m.scratch.axis[0], -32768);
    EXPECT_EQ(m.scratch.axis[1], 20000);
    EXPECT_EQ(m.scratch.axis[5], 0);
    std::vector<int> held;
    for (int b = 0; b < 128; ++b)
        if (m.scratch.button[b])
            held.push_back(b);
    EXPECT_EQ(held, (std::vector<int>{3, 11}));

    // Unplugged: the failing poll releases the device and empties the slot.
    ASSERT_TRUE(hl::detachJoystick(1));
    EXPECT_EQ(m.ReadDeviceState(4), 0);
    EXPECT_EQ(m.slots[4].device, nullptr);
    EXPECT_EQ(m.slots[4].kind, kQoInputKindNone);
    // Reading the slot again after its device pointer has been cleared must fail quietly, not poll
    // through the null pointer.
    EXPECT_EQ(m.ReadDeviceState(4), 0);
}

TEST_F(InputDevicesTest, ButtonCountsFromTheSystemAreBounded) {
    struct Case {
        const char* name;
        int buttons;
        int16_t want;
    };
    // The reduction by two needs both the maker's name, in either case of letters, and one of the
    // two model numbers. "Saitek X52" and "P2600 by someone else" each have one half of that and
    // keep their 12 buttons. Results below zero become 0: one button less two is -1, and 128 read
    // as a signed byte is -128.
    const Case cases[] = {
        {"Saitek P2600 Rumble Force Pad", 12, 10},
        {"SAITEK p2900 wireless", 14, 12},
        {"saitek P2900", 1, 0},  // two fewer than one: none
        {"Saitek X52", 12, 12},
        {"P2600 by someone else", 12, 12},
        {"Big", 128, 0},  // the low byte is negative: none
        {"Wide", 127, 127},
    };
    for (const Case& c : cases)
        ASSERT_GT(hl::attachJoystick(c.name, 1, 2, 2, c.buttons, 0), 0);
    QoControllerManager& m = Start();
    // Six slots: the seventh controller is ignored.
    EXPECT_EQ(g_qoInputDevices.controllerCount, 6);
    // Controllers take slots 4 to 9 in the order they were attached, so slot 4 + i belongs to
    // cases[i].
    for (int i = 0; i < 6; ++i) {
        EXPECT_STREQ(m.slots[4 + i].name, cases[i].name);
        EXPECT_EQ(m.slots[4 + i].buttons, cases[i].want) << cases[i].name;
    }
}

TEST_F(InputDevicesTest, RescansKeepAControllersSlotAndTheRemovalCheckDropsTheUnseen) {
    int a = hl::attachJoystick("A", 1, 1, 2, 4, 0);
    ASSERT_GT(hl::attachJoystick("B", 2, 2, 2, 4, 0), 0);
    QoControllerManager& m = Start();
    ASSERT_STREQ(m.slots[4].name, "A");
    ASSERT_STREQ(m.slots[5].name, "B");

    // B stays in slot 5 when A has gone and a new one came before it.
    ASSERT_TRUE(hl::detachJoystick(a));
    int c = hl::attachJoystick("C", 3, 3, 2, 4, 0);
    ASSERT_GT(c, 0);
    // The rescan puts the newcomer in the slot that A left and must recognise B as already
    // present. If B moved, a player's assignment to slot 5 would point at a different controller.
    QoInputRescan();
    EXPECT_STREQ(m.slots[4].name, "C");
    EXPECT_STREQ(m.slots[5].name, "B");
    EXPECT_EQ(m.slots[5].seen, 1);

    // C goes and a rescan finds only B: slot 4 is unseen but keeps its
    // record until the removal check a second later.
    ASSERT_TRUE(hl::detachJoystick(c));
    QoInputRescan();
    EXPECT_EQ(m.slots[4].seen, 0);
    EXPECT_EQ(m.slots[4].kind, kQoInputKindDInput);
    // Thirty frames of 1/30 s use up the one-second removal timer. The reads go to keyboard slot
    // 10 on purpose: a failed read of slot 4 would empty it at once and hide whether the timed
    // check works.
    for (int frame = 0; frame < 30; ++frame)
        Read(10);  // frames that never read slot 4
    EXPECT_EQ(m.slots[4].kind, kQoInputKindNone);
    EXPECT_EQ(m.slots[4].device, nullptr);
    EXPECT_EQ(m.slots[5].kind, kQoInputKindDInput);  // seen: only its mark goes
    EXPECT_EQ(m.slots[5].seen, 0);
}

TEST_F(InputDevicesTest, TheArmedRescanRunsOnceItsTimeIsUpAndFindsNewDevices) {
    QoControllerManager& m = Start();
    EXPECT_EQ(m.slots[4].kind, kQoInputKindNone);
    // Attached after start-up, this controller stays unknown until a rescan runs; Start has
    // already cleared the rescan that start-up requests.
    ASSERT_GT(hl::attachJoystick("Late", 5, 6, 2, 4, 0), 0);
    QoInputArmRescan(2.0f);  // as a device-change notice does
    // Three frames of 0.5 s add up to 1.5 s, short of the 2 s asked for, so slot 4 must still be
    // empty. The fourth frame reaches 2 s and triggers the rescan.
    QoFrameTime = 0.5f;
    for (int frame = 0; frame < 3; ++frame)
        Read(10);
    EXPECT_EQ(m.slots[4].kind, kQoInputKindNone);
    Read(10);
    EXPECT_EQ(m.slots[4].kind, kQoInputKindDInput);
    EXPECT_EQ(QoInputRescanRequest.rescansPending, 0);
}

// ---------------------------------------------------------------------------
// XInput pads among the game controllers

TEST(InputXInputId, DeviceIdsWithIgNameTheirVendorAndProduct) {
    struct Case {
        const char16_t* id;
        int want;
        uint32_t product;
    };
    // The id matches on "IG_" alone; the numbers are read separately as hexadecimal, in either
    // case, and packed with the product in the upper half. VID_12345 stops after 1234 and
    // PID_00019 after 0001, which gives 0x00011234. A number that cannot be read counts as 0 and
    // does not cancel the match.
    const Case cases[] = {
        {u"USB\\VID_045E&PID_028E&IG_00\\6&1F2B", 1, 0x028E045E},
        {u"HID\\VID_046d&PID_c216&IG_01", 1, 0xC216046D},
        {u"USB\\VID_045E&PID_028E\\6&1F2B", 0, 0},  // no "IG_"
        {u"IG_00&VID_&PID_ZZ", 1, 0},               // present but unreadable
        {u"IG_00", 1, 0},
        {u"IG_&VID_12345&PID_00019", 1, 0x00011234},  // four digits at most
        {u"", 0, 0},
    };
    for (const Case& c : cases) {
        // Preset to a value that no case expects, so an expected product of 0 proves that the
        // function wrote it. Where the id does not match, the output is not checked.
        uint32_t product = 0xFFFFFFFF;
        EXPECT_EQ(QoInputXInputIdOf(c.id, &product), c.want);
        if (c.want) {
            EXPECT_EQ(product, c.product);
        }
    }
    EXPECT_EQ(QoInputXInputIdOf(nullptr, nullptr), 0);
}

// A management-objects fake: every instance enumerated answers one device id.
std::vector<std::u16string> g_inputWmiIds;

// Answers only the DeviceID property. The variant's text points into this object's own string and
// is not a copy, so it is valid only while the object lives; a caller must finish with the text
// before releasing the object.
class InputFakeWmiObject final : public com::WbemObject {
public:
    explicit InputFakeWmiObject(std::u16string id) : id_(std::move(id)) {}
    com::Result get(const char16_t* name, com::Variant* value) override {
        if (std::u16string(name) != u"DeviceID")
            return com::kInvalidArg;
        value->type = com::kVariantString;
        value->text = id_.c_str();
        return com::kOk;
    }

private:
    std::u16string id_;
};

// Hands out one new object for each id, which then belongs to the caller. A batch filled
// completely returns kOk and a shorter one, even an empty one, returns kFalse. A caller must
// therefore use the returned count and not drop the objects that come with kFalse. The position
// belongs to the enumerator, so each new one starts from the first id.
class InputFakeWmiEnum final : public com::WbemEnumerator {
public:
    com::Result next(int32_t, uint32_t count, com::WbemObject** objects,
                     uint32_t* returned) override {
        uint32_t n = 0;
        while (n < count && at_ < g_inputWmiIds.size())
            objects[n++] = new InputFakeWmiObject(g_inputWmiIds[at_++]);
        *returned = n;
        return n == count ? com::kOk : com::kFalse;
    }

private:
    size_t at_ = 0;
};

// Refuses every class but Win32_PNPEntity, so a query for another class fails here instead of
// appearing to find no devices.
class InputFakeWmiServices final : public com::WbemServices {
public:
    com::Result createInstanceEnum(const char16_t* cls, com::WbemEnumerator** out) override {
        if (std::u16string(cls) != u"Win32_PNPEntity")
            return com::kInvalidArg;
        *out = new InputFakeWmiEnum();
        return com::kOk;
    }
};

class InputFakeWmiLocator final : public com::WbemLocator {
public:
    // Unescaped, the accepted path is \\.\root\cimv2, the namespace on the local machine.
    com::Result connectServer(const char16_t* path, com::WbemServices** out) override {
        if (std::u16string(path) != u"\\\\.\\root\\cimv2")
            return com::kInvalidArg;
        *out = new InputFakeWmiServices();
        return com::kOk;
    }
};

TEST_F(InputDevicesTest, XInputPadsAreToldApartThroughTheManagementObjects) {
    const com::Guid pad = {0x028E045E, 0, 0, {}};
    const com::Guid other = {0x56781234, 0, 0, {}};
    // The check starts COM for itself, so the count of initialisations must be back at this value
    // after each call, both when the locator cannot be created and when the search succeeds.
    int before = com::initCount();
    EXPECT_EQ(QoInputIsXInputDevice(pad), 0);  // nothing registered: not available
    EXPECT_EQ(com::initCount(), before);

    g_inputWmiIds.clear();
    for (int i = 0; i < 45; ++i)  // more than one batch of 20
        g_inputWmiIds.push_back(u"ROOT\\LEGACY_" + std::u16string(1, char16_t(u'A' + i % 26)));
    // The matching id comes last, as number 46. With batches of 20 it arrives in the third one,
    // which holds only six and returns kFalse, so a search that stops early or ignores short
    // batches would miss it.
    g_inputWmiIds.push_back(u"USB\\VID_045E&PID_028E&IG_00\\6&1F2B");
    com::registerClass(com::kClsidWbemLocator, [](const com::Guid&) -> com::Object* {
        return new InputFakeWmiLocator();
    });
    EXPECT_EQ(QoInputIsXInputDevice(pad), 1);
    EXPECT_EQ(QoInputIsXInputDevice(other), 0);
    EXPECT_EQ(com::initCount(), before);

    // At start-up such a controller takes no DirectInput slot.
    ASSERT_GT(hl::attachJoystick("Pad as joystick", 0x045E, 0x028E, 5, 10, 1), 0);
    ASSERT_GT(hl::attachJoystick("Other", 0x1234, 0x5678, 2, 4, 0), 0);
    QoControllerManager& m = Start();
    EXPECT_STREQ(m.slots[4].name, "Other");
    EXPECT_EQ(m.slots[5].kind, kQoInputKindNone);
    // The fixture's TearDown does not undo the class registration or empty the id list, so the
    // test does both itself; otherwise a later test's start-up would query this fake.
    com::unregisterClass(com::kClsidWbemLocator);
    g_inputWmiIds.clear();
}

// ---------------------------------------------------------------------------
// Keyboard and mouse

TEST_F(InputDevicesTest, TheKeyboardGivesItsNewestKeyWithRepeatsAndSuppression) {
    QoControllerManager& m = Start();
    QoInputDevices& d = g_qoInputDevices;
    ASSERT_NE(d.keyboard, nullptr);
    EXPECT_EQ(d.keyCount, 256);
    // All four keyboard slots share the one device; they differ in their own settings, such as the
    // enabled flag used further down.
    for (int s = 10; s < 14; ++s) {
        EXPECT_EQ(m.slots[s].device, d.keyboard);
        EXPECT_EQ(m.slots[s].kind, kQoInputKindKeyboard);
        EXPECT_EQ(m.slots[s].keyboardEnabled, 1);
    }

    // One sixteenth of a second is exact in binary, so the repeat times fall on whole frames
    // without rounding: 0.5 s is 8 frames and 0.125 s is 2.
    QoFrameTime = 0.0625f;
    auto frame = [&] {
        QoInputBeginFrame();
        return QoInputDevices::ReadKeyboard();
    };
    ASSERT_TRUE(hl::keyDown(30));
    const uint8_t* keys = frame();
    EXPECT_NE(keys[30], 0);
    EXPECT_EQ(d.newestKey, 30);
    EXPECT_EQ(d.typedKey, 30);
    // Held: the first repeat 0.5 s after the press, then every 0.125 s.
    std::vector<int> typed;
    // The press itself was typed in the frame before this loop. Eight frames later, at index 7,
    // comes the first repeat, then one at index 9 and one at index 11. A -1 in the list would mean
    // that no key buffer was returned.
    for (int i = 0; i < 12; ++i)
        typed.push_back(frame() ? d.typedKey : -1);
    EXPECT_EQ(typed, (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 30, 0, 30, 0, 30}));

    // A second key held with the first is typed once, not in turn with it.
    ASSERT_TRUE(hl::keyDown(48));
    typed.clear();
    for (int i = 0; i < 3; ++i)
        typed.push_back(frame() ? d.typedKey : -1);
    // Key 30 would have repeated again in the second of these frames. The 0 there shows that the
    // newer key has taken over the repeat, and its own first repeat is still 0.5 s away.
    EXPECT_EQ(typed, (std::vector<int>{48, 0, 0}));
    ASSERT_TRUE(hl::keyUp(48));
    frame();
    // Key 30 is still down at this point, yet it does not become the newest key again.
    EXPECT_EQ(d.newestKey, 0);  // no longer held: forgotten
    ASSERT_TRUE(hl::keyUp(30));

    // Menu mode changes: six frames without keys, restarted while one is held.
    QoInputSetMenuMode(1);
    ASSERT_TRUE(hl::keyDown(28));
    // Ten frames are more than the six of the suppression, so the key would show up from the
    // seventh on if holding it did not restart the count.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(frame()[28], 0) << i;
    ASSERT_TRUE(hl::keyUp(28));
    for (int i = 0; i < 6; ++i)
        frame();
    ASSERT_TRUE(hl::keyDown(28));
    EXPECT_NE(frame()[28], 0);
    EXPECT_EQ(d.typedKey, 28);

    // Blocked: nothing read, the buffer cleared, keyboard slots read nothing.
    QoInputSetBlocking(3);
    // Key 28 is still held down here. The call returns a buffer all the same, with the key
    // cleared, so callers can index it while input is blocked.
    EXPECT_EQ(frame()[28], 0);
    EXPECT_EQ(d.keyboardPolled, 0);
    int r = 1;
    Read(11, &r);
    EXPECT_EQ(r, 0);
    QoInputSetBlocking(0);
    Read(11, &r);
    EXPECT_EQ(r, 1);
    // This switches off one slot, not the device: the read fails for slot 11 although the keyboard
    // itself is no longer blocked.
    QoInputSetKeyboardSlotEnabled(11, 0);
    QoInputPadOutput rest = Read(11, &r);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(rest.stick[0], 128);  // a disabled slot gives a pad at rest
}

TEST_F(InputDevicesTest, TheMouseSwitchesBetweenExclusiveAndSharedUse) {
    Start();
    QoInputDevices& d = g_qoInputDevices;
    ASSERT_NE(d.mouse, nullptr);
    EXPECT_EQ(d.mouseAxes, 3);
    EXPECT_EQ(d.mouseButtons, 5);
    EXPECT_TRUE(hl::relativeMouse());
    // The release reports 1 while the mouse is exclusive; the next call, which asks for shared use
    // when it is already shared, reports 0. Relative mode follows the exclusive state in both
    // directions.
    EXPECT_EQ(QoInputMouseExclusiveRelease(), 1);
    EXPECT_FALSE(hl::relativeMouse());
    EXPECT_EQ(QoInputDevices::SetMouseExclusive(0), 0);
    QoInputMouseExclusiveSet(1);
    EXPECT_TRUE(hl::relativeMouse());
    EXPECT_NE(QoInputDevices::ReadMouseState(), nullptr);
    QoInputSetMouseEnabled(0);
    // A disabled mouse gives a null pointer, unlike the blocked keyboard with its cleared buffer,
    // so callers must test the result before using it.
    EXPECT_EQ(QoInputDevices::ReadMouseState(), nullptr);
}

TEST_F(InputDevicesTest, WithoutKeyboardOrMouseTheirSlotsAndSourcesStayEmpty) {
    // Both are detached before Start, because that is where the devices are created and their
    // capabilities read.
    ASSERT_TRUE(hl::setKeyboardAttached(false));
    ASSERT_TRUE(hl::setMouseAttached(false));
    QoControllerManager& m = Start();
    EXPECT_EQ(QoInputKeyboardPresent(), 0);
    EXPECT_EQ(QoInputMousePresent(), 1);  // made, but not attached
    // Preset to -1 so that the zeros below show the function filling in both values even without a
    // mouse attached.
    int32_t axes = -1, buttons = -1;
    QoInputMouseCaps(&axes, &buttons);
    EXPECT_EQ(axes, 0);
    EXPECT_EQ(buttons, 0);
    EXPECT_EQ(m.slots[10].kind, kQoInputKindNone);
    int r = 1;
    Read(10, &r);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(QoInputDevices::ReadMouseState(), nullptr);
}

TEST_F(InputDevicesTest, ReleaseLetsEverythingGo) {
    ASSERT_GT(hl::attachJoystick("A", 1, 1, 2, 4, 0), 0);
    // The returned manager reference is dropped on purpose: the release ends the manager, and a
    // kept reference would dangle.
    Start();
    QoInputRelease();
    EXPECT_EQ(g_qoControllerManager, nullptr);
    EXPECT_EQ(g_qoInputDevices.keyboard, nullptr);
    EXPECT_EQ(g_qoInputDevices.mouse, nullptr);
    EXPECT_EQ(g_qoInputDevices.input, nullptr);
    EXPECT_FALSE(hl::relativeMouse());
    int r = 1;
    // The frame start and the read both run without a manager here. They have to cope with the
    // null pointer and report failure.
    Read(4, &r);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(QoInputFindActiveDevice(0, 0xFF, nullptr, nullptr, 0), -1);
    QoInputRelease();  // twice is harmless
}

}  // namespace
