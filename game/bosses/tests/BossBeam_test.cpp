// The boss beam: growth and the effect's scale, what cuts it, decals, the
// end object's fade and the character sweep.
#include "game/bosses/BossBeam.h"

#include "game/bosses/tests/bossattack_fixture.h"

#include <gtest/gtest.h>

namespace {

// A boss with a beam effect 6 long and impact decals; counts beam hits.
class BeamBoss : public BigBoss {
public:
    int32_t GetBeamVfxType() override { return 0; }
    float GetBeamVfxLength() override { return vfxLength; }
    int32_t GetImpactDecalType() override { return 3; }
    void OnBeamHitCharacter(GameObject* c) override {
        ++hits;
        BigBoss::OnBeamHitCharacter(c);
    }
    float vfxLength = 6.0f;
    int32_t hits = 0;
};

struct BossBeamTest : BossAttackTest {
    void SetUp() override {
        BossAttackTest::SetUp();
        BossBeamResetForTests();
        manager->currentBoss = &beamBoss;
        beamBoss.manager = manager.get();
    }
    void TearDown() override {
        BossBeamResetForTests();
        BossAttackTest::TearDown();
    }
    // A wall across the beam whose near face is at z = 3.
    void Wall() {
        ASSERT_TRUE(world->AddEntity(StaticBox({5.0f, 5.0f, 0.5f, 0.0f}, Pose(0.0f, 0.0f, 3.5f))));
    }
    // Fires along +z from (0, height, 0) and steps once.
    void FireAndStep(BeamAttackLauncher* beam, float height = 1.0f) {
        const QoVec4 from{0.0f, height, 0.0f, 1.0f};
        const QoVec4 along{0.0f, 0.0f, 1.0f, 1.0f};
        beam->Fire(&from, &along, -1.0f);
        manager->StepAttacks(kDt);
    }
    BeamBoss beamBoss;
};

TEST_F(BossBeamTest, AWallAtThreeWithAnEffectSixLongScalesTheEffectByHalfOnceFullGrown) {
    Wall();
    BeamAttackLauncher* beam = manager->AddBeamLauncher(nullptr, 10.0f, 30.0f);  // 1 a frame
    ASSERT_NE(beam, nullptr);
    EXPECT_EQ(beam->length, 0.0f);
    for (int32_t frame = 1; frame <= 6; ++frame) {
        FireAndStep(beam);
        EXPECT_EQ(BossBeam_Record.vfxScale, 1.0f) << frame;  // growing: unscaled
    }
    EXPECT_EQ(beam->fullLength, 1);
    FireAndStep(beam);
    EXPECT_EQ(beam->hit, 1);
    EXPECT_NEAR(beam->hitLength, 3.0f, 1e-3f);
    EXPECT_NEAR(BossBeam_Record.vfxScale, 0.5f, 1e-3f);
    EXPECT_NEAR(beam->end.z, 3.0f, 1e-3f);
    EXPECT_FLOAT_EQ(beam->length, 7.0f);  // the cut is this update's alone
    // Left off for two updates it starts again from nothing.
    manager->StepAttacks(kDt);
    EXPECT_EQ(beam->framesLeft, 0);
    manager->StepAttacks(kDt);
    EXPECT_EQ(beam->length, 0.0f);
    EXPECT_EQ(beam->fullLength, 0);
    EXPECT_EQ(Attacks(), 1);  // the launcher stays
}

TEST_F(BossBeamTest, ABeamStoppedAtACharacterLeavesNoDecal) {
    Wall();
    BeamAttackLauncher* beam = manager->AddBeamLauncher(nullptr, -1.0f, -1.0f);
    beam->stopAtCharacters = 1;
    FireAndStep(beam, 0.5f);  // nothing in the way: the wall is burnt
    EXPECT_EQ(beam->decalCount, 1);
    EXPECT_EQ(beamBoss.hits, 0);
    GameObject* c = Wren(0, 0.0f, 2.0f);
    FireAndStep(beam, 0.5f);
    EXPECT_EQ(beamBoss.hits, 1);
    EXPECT_EQ(beam->hitCharacter, 1);
    EXPECT_EQ(beam->decalCount, 1);
    EXPECT_NEAR(beam->end.z, 2.0f - c->collisionRadius, 1e-3f);
    EXPECT_LT(c->health, 8);
    // Not stopping: hurt, and the beam reaches the wall again.
    beam->stopAtCharacters = 0;
    FireAndStep(beam, 0.5f);
    EXPECT_EQ(beamBoss.hits, 2);
    EXPECT_NEAR(beam->end.z, 3.0f, 1e-3f);
    EXPECT_EQ(beam->decalCount, 2);
}

TEST_F(BossBeamTest, TheEndObjectFadesAsTheEndRisesAboveTheGround) {
    BeamAttackLauncher* beam = manager->AddBeamLauncher(nullptr, -1.0f, -1.0f);
    struct Case {
        float height, alpha;
    } cases[] = {{0.5f, 0.75f}, {1.0f, 0.5f}, {2.0f, 0.0f}, {2.5f, 0.0f}, {11.0f, 0.0f}};
    for (const Case& k : cases) {
        FireAndStep(beam, k.height);
        EXPECT_EQ(beam->hit, 0);
        EXPECT_NEAR(beam->EndAlpha(), k.alpha, 1e-4f) << k.height;
    }
}

TEST_F(BossBeamTest, TheCharacterSweepWithRadiusZeroIsAThinRay) {
    GameObject* c = Wren(0, 0.35f, 2.0f);  // 0.05 beside a beam along z at its centre height
    const QoVec from{0.0f, 0.5f, 0.0f};
    const QoVec along{0.0f, 0.0f, 5.0f};
    struct Case {
        float radius;
        bool touches;
    } cases[] = {{0.0f, false}, {0.1f, true}};
    for (const Case& k : cases)
        EXPECT_EQ(BossBeam_SweepCharacter(&from, &along, k.radius, c) >= 0.0f, k.touches)
            << k.radius;
    c->pos.x = c->centre.x = 0.0f;
    EXPECT_NEAR(BossBeam_SweepCharacter(&from, &along, 0.0f, c) * 5.0f, 2.0f - 0.3f, 1e-3f);
    const QoVec above{0.0f, 2.0f, 0.0f};  // over its head
    EXPECT_LT(BossBeam_SweepCharacter(&above, &along, 0.0f, c), 0.0f);
}

}  // namespace
