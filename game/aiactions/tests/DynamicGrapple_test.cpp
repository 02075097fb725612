// "AttachToDynamicGrapple" over a level whose gizmo set holds one grapple
// kind: a grapple carried by a character (attached to it) and one hung on
// nothing.
#include "game/aiactions/GizmoUseActions.h"
#include "game/aiactions/tests/grapplekit_support.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/padinput.h"
#include "game/gizmokinds/GizmoGrapple.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class DynamicGrappleTest : public GrappleKitTest {
protected:
    void SetUp() override {
        GrappleKitTest::SetUp();
        if (HasFatalFailure())
            return;
        c->input = &input;
        carrier = Char(1, 1, {0, 0, 5});
        carrier->radius = 0.5f;
    }
    // A grapple at the point (its hook and hang point there too), carried
    // by the character given.
    GizmoGrapple* Grapple(const QoVec& at, GameObject* by) {
        GizmoGrapple* g = GizmoGrapple_From(manager->AddGizmo(nullptr, &at, 0, 0));
        EXPECT_NE(g, nullptr);
        if (!g)
            return nullptr;
        g->Init(nullptr);
        g->position = g->hookPoint = g->hangPoint = at;
        if (by) {
            GizmoAttachment* a = g->NewAttachment();
            a->kind = kGizmoAttachCharacter;
            a->target = by;
        }
        return g;
    }

    PadInput input = {};
    GameObject* carrier = nullptr;
};

TEST_F(DynamicGrappleTest, ItFollowsTheCarrierAndGrabsTheGrappleWithinAMetre) {
    EXPECT_EQ(Run("AttachToDynamicGrapple", {}, c, 3), 1) << "no grapple";
    GizmoGrapple* g = Grapple({0, 2, 5}, carrier);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(Call("AttachToDynamicGrapple", {"up"}, c, 1), 0);
    EXPECT_EQ(c->ai.goalPoint.z, 5.0f) << "after the carrier";
    EXPECT_EQ(c->ai.goalRadius, 0.5f) << "to the carrier's radius";
    EXPECT_EQ(c->ai.goalRange, 0.1f);
    EXPECT_EQ(c->aiActionKind, 0) << "5 m away";
    EXPECT_EQ(c->aiGrappleDirection, 1);

    c->pos = {0.0f, 0.0f, 4.1f};  // 0.81 squared XZ
    EXPECT_EQ(Call("AttachToDynamicGrapple", {}, c, 0), 0);
    EXPECT_EQ(c->aiActionKind, kGizmoUseGrappleRequest);
    EXPECT_EQ(input.pressed & kPadInputCarry, kPadInputCarry);
    EXPECT_EQ(input.held & kPadInputCarry, kPadInputCarry);

    EXPECT_EQ(Call("AttachToDynamicGrapple", {"ignore_radius"}, c, 1), 0);
    EXPECT_EQ(c->ai.goalRadius, 0.0f);
    // Grabbed (the grapple holds someone): done.
    g->holder = c;
    EXPECT_EQ(Call("AttachToDynamicGrapple", {}, c, 0), 1);
}

TEST_F(DynamicGrappleTest, ItFinishesOnAGrappleNobodyCarriesOrWhenHangingWithoutADirection) {
    Grapple({0, 2, 5}, carrier);
    Grapple({0, 2, 1}, nullptr);  // the nearer one, carried by nobody
    EXPECT_EQ(Run("AttachToDynamicGrapple", {}, c, 3), 1);

    GameObject* other = Char(2, 0, {0, 0, 6});
    other->self = other;
    ASSERT_GE(CharContextId_Grapple, 0);
    other->ctx.contextId = int16_t(CharContextId_Grapple);
    EXPECT_EQ(Run("AttachToDynamicGrapple", {}, other, 3), 1) << "hanging, no direction";
    EXPECT_EQ(Call("AttachToDynamicGrapple", {"down"}, other, 1), 0);
    EXPECT_EQ(other->aiGrappleDirection, 2);
}

}  // namespace
