// The controller manager over scripted headless devices: virtual pads from
// keys, axes and the mouse, menu mode, capture, the pad records and the cost
// of a frame (polls and allocations).
#include "davade/pc/qoinput.h"

#include "davade/pc/qoframe.h"
#include "davade/pc/tests/qoinput_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

#include <pthread.h>

namespace in = plat::input;
namespace hl = plat::input::headless;

// Weak, so the program links without a sanitizer runtime. The address is then null and has to be
// tested before the call.
extern "C" int __sanitizer_install_malloc_and_free_hooks(
    void (*mallocHook)(const volatile void*, size_t),
    void (*freeHook)(const volatile void*)) __attribute__((weak));

namespace {

using ControllerTest = InputFixture;

constexpr uint8_t kKeyA = 30, kKeyD = 32, kKeyEnter = 28;

// ---------------------------------------------------------------------------
// Sources and the pad

TEST_F(ControllerTest, AKeyRampsItsControlInFourFramesAtThirtyAndBackAtTheSameRate) {
    // A frame moves the value by 32768 / (0.1 * 30), cut to 10922, so three frames reach 32766 and
    // the fourth stops at 32767. The stick byte is (value + 32768) / 256: 10922 gives 170 and 0
    // gives 128. The button follows the key itself, not the ramp, and drops on the first frame
    // after release while the value is still 21845.
    QoControllerManager& m = Start();
    // Slot 11: slots 10 and 12 steer their left stick with the mouse.
    Control(m, 11, 0, kQoControlPositive, 0, 13, kQoInputKeyDigital, kKeyD);
    ASSERT_TRUE(hl::keyDown(kKeyD));
    std::vector<int> values, sticks;
    for (int i = 0; i < 4; ++i) {
        QoInputPadOutput o = Read(11);
        values.push_back(m.slots[11].analogue[0].value);
        sticks.push_back(o.stick[0]);
        EXPECT_EQ(o.buttons, 1u << 13);
    }
    ASSERT_TRUE(hl::keyUp(kKeyD));
    for (int i = 0; i < 4; ++i) {
        QoInputPadOutput o = Read(11);
        values.push_back(m.slots[11].analogue[0].value);
        sticks.push_back(o.stick[0]);
        EXPECT_EQ(o.buttons, 0u);
    }
    EXPECT_EQ(values, (std::vector<int>{10922, 21844, 32766, 32767, 21845, 10923, 1, 0}));
    EXPECT_EQ(sticks, (std::vector<int>{170, 213, 255, 255, 213, 170, 128, 128}));

    // Ramp time 0: at once.
    QoInputSetStickParams(-1.0f, 0, 0.0f);
    ASSERT_TRUE(hl::keyDown(kKeyD));
    EXPECT_EQ(Read(11).stick[0], 255);
    ASSERT_TRUE(hl::keyUp(kKeyD));
    EXPECT_EQ(Read(11).stick[0], 128);
}

TEST_F(ControllerTest, AFrameTimeThatIsNoTimeStillRampsWithinBounds) {
    // A replayed frame time can be anything: the ramp step is held to
    // 1..32768 before it becomes an integer (the sanitizers stop on a
    // conversion out of range).
    QoControllerManager& m = Start();
    Control(m, 11, 0, kQoControlPositive, 0, 13, kQoInputKeyDigital, kKeyD);
    const struct {
        float frameTime;
        int value;  // after one frame held
    } cases[] = {{NAN, 1}, {-1e30f, 1}, {-INFINITY, 1}, {INFINITY, 32767}, {1e30f, 32767}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frameTime);
        // Starting from 0 makes the value after one frame equal to the step. The largest step,
        // 32768, is then cut to 32767.
        m.slots[11].analogue[0].value = 0;
        QoFrameTime = c.frameTime;
        ASSERT_TRUE(hl::keyDown(kKeyD));
        Read(11);
        EXPECT_EQ(m.slots[11].analogue[0].value, c.value);
        ASSERT_TRUE(hl::keyUp(kKeyD));
    }
}

// Controls 0 and 1 feed the same stick axis from opposite sides, so with both keys held -10922 and
// 10922 cancel to the centre, 128, while both button bits stay set. Accumulator 4 is the first
// pressure, which reads 255 at full value.
TEST_F(ControllerTest, KeysOnOneAccumulatorSumAndPressuresScale) {
    QoControllerManager& m = Start();
    Control(m, 11, 0, kQoControlNegative, 0, 15, kQoInputKeyDigital, kKeyA);
    Control(m, 11, 1, kQoControlPositive, 0, 13, kQoInputKeyDigital, kKeyD);
    Control(m, 11, 2, kQoControlPressure, 4, 6, kQoInputKeyDigital, kKeyEnter);
    ASSERT_TRUE(hl::keyDown(kKeyA));
    ASSERT_TRUE(hl::keyDown(kKeyD));
    QoInputPadOutput o = Read(11);
    EXPECT_EQ(o.stick[0], 128);
    EXPECT_EQ(o.buttons, (1u << 15) | (1u << 13));
    // The negative deadzone and the zero threshold are out of range and leave their fields alone,
    // so this call changes only the ramp time. With 0 a key goes to its full value in one read.
    QoInputSetStickParams(-1.0f, 0, 0.0f);
    ASSERT_TRUE(hl::keyUp(kKeyD));
    ASSERT_TRUE(hl::keyDown(kKeyEnter));
    o = Read(11);
    EXPECT_EQ(o.stick[0], 0);  // -32768
    EXPECT_EQ(o.pressure[0], 255);
    EXPECT_EQ(o.stick[1], 128);
}

// A control keeps only the part of an axis that points its own way: x at -20000 gives a positive
// control 0. The deadzone decides the button alone, so x at 5000 still moves the stick to (5000 +
// 32768) / 256 = 147 but sets no bit.
TEST_F(ControllerTest, AxesGiveTheirValueInTheControlsDirectionBeyondTheDeadzone) {
    ASSERT_GT(hl::attachJoystick("Stick", 1, 2, 2, 4, 0), 0);
    QoControllerManager& m = Start();
    Control(m, 4, 0, kQoControlPositive, 0, 2, kQoInputPadAnaloguePos, 0);
    Control(m, 4, 1, kQoControlNegative, 2, 3, kQoInputPadAnalogueNeg, 1);
    struct Case {
        int32_t x, y;
        int16_t valueX, valueY;
        uint32_t buttons;
        uint8_t stickX, stickRight;
    };
    // The second control reads y negated, so 20000 becomes -20000 and the stick byte is (-20000 +
    // 32768) / 256 = 49. Negating -32768 has to stop at 32767, since 32768 does not fit in 16
    // bits.
    const Case cases[] = {
        {20000, 0, 20000, 0, 1u << 2, 206, 128},
        {-20000, 0, 0, 0, 0, 128, 128},
        {5000, 0, 5000, 0, 0, 147, 128},  // below 8191
        {32767, 0, 32767, 0, 1u << 2, 255, 128},
        {0, 20000, 0, -20000, 1u << 3, 128, 49},
        {0, -32768, 0, 0, 0, 128, 128},  // negated: 32767, the wrong way
    };
    for (const Case& c : cases) {
        in::JoystickState js{};
        js.x = c.x;
        js.y = c.y;
        ASSERT_TRUE(hl::setJoystickState(1, js));
        QoInputPadOutput o = Read(4);
        EXPECT_EQ(m.slots[4].analogue[0].value, c.valueX) << c.x << "," << c.y;
        EXPECT_EQ(m.slots[4].analogue[1].value, c.valueY) << c.x << "," << c.y;
        EXPECT_EQ(o.buttons, c.buttons) << c.x << "," << c.y;
        EXPECT_EQ(o.stick[0], c.stickX) << c.x << "," << c.y;
        EXPECT_EQ(o.stick[2], c.stickRight) << c.x << "," << c.y;
    }
}

TEST_F(ControllerTest, AssignmentsOutsideTheirRangeAreNoSource) {
    ASSERT_GT(hl::attachJoystick("Stick", 1, 2, 32, 128, 1), 0);
    QoControllerManager& m = Start();
    in::JoystickState js{};
    js.x = js.y = js.z = 32767;
    // A hat at 0 is a held direction and reads as digital index 128, just after the buttons. Index
    // 132 lies past the hat's directions.
    js.hats[0] = 0;
    for (uint8_t& b : js.buttons)
        b = 1;
    // With the buttons, key A and mouse button 0 all down, a digital row that finds no source does
    // so because of its index, not because the input is idle.
    ASSERT_TRUE(hl::setJoystickState(1, js));
    ASSERT_TRUE(hl::keyDown(kKeyA));
    ASSERT_TRUE(hl::mouseButton(0, true));
    QoInputSetStickParams(-1.0f, 0, 0.0f);
    struct Case {
        uint8_t kind;
        int16_t index;
        bool source;
    };
    const Case cases[] = {
        {kQoInputPadDigital, 128, true},      {kQoInputPadDigital, 132, false},
        {kQoInputPadDigital, 30000, false},   {kQoInputPadDigital, -1, false},
        {kQoInputPadAnaloguePos, 31, false},  // in range, the axis is at rest
        {kQoInputPadAnaloguePos, 0, true},    {kQoInputPadAnaloguePos, 32, false},
        {kQoInputPadAnalogueNeg, 40, false},  {kQoInputMouseDigital, 8, false},
        {kQoInputMouseMovePos, 3, false},     {kQoInputMouseMoveNeg, 99, false},
        {kQoInputKeyDigital, kKeyA, true},    {kQoInputKeyDigital, 256, false},
        {kQoInputKeyDigital, 1000, false},    {8, 0, false},
        {12, 0, false},                       {200, 5, false},
    };
    for (const Case& c : cases) {
        Control(m, 4, 0, kQoControlPositive, 0, 0, c.kind, c.index);
        m.slots[4].analogue[0].value = 0;
        QoInputPadOutput o = Read(4);
        EXPECT_EQ(o.buttons, c.source ? 1u : 0u) << int(c.kind) << "." << c.index;
        // Button and stick must agree: a rejected source gives no bit and leaves the stick at
        // rest, so neither path may read past its table.
        EXPECT_EQ(o.stick[0] != 128, c.source) << int(c.kind) << "." << c.index;
    }
}

TEST_F(ControllerTest, ASlotReadTwiceInAFrameGivesTheSamePadOnce) {
    ASSERT_GT(hl::attachJoystick("Stick", 1, 2, 2, 4, 0), 0);
    QoControllerManager& m = Start();
    Control(m, 4, 0, kQoControlPositive, 0, 1, kQoInputPadDigital, 2);
    in::JoystickState js{};
    js.buttons[2] = 1;
    ASSERT_TRUE(hl::setJoystickState(1, js));
    // Both start at the opposite of the wanted value, so a read that fails to write its flag is
    // caught. The flag is 1 for the read that does the work and 0 for the repeat in the same
    // frame.
    int first = 0, second = 1;
    QoInputPadOutput a = Read(4, &first);
    QoInputPadOutput b = ReadAgain(4, &second);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
    EXPECT_EQ(a.buttons, 2u);
}

// Neutral output is applied on the way out, not by forgetting the input: with the window inactive
// the caller gets no buttons and centred sticks, while the slot's own output still holds bit 1.
// Input comes back on the next read once the window is active and blocking is 0.
TEST_F(ControllerTest, AnInactiveWindowOrFullBlockingGivesNeutralPads) {
    ASSERT_GT(hl::attachJoystick("Stick", 1, 2, 2, 4, 0), 0);
    QoControllerManager& m = Start();
    Control(m, 4, 0, kQoControlPositive, 0, 1, kQoInputPadDigital, 2);
    QoInputSetStickParams(-1.0f, 0, 0.0f);
    in::JoystickState js{};
    js.buttons[2] = 1;
    ASSERT_TRUE(hl::setJoystickState(1, js));
    EXPECT_EQ(Read(4).buttons, 2u);
    QoWindowActive = 0;
    QoInputPadOutput o = Read(4);
    EXPECT_EQ(o.buttons, 0u);
    EXPECT_EQ(o.stick[0], 128);
    EXPECT_EQ(m.slots[4].output.buttons, 2u);  // read, but not given out
    QoWindowActive = 1;
    QoInputSetBlocking(7);
    EXPECT_EQ(Read(4).buttons, 0u);
    QoInputSetBlocking(0);
    EXPECT_EQ(Read(4).buttons, 2u);
}

// ---------------------------------------------------------------------------
// Mouse

TEST_F(ControllerTest, TheMouseGivesDeltasAccumulatorsPointerAndButtons) {
    QoControllerManager& m = Start();
    QoInputSetMouseSensitivity(1);  // factor (2 x 1)^2 = 4
    Read(10);                       // the first read only sets the start
    EXPECT_FLOAT_EQ(QoInputMousePointerX(), 0.5f);
    ASSERT_TRUE(hl::mouseButton(1, true));
    hl::mouseMove(10, -5);
    hl::mouseWheel(-1);
    Read(10);
    // Movement takes the factor of 4, so 10 becomes 40 and -5 becomes -20. A wheel notch of -1
    // becomes -120 and takes no factor.
    EXPECT_FLOAT_EQ(m.mouseDelta[0], 40.0f);
    EXPECT_FLOAT_EQ(m.mouseDelta[1], -20.0f);
    EXPECT_FLOAT_EQ(m.mouseDelta[2], -120.0f);
    // The getters return the stored delta times -4, so 40 reads as -160 and the wheel's -120 as
    // 480.
    EXPECT_FLOAT_EQ(QoInputMouseDeltaX(), -160.0f);
    EXPECT_FLOAT_EQ(QoInputMouseDeltaWheel(), 480.0f);
    // The x accumulator grows by the delta divided by 256, whereas the wheel accumulator takes its
    // delta whole.
    EXPECT_FLOAT_EQ(QoInputMouseAccumX(), 40.0f / 256.0f);
    EXPECT_FLOAT_EQ(QoInputMouseAccumWheel(), -120.0f);
    // The horizontal step is also divided by the 4:3 aspect ratio; the vertical step below is not.
    EXPECT_FLOAT_EQ(QoInputMousePointerX(), 0.5f + 40.0f / (4.0f / 3.0f) / 131072.0f);
    EXPECT_FLOAT_EQ(QoInputMousePointerY(), 0.5f - 20.0f / 131072.0f);
    // The held mask follows the bytes the previous read stored.
    EXPECT_EQ(QoInputMouseHeld(), 0u);
    // The button went down before the previous read but counts as pressed only now, and for this
    // one read. The next read still reports it held and no longer pressed.
    Read(10);
    EXPECT_EQ(QoInputMouseHeld(), 2u);
    EXPECT_EQ(QoInputMouseButtonPressed(1), 1);
    Read(10);
    EXPECT_EQ(QoInputMouseButtonHeld(1), 1);
    EXPECT_EQ(QoInputMousePressed(), 0u);
    EXPECT_FLOAT_EQ(m.mouseDelta[0], 0.0f);
    QoInputMouseAccumReset();
    EXPECT_FLOAT_EQ(QoInputMouseAccumX(), 0.0f);

    struct Step {
        int32_t step, want;
    };
    // Steps are held to 1..10: 0 and -3 become 1, and 11 becomes 10.
    for (Step s : {Step{0, 1}, Step{-3, 1}, Step{5, 5}, Step{10, 10}, Step{11, 10}}) {
        QoInputSetMouseSensitivity(s.step);
        EXPECT_EQ(QoInputGetMouseSensitivity(), s.want);
    }

    // The mouse blocked: nothing read, the state cleared.
    QoInputSetBlocking(3);
    hl::mouseMove(100, 0);
    Read(10);
    EXPECT_FLOAT_EQ(QoInputMouseDeltaX(), 0.0f);
}

TEST_F(ControllerTest, AccumulatedMouseModesScaleBeyondTheDeadBandAndRecentre) {
    QoControllerManager& m = Start();
    QoInputSetMouseAxisModes(1, 1, 1);
    Control(m, 10, 0, kQoControlPositive, 0, 0, kQoInputMouseMovePos, 0);
    Read(10);
    struct Case {
        float accum;
        int16_t want;
    };
    // The wanted values fit (accum - 31) * 32512 / 96 with the fraction cut: 32 gives 338 and 127
    // gives 32512. Below 32 the result is 0, even at 31.9, and 200 is cut to 32767. At -200 the
    // movement points away from this positive control, so it gives 0.
    const Case cases[] = {
        {31.0f, 0}, {32.0f, 338}, {31.9f, 0}, {127.0f, 32512}, {200.0f, 32767}, {-200.0f, 0},
    };
    for (const Case& c : cases) {
        m.mouseAccum[0] = c.accum;
        Read(10);
        EXPECT_EQ(m.slots[10].analogue[0].value, c.want) << c.accum;
    }

    // Mode 2: clamped to 256, and after 0.5 s still drawn back toward 0.
    QoInputSetMouseAxisModes(2, 2, 2);
    // An eighth of a second is exact in binary, so four reads add up to exactly 0.5 s without
    // rounding. That fixes the read at which the pull toward 0 starts: the fifth.
    QoFrameTime = 0.125f;
    m.mouseAccum[0] = 300.0f;
    Read(10);
    EXPECT_FLOAT_EQ(m.mouseAccum[0], 256.0f);
    m.mouseAccum[0] = 100.0f;
    // The stillness timer has to restart here, or time gathered by the earlier reads would bring
    // the pull forward.
    m.mouseStill[0] = 0.0f;
    std::vector<float> accum;
    for (int i = 0; i < 6; ++i) {
        Read(10);
        accum.push_back(m.mouseAccum[0]);
    }
    // The pull per read is the larger of 1 and 1/128 of the value: 100 / 128 is under 1, so 100
    // falls to 99 and 98, while 200 loses 1.5625 below.
    EXPECT_EQ(accum, (std::vector<float>{100.0f, 100.0f, 100.0f, 100.0f, 99.0f, 98.0f}));
    m.mouseAccum[0] = 200.0f;
    Read(10);
    EXPECT_FLOAT_EQ(m.mouseAccum[0], 200.0f - 200.0f / 128.0f);
}

TEST_F(ControllerTest, MouseSteeringTurnsTheLeftStickTowardTheMovement) {
    Start();
    QoInputSetMouseSensitivity(1);
    Read(10);
    QoInputPadOutput rest = Read(10);
    // A steered stick rests at 127, whereas a stick without steering rests at 128. The last check
    // relies on this: 128 in menu mode shows that steering is off and not merely idle.
    EXPECT_EQ(rest.stick[0], 127);
    EXPECT_EQ(rest.stick[1], 127);
    QoInputPadOutput o{};
    for (int i = 0; i < 10; ++i) {
        hl::mouseMove(200, 0);
        o = Read(10);
    }
    EXPECT_GT(o.stick[0], 140);
    QoInputSetMenuMode(1);  // no steering in menu mode
    EXPECT_EQ(Read(10).stick[0], 128);
}

// ---------------------------------------------------------------------------
// Menu mode

TEST_F(ControllerTest, MenuKeysAddTheirFixedBits) {
    QoControllerManager& m = Start();
    uint8_t keys[256] = {};
    m.keys = keys;
    struct Case {
        int key;
        uint32_t bits;
    };
    const Case cases[] = {
        {28, 0x40},  {156, 0x40},   {57, 0x40},    {1, 0x20},     {14, 0x20},   {59, 0x80},
        {60, 0x10},  {205, 0x2000}, {203, 0x8000}, {208, 0x4000}, {200, 0x1000}, {30, 0},
    };
    for (const Case& c : cases) {
        std::memset(keys, 0, sizeof keys);
        keys[c.key] = 0x80;
        uint32_t b = 0x3;
        m.MenuKeys(10, &b);
        EXPECT_EQ(b, c.bits) << c.key;  // keyboard slots drop their own buttons
        b = 0x3;
        m.MenuKeys(4, &b);
        EXPECT_EQ(b, c.bits | 0x3) << c.key;
    }
    std::memset(keys, 0, sizeof keys);
    keys[1] = 0x80;
    // Key 1 normally gives 0x20. While it is reserved it gives nothing, though it is still held.
    m.escapeReserved = 1;
    uint32_t b = 0;
    m.MenuKeys(10, &b);
    EXPECT_EQ(b, 0u);
    // The second mouse button gives the 0x20 that key 1 is now denied, and a wheel turn of -120
    // gives 0x4000, the same bit as key 208.
    m.mouseButtonBytes[1] = 0x80;
    m.mouseDelta[2] = -120.0f;
    m.MenuKeys(10, &b);
    EXPECT_EQ(b, 0x20u | 0x4000u);
    // The table is a local array, so the manager must not keep its address past this test.
    m.keys = nullptr;
}

TEST_F(ControllerTest, InMenuModeTheMenuKeyboardGetsMenuKeysAndTheOthersRest) {
    QoControllerManager& m = Start();
    // Player 0 owns slot 10, in use, and the slot is marked active on the next line; this makes it
    // the menu keyboard.
    QoPlayerDeviceTable[0] = QoPlayerDevice{10, 1, 0};
    QoPadSlotTable[10].active = 1;
    for (int slot = 10; slot < 12; ++slot)
        Control(m, slot, 0, kQoControlNegative, 0, 15, kQoInputKeyDigital, kKeyA);
    QoInputSetMenuMode(1);
    for (int i = 0; i < 6; ++i)
        Read(10);
    ASSERT_TRUE(hl::keyDown(kKeyEnter));
    ASSERT_TRUE(hl::keyDown(kKeyA));
    // One frame is begun for both slots, so they see the same key state. Key A is assigned alike
    // on both, so any difference between them comes from the choice of menu keyboard.
    QoInputBeginFrame();
    QoInputPadOutput menu = ReadAgain(10);
    QoInputPadOutput other = ReadAgain(11);
    EXPECT_EQ(menu.buttons, 0x40u);
    EXPECT_EQ(menu.stick[0], 0);  // a full step at once for keyboards in menus
    EXPECT_EQ(other.buttons, 0u);
    EXPECT_EQ(other.stick[0], 128);

    // The prompt player has none yet; player 1 stands in when 0 has no device.
    QoPlayerDeviceTable[0] = QoPlayerDevice{-1, 0, 0};
    QoPlayerDeviceTable[1] = QoPlayerDevice{11, 1, 0};
    QoPadSlotTable[11].active = 1;
    QoInputBeginFrame();
    // The keys are still down and only the tables have changed: the menu bit moves from slot 10 to
    // slot 11.
    EXPECT_EQ(ReadAgain(10).buttons, 0u);
    EXPECT_EQ(ReadAgain(11).buttons, 0x40u);
}

// ---------------------------------------------------------------------------
// Capture

TEST_F(ControllerTest, CapturesAreTakenDuringReadsAndFoundTheFrameAfter) {
    ASSERT_GT(hl::attachJoystick("Stick", 1, 2, 2, 8, 1), 0);
    QoControllerManager& m = Start();
    int32_t kind = -1, index = -1;
    auto readAll = [&] {
        // All slots are read within one begun frame, so they capture from the same device state.
        QoInputBeginFrame();
        for (int slot = 0; slot < kQoInputSlots; ++slot)
            ReadAgain(slot);
    };
    EXPECT_EQ(QoInputFindActiveDevice(0, 0x1F, &kind, &index, 0), -1);
    in::JoystickState js{};
    js.y = -20000;
    js.buttons[3] = 1;
    js.hats[0] = 0;
    ASSERT_TRUE(hl::setJoystickState(1, js));
    ASSERT_TRUE(hl::keyDown(kKeyA));
    ASSERT_TRUE(hl::mouseButton(1, true));
    readAll();  // armed now: the captures are taken
    EXPECT_EQ(QoInputFindActiveDevice(0, 0x10, &kind, &index, 0), -1);  // seen next frame
    readAll();

    struct Case {
        uint32_t skip, flags;
        int32_t slot, kind, index;
    };
    // Bit n of the skip mask leaves out slot n, and the flags choose the kinds of source: 0x10
    // keys, 0x8 mouse buttons, 0x2 pad buttons and hats, 0x1 pad axes. The lowest slot left wins:
    // key A is found on slot 10, and on slot 11 once slot 10 is skipped. The last row skips each
    // slot that captured, so nothing is found.
    const Case cases[] = {
        {0, 0x10, 10, kQoInputKeyDigital, kKeyA},
        {1u << 10, 0x10, 11, kQoInputKeyDigital, kKeyA},  // the other slots copy the first
        {0, 0x2, 4, kQoInputPadDigital, 128},             // the hat overrides the button
        {0, 0x1, 4, kQoInputPadAnalogueNeg, 1},
        {0, 0x8, 10, kQoInputMouseDigital, 1},
        {1u << 10, 0x8, 12, kQoInputMouseDigital, 1},  // slot 12 has the mouse and the copy
        {(1u << 4) | (1u << 10) | (1u << 11) | (1u << 12) | (1u << 13), 0x1F, -1, 0, 0},
    };
    for (const Case& c : cases) {
        kind = index = 0;
        int32_t slot = QoInputFindActiveDevice(c.skip, c.flags, &kind, &index, 0);
        EXPECT_EQ(slot, c.slot) << c.skip << "/" << c.flags;
        if (c.slot >= 0) {
            EXPECT_EQ(kind, c.kind) << c.flags;
            EXPECT_EQ(index, c.index) << c.flags;
        }
    }
    // Slots that just captured are held off.
    EXPECT_EQ(m.holdOff[4], 5);
    // With 1 as the last argument nothing is found, although the rows above found these same
    // captures with 0.
    EXPECT_EQ(QoInputFindActiveDevice(0, 0x1F, &kind, &index, 1), -1);
    // Slot 0 captured nothing, so its hold-off of 5 comes from this call; -1 is not limited to the
    // slots that captured.
    QoInputArmHoldOff(-1);
    EXPECT_EQ(m.holdOff[0], 5);
}

// ---------------------------------------------------------------------------
// Pad records and players

TEST(PadPlayers, APlayersSlotCountsWhenInUseAndActive) {
    QoPadResetForTests();
    struct Case {
        int32_t player, any;
        QoPlayerDevice entry;
        uint8_t active;
        int32_t want;
    };
    const Case cases[] = {
        {0, 0, {4, 1, 0}, 1, 4},   {0, 0, {4, 1, 0}, 0, -1}, {0, 1, {4, 1, 0}, 0, 4},
        {0, 1, {4, 0, 0}, 1, -1},  {0, 1, {-1, 1, 0}, 1, -1}, {0, 1, {14, 1, 0}, 1, -1},
        {4, 1, {4, 1, 0}, 1, -1},  {-1, 1, {4, 1, 0}, 1, -1},
    };
    for (const Case& c : cases) {
        // Each player gets the same entry, so a player outside the table is refused for its number
        // and not because its entry happens to be empty.
        for (QoPlayerDevice& p : QoPlayerDeviceTable)
            p = c.entry;
        QoPadSlotTable[4].active = c.active;
        EXPECT_EQ(QoPadForPlayer(c.player, c.any), c.want) << c.player << " " << c.any;
    }
    QoPadResetForTests();
}

TEST_F(ControllerTest, PadRecordsReadTheirPlayersSlot) {
    ASSERT_GT(hl::attachJoystick("Stick", 1, 2, 2, 4, 0), 0);
    QoControllerManager& m = Start();
    Control(m, 4, 0, kQoControlPositive, 0, 5, kQoInputPadDigital, 1);
    QoInputSetStickParams(-1.0f, 0, 0.0f);
    in::JoystickState js{};
    js.buttons[1] = 1;
    ASSERT_TRUE(hl::setJoystickState(1, js));
    QoPad* pads[5] = {};
    // Records 1 and 4 both belong to player 1, which lets the test read one slot through two
    // records in the same frame.
    for (int i = 0; i < 5; ++i)
        pads[i] = QoPadCreate(i == 4 ? 1 : i);
    EXPECT_EQ(QoPadCreate(2), nullptr);  // five records only
    EXPECT_EQ(QoPadCreate(4), nullptr);

    QoInputBeginFrame();
    // Without a device the read returns 0 but still fills the record with a neutral pad, so the
    // sticks are centred.
    EXPECT_EQ(QoPadRead(pads[0]), 0);  // nobody assigned
    EXPECT_EQ(pads[0]->flags & kQoPadPresent, 0u);
    EXPECT_EQ(pads[0]->stick[0], 128);

    QoPlayerDeviceTable[1] = QoPlayerDevice{4, 1, 0};
    QoPadSlotTable[4] = QoPadSlotRecord{1, 1};
    QoInputBeginFrame();
    EXPECT_EQ(QoPadRead(pads[1]), 1);
    EXPECT_EQ(QoPadRead(pads[4]), 1);  // the same frame: the same pad
    for (QoPad* p : {pads[1], pads[4]}) {
        EXPECT_EQ(p->flags & kQoPadPresent, kQoPadPresent);
        EXPECT_EQ(p->deviceSlot, 4);
        EXPECT_EQ(p->buttons, 1u << 5);
        EXPECT_EQ(p->stick[0], 255);
    }
    // The player's entry still names slot 4. The lost device alone makes the next frame's read
    // return 0, drop the present flag and clear the buttons.
    ASSERT_TRUE(hl::detachJoystick(1));
    QoInputBeginFrame();
    EXPECT_EQ(QoPadRead(pads[1]), 0);
    EXPECT_EQ(pads[1]->flags & kQoPadPresent, 0u);
    EXPECT_EQ(pads[1]->buttons, 0u);
    EXPECT_EQ(QoPadRead(nullptr), 0);
}

// ---------------------------------------------------------------------------
// Settings

TEST_F(ControllerTest, SettersKeepTheirFieldsInRange) {
    QoControllerManager& m = Start();
    EXPECT_EQ(m.deadzone, 8191);
    EXPECT_EQ(m.captureThreshold, 32);
    EXPECT_FLOAT_EQ(m.rampTime, 0.1f);
    // The deadzone is given as a fraction of 32767 and cut to an integer: 0.5 gives 16383. Each
    // argument is checked by itself, so one out of range does not block the others.
    QoInputSetStickParams(0.5f, 10, 0.2f);
    EXPECT_EQ(m.deadzone, 16383);
    EXPECT_EQ(m.captureThreshold, 10);
    EXPECT_FLOAT_EQ(m.rampTime, 0.2f);
    QoInputSetStickParams(1.5f, 0, -1.0f);  // all out of range: unchanged
    EXPECT_EQ(m.deadzone, 16383);
    EXPECT_EQ(m.captureThreshold, 10);
    EXPECT_FLOAT_EQ(m.rampTime, 0.2f);

    struct Pair {
        int32_t slot, player, pair, want;
    };
    // For a keyboard slot and a valid player the result fits 10 + 2 * player, plus 1 when the
    // player is not the chosen pair. Player 1 gets 12 with pair 1 and 13 with pair 0, whichever
    // keyboard slot is passed in. Slot 4 is no keyboard and player -1 is nobody, so both keep
    // their slot.
    const Pair pairs[] = {
        {10, 0, -1, 11}, {12, 0, 0, 10}, {13, 1, 0, 13}, {11, 1, 1, 12}, {10, -1, -1, 10},
        {4, 1, -1, 4},
    };
    for (const Pair& p : pairs) {
        QoInputSetKeyboardPair(p.pair);
        EXPECT_EQ(QoInputKeyboardSlotForPlayer(p.slot, p.player), p.want) << p.slot << p.player;
    }

    QoInputSetPadValue(4, 17);
    QoInputSetPadValue(10, 3);
    EXPECT_EQ(QoInputGetPadValue(4), 17);
    EXPECT_EQ(QoInputGetPadValue(10), 3);
    // A slot that was never set answers 64, whereas slot 14, past the last one, answers 0.
    EXPECT_EQ(QoInputGetPadValue(0), 64);
    EXPECT_EQ(QoInputGetPadValue(14), 0);
    QoInputSetPadValue(-1, 9);  // no slot: nothing
    EXPECT_EQ(QoGetFrameSteps().controllerFrameStart, &QoInputBeginFrame);
}

// ---------------------------------------------------------------------------
// The cost of a frame

std::atomic<bool> g_ctrlCounting{false};
std::atomic<int> g_ctrlAllocations{0};
pthread_t g_ctrlThread;

// Runs inside allocations, so it must not allocate, or it would call itself again. The runtime may
// call it on any thread; the comparison keeps other threads' allocations out of the count.
void CtrlMallocHook(const volatile void*, size_t) {
    if (g_ctrlCounting.load(std::memory_order_relaxed) && pthread_equal(pthread_self(), g_ctrlThread))
        g_ctrlAllocations.fetch_add(1, std::memory_order_relaxed);
}
void CtrlFreeHook(const volatile void*) {}

// Forwards to a device and counts its polls.
class CountingDevice final : public in::Device {
public:
    explicit CountingDevice(in::Device* inner) : inner_(inner) {}
    in::Result setCooperativeLevel(plat::ui::Window* w, uint32_t f) override {
        return inner_->setCooperativeLevel(w, f);
    }
    in::Result setDataFormat(in::DataFormat f) override { return inner_->setDataFormat(f); }
    in::Result setRange(uint32_t o, int32_t a, int32_t b) override {
        return inner_->setRange(o, a, b);
    }
    in::Result setAxisMode(in::AxisMode m) override { return inner_->setAxisMode(m); }
    in::Result setBufferSize(uint32_t n) override { return inner_->setBufferSize(n); }
    in::Result getCaps(in::DeviceCaps* c) override { return inner_->getCaps(c); }
    in::Result acquire() override { return inner_->acquire(); }
    in::Result unacquire() override { return inner_->unacquire(); }
    in::Result poll() override {
        // Counted before forwarding, so a poll that fails still counts.
        ++polls;
        return inner_->poll();
    }
    in::Result getState(uint32_t size, void* bytes) override {
        return inner_->getState(size, bytes);
    }
    in::Device* inner_;
    int polls = 0;
};

TEST_F(ControllerTest, AFrameReadsEachDeviceOnceAndAllocatesNothing) {
    ASSERT_GT(hl::attachJoystick("Stick", 1, 2, 8, 32, 1), 0);
    ASSERT_TRUE(hl::attachPad(0));
    QoControllerManager& m = Start();
    QoInputSetMouseSensitivity(2);
    // Cycles through directions 1 to 3, outputs 0 to 7 and source kinds 1 to 7 on every slot, so
    // the measured frames go through many kinds of source at once.
    for (int i = 0; i < kQoInputControls; ++i)
        for (int slot = 0; slot < kQoInputSlots; ++slot)
            Control(m, slot, i, uint8_t(1 + i % 3), int8_t(i % 8), int8_t(i),
                    uint8_t(1 + i % 7), int16_t(i));
    QoInputDevices& d = g_qoInputDevices;
    CountingDevice keyboard(d.keyboard), mouse(d.mouse), stick(m.slots[4].device);
    // Kept because the wrappers below are locals: the globals must point at the real devices again
    // before the test returns.
    in::Device* originals[3] = {d.keyboard, d.mouse, m.slots[4].device};
    d.keyboard = &keyboard;
    d.mouse = &mouse;
    m.slots[4].device = &stick;
    QoPlayerDeviceTable[0] = QoPlayerDevice{4, 1, 0};
    QoPadSlotTable[4].active = 1;
    QoPad* pads[5];
    // Record 4 belongs to player 0 again, so slot 4 is asked for twice in each frame and would be
    // polled twice if the result were not kept.
    for (int i = 0; i < 5; ++i)
        pads[i] = QoPadCreate(i % 4);
    QoInputBeginFrame();
    QoPadRead(pads[0]);  // the first frame may settle anything lazy

    bool hooks = __sanitizer_install_malloc_and_free_hooks != nullptr;
    // Static, so that running the test again in the same process does not install the hooks a
    // second time.
    static bool installed = false;
    if (hooks && !installed)
        installed = __sanitizer_install_malloc_and_free_hooks(CtrlMallocHook, CtrlFreeHook) != 0;
    g_ctrlThread = pthread_self();
    g_ctrlAllocations = 0;
    g_ctrlCounting = true;
    const int frames = 5;
    for (int f = 0; f < frames; ++f) {
        hl::mouseMove(3, 1);  // outside the count: the injection keeps its own state
        g_ctrlCounting = true;
        QoInputBeginFrame();
        for (QoPad* p : pads)
            QoPadRead(p);
        g_ctrlCounting = false;
    }
    g_ctrlCounting = false;
    // Five measured frames and the one before them make six polls, although two records read slot
    // 4 in each measured frame.
    EXPECT_EQ(keyboard.polls, frames + 1);
    EXPECT_EQ(mouse.polls, frames + 1);
    EXPECT_EQ(stick.polls, frames + 1);
    // Without the hooks the counter stays at 0 whatever happens, so the check means something only
    // when they are installed.
    if (installed) {
        EXPECT_EQ(g_ctrlAllocations.load(), 0);
    }
    d.keyboard = originals[0];
    d.mouse = originals[1];
    m.slots[4].device = originals[2];
    // The keyboard slots hold their own device pointer and go back to the real keyboard as well,
    // so none is left with the address of a wrapper that ends with this test.
    for (int s = 10; s < 14; ++s)
        m.slots[s].device = originals[0];
}

}  // namespace
