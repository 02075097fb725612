/*
 * Checks keyed curves of up to eight points and the point-sampling functions beneath them. A key
 * curve is initialised with end keys at 0 and 1, gains keys by insertion, and is then read
 * directly by time, through a sample table, or by resampling into an array. The table is shared by
 * all curves and holds the latest build, so the fixture clears it around each test. Malformed
 * records must give zero or a refusal, not an out-of-range access. The remaining tests cover
 * B-splines, linear and Catmull-Rom segments without that shared state.
 */
#include "davade/qomath/qocurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// Clears the shared sample table before and after each test, so a table built by one test cannot
// satisfy a lookup in another.
class QoKeyCurveTest : public ::testing::Test {
protected:
    void SetUp() override { QoKeyCurveResetForTests(); }
    void TearDown() override { QoKeyCurveResetForTests(); }

    // A fresh curve of the given type with extra keys inserted.
    static QoKeyCurve Make(uint8_t type,
                           std::initializer_list<std::pair<float, float>> extra = {}) {
        QoKeyCurve c;
        // QoKeyCurveInit leaves some fields alone, so the record is zeroed first; otherwise the
        // time offset and the unused key slots would hold indeterminate values. The type is set
        // after the call because Init writes the smooth type.
        std::memset(&c, 0, sizeof(c));
        QoKeyCurveInit(&c);
        c.type = type;
        for (const auto& kv : extra) {
            EXPECT_EQ(QoKeyCurveInsert(&c, kv.first, kv.second), 1);
        }
        return c;
    }
};

TEST_F(QoKeyCurveTest, RecordLayoutIsTheFileLayout) {
    QoKeyCurve c = Make(kQoKeyCurveLinear, {{0.5f, 0.25f}});
    c.timeOffset = 0.125f;
    c.reserved = -1.0f;
    // The record is 92 bytes: type and count in the first two, eight keys from offset 4, eight
    // values from 36, then six floats from 68.
    unsigned char bytes[92];
    std::memcpy(bytes, &c, sizeof(bytes));
    auto floatAt = [&](int off) {
        float f;
        std::memcpy(&f, bytes + off, 4);
        return f;
    };
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[1], 3);
    EXPECT_EQ(floatAt(4 + 4), 0.5f);
    EXPECT_EQ(floatAt(4 + 8), 1.0f);
    EXPECT_EQ(floatAt(36 + 4), 0.25f);
    EXPECT_EQ(floatAt(68), 1.0f);
    EXPECT_EQ(floatAt(72), 1.0f);
    EXPECT_EQ(floatAt(76), 10.0f);
    EXPECT_EQ(floatAt(80), 10.0f);
    EXPECT_EQ(floatAt(84), 0.125f);
    EXPECT_EQ(floatAt(88), -1.0f);
    // 1.0f little-endian at timeScale.
    EXPECT_EQ(bytes[68], 0x00);
    // 1.0f is 0x3F800000, so the high byte 0x3F comes last. This pins the little-endian layout
    // that files share.
    EXPECT_EQ(bytes[71], 0x3F);
}

TEST_F(QoKeyCurveTest, InitKeepsFieldsItDoesNotSet) {
    QoKeyCurve c;
    // The fill byte marks fields that Init does not write. As a float 0x41414141 is an ordinary
    // finite number, so the equality checks below work; a NaN pattern would not equal itself.
    std::memset(&c, 0x41, sizeof(c));
    QoKeyCurveInit(&c);
    EXPECT_EQ(c.type, kQoKeyCurveSmooth);
    EXPECT_EQ(c.count, 2);
    EXPECT_EQ(c.keys[0], 0.0f);
    EXPECT_EQ(c.keys[1], 1.0f);
    EXPECT_EQ(c.values[0], 0.0f);
    EXPECT_EQ(c.values[1], 1.0f);
    EXPECT_EQ(c.timeScale, 1.0f);
    EXPECT_EQ(c.valueScale, 1.0f);
    EXPECT_EQ(c.timeRange, 10.0f);
    EXPECT_EQ(c.valueRange, 10.0f);
    float untouched;
    std::memset(&untouched, 0x41, sizeof(untouched));
    EXPECT_EQ(c.timeOffset, untouched);
    EXPECT_EQ(c.keys[2], untouched);
}

TEST_F(QoKeyCurveTest, InsertKeepsKeysInOrder) {
    // The keys go in out of order and must come out sorted between the initial end keys, each
    // value moving along with its key.
    QoKeyCurve c = Make(kQoKeyCurveLinear, {{0.7f, 3.0f}, {0.2f, 1.0f}, {0.5f, 2.0f}});
    const float keys[] = {0, 0.2f, 0.5f, 0.7f, 1};
    const float values[] = {0, 1, 2, 3, 1};
    ASSERT_EQ(c.count, 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(c.keys[i], keys[i]);
        EXPECT_EQ(c.values[i], values[i]);
    }
    // An equal key is refused and changes nothing.
    const QoKeyCurve before = c;
    EXPECT_EQ(QoKeyCurveInsert(&c, 0.5f, 9.0f), 0);
    EXPECT_EQ(QoKeyCurveInsert(&c, 1.0f, 9.0f), 0);
    // Comparing the whole record shows that a refused insert moved nothing, spare slots included.
    EXPECT_EQ(std::memcmp(&c, &before, sizeof(c)), 0);
    // Up to eight keys, then refused.
    EXPECT_EQ(QoKeyCurveInsert(&c, 0.1f, 0), 1);
    EXPECT_EQ(QoKeyCurveInsert(&c, 0.3f, 0), 1);
    EXPECT_EQ(QoKeyCurveInsert(&c, 0.9f, 0), 1);
    EXPECT_EQ(c.count, 8);
    // 0.95 is a new key, so this refusal can only come from the full array.
    EXPECT_EQ(QoKeyCurveInsert(&c, 0.95f, 0), 0);
    EXPECT_EQ(c.count, 8);
    EXPECT_EQ(QoKeyCurveInsert(nullptr, 0.5f, 0), 0);
}

TEST_F(QoKeyCurveTest, RemoveKeepsTheEndKeys) {
    QoKeyCurve c = Make(kQoKeyCurveLinear, {{0.5f, 2.0f}, {0.25f, 1.0f}});
    EXPECT_EQ(QoKeyCurveRemove(&c, 0), 0);
    // The last key is found through the count, so the protected index moves as keys come and go: 3
    // here, 2 after one removal.
    EXPECT_EQ(QoKeyCurveRemove(&c, c.count - 1), 0);
    EXPECT_EQ(QoKeyCurveRemove(&c, -1), 0);
    EXPECT_EQ(QoKeyCurveRemove(&c, 9), 0);
    EXPECT_EQ(QoKeyCurveRemove(nullptr, 1), 0);
    // Index 1 is the key 0.25 although it was inserted second; the later keys move down one place.
    EXPECT_EQ(QoKeyCurveRemove(&c, 1), 1);
    ASSERT_EQ(c.count, 3);
    EXPECT_EQ(c.keys[1], 0.5f);
    EXPECT_EQ(c.values[1], 2.0f);
    EXPECT_EQ(c.keys[2], 1.0f);
    EXPECT_EQ(QoKeyCurveRemove(&c, 1), 1);
    EXPECT_EQ(QoKeyCurveRemove(&c, 1), 0);  // only the two ends are left
}

TEST_F(QoKeyCurveTest, GetKeyAndValueExtrapolateOneStep) {
    QoKeyCurve c = Make(kQoKeyCurveLinear, {{0.5f, 4.0f}});
    // The points are now (0, 0), (0.5, 4) and (1, 6).
    c.values[2] = 6.0f;
    // One step outside the array repeats the nearest spacing: 0 - (0.5 - 0) = -0.5 before the
    // first key and 1 + (1 - 0.5) = 1.5 after the last. Further out the result is 0.
    EXPECT_EQ(QoKeyCurveGetKey(&c, -1), -0.5f);
    EXPECT_EQ(QoKeyCurveGetKey(&c, 0), 0.0f);
    EXPECT_EQ(QoKeyCurveGetKey(&c, 1), 0.5f);
    EXPECT_EQ(QoKeyCurveGetKey(&c, 3), 1.5f);
    EXPECT_EQ(QoKeyCurveGetKey(&c, 4), 0.0f);
    EXPECT_EQ(QoKeyCurveGetKey(&c, -2), 0.0f);
    // Values are extended in the same way: 0 - (4 - 0) = -4 and 6 + (6 - 4) = 8.
    EXPECT_EQ(QoKeyCurveGetValue(&c, -1), -4.0f);
    EXPECT_EQ(QoKeyCurveGetValue(&c, 2), 6.0f);
    EXPECT_EQ(QoKeyCurveGetValue(&c, 3), 8.0f);
    EXPECT_EQ(QoKeyCurveGetKey(nullptr, 0), 0.0f);
    EXPECT_EQ(QoKeyCurveGetValue(nullptr, 0), 0.0f);
}

TEST_F(QoKeyCurveTest, FreshCurveFollowsTime) {
    QoKeyCurve lin = Make(kQoKeyCurveLinear);
    QoKeyCurve smooth = Make(kQoKeyCurveSmooth);
    for (int i = 0; i <= 20; ++i) {
        const float x = static_cast<float>(i) * 0.5f;  // time 0..10
        const float t = x / 10.0f;
        EXPECT_FLOAT_EQ(QoKeyCurveEvaluate(&lin, x, 0), t);
        // The last argument trades speed for accuracy on smooth curves: with 0 the result is
        // within 0.02 of the line, with 12 within 1e-4. Linear curves need none.
        EXPECT_NEAR(QoKeyCurveEvaluate(&smooth, x, 0), t, 0.02f);
        EXPECT_NEAR(QoKeyCurveEvaluate(&smooth, x, 12), t, 1e-4f);
        // The scaled form multiplies by value range and value scale, 10 and 1 on a fresh curve.
        EXPECT_FLOAT_EQ(QoKeyCurveEvaluateScaled(&lin, x, 0), t * 10.0f);
    }
    // Times outside the range clamp to the ends.
    EXPECT_EQ(QoKeyCurveEvaluate(&lin, 25.0f, 0), 1.0f);
    EXPECT_EQ(QoKeyCurveEvaluate(&lin, -3.0f, 0), 0.0f);
    EXPECT_NEAR(QoKeyCurveEvaluate(&smooth, 25.0f, 8), 1.0f, 1e-3f);
}

TEST_F(QoKeyCurveTest, ScalesAndOffsetMapTime) {
    QoKeyCurve c = Make(kQoKeyCurveLinear, {{0.5f, 0.8f}});
    // Time is divided by timeRange * timeScale before the offset is subtracted, so the offset is a
    // fraction of the whole range and not a time.
    c.timeScale = 2.0f;  // time range 20
    c.timeOffset = 0.25f;
    c.valueScale = 0.5f;
    // x = 10: 10 / 20 - 0.25 = 0.25, halfway to the middle key.
    EXPECT_FLOAT_EQ(QoKeyCurveEvaluate(&c, 10.0f, 0), 0.4f);
    EXPECT_FLOAT_EQ(QoKeyCurveEvaluateScaled(&c, 10.0f, 0), 0.4f * 10.0f * 0.5f);
    // 15 / 20 - 0.25 = 0.5 lands exactly on the middle key.
    EXPECT_FLOAT_EQ(QoKeyCurveEvaluate(&c, 15.0f, 0), 0.8f);
}

TEST_F(QoKeyCurveTest, SmoothCurvePassesThroughItsKeys) {
    QoKeyCurve c = Make(kQoKeyCurveSmooth, {{0.3f, 0.9f}, {0.6f, 0.2f}, {0.8f, 0.5f}});
    for (int i = 0; i < c.count; ++i) {
        // Keys are fractions of the range, so key * 10 is the time that maps back to it.
        EXPECT_NEAR(QoKeyCurveEvaluate(&c, c.keys[i] * 10.0f, 24), c.values[i], 1e-4f) << i;
    }
    // Between keys it stays finite and near the polyline.
    for (int s = 0; s <= 100; ++s) {
        for (int it : {0, 1, 2, 5}) {
            const float v = QoKeyCurveEvaluate(&c, static_cast<float>(s) * 0.1f, it);
            EXPECT_TRUE(std::isfinite(v));
            // The key values lie between 0 and 1; the wider band leaves room for the overshoot a
            // smooth curve may have between keys, even at low iteration counts.
            EXPECT_GT(v, -0.5f);
            EXPECT_LT(v, 1.5f);
        }
    }
}

TEST_F(QoKeyCurveTest, BSplineAndUnknownTypesEvaluateToZero) {
    // Direct evaluation has no B-spline case and returns 0 even for a well-formed record. Such
    // curves are read through the sample table or by resampling, as later tests do.
    QoKeyCurve c = Make(kQoKeyCurveBSpline, {{0.5f, 0.5f}});
    EXPECT_EQ(QoKeyCurveEvaluate(&c, 5.0f, 0), 0.0f);
    c.type = 9;
    EXPECT_EQ(QoKeyCurveEvaluate(&c, 5.0f, 0), 0.0f);
}

TEST_F(QoKeyCurveTest, MalformedRecordsAreRefused) {
    const QoKeyCurve good = Make(kQoKeyCurveLinear, {{0.5f, 0.5f}});
    std::vector<QoKeyCurve> bad;
    // These five bad counts must stay first in the list, because the loop at the end of this test
    // takes entries 0 to 4 as the ones with a bad count. A count of 1 fits the array but leaves no
    // span to interpolate.
    for (int8_t count : {int8_t{0}, int8_t{1}, int8_t{9}, int8_t{100}, int8_t{-3}}) {
        QoKeyCurve c = good;
        c.count = count;
        bad.push_back(c);
    }
    QoKeyCurve equal = good;
    equal.keys[1] = 0.0f;  // equal keys: an empty span
    bad.push_back(equal);
    QoKeyCurve falling = good;
    // 2.0 lies above the end key 1.0, so the keys no longer rise.
    falling.keys[1] = 2.0f;
    bad.push_back(falling);
    QoKeyCurve nan = good;
    // Comparisons with NaN are false, so a check must accept keys proven to rise; one that looks
    // for falling keys would let this record through.
    nan.keys[1] = std::numeric_limits<float>::quiet_NaN();
    bad.push_back(nan);
    for (QoKeyCurve c : bad) {
        for (uint8_t type : {kQoKeyCurveLinear, kQoKeyCurveSmooth}) {
            c.type = type;
            EXPECT_EQ(QoKeyCurveEvaluate(&c, 0.0f, 0), 0.0f);
            // The good record would give 0.5 here and 1 at time 10, so these two calls are the
            // ones that show the refusal; time 0 gives 0 either way.
            EXPECT_EQ(QoKeyCurveEvaluate(&c, 5.0f, 0), 0.0f);
            EXPECT_EQ(QoKeyCurveEvaluate(&c, 10.0f, 0), 0.0f);
        }
    }
    EXPECT_EQ(QoKeyCurveEvaluate(nullptr, 5.0f, 0), 0.0f);
    EXPECT_EQ(QoKeyCurveEvaluateScaled(nullptr, 5.0f, 0), 0.0f);
    // Counts outside the arrays are refused by every operation that indexes.
    for (int i = 0; i < 5; ++i) {
        QoKeyCurve c = bad[i];
        EXPECT_EQ(QoKeyCurveInsert(&c, 0.25f, 0.0f), 0);
        EXPECT_EQ(QoKeyCurveRemove(&c, 1), 0);
        EXPECT_EQ(QoKeyCurveGetKey(&c, 1), 0.0f);
        // On a valid curve the index count is the extrapolated value after the last key; a bad
        // count must be caught before that is worked out.
        EXPECT_EQ(QoKeyCurveGetValue(&c, c.count), 0.0f);
        EXPECT_EQ(QoKeyCurveBuildSamples(&c, 10), 0);
    }
}

TEST_F(QoKeyCurveTest, SampleTableLookups) {
    EXPECT_EQ(QoKeyCurveSampleX(nullptr, 0.5f), 0.0f);  // no table yet
    EXPECT_EQ(QoKeyCurveSampleY(nullptr, 0.5f), 0.0f);
    const QoKeyCurve c = Make(kQoKeyCurveLinear, {{0.5f, 0.8f}});
    EXPECT_EQ(QoKeyCurveBuildSamples(nullptr, 10), 0);
    EXPECT_EQ(QoKeyCurveBuildSamples(&c, 0), 0);
    QoKeyCurve odd = c;
    // This type is not one the table builder knows, so the build must fail and leave the table as
    // it was.
    odd.type = 3;
    EXPECT_EQ(QoKeyCurveBuildSamples(&odd, 10), 0);
    EXPECT_EQ(QoKeyCurveSampleY(nullptr, 0.5f), 0.0f);  // refusals leave it empty

    ASSERT_EQ(QoKeyCurveBuildSamples(&c, 500), 1);  // capped at 100
    // A parameter of 1 gives trunc(100 + 0.5) = 100, one past the last entry, so the index has to
    // be clamped to 99.
    EXPECT_EQ(QoKeyCurveSampleX(&c, 1.0f), 1.0f);
    EXPECT_EQ(QoKeyCurveSampleY(&c, 1.0f), 1.0f);
    EXPECT_EQ(QoKeyCurveSampleX(&c, 0.0f), 0.0f);
    // Entry trunc(100 * 0.5 + 0.5) = 50, at x = 50 / 99.
    EXPECT_FLOAT_EQ(QoKeyCurveSampleX(&c, 0.5f), 50.0f / 99.0f);
    // x = 50/99 is just past the middle key, where the slope is (1 - 0.8) / 0.5 = 0.4.
    EXPECT_NEAR(QoKeyCurveSampleY(&c, 0.5f), 0.8f + 0.4f * (50.0f / 99.0f - 0.5f), 1e-5f);
    // Out-of-range parameters stay within the table.
    EXPECT_EQ(QoKeyCurveSampleX(&c, 7.0f), 1.0f);
    EXPECT_EQ(QoKeyCurveSampleX(&c, -3.0f), 0.0f);
    // NaN must be dealt with before it becomes an index; it reads the first entry.
    EXPECT_EQ(QoKeyCurveSampleX(&c, std::numeric_limits<float>::quiet_NaN()), 0.0f);

    // A later build replaces the table; a small one too.
    const QoKeyCurve s = Make(kQoKeyCurveSmooth);
    ASSERT_EQ(QoKeyCurveBuildSamples(&s, 3), 1);
    EXPECT_EQ(QoKeyCurveSampleX(&s, 1.0f), 1.0f);
    // trunc(3 * 0.4 + 0.5) = trunc(1.7) = 1; lookups pick one entry and do not blend neighbours.
    EXPECT_FLOAT_EQ(QoKeyCurveSampleX(&s, 0.4f), 0.5f);  // entry 1 of 3, at t = 0.5
    QoKeyCurveResetForTests();
    EXPECT_EQ(QoKeyCurveSampleY(nullptr, 1.0f), 0.0f);
}

TEST_F(QoKeyCurveTest, BSplineCurveSamplesThroughTheTable) {
    const QoKeyCurve c = Make(kQoKeyCurveBSpline, {{0.5f, 1.0f}});
    ASSERT_EQ(QoKeyCurveBuildSamples(&c, 3), 1);
    // Quadratic over three points: the middle sample is (P0 + 2 P1 + P2) / 4.
    EXPECT_EQ(QoKeyCurveSampleX(&c, 0.0f), 0.0f);
    EXPECT_EQ(QoKeyCurveSampleX(&c, 0.4f), 0.5f);
    // With values 0, 1, 1 this is (0 + 2 + 1) / 4 = 0.75, so the curve passes below its middle
    // control point.
    EXPECT_EQ(QoKeyCurveSampleY(&c, 0.4f), 0.75f);
    EXPECT_EQ(QoKeyCurveSampleY(&c, 1.0f), 1.0f);
}

TEST_F(QoKeyCurveTest, ResampleInterpolatesCapsAndScales) {
    const QoKeyCurve lin = Make(kQoKeyCurveLinear);
    std::vector<float> out(100, -1.0f);
    // The return value is 0 here and also for the null curve below, so it cannot be used to detect
    // failure.
    EXPECT_EQ(QoKeyCurveResample(&lin, out.data(), 100), 0);
    for (int i = 0; i < 100; ++i) {
        EXPECT_NEAR(out[i], static_cast<float>(i) / 99.0f * 10.0f, 1e-4f) << i;
    }
    // Values above 1 are capped at 1 before the range.
    QoKeyCurve high = Make(kQoKeyCurveLinear, {{0.5f, 2.0f}});
    high.valueRange = 4.0f;
    std::vector<float> capped(11);
    QoKeyCurveResample(&high, capped.data(), 11);
    // At t = 0.2 the line to (0.5, 2) has reached 0.8, which is under the cap and becomes 3.2.
    EXPECT_NEAR(capped[2], 0.8f * 4.0f, 1e-4f);
    EXPECT_EQ(capped[5], 4.0f);
    // Here the curve is at 1.6 on its way down from 2 to 1, so the cap still applies.
    EXPECT_EQ(capped[7], 4.0f);
    EXPECT_EQ(capped[10], 4.0f);
    // One value: the start of the curve, without dividing by zero.
    QoKeyCurve start = Make(kQoKeyCurveLinear);
    start.values[0] = 0.5f;
    float one = -1.0f;
    EXPECT_EQ(QoKeyCurveResample(&start, &one, 1), 0);
    // 0.5 times the value range of 10.
    EXPECT_EQ(one, 5.0f);
    // Nothing asked: nothing written. A curve that cannot be sampled: zeros.
    float untouched = -1.0f;
    EXPECT_EQ(QoKeyCurveResample(&lin, &untouched, 0), 0);
    EXPECT_EQ(untouched, -1.0f);
    std::vector<float> zeros(5, -1.0f);
    // The buffer starts at -1, so the zeros prove that it was written and not merely left alone.
    EXPECT_EQ(QoKeyCurveResample(nullptr, zeros.data(), 5), 0);
    for (float z : zeros) {
        EXPECT_EQ(z, 0.0f);
    }
}

TEST_F(QoKeyCurveTest, ResampleOfSmoothAndBSplineCurvesStaysFinite) {
    for (uint8_t type : {kQoKeyCurveSmooth, kQoKeyCurveBSpline}) {
        const QoKeyCurve c = Make(type, {{0.2f, 0.9f}, {0.4f, 0.1f}, {0.9f, 0.6f}});
        std::vector<float> out(100);
        QoKeyCurveResample(&c, out.data(), 100);
        for (float v : out) {
            EXPECT_TRUE(std::isfinite(v));
            // The upper limit is exact because of the cap at 1 before scaling; there is no
            // matching check at the bottom.
            EXPECT_LE(v, 10.0f);
        }
        EXPECT_NEAR(out[0], 0.0f, 1e-5f);
        EXPECT_NEAR(out[99], 10.0f, 1e-4f);
    }
}

QoVec V(float x, float y) { return {x, y, 0.0f}; }

void ExpectXY(const QoVec& v, float x, float y, float tol = 1e-6f) {
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
    // z is compared exactly: inputs are flat, so anything other than 0 would mean a stray term.
    EXPECT_EQ(v.z, 0.0f);
}

TEST(QoBSpline, BasisIsAPartitionOfUnity) {
    // n + k + 1 = 8 knots are needed. The end knots are repeated k = 3 times so that the curve
    // starts and ends on its outer control points.
    const int knots[] = {0, 0, 0, 1, 2, 3, 3, 3};  // n = 4, k = 3
    // The parameter stops short of 3: spans are half-open, so at the final knot every basis
    // function is 0 and the sum would fall to 0.
    for (float t : {0.0f, 0.3f, 1.0f, 1.7f, 2.9f}) {
        float sum = 0.0f;
        for (int i = 0; i <= 4; ++i) {
            const float b = QoBSplineBasis(i, 3, knots, t);
            EXPECT_GE(b, 0.0f);
            sum += b;
        }
        EXPECT_NEAR(sum, 1.0f, 1e-6f) << t;
    }
    EXPECT_EQ(QoBSplineBasis(0, 1, knots, 0.0f), 0.0f);  // empty span
    // Index 2 is the first span with any width, from 0 to 1.
    EXPECT_EQ(QoBSplineBasis(2, 1, knots, 0.0f), 1.0f);
    EXPECT_EQ(QoBSplineBasis(2, 1, knots, 1.0f), 0.0f);  // half-open
    EXPECT_EQ(QoBSplineBasis(2, 0, knots, 0.5f), 0.0f);
}

TEST(QoBSpline, SampleWritesPointsAndTheLastControlPoint) {
    const QoVec ctrl[3] = {V(0, 0), V(1, 2), V(2, 0)};
    QoVec out[4] = {V(9, 9), V(9, 9), V(9, 9), V(9, 9)};
    // The first argument is the index of the last control point, not their number, so 2 goes with
    // three points.
    QoBSplineSample(2, 3, ctrl, out, 3);
    ExpectXY(out[0], 0, 0);
    // (P0 + 2 P1 + P2) / 4 = ((0 + 2 + 2) / 4, 4 / 4) = (1, 1).
    ExpectXY(out[1], 1, 1);
    ExpectXY(out[2], 2, 0);
    // The fourth slot keeps its marker: exactly the requested number of points is written.
    ExpectXY(out[3], 9, 9);
    // A cubic over five points: knots 0 0 0 0 1 2 2 2 2, parameter 0..2.
    const QoVec five[5] = {V(0, 0), V(1, 1), V(2, 0), V(3, 1), V(4, 0)};
    QoVec many[9];
    QoBSplineSample(4, 4, five, many, 9);
    ExpectXY(many[0], 0, 0);
    // The last sample is the parameter's end, where the half-open basis gives nothing, so the
    // sampler has to supply the last control point itself.
    ExpectXY(many[8], 4, 0);
    for (int s = 1; s < 8; ++s) {
        EXPECT_GT(many[s].x, many[s - 1].x);
    }
    // Nothing for no samples or bad orders.
    QoVec none = V(9, 9);
    QoBSplineSample(2, 3, ctrl, &none, 0);
    QoBSplineSample(2, 0, ctrl, &none, 1);
    // A last index of 60 with order 10 would need 71 knots; the call must write nothing.
    QoBSplineSample(60, 10, ctrl, &none, 1);
    ExpectXY(none, 9, 9);
}

TEST(QoCurvePoint, SmoothAndLinearSegments) {
    const QoVec ctrl[4] = {V(0, 0), V(1, 3), V(2, 1), V(4, 2)};
    QoVec out;
    // Each control point starts its segment.
    for (int s = 0; s < 3; ++s) {
        QoCurvePointSmooth(3, static_cast<float>(s) / 3.0f, ctrl, &out);
        // s / 3 times 3 may round to just below s and fall in the previous segment; the segments
        // meet at the control point, so the tolerance absorbs it.
        ExpectXY(out, ctrl[s].x, ctrl[s].y, 1e-5f);
        QoCurvePointLinear(3, static_cast<float>(s) / 3.0f, ctrl, &out);
        ExpectXY(out, ctrl[s].x, ctrl[s].y, 1e-5f);
    }
    // 0.5 * 3 = 1.5, halfway from (1, 3) to (2, 1).
    QoCurvePointLinear(3, 0.5f, ctrl, &out);
    ExpectXY(out, 1.5f, 2.0f, 1e-5f);
    // Catmull-Rom halfway along the middle segment: the mean of the inner
    // points plus a sixteenth of (P1 + P2 - P0 - P3).
    QoCurvePointSmooth(3, 0.5f, ctrl, &out);
    // That is 1.5 - 1/16 = 1.4375 in x and 2 + 2/16 = 2.125 in y.
    ExpectXY(out, 1.5f + (1.0f + 2.0f - 0.0f - 4.0f) / 16.0f,
             2.0f + (3.0f + 1.0f - 0.0f - 2.0f) / 16.0f, 1e-5f);
    // t at or beyond 1 stays in the last segment; t = 1 ends on the last point.
    QoCurvePointSmooth(3, 1.0f, ctrl, &out);
    ExpectXY(out, 4, 2, 1e-5f);
    QoCurvePointLinear(3, 1.0f, ctrl, &out);
    ExpectXY(out, 4, 2, 1e-5f);
    // The output for NaN is not checked; the call must only pick a segment inside the array.
    QoCurvePointSmooth(3, std::numeric_limits<float>::quiet_NaN(), ctrl, &out);
    QoCurvePointSmooth(0, 0.5f, ctrl, &out);
    ExpectXY(out, 0, 0);
}

TEST(QoCurveSample, FirstAndLastSamples) {
    const QoVec ctrl[3] = {V(0, 1), V(1, 5), V(2, 3)};
    QoVec out[3] = {V(9, 9), V(9, 9), V(9, 9)};
    QoCurveSampleLinear(2, ctrl, out, 2);
    ExpectXY(out[0], 0, 1);
    // Samples are spread so that the last falls on the final control point, whatever the count.
    ExpectXY(out[1], 2, 3);
    ExpectXY(out[2], 9, 9);
    QoCurveSampleSmooth(2, ctrl, out, 3);
    ExpectXY(out[0], 0, 1, 1e-6f);
    // With three samples over two segments the middle one is at t = 0.5, exactly on the inner
    // control point.
    ExpectXY(out[1], 1, 5, 1e-5f);
    ExpectXY(out[2], 2, 3);
    QoVec only = V(9, 9);
    QoCurveSampleSmooth(2, ctrl, &only, 1);
    // A single sample gives the last point, whereas QoKeyCurveResample with one value gives the
    // start of its curve.
    ExpectXY(only, 2, 3);
    QoVec none = V(9, 9);
    QoCurveSampleLinear(2, ctrl, &none, 0);
    ExpectXY(none, 9, 9);
}

// Four points describe one segment here, and t runs from the second to the third; the outer two
// only shape the tangents.
TEST(VfxCurvePoint, CatmullRomThroughTheMiddlePoints) {
    // x evenly spaced: a straight line; y 0, 0, 1, 0: the cubic's own values;
    // z ends on the middle points.
    const QoVec ctrl[4] = {{0, 0, 5}, {1, 0, 7}, {2, 1, -3}, {3, 0, 4}};
    struct Case {
        float t, x, y, z;
    } const cases[] = {
        {0.0f, 1.0f, 0.0f, 7.0f},
        {0.5f, 1.5f, 0.5625f, 0.5f * (14.0f + 0.5f * -8.0f + 0.25f * (10.0f - 35.0f - 12.0f - 4.0f) +
                                      0.125f * (21.0f - 5.0f + 9.0f + 4.0f))},
        {1.0f, 2.0f, 1.0f, -3.0f},
    };
    // At t = 0.5 the mean of the inner points plus a sixteenth of (P1 + P2 - P0 - P3) gives y =
    // 0.5 + 1/16 = 0.5625 and z = 2 - 5/16 = 1.6875, which agrees with the written-out polynomial
    // in the table.
    for (const Case& c : cases) {
        QoVec out{};
        VfxCurvePoint(ctrl, c.t, &out);
        EXPECT_NEAR(out.x, c.x, 1e-5f) << c.t;
        EXPECT_NEAR(out.y, c.y, 1e-5f) << c.t;
        EXPECT_NEAR(out.z, c.z, 1e-5f) << c.t;
    }
}

}  // namespace
