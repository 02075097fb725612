// The ground crack: its fade, its traced paths over a small triangle floor,
// whom it hurts and when, and the pieces it draws.
#include "game/bosses/GroundCrack.h"

#include "davade/qomath/qomtx.h"
#include "davade/qomath/qorand.h"
#include "game/bosses/tests/bossattack_fixture.h"
#include "physics/collision/kdterrain.h"
#include "physics/collision/tests/kdterrain_builder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <vector>

namespace {

// Adds triangle floors and ready-made cracks to the boss attack fixture. Floors go into its
// physics world and cracks into its manager, which steps and frees them.
struct GroundCrackTest : BossAttackTest {
    void TearDown() override {
        GroundCrackResetForTests();
        BossAttackTest::TearDown();
    }
    // A floor of triangles over x x0 - 3..x0 + 3, z -3..12 (0.5 cells) with
    // the heights of the function, of material byte `material`.
    void TriangleFloor(std::function<float(float, float)> height, uint8_t material = 1,
                       float x0 = 0.0f) {
        // The builders stay in `grounds` until the fixture is destroyed, which is after
        // TearDown(), so whatever a terrain still refers to in its builder lasts through the
        // tear-down.
        grounds.push_back(std::make_unique<KdTerrainBuilder>());
        KdTerrainBuilder* ground = grounds.back().get();
        const int m = ground->AddMaterial(material, 0, 0);
        // 12 by 30 cells of 0.5 make a floor 6 wide and 15 long, which gives the ranges named
        // above.
        ground->AddGrid(12, 30, 0.5f, x0 - 3.0f, -3.0f, height, uint8_t(m));
        RigidBody* body = Own(new RigidBody(nullptr, new KdTerrain(ground->Build())));
        body->SetMatrix(Pose(0.0f, 0.0f, 0.0f));
        // A failed ASSERT leaves only this helper; the calling test runs on without the floor.
        ASSERT_TRUE(world->AddEntity(body));
    }
    // The crack's points straight along +z from the origin, 0.2 apart.
    GroundCrackAttack* StraightCrack(int32_t count) {
        // Point i lies at z = 0.25 * i, with line A at x = -0.1 and line B at x = 0.1, so point 8
        // is at z = 2.
        std::vector<QoVec4> a, b;
        for (int32_t i = 0; i < count; ++i) {
            a.push_back({-0.1f, 0.0f, 0.25f * float(i), 1.0f});
            b.push_back({0.1f, 0.0f, 0.25f * float(i), 1.0f});
        }
        QoMtx frame;
        QoMtxSetIdentity(&frame);
        const QoVec4 target{0.0f, 0.0f, 10.0f, 1.0f};
        auto* crack = new GroundCrackAttack(manager.get(), &frame, &target, 2.5f, a.data(),
                                            b.data(), count, false);
        // Once linked, the crack belongs to the manager: it is freed by DestroyAttacks or when it
        // finishes, and the returned pointer is dead after that.
        manager->attacks.InsertAfter(crack, nullptr);
        return crack;
    }
    std::vector<std::unique_ptr<KdTerrainBuilder>> grounds;
};

TEST(CrackFadeTest, StagesLastASecondAndGiveInAndOut) {
    // In() climbs through stage 1 and falls again through stage 2: 2.25 s is a quarter into stage
    // 2, hence 1 - 0.25 = 0.75. Out() stays at 1 in stage 0 and falls in stage 1. Stage 3 is the
    // last, however long the fade runs on.
    struct Case {
        float seconds;
        int32_t stage;
        float in, out;
    } cases[] = {
        {0.5f, 0, 0.0f, 1.0f}, {1.5f, 1, 0.5f, 0.5f}, {2.25f, 2, 0.75f, 0.0f},
        {3.5f, 3, 0.0f, 0.0f}, {9.0f, 3, 0.0f, 0.0f},
    };
    for (const Case& k : cases) {
        CrackFade fade;
        // 0.05 has no exact float form, so the quotient may fall just short of a whole number;
        // rounding keeps the step that truncation would lose.
        const int32_t steps = int32_t(std::lround(k.seconds / 0.05f));
        for (int32_t i = 0; i < steps; ++i)
            fade.Update(0.05f);
        EXPECT_EQ(fade.stage, k.stage) << k.seconds;
        // The tolerance is a little more than one 0.05 step, as the added-up time may cross a
        // stage's edge one step early or late.
        EXPECT_NEAR(fade.In(), k.in, 0.06f) << k.seconds;
        EXPECT_NEAR(fade.Out(), k.out, 0.06f) << k.seconds;
    }
}

TEST_F(GroundCrackTest, AStraightTraceRunsAlongTheFloorAQuarterApart) {
    TriangleFloor([](float, float) { return 0.0f; });
    const QoVec4 start{0.1f, 0.0f, 0.1f, 1.0f};
    const QoVec4 dir{0.0f, 0.0f, 1.0f, 1.0f};
    QoVec4 out[kGroundCrackMaxPoints];
    const int32_t n =
        GroundCrack_TracePath(nullptr, &start, &dir, 3.0f, out, kGroundCrackMaxPoints);
    ASSERT_GE(n, 11);  // the crossings within the 3 m box ahead of the start
    // The first point is the start itself, and the others follow 0.25 apart, so out[4].z is about
    // 1.1.
    EXPECT_FLOAT_EQ(out[0].x, 0.1f);
    EXPECT_FLOAT_EQ(out[0].z, 0.1f);
    for (int32_t i = 1; i < n; ++i) {
        EXPECT_NEAR(out[i].x, 0.1f, 1e-4f) << i;
        EXPECT_NEAR(out[i].y, 0.0f, 1e-4f) << i;
        EXPECT_NEAR(out[i].z - out[i - 1].z, 0.25f, 1e-4f) << i;
    }
    // The capacity bounds what is written.
    EXPECT_EQ(GroundCrack_TracePath(nullptr, &start, &dir, 3.0f, out, 4), 4);
}

TEST_F(GroundCrackTest, ADirectionSteeperThanPointSevenUpCutsWithAPlaneFromTheXAxis) {
    TriangleFloor([](float, float) { return 0.0f; });
    // The start hangs 0.5 above the floor, inside the height limit of 1, so only the direction
    // decides the outcome.
    const QoVec4 start{0.1f, 0.5f, 0.1f, 1.0f};
    QoVec4 out[kGroundCrackMaxPoints];
    struct Case {
        float up;
        bool alongZ;
    } cases[] = {{0.6f, true}, {0.8f, false}};
    for (const Case& k : cases) {
        // The forward part makes the direction a unit vector: 0.6 up goes with 0.8 forward, and
        // 0.8 up with 0.6.
        const QoVec4 dir{0.0f, k.up, std::sqrt(1.0f - k.up * k.up), 1.0f};
        const int32_t n =
            GroundCrack_TracePath(nullptr, &start, &dir, 3.0f, out, kGroundCrackMaxPoints);
        if (k.alongZ) {
            // The upright plane x = 0.1 meets the floor ahead along +z.
            EXPECT_GE(n, 8) << k.up;
        } else {
            // The plane through the x axis meets the floor on a line across
            // the direction, behind the start: its nearest point alone.
            EXPECT_EQ(n, 1) << k.up;
        }
    }
}

TEST_F(GroundCrackTest, FloorMoreThanOneAboveOrBelowTheStartIsLeftOut) {
    struct Case {
        float step;
        uint8_t material;
        float lastZBelow;  // the trace ends before this
        float lastZAtLeast;
    } cases[] = {
        {0.5f, 1, 100.0f, 5.5f},  // a low step: climbed
        {1.5f, 1, 4.01f, 3.0f},   // a high one: the crack stops at its foot
        {-1.5f, 1, 4.01f, 3.0f},  // a deep drop alike
        {0.0f, 16, 0.0f, 0.0f},   // no floor of a material the crack passes over
        {0.0f, 20, 0.0f, 0.0f},
    };
    float x0 = 0.0f;  // each floor 20 m beside the last
    for (const Case& k : cases) {
        SCOPED_TRACE(k.step);
        // Earlier floors stay in the world. They are 6 wide and 20 apart, so a trace meets only
        // its own.
        x0 += 20.0f;
        // The floor is flat up to z = 4 and changes height by `step` there, well inside the 6 m
        // trace.
        TriangleFloor([&](float, float z) { return z >= 4.0f ? k.step : 0.0f; }, k.material, x0);
        const QoVec4 start{x0 + 0.1f, 0.0f, 0.1f, 1.0f};
        const QoVec4 dir{0.0f, 0.0f, 1.0f, 1.0f};
        QoVec4 out[kGroundCrackMaxPoints];
        const int32_t n =
            GroundCrack_TracePath(nullptr, &start, &dir, 6.0f, out, kGroundCrackMaxPoints);
        if (k.material != 1) {
            // Without a usable floor not even the start is kept as a point.
            EXPECT_EQ(n, 0);
        } else {
            // out[n - 1] is read next, so an empty trace has to stop the test here.
            ASSERT_GT(n, 0);
            // 100 stands for no upper limit: over the low step only the least distance matters.
            EXPECT_LT(out[n - 1].z, k.lastZBelow);
            EXPECT_GE(out[n - 1].z, k.lastZAtLeast);
            for (int32_t i = 0; i < n; ++i)
                EXPECT_LE(std::fabs(out[i].y), 1.5f);
        }
    }
}

TEST_F(GroundCrackTest, TheStraightBuilderMakesTwoLinesPointTwoApart) {
    TriangleFloor([](float, float) { return 0.0f; });
    QoMtx boss;
    QoMtxSetIdentity(&boss);
    // The boss stands off the origin and the target shares its x, so the crack must start from the
    // boss's place and run purely along +z.
    boss.m[3][0] = 0.3f;
    boss.m[3][2] = 0.2f;
    const QoVec4 target{0.3f, 0.0f, 5.0f, 1.0f};
    GroundCrackAttack* crack = manager->AddGroundCrack(&boss, &target, 2.0f, 4.0f);
    ASSERT_NE(crack, nullptr);
    EXPECT_EQ(crack->GetType(), kBossAttackGroundCrack);
    ASSERT_GE(crack->pointCount, 7);
    // A crack keeps 7 + 4k points, such as 7, 11 or 15, the counts its drawn pieces can cover.
    EXPECT_EQ((crack->pointCount - 7) % 4, 0);
    EXPECT_FLOAT_EQ(crack->direction.z, 1.0f);
    EXPECT_EQ(crack->bendy, 0);
    for (int32_t i = 0; i < crack->pointCount; ++i) {
        EXPECT_NEAR(crack->pathB[i].x - crack->pathA[i].x, 0.2f, 1e-4f) << i;
        EXPECT_NEAR(crack->pathA[i].z, crack->pathB[i].z, 1e-4f) << i;
    }
}

TEST_F(GroundCrackTest, TheBentBuilderWalksAQuarterAStepAndDropsOntoTheFloor) {
    TriangleFloor([](float, float) { return 0.0f; });
    QoMtx boss;
    QoMtxSetIdentity(&boss);
    boss.m[1][2] = 0.3f;  // tilted: the frame is made upright
    boss.m[3][1] = 0.5f;  // above the floor
    const QoVec4 target{2.0f, 0.0f, 5.0f, 1.0f};
    GroundCrackAttack* crack = manager->AddBendyGroundCrack(&boss, &target, 2.0f, 4.75f);
    ASSERT_NE(crack, nullptr);
    EXPECT_EQ(crack->bendy, 1);
    // 19 is 7 + 4 * 3, so no points are cut off the end to fit the pieces.
    EXPECT_EQ(crack->pointCount, 19);  // 4.75 / 0.25
    EXPECT_FLOAT_EQ(crack->frame.m[1][1], 1.0f);
    // The boss is 0.5 up, so a height of 0 shows that the frame itself was dropped onto the floor,
    // not only the points.
    EXPECT_FLOAT_EQ(crack->frame.m[3][1], 0.0f);
    for (int32_t i = 0; i < crack->pointCount; ++i) {
        const QoVec4 &a = crack->pathA[i], &b = crack->pathB[i];
        EXPECT_NEAR(a.y, 0.0f, 1e-4f) << i;
        // The two lines keep their distance across the path whichever way it bends, so it is
        // measured in x and z together.
        EXPECT_NEAR(std::hypot(b.x - a.x, b.z - a.z), 0.2f, 1e-3f) << i;
        if (i > 0) {
            const QoVec4& p = crack->pathA[i - 1];
            // cx and cz are the step of the midpoint between the lines. The quarter step holds for
            // that midpoint; on a bend the outer line moves farther than the inner one.
            const float cx = (a.x + b.x - p.x - crack->pathB[i - 1].x) * 0.5f;
            const float cz = (a.z + b.z - p.z - crack->pathB[i - 1].z) * 0.5f;
            EXPECT_NEAR(std::hypot(cx, cz), 0.25f, 1e-3f) << i;
        }
    }
    // It starts at the boss and swings out to the target's (+x) side.
    EXPECT_NEAR(crack->pathA[0].x + crack->pathB[0].x, 0.0f, 1e-4f);
    EXPECT_GT(crack->pathA[crack->pointCount - 1].x, 0.5f);
}

TEST_F(GroundCrackTest, AFlatControlSetEndsTheWalkInsteadOfLooping) {
    // Five equal control points make a curve of no length, on which a walk that waits to cover a
    // quarter would go on for ever. The first point is written and the walk ends.
    const QoVec4 same{1.0f, 0.0f, 1.0f, 1.0f};
    const QoVec4 control[5] = {same, same, same, same, same};
    QoVec4 a[kGroundCrackMaxPoints], b[kGroundCrackMaxPoints];
    EXPECT_EQ(GroundCrack_TraceBentPath(nullptr, 3.0f, control, 5, a, b, kGroundCrackMaxPoints), 1);
    // Three control points give no path at all.
    EXPECT_EQ(GroundCrack_TraceBentPath(nullptr, 3.0f, control, 3, a, b, kGroundCrackMaxPoints), 0);
}

TEST_F(GroundCrackTest, ItHurtsWhileGrowingAndInTheFirstGlowingSecondOnly) {
    // The crack has reached point 8 at z = 2. A character at z = 1.1 stands between points 4 and
    // 5, and one at z = 2.6 is 0.6 ahead of the reached end. To the side, 0.2 still hurts and 0.5
    // does not.
    struct Case {
        const char* what;
        float x, z;
        int32_t stage;  // -1: growing
        bool hurt;
    } cases[] = {
        {"on the line, growing", 0.0f, 1.1f, -1, true},
        {"between two points", 0.2f, 1.1f, -1, true},
        {"to the side", 0.5f, 1.1f, -1, false},
        {"ahead of the reached part", 0.0f, 2.6f, -1, false},
        {"glowing", 0.0f, 1.1f, 0, true},
        {"glow going", 0.0f, 1.1f, 1, false},
        {"covered", 0.0f, 1.1f, 2, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        GroundCrackAttack* crack = StraightCrack(15);
        GameObject* c = Wren(0, k.x, k.z);
        crack->progress = 2.1f;  // reaches point 8 (z = 2)
        if (k.stage >= 0) {
            // Progress beyond the length ends the growing, so the fade stage set here decides.
            // Half a second keeps the stage away from its ends, and `reached` is set by hand so
            // that the same points count as in the growing cases.
            crack->progress = crack->length + 0.01f;
            crack->fade.stage = k.stage;
            crack->fade.time = 0.5f;
            crack->reached = 8;
        }
        manager->StepAttacks(kDt);
        EXPECT_EQ(c->health < 8, k.hurt);
        if (k.hurt) {
            EXPECT_FLOAT_EQ(c->areaHitCooldown, kBossAreaHitCooldown);
            // Immune for the cool-down.
            manager->StepAttacks(kDt);
            // The character starts with 8, so 7 after two steps means that one hit cost one point
            // and the second step did nothing.
            EXPECT_EQ(c->health, 7);
        }
        // The crack has to go before the next case, or it would hurt that case's character as
        // well.
        manager->DestroyAttacks(false);
    }
    // A character that is not player-controlled is left alone.
    GroundCrackAttack* crack = StraightCrack(15);
    // Same place and progress as the first case, so only the missing player control can make the
    // difference.
    GameObject* c = Wren(0, 0.0f, 1.1f, 0.0f, false);
    crack->progress = 2.1f;
    manager->StepAttacks(kDt);
    EXPECT_EQ(c->health, 8);
}

TEST_F(GroundCrackTest, ItGrowsRunsItsFadeAndFinishes) {
    GroundCrackAttack* crack = StraightCrack(11);
    // The length is two quarter steps more than the point count: 11 points give 3.25.
    EXPECT_FLOAT_EQ(crack->length, 13 * 0.25f);
    EXPECT_EQ(crack->pointCount, 11);
    int32_t updates = 0;
    // A finished crack leaves the manager's list, and `crack` is not read after that. The limit
    // turns a crack that does not finish into a failure instead of a hang; about 4.3 s of steps
    // are expected.
    while (Attacks() > 0 && updates < 1000) {
        manager->StepAttacks(kDt);
        ++updates;
    }
    // 3.25 m at 2.5 m/s, then three seconds of fade.
    EXPECT_NEAR(float(updates) * kDt, 3.25f / 2.5f + 3.0f, 0.15f);
}

TEST_F(GroundCrackTest, SevenPlusFourKPointsDrawKPlusOneMiddleBlocks) {
    // Every locator of the three sets stands for itself.
    static int32_t instances[3][60];
    // Each set is walked as 60 QoHSpecial in a row from aStart[0], so the tables of BossCrackSet
    // have to stay next to each other in that order.
    for (int32_t s = 0; s < 3; ++s) {
        QoHSpecial* h = &manager->crackSets[s].aStart[0];
        for (int32_t i = 0; i < 60; ++i)
            h[i].instance = &instances[s][i];
    }
    // The hook is a lambda without captures, so the list it fills must be static. It therefore
    // keeps its contents between cases and is cleared before each draw.
    static std::vector<const QoHSpecial*> drawn;
    GroundCrack_DrawHook = [](const QoHSpecial* h, const QoMtx*, float) { drawn.push_back(h); };
    // The points used are the largest 7 + 4k that fits, and the blocks k + 1: 14 given leaves 11,
    // so k = 1 and two blocks.
    struct Case {
        int32_t given, used, blocks;
    } cases[] = {{7, 7, 1}, {8, 7, 1}, {11, 11, 2}, {14, 11, 2}, {19, 19, 4}, {27, 27, 6}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.given);
        GroundCrackAttack* crack = StraightCrack(k.given);
        EXPECT_EQ(crack->pointCount, k.used);
        // The shortest crack is 9 * 0.25 = 2.25 long, so at 1.0 each case still counts as growing,
        // while `reached` at the last point has the whole path drawn.
        crack->progress = 1.0f;
        crack->reached = crack->pointCount - 1;
        drawn.clear();
        crack->Draw();
        const BossCrackSet& plain = manager->crackSets[0];
        std::vector<const QoHSpecial*> middle;
        int32_t starts = 0, ends = 0;
        for (const QoHSpecial* h : drawn) {
            // Pieces are told apart by address. This range covers the six middle blocks of four
            // pieces of the plain set's A side, so each middle piece is counted once.
            if (h >= &plain.aPoints[0][0] && h <= &plain.aPoints[5][3])
                middle.push_back(h);
            starts += h == &plain.aStart[crack->startVariant];
            ends += h == &plain.aEnd[crack->endVariant];
        }
        EXPECT_EQ(starts, 1);
        EXPECT_EQ(ends, 1);
        // middleOrder has five entries and starts over after them: with 27 points the sixth block
        // uses entry 0 again.
        ASSERT_EQ(int32_t(middle.size()), 4 * k.blocks);
        for (int32_t i = 0; i < 4 * k.blocks; ++i)
            EXPECT_EQ(middle[size_t(i)], &plain.aPoints[crack->middleOrder[(i / 4) % 5]][i % 4])
                << i;
        // Growing, the plain and the glowing sets, A and B: 4 draws a segment.
        EXPECT_EQ(int32_t(drawn.size()), 4 * (4 * k.blocks + 2));
        manager->DestroyAttacks(false);
    }
    // Nothing before the first point is reached; the cover alone when covered.
    GroundCrackAttack* crack = StraightCrack(7);
    drawn.clear();
    crack->Draw();
    EXPECT_TRUE(drawn.empty());
    crack->progress = 1.0f;
    // One reached point draws the start piece alone. In stage 2 only the cover set is drawn, once
    // for A and once for B, which makes two draws.
    crack->reached = 1;
    crack->fade.stage = 2;
    crack->Draw();
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0], &manager->crackSets[2].aStart[crack->startVariant]);
}

TEST_F(GroundCrackTest, TheCrackNumbersStayInsideTheLocatorTables) {
    for (uint32_t seed = 0; seed < 64; ++seed) {
        QoRand15SetSeed(seed * 7919u);
        GroundCrackAttack* crack = StraightCrack(7);
        EXPECT_GE(crack->startVariant, 0);
        EXPECT_LT(crack->startVariant, 2);
        EXPECT_GE(crack->endVariant, 0);
        EXPECT_LT(crack->endVariant, 2);
        // Five values from 0 to 4 without a repeat are a permutation, so a crack uses each middle
        // block once before any comes back.
        bool seen[5] = {};
        for (int32_t v : crack->middleOrder) {
            // These are ASSERTs because v indexes `seen` next.
            ASSERT_GE(v, 0);
            ASSERT_LT(v, 5);
            EXPECT_FALSE(seen[v]);
            seen[v] = true;
        }
        manager->DestroyAttacks(false);
    }
    // The generator is shared by the whole program, so the seed must not carry over into other
    // tests.
    QoRandResetForTests();
}

TEST_F(GroundCrackTest, TheGeneratorsTopValueStillPicksTheLastCrack) {
    // The seed whose next draw is 32767 (state 0x7FFF0000 after the step).
    uint32_t inverse = 214013u;
    // Newton's iteration for the inverse of 214013 modulo 2^32. An odd number is its own inverse
    // in the low 3 bits, and each round doubles the correct bits: 6, 12, 24, 48. Four rounds reach
    // 32 bits, and the fifth changes nothing.
    for (int32_t i = 0; i < 5; ++i)
        inverse *= 2u - 214013u * inverse;
    // Solves seed * 214013 + 2531011 = 0x7FFF0000 for the seed; the unsigned wrap-around is the
    // modulo the generator works in.
    QoRand15SetSeed((0x7FFF0000u - 2531011u) * inverse);
    GroundCrackAttack* crack = StraightCrack(7);
    // The top draw has to scale to the last of the two variants, 1, and not to 2, one past the
    // table.
    EXPECT_EQ(crack->startVariant, 1);
    // Making the crack has used up draws, so the seed is set again to show that its next draw
    // really is the maximum.
    QoRand15SetSeed((0x7FFF0000u - 2531011u) * inverse);
    ASSERT_EQ(QoRand15(), kQoRand15Max);
    QoRandResetForTests();
}

TEST_F(GroundCrackTest, TheUprightFrameKeepsTheHeadingAndTheTranslation) {
    QoMtx boss;
    QoMtxSetIdentity(&boss);
    // The forward row is (0.6, 0.5, 0.8). Without its height it is (0.6, 0, 0.8), already of
    // length 1, so the heading comes out unchanged.
    boss.m[2][0] = 0.6f;
    boss.m[2][1] = 0.5f;
    boss.m[2][2] = 0.8f;
    boss.m[3][0] = 4.0f;
    boss.m[3][1] = 1.0f;
    QoMtx f;
    GroundCrack_UprightFrame(&f, &boss);
    EXPECT_FLOAT_EQ(f.m[1][1], 1.0f);
    EXPECT_NEAR(f.m[2][0], 0.6f, 1e-5f);
    EXPECT_NEAR(f.m[2][1], 0.0f, 1e-6f);
    EXPECT_NEAR(f.m[2][2], 0.8f, 1e-5f);
    // The side row must be level and at right angles to the heading: 0.8 * 0.6 - 0.6 * 0.8 = 0.
    EXPECT_NEAR(f.m[0][0], 0.8f, 1e-5f);
    EXPECT_NEAR(f.m[0][2], -0.6f, 1e-5f);
    EXPECT_FLOAT_EQ(f.m[3][0], 4.0f);
    // The height stays as well; dropping onto the floor is left to the bent builder.
    EXPECT_FLOAT_EQ(f.m[3][1], 1.0f);
}

}  // namespace
