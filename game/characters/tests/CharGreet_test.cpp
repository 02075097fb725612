// Greetings between two characters: who is found (the reach and the facing
// cone), the greeter's start and the partner's mark, the answer an AI asks
// for, the input that cancels, and the shrug's end.
#include "game/gizmokinds/CharGreet.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharTypes.h"
#include "game/characters/GameObjects.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/flow/gameflow.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Two characters share one type and one definition, and only the first has the pad. A change to
// `data` therefore changes what both of them may do.
class CharGreetTest : public ::testing::Test {
protected:
    void SetUp() override {
        CharContextIdsResetForTests();
        CharContextId_Greet = 149;
        CharContextId_Shrug = 150;
        data = CharTypeData{};
        data.flagWords[0] = kGreetDefAllows;
        type = CharTypeInfo{};
        type.gameData = &data;
        for (GameObject& c : chars) {
            c = GameObject{};
            c.charFlags = kCharFlagInUse | kCharFlagActive;
            c.playerIndex = -1;
            c.ctx.contextId = -1;
            c.type = &type;
            c.greetable = 1;
        }
        me = &chars[0];
        other = &chars[1];
        me->playerIndex = 0;
        me->charFlags |= kCharFlagPlayerControlled;
        me->input = &pad;
        pad = PadInput{};
        GameObjects = chars;
        NumGameObjects = 2;
        // The follow-up and shrug expectations are worked out in these steps of 0.1.
        GameFrameTime = 0.1f;
    }
    void TearDown() override {
        // `chars` is a member and dies with the test object, so the global must not keep pointing
        // at it.
        GameObjects = nullptr;
        NumGameObjects = 0;
        CharContextIdsResetForTests();
    }
    // The other character `distance` away, `degrees` off my forward axis
    // (+z: heading 0).
    void Place(float distance, float degrees) {
        const float a = degrees * 3.14159265f / 180.0f;
        // Sine goes to x and cosine to z: 45 degrees at distance 1 gives about (0.707, 0, 0.707),
        // 0 degrees gives (0, 0, 1).
        other->pos = {distance * std::sin(a), 0.0f, distance * std::cos(a)};
    }

    CharTypeData data{};
    CharTypeInfo type{};
    GameObject chars[2];
    GameObject* me = nullptr;
    GameObject* other = nullptr;
    PadInput pad{};
};

TEST_F(CharGreetTest, TheReachAndTheConeChooseWhoIsGreeted) {
    const struct {
        float distance, degrees;
        bool found;
    } cases[] = {
        {1.0f, 0.0f, true},   {1.25f, 0.0f, false},  // exactly at the reach: not
        {1.0f, 45.0f, true},                         // cos 45 is above 0.707
        {1.0f, 46.0f, false}, {1.0f, -44.0f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.distance << " m, " << c.degrees << " deg");
        Place(c.distance, c.degrees);
        EXPECT_EQ(Greet_FindTarget(me) == other, c.found);
    }
    // From a place where the partner is found, each condition is broken alone and put back, so
    // each null has a single cause.
    Place(1.0f, 0.0f);
    other->greetable = 0;
    EXPECT_EQ(Greet_FindTarget(me), nullptr) << "not greetable";
    other->greetable = 1;
    other->charFlags |= kCharFlagHidden;
    EXPECT_EQ(Greet_FindTarget(me), nullptr) << "hidden";
    other->charFlags &= ~kCharFlagHidden;
    data.flagWords[0] = 0;
    EXPECT_EQ(Greet_FindTarget(me), nullptr) << "a definition that does not greet";
}

TEST_F(CharGreetTest, TheGreeterStartsMarksItsPartnerAndTheInputCancelsTheFollowUp) {
    Place(1.0f, 0.0f);
    // Neither start nor hold is given: the call only offers the partner through `interaction` and
    // leaves the context alone.
    Greet_Update(me, 0, 0);
    EXPECT_EQ(me->interaction, other) << "offered";
    EXPECT_EQ(me->interactionKind, kGreetInteractionKind);
    EXPECT_NE(me->ctx.contextId, CharContextId_Greet) << "not without start";
    me->interaction = nullptr;
    Greet_Update(me, 1, 0);
    ASSERT_EQ(me->ctx.contextId, CharContextId_Greet);
    EXPECT_EQ(me->ctx.ctxTarget, other);
    // This one call ends the animation, marks the partner, sets the follow-up to 2.0 and already
    // takes one frame off, leaving 1.9.
    Greet_Update(me, 0, 1);  // the greeting animation (no model: no length) ends
    EXPECT_EQ(other->greeter, me) << "marked as greeted";
    EXPECT_FLOAT_EQ(me->ctx.ctxTimer, 2.0f - 0.1f) << "the follow-up";
    // The partner answers, facing its greeter, then its state ends.
    EXPECT_EQ(Greet_Start(other, me), 1);
    EXPECT_EQ(Greet_Start(other, me), 0) << "already greeting";
    // The partner's own update takes the mark away again, so the mark set above lasts until then.
    Greet_Update(other, 0, 0);
    EXPECT_NE(other->ctx.contextId, CharContextId_Greet) << "its animation has no length";
    EXPECT_EQ(other->greeter, nullptr) << "cleared every call";
    // Input in the follow-up cancels, whatever start and hold say.
    pad.stickX = 0.5f;
    // Start and hold are both set to show that the stick wins over them and that the greeting does
    // not restart in the same call.
    Greet_Update(me, 1, 1);
    EXPECT_NE(me->ctx.contextId, CharContextId_Greet);
}

TEST_F(CharGreetTest, AnAxisCountsAsMovedPastATenthAndTheShrugEnds) {
    // The resting band is even around 127.5, not 128: 140 and 115 both lie 12.5 away (12.5 / 127.5
    // = 0.098), while 141 and 114 lie 13.5 away (0.106).
    EXPECT_EQ(Greet_AxisActive(128), 0);
    EXPECT_EQ(Greet_AxisActive(140), 0);
    EXPECT_EQ(Greet_AxisActive(141), 1);
    EXPECT_EQ(Greet_AxisActive(115), 0);
    EXPECT_EQ(Greet_AxisActive(114), 1);
    EXPECT_EQ(Greet_AxisActive(0), 1);
    EXPECT_EQ(Greet_PlayerInputActive(other), 0) << "no controller";
    // A held button is enough by itself; the stick is still at rest.
    pad.held = 0x10;
    EXPECT_EQ(Greet_PlayerInputActive(me), 1);
    me->ctx.contextId = int16_t(CharContextId_Shrug);
    // At 0.1 a frame, 0.15 is used up within the second call, yet the context outlasts that call
    // and ends in the third.
    me->ctx.ctxTimer = 0.15f;
    Shrug_Update(me);
    Shrug_Update(me);
    EXPECT_EQ(me->ctx.contextId, CharContextId_Shrug);
    Shrug_Update(me);
    EXPECT_EQ(me->ctx.contextId, -1);
}

}  // namespace
