// The wheelie of the character control: who may start one and how, how a
// button wheelie ends, and the ride over a ramp into the air and down.
#include "dovidaz/charsys/CharAnimSet.h"
#include "game/ai/GameHints.h"
#include "game/characters/CharAnimUpdate.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharModels.h"
#include "game/characters/tests/charleap_fixture.h"
#include "game/flow/AreaLoad.h"
#include "game/hud/HintSystem.h"
#include "game/interactions/CharInteractHelpers.h"
#include "game/interactions/GameSfx.h"
#include "game/interactions/Rumble.h"
#include "game/levels/surfacetypes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using charleap_test::CharLeapFixture;

// Used both as the index into the fixture's name table and as the id the control is expected to
// play.
constexpr int16_t kWheelieAnim = 760;
// The row SetUp marks as a ramp. Row 0 stands for ordinary ground, so the two must differ.
constexpr int32_t kWheelieRampRow = 5;
constexpr int32_t kWheelieSound = 170;
// These three bits belong in flagWords[2]. A driving type needs the first and the third together;
// the second serves characters in the Float state.
constexpr uint32_t kWheelieType = 0x8;
constexpr uint32_t kWheelieFloatType = 0x2000;
constexpr uint32_t kWheelieHoldType = 0x4000;

// Adds to the leap fixture a named wheelie animation, one ramp surface and a clean rumble record.
// The entry for the animation itself is left out, so a test starts on the fallback animation
// unless it adds one.
class CharWheelieTest : public CharLeapFixture {
protected:
    void SetUp() override {
        // A fatal failure in the base SetUp ends only that function. The wrapper stops this one
        // too, before it writes into a fixture that was not finished.
        ASSERT_NO_FATAL_FAILURE(CharLeapFixture::SetUp());
        names[size_t(kWheelieAnim)] = "wheelie";
        CharAnimNames_Set(names.data(), nullptr);
        // Ids are forgotten after the name is registered, so a lookup remembered from before
        // cannot hide the new name.
        leap::ForgetAnimIds();
        SurfaceTypeTable[kWheelieRampRow].flags |= kCharWheelieRampSurface;
        RumbleResetForTests();
    }
    // The floating flag and the surface table are global and would reach later tests. They are put
    // back before the base fixture is taken down.
    void TearDown() override {
        Area_IsFloating = 0;
        SurfaceTypesResetForTests();
        RumbleResetForTests();
        leap::ForgetAnimIds();
        CharLeapFixture::TearDown();
    }
    void OnRamp(bool on) { ch.surfaceType = uint8_t(on ? kWheelieRampRow : 0); }
    // One frame of the control with the jump button pressed or not.
    void Step(bool press = false) {
        // Written on each step, so a press lasts for a single frame and the steps after it run
        // with the button up.
        pad.pressed = press ? uint32_t(kPadInputJump) : 0u;
        Char_UpdateWheelie(&ch);
    }
    // Null until a test adds the entry; from then on it lets later cases of that test switch
    // looping on and off.
    CharAnimEntry* wheelieEntry = nullptr;
    bool Riding() const { return InCtx(CharContextId_wheelie); }
    // Starts a button wheelie of a driving type.
    void StartByButton() {
        // The type flags stay set after the start, so the rest of the test runs as a driving type.
        // The fatal check below leaves only this helper, which is why callers wrap the call.
        data.flagWords[2] = kWheelieType | kWheelieHoldType;
        Step(true);
        ASSERT_TRUE(Riding());
    }
};

// A button start lifts by 1.5 and a ramp start by 1.75, or 1.25 for the float type in a floating
// area. The floating area refuses the driving type's button start, and the float type needs the
// Float state and a ramp; a press does nothing for it.
TEST_F(CharWheelieTest, StartsOnlyWhereItsTypeAllows) {
    struct Case {
        const char* what;
        uint32_t flags;  // type flag word 3
        bool floating;   // in "Float"
        bool press, ramp, floatArea;
        bool starts;
        float lift;
    };
    const Case cases[] = {
        {"no wheelie flag", kWheelieHoldType, false, true, false, false, false, 0.0f},
        {"wheelie type not holding", kWheelieType, false, true, false, false, false, 0.0f},
        {"driving, no press", kWheelieType | kWheelieHoldType, false, false, false, false, false,
         0.0f},
        {"driving, press", kWheelieType | kWheelieHoldType, false, true, false, false, true, 1.5f},
        {"driving onto a ramp", kWheelieType | kWheelieHoldType, false, false, true, false, true,
         1.75f},
        {"floating area press", kWheelieType | kWheelieHoldType, false, true, false, true, false,
         0.0f},
        {"float type, press", kWheelieFloatType, true, true, false, false, false, 0.0f},
        {"float type out of Float", kWheelieFloatType, false, false, true, false, false, 0.0f},
        {"float type on a ramp", kWheelieFloatType, true, false, true, false, true, 1.75f},
        {"float type, ramp, float area", kWheelieFloatType, true, false, true, true, true, 1.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ch.ctx = {};
        ch.ctx.contextId = int16_t(c.floating ? CharContextId_Float : -1);
        // The marker is cleared first, so finding it set later proves that this start set it.
        ch.charFlags3 = 0;
        data.flagWords[2] = c.flags;
        OnRamp(c.ramp);
        Area_IsFloating = c.floatArea;
        // The counters run on through all the rows, so a start is measured as one more than the
        // count before it.
        const int32_t sounds = Sfx_PlayRecord.byId[kWheelieSound];
        const int32_t hints = Hint_ShowRecord.calls;
        Step(c.press);
        ASSERT_EQ(Riding(), c.starts);
        if (!c.starts)
            continue;
        EXPECT_FLOAT_EQ(ch.ctx.wheelieLift, c.lift);
        EXPECT_EQ((ch.ctx.ctxBits & kCharWheelieRamp) != 0, c.ramp);
        EXPECT_EQ(Sfx_PlayRecord.byId[kWheelieSound], sounds + 1);
        EXPECT_EQ(Hint_ShowRecord.calls, hints + 1);
        EXPECT_EQ(Hint_ShowRecord.hint, HintId_Wheelie);
        EXPECT_NE(ch.charFlags3 & 0x4u, 0u) << "the player's wheelie marker";
    }
}

// The length is 0.75 s for the fallback and for a looping animation, and the animation's own
// length when it plays once.
TEST_F(CharWheelieTest, ButtonWheelieEndsAfterItsLength) {
    struct Case {
        const char* what;
        bool ownAnim, loops;
        float length;
    };
    // The fallback row has to come first: once the entry is added nothing removes it, and the
    // character has its own animation for the rest of the test.
    const Case cases[] = {
        {"fallback anim", false, false, 0.75f},
        {"own looping anim", true, true, 0.75f},
        {"own anim", true, false, charleap_test::kAnimLength},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.ownAnim && !leap::Has(&ch, kWheelieAnim)) {
            CharAnimEntry* e = AddEntry(kWheelieAnim, 9);
            // The new entry is found only through the rebuilt table.
            fixture->def.BuildAnimTable();
            wheelieEntry = e;
        }
        if (wheelieEntry) {
            if (c.loops)
                wheelieEntry->flags |= kCharAnimEntryCycle;
            else
                wheelieEntry->flags &= ~kCharAnimEntryCycle;
        }
        ch.ctx = {};
        ch.ctx.contextId = -1;
        RumbleResetForTests();
        ASSERT_NO_FATAL_FAILURE(StartByButton());
        EXPECT_EQ(ch.ctx.ctxAnim, c.ownAnim ? kWheelieAnim : int16_t(leap::JumpAnim()));
        // Taking off 0.01 keeps rounding noise from adding a frame when the division comes out
        // even. At a step of 1/60 s, for example, 0.75 s gives 45: the wheelie survives 44 steps
        // after its start and ends on the next.
        const int32_t frames = int32_t(std::ceil(c.length / charleap_test::kDt - 0.01f));
        for (int32_t i = 1; i < frames; ++i)
            Step();
        EXPECT_TRUE(Riding()) << "one frame before its end";
        Step();
        EXPECT_FALSE(Riding());
        EXPECT_EQ(Rumble_Record.ticks, 2);
    }
}

// Follows one ride through its stages: a button start, the ramp taking over, the launch when both
// ramp and ground are gone, the flight and the landing. The launch speed is 3, or 8 with an extra
// sound for a character with a player slot in a floating area.
TEST_F(CharWheelieTest, RampRideLaunchesOffItsEndAndLands) {
    struct Case {
        const char* what;
        int32_t slot;
        bool floatArea;
        float launch;
        int32_t launchSounds;
    };
    const Case cases[] = {
        {"driving", 0, false, 3.0f, 0},
        {"player in a floating area", 0, true, 8.0f, 1},
        {"no slot in a floating area", -1, true, 3.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ch.ctx = {};
        ch.ctx.contextId = -1;
        ch.playerIndex = c.slot;
        ch.onGround = 1;
        ch.vel.y = 0.0f;
        ASSERT_NO_FATAL_FAILURE(StartByButton());
        // Set after the start and cleared at the end of the case, because a button cannot start a
        // wheelie in a floating area.
        Area_IsFloating = c.floatArea;
        OnRamp(true);
        Step();
        EXPECT_NE(ch.ctx.ctxBits & kCharWheelieRamp, 0u) << "a button wheelie meets a ramp";
        EXPECT_FLOAT_EQ(ch.ctx.wheelieLift, 1.75f);
        for (int32_t i = 0; i < 60; ++i)
            Step();
        ASSERT_TRUE(Riding()) << "a ramp wheelie outlasts the button's length";
        const int32_t sounds = Sfx_PlayRecord.byId[kWheelieSound];
        // Ramp and ground go in the same frame; together they make the launch.
        OnRamp(false);
        ch.onGround = 0;
        Step();
        EXPECT_NE(ch.ctx.ctxBits & kCharWheelieLaunched, 0u);
        EXPECT_FLOAT_EQ(ch.vel.y, c.launch);
        EXPECT_EQ(Sfx_PlayRecord.byId[kWheelieSound], sounds + c.launchSounds);
        for (int32_t i = 0; i < 60; ++i)
            Step();
        EXPECT_TRUE(Riding()) << "still in the air";
        EXPECT_GT(ch.ctx.ctxTimer2, 1.9f);
        // Ground contact off the ramp ends the ride, however long the flight lasted.
        ch.onGround = 0x3;
        Step();
        EXPECT_FALSE(Riding()) << "landed off the ramp";
        Area_IsFloating = 0;
    }
}

}  // namespace
