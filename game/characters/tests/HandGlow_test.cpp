/*
 * Checks the light, the sparks and the trails that go with a character's glowing hands. Pairs of
 * streak locators decide where the glow light sits, and a lit magic push uses the same light for
 * the caster and its target instead. Sparks depend on the hand locators and on the table entry of
 * the hand's colour. The tests read back what reached the light and effect records, which are
 * shared, so the loops that use them clear them before each call.
 */
#include "game/characters/HandGlow.h"

#include "game/characters/tests/bladefx_fixture.h"

#include <gtest/gtest.h>

using namespace bladefx_test;

namespace {

// Gives the character every condition for a glow light, so a test can take one away at a time and
// see the light stay off.
class HandGlowTest : public BladeFxFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(BladeFxFixture::SetUp());
        // The number of the light this character drives, and so the one the tests read back.
        ch.beamLight = 3;
        ch.glowLevel = 0.5f;
        ch.glowOn = 1;
        ch.glowSize = 2.0f;
        ch.radiusScale = 1.5f;
        ch.handColour[0] = 1;  // green
        partner.centre = {4.0f, 0.0f, 0.0f};
    }
    GameObject partner = {};
};

// A pair counts when both its locators are on the model. Numbers outside 0 to 3 are refused, and
// after a refusal both results must still read -1.
TEST_F(HandGlowTest, AHandPairNeedsBothLocatorsOnTheModel) {
    const struct {
        int32_t pair;
        bool found;
        int32_t a, b;
    } cases[] = {
        {0, true, 0, 1},     {1, false, -1, -1},  // locator 9 is not on the model
        {2, true, 4, 5},     {3, false, -1, -1},  // no pair named
        {-1, false, -1, -1}, {4, false, -1, -1},
    };
    for (const auto& c : cases) {
        int32_t a = -1, b = -1;
        EXPECT_EQ(HandGlow_Pair(&ch, c.pair, &a, &b), c.found) << c.pair;
        EXPECT_EQ(a, c.a) << c.pair;
        EXPECT_EQ(b, c.b) << c.pair;
    }
    ch.model = nullptr;
    EXPECT_FALSE(HandGlow_Pair(&ch, 0, nullptr, nullptr));
}

TEST_F(HandGlowTest, TheGlowLightSitsAmongTheHandPairsSizedByTheGlow) {
    HandGlow_UpdateLight(&ch);
    const RTL_LIGHT& r = RtlTestLight(3);
    // Locators 0, 1, 4 and 5: mean x 2.5, y 5.
    EXPECT_FLOAT_EQ(r.position[0], 2.5f);
    EXPECT_FLOAT_EQ(r.position[1], 5.0f);
    EXPECT_TRUE(RtlTestLights_On(3));
    // 3 x 2 x 0.5 x 1.5 = 4.5, so the radii are 4.75 and 5. The 0.25 and 0.5 are added after the
    // product and do not scale with the glow.
    const float h = 3.0f * 2.0f * 0.5f * 1.5f;
    EXPECT_FLOAT_EQ(r.inner, h + 0.25f);
    EXPECT_FLOAT_EQ(r.outer, h + 0.5f);
    // Green at 1/255 or 2/255 a level, both colours alike.
    ASSERT_TRUE(RtlTestLights_Coloured(3));
    EXPECT_EQ(r.hiColour[0], 0.0f);
    // Either of the two levels passes, and the other colour must then match whichever was used.
    EXPECT_TRUE(r.hiColour[1] == 1.0f || r.hiColour[1] == 2.0f) << r.hiColour[1];
    EXPECT_EQ(r.loColour[1], r.hiColour[1]);
}

TEST_F(HandGlowTest, TheGlowLightNeedsALightAGlowAndAHandPair) {
    const struct {
        const char* name;
        int32_t light;
        float level;
        uint8_t glowOn;
        bool pairs;
        int8_t colour;
        // 1 or 0: whether the light was given its radii, and whether it was given a colour. A
        // missing colour stops the second alone.
        int32_t ranges, colours;
    } cases[] = {
        {"lit", 3, 0.5f, 1, true, 1, 1, 1},
        {"no light", -1, 0.5f, 1, true, 1, 0, 0},
        {"no glow level", 3, 0.0f, 1, true, 1, 0, 0},
        {"glow off", 3, 0.5f, 0, true, 1, 0, 0},
        {"no hand pair", 3, 0.5f, 1, false, 1, 0, 0},
        {"no colour: placed and sized only", 3, 0.5f, 1, true, -1, 1, 0},
    };
    for (const auto& c : cases) {
        RtlTestLights_Reset();
        ch.beamLight = c.light;
        ch.glowLevel = c.level;
        ch.glowOn = c.glowOn;
        ch.handColour[0] = c.colour;
        // Locator 9 is not on the model and 255 names none. Pairs 0 and 2 are the two the model
        // can supply, so both are broken to leave none.
        data.streakLocators[0][0] = c.pairs ? 0 : 9;
        data.streakLocators[2][0] = c.pairs ? 4 : 255;
        HandGlow_UpdateLight(&ch);
        EXPECT_EQ(RtlTestLights_Sized(3) ? 1 : 0, c.ranges) << c.name;
        EXPECT_EQ(RtlTestLights_Coloured(3) ? 1 : 0, c.colours) << c.name;
        EXPECT_EQ(RtlTestLights_AnyOn(), c.ranges) << c.name;
    }
}

TEST_F(HandGlowTest, ALitMagicPushJoinsTheCasterToItsTarget) {
    const struct {
        const char* name;
        // 0x100 marks the push as lit. 0x900 adds 0x800, the ending mark, which stops the push
        // light although the lit bit is still set.
        uint32_t bits;
        bool target;
        bool push;  // the push light, else the glow light
    } cases[] = {
        {"lit push", 0x100, true, true},
        {"not lit", 0, true, false},
        {"ending", 0x900, true, false},
        {"no target", 0x100, false, false},
    };
    for (const auto& c : cases) {
        RtlTestLights_Reset();
        ch.ctx.contextId = int16_t(CharContextId_MagicPush);
        ch.ctx.ctxBits = c.bits;
        ch.ctx.ctxTarget = c.target ? &partner : nullptr;
        HandGlow_UpdateLight(&ch);
        const RTL_LIGHT& r = RtlTestLight(3);
        if (!c.push) {
            // The mean of the hand pairs again, which shows that the glow light was used.
            EXPECT_FLOAT_EQ(r.position[0], 2.5f) << c.name;
            continue;
        }
        // With the target at x 4, a light at 2 with an inner radius of 2 reaches from x 0 to the
        // target.
        EXPECT_FLOAT_EQ(r.position[0], 2.0f) << c.name;
        EXPECT_FLOAT_EQ(r.inner, 2.0f) << c.name;
        EXPECT_FLOAT_EQ(r.outer, 2.5f) << c.name;
        EXPECT_EQ(r.hiColour[0], 0.0f) << c.name;
        EXPECT_TRUE(r.hiColour[1] == 2.0f || r.hiColour[1] == 0.25f) << r.hiColour[1];
        EXPECT_EQ(r.hiColour[2], r.hiColour[1]) << c.name;
    }
}

TEST_F(HandGlowTest, HandSparksNeedAColourTheHandEffectAndTheHandLocators) {
    // Gives colour 1 a spark effect; colour 0 has none, which the last case relies on.
    CharColour_Table[1].spark = 21;
    const struct {
        const char* name;
        int8_t colour;
        uint8_t glowOn;
        uint32_t follow;
        uint8_t hand;
        int32_t effects;
    } cases[] = {
        {"on", 1, 1, 0x40000000, 3, 3},
        {"no colour", -1, 1, 0x40000000, 3, 0},
        {"no glow", 1, 0, 0x40000000, 3, 0},
        {"hand effect off", 1, 1, 0, 3, 0},
        {"hand locator missing", 1, 1, 0x40000000, 9, 0},
        {"hand locator none", 1, 1, 0x40000000, 255, 0},
        {"colour without sparks", 0, 1, 0x40000000, 3, 0},
    };
    for (const auto& c : cases) {
        CharEffectSeamsResetForTests();
        ch.handColour[0] = c.colour;
        ch.glowOn = c.glowOn;
        ch.followFlags = c.follow;
        // Changes one hand alone: if its locator cannot be used, none of the three effects is
        // fired, not even the other hand's.
        data.handLocators[1] = c.hand;
        HandGlow_FireSparks(&ch);
        EXPECT_EQ(CharEffectSeams_Record.effects, c.effects) << c.name;
        if (!c.effects)
            continue;
        // The last at the midpoint of locators 2 and 3.
        EXPECT_EQ(CharEffectSeams_Record.lastType, 21);
        EXPECT_FLOAT_EQ(CharEffectSeams_Record.lastPos.x, 2.5f);
        EXPECT_FLOAT_EQ(CharEffectSeams_Record.lastPos.y, 5.0f);
    }
}

// Slots 0 and 2 are filled and slot 1 is not set here, so the clearing must look at each slot by
// itself. The records stay in place and their contents go to 0.
TEST_F(HandGlowTest, ClearingTheHandTrailsEmptiesEachRecordThere) {
    HandTrailRecord trails[2] = {{7, 0x3}, {2, 0x1}};
    ch.handTrail[0] = &trails[0];
    ch.handTrail[2] = &trails[1];
    HandGlow_ClearTrails(&ch);
    for (const HandTrailRecord& t : trails) {
        EXPECT_EQ(t.points, 0);
        EXPECT_EQ(t.flags, 0u);
    }
    // A null character is accepted.
    HandGlow_ClearTrails(nullptr);
}

}  // namespace
