// The rocket: who may fire it, the anim standing and in the air, the
// tag-in labels, the launch marks at the hit key frame and the end of the
// state.
#include "game/characters/Rocket.h"

#include "game/characters/CharActionHandlers.h"
#include "game/characters/CharAnimTable.h"
#include "game/characters/Cheats.h"
#include "game/characters/tests/abilitymoves_fixture.h"
#include "game/hud/GameMessages.h"

#include <gtest/gtest.h>

namespace abilitymoves_test {
namespace {

// Starts with a character that may fire: its type has the rocket kind and a locator on the model,
// and a single cheat stands for the extra. Tests then change the conditions from there.
class RocketTest : public AbilityMovesFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(AbilityMovesFixture::SetUp());
        types[0].kindFlags = kCharTypeKindRocket;
        data.singleLocators[kCharLocRocket] = kLocatorOnModel;
        record = {kRocketExtra, nullptr, 0, 0};
        entries[0] = {&record, 0, "", -1, nullptr, nullptr, 0, -1};
        entries[1] = {nullptr, 0, "", -1, nullptr, nullptr, 0, -1};
        Cheats_SetList(entries);
    }
    void TearDown() override {
        // The cheats and messages are global, and the cheat list was set from arrays that die with
        // this object, so both are reset before another test runs.
        CheatsResetForTests();
        GameMessagesResetForTests();
        AbilityMovesFixture::TearDown();
    }
    void Extra(bool on) { Cheats_SetActive(&record, on ? 1 : 0); }
    // A tag press in no state, on the ground unless told.
    void Tag(bool onGround = true) {
        // Leaving the state first lets a test tag repeatedly, since a running rocket ignores a
        // press. The press is taken back afterwards so that later updates see none.
        ch.ctx.contextId = -1;
        ch.onGround = onGround ? 1 : 0;
        pad.pressed = kCharFourthButton;
        Rocket_Update(&ch);
        pad.pressed = 0;
    }

    CheatRecord record = {};
    CheatEntry entries[2] = {};
};

TEST_F(RocketTest, ATagPressFiresOnlyForRocketTypesWithTheLocatorAndPlayersWithTheExtra) {
    Give({kAnimFire}, 31);  // 1 s from the first frame to the last
    // With a playerIndex of -1 no extra is needed. A character in a player slot needs both the
    // extra and player control: index 0 with the extra on but driven by the AI is refused.
    const struct {
        const char* name;
        uint32_t kind;
        int8_t locator;
        int8_t playerIndex;
        bool controlled;
        bool extra;
        uint32_t pressed;
        bool fires;
    } cases[] = {
        {"AI creature", kCharTypeKindRocket, kLocatorOnModel, -1, false, false, kCharFourthButton,
         true},
        {"player without the extra", kCharTypeKindRocket, kLocatorOnModel, 0, true, false,
         kCharFourthButton, false},
        {"player with the extra", kCharTypeKindRocket, kLocatorOnModel, 1, true, true,
         kCharFourthButton, true},
        {"slot character the AI drives", kCharTypeKindRocket, kLocatorOnModel, 0, false, true,
         kCharFourthButton, false},
        {"no rocket kind", 0, kLocatorOnModel, -1, false, false, kCharFourthButton, false},
        {"no rocket locator", kCharTypeKindRocket, -1, -1, false, false, kCharFourthButton, false},
        {"locator the model lacks", kCharTypeKindRocket, kLocatorOffModel, -1, false, false,
         kCharFourthButton, false},
        {"another button", kCharTypeKindRocket, kLocatorOnModel, -1, false, false,
         kCharActionButton, false},
    };
    for (const auto& c : cases) {
        types[0].kindFlags = c.kind;
        data.singleLocators[kCharLocRocket] = c.locator;
        ch.playerIndex = c.playerIndex;
        ch.charFlags = c.controlled ? ch.charFlags | kCharFlagPlayerControlled
                                    : ch.charFlags & ~kCharFlagPlayerControlled;
        Extra(c.extra);
        ch.ctx.contextId = -1;
        ch.onGround = 1;
        // A mark is planted so that both outcomes show: an accepted press resets it to 0, a
        // refused one leaves it alone.
        ch.rocketFired = kRocketSoundPlayed;
        pad.pressed = c.pressed;
        Rocket_Update(&ch);
        EXPECT_EQ(In(CharContextId_Rocket), c.fires) << c.name;
        // A use that is allowed starts with the launch marks cleared.
        EXPECT_EQ(ch.rocketFired, c.fires ? 0 : kRocketSoundPlayed) << c.name;
        if (c.fires) {
            EXPECT_EQ(ch.ctx.ctxAnim, kAnimFire) << c.name;
            EXPECT_NEAR(ch.ctx.ctxTimer, 1.0f, 1e-5f) << c.name;
        }
    }
}

TEST_F(RocketTest, InTheAirItFiresTheSecondAnimAndWithoutItNothingStarts) {
    // Both anims are present, so the choice rests on onGround. 16 frames span 15 steps at 30 a
    // second, hence 0.5 s.
    Give({kAnimFire, kAnimFireAir}, 16);  // 0.5 s
    Tag(false);
    ASSERT_TRUE(In(CharContextId_Rocket));
    EXPECT_EQ(ch.ctx.ctxAnim, kAnimFireAir);
    EXPECT_NEAR(ch.ctx.ctxTimer, 0.5f, 1e-5f);
    // A running rocket takes no new press.
    ch.ctx.ctxTimer = 0.25f;
    pad.pressed = kCharFourthButton;
    // The timer counts down while the state's anim shows, so the anim must be shown here. A
    // restart would put the timer back to 0.5.
    Shows(kAnimFireAir, 2.0f);
    Rocket_Update(&ch);
    EXPECT_NEAR(ch.ctx.ctxTimer, 0.25f - kDt, 1e-5f);
}

TEST_F(RocketTest, AMissingAnimStartsNoStateButStillClearsTheMarks) {
    Give({kAnimFire});
    ch.rocketFired = kRocketSoundPlayed;
    Tag(false);  // the model has no "fire2"
    EXPECT_FALSE(In(CharContextId_Rocket));
    // A press refused for its type or player keeps the marks; this one was allowed, so they are
    // cleared although no state follows.
    EXPECT_EQ(ch.rocketFired, 0);
}

TEST_F(RocketTest, FiringInTheTagInFrameRemovesTheTagLabels) {
    Give({kAnimFire});
    alignas(16) static uint8_t arena[sizeof(GameMessage) * kGameMessageSlots + 32];
    uintptr_t cursor = reinterpret_cast<uintptr_t>(arena);
    uintptr_t end = cursor + sizeof arena;
    GameMessages_InitPerm(&cursor, &end);
    const QoVec at = {};
    // Two labels of the rocket's kind and one of another kind tell removal by kind from emptying
    // the whole list.
    for (int8_t kind : {int8_t(kRocketTagLabelKind), int8_t(kRocketTagLabelKind), int8_t(1)}) {
        GameMessageRequest r = GameMessageDefaultRequest;
        r.text = "label";
        r.position = &at;
        r.kind = kind;
        ASSERT_NE(GameMessages_Add(&r), nullptr);
    }
    const auto count = [](int32_t kind) {
        return GameMessages_Find(kind, 0, 0, -1, nullptr, nullptr, nullptr);
    };
    // Tagged in an earlier frame: the labels stay.
    ch.tagCooldown = 1.9f;
    Tag();
    EXPECT_EQ(count(kRocketTagLabelKind), 2);
    EXPECT_FLOAT_EQ(ch.tagCooldown, 1.9f);
    // The cooldown's value is what identifies the tag-in frame. Firing at this value removes the
    // labels and zeroes the cooldown; at 1.9 both were left as they were.
    ch.tagCooldown = kRocketTaggedIn;
    Tag();
    EXPECT_EQ(count(kRocketTagLabelKind), 0);
    EXPECT_EQ(count(1), 1);
    EXPECT_EQ(ch.tagCooldown, 0.0f);
}

TEST_F(RocketTest, TheLaunchIsMarkedOnceWhenTheAnimReachesItsHitKeyFrame) {
    Give({kAnimFire}, 31);
    const struct {
        const char* name;
        uint8_t hitFrame;
        float frame;
        bool fired;
    } cases[] = {
        {"no hit frame", 0, 20.0f, false},
        {"before the hit frame", 10, 9.5f, false},
        {"at the hit frame", 10, 10.0f, true},
        {"after it", 10, 25.0f, true},
    };
    for (const auto& c : cases) {
        // A hit frame of 0 means there is none, so frame 20 marks nothing. With 10, frame 9.5 is
        // too early and 10.0 is enough.
        SetHitFrame(kAnimFire, c.hitFrame);
        // A flag left by the case before would hide a launch that was not marked. rocketFired
        // needs no reset, as the accepted press clears it.
        ch.followFlags = 0;
        Tag();
        ASSERT_TRUE(In(CharContextId_Rocket)) << c.name;
        Shows(kAnimFire, c.frame);
        Rocket_Update(&ch);
        EXPECT_EQ(ch.rocketFired == kRocketSoundPlayed, c.fired) << c.name;
        EXPECT_EQ((ch.followFlags & kCharFollowRocketFired) != 0, c.fired) << c.name;
        // The marks are made once: a later frame leaves cleared follow flags.
        ch.followFlags = 0;
        Rocket_Update(&ch);
        EXPECT_EQ(ch.followFlags, 0u) << c.name;
    }
}

TEST_F(RocketTest, TheStateEndsWhenItsTimeRunsOutWhileTheAnimPlays) {
    Give({kAnimFire}, 4);   // 0.1 s
    GameFrameTime = 0.04f;  // the time runs out in the third frame
    Tag();
    ASSERT_TRUE(In(CharContextId_Rocket));
    // Not yet showing the anim: the time waits.
    Shows(kAnimIdle);
    Rocket_Update(&ch);
    EXPECT_NEAR(ch.ctx.ctxTimer, 0.1f, 1e-5f);
    Shows(kAnimFire);
    int32_t frames = 0;
    // 0.1 s goes to 0.06, to 0.02 and then below zero, so the third update ends the state. The cap
    // of 10 stops the loop if the state does not end.
    while (In(CharContextId_Rocket) && frames < 10) {
        Rocket_Update(&ch);
        ++frames;
    }
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(ch.ctx.contextId, kCharContextNone);
}

}  // namespace
}  // namespace abilitymoves_test
