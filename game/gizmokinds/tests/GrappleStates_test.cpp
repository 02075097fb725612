#include "game/gizmokinds/GizmoGrapple.h"

#include <gtest/gtest.h>

#include "dovidaz/Memory/MemoryManager.h"
#include "game/characters/GameObjects.h"
#include "game/characters/tests/charleap_fixture.h"
#include "game/flow/GameHooks.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/maths/tests/drawrecorder.h"

#include <cmath>
#include <cstdlib>

using namespace charleap_test;

namespace {

// The jump tests' character (no grapple anims in its model) and a grapple
// 3 m up, from the framework pool, as the only character of the level.
class GrappleStatesTest : public CharLeapFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(CharLeapFixture::SetUp());
        region = std::malloc(kBytes + 16);
        uintptr_t cursor = reinterpret_cast<uintptr_t>(region);
        ASSERT_TRUE(grapplePool.CarveRegion(&cursor, nullptr, kBytes));
        grapplePool.Init();
        savedPool = g_frameworkPool;
        g_frameworkPool = &grapplePool;
        GizKind_Grapple = 5;
        manager = static_cast<GizmoGrappleManager*>(GizmoGrapple_CreateManager(nullptr));
        const QoVec at = {0.0f, 3.0f, 0.0f};
        g = GizmoGrapple_From(manager->AddGizmo(nullptr, &at, 0, 0));
        ASSERT_NE(g, nullptr);
        g->Init(nullptr);
        ch.charFlags |= kCharFlagActive;
        ch.boxMin = {0.0f, 0.0f, 0.0f};
        ch.boxMax = {0.0f, 1.0f, 0.0f};
        ch.pos = {0.0f, 0.5f, 0.0f};
        ch.topPoint = {0.0f, 1.5f, 0.0f};
        ch.centre = {0.0f, 1.0f, 0.0f};
        GameObjects = &ch;
        NumGameObjects = 1;
    }
    void TearDown() override {
        delete manager;
        GameObjectsResetForTests();
        GizmoGrappleResetForTests();
        GizKind_Grapple = -1;
        g_frameworkPool = savedPool;
        std::free(region);
        CharLeapFixture::TearDown();
    }
    static constexpr uint32_t kBytes = 64 * 1024;
    void* region = nullptr;
    MemoryManager grapplePool{"Grapple states"};
    MemoryManager* savedPool = nullptr;
    GizmoGrappleManager* manager = nullptr;
    GizmoGrapple* g = nullptr;
};

}  // namespace

TEST_F(GrappleStatesTest, LatchingWithoutTheThrowAnimHangsAtTheGripAndJumpingLetsGo) {
    g->grappleFlags |= kGrappleRope;
    ch.onGround = 0;
    GizmoGrapple_Start(&ch, g);
    ASSERT_TRUE(InCtx(CharContextId_Grapple));
    EXPECT_EQ(ch.ctx.ctxObject, g);
    EXPECT_EQ(ch.ctx.ctxStage, 0);
    EXPECT_FLOAT_EQ(ch.ctx.grappleTimer, 0.3f) << "no grapple_gunout: a 0.3 s throw";
    // |hang 2.9 - grip 1.5|, and a frame's 0.75 per second down the rope.
    EXPECT_NEAR(ch.ctx.grappleRopePos, 1.4f + 0.75f * kDt, 1e-4f);
    EXPECT_EQ(GizmoGrapple_CountUsers(nullptr, g, nullptr, nullptr), 1);
    EXPECT_EQ(g->GetOutput(1, 0), 1);
    QoVec hang;
    ASSERT_EQ(GizmoGrapple_HangPoint(&ch, &hang), 1);
    EXPECT_NEAR(hang.y, 3.0f - ch.ctx.grappleRopePos, 1e-5f);
    // The row's handler pulls the grip toward the swing point below the hang
    // point.
    EXPECT_EQ(GizmoGrapple_StateControl(&ch, 0, &pad, 0.0f, nullptr), 3);
    // The jump button lets go: a jump, and the rope is not taken again for
    // a second.
    pad.pressed = kPadInputJump;
    GizmoGrapple_UpdateCharacter(&ch);
    EXPECT_TRUE(InCtx(CharContextId_Jump));
    EXPECT_FLOAT_EQ(g->attachedTimer, 1.0f);
    EXPECT_GT(ch.vel.y, 0.0f);
    EXPECT_EQ(GizmoGrapple_CountUsers(nullptr, g, nullptr, nullptr), 0);
}

TEST_F(GrappleStatesTest, LettingGoOfAHeldHookLiftsOverIt) {
    GizmoGrapple_Start(&ch, g);
    ASSERT_TRUE(InCtx(CharContextId_Grapple));
    ch.ctx.ctxStage = 1;  // holding the hook
    ch.centre = {0.0f, 2.7f, 0.0f};
    ch.vel.y = 0.0f;
    data.jumpSpeed = 0.0f;
    GizmoGrapple_LetGo(&ch);
    // The hook 0.3 above the centre: at least sqrt(0.4 x 2 x 20).
    EXPECT_GE(ch.vel.y, std::sqrt(0.4f * -2.0f * kGravity) - 1e-4f);
}

TEST_F(GrappleStatesTest, TheSwingGrowsAtTheBottomOfEachSwingUpTo60) {
    g->grappleFlags |= kGrappleRope;
    ch.onGround = 0;
    GizmoGrapple_Start(&ch, g);
    ASSERT_TRUE(InCtx(CharContextId_Grapple));
    ch.ctx.ctxAnim = -1;  // the throw is over
    // The stick held sideways starts the swing at 10, then each pass of the
    // bottom adds 10, never beyond 60.
    pad.stickMag = 1.0f;
    pad.stickAngle = 0x4000;
    uint8_t highest = 0;
    int32_t changes = 0;
    uint8_t last = 0;
    for (int32_t frame = 0; frame < 600; ++frame) {
        pad.pressed = 0;
        GizmoGrapple_UpdateCharacter(&ch);
        ASSERT_TRUE(InCtx(CharContextId_Grapple)) << frame;
        highest = std::max(highest, ch.ctx.grappleSwing);
        changes += ch.ctx.grappleSwing != last;
        last = ch.ctx.grappleSwing;
    }
    EXPECT_EQ(highest, 60);
    EXPECT_LE(changes, 8) << "it changes only at the bottom";
    // Let go of the stick: it dies away to 0 and stays there.
    pad.stickMag = 0.0f;
    for (int32_t frame = 0; frame < 900; ++frame)
        GizmoGrapple_UpdateCharacter(&ch);
    EXPECT_EQ(ch.ctx.grappleSwing, 0);
}

TEST_F(GrappleStatesTest, TheCharactersRopeRunsFromItsGripToTheHookUntilItHoldsTheHook) {
    g->grappleFlags |= kGrappleRope;
    ch.onGround = 0;
    DrawRecorder rec;
    GizmoGrapple_DrawCharacterRope(&ch, nullptr);  // not on a grapple
    EXPECT_EQ(rec.Count(DrawRecorder::kRibbon), 0);
    GizmoGrapple_Start(&ch, g);
    GizmoGrapple_DrawCharacterRope(&ch, nullptr);
    ASSERT_EQ(rec.Count(DrawRecorder::kRibbon), 1);
    // The hand (between both hands when the model has both), then a fifth
    // of the way at a time to the hook 3 m up, then the second hand.
    float hands[6];
    const bool both = GizmoGrapple_GetHandPoints(hands, g, &ch) == 2;
    const float hand = both ? (hands[1] + hands[4]) * 0.5f : hands[1];
    const DrawRecorder::Call& c = rec.calls.back();
    ASSERT_EQ(c.points.size(), both ? 7u : 6u);
    EXPECT_FLOAT_EQ(c.points[0].y, hand);
    EXPECT_FLOAT_EQ(c.points[1].y, hand + (3.0f - hand) * 0.2f);
    EXPECT_FLOAT_EQ(c.points[5].y, 3.0f);
    EXPECT_FLOAT_EQ(c.points.back().y, both ? hands[4] : 3.0f);
    EXPECT_EQ(GrappleRope_Draws, 1);
    // A plain hook adds its six hanging rope points, eleven at most; once
    // the hook is held nothing is drawn.
    g->grappleFlags &= ~kGrappleRope;
    ch.ctx.grappleFlags &= ~0x400000u;
    GizmoGrapple_DrawCharacterRope(&ch, nullptr);
    ASSERT_EQ(rec.Count(DrawRecorder::kRibbon), 2);
    EXPECT_EQ(rec.calls.back().points.size(), 11u);
    ch.ctx.ctxStage = 1;
    GizmoGrapple_DrawCharacterRope(&ch, nullptr);
    EXPECT_EQ(rec.Count(DrawRecorder::kRibbon), 2);
}

namespace {
int32_t GrappleStatesTest_hangTests = 0, GrappleStatesTest_hangStarts = 0,
        GrappleStatesTest_hangAnswer = 0;
}  // namespace

TEST_F(GrappleStatesTest, HoldingTheHangButtonAsksTheGamesHangHooks) {
    const auto savedTest = GrappleHook_1;
    const auto savedStart = GrappleHook_2;
    GrappleHook_1 = [](GameObject*) {
        return ++GrappleStatesTest_hangTests, GrappleStatesTest_hangAnswer;
    };
    GrappleHook_2 = [](GameObject*) { return ++GrappleStatesTest_hangStarts, 0; };
    GizmoGrapple_Start(&ch, g);
    ASSERT_TRUE(InCtx(CharContextId_Grapple));
    pad.held = 0x80;
    const struct {
        float held;  // seconds the button has been held
        int32_t answer;
        int32_t tests, starts;
    } cases[] = {{0.2f, 1, 0, 0}, {0.25f, 0, 1, 0}, {0.5f, 1, 1, 1}};
    for (const auto& c : cases) {
        GrappleStatesTest_hangTests = GrappleStatesTest_hangStarts = 0;
        GrappleStatesTest_hangAnswer = c.answer;
        ch.holdTime = c.held;
        GizmoGrapple_UpdateCharacter(&ch);
        EXPECT_EQ(GrappleStatesTest_hangTests, c.tests) << c.held;
        EXPECT_EQ(GrappleStatesTest_hangStarts, c.starts) << c.held;
    }
    GrappleHook_1 = savedTest;
    GrappleHook_2 = savedStart;
}
