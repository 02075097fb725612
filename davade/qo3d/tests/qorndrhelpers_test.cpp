/*
 * Tests the render helpers on a 64 by 32 device: the table of render-target handles, the copies of
 * the scene or back buffer into textures, and the capture of a draw list into an image. The
 * fixture paints the back buffer in one known colour, so the first pixel of a texture tells
 * whether a copy reached it, and the device's call counters tell how often one was made. The
 * helpers work on globals such as the scene state, the frame count and the engine views, so these
 * are reset both before and after a test.
 */
#include "davade/qo3d/qorndrhelpers.h"

#include "davade/pc/qoframetime.h"
#include "davade/qo3d/qodrawlist.h"
#include "davade/qo3d/qoengineview.h"
#include "davade/qo3d/qoglow.h"
#include "davade/qo3d/qopostframe.h"
#include "davade/qo3d/qoscenetargets.h"
#include "davade/qo3d/qotex.h"
#include "davade/qo3d/qotexd3d.h"
#include "davade/qo3d/qotexpool.h"
#include "davade/qo3d/qoview.h"
#include "davade/qo3d/tests/devlayer_fixture.h"

#include <cstring>

namespace {

using devlayer_test::DevLayerTest;
namespace gfx = plat::gfx;

constexpr uint32_t kRhBackColour = 0xFF336699;

struct RndrHelpers : DevLayerTest {
    void SetUp() override {
        DevLayerTest::SetUp();
        QoRndrHelpersResetForTests();
        QoPostFrameResetForTests();
        QoSceneTargetsResetForTests();
        QoEngineViewResetForTests();
        QoGlowResetForTests();
        QoViewResetForTests();
        savedFrame = QoFrameCount;
        MakeDevice(64, 32);
        // The back buffer (bound by MakeDevice) holds one known colour.
        Dev()->clear(0, nullptr, gfx::kClearTarget, kRhBackColour, 1.0f, 0);
        // The clear above would otherwise count among the Clear calls that a test compares.
        Dev()->resetStats();
    }
    void TearDown() override {
        QoFrameCount = savedFrame;
        QoRndrHelpersResetForTests();
        QoPostFrameResetForTests();
        QoSceneTargetsResetForTests();
        QoEngineViewResetForTests();
        QoGlowResetForTests();
        QoViewResetForTests();
        DevLayerTest::TearDown();
    }

    // A pool record made a render target of the size; `readback` adds its
    // system-memory copy.
    static QoTexture* Target(int32_t width, int32_t height, bool readback = false) {
        // The record comes from the helpers' own pool. A caller gets null both when the pool has
        // no record and when the texture cannot be made, and in the second case the record has
        // already gone back, so there is nothing to free.
        QoTexture* t = QoRndrTargetAlloc();
        if (!t)
            return nullptr;
        t->width = width;
        t->height = height;
        t->format = kQoTexFormatArgbTarget;
        t->levelCount = 1;
        t->usage = kQoTexUsageRenderTarget | (readback ? kQoTexUsageReadback : 0u);
        t->pool = 0;
        t->dimension = 1;
        if (!QoTexCreateD3D(t)) {
            QoRndrTargetFree(t);
            return nullptr;
        }
        return t;
    }
    // Reads only the first pixel, which is enough because the tests work with uniform colours.
    // Without a surface the result stays 0xDEADBEEF, which matches neither a cleared pixel nor the
    // back buffer's colour.
    static uint32_t Pixel0(QoTexture* t) {
        QoSurfaceRef ref{};
        ref.Set(t, false, 0, 0);
        uint32_t v = 0xDEADBEEF;
        if (ref.surface)
            std::memcpy(&v, ref.surface->bits(), sizeof v);
        ref.Release();
        return v;
    }
    // Returns void because the ASSERT macros leave the function they stand in; a failure here ends
    // Fill but not the test that called it.
    static void Fill(QoTexture* t, uint32_t colour) {
        QoSurfaceRef ref{};
        ref.Set(t, false, 0, 0);
        ASSERT_NE(ref.surface, nullptr);
        ASSERT_EQ(QoD3DColorFill(ref.surface, nullptr, colour), plat::kOk);
        ref.Release();
    }
    // The texture must have been made with `readback` set, since its system-memory copy is used
    // without a check.
    static uint32_t ReadbackPixel0(QoTexture* t) {
        uint32_t v = 0xDEADBEEF;
        std::memcpy(&v, t->readback->bits(), sizeof v);
        return v;
    }

    uint32_t savedFrame = 0;
};

// Handles count from 1, which leaves 0 to report a full table or a null texture. The same texture
// may be added repeatedly and gets a new handle each time. With the table full, removing 5 leaves
// one free entry, so the next add has to return 5.
TEST_F(RndrHelpers, TheTableGivesHandlesOneToSixteen) {
    QoTexture t{};
    for (int32_t i = 1; i <= kQoRenderTargetHandles; ++i)
        EXPECT_EQ(QoRenderTargetAdd(&t), i);
    EXPECT_EQ(QoRenderTargetAdd(&t), 0);  // full
    EXPECT_EQ(QoRenderTargetAdd(nullptr), 0);
    QoRenderTargetRemove(5);
    EXPECT_EQ(QoRenderTargetTexture(5), nullptr);
    EXPECT_EQ(QoRenderTargetAdd(&t), 5);
    for (int32_t h : {0, -1, 17})
        EXPECT_EQ(QoRenderTargetTexture(h), nullptr) << h;
    QoRenderTargetRemove(17);  // nothing
}

// The table holds a, plain, unused and b in that order, so the two entries to skip lie between the
// two to clear: two Clear calls show that the loop goes on past a skipped entry.
TEST_F(RndrHelpers, ClearAllTargetsClearsEachInUseRenderTargetOnceAndRebindsTheTargets) {
    QoTexture* a = Target(16, 16);
    QoTexture* b = Target(8, 8);
    QoTexture* unused = Target(8, 8);
    QoTexture* plain = Target(8, 8);
    ASSERT_TRUE(a && b && unused && plain);
    for (QoTexture* t : {a, b, unused, plain})
        Fill(t, 0xFF00FF00);
    // Changed only in the record and after the fill, which still needed a real render target.
    plain->usage = 0;  // not a render target
    QoRenderTargetAdd(a);
    QoRenderTargetAdd(plain);
    const int32_t hUnused = QoRenderTargetAdd(unused);
    QoRenderTargetAdd(b);
    // A handle is its table index plus one. The entry keeps its texture and is only marked as not
    // in use.
    QoRenderTargetTable[hUnused - 1].inUse = 0;
    // A recognisable stamp, looked for later in the saved copy of the record.
    a->lastUseFrame = 5;
    gfx::Surface* before = QoDeviceRecord.boundColour[0];
    Dev()->resetStats();

    QoRndrClearAllTargets();

    EXPECT_EQ(Calls(gfx::Op::Clear), 2u);
    EXPECT_EQ(Pixel0(a), 0u);
    EXPECT_EQ(Pixel0(b), 0u);
    EXPECT_EQ(Pixel0(unused), 0xFF00FF00u);
    EXPECT_EQ(Pixel0(plain), 0xFF00FF00u);
    // The record as it was before the clear is kept in its entry.
    EXPECT_EQ(QoRenderTargetTable[0].saved.d3dTexture, a->d3dTexture);
    EXPECT_EQ(QoRenderTargetTable[0].saved.lastUseFrame, 5u);
    // Entry 1 is `plain`; a skipped entry saves nothing.
    EXPECT_EQ(QoRenderTargetTable[1].saved.d3dTexture, nullptr);
    EXPECT_EQ(QoDeviceRecord.boundColour[0], before);
    // The back buffer's width again, not the 16 or 8 of the targets just cleared.
    EXPECT_EQ(QoDeviceRecord.viewport.width, 64u);
}

TEST_F(RndrHelpers, ReadbackByStateFollowsTheRenderState) {
    // State 1 to 3: the scene colour copied into the texture; 4: the back
    // buffer read into the texture and its system-memory copy; others:
    // nothing but the stamp.
    const struct {
        int32_t state;
        bool copied;
        bool readBack;
    } cases[] = {{0, false, false}, {1, true, false}, {2, true, false},
                 {3, true, false},  {4, true, true},  {5, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        QoTexture* t = Target(64, 32, true);
        ASSERT_NE(t, nullptr);
        Fill(t, 0);
        // Texture and copy both start at 0, so the back buffer's colour in either can only come
        // from the call.
        std::memset(t->readback->bits(), 0, 4);
        QoRndrSceneState = c.state;
        // Each state gets its own frame number, 40 to 45, so the stamp is also proved for states 0
        // and 5, which copy nothing.
        QoFrameCount = 40 + uint32_t(c.state);
        QoRndrReadbackByState(t, gfx::kFilterPoint);
        EXPECT_EQ(t->lastUseFrame, 40u + uint32_t(c.state));
        EXPECT_EQ(Pixel0(t), c.copied ? kRhBackColour : 0u);
        EXPECT_EQ(ReadbackPixel0(t), c.readBack ? kRhBackColour : 0u);
        QoRndrTargetFree(t);
    }
    // A texture of half the screen's size takes the back buffer resampled,
    // and its copy is read from it.
    QoRndrSceneState = 4;
    // Half of 64 by 32 in both directions. The source is one uniform colour, so resampling leaves
    // the pixel value exact.
    QoTexture* half = Target(32, 16, true);
    ASSERT_NE(half, nullptr);
    Fill(half, 0);
    std::memset(half->readback->bits(), 0, 4);
    QoRndrReadbackByState(half, gfx::kFilterPoint);
    EXPECT_EQ(Pixel0(half), kRhBackColour);
    EXPECT_EQ(ReadbackPixel0(half), kRhBackColour);
    QoRndrTargetFree(half);
    QoRndrReadbackByState(nullptr, 0);  // nothing
}

// A grab is skipped when both the source and the frame equal those of the last remembered grab. In
// scene state 1 a grab is one StretchRect, so the call count is the number of grabs.
TEST_F(RndrHelpers, GrabSceneReadsOncePerSourceAndFrame) {
    QoRndrGrabTexture = Target(64, 32);
    ASSERT_NE(QoRndrGrabTexture, nullptr);
    QoRndrSceneState = 1;
    QoFrameCount = 10;
    const auto grabs = [&] { return Calls(gfx::Op::StretchRect); };

    QoRndrGrabScene(7);
    QoRndrGrabScene(7);
    EXPECT_EQ(grabs(), 1u);
    QoRndrGrabScene(8);  // another source
    EXPECT_EQ(grabs(), 2u);
    QoRndrGrabScene(-1);  // forced, and not remembered
    QoRndrGrabScene(-1);
    // Source 8 is still the remembered one, so this adds nothing: two grabs before and two forced
    // ones make 4.
    QoRndrGrabScene(8);
    EXPECT_EQ(grabs(), 4u);
    QoFrameCount = 11;  // a new frame
    QoRndrGrabScene(8);
    EXPECT_EQ(grabs(), 5u);

    QoFrameCount = 12;
    // The frame is new and the source is the forced one, so only the switch can be what stops this
    // grab.
    QoRndrGrabDisabled = 1;
    QoRndrGrabScene(-1);
    QoRndrGrabDisabled = 0;
    QoRndrSceneState = 4;
    QoRndrGrabScene(-1);
    // State 4 grabs neither for the forced source nor for a new one, and 9 is not remembered: the
    // last source stays 8.
    QoRndrGrabScene(9);
    EXPECT_EQ(grabs(), 5u);
    EXPECT_EQ(QoRndrGrabLastSource, 8);
}

TEST_F(RndrHelpers, BeginSceneTargetsOnlyInStateOne) {
    // A made-up address: only its value is compared, in the trace entry, so nothing on this path
    // may read through it.
    auto* filter = reinterpret_cast<QoPostFilterGen*>(uintptr_t(0x1230));
    QoRndrSceneState = 2;
    QoRndrBeginSceneTargets(filter);
    EXPECT_EQ(QoRndrSceneState, 2);
    EXPECT_EQ(QoGlowTrace.count, 0);

    QoRndrSceneState = 1;
    QoRndrBeginSceneTargets(filter);
    EXPECT_EQ(QoRndrSceneState, 3);
    ASSERT_EQ(QoGlowTrace.count, 1);
    EXPECT_EQ(QoGlowTrace.entries[0].op, kQoGlowOpEffectBegin);
    EXPECT_EQ(QoGlowTrace.entries[0].a, intptr_t(0x1230));
    // Without scene targets the back buffer is bound.
    EXPECT_EQ(QoDeviceRecord.boundColour[0], QoDeviceRecord.backBuffer);
}

TEST_F(RndrHelpers, CaptureTargetCopiesOnlyNamedTargets) {
    QoTexture* t = Target(64, 32);
    ASSERT_NE(t, nullptr);
    // A state that does copy, so the zero count below is due to the handles and not to the state.
    QoRndrSceneState = 1;
    const int32_t h = QoRenderTargetAdd(t);
    // 0, -1 and 17 lie outside the table; h + 1 is inside it but names an empty entry.
    for (int32_t bad : {0, -1, 17, h + 1})
        QoCaptureTarget(bad, 1);
    EXPECT_EQ(Calls(gfx::Op::StretchRect), 0u);
    QoCaptureTarget(h, 1);
    EXPECT_EQ(Calls(gfx::Op::StretchRect), 1u);
    EXPECT_EQ(Pixel0(t), kRhBackColour);
}

TEST_F(RndrHelpers, ViewCaptureTargetCopiesOncePerLayoutRectangleOfTheFollowedView) {
    QoTexture* t = Target(64, 32);
    ASSERT_NE(t, nullptr);
    QoRndrSceneState = 1;
    QoEngineView& v = QoEngineViews[1];
    v.postEffectTarget = QoRenderTargetAdd(t);
    // Left, top, width and height: the right half of the screen.
    v.rect[0] = 0.5f, v.rect[1] = 0.0f, v.rect[2] = 0.5f, v.rect[3] = 1.0f;

    QoViewCaptureTarget(1);  // not followed: once
    EXPECT_EQ(Calls(gfx::Op::StretchRect), 1u);

    QoCaptureLayout.view = 1;
    QoCaptureLayout.byLayout = 1;
    QoCaptureLayout.rectCount = 3;
    // These are corners, not sizes: the third one spans 1 - 0.5 = 0.5 of the view's width of 0.5,
    // which gives the 0.25 expected below.
    const float rects[3][4] = {{0, 0, 1, 1}, {0, 0, 0.5f, 0.5f}, {0.5f, 0.5f, 1, 1}};
    std::memcpy(QoCaptureLayout.rects, rects, sizeof rects);
    QoViewCaptureTarget(1);
    // One call from before plus one for each of the three rectangles.
    EXPECT_EQ(Calls(gfx::Op::StretchRect), 4u);
    // The last rectangle's viewport: (0.5 x 0.5 + 0.5, 0.5 x 1 + 0, 0.25, 0.5).
    const float* r = QoRndrViewportState.requested;
    EXPECT_FLOAT_EQ(r[0], 0.75f);
    EXPECT_FLOAT_EQ(r[1], 0.5f);
    EXPECT_FLOAT_EQ(r[2], 0.25f);
    EXPECT_FLOAT_EQ(r[3], 0.5f);

    // No target, or a view outside the engine views: nothing.
    QoEngineViews[2].postEffectTarget = 0;
    QoViewCaptureTarget(2);
    QoViewCaptureTarget(3);
    QoViewCaptureTarget(-1);
    EXPECT_EQ(Calls(gfx::Op::StretchRect), 4u);
}

TEST_F(RndrHelpers, CaptureRenderTargetCopiesIntoTheImageAndFreesItsTarget) {
    QoTexture* image = Target(16, 8, true);
    ASSERT_NE(image, nullptr);
    // Filled with another value first, so the 0 read later proves that the copy was written.
    std::memset(image->readback->bits(), 0xAB, 4);
    // Counted after the image took its own record, so an equal count afterwards means the capture
    // gave its temporary target back.
    const int32_t used = QoRndrTargetPoolUsed();
    QoDrawList empty{};
    EXPECT_TRUE(QoCaptureRenderTarget(&empty, image));
    EXPECT_EQ(ReadbackPixel0(image), 0u);  // the fresh target's colour
    EXPECT_EQ(Calls(gfx::Op::GetRenderTargetData), 1u);
    EXPECT_EQ(QoRndrTargetPoolUsed(), used);
    EXPECT_EQ(QoDeviceRecord.boundColour[0], QoDeviceRecord.backBuffer);
    EXPECT_FALSE(QoCaptureRenderTarget(&empty, nullptr));
}

}  // namespace
