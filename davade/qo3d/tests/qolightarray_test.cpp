// Light records built, copied and destroyed, and tracked light arrays.
#include "davade/qo3d/qolightarray.h"

#include "davade/qo3d/tests/counting_record.h"

#include <gtest/gtest.h>

namespace {

// The arrays in these tests are locals, while the tracked list is global and holds pointers to
// them, so each test starts with an empty list and zeroed counters. That is what lets the tests
// expect exact counts.
struct LightArrayTest : ::testing::Test {
    void SetUp() override {
        QoTrackedArraysResetForTests();
        counting_record::Reset();
    }
    // An ASSERT that fails returns before the release calls, which would leave the list pointing
    // at locals that no longer exist.
    void TearDown() override { QoTrackedArraysResetForTests(); }
};

TEST(LightRecord, ConstructionCopyAndAssignment) {
    QoLight light;
    EXPECT_EQ(light.channels.values.allocator, &g_qoDefaultAllocator);
    EXPECT_EQ(light.channels.values.data, nullptr);
    EXPECT_EQ(light.channels.values.count, 0u);
    EXPECT_EQ(light.channels.values.capacity, 0u);
    EXPECT_EQ(light.enabled, 1);
    EXPECT_EQ(light.direction.z, 1.0f);
    EXPECT_EQ(light.upAxis.y, 1.0f);
    EXPECT_EQ(light.spotAspect, 1.0f);
    EXPECT_EQ(light.intensity, 0.0f);

    light.lightType = kQoLightSpot;
    light.position = {1, 2, 3};
    light.diffuse[2] = 0.5f;
    light.intensity = 2.0f;
    light.lightingKind = 1;
    light.castsShadows = 1;
    // Nonzero, so that the 0 expected in the copy shows the bits were not carried over.
    light.viewBits = 6;
    ASSERT_TRUE(light.channels.values.Resize(2, 2));
    light.channels.values[1] = 4.0f;

    // A copy has both groups, its own channel data and no list membership.
    QoLight copy = light;
    EXPECT_EQ(copy.lightType, kQoLightSpot);
    EXPECT_EQ(copy.position.y, 2.0f);
    EXPECT_EQ(copy.diffuse[2], 0.5f);
    EXPECT_EQ(copy.value(), 2.0f);
    EXPECT_EQ(copy.lightingKind, 1);
    EXPECT_EQ(copy.castsShadows, 1);
    EXPECT_EQ(copy.viewBits, 0u);
    ASSERT_EQ(copy.channels.values.Count(), 2u);
    // The two lights must not share a block, since each gives its channel data back when
    // destroyed.
    EXPECT_NE(copy.channels.values.data, light.channels.values.data);
    EXPECT_EQ(copy.channels.values[1], 4.0f);

    // Assignment takes both groups and keeps the lists the light is in.
    QoLight other;
    // Differs from the 6 in the source, so a result of 1 means the bits were neither copied nor
    // cleared.
    other.viewBits = 1;
    other = light;
    EXPECT_EQ(other.viewBits, 1u);
    EXPECT_EQ(other.intensity, 2.0f);
    EXPECT_EQ(other.channels.values.Count(), 2u);
    // Source and destination are now one object. An assignment that dropped its old channels
    // before reading the source would lose the 4.0 checked below.
    const QoLight& same = other;
    other = same;  // itself: nothing changes
    EXPECT_EQ(other.channels.values[1], 4.0f);
}

TEST(LightRecord, CopyFromTakesTheChosenGroups) {
    QoLight from;
    from.position = {5, 0, 0};
    from.intensity = 3.0f;
    from.lightingKind = 1;
    ASSERT_TRUE(from.channels.values.Resize(1, 1));
    from.channels.values[0] = 9.0f;
    struct Case {
        int32_t main, rest;
    };
    // The first flag brings position and intensity, the second lightingKind and the channel
    // values. With both at 0 the target keeps its defaults.
    for (Case c : {Case{1, 0}, Case{0, 1}, Case{0, 0}}) {
        // Labels a failure 10 for main alone, 1 for rest alone and 0 for neither.
        SCOPED_TRACE(c.main * 10 + c.rest);
        QoLight to;
        to.CopyFrom(&from, c.main, c.rest);
        EXPECT_EQ(to.position.x, c.main ? 5.0f : 0.0f);
        EXPECT_EQ(to.intensity, c.main ? 3.0f : 0.0f);
        EXPECT_EQ(to.lightingKind, c.rest ? 1 : 0);
        EXPECT_EQ(to.channels.values.Count(), c.rest ? 1u : 0u);
        // A null source changes nothing even with both flags set, so the intensity stays at 3 or 0
        // from the call before.
        to.CopyFrom(nullptr, 1, 1);
        EXPECT_EQ(to.intensity, c.main ? 3.0f : 0.0f);
    }
}

TEST_F(LightArrayTest, InitLinksAtTheHeadAndSizesTheArray) {
    QoTrackedArray a, b;
    ASSERT_TRUE(QoTrackedArrayInit(&a, &counting_record::kRecord));
    EXPECT_EQ(a.lights.allocator, &counting_record::kRecord);
    EXPECT_EQ(a.lights.Count(), 0u);
    // The unsized init reserves room for ten lights but builds none; the sized one below gets
    // exactly the three it asks for.
    EXPECT_EQ(a.lights.capacity, 10u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a.lights.data) % 16, 0u);
    ASSERT_TRUE(QoTrackedArrayInitSized(&b, &counting_record::kRecord, 3));
    // b was set up last, so it is the head and a has moved to the tail.
    EXPECT_EQ(QoTrackedArrays.head, &b);
    EXPECT_EQ(QoTrackedArrays.tail, &a);
    EXPECT_EQ(QoTrackedArrays.count, 2);
    ASSERT_EQ(b.lights.Count(), 3u);
    EXPECT_EQ(b.lights.capacity, 3u);
    EXPECT_EQ(b.lights[2].enabled, 1);  // built with the defaults
    EXPECT_EQ(b.lights[2].spotAspect, 1.0f);

    // Growing moves the lights with their channel values.
    ASSERT_TRUE(b.lights[1].channels.values.Resize(1, 1));
    b.lights[1].channels.values[0] = 7.0f;
    b.lights[1].intensity = 2.0f;
    // Five lights exceed the capacity of 3, so the block has to be replaced. Lights 0 to 2 are
    // carried over, and 3 and 4 are built with defaults.
    ASSERT_TRUE(b.lights.Resize(5, 8));
    EXPECT_EQ(b.lights[1].intensity, 2.0f);
    EXPECT_EQ(b.lights[1].channels.values[0], 7.0f);
    EXPECT_EQ(b.lights[4].enabled, 1);

    // Setting a tracked record up again does not link it twice.
    QoTrackedArrayClear(&a);
    ASSERT_TRUE(QoTrackedArrayInit(&a, &counting_record::kRecord));
    EXPECT_EQ(QoTrackedArrays.count, 2);

    // b is the head, so releasing it must both free its lights and move the head on to a.
    QoTrackedArrayRelease(&b, &counting_record::kRecord);
    EXPECT_EQ(b.lights.data, nullptr);
    EXPECT_EQ(b.lights.count, 0u);
    EXPECT_EQ(b.lights.capacity, 0u);
    EXPECT_EQ(QoTrackedArrays.count, 1);
    EXPECT_EQ(QoTrackedArrays.head, &a);
    QoTrackedArrayRelease(&a, &counting_record::kRecord);
    EXPECT_EQ(QoTrackedArrays.count, 0);
    EXPECT_EQ(QoTrackedArrays.head, nullptr);
    // Covers the first blocks, the growth of b and the second init of a. The channel values of b's
    // light use the default allocator and are not counted here.
    EXPECT_EQ(counting_record::allocs, counting_record::frees);
}

TEST_F(LightArrayTest, ClearDestroysTheLightsThroughTheArraysOwnRecord) {
    QoTrackedArray a;
    ASSERT_TRUE(QoTrackedArrayInitSized(&a, &counting_record::kRecord, 2));
    // A light's channel data is given back when the light is destroyed.
    a.lights[0].channels.values.allocator = &counting_record::kRecord;
    ASSERT_TRUE(a.lights[0].channels.values.Resize(4, 4));
    // One block for the two lights and one for the channel values of light 0.
    EXPECT_EQ(counting_record::allocs, 2);
    QoTrackedArrayClear(&a);
    EXPECT_EQ(a.lights.data, nullptr);
    EXPECT_EQ(a.lights.count, 0u);
    EXPECT_EQ(counting_record::frees, 2);
    EXPECT_EQ(QoTrackedArrays.count, 1) << "a cleared array stays tracked";
    QoTrackedArrayClear(&a);  // nothing left
    // The storage went with the first clear, so this only unlinks the array and the free count
    // stays at 2.
    QoTrackedArrayRelease(&a, &counting_record::kRecord);
    EXPECT_EQ(counting_record::frees, 2);
    EXPECT_EQ(QoTrackedArrays.count, 0);
    // Release and clear accept null and do nothing, while init reports failure.
    QoTrackedArrayRelease(nullptr, &counting_record::kRecord);
    QoTrackedArrayClear(nullptr);
    EXPECT_FALSE(QoTrackedArrayInit(nullptr, &counting_record::kRecord));
}

}  // namespace
