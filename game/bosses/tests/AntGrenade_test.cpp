// The ant grenade's flight, shedding and impact, and the lob solver.
#include "game/bosses/AntGrenade.h"

#include "game/bosses/BossMaths.h"
#include "game/bosses/ShockWave.h"
#include "game/bosses/tests/bossattack_fixture.h"
#include "game/creatures/SwarmOps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// A boss that keeps where its attacks landed.
struct AntGrenadeTestBoss : BigBoss {
    void OnAttackImpact(const QoVec4* at) override {
        ++impacts;
        impact = *at;
    }
    int32_t impacts = 0;
    QoVec4 impact{};
};

struct AntGrenadeTest : BossAttackTest {
    void SetUp() override {
        BossAttackTest::SetUp();
        // The manager hands an impact to its boss, so the recorder has to be that boss for the
        // landing checks to see anything.
        manager->boss = &thrower;
        ASSERT_TRUE(SwarmGround_Setup(ground.get(), -8.0f, -8.0f, 1.0f, 16, 16, 0.0f, 7));
        Swarm_Setup(swarm.get(), "Base_AntBoss01", nullptr, ground.get());
    }
    void TearDown() override {
        // The shedding test changes the global frame time; putting it back here works even when an
        // assertion ends that test early.
        GameFrameTime = kDt;
        BossAttackTest::TearDown();
    }
    int32_t Ants() const { return swarm->debris.activeCount; }
    AntGrenadeTestBoss thrower;
    std::unique_ptr<SwarmGround> ground = std::make_unique<SwarmGround>();
    std::unique_ptr<Swarm> swarm = std::make_unique<Swarm>();
};

// The frame step is 1/30 s, so a speed of 3 moves the grenade 0.1 an update and gravity takes
// 2.45/30 off its vertical speed. The first update shows neither, which lets the grenade be seen
// at its start.
TEST_F(AntGrenadeTest, TheFirstUpdateAfterCreationOrANewFlightHoldsTheGrenade) {
    const QoVec4 at{0.0f, 20.0f, 0.0f, 1.0f};
    const QoVec4 v{3.0f, 0.0f, 0.0f, 0.0f};
    AntGrenade* g = manager->AddAntGrenade(&at, &v, nullptr, nullptr);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(manager->FindAttack(g), g);
    g->Update(kDt);
    EXPECT_FLOAT_EQ(g->position.x, 0.0f);
    g->Update(kDt);
    EXPECT_FLOAT_EQ(g->position.x, 0.1f);
    EXPECT_FLOAT_EQ(g->velocity.y, -2.45f * kDt);
    const QoVec4 at2{5.0f, 30.0f, 0.0f, 1.0f};
    // A new flight arms the hold again: the next update leaves it at the new start with a vertical
    // speed of exactly 0, and the one after moves it to 5.1.
    manager->SetGrenadeFlight(g, &at2, &v);
    g->Update(kDt);
    EXPECT_FLOAT_EQ(g->position.x, 5.0f);
    EXPECT_FLOAT_EQ(g->velocity.y, 0.0f);
    g->Update(kDt);
    EXPECT_FLOAT_EQ(g->position.x, 5.1f);
    // A grenade the manager does not list is left alone.
    AntGrenade loose(manager.get(), &at, &v, nullptr, nullptr);
    // Built on the stack and not in the manager's list, so the call must leave it at its old
    // position.
    manager->SetGrenadeFlight(&loose, &at2, &v);
    EXPECT_FLOAT_EQ(loose.position.x, 0.0f);
    EXPECT_EQ(manager->AddAntGrenade(nullptr, &v, nullptr, nullptr), nullptr);
}

// The holding update sheds nothing. Seven frames at 1/30 s leave six, or 0.2 s, which makes 6
// ants; thirteen at 1/60 s leave the same 0.2 s. Two frames at 1/60 s leave half an ant's time and
// already give one.
TEST_F(AntGrenadeTest, ItShedsThirtyAntsASecondWhateverTheFrameRate) {
    const struct {
        float frameTime;
        int32_t frames;
        int32_t ants;
    } cases[] = {{1.0f / 30.0f, 7, 6}, {1.0f / 60.0f, 13, 6}, {1.0f / 60.0f, 2, 1}};
    for (const auto& c : cases) {
        // Set up again for each case, because the expected counts start from an empty swarm.
        Swarm_Setup(swarm.get(), "Base_AntBoss01", nullptr, ground.get());
        GameFrameTime = c.frameTime;
        // High enough that no case reaches the floor, where the burst would add its own ants to
        // the count.
        const QoVec4 at{0.0f, 40.0f, 0.0f, 1.0f};
        const QoVec4 v{1.0f, 0.0f, 0.0f, 0.0f};
        AntGrenade g(manager.get(), &at, &v, &thrower, swarm.get());
        for (int32_t f = 0; f < c.frames; ++f)  // the first one holds
            g.Update(c.frameTime);
        EXPECT_EQ(Ants(), c.ants) << c.frameTime << " x " << c.frames;
        EXPECT_FALSE(g.finished);
    }
}

TEST_F(AntGrenadeTest, ALobAtWrenBurstsIntoAShockWaveThatTakesOneHeart) {
    GameObject* wren = Wren(0, 4.0f, 0.0f);
    const QoVec4 from{0.0f, 1.0f, 0.0f, 1.0f};
    const QoVec4 to{4.0f, 0.0f, 0.0f, 1.0f};
    QoVec4 v, copy;
    ASSERT_TRUE(BossMaths_SolveLob(&from, &to, 3.0f, &v, &copy, nullptr, 0.1f, 1.0f, 4));
    AntGrenade* g = manager->AddAntGrenade(&from, &v, &thrower, swarm.get());
    ASSERT_NE(g, nullptr);
    int32_t frames = 0;
    // FindAttack only compares the pointer with the list, so it can be asked after the step that
    // deletes the grenade. The cap turns an endless flight into a failure instead of a hang.
    while (manager->FindAttack(g) && frames < 200) {
        manager->StepAttacks(kDt);
        ++frames;
    }
    ASSERT_LT(frames, 200);
    EXPECT_EQ(wren->health, 7);
    // It came down within a unit of the aim, on the floor.
    ASSERT_EQ(thrower.impacts, 1);
    EXPECT_NEAR(thrower.impact.x, 4.0f, 0.5f);
    EXPECT_NEAR(thrower.impact.y, 0.075f, 1e-4f);
    auto* wave = static_cast<ShockWaveAttack*>(manager->FindAttackByType(kBossAttackShockWave));
    ASSERT_NE(wave, nullptr);
    EXPECT_FLOAT_EQ(wave->maxRadius, 5.0f);
    // At 1/30 s a frame the grenade sheds one ant each time, apart from the holding frame and the
    // landing frame. A flight of 42 frames would leave 40 ants, and the burst adds 128.
    EXPECT_EQ(Ants(), frames - 2 + 128);  // shed in flight, then the burst
    // The thrower's swarm is marked about the landing point.
    VuVec p;
    p.Set(thrower.impact.x, 0.0f, thrower.impact.z, 1.0f);
    // Looked up by the recorded landing point and not by the aim, since the two may differ by up
    // to half a unit.
    SwarmGroundCell* cell = SwarmGround_CellAt(ground.get(), &p);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->block, 150);
    // The wave runs out without a second heart (she is immune for a while).
    for (int32_t f = 0; f < 60; ++f)
        manager->StepAttacks(kDt);
    EXPECT_EQ(wren->health, 7);
    EXPECT_EQ(Attacks(), 0);
}

TEST_F(AntGrenadeTest, AGrenadeThatMeetsNothingEndsBelowTheKillHeight) {
    const QoVec4 at{500.0f, 2.0f, 0.0f, 1.0f};  // far off the floor
    const QoVec4 v{0.0f, 0.0f, 0.0f, 0.0f};
    AntGrenade* g = manager->AddAntGrenade(&at, &v, &thrower, swarm.get());
    ASSERT_NE(g, nullptr);
    int32_t frames = 0;
    float lowest = at.y;
    while (manager->FindAttack(g) && frames < 2000) {
        // Taken before the step, because the step may delete the grenade. It therefore holds the
        // last height from which the grenade was still stepped, and the bound of -5.5 shows it did
        // not fall on for long.
        lowest = g->position.y;
        manager->StepAttacks(kDt);
        ++frames;
    }
    EXPECT_LT(frames, 2000);
    EXPECT_GT(lowest, -5.5f);
    EXPECT_EQ(thrower.impacts, 0);
    EXPECT_EQ(manager->FindAttackByType(kBossAttackShockWave), nullptr);
}

// Row 0 is the X axis, row 2 the flight direction at unit length whatever the speed, and row 3 the
// position. Straight down has no horizontal heading to build X from, and there X must still come
// out as (1, 0, 0).
TEST_F(AntGrenadeTest, TheOrientationLooksAlongTheFlight) {
    const QoVec4 at{1.0f, 2.0f, 3.0f, 1.0f};
    const struct {
        QoVec4 v;
        QoVec x, z;
    } cases[] = {
        {{0.0f, 0.0f, 2.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}},
        {{-3.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {-1.0f, 0.0f, 0.0f}},
        {{0.0f, -5.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, -1.0f, 0.0f}},  // straight down
    };
    for (const auto& c : cases) {
        AntGrenade g(manager.get(), &at, &c.v, nullptr, nullptr);
        QoMtx m;
        g.Orientation(&m);
        EXPECT_NEAR(m.m[0][0], c.x.x, 1e-6f);
        EXPECT_NEAR(m.m[0][2], c.x.z, 1e-6f);
        EXPECT_NEAR(m.m[2][0], c.z.x, 1e-6f);
        EXPECT_NEAR(m.m[2][1], c.z.y, 1e-6f);
        EXPECT_NEAR(m.m[2][2], c.z.z, 1e-6f);
        // Y = Z x X: a right-handed frame.
        const float yx = m.m[2][1] * m.m[0][2] - m.m[2][2] * m.m[0][1];
        EXPECT_NEAR(m.m[1][0], yx, 1e-6f);
        EXPECT_FLOAT_EQ(m.m[3][2], 3.0f);
    }
}

// Where a launch at velocity v from the start is after t seconds (gravity
// 2.45).
QoVec4 AntGrenadeTestFlight(const QoVec4& from, const QoVec4& v, float t) {
    // Half of 2.45 is 1.225. Nothing slows the flight sideways, so x and z are plain speed times
    // time.
    return {from.x + v.x * t, from.y + v.y * t - 1.225f * t * t, from.z + v.z * t, 1.0f};
}

TEST(BossMathsLob, SolvesReachTheTargetOrFail) {
    const QoVec4 start{0.0f, 0.0f, 0.0f, 1.0f};
    const QoVec4 still{0.0f, 0.0f, 0.0f, 0.0f};
    const QoVec4 away{0.0f, 0.0f, 6.0f, 0.0f};
    const QoVec4 across{2.0f, 0.0f, 0.0f, 0.0f};
    const struct {
        QoVec4 target;
        float speed;
        const QoVec4* moving;
        int32_t attempts;
        bool solved;
        // Kept apart from `solved` because the solver can answer true with a velocity that misses,
        // as in the two-attempt case; that one is not traced.
        bool reaches;  // the flight meets the (led) target
    } cases[] = {
        {{6.0f, 0.0f, 8.0f, 1.0f}, 5.0f, nullptr, 4, true, true},
        {{6.0f, 2.0f, 8.0f, 1.0f}, 5.0f, nullptr, 4, true, true},    // higher
        {{6.0f, -3.0f, 8.0f, 1.0f}, 5.0f, &still, 4, true, true},    // lower
        {{0.6f, 0.0f, 0.7f, 1.0f}, 5.0f, nullptr, 4, false, false},  // under 1 unit
        {{0.0f, 0.0f, 0.0f, 1.0f}, 5.0f, nullptr, 4, false, false},
        {{0.0f, 0.0f, 8.0f, 1.0f}, 5.0f, &away, 4, false, false},  // runs away faster
        {{0.0f, 0.0f, 8.0f, 1.0f}, 5.0f, &across, 4, true, true},
        {{6.0f, 30.0f, 8.0f, 1.0f}, 5.0f, nullptr, 3, false, false},  // too high
        {{6.0f, 30.0f, 8.0f, 1.0f}, 5.0f, nullptr, 2, true, false},   // two attempts: true
        {{6.0f, 0.0f, 8.0f, 1.0f}, 5.0f, nullptr, 0, false, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        ++n;
        // The outputs start out different, 9 against 0, so the equality checks below fail if the
        // solver leaves either unwritten.
        QoVec4 v{9.0f, 9.0f, 9.0f, 9.0f}, copy{};
        const bool solved = BossMaths_SolveLob(&start, &c.target, c.speed, &v, &copy, c.moving,
                                               0.2f, 1.0f, c.attempts);
        EXPECT_EQ(solved, c.solved) << n;
        if (!c.reaches)
            continue;
        EXPECT_EQ(v.x, copy.x);
        EXPECT_EQ(v.y, copy.y);
        // The flight time: the distance over the horizontal speed towards
        // the target less the target's closing speed; the moving target is
        // met where it will be then.
        const float dist = std::hypot(c.target.x, c.target.z);
        const QoVec4 u = c.moving ? *c.moving : still;
        // The start is the origin, so the target doubles as the offset. For (6, 0, 8) the distance
        // is 10; at a horizontal speed of 5 the flight lasts 2 s and a vertical speed of 2.45
        // brings it back level: 4.9 - 1.225 * 4 = 0. A target moving straight across closes at 0
        // and only shifts the aim. Cases at zero distance have been skipped by now, so the
        // division holds.
        const float closing = (u.x * c.target.x + u.z * c.target.z) / dist;
        const float time = dist / ((v.x * c.target.x + v.z * c.target.z) / dist - closing);
        const float aimX = c.target.x + u.x * time;
        const float aimZ = c.target.z + u.z * time;
        const QoVec4 end = AntGrenadeTestFlight(start, v, time);
        EXPECT_NEAR(end.x, aimX, 1e-3f) << n;
        EXPECT_NEAR(end.z, aimZ, 1e-3f) << n;
        EXPECT_NEAR(end.y, c.target.y, 1e-3f) << n;
    }
}

}  // namespace
