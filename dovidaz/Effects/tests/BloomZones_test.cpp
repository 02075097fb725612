// Bloom zones: the file's versions and its refusals, the zones past the 32
// slots, the record's place in the buffer, and the sampling with its
// smoothing and the factor's overshoot.
#include "dovidaz/Effects/BloomZones.h"

#include "davade/qofile/qobinfile.h"
#include "davade/qofile/tests/qofile_fixture.h"
#include "davade/qomath/qotypes.h"
#include "dovidaz/Serialise/BinFileSlots.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

// Builds bloom zone files in memory and checks how they are read, placed in a buffer and sampled.
// The byte builder's calls are chained in file order: the header, the zones, then for version 5
// the tail. The fixture's Put writes the bytes under the test root, and BloomZones_Read or
// BloomZones_Load takes the path. The sampling tests use no file and fill the record directly,
// each sample starting from the values the last one left. The current record is global, so the
// state is reset around each test.
struct BloomZonesBytes {
    std::vector<uint8_t> out;
    // The bytes go out in the machine's own order, with no padding between values.
    BloomZonesBytes& Int(int32_t v) {
        const auto* b = reinterpret_cast<const uint8_t*>(&v);
        out.insert(out.end(), b, b + 4);
        return *this;
    }
    BloomZonesBytes& Float(float v) {
        const auto* b = reinterpret_cast<const uint8_t*>(&v);
        out.insert(out.end(), b, b + 4);
        return *this;
    }
    // Header: version, count, base threshold, factor, third value, and from
    // version 2 the six rates and limits.
    BloomZonesBytes& Head(int32_t version, int32_t count, float step = 0.5f) {
        Int(version).Int(count).Float(0.9f).Float(0.25f).Float(0.1f);
        // In version 2 the fourth of these is the overshoot step plus one, so 1.5 is read as 0.5;
        // versions 4 and 5 hold the step itself.
        if (version >= 2)
            Float(2.0f).Float(6.0f).Float(0.3f).Float(step).Float(1.5f).Float(0.05f);
        return *this;
    }
    BloomZonesBytes& Zone(float x, float factor) {
        // Eight floats, 32 bytes a zone. The first is the centre's x and the fifth the factor, the
        // two values the tests vary.
        return Float(x).Float(0).Float(0).Float(0.5f).Float(factor).Float(0.2f).Float(2).Float(4);
    }
    // The rest of the base group (version 5).
    BloomZonesBytes& Tail(float startAngle) {
        // Fourteen values of 4 bytes. The tests check the first, startAngle, and the last,
        // sourceFalloffPower, so a reader that slips by one value is noticed.
        Float(startAngle).Float(0.1f).Float(170).Float(0.9f).Float(3).Int(1);
        return Float(0).Float(1).Float(0).Float(2).Float(0.8f).Float(90).Float(0.1f).Float(2);
    }
};

struct BloomZonesTest : FileLayerTest {
    void SetUp() override {
        FileLayerTest::SetUp();
        BinFileResetForTests();
        BinFileSourceResetForTests();
        BloomZonesResetForTests();
    }
    void TearDown() override {
        BloomZonesResetForTests();
        BinFileResetForTests();
        BinFileSourceResetForTests();
        FileLayerTest::TearDown();
    }
    std::string Put(const BloomZonesBytes& b, const char* name = "a.bur") {
        // The temporary stream closes the file at the end of the statement, so the path returned
        // names a complete file. A later Put with the same name replaces it.
        std::ofstream(root + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(b.out.data()), std::streamsize(b.out.size()));
        return root + name;
    }
};

TEST_F(BloomZonesTest, TheFileVersionsAndTheirRefusals) {
    BLOOM_ZONES defaults;
    BloomZones_Init(&defaults);
    struct Case {
        const char* what;
        BloomZonesBytes bytes;
        int32_t result;
        float step;  // the overshoot step afterwards
        int32_t zones;
    };
    BloomZonesBytes v1, v2, v5, v6, cut, cutZones, negative, zero;
    v1.Head(1, 1).Zone(3, 1.0f);
    v2.Head(2, 0, 1.5f);
    v5.Head(5, 2).Zone(1, 1.0f).Zone(2, 1.2f).Tail(10);
    v6.Head(6, 0);
    cut.Head(5, 1).Zone(1, 1.0f).Float(10);  // the tail ends after one value
    cutZones.Head(4, 3).Zone(1, 1.0f);
    negative.Head(4, -5);
    zero.Int(0).Int(0);
    Case cases[] = {
        {"version 1 keeps the default rates", v1, 1, 0.5f, 1},
        {"version 2 stores step + 1", v2, 1, 0.5f, 0},
        {"version 5", v5, 1, 0.5f, 2},
        {"version 6 is refused", v6, 0, 0.5f, 0},
        {"version 0 is refused", zero, 0, 0.5f, 0},
        {"a file cut in its tail", cut, 0, 0.5f, 0},
        {"a file cut in its zones", cutZones, 0, 0.5f, 0},
        {"a negative count reads as none", negative, 1, 0.5f, 0},
    };
    // Each case starts from a freshly initialised record, so a value kept from the defaults can be
    // told from one read.
    for (const Case& c : cases) {
        BLOOM_ZONES r;
        BloomZones_Init(&r);
        EXPECT_EQ(BloomZones_Read(Put(c.bytes).c_str(), &r), c.result) << c.what;
        EXPECT_FLOAT_EQ(r.overshootStep, c.step) << c.what;
        EXPECT_EQ(r.zoneCount, c.zones) << c.what;
        if (!c.result) {
            // Compared byte for byte, padding included. The file cut in its zones holds one whole
            // zone before it ends, and even that must not show in the record.
            EXPECT_EQ(std::memcmp(&r, &defaults, sizeof r), 0) << c.what << ": defaults kept";
            continue;
        }
        EXPECT_FLOAT_EQ(r.base.threshold, 0.9f) << c.what;
        EXPECT_EQ(r.firstSample, 1);
        // With firstSample set, the next sample jumps straight to its target instead of moving
        // toward it.
        EXPECT_EQ(r.minusOne, -1);
    }
    BLOOM_ZONES r;
    BloomZones_Init(&r);
    ASSERT_EQ(BloomZones_Read(Put(v1).c_str(), &r), 1);
    EXPECT_FLOAT_EQ(r.maxChangePerSecond, 1.0f);
    EXPECT_FLOAT_EQ(r.overshootUpper, 1.9f);
    EXPECT_FLOAT_EQ(r.zones[0].centre[0], 3.0f);
    EXPECT_FLOAT_EQ(r.base.fragmentGlow, 4.0f) << "version 1 has no tail";
    BloomZones_Init(&r);
    ASSERT_EQ(BloomZones_Read(Put(v5).c_str(), &r), 1);
    EXPECT_FLOAT_EQ(r.maxChangePerSecond, 2.0f);
    EXPECT_FLOAT_EQ(r.overshootLower, 0.05f);
    EXPECT_FLOAT_EQ(r.zones[1].factor, 1.2f);
    EXPECT_FLOAT_EQ(r.base.startAngle, 10.0f);
    EXPECT_EQ(r.base.sourceAvailable, 1);
    EXPECT_FLOAT_EQ(r.base.sourceDirection[1], 1.0f);
    EXPECT_FLOAT_EQ(r.base.sourceFalloffPower, 2.0f);
    EXPECT_EQ(BloomZones_Read(Put(v5).c_str(), nullptr), 0);
    EXPECT_EQ(BloomZones_Read((root + "none.bur").c_str(), &r), 0);
}

// A file of 40 zones fills the 32 slots; the eight left over are passed over,
// so the base values after them are read from their own place.
TEST_F(BloomZonesTest, ZonesBeyondTheSlotsArePassedOver) {
    BloomZonesBytes b;
    // The eight extra zones take 8 x 32 = 256 bytes. If they were not skipped, startAngle would be
    // the x of zone 32, which is 32 and not 33.
    b.Head(5, 40);
    for (int i = 0; i < 40; ++i)
        b.Zone(float(i), 1.0f);
    b.Tail(33.0f);
    BLOOM_ZONES r;
    BloomZones_Init(&r);
    ASSERT_EQ(BloomZones_Read(Put(b).c_str(), &r), 1);
    EXPECT_EQ(r.zoneCount, 32);
    EXPECT_FLOAT_EQ(r.zones[31].centre[0], 31.0f);
    EXPECT_FLOAT_EQ(r.base.startAngle, 33.0f);
    EXPECT_FLOAT_EQ(r.base.endAngle, 170.0f);
    EXPECT_FLOAT_EQ(r.base.sourceFalloffPower, 2.0f);
}

TEST_F(BloomZonesTest, TheLoadPlacesTheRecordAndMakesItCurrent) {
    BloomZonesBytes b;
    b.Head(5, 1).Zone(0, 1.4f).Tail(0);
    const std::string file = Put(b);
    // The 16 spare bytes cover the shift: start is at most 4 past the base and the record 3
    // further, so at most 7 are used.
    std::vector<uint8_t> buffer(sizeof(BLOOM_ZONES) + 16);
    const uintptr_t base = reinterpret_cast<uintptr_t>(buffer.data());
    const uintptr_t start = ((base + 3) & ~uintptr_t(3)) + 1;  // one past a 4-byte boundary
    uintptr_t cursor = start;
    const uintptr_t end = base + buffer.size();
    // From start the record needs 3 bytes to reach the boundary and then its full size. This limit
    // is one byte short, so nothing is placed and the cursor stays.
    EXPECT_EQ(BloomZones_Load(file.c_str(), &cursor, start + 3 + sizeof(BLOOM_ZONES) - 1), nullptr)
        << "does not fit";
    EXPECT_EQ(cursor, start);
    BLOOM_ZONES* r = BloomZones_Load(file.c_str(), &cursor, end);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(r), start + 3);
    EXPECT_EQ(cursor, start + 3 + sizeof(BLOOM_ZONES));
    EXPECT_EQ(r->read, 1);
    EXPECT_EQ(BloomZones_Current(), r);
    // The sample without a record takes the current one.
    const QoVec at = {0, 0, 0};
    float threshold, factor, third;
    // The point is the zone's centre and this is the first sample, so the factor is the zone's 1.4
    // at once, not the base's 0.25.
    BloomZones_Sample(nullptr, &threshold, &factor, &third, &at, 0.1f);
    EXPECT_FLOAT_EQ(factor, 1.4f);
    // A missing file still gives a record, unread, with its defaults.
    cursor = start;
    r = BloomZones_Load((root + "missing.bur").c_str(), &cursor, end);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->read, 0);
    EXPECT_EQ(r->zoneCount, 0);
    EXPECT_FLOAT_EQ(r->base.fragmentGlow, 4.0f);
    BloomZones_SetCurrent(nullptr);
    BloomZones_Sample(nullptr, &threshold, &factor, &third, &at, 0.1f);
    EXPECT_EQ(threshold + factor + third, 0.0f) << "no record at all";
    PostEffectBloomGroup group;
    BloomZones_Apply(nullptr, &group, &at, 0.1f);
    EXPECT_EQ(group.flag, 0);
}

TEST_F(BloomZonesTest, SamplesBlendTowardTheBaseAndFollowSmoothly) {
    BLOOM_ZONES r;
    BloomZones_Init(&r);
    r.base.threshold = 0.9f;
    r.base.factor = 0.2f;
    r.base.third = 0.0f;
    // Inner radius 2 and falloff 4: at x = 4 the blend is (4 - 2) / 4 = 0.5, so the threshold is
    // halfway from 0.5 to 0.9, which is 0.7.
    r.zones[0] = {1, {0, 0, 0}, 0.5f, 0.3f, 1.0f, 2.0f, 4.0f};
    r.zoneCount = 1;
    struct Case {
        float x;
        float threshold, factor, third;
    } cases[] = {
        {1.0f, 0.5f, 0.3f, 1.0f},     // inside the inner radius
        {4.0f, 0.7f, 0.25f, 0.5f},    // half way through the falloff
        {6.0f, 0.9f, 0.2f, 0.0f},     // at inner + falloff: outside
        {-100.0f, 0.9f, 0.2f, 0.0f},  // far away
    };
    for (const Case& c : cases) {
        // Set again for each case; otherwise the smoothing would limit the step from the previous
        // case's values.
        r.firstSample = 1;
        const QoVec at = {c.x, 0, 0};
        PostEffectBloomGroup g;
        BloomZones_Apply(&r, &g, &at, 0.1f);
        EXPECT_FLOAT_EQ(g.threshold, c.threshold) << c.x;
        EXPECT_FLOAT_EQ(g.factor, c.factor) << c.x;
        EXPECT_FLOAT_EQ(g.third, c.third) << c.x;
        EXPECT_FLOAT_EQ(g.endAngle, 180.0f) << "the rest is the base group";
        EXPECT_EQ(r.firstSample, 0);
    }
    // After the jump, values move at most 1.0 x dt (the factor's change of
    // 0.1 stays below the overshoot margin).
    const QoVec inside = {0, 0, 0};
    float threshold, factor, third;
    // The last case left 0.9, 0.2 and 0.0, and one step may cover 1.0 x 0.1 = 0.1. The threshold
    // gets to 0.8 on its way to 0.5, the factor just reaches 0.3, and the third value gets to 0.1
    // of 1.0.
    BloomZones_Sample(&r, &threshold, &factor, &third, &inside, 0.1f);
    EXPECT_FLOAT_EQ(threshold, 0.8f);
    EXPECT_FLOAT_EQ(factor, 0.3f);
    EXPECT_FLOAT_EQ(third, 0.1f);
    EXPECT_EQ(r.risingOvershoot + r.fallingOvershoot, 0);
}

// With factor 1.0 and a new target of 1.6, the factor rises toward 1.9 at up
// to 4.0 a second and then comes back to 1.6 at 1.0 a second.
TEST_F(BloomZonesTest, ALargeRiseOvershootsAndComesBack) {
    BLOOM_ZONES r;
    BloomZones_Init(&r);
    r.base.factor = 1.0f;
    const QoVec outside = {100, 0, 0}, inside = {0, 0, 0};
    float threshold, factor, third;
    // Uses up the first-sample jump at the base factor; without it the next sample would land on
    // 1.6 directly and no overshoot would be seen.
    BloomZones_Sample(&r, &threshold, &factor, &third, &outside, 0.1f);
    ASSERT_FLOAT_EQ(factor, 1.0f);
    r.zones[0] = {1, {0, 0, 0}, 0.0f, 1.6f, 0.0f, 5.0f, 1.0f};
    std::vector<float> seen;
    std::vector<int32_t> finished;
    for (int i = 0; i < 12; ++i) {
        BloomZones_Sample(&r, &threshold, &factor, &third, &inside, 0.1f);
        seen.push_back(factor);
        finished.push_back(r.overshootFinished);
    }
    // Each step is up to 4.0 x 0.1 = 0.4: 1.0, 1.4, 1.8, and then 2.2 is held at 1.9.
    EXPECT_FLOAT_EQ(seen[0], 1.4f);
    EXPECT_FLOAT_EQ(seen[1], 1.8f);
    EXPECT_FLOAT_EQ(seen[2], 1.9f) << "at the upper limit";
    EXPECT_EQ(finished[1], 0);
    EXPECT_EQ(finished[2], 1);
    // The way back subtracts 0.1 over and over, so rounding adds up and a small tolerance is used.
    EXPECT_NEAR(seen[3], 1.8f, 1e-5f) << "back at 1.0 a second";
    EXPECT_NEAR(seen[4], 1.7f, 1e-5f);
    EXPECT_NEAR(seen[5], 1.6f, 1e-5f);
    EXPECT_FLOAT_EQ(seen[11], 1.6f);
    // The finished mark is set at the peak and gone again by the last sample, when the factor has
    // settled at 1.6.
    EXPECT_EQ(r.overshootFinished, 0);
    EXPECT_EQ(r.risingOvershoot, 0);
}

}  // namespace
