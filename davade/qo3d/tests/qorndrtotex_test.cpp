// Render-to-texture targets: what a target may be made of, the records'
// limit, the target pass (each callback once, the view given back), the
// device objects a target holds and gives back.
#include "davade/qo3d/qorndrtotex.h"

#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qomtl.h"
#include "davade/qo3d/qotex.h"
#include "davade/qo3d/qotextable.h"
#include "davade/qo3d/qoview.h"
#include "davade/qo3d/tests/devlayer_fixture.h"
#include "davade/qomath/qomtx.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct RndrToTexTest : devlayer_test::DevLayerTest {
    void SetUp() override {
        DevLayerTest::SetUp();
        Reset();
    }
    void TearDown() override {
        // Runs before the base teardown, the reverse of SetUp, so the modules are reset while the
        // base fixture is still in place.
        Reset();
        DevLayerTest::TearDown();
    }
    static void Reset() {
        QoRndrTargetsResetForTests();
        QoCameraResetForTests();
        QoViewResetForTests();
        QoMtlResetForTests();
    }
};

// What one callback saw, and a camera and viewport of its own it leaves
// current.
struct RndrToTexSeen {
    // The defaults describe a callback that never ran, which is what the stopped target's record
    // must still show after the pass.
    int32_t runs = 0;
    bool inPass = false;
    QoRndrTarget* target = nullptr;
};

// Records the call, then deliberately leaves another camera and viewport current, so the test can
// tell whether the pass puts the caller's back. The user pointer must be the RndrToTexSeen given
// when the callback was set.
void RndrToTexCallback(QoRndrTarget* target, void* user) {
    auto* seen = static_cast<RndrToTexSeen*>(user);
    ++seen->runs;
    seen->inPass = QoRndrTargetsInPass();
    seen->target = target;
    QoCamera own{};
    QoMtxSetIdentity(&own.mtx);
    // The test's own view has 0 here, so a 42 after the pass would mean this camera was left
    // current.
    own.mtx.m[3][0] = 42.0f;
    own.fov = 0.3f;
    own.nearclip = 0.5f;
    own.farclip = 50.0f;
    QoRndrSetCamera(nullptr, &own, 0);
    QoRndrSetViewport(0.25f, 0.25f, 0.5f, 0.5f, 0);
}

TEST_F(RndrToTexTest, OnlyTextureTargetsOfASensibleSizeAreMade) {
    const struct {
        // Kinds 0 and 2 fail with a good size; kind 1 fails with a zero width, a negative height
        // or a width of 4096, even at a height of 16.
        int32_t kind, width, height;
    } refused[] = {{0, 512, 512}, {2, 512, 512}, {1, 0, 512}, {1, 512, -1}, {1, 4096, 16}};
    for (const auto& r : refused)
        EXPECT_EQ(QoRndrTargetNew(r.kind, r.width, r.height), nullptr)
            << r.kind << " " << r.width << " x " << r.height;
    // Without a device: records without a texture, up to the limit.
    std::vector<QoRndrTarget*> made;
    // Fills every record, so the next request has to fail although its size is fine.
    for (int32_t i = 0; i < kQoRndrTargetsMax; ++i) {
        made.push_back(QoRndrTargetNew(kQoRndrTargetKindTexture, 512, 512));
        ASSERT_NE(made.back(), nullptr) << i;
        EXPECT_EQ(made.back()->texture, nullptr);
    }
    EXPECT_EQ(QoRndrTargetNew(kQoRndrTargetKindTexture, 16, 16), nullptr);
    float corners[16] = {};
    QoRndrTargetDrawCorners(made[0], corners);
    EXPECT_EQ(made[0]->quadsDrawn, 0u) << "no texture, no quad";
    // Freeing one from the middle shows that a record can be used again wherever it lies, not just
    // at the end.
    QoRndrTargetDelete(made[3]);
    EXPECT_EQ(QoRndrTargetsLive(), kQoRndrTargetsMax - 1);
    EXPECT_NE(QoRndrTargetNew(kQoRndrTargetKindTexture, 16, 16), nullptr) << "the freed record";
    // Deleting null must be harmless; the test only has to get past the call.
    QoRndrTargetDelete(nullptr);
}

TEST_F(RndrToTexTest, ThePassRunsEachCallbackOnceAndGivesTheViewBack) {
    QoRndrTarget* drawn = QoRndrTargetNew(kQoRndrTargetKindTexture, 64, 64);
    QoRndrTarget* idle = QoRndrTargetNew(kQoRndrTargetKindTexture, 64, 64);
    QoRndrTarget* stopped = QoRndrTargetNew(kQoRndrTargetKindTexture, 64, 64);
    ASSERT_TRUE(drawn && idle && stopped);
    RndrToTexSeen seen, notSeen, stoppedSeen;
    QoRndrTargetSetCallback(drawn, RndrToTexCallback, &seen);
    QoRndrTargetSetCallback(stopped, RndrToTexCallback, &stoppedSeen);
    // Setting a null callback takes the earlier one off, so stoppedSeen must stay at zero runs.
    QoRndrTargetSetCallback(stopped, nullptr, nullptr);
    // Asked for before the pass, which must clear the request; refreshAsked is read back as 0
    // below.
    QoRndrTargetRefresh(drawn);

    QoCamera view{};
    QoMtxSetIdentity(&view.mtx);
    view.mtx.m[3][2] = -7.0f;
    view.fov = 1.0f;
    view.nearclip = 0.1f;
    view.farclip = 900.0f;
    // This camera and the viewport after it are what the pass has to restore. They differ from the
    // callback's, so a missing restore shows.
    QoRndrSetCamera(nullptr, &view, 0);
    QoRndrSetViewport(0.0f, 0.5f, 1.0f, 0.5f, 0);

    QoRndrTargetsPass();
    EXPECT_EQ(seen.runs, 1);
    EXPECT_TRUE(seen.inPass);
    EXPECT_EQ(seen.target, drawn);
    EXPECT_EQ(drawn->callbackRuns, 1u);
    EXPECT_EQ(drawn->refreshAsked, 0);
    EXPECT_EQ(notSeen.runs + stoppedSeen.runs, 0);
    EXPECT_FALSE(QoRndrTargetsInPass());
    // Both entries are needed: -7 shows that this view is back, and 0 in the other shows that the
    // callback's 42 is gone.
    EXPECT_EQ(QoCameraCurrent->mtx.m[3][2], -7.0f);
    EXPECT_EQ(QoCameraCurrent->mtx.m[3][0], 0.0f);
    EXPECT_EQ(QoCameraCurrent->farclip, 900.0f);
    const float* v = QoRndrViewportState.requested;
    // The callback asked for 0.25 in entries 0 and 1, so 0 and 0.5 there can only come from the
    // caller's viewport.
    EXPECT_EQ(v[1], 0.5f);
    EXPECT_EQ(v[3], 0.5f);
    EXPECT_EQ(v[0], 0.0f);
    // No render buffer: nothing was queued for the render side.
    EXPECT_EQ(drawn->lists[0], nullptr);
    EXPECT_EQ(drawn->lists[1], nullptr);
    // No refresh is asked for this time, and the callback still runs: it is called on each pass,
    // not just on request.
    QoRndrTargetsPass();
    EXPECT_EQ(seen.runs, 2);
}

TEST_F(RndrToTexTest, ATargetHoldsItsTextureDepthAndMaterialAndGivesThemBack) {
    // The device has to exist before the target is made; without one the record gets no texture,
    // as the first test shows.
    MakeDevice();
    ASSERT_EQ(QoMtlInitEx(8), 1);
    // Counted after the material setup, so that the later comparisons see only what the target
    // adds and gives back.
    const int32_t materials = QoMtlCount();
    QoRndrTarget* t = QoRndrTargetNew(kQoRndrTargetKindTexture, 512, 256);
    ASSERT_NE(t, nullptr);
    ASSERT_NE(t->texture, nullptr);
    EXPECT_EQ(t->texture->width, 512);
    EXPECT_EQ(t->texture->height, 256);
    EXPECT_TRUE(t->texture->usage & kQoTexUsageRenderTarget);
    EXPECT_NE(t->depth, nullptr);
    ASSERT_NE(t->material, nullptr);
    // The handle ties the parts together: the material refers to the texture by it, and the table
    // entry it names must hold that same texture.
    EXPECT_EQ(t->material->textureHandle, t->textureHandle);
    const QoTexTableEntry* e = QoTexTableEntryOf(t->textureHandle);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->texture, t->texture);
    EXPECT_EQ(QoMtlCount(), materials + 1);

    // Copied first, because the target's record must not be read once it has been deleted.
    const int32_t handle = t->textureHandle;
    QoRndrTargetDelete(t);
    EXPECT_EQ(QoTexTableEntryOf(handle), nullptr) << "the table entry is free again";
    EXPECT_EQ(QoMtlCount(), materials);
    EXPECT_EQ(QoRndrTargetsLive(), 0);
}

}  // namespace
