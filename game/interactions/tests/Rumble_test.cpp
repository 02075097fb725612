// Controller rumble through the engine's pad rumble: the requests reach the
// rumble slots of the players' pads (a recording of the engine's per-pad
// state) and nothing reaches a pad that is not there.
#include "game/interactions/Rumble.h"

#include "davade/pc/qopad.h"
#include "davade/pc/qopadrumble.h"
#include "davade/qosound/qosoundrumble.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/flow/gameflow.h"
#include "game/interactions/GameClocks.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Checks rumble requests by calling each entry point and reading back what it leaves in
// QoPadRumbleStates. The fixture gives two player-controlled characters their own pads through
// PadInput and puts the same pads in QoPadRumbleSlots, so state i shows what pad i was asked to
// do. Frame rate, player slots, clocks and rumble states are globals, so they are saved or reset
// around a test. Inside a test the states stay as the last request left them until they are reset.
class RumbleTest : public ::testing::Test {
protected:
    void SetUp() override {
        QoPadRumbleResetForTests();
        QoPadRumbleStatesResetForTests();
        RumbleResetForTests();
        GameClocksResetForTests();
        savedRate = GameFrameRate;
        // The expected times depend on this rate: 15 ticks become 0.5 s and 6 frames become 0.2 s.
        GameFrameRate = 30.0f;
        pads[1].port = 1;
        for (int32_t i = 0; i < 2; ++i) {
            chars[i] = std::make_unique<GameObject>();
            inputs[i].enginePad = &pads[i];
            chars[i]->input = &inputs[i];
            chars[i]->charFlags = kCharFlagPlayerControlled;
            chars[i]->playerIndex = int8_t(i);
            saved[i] = PlayerCharacters[i];
            PlayerCharacters[i] = chars[i].get();
            QoPadRumbleSlots[i] = &pads[i];
        }
    }
    // The old slot pointers go back before the fixture frees its characters, or PlayerCharacters
    // would be left dangling.
    void TearDown() override {
        for (int32_t i = 0; i < 2; ++i)
            PlayerCharacters[i] = saved[i];
        GameFrameRate = savedRate;
        QoPadRumbleResetForTests();
        QoPadRumbleStatesResetForTests();
        RumbleResetForTests();
        GameClocksResetForTests();
    }
    static const QoPadRumbleState& State(int32_t i) { return QoPadRumbleStates[i]; }

    QoPad pads[2] = {};
    PadInput inputs[2] = {};
    std::unique_ptr<GameObject> chars[2];
    GameObject* saved[2] = {};
    float savedRate = 0.0f;
};

TEST_F(RumbleTest, APadRequestCapsTheStrengthAndFadesOverIt) {
    // One argument sets two things: 2.0 would scale to 510 and is held at 255, while the fade
    // keeps the full 2.0 seconds.
    Rumble_Pad(&pads[0], 2.0f);
    EXPECT_EQ(State(0).strength, 255);
    EXPECT_FLOAT_EQ(State(0).fadeLength, 2.0f);
    EXPECT_FLOAT_EQ(State(0).remaining, 2.0f);
    EXPECT_EQ(State(0).onTime, 0.0f);
    EXPECT_EQ(State(1).strength, 0) << "the other pad is left alone";
    Rumble_PadWeak(&pads[1], 0.3f);
    EXPECT_FLOAT_EQ(State(1).onTime, 0.3f);
    EXPECT_EQ(State(1).strength, 0);
    Rumble_PadForTicks(&pads[1], 15);
    EXPECT_FLOAT_EQ(State(1).onTime, 0.5f);
    Rumble_Pad(nullptr, 1.0f);  // no pad: nothing
    Rumble_PadWeak(nullptr, 1.0f);
    Rumble_PadForTicks(nullptr, 10);
    EXPECT_FLOAT_EQ(State(1).onTime, 0.5f);
}

TEST_F(RumbleTest, AllPlayersTakeTheLowMotorForTheFramesAndAnUncappedStrength) {
    // 6 frames / 30 give the 0.2 s on time, not the 0.1 passed second. Strength is 0.5 * 255 =
    // 127.5, cut to 127.
    Rumble_AllPlayers(0.5f, 0.1f, 6);
    for (int32_t i = 0; i < 2; ++i) {
        EXPECT_FLOAT_EQ(State(i).onTime, 0.2f) << i;
        EXPECT_EQ(State(i).strength, 127) << i;
        EXPECT_FLOAT_EQ(State(i).fadeLength, 0.5f) << i;
    }
    // Strength 2: the request says 510; the engine's envelope keeps it and
    // the motor call holds it to the motor's range.
    QoPadRumbleStatesResetForTests();
    Rumble_AllPlayers(2.0f, 0.0f, 0);
    EXPECT_EQ(State(0).strength, 510);
    // A player who no longer steers, or without a pad, gets nothing.
    QoPadRumbleStatesResetForTests();
    // Each player fails a different condition: the first keeps a pad but loses the control flag,
    // the second keeps the flag but loses the pad.
    chars[0]->charFlags = 0;
    inputs[1].enginePad = nullptr;
    Rumble_AllPlayers(1.0f, 0.0f, 3);
    EXPECT_EQ(State(0).strength, 0);
    EXPECT_EQ(State(1).strength, 0);
}

TEST_F(RumbleTest, TheCharacterFormsRumbleOnlyAPlayersPad) {
    // Strengths are fractions of 255 rounded down, so a quarter is 63.75 and gives 63. The on
    // times are 3, 2, 1 and 1 frames at 30 per second.
    struct Case {
        void (*fn)(GameObject*);
        int32_t strength;
        float onTime;
    } cases[] = {{Rumble_CharacterStrong, 255, 0.1f},
                 {Rumble_CharacterMedium, 127, 2.0f / 30.0f},
                 {Rumble_CharacterShort, 127, 1.0f / 30.0f},
                 {Rumble_CharacterLight, 63, 1.0f / 30.0f}};
    for (const Case& c : cases) {
        QoPadRumbleStatesResetForTests();
        c.fn(chars[1].get());
        EXPECT_EQ(State(1).strength, c.strength);
        EXPECT_FLOAT_EQ(State(1).onTime, c.onTime);
        EXPECT_EQ(State(0).strength, 0);
        c.fn(nullptr);
        inputs[1].enginePad = nullptr;  // the player's pad is gone
        QoPadRumbleStatesResetForTests();
        c.fn(chars[1].get());
        EXPECT_EQ(State(1).strength, 0);
        // The next row needs the pad again for its first call.
        inputs[1].enginePad = &pads[1];
    }
    GameObject bystander{};
    // It shares the first player's pad, so only the missing control flag can keep that pad still.
    bystander.input = &inputs[0];
    Rumble_CharacterStrong(&bystander);
    EXPECT_EQ(State(0).strength, 0) << "no player controls it";
}

TEST_F(RumbleTest, TheFalloffPulseRisesAndFallsOverASecondThenRests) {
    // The rise is a cosine curve, not a straight line: at 0.25 the factor is 1 - cos(45 degrees),
    // about 0.293. Past one second it stays at 0.
    const struct {
        float clock, factor;
    } cases[] = {{0.0f, 0.0f}, {0.5f, 1.0f}, {1.1f, 0.0f}, {0.25f, 1.0f - 0.70710678f}};
    for (const auto& c : cases)
        EXPECT_NEAR(Rumble_FalloffFactor(c.clock), c.factor, 1e-3f) << c.clock;
    // Half a second is the peak, factor 1, so 0.8 * 255 gives the full 204.
    GameClock_Game.time = 0.5f;
    Rumble_CharacterFalloff(chars[0].get(), 0.8f, 0.0f);
    EXPECT_EQ(State(0).strength, 204);
    QoPadRumbleStatesResetForTests();
    Rumble_CharacterFalloff(nullptr, 0.8f, 0.0f);  // every player
    EXPECT_EQ(State(0).strength, 204);
    EXPECT_EQ(State(1).strength, 204);
}

}  // namespace
