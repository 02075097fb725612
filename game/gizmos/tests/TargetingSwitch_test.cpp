// The character targeting switch: set for two frames, and while it is 1 the
// character's search of destructible objects leaves the low ones out.
#include "game/gizmos/TargetingSwitch.h"

#include "game/characters/gameobject.h"
#include "game/gizmos/tests/blowup_world.h"

#include <gtest/gtest.h>

namespace {

struct TargetingSwitchTest : ::testing::Test {
    void SetUp() override { BlowUpResetForTests(); }
    void TearDown() override { BlowUpResetForTests(); }
    BlowUpTestWorld blowUps;
};

TEST_F(TargetingSwitchTest, ItHoldsForTwoFramesAfterItsLastSet) {
    EXPECT_EQ(Gizmos_TargetingSwitch(), 0);
    Gizmos_SetTargetingSwitch(1);
    EXPECT_EQ(Gizmos_TargetingSwitch(), 1);
    Gizmos_StepTargetingSwitch();
    EXPECT_EQ(Gizmos_TargetingSwitch(), 1);
    Gizmos_SetTargetingSwitch(1);  // a boss sets it again every frame
    Gizmos_StepTargetingSwitch();
    EXPECT_EQ(Gizmos_TargetingSwitch(), 1);
    Gizmos_StepTargetingSwitch();
    EXPECT_EQ(Gizmos_TargetingSwitch(), 0);
    Gizmos_StepTargetingSwitch();  // stays off, with nothing left to count
    EXPECT_EQ(Gizmos_TargetingSwitch(), 0);
    Gizmos_SetTargetingSwitch(0);
    EXPECT_EQ(Gizmos_TargetingSwitch(), 0);
    EXPECT_FALSE(Gizmos_TargetingLeavesOut(nullptr, -10.0f));
}

TEST_F(TargetingSwitchTest, WhileOnTheSearchLeavesOutObjectsLowerThanAThirdOfAMetreAbove) {
    struct Case {
        const char* name;
        int32_t value;   // set before the search
        int32_t frames;  // frames stepped after the set
        float height;    // the object's middle above the character's feet
        bool found;
    };
    const Case cases[] = {
        {"off: a low object is found", 0, 0, 0.1f, true},
        {"on: a low object is left out", 1, 0, 0.1f, false},
        {"on: just under the limit", 1, 0, 0.29f, false},
        {"on: at the limit it counts", 1, 0, 0.3f, true},
        {"on: a high object is found", 1, 0, 1.0f, true},
        {"on: below the feet is left out", 1, 0, -0.5f, false},
        {"on, one frame later: still left out", 1, 1, 0.1f, false},
        {"on, two frames later: lapsed", 1, 2, 0.1f, true},
        {"another value does not leave out", 2, 0, 0.1f, true},
    };
    GameObject c{};
    c.playerIndex = -1;
    c.radius = 0.5f;
    c.heading = 0;  // facing +z
    c.pos = {0.0f, 2.0f, 0.0f};
    BlowUp* b = blowUps.Add({0.0f, c.pos.y, 1.0f}, 0, 0, 0.1f);
    ASSERT_NE(b, nullptr);
    // Tall enough to reach the character's height whatever its middle.
    b->boundsMin.y = c.pos.y - 1.0f;
    b->boundsMax.y = c.pos.y + 2.0f;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        b->midpoint.y = c.pos.y + k.height;
        Gizmos_SetTargetingSwitch(k.value);
        for (int32_t i = 0; i < k.frames; ++i)
            Gizmos_StepTargetingSwitch();
        EXPECT_EQ(BlowUps_FindActionTarget(&c, 5.0f, 0, 0, 0, 0, 0, 0, nullptr) == b, k.found);
        TargetingSwitchResetForTests();
    }
}

}  // namespace
