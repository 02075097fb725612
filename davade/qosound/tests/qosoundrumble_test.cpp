/*
 * Drives the pad rumble on the headless input backend and checks the motor calls recorded there. A
 * request, made directly or by a playing sound, lands in the state of a pad's slot, and
 * QoPadUpdateRumble turns the states into low and high motor values for the user each pad maps to.
 * States, slots and the controller manager are globals, so the fixture sets them up and clears
 * them around each test.
 */
#include "davade/pc/qopad.h"
#include "davade/qosound/qosoundrumble.h"

#include "davade/pc/qoinput.h"
#include "davade/qosound/tests/qosound_test_support.h"
#include "platform/input.h"
#include "platform/input_headless.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

namespace hl = plat::input::headless;

struct SoundRumble : ::testing::Test {
    QoControllerManager manager{};
    QoPad pads[2] = {};

    void SetUp() override {
        plat::input::resetInputForTests("headless");
        QoPadRumbleResetForTests();
        QoPadRumbleStatesResetForTests();
        for (int i = 0; i < 4; ++i) {
            // The two gains differ, so swapped motors would show in the values.
            manager.slots[i].motorLowGain = 65535;
            manager.slots[i].motorHighGain = 40000;
        }
        g_qoControllerManager = &manager;
        pads[0] = QoPad{};
        pads[1] = QoPad{};
        pads[1].port = 1;
        QoPadRumbleSlots[0] = &pads[0];
        QoPadRumbleSlots[1] = &pads[1];
    }
    void TearDown() override {
        g_qoControllerManager = nullptr;
        QoPadRumbleResetForTests();
        QoPadRumbleStatesResetForTests();
        plat::input::resetInputForTests(nullptr);
    }
    // With no call recorded yet it answers user 99 and motors of -1, which match no expected
    // value.
    static hl::MotorCall Last() {
        const auto calls = hl::motorCalls();
        return calls.empty() ? hl::MotorCall{99, -1, -1, 0} : calls.back();
    }
};

}  // namespace

TEST_F(SoundRumble, StatesBecomeMotorValuesOnTheirPads) {
    QoPadAddRumble(&pads[1], 0.5f, 200, 1.0f, 0.5f);
    // An update sets the motors from the time left before it takes its own dt off: 1.5 s here,
    // then 1.25, then 0.25. The zero-length updates below therefore show what the previous one
    // left.
    QoPadUpdateRumble(0.25f);  // holding
    hl::MotorCall c = Last();
    EXPECT_EQ(c.user, 1u);
    EXPECT_EQ(c.low, 51199);  // 65535 x 200 / 256
    EXPECT_EQ(c.high, 40000);
    QoPadUpdateRumble(1.0f);  // still holding: 1.25 s left
    EXPECT_EQ(Last().low, 51199);
    QoPadUpdateRumble(0.0f);  // 0.25 s left, half the fade; the on-time is over
    c = Last();
    EXPECT_EQ(c.low, 65535 * 100 / 256);
    EXPECT_EQ(c.high, 0);

    // This pad is in no rumble slot, so its request must not reach the state of slot 0; nor must
    // one for a null pad.
    QoPad stranger = {};
    stranger.port = 2;
    QoPadAddRumble(&stranger, 5.0f, 255, 5.0f, 0.0f);
    QoPadRumble(nullptr, 5.0f, 255, 5.0f, 0.0f);
    EXPECT_EQ(QoPadRumbleStates[0].strength, 0);
    EXPECT_EQ(QoPadRumbleStates[0].onTime, 0.0f);

    // The device: mapped user index, the pad number in direct-index mode.
    QoPadUserIndex[1] = 3;
    QoPadUpdateRumble(0.0f);
    EXPECT_EQ(Last().user, 3u);
    pads[1].direct = 1;
    QoPadDirectIndexMode = 1;
    QoPadUpdateRumble(0.0f);
    EXPECT_EQ(Last().user, 1u);
    QoPadDirectIndexMode = 0;
    QoPadUserIndex[1] = -1;
    // With slot 0 empty, pad 1 is the only one left that could add a motor call, and its user
    // index of -1 must stop it.
    QoPadRumbleSlots[0] = nullptr;
    const size_t before = hl::motorCalls().size();
    EXPECT_EQ(QoPadSetMotorsForPad(&pads[1], 1, 100), -1);
    QoPadUpdateRumble(0.0f);
    EXPECT_EQ(hl::motorCalls().size(), before);
}

TEST_F(SoundRumble, RequestsReplaceOrLengthenTheEnvelope) {
    struct Case {
        float remaining;  // of a hold at 200 with a 0.5 s fade
        int32_t strength;
        float hold, fade;
        int32_t strengthAfter;
        float remainingAfter;
    } const cases[] = {
        {2.0f, 150, 5.0f, 0.5f, 200, 2.0f},   // 10 x 200 >= 12 x 150: unchanged
        {2.0f, 180, 2.5f, 0.5f, 200, 3.0f},   // lengthened, strength kept
        {2.0f, 180, 1.0f, 0.5f, 200, 2.0f},   // not longer: unchanged
        {2.0f, 220, 0.5f, 0.0f, 220, 0.5f},   // stronger: replaced
        {0.03f, 10, 1.0f, 0.0f, 10, 1.0f},    // the last 1/30 s: replaced
    };
    // The new length is hold plus fade. In the second row 12 x 180 = 2160 exceeds 10 x 200 = 2000,
    // so 2.5 + 0.5 = 3.0 s takes the place of 2.0. The on-time is taken over in each row, even
    // where the envelope stays as it was.
    for (const Case& c : cases) {
        QoPadRumbleStates[0] = {0.0f, 0.0f, 0.0f, c.remaining, 0.5f, 200};
        QoPadAddRumble(&pads[0], 0.7f, c.strength, c.hold, c.fade);
        EXPECT_EQ(QoPadRumbleStates[0].strength, c.strengthAfter) << c.strength;
        EXPECT_FLOAT_EQ(QoPadRumbleStates[0].remaining, c.remainingAfter) << c.strength;
        EXPECT_FLOAT_EQ(QoPadRumbleStates[0].onTime, 0.7f);
    }
}

TEST_F(SoundRumble, FifteenSecondsOfRumbleRestOneSecond) {
    QoPadRumbleSlots[1] = nullptr;
    QoPadAddRumble(&pads[0], 100.0f, 200, 100.0f, 0.0f);
    // The 31st update still drives the motors and starts the pause; the silence begins with the
    // update after it.
    for (int i = 0; i < 31; ++i)  // 15.5 s
        QoPadUpdateRumble(0.5f);
    EXPECT_EQ(QoPadRumbleStates[0].pause, 1.0f);
    EXPECT_EQ(Last().low, 51199);
    QoPadUpdateRumble(0.5f);
    EXPECT_EQ(Last().low, 0);
    EXPECT_EQ(Last().high, 0);
    QoPadStopAllRumble();  // the pause keeps running
    EXPECT_EQ(QoPadRumbleStates[0].pause, 0.5f);
    EXPECT_EQ(Last().low, 0);
    // A request made during the pause is kept but stays silent until the pause has run out.
    QoPadAddRumble(&pads[0], 0.5f, 100, 100.0f, 0.0f);
    QoPadUpdateRumble(0.5f);
    EXPECT_EQ(Last().low, 0);  // the last rested half second
    QoPadUpdateRumble(0.5f);
    EXPECT_EQ(Last().low, 65535 * 100 / 256);

    // An on-time below 1 s and no envelope: the pulse starts over each frame.
    QoPadStopAllRumble();
    QoPadAddRumble(&pads[0], 0.9f, 0, 0.0f, 0.0f);
    QoPadUpdateRumble(0.1f);
    EXPECT_EQ(QoPadRumbleStates[0].pulse, 0.0f);
    EXPECT_EQ(Last().high, 40000);
}

TEST_F(SoundRumble, PlayingSoundsRequestRumbleEachAppliedUpdate) {
    QoSoundEngineResetForTests();
    QoSoundFileResetForTests();
    plat::audio::setSinkKind(plat::audio::SinkKind::Manual);
    QoSoundInitV(nullptr, nullptr, 0, 0);
    QoSoundEventManager* m = QoSoundEventManager::Get();
    ASSERT_NE(m, nullptr);
    const std::vector<int16_t> pcm(4800, 100);
    const int32_t s = QoSoundRegisterSample("r.wav", 0);
    const auto file = soundtest::WaveFile(soundtest::PcmFormat(1, 48000, 16), pcm);
    // Loaded from memory into the registered sample, so no r.wav has to exist on disk.
    ASSERT_EQ(m->loader->Load(m->Sample(s), file.data(), int32_t(file.size())), 0);
    const float rumble[4] = {0.4f, 200.0f, 1.0f, 0.5f};  // on-time, strength, hold, fade
    ASSERT_GE(QoSoundPlayOneShot(s, nullptr, 48000, 8192, rumble), 0);
    m->Update(1);
    for (const QoPadRumbleState& st : QoPadRumbleStates) {
        // The volume of 8192 out of 16383 scales the strength: 200 becomes 100.006, cut to 100.
        // The hold and fade add up to 1.5 s, untouched because no rumble update has run.
        EXPECT_EQ(st.strength, int32_t(200.0f * (8192.0f / 16383.0f)));
        EXPECT_FLOAT_EQ(st.remaining, 1.5f);
        EXPECT_FLOAT_EQ(st.fadeLength, 0.5f);
    }
    // The fixture's TearDown covers rumble and input only, so the sound engine and audio are reset
    // here.
    QoSoundEngineResetForTests();
    plat::audio::resetAudioForTests();
}
