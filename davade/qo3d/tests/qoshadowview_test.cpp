// The light's shadow fields and split set-ups, the dynamic-light pool, the
// per-view light masks, the capsule test and the shadow view's set-up and
// emptiness.
#include "davade/qo3d/qodrawlist.h"
#include "davade/qo3d/qolight.h"
#include "davade/qo3d/qomtl.h"
#include "davade/qo3d/qorenderbuffer.h"
#include "davade/qo3d/qoview.h"
#include "davade/qocore/qomem.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

namespace {

// Runs the shadow code against process-wide state: the light settings, the dynamic-light pool, the
// current view and the render buffer. The tests write some of these globals directly, so the
// fixture resets all four modules both before and after each test. Lights and views are mostly
// built on the stack, filled in by hand and then queried through their accessors. Views also need
// an arena for their passes, and its memory block has to outlive them.
class ShadowViewTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        QoLightResetForTests();
        QoDynamicLightPoolResetForTests();
        QoViewResetForTests();
        QoRenderBufferResetForTests();
    }
};

// Counting ends at the first value not greater than the one before: in {1, 2, 2, 10} the second 2
// ends it at two cascades, and the larger 10 does not resume it. The ranges still take every
// value, including those past the stop.
TEST_F(ShadowViewTest, CascadesStopAtTheFirstSplitThatDoesNotGrow) {
    struct Case {
        std::vector<float> values;
        int32_t cascades;
    } const cases[] = {
        {{1, 2, 5, 10}, 4},
        {{1, 2, 2, 10}, 2},
        {{1, -1, 5}, 1},
        {{}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cascades);
        QoDynamicLight l;
        l.SetShadowCascades(c.values.data(), int32_t(c.values.size()));
        EXPECT_EQ(l.shadowMethod, 1);
        // One call sets the count for each view, not just the current one.
        for (int32_t v = 0; v < kQoViews; ++v)
            EXPECT_EQ(l.GetCascadeCount(v), c.cascades);
        for (size_t i = 0; i < c.values.size(); ++i)
            EXPECT_EQ(l.GetShadowRange(int32_t(i)), c.values[i]) << "mirrored into the ranges";
    }
}

// Here the values are boundaries, so two of them enclose one cascade. With the minimum at 1, {0.5,
// 3} becomes {1, 3} and counts one.
TEST_F(ShadowViewTest, SplitsRaiseTheFirstBoundaryAndWidenAnEmptySet) {
    QoShadowSplitMinimum = 1.0f;
    QoDynamicLight l;
    const float a[] = {0.5f, 3.0f};
    l.SetShadowSplits(a, 2);
    EXPECT_EQ(l.shadowMethod, 0);
    EXPECT_EQ(l.cascadeSplits[0], 1.0f);
    EXPECT_EQ(l.GetCascadeCount(0), 1);
    EXPECT_EQ(l.GetShadowRange(0), 1.0f);

    // 3 does not lie beyond 5, so the count is zero, yet the second boundary is moved out to 25 so
    // the set still spans some depth. The range holds the moved value, not the 3 passed in.
    const float b[] = {5.0f, 3.0f};
    l.SetShadowSplits(b, 2);
    EXPECT_EQ(l.GetCascadeCount(2), 0);
    EXPECT_EQ(l.cascadeSplits[1], 25.0f);
    EXPECT_EQ(l.GetShadowRange(1), 25.0f);
}

TEST_F(ShadowViewTest, RangeAccessorsIgnoreIndicesOutsideTheCount) {
    QoLight l;
    l.SetShadowRange(0, 4.0f);
    l.SetShadowRange(-1, 9.0f);
    l.SetShadowRange(5, 9.0f);
    EXPECT_EQ(l.GetShadowRange(0), 4.0f);
    EXPECT_EQ(l.GetShadowRange(5), 0.0f);
    EXPECT_EQ(l.GetShadowRange(-1), 0.0f);
    // Walks the whole array, so a rejected write that landed in some other slot would show up too.
    for (float r : l.shadowRanges)
        EXPECT_NE(r, 9.0f);
    // Index 3 still lies inside the array, but the limit is the configured count, so the write is
    // dropped and the stored slot stays 0.
    QoLightSettings.cascadeCount = 2;  // fewer ranges in use
    l.SetShadowRange(3, 7.0f);
    EXPECT_EQ(l.GetShadowRange(3), 0.0f);
    EXPECT_EQ(l.shadowRanges[3], 0.0f);

    EXPECT_FALSE(l.UsesModeTwo());
    l.modeWords[1] = 2;
    EXPECT_TRUE(l.UsesModeTwo());
    l.SetShadowMethod3();
    EXPECT_EQ(l.GetShadowMethod(), 3);
    l.SetShadowMethod4();
    EXPECT_EQ(l.GetShadowMethod(), 4);
    l.SetShadowMethod2();
    EXPECT_EQ(l.GetShadowMethod(), 2);
    QoDynamicLight d;
    d.shadowRanges[0] = 3.0f;
    d.shadowKind = 2;
    QoDynamicLight copy = d;
    EXPECT_EQ(copy.shadowRanges[0], 3.0f) << "a copy keeps the shadow fields";
    EXPECT_EQ(copy.shadowKind, 2);
}

TEST_F(ShadowViewTest, CapsuleAgainstSphere) {
    // The radii add up to 3. At distance 0 the sphere is wholly inside (1), at 2.5 it crosses the
    // surface (2), and at 3.5 it is clear (0). Past the end at y = 5, 7.5 is again 2.5 away and
    // 8.5 is 3.5 away.
    const QoVec a{0, -5, 0}, b{0, 5, 0};
    struct Case {
        QoVec p;
        int32_t want;
    } const cases[] = {
        {{0, 0, 0}, 1},    {{2.5f, 0, 0}, 2},
        {{3.5f, 0, 0}, 0}, {{0, 7.5f, 0}, 2},  // past an end: measured from the end point
        {{0, 8.5f, 0}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QoCapsuleSphereTest(&c.p, &a, &b, 2.0f, 1.0f), c.want) << c.p.x << " " << c.p.y;
    // With both ends equal the axis has no direction to project onto, so the distance is taken
    // from the point itself, here 0.5.
    const QoVec p{0.5f, -5, 0};
    EXPECT_EQ(QoCapsuleSphereTest(&p, &a, &a, 2.0f, 1.0f), 1) << "a capsule of one point";

    const QoVec4 u{1, 5, -2, 0}, v{3, 4, -1, -1};
    QoVec4 out;
    EXPECT_EQ(QoVec4Min(&u, &v, &out), &out);
    EXPECT_EQ(out.x, 1);
    EXPECT_EQ(out.y, 4);
    EXPECT_EQ(out.w, -1);
    QoVec4Max(&u, &v, &out);
    EXPECT_EQ(out.z, -1);
    EXPECT_EQ(out.w, 0);
}

TEST_F(ShadowViewTest, TheViewIsEmptyUnlessItsRectangleIsOnScreenAndItHasCasters) {
    std::vector<uint8_t> block(4096);
    uintptr_t cursor = reinterpret_cast<uintptr_t>(block.data());
    const QoAllocator arena = QoAllocatorArena(&cursor, cursor + block.size());
    QoShadowView view{};
    view.Init(7, 8);
    view.AllocPasses(&arena);
    ASSERT_NE(view.passSlots[0], nullptr);
    ASSERT_NE(view.passSlots[1], nullptr);
    EXPECT_EQ(view.passSlots[1]->aux, view.passAux[1]);
    EXPECT_EQ(view.words[1], 8);
    // The bounds start inside out, so the first point merged in replaces both corners.
    EXPECT_EQ(view.boundsMin.x, FLT_MAX);
    EXPECT_EQ(view.boundsMax.w, -FLT_MAX);
    static const QoShadowCamera camera{0, 1.0f, 0.0f};
    view.camera = &camera;
    const float rect[4] = {-0.5f, -0.5f, 0.5f, 0.5f};
    std::copy(rect, rect + 4, view.casterRect);
    EXPECT_TRUE(view.IsEmpty()) << "no casters";
    // A single entry in one list of one pass is enough to make the view non-empty.
    view.passSlots[1]->lists[1]->count = 1;
    EXPECT_FALSE(view.IsEmpty());
    // Rectangles are min x, min y, max x, max y. In turn: wholly past the right side, zero width,
    // wholly past the left side, and min y above max y.
    const float offScreen[][4] = {{1.5f, -0.5f, 2, 0.5f},
                                  {-0.5f, -0.5f, -0.5f, 0.5f},
                                  {-2, -2, -1.5f, 0.5f},
                                  {-0.5f, 0.2f, 0.5f, 0.1f}};
    for (const auto& r : offScreen) {
        std::copy(r, r + 4, view.casterRect);
        EXPECT_TRUE(view.IsEmpty()) << r[0] << " " << r[1] << " " << r[2] << " " << r[3];
    }
    // The inverted rectangle from the last round is still set, and is no longer looked at.
    view.camera = nullptr;
    EXPECT_FALSE(view.IsEmpty()) << "without a camera only the casters count";

    // Init clears the pass slots, so AllocPasses has to come after it; in the other order the
    // passes are lost.
    view.Init(0, 0);
    EXPECT_EQ(view.passSlots[0], nullptr);
    EXPECT_TRUE(view.IsEmpty());
}

// 120 bytes hold the first pass but not the second, while 40 hold neither and must not leave a
// partly built pass behind.
TEST_F(ShadowViewTest, AnAllocatorWithoutRoomLeavesThePassesEmpty) {
    for (size_t room : {size_t(0), size_t(40), size_t(120)}) {
        SCOPED_TRACE(room);
        std::vector<uint8_t> block(room + 16);
        // Rounds the start up to a multiple of 16, so alignment padding cannot vary with the
        // block's address. That skips at most 15 bytes, which the 16 spare ones cover.
        uintptr_t cursor = (reinterpret_cast<uintptr_t>(block.data()) + 15) & ~uintptr_t(15);
        const QoAllocator arena = QoAllocatorArena(&cursor, cursor + room);
        QoShadowView view{};
        view.Init(0, 0);
        view.AllocPasses(&arena);
        EXPECT_EQ(view.passSlots[0] != nullptr, room >= 120);
        EXPECT_EQ(view.passSlots[1], nullptr);
        EXPECT_TRUE(view.IsEmpty());
        EXPECT_FALSE(view.DrawCasters());
    }
}

TEST_F(ShadowViewTest, ThePoolGivesOutAndTakesBackItsRecords) {
    EXPECT_EQ(QoDynamicLightSlotCount(), 32);
    EXPECT_EQ(QoDynamicLightIndex(&QoDynamicLightPool[3]), 3);
    QoDynamicLight outside;
    EXPECT_EQ(QoDynamicLightIndex(&outside), -1);
    std::vector<QoDynamicLight*> taken;
    // Despite its name the call takes a free record, and it returns null once all 32 are out.
    while (QoDynamicLight* l = FreeDynamicLightRecord())
        taken.push_back(l);
    ASSERT_EQ(taken.size(), 32u);
    QoDynamicLight* l = taken[5];
    l->shadowKind = 1;
    l->intensity = l->ambientIntensity = l->specularIntensity = 2.0f;
    l->shadowIntensity = 0.5f;
    QoDynamicLightRelease(l);
    // Index 5 matches taken[5] because an empty pool hands its slots out in order.
    EXPECT_EQ(QoDynamicLightInUse[5], 0);
    EXPECT_EQ(l->enabled, 0);
    EXPECT_EQ(l->shadowKind, 0);
    EXPECT_EQ(l->intensity + l->ambientIntensity + l->specularIntensity + l->shadowIntensity, 0);
    EXPECT_EQ(FreeDynamicLightRecord(), l) << "the freed slot is given out again";
    EXPECT_EQ(l->enabled, 1);
    outside.enabled = 1;
    QoDynamicLightRelease(&outside);
    EXPECT_EQ(outside.enabled, 1) << "a light not of the pool is left alone";
    QoDynamicLightRelease(nullptr);
}

TEST_F(ShadowViewTest, TheMasksAndCascadeTablesFollowTheCurrentView) {
    QoViewCurrentIndex = 1;
    EXPECT_EQ(QoLightMasksAreSet(), 0);
    QoLightMasksSetAll(1);
    EXPECT_EQ(QoLightMasksAreSet(), 1);
    // Word 31 is the last one; index 32 reads as 0 even with every mask set.
    EXPECT_EQ(QoLightMaskWord(31), 0xFFFFFFFFu);
    EXPECT_EQ(QoLightMaskWord(32), 0u);
    // Masks are kept per view, so setting them for view 1 leaves view 0 unset.
    QoViewCurrentIndex = 0;
    EXPECT_EQ(QoLightMasksAreSet(), 0);
    QoLightMasksSetAll(0);
    EXPECT_EQ(QoLightMaskWord(0), 0u);

    QoDynamicLight l;
    QoShadowView views[2] = {};
    std::vector<uint8_t> block(4096);
    uintptr_t cursor = reinterpret_cast<uintptr_t>(block.data());
    const QoAllocator arena = QoAllocatorArena(&cursor, cursor + block.size());
    for (QoShadowView& v : views)
        v.AllocPasses(&arena);
    views[1].capsuleA = {0, 0, 0};
    views[1].capsuleB = {0, 0, 10};
    views[1].capsuleRadius = 1.0f;
    // Indexed by view, then cascade. The light only points at the views, so they must outlive its
    // use of them.
    l.passes[1][0] = &views[0];
    l.passes[1][1] = &views[1];
    l.passCount[1] = 2;
    QoViewCurrentIndex = 1;
    // Without a view argument the current view, 1, is meant; view 0 was given no cascades.
    EXPECT_EQ(l.GetCascadeCount(), 2);
    EXPECT_EQ(l.GetCascadeCount(0), 0);
    EXPECT_EQ(l.GetCascadeCount(3), 0);
    EXPECT_EQ(l.GetCascade(1), &views[1]);
    EXPECT_EQ(l.GetCascade(1, 0), nullptr);
    EXPECT_EQ(l.GetCascade(10), nullptr);
    QoMaterial textured{};
    textured.inputs.textured = 1;
    EXPECT_EQ(l.GetCasterPass(1, &textured), views[1].passSlots[1]);
    EXPECT_EQ(l.GetCasterPass(1, nullptr), views[1].passSlots[0]);
    // The axis runs along z with radius 1, so a sphere of radius 1 touches up to distance 2: 1.5
    // does, 3 does not.
    const QoVec near{0, 1.5f, 5}, far{0, 3, 5};
    EXPECT_NE(l.CascadeTouchesSphere(&near, 1.0f, 1), 0);
    EXPECT_EQ(l.CascadeTouchesSphere(&far, 1.0f, 1), 0);
    EXPECT_EQ(l.CascadeTouchesSphere(&near, 1.0f, 5), 0) << "no such cascade";
    l.SetViewWord(9);
    EXPECT_EQ(l.GetViewWord(1), 9);
    EXPECT_EQ(l.GetViewWord(2), 0);
    EXPECT_EQ(l.GetViewRecord(), &l.focus[1]);
    EXPECT_EQ(l.GetBounds(), nullptr);
    l.boundsValid = 1;
    EXPECT_EQ(l.GetBounds(), l.bounds);
    // Starting a view drops the current view's cascades, so they have to be added after this call.
    l.BeginView();
    EXPECT_EQ(l.GetCascadeCount(), 0);
}

}  // namespace
