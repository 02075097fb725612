// "UseGrapple" aims at a named grapple's hook point, not at its gizmo's place:
// a level whose gizmo set holds one grapple kind with one hook hung 3 m up
// and 4 m east of its gizmo.
#include "game/aiactions/MoveActions.h"
#include "game/aiactions/tests/grapplekit_support.h"
#include "game/gizmokinds/GizmoGrapple.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using UseGrappleHookTest = GrappleKitTest;

TEST_F(UseGrappleHookTest, ItWalksUnderTheHookPointNotToTheGizmosPlace) {
    const QoVec at = {0, 0, 6};
    GizmoGrapple* g = GizmoGrapple_From(manager->AddGizmo(nullptr, &at, 0, 0));
    ASSERT_NE(g, nullptr);
    std::strcpy(g->name, "hook");
    g->Init(nullptr);
    g->hookPoint = {4, 3, 6};
    EXPECT_EQ(Run("UseGrapple", {"name=hook"}, c, 1), 0);
    EXPECT_FLOAT_EQ(c->ai.goalPoint.x, 4.0f);
    EXPECT_FLOAT_EQ(c->ai.goalPoint.z, 6.0f);
}

}  // namespace
