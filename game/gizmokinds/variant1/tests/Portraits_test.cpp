// The HUD's live portraits: the switch, showing a type (the same type kept,
// a no-portrait type refused), the parked character and its lift while the
// target draws it, the mask strip, drawing through the icon drawer and the
// release at shut-down.
#include "game/gizmokinds/variant1/Portraits.h"

#include "davade/qo3d/qorndrtotex.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/gameobject.h"
#include "game/characters/tests/charanim_fixture.h"
#include "game/levels/CharLists.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

int32_t PortraitsTest_noId(const char*) { return -1; }

class PortraitsTest : public CharAnimFixture {
protected:
    PortraitsTest() : CharAnimFixture("portrait tests", PortraitsTest_noId) {}
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(CharAnimFixture::SetUp());
        AddEntry(0, 30);
        fixture->def.BuildAnimTable();
        MakeGlobalTable();
        for (CharTypeInfo& t : types)
            t.gameData = &data[&t - types];
        CharList_Set(types, 2);
        QoRndrTargetsResetForTests();
        PortraitsResetForTests();
    }
    void TearDown() override {
        PortraitsResetForTests();
        QoRndrTargetsResetForTests();
        CharList_Set(nullptr, 0);
        CharAnimFixture::TearDown();
    }
    CharTypeData data[2] = {};
};

TEST_F(PortraitsTest, TheSwitchFollowsTheVariant) {
    for (int32_t variant : {1, 2, 3}) {
        Portraits_Startup(variant);
        EXPECT_EQ(Portraits_Enabled(), variant == 1 ? 1 : 0) << variant;
        EXPECT_EQ(Portrait_Records[0].target, nullptr);
        EXPECT_EQ(Portrait_Records[1].character, nullptr);
    }
}

TEST_F(PortraitsTest, ShowingATypeMakesAParkedCharacterAndTheTargetOnce) {
    PortraitRecord* p = &Portrait_Records[0];
    Portrait_Show(p, 0);
    ASSERT_NE(p->character, nullptr);
    ASSERT_NE(p->target, nullptr);
    EXPECT_EQ(p->target->width, 128);
    EXPECT_EQ(p->target->callback, &Portrait_Render);
    EXPECT_EQ(p->target->user, p);
    EXPECT_FLOAT_EQ(p->character->world.m[3][1], -10000.0f);
    EXPECT_EQ(p->character->heading, 0x8000);
    EXPECT_FLOAT_EQ(p->camera[1], 0.385f);
    EXPECT_FLOAT_EQ(p->camera[2], -0.35f);
    EXPECT_TRUE(Portrait_IsShown(p->character));
    // The same type again keeps the character and its animation phase.
    GameObject* first = p->character;
    Portrait_Animate(p, 0.1f);
    const float frame = p->character->anim.frame;
    QoRndrTarget* target = p->target;
    Portrait_Show(p, 0);
    EXPECT_EQ(p->character, first);
    EXPECT_FLOAT_EQ(p->character->anim.frame, frame);
    // A type without a loaded model shows nothing; the target stays.
    Portrait_Show(p, 1);
    EXPECT_EQ(p->character, nullptr);
    EXPECT_EQ(p->target, target);
    EXPECT_FALSE(Portrait_IsShown(first));
    // A no-portrait type releases the shown character.
    Portrait_Show(p, 0);
    ASSERT_NE(p->character, nullptr);
    data[0].noPortrait = 1;
    Portrait_Show(p, 0);
    EXPECT_EQ(p->character, nullptr);
    EXPECT_EQ(Portrait_Draw(p, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f), 0);
}

TEST_F(PortraitsTest, TheTargetPassDrawsTheCharacterLiftedAndParksItAgain) {
    PortraitRecord* p = &Portrait_Records[1];
    Portrait_Show(p, 0);
    ASSERT_NE(p->target, nullptr);
    QoRndrTargetsPass();
    EXPECT_EQ(p->target->callbackRuns, 1u);
    EXPECT_FLOAT_EQ(p->character->world.m[3][1], -10000.0f);
    EXPECT_FLOAT_EQ(p->character->pos.y, -10000.0f);
}

TEST_F(PortraitsTest, TheMaskRoundsTheLowerEdge) {
    float strip[kPortraitMaskVertices][2];
    Portrait_MaskStrip(strip);
    EXPECT_FLOAT_EQ(strip[0][0], -0.55f);
    EXPECT_FLOAT_EQ(strip[0][1], 0.34f);
    EXPECT_FLOAT_EQ(strip[2][0], -0.38f);
    // The arc's points lie on the circle of radius 0.38, each followed by
    // the bottom edge below it; the last arc point is (0.38, 0).
    for (int32_t i = 4; i < 36; i += 2) {
        EXPECT_NEAR(std::hypot(strip[i][0], strip[i][1]), 0.38f, 1e-5f) << i;
        EXPECT_LE(strip[i][1], 1e-6f) << i;
        EXPECT_FLOAT_EQ(strip[i + 1][0], strip[i][0]);
        EXPECT_FLOAT_EQ(strip[i + 1][1], -0.55f);
    }
    EXPECT_NEAR(strip[34][0], 0.38f, 1e-5f);
    EXPECT_NEAR(strip[34][1], 0.0f, 1e-5f);
    EXPECT_FLOAT_EQ(strip[36][0], 0.55f);
    EXPECT_FLOAT_EQ(strip[37][1], -0.55f);
}

TEST_F(PortraitsTest, DrawingPlacesTheQuadAboveTheMask) {
    PortraitRecord* p = &Portrait_Records[0];
    Portrait_Show(p, 0);
    ASSERT_EQ(Portrait_Draw(p, 0.5f, 0.25f, 0.2f, 0.2f, 0.75f), 1);
    const PortraitDrawRecord& r = Portrait_LastDraw;
    EXPECT_FLOAT_EQ(r.quad[1], 0.1f * 1.4f);  // stretched in height
    EXPECT_FLOAT_EQ(r.mask[1], 0.1f);
    EXPECT_NEAR(r.quad[3] - r.mask[3], 0.022f, 1e-6f);
    EXPECT_FLOAT_EQ(r.quad[4], 1.0f);
    EXPECT_FLOAT_EQ(r.mask[4], 0.999f);
    EXPECT_FLOAT_EQ(r.alpha, 0.75f);
    EXPECT_EQ(Portrait_ForType(0), p);
    EXPECT_EQ(Portrait_ForType(1), nullptr);
    // Shut-down releases both characters and both targets.
    Portraits_Shutdown();
    EXPECT_EQ(p->character, nullptr);
    EXPECT_EQ(p->target, nullptr);
    EXPECT_EQ(QoRndrTargetsLive(), 0);
}

}  // namespace
