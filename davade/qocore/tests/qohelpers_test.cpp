#include "davade/qocore/qohelpers.h"

#include "davade/qomath/qorand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <random>
#include <vector>

namespace {

// Angles whose hue position (angle * 6 / 6.283158 in floats) is exact, so
// that the sector and the fraction are known: 0.75, 1.5, 2.5, 3.75, 4.25,
// 5.75, 6.25 and 13.5 sectors.
TEST(QoHue, SectorsAndFractions) {
    struct Case {
        float angle;
        uint32_t colour;
    };
    const Case cases[] = {
        {0.0f, 0xFF0000FFu},          // blue
        {0.785394728f, 0xFF00C0FFu},  // sector 0, c = 192: green rises
        {1.57078946f, 0xFF00FF7Fu},   // sector 1, c = 128: blue falls
        {2.61798239f, 0xFF80FF00u},   // sector 2: red rises
        {3.92697358f, 0xFFFF3F00u},   // sector 3, c = 192: green falls
        {4.45057011f, 0xFFFF0040u},   // sector 4, c = 64: blue rises
        {6.02135944f, 0xFF3F00FFu},   // sector 5, c = 192: red falls
        {kQoHueTurn, 0xFF0000FFu},    // one whole turn: blue again
        {6.54495621f, 0xFF0040FFu},   // past a turn: sector 6 is sector 0
        {14.137105f, 0xFF00FF7Fu},    // 13.5: sector 1
        // Negative angles: their positive remainder of a turn.
        {-3.66517544f, 0xFF80FF00u},
        {-0.261798382f, 0xFF3F00FFu},
        {-8.11574554f, 0xFFFF0040u},
        // Angles that are not finite, or whose position is not, count as 0.
        {std::numeric_limits<float>::quiet_NaN(), 0xFF0000FFu},
        {std::numeric_limits<float>::infinity(), 0xFF0000FFu},
        {-std::numeric_limits<float>::infinity(), 0xFF0000FFu},
        {3.0e38f, 0xFF0000FFu},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HueLightnessToColour(c.angle, 0.5f, 0), c.colour) << c.angle;
        EXPECT_EQ(HueToColour(c.angle), c.colour) << c.angle;
    }
    // Far past a turn the fraction is gone: one of the six pure colours.
    const uint32_t pure[] = {0xFF0000FFu, 0xFF00FFFFu, 0xFF00FF00u,
                             0xFFFFFF00u, 0xFFFF0000u, 0xFFFF00FFu};
    for (float angle : {1.0e9f, 1.0e30f})
        EXPECT_NE(std::find(std::begin(pure), std::end(pure), HueToColour(angle)), std::end(pure))
            << angle;
    // A large negative angle is its remainder of a turn, which need not be a
    // whole sector.
    EXPECT_EQ(HueToColour(-1.0e30f), HueToColour(std::fmod(-1.0e30f, kQoHueTurn) + kQoHueTurn));
}

TEST(QoHue, OffsetThenLightness) {
    const float green = 1.57078946f;  // (B2, B1, B0) = (0, 255, 127)
    struct Case {
        float lightness;
        int32_t offset;
        uint32_t colour;
    };
    const Case cases[] = {
        {0.25f, 0, 0xFF008040u},  // toward black: trunc(b / 2 + 0.5)
        {0.75f, 0, 0xFF80FFBFu},  // toward white: b + trunc((255 - b) / 2 + 0.5)
        {0.5f, 100, 0xFF64FFE3u},
        {0.5f, -200, 0xFF003700u},
        {0.25f, 100, 0xFF328072u},  // the offset first, then the lightness
        {0.5f, std::numeric_limits<int32_t>::max(), 0xFFFFFFFFu},
        {0.5f, std::numeric_limits<int32_t>::min(), 0xFF000000u},
        {-1.0f, 0, 0xFF000000u},  // outside 0..1: the nearer end
        {2.0f, 0, 0xFFFFFFFFu},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HueLightnessToColour(green, c.lightness, c.offset), c.colour)
            << c.lightness << " " << c.offset;
    // Lightness 0 is black and 1 white for any hue and offset.
    for (float angle : {0.0f, 0.5f, 2.0f, 3.3f, 5.9f, -1.0f})
        for (int32_t offset : {0, 60, -60}) {
            EXPECT_EQ(HueLightnessToColour(angle, 0.0f, offset), 0xFF000000u) << angle;
            EXPECT_EQ(HueLightnessToColour(angle, 1.0f, offset), 0xFFFFFFFFu) << angle;
        }
}

TEST(QoHue, RandomHuesFollowTheFifteenBitGenerator) {
    QoRandResetForTests();
    const int32_t first = QoRand15(), second = QoRand15();
    QoRandResetForTests();
    EXPECT_EQ(RandomHueColour(), HueToColour(float(first) / 32767.0f * kQoHueTurn));
    EXPECT_EQ(RandomHueColour(), HueToColour(float(second) / 32767.0f * kQoHueTurn));
    // The largest draw is one whole turn: blue, as 0 is.
    EXPECT_EQ(HueToColour(float(kQoRand15Max) / 32767.0f * kQoHueTurn), 0xFF0000FFu);
    QoRandResetForTests();
}

TEST(QoSceneFreeIfSet, NullDoesNothing) { QoSceneFreeIfSet(nullptr); }

// A record with fields of 2, 4, 8 and 3 bytes and a byte field.
struct HelpersSwapRecord {
    uint16_t shorts[3];  // 0
    uint16_t pad0;       // 6
    uint32_t words[2];   // 8
    uint64_t wide;       // 16
    uint8_t triples[6];  // 24: two 3-byte elements
    uint8_t bytes[2];    // 30
};
static_assert(sizeof(HelpersSwapRecord) == 32);

HelpersSwapRecord HelpersSwapSample() {
    HelpersSwapRecord r;
    r.shorts[0] = 0x0102;
    r.shorts[1] = 0x0304;
    r.shorts[2] = 0x0506;
    r.pad0 = 0xAABB;
    r.words[0] = 0x11223344u;
    r.words[1] = 0x55667788u;
    r.wide = 0x0102030405060708ull;
    const uint8_t triples[6] = {1, 2, 3, 4, 5, 6};
    std::memcpy(r.triples, triples, 6);
    r.bytes[0] = 0x7E;
    r.bytes[1] = 0x7F;
    return r;
}

TEST(QoSwapFieldBytes, EachElementOfEachFieldIsReversed) {
    const QoFieldSwap table[] = {
        {0, 2, 3},
        {8, 4, 2},
        {16, 8, 1},
        {24, 3, 2},
        // Passed over: no elements, single bytes, no size.
        {6, 2, 0},
        {6, 2, -3},
        {30, 1, 2},
        {30, 0, 2},
    };
    HelpersSwapRecord r = HelpersSwapSample();
    QoSwapFieldBytes(&r, table, int32_t(std::size(table)));
    EXPECT_EQ(r.shorts[0], 0x0201);
    EXPECT_EQ(r.shorts[1], 0x0403);
    EXPECT_EQ(r.shorts[2], 0x0605);
    EXPECT_EQ(r.pad0, 0xAABB);
    EXPECT_EQ(r.words[0], 0x44332211u);
    EXPECT_EQ(r.words[1], 0x88776655u);
    EXPECT_EQ(r.wide, 0x0807060504030201ull);
    const uint8_t triples[6] = {3, 2, 1, 6, 5, 4};
    EXPECT_EQ(std::memcmp(r.triples, triples, 6), 0);
    EXPECT_EQ(r.bytes[0], 0x7E);
    EXPECT_EQ(r.bytes[1], 0x7F);

    // Twice is the record as it was.
    QoSwapFieldBytes(&r, table, int32_t(std::size(table)));
    const HelpersSwapRecord sample = HelpersSwapSample();
    EXPECT_EQ(std::memcmp(&r, &sample, sizeof r), 0);

    // Nothing for a null table or record, or a length below 1.
    QoSwapFieldBytes(&r, nullptr, 3);
    QoSwapFieldBytes(nullptr, table, 3);
    QoSwapFieldBytes(&r, table, 0);
    QoSwapFieldBytes(&r, table, -1);
    EXPECT_EQ(std::memcmp(&r, &sample, sizeof r), 0);
}

// The pairs sorted by key, largest first, with each run of equal keys put in
// value order, so that two sorts compare whatever order they left inside a
// run.
std::vector<QoKeyValuePair> HelpersPairsCanonical(std::vector<QoKeyValuePair> pairs) {
    std::sort(pairs.begin(), pairs.end(), [](const QoKeyValuePair& a, const QoKeyValuePair& b) {
        return a.key != b.key ? a.key > b.key : a.value < b.value;
    });
    return pairs;
}

bool HelpersPairsDescending(const std::vector<QoKeyValuePair>& pairs) {
    for (size_t i = 1; i < pairs.size(); ++i)
        if (pairs[i - 1].key < pairs[i].key)
            return false;
    return true;
}

TEST(QoSortPairsDesc, MatchesTheReferenceOrder) {
    std::mt19937 random(7);
    auto keys = [&](size_t n, uint32_t distinct) {
        std::vector<QoKeyValuePair> v(n);
        for (size_t i = 0; i < n; ++i)
            v[i] = {distinct ? uint32_t(random() % distinct) : uint32_t(random()), uint32_t(i)};
        return v;
    };
    std::vector<std::vector<QoKeyValuePair>> inputs = {
        {},
        {{5, 0}},
        {{1, 0}, {2, 1}},
        {{2, 0}, {1, 1}},
        {{0x80000000u, 0}, {1, 1}, {0xFFFFFFFFu, 2}, {0x7FFFFFFFu, 3}},  // keys taken unsigned
        {{3, 0}, {3, 1}, {3, 2}, {3, 3}, {3, 4}},
        keys(1000, 0),
        keys(1000, 16),
        keys(1000, 2),
        keys(7, 3),
    };
    std::vector<QoKeyValuePair> ascending(500), descending(500), organ(501);
    for (uint32_t i = 0; i < 500; ++i) {
        ascending[i] = {i, i};
        descending[i] = {500 - i, i};
    }
    for (uint32_t i = 0; i <= 500; ++i)
        organ[i] = {i < 250 ? i : 500 - i, i};
    inputs.push_back(ascending);
    inputs.push_back(descending);
    inputs.push_back(organ);

    for (size_t n = 0; n < inputs.size(); ++n) {
        std::vector<QoKeyValuePair> v = inputs[n];
        QoSortPairsDesc(v.data(), 0, int32_t(v.size()) - 1);
        EXPECT_TRUE(HelpersPairsDescending(v)) << "input " << n;
        const std::vector<QoKeyValuePair> got = HelpersPairsCanonical(v),
                                          want = HelpersPairsCanonical(inputs[n]);
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].key, want[i].key) << "input " << n << " at " << i;
            EXPECT_EQ(got[i].value, want[i].value) << "input " << n << " at " << i;
        }
    }
}

TEST(QoSortPairsDesc, OnlyTheRangeIsSorted) {
    std::vector<QoKeyValuePair> v = {{1, 0}, {2, 1}, {3, 2}, {4, 3}, {5, 4}, {6, 5}};
    QoSortPairsDesc(v.data(), 1, 4);
    const uint32_t keys[] = {1, 5, 4, 3, 2, 6};
    for (size_t i = 0; i < v.size(); ++i)
        EXPECT_EQ(v[i].key, keys[i]) << i;
    QoSortPairsDesc(v.data(), 3, 3);  // one pair
    QoSortPairsDesc(v.data(), 4, 2);  // an empty range
    QoSortPairsDesc(nullptr, 0, 5);
    for (size_t i = 0; i < v.size(); ++i)
        EXPECT_EQ(v[i].key, keys[i]) << i;
}

TEST(QoSortPairsDesc, LongRunsOfEqualOrSortedKeysStayShallow) {
    // A million pairs: a left-first recursion on such runs would go a
    // million calls deep.
    const int32_t n = 1 << 20;
    std::vector<QoKeyValuePair> v(size_t(n), QoKeyValuePair{9, 0});
    QoSortPairsDesc(v.data(), 0, n - 1);
    EXPECT_TRUE(HelpersPairsDescending(v));
    for (int32_t i = 0; i < n; ++i)
        v[size_t(i)] = {uint32_t(i), uint32_t(i)};
    QoSortPairsDesc(v.data(), 0, n - 1);
    EXPECT_TRUE(HelpersPairsDescending(v));
    EXPECT_EQ(v.front().key, uint32_t(n - 1));
    EXPECT_EQ(v.back().key, 0u);
}

}  // namespace
