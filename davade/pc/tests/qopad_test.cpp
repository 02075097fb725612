// Pad state processing (edges, centred sticks, dead zones, pressures, triggers
// and stick directions), the player-slot queries, the settings copy and a
// scripted pad read frame by frame.
#include "davade/pc/qopad.h"

#include "davade/pc/qoinput.h"
#include "davade/pc/tests/qoinput_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace hl = plat::input::headless;

namespace {

// A state at rest, as a fresh record holds it.
QoPadState PadTestRest() {
    QoPadState s{};
    std::memset(s.sticks, 128, sizeof s.sticks);
    return s;
}

class PadState : public ::testing::Test {
protected:
    void SetUp() override { QoPadResetForTests(); }
    void TearDown() override { QoPadResetForTests(); }
};

// ---------------------------------------------------------------------------
// Sticks

TEST_F(PadState, StickBytesCentreWithYUp) {
    const struct {
        uint8_t byte;
        int32_t x, y;
    } cases[] = {{128, 0, 0}, {0, -128, 128}, {255, 127, -127}, {1, -127, 127}};
    for (const auto& c : cases) {
        QoPadState s = PadTestRest();
        std::memset(s.sticks, c.byte, sizeof s.sticks);
        QoPadUpdateState(&s);
        EXPECT_EQ(s.leftX, c.x) << int(c.byte);
        EXPECT_EQ(s.leftY, c.y) << int(c.byte);
        EXPECT_EQ(s.rightX, c.x) << int(c.byte);
        EXPECT_EQ(s.rightY, c.y) << int(c.byte);
        EXPECT_FLOAT_EQ(s.leftXf, float(c.x) / 128.0f);
        EXPECT_FLOAT_EQ(s.rightYf, float(c.y) / 128.0f);
        EXPECT_EQ(s.sticks[0], c.byte);  // no radial zone: the raw bytes stay
    }
}

TEST_F(PadState, AxisDeadZonesShrinkTowardZeroWithoutCrossingIt) {
    // Values in stick units of 1/128: 64 is 0.5, 13 about 0.1.
    const struct {
        int32_t units;
        float want;
    } cases[] = {{64, 0.3f}, {-64, -0.3f}, {13, 0.0f}, {-13, 0.0f}, {0, 0.0f}, {127, 0.7921875f}};
    for (const auto& c : cases) {
        QoPadState s = PadTestRest();
        s.deadZoneLX = s.deadZoneLY = s.deadZoneRX = s.deadZoneRY = 0.2f;
        s.sticks[0] = uint8_t(128 + c.units);
        s.sticks[1] = uint8_t(128 - c.units);
        s.sticks[2] = uint8_t(128 + c.units);
        s.sticks[3] = uint8_t(128 - c.units);
        QoPadUpdateState(&s);
        EXPECT_NEAR(s.leftXf, c.want, 1e-6f) << c.units;
        EXPECT_NEAR(s.leftYf, c.want, 1e-6f) << c.units;
        EXPECT_NEAR(s.rightXf, c.want, 1e-6f) << c.units;
        EXPECT_NEAR(s.rightYf, c.want, 1e-6f) << c.units;
    }
    // Each axis has its own zone; a negative or non-numeric zone is none.
    QoPadState s = PadTestRest();
    s.sticks[0] = s.sticks[2] = 192;
    s.deadZoneLX = -0.2f;
    s.deadZoneRX = NAN;
    s.deadZoneLY = 0.9f;
    QoPadUpdateState(&s);
    EXPECT_FLOAT_EQ(s.leftXf, 0.5f);
    EXPECT_FLOAT_EQ(s.rightXf, 0.5f);
}

TEST_F(PadState, RadialDeadZoneZeroesInsideAndLeavesOutside) {
    const struct {
        int32_t x, y, zone, wantX, wantY;
    } cases[] = {
        {10, 10, 20, 0, 0},                           // length 14 inside 20
        {-10, 14, 20, 0, 0},                          // 17.2
        {20, 0, 20, 20, 0},                           // on the edge: not inside
        {15, 15, 20, 15, 15},                         // 21.2
        {100, -50, 20, 100, -50},                     // outside: unchanged, not rescaled
        {-300, 0, 20, -300, 0},                       // clamped for the test, kept as it was
        {0, 0, 0, 0, 0},          {5, 5, -20, 5, 5},  // a negative zone holds nothing
        {127, 127, 200, 0, 0},                        // the whole stick inside
    };
    for (const auto& c : cases) {
        int32_t x = c.x, y = c.y;
        QoPadRadialDeadZone(&x, &y, c.zone);
        EXPECT_EQ(x, c.wantX) << c.x << "," << c.y << " zone " << c.zone;
        EXPECT_EQ(y, c.wantY) << c.x << "," << c.y << " zone " << c.zone;
    }
    int32_t x = 1;
    QoPadRadialDeadZone(&x, nullptr, 20);
    QoPadRadialDeadZone(nullptr, &x, 20);
    EXPECT_EQ(x, 1);
}

TEST_F(PadState, AlternativeRadialRoutineRescalesOutsideTheZone) {
    QoPadSetDeadZoneMode(1);
    const struct {
        int32_t x, y, zone, wantX, wantY;
    } cases[] = {
        {10, 10, 20, 0, 0},      // inside: zero as before
        {127, 0, 32, 127, 0},    // full deflection stays full
        {-128, 0, 32, -127, 0},  // held to the unit range
        {0, 64, 32, 0, 43},      // (0.504 - 0.252) / 0.748 of 127
        {32, 0, 32, 0, 0},       // at the edge: starts from 0
        {127, 127, 32, 90, 90},  // beyond the circle: length 1, direction kept
        {50, -50, 0, 50, -50},   // no zone: unchanged
        {127, 0, 127, 0, 0},     // a zone of the whole range leaves nothing
    };
    for (const auto& c : cases) {
        int32_t x = c.x, y = c.y;
        QoPadRadialDeadZone(&x, &y, c.zone);
        EXPECT_EQ(x, c.wantX) << c.x << "," << c.y << " zone " << c.zone;
        EXPECT_EQ(y, c.wantY) << c.x << "," << c.y << " zone " << c.zone;
    }
    // Rising from the edge: the response never falls as the stick goes out.
    int32_t last = 0;
    for (int32_t v = 0; v <= 127; ++v) {
        int32_t x = v, y = 0;
        QoPadRadialDeadZone(&x, &y, 24);
        EXPECT_GE(x, last) << v;
        last = x;
    }
    EXPECT_EQ(last, 127);
}

TEST_F(PadState, RadialZoneIsWrittenBackIntoTheRawBytes) {
    QoPadState s = PadTestRest();
    s.radialDeadZone = 20;
    const uint8_t sticks[4] = {138, 118, 200, 40};  // left (10, 10) inside, right outside
    std::memcpy(s.sticks, sticks, sizeof sticks);
    QoPadUpdateState(&s);
    EXPECT_EQ(s.leftX, 0);
    EXPECT_EQ(s.leftY, 0);
    EXPECT_EQ(s.sticks[0], 128);
    EXPECT_EQ(s.sticks[1], 128);
    EXPECT_EQ(s.rightX, 72);
    EXPECT_EQ(s.rightY, 88);
    EXPECT_EQ(s.sticks[2], 200);
    EXPECT_EQ(s.sticks[3], 40);

    // The alternative routine's result reaches the bytes too, in range.
    QoPadSetDeadZoneMode(1);
    s.sticks[0] = 0;
    s.sticks[1] = 128;
    QoPadUpdateState(&s);
    EXPECT_EQ(s.leftX, -127);
    EXPECT_EQ(s.sticks[0], 1);
}

// ---------------------------------------------------------------------------
// Buttons, pressures, triggers, directions

TEST_F(PadState, EdgesFollowTheHeldButtons) {
    QoPadState s = PadTestRest();
    const struct {
        uint32_t held, pressed, released;
    } frames[] = {{0x1, 0x1, 0}, {0x3, 0x2, 0}, {0x3, 0, 0}, {0x2, 0, 0x1}, {0, 0, 0x2}, {0, 0, 0}};
    for (const auto& f : frames) {
        s.buttons = f.held;
        QoPadUpdateState(&s);
        EXPECT_EQ(s.pressed, f.pressed) << f.held;
        EXPECT_EQ(s.released, f.released) << f.held;
        EXPECT_EQ(s.previous, f.held);
    }
    QoPadUpdateState(nullptr);
}

TEST_F(PadState, PressurePassesThroughItsCurveSteps) {
    // 0x1000 is the third pressure byte. Held: 25 from the first update, then
    // 63, 127 and 255 as the ramp passes 0.5, 0.75 and 0.85.
    QoPadState s = PadTestRest();
    s.buttons = kQoPadUp;
    std::vector<int> values;
    std::vector<float> rampsBefore, rampsAt;
    float before = 0.0f;
    for (int i = 0; i < 400; ++i) {
        QoPadUpdateState(&s);
        if (values.empty() || values.back() != s.pressure[2]) {
            values.push_back(s.pressure[2]);
            rampsBefore.push_back(before);
            rampsAt.push_back(s.ramp1000);
        }
        before = s.ramp1000;
        EXPECT_EQ(s.pressure[0] | s.pressure[1] | s.pressure[3], 0);
    }
    EXPECT_EQ(values, (std::vector<int>{25, 63, 127, 255}));
    const float thresholds[] = {0.0f, 0.5f, 0.75f, 0.85f};
    for (size_t i = 0; i < rampsAt.size(); ++i) {
        EXPECT_LE(rampsBefore[i], thresholds[i]) << i;
        EXPECT_GT(rampsAt[i], thresholds[i]) << i;
    }
    EXPECT_NEAR(rampsAt[1], 0.5f, 0.004f);  // stepped by 0.1 / 30
    EXPECT_EQ(s.ramp1000, 1.0f);            // held at 1

    s.buttons = 0;
    QoPadUpdateState(&s);
    EXPECT_EQ(s.pressure[2], 0);
    EXPECT_EQ(s.ramp1000, 0.0f);
}

TEST_F(PadState, EachPressureButtonFillsItsOwnByte) {
    const struct {
        uint32_t bit;
        int index;
        float QoPadState::*ramp;
    } cases[] = {{kQoPadLeft, 0, &QoPadState::ramp8000},
                 {kQoPadRight, 1, &QoPadState::ramp2000},
                 {kQoPadUp, 2, &QoPadState::ramp1000},
                 {kQoPadDown, 3, &QoPadState::ramp4000}};
    for (const auto& c : cases) {
        QoPadState s = PadTestRest();
        s.buttons = c.bit | 0x1;  // other buttons carry no pressure
        QoPadUpdateState(&s);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(s.pressure[i], i == c.index ? 25 : 0) << c.bit << " byte " << i;
        EXPECT_GT(s.*c.ramp, 0.0f);
    }
}

TEST_F(PadState, DevicePressuresAndRampSettingsOverrideTheRamps) {
    QoPadState s = PadTestRest();
    s.caps = kQoPadCapsPressure;
    s.buttons = kQoPadUp;
    const uint8_t device[4] = {9, 8, 7, 6};
    std::memcpy(s.devicePressure, device, sizeof device);
    QoPadUpdateState(&s);
    EXPECT_EQ(std::memcmp(s.pressure, device, 4), 0);
    EXPECT_EQ(s.ramp1000, 0.0f);

    // A ramp setting below 0 (or not a number) counts as 0: the ramp stays
    // at 0 and the curve gives 0.
    for (float setting : {-1.0f, NAN}) {
        QoPadState t = PadTestRest();
        QoPadRampSetting = setting;
        t.buttons = kQoPadUp;
        for (int i = 0; i < 10; ++i)
            QoPadUpdateState(&t);
        EXPECT_EQ(t.ramp1000, 0.0f) << setting;
        EXPECT_EQ(t.pressure[2], 0) << setting;
    }
    QoPadRampSetting = 3.0f;  // a step of 0.1: full after 10 updates
    QoPadState t = PadTestRest();
    t.buttons = kQoPadUp;
    for (int i = 0; i < 10; ++i)
        QoPadUpdateState(&t);
    EXPECT_EQ(t.pressure[2], 255);
}

TEST_F(PadState, PressureCurveTakesTheFirstThresholdAtOrAbove) {
    const struct {
        float ramp, want;
    } cases[] = {{-1.0f, 0.0f},   {0.0f, 0.0f},   {0.001f, 0.1f}, {0.5f, 0.1f},
                 {0.501f, 0.25f}, {0.75f, 0.25f}, {0.8f, 0.5f},   {0.85f, 0.5f},
                 {0.851f, 1.0f},  {1.0f, 1.0f},   {7.0f, 1.0f},   {NAN, 0.0f}};
    for (const auto& c : cases)
        EXPECT_EQ(QoPadPressureCurve(c.ramp), c.want) << c.ramp;
}

TEST_F(PadState, TriggersAreTheDevicesOnlyWithTheirCap) {
    QoPadState s = PadTestRest();
    s.deviceTriggers[0] = 200;
    s.deviceTriggers[1] = 3;
    QoPadUpdateState(&s);
    EXPECT_EQ(s.triggers[0], 127);
    EXPECT_EQ(s.triggers[1], 127);
    s.caps = kQoPadCapsTriggers;
    QoPadUpdateState(&s);
    EXPECT_EQ(s.triggers[0], 200);
    EXPECT_EQ(s.triggers[1], 3);
}

TEST_F(PadState, StickDirectionsBeyond85FromTheMiddle) {
    const struct {
        uint8_t x, y;
        uint32_t dirs;
    } cases[] = {{42, 128, kQoPadLeft},   {43, 128, 0},
                 {213, 128, kQoPadRight}, {212, 128, 0},
                 {128, 42, kQoPadUp},     {128, 43, 0},
                 {128, 213, kQoPadDown},  {0, 255, kQoPadLeft | kQoPadDown}};
    for (const auto& c : cases) {
        QoPadState s = PadTestRest();
        s.sticks[0] = c.x;
        s.sticks[1] = c.y;
        s.sticks[2] = s.sticks[3] = 0;  // the right stick gives no directions
        QoPadUpdateState(&s);
        EXPECT_EQ(s.stickDirs, c.dirs) << int(c.x) << "," << int(c.y);
    }

    // Previous and newly set bits across updates.
    QoPadState s = PadTestRest();
    const struct {
        uint8_t x, y;
        uint32_t dirs, previous, pressed;
    } frames[] = {
        {0, 128, kQoPadLeft, 0, kQoPadLeft},
        {0, 0, kQoPadLeft | kQoPadUp, kQoPadLeft, kQoPadUp},
        {0, 0, kQoPadLeft | kQoPadUp, kQoPadLeft | kQoPadUp, 0},
        {128, 0, kQoPadUp, kQoPadLeft | kQoPadUp, 0},
        {128, 128, 0, kQoPadUp, 0},
        {255, 128, kQoPadRight, 0, kQoPadRight},
    };
    for (const auto& f : frames) {
        s.sticks[0] = f.x;
        s.sticks[1] = f.y;
        QoPadUpdateState(&s);
        EXPECT_EQ(s.stickDirs, f.dirs) << int(f.x) << "," << int(f.y);
        EXPECT_EQ(s.stickDirsPrevious, f.previous) << int(f.x) << "," << int(f.y);
        EXPECT_EQ(s.stickDirsPressed, f.pressed) << int(f.x) << "," << int(f.y);
    }
}

// ---------------------------------------------------------------------------
// Player slots

TEST_F(PadState, SlotQueriesOverTwoPlayers) {
    // Player 0 on slot 4, player 1 on the keyboard slot 11.
    QoPlayerDeviceTable[0] = QoPlayerDevice{4, 1, 0};
    QoPlayerDeviceTable[1] = QoPlayerDevice{11, 1, 0};
    QoPadSetConnected(4, 1);
    QoPadSetConnected(11, 1);
    QoPadSlotTable[4].owner = 0;
    QoPadSlotTable[11].owner = 1;

    const struct {
        int32_t pad, slot;
        bool assigned;
    } cases[] = {{4, 0, true},    {11, 1, true},   {5, -1, false},
                 {-1, -1, false}, {14, -1, false}, {1000, -1, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(QoPadGetSlot(c.pad), c.slot) << c.pad;
        EXPECT_EQ(QoPadIsAssigned(c.pad), c.assigned) << c.pad;
    }
    EXPECT_EQ(QoPadForPlayer(0, 0), 4);
    EXPECT_EQ(QoPadForPlayer(1, 0), 11);
    EXPECT_EQ(QoPadForPlayer(4, 1), -1);  // whatever the table holds
    EXPECT_EQ(QoPadForPlayer(-1, 1), -1);

    // Disconnected: no slot and no player pad unless any pad will do; still
    // assigned.
    QoPadSetConnected(11, 0);
    EXPECT_EQ(QoPadGetSlot(11), -1);
    EXPECT_EQ(QoPadForPlayer(1, 0), -1);
    EXPECT_EQ(QoPadForPlayer(1, 1), 11);
    EXPECT_TRUE(QoPadIsAssigned(11));
    QoPadSetConnected(-1, 1);
    QoPadSetConnected(14, 1);
    QoPadSetConnected(11, 1);

    // An entry not in use holds nothing.
    QoPlayerDeviceTable[1].inUse = 0;
    EXPECT_FALSE(QoPadIsAssigned(11));
    QoPlayerDeviceTable[1].inUse = 1;
}

TEST_F(PadState, StaleAssignmentsAreDroppedWithinTheSlotCount) {
    QoPlayerDeviceTable[0] = QoPlayerDevice{4, 1, 0};
    QoPlayerDeviceTable[1] = QoPlayerDevice{11, 1, 0};
    QoPlayerDeviceTable[2] = QoPlayerDevice{5, 1, 0};  // beyond the 2 slots in use
    QoPadSlotTable[4].owner = 0;
    QoPadSlotTable[11].owner = 0;  // slot 11 now reports player 0
    QoPadSlotTable[5].owner = 3;
    QoPadUnassignStale();
    EXPECT_EQ(QoPlayerDeviceTable[0].deviceSlot, 4);
    EXPECT_EQ(QoPlayerDeviceTable[0].inUse, 1);
    EXPECT_EQ(QoPlayerDeviceTable[1].deviceSlot, -1);
    EXPECT_EQ(QoPlayerDeviceTable[1].inUse, 0);
    EXPECT_EQ(QoPlayerDeviceTable[2].deviceSlot, 5);

    // With three slots player 2 is looked at; a slot number naming no slot
    // reports nobody.
    QoPadSetSlotCount(3);
    QoPlayerDeviceTable[0] = QoPlayerDevice{99, 1, 0};
    QoPadUnassignStale();
    EXPECT_EQ(QoPlayerDeviceTable[0].deviceSlot, -1);
    EXPECT_EQ(QoPlayerDeviceTable[2].deviceSlot, -1);
    EXPECT_EQ(QoPlayerDeviceTable[2].inUse, 0);

    // A count taken from the start-up options may be anything.
    QoPadPortCount = 1000;
    QoPadUnassignStale();
    QoPadPortCount = -5;
    QoPadUnassignStale();
}

TEST_F(PadState, SlotCountTakesOneToFour) {
    EXPECT_EQ(QoPadGetSlotCount(), 2);
    const struct { int32_t set, want; } cases[] = {{4, 4}, {1, 1}, {0, 1}, {5, 1}, {-1, 1}, {3, 3}};
    for (const auto& c : cases) {
        QoPadSetSlotCount(c.set);
        EXPECT_EQ(QoPadGetSlotCount(), c.want) << c.set;
    }
    EXPECT_EQ(QoPadPortCount, 3);
}

// ---------------------------------------------------------------------------
// The settings copy and the frame's read

class PadReadTest : public InputFixture {
protected:
    // A device in the slot, without a read: enough for the copy.
    static void Present(int32_t slot) {
        g_qoControllerManager->slots[slot].kind = kQoInputKindXInput;
    }

    static void Fill(int32_t slot, uint8_t stick, uint32_t buttons, uint32_t word) {
        QoPadSettings& st = QoPadSlotTable[slot].settings;
        std::memset(st.stick, stick, sizeof st.stick);
        std::memset(st.pressure, stick / 2, sizeof st.pressure);
        st.buttons = buttons;
        st.caps = kQoPadCapsPressure;
        st.extra = 5;
        st.word = word;
    }
};

TEST_F(PadReadTest, SettingsCopyComesFromTheAssignedOrOwnSlot) {
    Start();
    for (int32_t slot : {1, 2, 4})
        Present(slot);
    Fill(1, 11, 0x11, 0);
    Fill(2, 22, 0x22, 0);
    Fill(4, 44, 0x44, 3);
    QoPad* pad = QoPadCreate(1);
    ASSERT_NE(pad, nullptr);
    EXPECT_FALSE(QoPadCopySettings(nullptr));

    // Nobody assigned, the own slot not asked: nothing copied.
    pad->flags = kQoPadPresent | 0x1;
    EXPECT_FALSE(QoPadCopySettings(pad));
    EXPECT_EQ(pad->flags, 0x1u);
    EXPECT_EQ(pad->stick[0], 128);
    EXPECT_EQ(pad->deviceSlot, -1);

    // Player 1 on slot 4: its block, the word's bit 0 and the connected byte.
    QoPlayerDeviceTable[1] = QoPlayerDevice{4, 1, 0};
    QoPadSlotTable[4].active = 1;
    EXPECT_TRUE(QoPadCopySettings(pad));
    EXPECT_EQ(pad->flags, 0x1u | kQoPadSettingsBit | kQoPadPresent);
    EXPECT_EQ(pad->deviceSlot, 4);
    EXPECT_EQ(pad->stick[3], 44);
    EXPECT_EQ(pad->pressure[3], 22);
    EXPECT_EQ(pad->buttons, 0x44u);
    EXPECT_EQ(pad->caps, kQoPadCapsPressure);
    EXPECT_EQ(pad->extra, 5u);
    EXPECT_EQ(pad->word, 3u);
    QoPadSlotTable[4].settings.word = 2;
    EXPECT_TRUE(QoPadCopySettings(pad));
    EXPECT_EQ(pad->flags & kQoPadSettingsBit, 0u);

    // Own source: slot 1 (the record's number), when connected; a connected
    // own slot serves even without an assignment.
    QoPadSetSettingsSource(1);
    EXPECT_FALSE(QoPadCopySettings(pad));  // copied from slot 1, which is not connected
    EXPECT_EQ(pad->stick[0], 11);
    EXPECT_EQ(pad->flags & kQoPadPresent, 0u);
    QoPadSetConnected(1, 1);
    QoPlayerDeviceTable[1] = QoPlayerDevice{-1, 0, 0};
    EXPECT_TRUE(QoPadCopySettings(pad));
    EXPECT_EQ(pad->deviceSlot, 1);
    EXPECT_EQ(pad->buttons, 0x11u);
    QoPadSetConnected(1, 0);
    EXPECT_FALSE(QoPadCopySettings(pad));
    EXPECT_EQ(pad->deviceSlot, -1);
    QoPadSetSettingsSource(0);

    // A connected, assigned slot without a device gives nothing.
    QoPlayerDeviceTable[1] = QoPlayerDevice{2, 1, 0};
    QoPadSlotTable[2].active = 1;
    g_qoControllerManager->slots[2].kind = kQoInputKindNone;
    pad->buttons = 0x99;
    EXPECT_FALSE(QoPadCopySettings(pad));
    EXPECT_EQ(pad->buttons, 0x99u);
}

TEST_F(PadReadTest, OtherConnectedSlotsThePlayerOwnsAreMergedIn) {
    Start();
    for (int32_t slot : {0, 2, 3, 10})
        Present(slot);
    Fill(0, 128, 0x40, 0);                       // the player's pad: sticks at rest, cross held
    Fill(10, 20, 0x800, 0);                      // the keyboard: sticks pushed, start held
    Fill(2, 250, 0x1, 0);                        // owned by player 1
    Fill(3, 255, 0x2, 0);                        // player 0's, not connected
    QoPadSlotTable[10].settings.stick[2] = 140;  // less far out than the pad's
    QoPadSlotTable[0].settings.stick[2] = 100;
    QoPlayerDeviceTable[0] = QoPlayerDevice{0, 1, 0};
    QoPadSlotTable[0] = {1, 0, QoPadSlotTable[0].settings};
    QoPadSlotTable[10] = {1, 0, QoPadSlotTable[10].settings};
    QoPadSlotTable[2] = {1, 1, QoPadSlotTable[2].settings};
    QoPadSlotTable[3] = {0, 0, QoPadSlotTable[3].settings};
    QoPad* pad = QoPadCreate(0);
    ASSERT_TRUE(QoPadCopySettings(pad));
    EXPECT_EQ(pad->deviceSlot, 0);
    EXPECT_EQ(pad->buttons, 0x840u);
    EXPECT_EQ(pad->stick[0], 20);   // the keyboard's, further out
    EXPECT_EQ(pad->stick[2], 100);  // the pad's, further out
    EXPECT_EQ(pad->pressure[0], 64);

    // Reading its own slot, the record takes that slot alone.
    QoPadSetSettingsSource(1);
    QoPadSlotTable[0].settings.buttons = 0x40;
    ASSERT_TRUE(QoPadCopySettings(pad));
    EXPECT_EQ(pad->buttons, 0x40u);
    QoPadSetSettingsSource(0);
}

TEST_F(PadReadTest, SingleControllerOverrideQuietsAllButPlayerZero) {
    Start();
    Present(4);
    Fill(4, 200, 0x44, 1);
    QoPlayerDeviceTable[0] = QoPlayerDevice{4, 1, 0};
    QoPlayerDeviceTable[1] = QoPlayerDevice{4, 1, 0};
    QoPadSlotTable[4].active = 1;
    QoPad* first = QoPadCreate(0);
    QoPad* second = QoPadCreate(1);
    QoPadSingleController = 1;
    EXPECT_TRUE(QoPadCopySettings(first));
    EXPECT_TRUE(QoPadCopySettings(second));
    EXPECT_EQ(first->stick[1], 200);
    EXPECT_EQ(first->buttons, 0x44u);
    for (uint8_t b : second->stick)
        EXPECT_EQ(b, 127);
    EXPECT_EQ(second->buttons | second->caps | second->extra | second->word, 0u);
    EXPECT_EQ(second->pressure[0], 100);  // the pressure bytes are not among them
    EXPECT_EQ(second->flags & (kQoPadSettingsBit | kQoPadPresent),
              kQoPadSettingsBit | kQoPadPresent);
}

TEST_F(PadReadTest, AScriptedPadHeldForFortyFrames) {
    const int joystick = hl::attachJoystick("Stick", 1, 2, 2, 4, 0);
    ASSERT_GT(joystick, 0);
    QoControllerManager& m = Start();
    QoInputSetStickParams(-1.0f, 0, 0.0f);
    Control(m, 4, 0, kQoControlPositive, 0, -1, kQoInputPadAnaloguePos, 0);  // x axis: left x
    Control(m, 4, 1, kQoControlPositive, -1, 12, kQoInputPadDigital, 1);     // button 1: 0x1000
    QoPlayerDeviceTable[0] = QoPlayerDevice{4, 1, 0};
    QoPadSlotTable[4].active = 1;
    QoPadSlotTable[4].owner = 0;
    QoPad* pad = QoPadCreate(0);
    ASSERT_NE(pad, nullptr);

    plat::input::JoystickState js{};
    js.x = 32767;
    js.buttons[1] = 1;
    ASSERT_TRUE(hl::setJoystickState(joystick, js));
    for (int frame = 0; frame < 40; ++frame) {
        SCOPED_TRACE(frame);
        QoInputBeginFrame();
        ASSERT_EQ(QoPadRead(pad), 1);
        const QoPadState& s = pad->state;
        EXPECT_EQ(pad->flags & kQoPadPresent, kQoPadPresent);
        EXPECT_EQ(s.buttons, kQoPadUp);
        EXPECT_EQ(s.pressed, frame == 0 ? kQoPadUp : 0u);
        EXPECT_EQ(s.released, 0u);
        EXPECT_EQ(s.sticks[0], 255);
        EXPECT_EQ(s.leftX, 127);
        EXPECT_EQ(s.leftY, 0);
        EXPECT_EQ(s.stickDirs, kQoPadRight);
        EXPECT_EQ(s.stickDirsPressed, frame == 0 ? kQoPadRight : 0u);
        EXPECT_EQ(s.caps, 0u);          // nothing feeds a pressure
        EXPECT_EQ(s.pressure[2], 25);   // the ramp is 40 / 300 at most
        EXPECT_EQ(s.triggers[0], 127);  // no device triggers
    }
    EXPECT_NEAR(pad->state.ramp1000, 40.0f * 0.1f / 30.0f, 1e-5f);

    // The pad goes while held: at rest, and the edges close.
    ASSERT_TRUE(hl::detachJoystick(joystick));
    QoInputBeginFrame();
    EXPECT_EQ(QoPadRead(pad), 0);
    const QoPadState& s = pad->state;
    EXPECT_EQ(pad->flags & kQoPadPresent, 0u);
    EXPECT_EQ(s.buttons, 0u);
    EXPECT_EQ(s.released, kQoPadUp);
    EXPECT_EQ(s.sticks[0], 128);
    EXPECT_EQ(s.leftX, 0);
    EXPECT_EQ(s.stickDirs, 0u);
    EXPECT_EQ(s.pressure[2], 0);
}

TEST_F(PadReadTest, ASlotFeedingPressuresGivesTheDevicesPressures) {
    const int joystick = hl::attachJoystick("Stick", 1, 2, 2, 4, 0);
    ASSERT_GT(joystick, 0);
    QoControllerManager& m = Start();
    QoInputSetStickParams(-1.0f, 0, 0.0f);
    Control(m, 4, 0, kQoControlPressure, 4, 15, kQoInputPadDigital, 2);  // first pressure, 0x8000
    QoPlayerDeviceTable[0] = QoPlayerDevice{4, 1, 0};
    QoPadSlotTable[4].active = 1;
    QoPad* pad = QoPadCreate(0);
    plat::input::JoystickState js{};
    js.buttons[2] = 1;
    ASSERT_TRUE(hl::setJoystickState(joystick, js));
    QoInputBeginFrame();
    ASSERT_EQ(QoPadRead(pad), 1);
    EXPECT_EQ(pad->caps, kQoPadCapsPressure);
    EXPECT_EQ(pad->state.caps, kQoPadCapsPressure);
    EXPECT_EQ(pad->state.buttons, kQoPadLeft);
    EXPECT_EQ(pad->state.pressure[0], 255);  // the device's, not the ramp's 25
    EXPECT_EQ(pad->state.ramp8000, 0.0f);
}

}  // namespace
