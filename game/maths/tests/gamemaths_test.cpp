/*
 * Pins down the random generator, the 16-bit angle helpers, the turning of characters, the
 * frame-scaled blends and the direction conversions with worked values. Angles have 65536 units to
 * a turn, so 0x4000 is a quarter turn and sums wrap in the low 16 bits. Many helpers read the
 * frame length from GameFrameTime. The fixture sets it to a sixtieth of a second, and tests that
 * want round factors set their own value before calling.
 */
#include "game/maths/gamemaths.h"

#include "davade/qomath/qoangle.h"
#include "davade/qomath/qorand.h"
#include "davade/qomath/qoxform.h"
#include "dovidaz/Framework/SmoothingFactors.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Each test starts from fresh generators and a known frame time. The frame time is written after
// the resets, so that none of them can overwrite it.
struct GameMaths : ::testing::Test {
    void SetUp() override {
        GameFlowResetForTests();
        GameMathsResetForTests();
        QoRandResetForTests();
        GameFrameTime = 1.0f / 60.0f;
    }
};

// The game's generator and the engine's use the same step, state * 9421 + 1 in 16 bits, from
// different starts. 12345 steps to 41382 and then 51695, while the engine's 4965 steps to 48098.
// The engine draw in between shows that neither moves the other on.
TEST_F(GameMaths, Rand16RunsItsOwnSequenceBesideTheEngines) {
    EXPECT_EQ(Rand16(), 41382);
    EXPECT_EQ(QoRand16(), static_cast<int>((4965u * 9421u + 1u) & 0xFFFFu));
    EXPECT_EQ(Rand16(), 51695);
    EXPECT_EQ(Rand16(), 20580);
    // Peeking returns the last value drawn and does not step, so asking twice gives the same
    // answer.
    EXPECT_EQ(Rand16Peek(), 20580);
    EXPECT_EQ(Rand16Peek(), 20580);
    // The reset puts both generators back to their start.
    GameRandom_Reset();
    EXPECT_EQ(Rand16(), 41382);
    EXPECT_EQ(QoRand16(), static_cast<int>((4965u * 9421u + 1u) & 0xFFFFu));
}

// With an odd increment and a multiplier one above a multiple of four, such a generator goes
// through all 65536 states before it repeats.
TEST_F(GameMaths, Rand16VisitsEveryValueOncePerPeriod) {
    std::vector<bool> seen(65536, false);
    for (int i = 0; i < 65536; ++i) {
        const int v = Rand16();
        // The range has to be asserted first, since v is used as an index into seen just after.
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 0xFFFF);
        ASSERT_FALSE(seen[v]) << "repeat at draw " << i;
        seen[v] = true;
    }
    // After a full period the state is back at its starting value.
    EXPECT_EQ(Rand16Peek(), 12345);
}

// The result is b minus a, taken the short way round from the low 16 bits: from 0x0010 to 0xFFF0
// it is -0x20, and 0x10010 counts as 0x0010. An exact half turn keeps the sign of b - a, so both
// 0x8000 and -0x8000 can come back.
TEST_F(GameMaths, AngleDiff16IsTheSignedShortTurnFromAToB) {
    struct Case {
        int a, b, want;
    } cases[] = {
        {0x0010, 0xFFF0, -0x20}, {0xFFF0, 0x0010, 0x20}, {0, 0x8000, 0x8000},
        {0x8000, 0, -0x8000},    {0x1234, 0x1234, 0},    {0x10010, 0x20, 0x10},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AngleDiff16(c.a, c.b), c.want) << std::hex << c.a << " " << c.b;
    // The engine's difference runs the other way and reads a half turn as -0x8000.
    EXPECT_EQ(QoAngleDiff(0x8000, 0), -0x8000);
    EXPECT_EQ(AngleDiff16(0, 0x8000), 0x8000);
}

// The blend factor is the rate times the frame time. At half a second a rate of 1 goes half the
// way, so 0 towards 0x100 gives 0x80.
TEST_F(GameMaths, AngleLerp16ReachesBAtAFullFactorAndStaysAtZero) {
    GameFrameTime = 0.5f;
    EXPECT_EQ(AngleLerp16(0xFFF0, 0x0010, 4.0f), 0x0010);  // k = 2 clamps to 1, wraps
    EXPECT_EQ(AngleLerp16(0x0010, 0xFFF0, 2.0f), 0xFFF0);
    EXPECT_EQ(AngleLerp16(0x1234, 0x4000, 0.0f), 0x1234);
    EXPECT_EQ(AngleLerp16(0, 0x100, 1.0f), 0x80);
    EXPECT_EQ(AngleLerp16(0x10, 0xFFF0, 1.0f), 0);  // halfway the short way round
}

// The step is the rate per second times the frame time, truncated to a whole number. When the
// remaining turn is shorter than the step the result is b itself, so the angle does not swing to
// and fro around its target.
TEST_F(GameMaths, AngleSeek16StepsTheShortWayAndStopsOnB) {
    const int rate = 60 * 0x100;  // 0x100 a frame at 60 frames a second
    int diff = 0;
    EXPECT_EQ(AngleSeek16(0, 0x1000, rate, &diff), 0x100);
    EXPECT_EQ(diff, 0x1000);
    EXPECT_EQ(AngleSeek16(0, 0xF000, rate, &diff), 0xFF00);
    EXPECT_EQ(diff, -0x1000);
    EXPECT_EQ(AngleSeek16(0, 0x80, rate, nullptr), 0x80);
    // The turn crosses zero: only 0x60 units are left, less than the step of 0x100, so it lands on
    // 0x20.
    EXPECT_EQ(AngleSeek16(0xFFC0, 0x20, rate, nullptr), 0x20);
    EXPECT_EQ(AngleSeek16(0x11234, 0x1234, rate, nullptr), 0x1234);

    // A step that truncates to 0 leaves a, and reports no difference.
    diff = 99;
    // 30 / 60 is half a unit and truncates to 0. The helper returns before it writes the
    // difference, so a caller has to set its own variable beforehand.
    EXPECT_EQ(AngleSeek16(0x100, 0x2000, 30, &diff), 0x100);
    EXPECT_EQ(diff, 99);
}

// These two keep to one direction even when the other is shorter. The sign of the rate is ignored;
// the direction comes from the function called.
TEST_F(GameMaths, AngleSeekUpAndDownTurnOneWayOnly) {
    const int rate = 60 * 0x100;
    EXPECT_EQ(AngleSeekUp16(0xF000, 0x1000, rate), 0xF100);
    EXPECT_EQ(AngleSeekUp16(0x1000, 0x0800, rate), 0x1100);  // the long way up
    // Going up from 0xFFC0 to 0x0010 is 0x50 units through zero, less than one step, so it stops
    // on the target.
    EXPECT_EQ(AngleSeekUp16(0xFFC0, 0x0010, rate), 0x0010);
    EXPECT_EQ(AngleSeekUp16(0x1000, 0x0800, -rate), 0x1100);  // |rate|
    EXPECT_EQ(AngleSeekDown16(0x1000, 0x0800, rate), 0x0F00);
    EXPECT_EQ(AngleSeekDown16(0x0800, 0x1000, rate), 0x0700);  // the long way down
    EXPECT_EQ(AngleSeekDown16(0x0010, 0xFFC0, rate), 0xFFC0);
    EXPECT_EQ(AngleSeekUp16(0x1000, 0x2000, 30), 0x1000);  // step 0
    EXPECT_EQ(AngleSeekDown16(0x1234, 0x1234, 30), 0x1234);
}

// The last argument picks the manner of turning. With 0 the heading eases by a share of the
// remaining turn, and with 1 it moves upward at a fixed rate. Both keep heading2 equal to heading.
TEST_F(GameMaths, CharTurnTowardTargetEasesOrTurnsUpwardAtTheFixedRate) {
    GameObject c = {};
    c.heading = 0;
    c.targetHeading = 0x1000;
    GameFrameTime = 0.25f;
    // 2.0 * 0.25 is half the way, so 0 towards 0x1000 gives 0x800.
    CharTurnTowardTarget(&c, 2.0f, 0);
    EXPECT_EQ(c.heading, 0x800);
    EXPECT_EQ(c.heading2, 0x800);

    GameFrameTime = 1.0f / 60.0f;  // 1638 a frame upward
    c.heading = 0;
    c.targetHeading = 0x100;
    // The target is 256 units ahead, less than the step of 1638, so the heading stops on it.
    CharTurnTowardTarget(&c, 0.0f, 1);
    EXPECT_EQ(c.heading, 0x100);
    c.heading = 0x1000;
    c.targetHeading = 0x0F00;  // behind: the whole step applies
    CharTurnTowardTarget(&c, 0.0f, 1);
    EXPECT_EQ(c.heading, 0x1000 + 1638);
    EXPECT_EQ(c.heading2, c.heading);
    CharTurnTowardTarget(nullptr, 1.0f, 0);
}

// The heading seeks the wanted angle at the given rate, and heading2, the value returned, trails
// behind it. Unless the lock flag is set, targetHeading is overwritten with the new heading.
TEST_F(GameMaths, CharTurnAtRateSeeksEasesTheDrawnHeadingAndHonoursTheLock) {
    GameObject c = {};
    c.heading = 0;
    c.heading2 = 0;
    // One quarter turn a second: truncation of 16384 / 60 = 273 a frame.
    EXPECT_EQ(CharTurnAtRate(&c, 0x1000, 1.0f), 45);  // drawn: 273 * 10/60, truncated
    EXPECT_EQ(c.heading, 273);
    EXPECT_EQ(c.targetHeading, 273);

    // With the lock set the heading still turns, by another 273 to 546, but targetHeading keeps
    // the value given here.
    c.modeFlags = kModeFlagHeadingLocked;
    c.targetHeading = 0x1000;
    CharTurnAtRate(&c, 0x1000, 1.0f);
    EXPECT_EQ(c.heading, 546);
    EXPECT_EQ(c.targetHeading, 0x1000);

    EXPECT_EQ(CharTurnAtRate(nullptr, 0, 1.0f), 0);
}

// The step is used as given, without the frame time. A target nearer than one step is returned
// exactly, in either direction.
TEST_F(GameMaths, SeekValueStopsOnTheTarget) {
    EXPECT_EQ(SeekValue(5, 5, 1), 5);
    EXPECT_EQ(SeekValue(0, 0.5f, 1), 0.5f);
    EXPECT_EQ(SeekValue(0, 3, 1), 1);
    EXPECT_EQ(SeekValue(3, 0, 1), 2);
    EXPECT_EQ(SeekValue(0.5f, 0, 1), 0);
}

// The factor is rate * GameFrameTime, limited to 1 from above. A rate of 10 gives 5 and is cut to
// 1, while a rate of -2 gives -1 and moves 2 away from 4, to 0.
TEST_F(GameMaths, LerpFrameScaledClampsAboveOnly) {
    GameFrameTime = 0.5f;
    EXPECT_EQ(LerpFrameScaled(2, 4, 1), 3);
    EXPECT_EQ(LerpFrameScaled(2, 4, 10), 4);
    EXPECT_EQ(LerpFrameScaled(2, 4, -2), 0);  // extrapolates away from b
    QoVec out;
    const QoVec from = {0, 2, 4}, to = {2, 2, 0};
    VecLerpFrameScaled(&out, &from, &to, 1);
    EXPECT_EQ(out.x, 1);
    EXPECT_EQ(out.y, 2);
    EXPECT_EQ(out.z, 2);
}

// Alpha maps to 0..128 and is clamped at both ends. On the way back only the low byte counts, so
// 0x140 reads as 0x40, which is 64 / 128.
TEST_F(GameMaths, AlphaBytesAndTheFadeEnvelope) {
    EXPECT_EQ(AlphaToByte128(-1), 0);
    EXPECT_EQ(AlphaToByte128(0.5f), 64);
    EXPECT_EQ(AlphaToByte128(1), 128);
    EXPECT_EQ(AlphaToByte128(7), 128);
    EXPECT_EQ(ByteToAlpha128(128), 1.0f);
    EXPECT_EQ(ByteToAlpha128(0x140), 0.5f);

    EXPECT_FLOAT_EQ(FadeEnvelopeLength(1), 1.8f);
    struct Case {
        // The values fit a rise of 0.3, a hold of 1 and a fall of 0.3 that ends at 1.6, so 0.15
        // and 1.45 are halfway along the slopes. The length of 1.8 then includes a short time at
        // 0, which 1.7 falls into.
        float time, want;
    } cases[] = {{-1, 0}, {0, 0}, {0.15f, 0.5f}, {1.0f, 1}, {1.45f, 0.5f}, {1.7f, 0}, {2, 0}};
    for (const Case& c : cases)
        EXPECT_NEAR(FadeEnvelope(c.time, 1), c.want, 1e-5f) << c.time;
}

// Yaw 0 looks along +z and grows towards +x. A quarter turn comes out as 16383, one short of
// 0x4000.
TEST_F(GameMaths, DirToYawPitchWritesItsOutputsAndTheLastValues) {
    uint16_t pitch = 1, yaw = 1;
    const QoVec ahead = {0, 0, 1};
    DirToYawPitch(&ahead, &pitch, &yaw);
    EXPECT_EQ(pitch, 0);
    EXPECT_EQ(yaw, 0);

    const QoVec right = {1, 0, 0};
    DirToYawPitch(&right, &pitch, &yaw);
    EXPECT_EQ(yaw, 16383);
    EXPECT_EQ(DirLastYaw, 16383);

    const QoVec up = {0, 1, 0};
    // Both outputs may be null; the DirLast values are written all the same. Straight up is a
    // negative pitch: -16383 as an int, and 0xC001 in 16 bits.
    DirToYawPitch(&up, nullptr, nullptr);
    EXPECT_EQ(DirLastPitch, 0xC001);
    EXPECT_EQ(DirLastPitchInt, -16383);
    EXPECT_EQ(DirLastYaw, 0);
}

TEST_F(GameMaths, TheOtherDirectionConversions) {
    uint16_t x = 1, z = 1;
    const QoVec v = {1, 1, 0};
    DirToAnglesXZ(&v, &x, &z);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(z, static_cast<uint16_t>(-QoATan2Ang(1, 1)));  // minus an eighth of a turn
    EXPECT_EQ(DirLastPitch, 0);
    EXPECT_EQ(DirLastRoll, z);

    uint16_t ax = 1, ay = 1;
    const QoVec right = {1, 0, 0};
    DirToAnglesYX(&right, &ax, &ay);
    EXPECT_EQ(ay, 0);
    EXPECT_EQ(ax, 0xC001);
    DirToAnglesYX(&v, nullptr, &ay);  // both outputs are required
    EXPECT_EQ(ay, 0);

    uint16_t pitch = 0, yaw = 0;
    const QoVec from = {1, 1, 1}, above = {1, 2, 1}, beside = {2, 1, 1};
    // A point above gives a positive pitch here, the opposite sign from DirToYawPitch, which gives
    // -16383 for the same direction.
    PointsToPitchYaw(&from, &above, &pitch, &yaw);
    EXPECT_EQ(pitch, 16383);
    PointsToPitchYaw(&from, &beside, &pitch, &yaw);
    EXPECT_EQ(pitch, 0);
    EXPECT_EQ(yaw, 16383);
}

// YawDot is the cosine of the angle between two yaws: 1 for equal ones, 0 at a quarter turn and -1
// at a half turn. YawSameSide asks whether the second and third yaw lie on the same side of the
// first.
TEST_F(GameMaths, YawDotAndYawSameSide) {
    EXPECT_FLOAT_EQ(YawDot(0x1234, 0x1234), 1.0f);
    EXPECT_NEAR(YawDot(0, 0x4000), 0.0f, 1e-6f);
    EXPECT_NEAR(YawDot(0x2000, 0xA000), -1.0f, 1e-6f);
    EXPECT_EQ(YawSameSide(0, 0x1000, 0x2000), 1);
    EXPECT_EQ(YawSameSide(0, 0x1000, 0xF000), 0);
    EXPECT_EQ(YawSameSide(0, 0xF000, 0xE000), 1);
}

TEST_F(GameMaths, VectorHelpers) {
    // The length of v is 5. w starts with values of its own, so that the checks show what happens
    // to its contents.
    const QoVec v = {3, 4, 0};
    QoVec w = {6, 8, 0};
    VecClampLength(&v, 10, &w);
    EXPECT_EQ(w.x, 6);  // |v| within max: untouched
    // The factor of 0.5 is applied to what w already holds, (6, 8), and gives (3, 4); half of v
    // would have been (1.5, 2). The caller therefore has to fill w first.
    VecClampLength(&v, 2.5f, &w);
    EXPECT_FLOAT_EQ(w.x, 3);  // scaled by 2.5 / 5
    EXPECT_FLOAT_EQ(w.y, 4);
    EXPECT_EQ(v.x, 3);

    QoVec p = {1, 0, 0};
    QoVec axis = {0, 2, 0};
    // The axis is an input and an output: its length of 2 is brought to 1 in the caller's
    // variable. The result should match the engine's turn about y.
    VecRotateAxis16(&p, 0x4000, &axis);
    EXPECT_EQ(axis.y, 1);  // normalised in place
    QoVec turned;
    const QoVec one = {1, 0, 0};
    QoVecRotateY(&turned, &one, 0x4000);
    EXPECT_NEAR(p.x, turned.x, 1e-6f);
    EXPECT_NEAR(p.y, turned.y, 1e-6f);
    EXPECT_NEAR(p.z, turned.z, 1e-6f);

    const QoVec d = {1, 2, 3};
    // Twice the z of 3 is added, hence the 6 in the check.
    VecAddScaledInPlace(&p, &d, 2);
    EXPECT_NEAR(p.z, turned.z + 6, 1e-6f);
}

}  // namespace

namespace {

// The game's half-life table: index 0 is 0, indices 1 to 17 follow their
// half-lives, a frame of one half-life halves the distance; it is not the
// framework's table.
TEST_F(GameMaths, HalfLifeTableFollowsTheFrameTime) {
    const float halfLives[kGameHalfLives] = {0.0f,   0.03f, 0.05f, 0.075f, 0.1f, 0.1125f,
                                             0.125f, 0.2f,  0.25f, 0.3f,   0.4f, 0.5f,
                                             0.75f,  1.0f,  1.5f,  2.0f,   3.0f, 4.0f};
    FrameBlend_Update(0.5f);
    // Index 0 has a half-life of 0, which the formula would divide by, so it is checked on its own
    // and the loop starts at 1.
    EXPECT_EQ(FrameBlendFactors[0], 0.0f);
    EXPECT_FLOAT_EQ(FrameBlendFactors[11], 0.5f);  // h = 0.5 s
    for (int32_t i = 1; i < kGameHalfLives; ++i) {
        EXPECT_EQ(kGameHalfLifeSeconds[i], halfLives[i]) << i;
        // The share covered in a frame is 1 - 2^(-frame / half-life). For a half-life of 1 second
        // and this frame of 0.5 it is about 0.293.
        EXPECT_NEAR(FrameBlendFactors[i], 1.0f - std::exp2(-0.5f / halfLives[i]), 1e-6f) << i;
        if (i > 1) {
            // A longer half-life covers less in the same frame, so the factors fall from index 1
            // onwards.
            EXPECT_LT(FrameBlendFactors[i], FrameBlendFactors[i - 1]) << i;
        }
    }
    // A frame of no time moves nothing; the table follows a new frame time.
    FrameBlend_Update(0.0f);
    for (float factor : FrameBlendFactors)
        EXPECT_EQ(factor, 0.0f);
    // The same index means different half-lives in the two tables, so indices cannot be carried
    // from one to the other.
    EXPECT_NE(kFrameworkTimeFactorHalfLives[1], kGameHalfLifeSeconds[1]);
}

}  // namespace
