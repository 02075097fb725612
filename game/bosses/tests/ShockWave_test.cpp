// The shock wave: its ring, its life and where its centre lands.
#include "game/bosses/ShockWave.h"

#include "game/bosses/tests/bossattack_fixture.h"

#include <gtest/gtest.h>

namespace {

using ShockWaveTest = BossAttackTest;

// The character stands at distance 1, since 0.6² + 0.8² = 1. The ring covers radius - 0.3 to
// radius: at 1.29 its inner edge is 0.99 and still hits, at 1.32 it is 1.02 and has passed. At
// exactly 1.0 there is no hit yet.
TEST_F(ShockWaveTest, ARingOfWidthPointThreeHitsACharacterOneAwayOnlyFromOneToOnePointThree) {
    GameObject* c = Wren(0, 0.6f, 0.8f);
    const QoVec4 centre{0.0f, 0.0f, 0.0f, 1.0f};
    ShockWaveAttack* wave = manager->AddShockWave(&centre, 3.0f, 5.0f, 0.3f, 1, 1, 0.0f, 0, true);
    ASSERT_NE(wave, nullptr);
    struct Case {
        float radius;
        bool hit;
    } cases[] = {{0.9f, false}, {1.0f, false}, {1.05f, true}, {1.29f, true}, {1.32f, false}};
    for (const Case& k : cases) {
        // Placing the character again restores its 8 hit points, so a hit from one case cannot
        // show up in the next.
        c = Wren(0, 0.6f, 0.8f);
        wave->radius = k.radius;
        wave->HitNow();
        EXPECT_EQ(c->health < 8, k.hit) << k.radius;
    }
    // Grown from 0 at 0.1 a frame: one hit on the way out, gone after 5/3 s.
    wave->radius = 0.0f;
    c = Wren(0, 0.6f, 0.8f);
    int32_t updates = 0;
    // The limit of 100 ends the loop even if the wave never goes away.
    while (Attacks() > 0 && updates < 100) {
        manager->StepAttacks(kDt);
        ++updates;
    }
    // 5.0 / 0.1 is 50 updates; one more or less allows for rounding in the summed radius.
    EXPECT_NEAR(updates, 50, 1);
    // The ring needs about three updates to cross the character, yet only one point is lost.
    EXPECT_EQ(c->health, 7);
}

TEST_F(ShockWaveTest, AnInactiveWaveGrowsWithoutHurting) {
    GameObject* c = Wren(0, 0.5f, 0.0f);
    const QoVec4 centre{0.0f, 0.0f, 0.0f, 1.0f};
    ShockWaveAttack* wave = manager->AddShockWave(&centre, 3.0f, 5.0f, -1.0f, 1, 1, 0.0f, 0, true);
    wave->active = 0;
    manager->StepAttacks(kDt);
    // Clearing active does not stop growth: 3.0 * 1/30 = 0.1.
    EXPECT_FLOAT_EQ(wave->radius, 0.1f);
    EXPECT_EQ(c->health, 8);
}

TEST_F(ShockWaveTest, TheCentreDropsOntoGroundWithinTwoBelow) {
    struct Case {
        float y;
        bool keepHeight;
        float landed;
    } cases[] = {
        {1.5f, false, 0.0f}, {3.0f, false, 3.0f}, {1.5f, true, 1.5f}, {-1.0f, false, 0.0f}};
    // The floor's top is y = 0. From 1.5 the centre drops to it, from 3.0 it is too far and stays,
    // and from -1.0 it is raised to it. The w of 7 must come through unchanged.
    for (const Case& k : cases) {
        const QoVec4 centre{1.0f, k.y, 2.0f, 7.0f};
        ShockWaveAttack* wave =
            manager->AddShockWave(&centre, 3.0f, 5.0f, -1.0f, 1, 1, 0.0f, 0, k.keepHeight);
        ASSERT_NE(wave, nullptr);
        EXPECT_NEAR(wave->centre.y, k.landed, 1e-4f) << k.y << " " << k.keepHeight;
        EXPECT_FLOAT_EQ(wave->centre.x, 1.0f);
        EXPECT_FLOAT_EQ(wave->centre.w, 7.0f);
        manager->DestroyAttacks(false);
    }
}

}  // namespace
