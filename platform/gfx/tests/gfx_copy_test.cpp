// Copies between surfaces, read-backs and queries.
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/gfx/device_state.h"
#include "platform/gfx/draw.h"
#include "platform/gfx/format.h"
#include "platform/gfx/tests/gfx_fixture.h"

namespace {

using plat::kInvalidCall;
using plat::kNotAvailable;
using plat::kNotReady;
using plat::kOk;

// Exercises the device's copies, fills, read-backs and queries by putting known pixels straight
// into surface memory, making one call and comparing the destination's pixels or the result code.
// The helpers make surfaces on the fixture's device and add them to a shared list, which the
// teardown releases before the fixture's own teardown runs. A test therefore leaves those surfaces
// alone, but releases the textures and queries it makes by hand. The occlusion test feeds sample
// counts in directly instead of drawing.
class GfxCopy : public GfxFixture {
protected:
    // Uses EXPECT_EQ because the fatal ASSERT macros cannot be used in a function that returns a
    // value.
    gfx::Surface* target(uint32_t w, uint32_t h, gfx::Format f = gfx::kFormatA8R8G8B8) {
        gfx::Surface* s = nullptr;
        EXPECT_EQ(device->createRenderTarget(w, h, f, 0, 0, false, &s), kOk);
        // The list takes over the reference that creation handed out, so callers must not release
        // the surface.
        made.push_back(s);
        return s;
    }
    gfx::Surface* plain(uint32_t w, uint32_t h, gfx::Format f, gfx::Pool pool) {
        gfx::Surface* s = nullptr;
        EXPECT_EQ(device->createOffscreenPlainSurface(w, h, f, pool, &s), kOk);
        made.push_back(s);
        return s;
    }
    // Gives back the list's references first, while the fixture's device is still up; the base
    // teardown has to stay last.
    void TearDown() override {
        for (gfx::Surface* s : made)
            s->release();
        GfxFixture::TearDown();
    }
    // The pitch counts bytes, so a row starts at y * pitch and a pixel 4 bytes per column further
    // on. Works for 32-bit formats alone, and x and y are not checked against the size.
    static void set32(gfx::Surface* s, uint32_t x, uint32_t y, uint32_t v) {
        std::memcpy(s->bits() + y * s->pitch() + x * 4, &v, 4);
    }
    // Red follows x and green follows y: a bilinear result is exact per axis.
    static void ramp(gfx::Surface* s, uint32_t step) {
        // The largest coordinate times step must stay within 255, or green would carry into red.
        // The widest use here is 8 pixels with step 32, which ends at 7 * 32 = 224.
        for (uint32_t y = 0; y < s->height(); ++y) {
            for (uint32_t x = 0; x < s->width(); ++x)
                set32(s, x, y, 0xFF000055u | (x * step) << 16 | (y * step) << 8);
        }
    }
    // One owned reference per entry. Depth surfaces obtained from the device go in here too, as
    // getting them also adds a reference.
    std::vector<gfx::Surface*> made;
};

TEST_F(GfxCopy, ColorFillWritesItsRectangleOfTargetsAndPlainSurfaces) {
    gfx::Surface* rt = target(8, 8, gfx::kFormatR5G6B5);
    gfx::Surface* off = plain(4, 4, gfx::kFormatA8R8G8B8, gfx::kPoolDefault);
    // Right and bottom are exclusive: this covers columns 2 to 5 and rows 3 and 4.
    gfx::Rect r{2, 3, 6, 5};
    ASSERT_EQ(device->colorFill(rt, &r, 0xFFFF0000u), kOk);
    for (uint32_t y = 0; y < 8; ++y) {
        for (uint32_t x = 0; x < 8; ++x) {
            uint16_t v;
            std::memcpy(&v, rt->bits() + y * rt->pitch() + x * 2, 2);
            bool inside = x >= 2 && x < 6 && y >= 3 && y < 5;
            // Opaque red in 5-6-5 is the top five bits, 0xF800. Pixels outside must still hold the
            // 0 that a new target starts with, which shows the fill kept to its rectangle.
            EXPECT_EQ(v, inside ? 0xF800 : 0) << x << "," << y;
        }
    }
    // A null rectangle means the whole surface, so the last pixel is checked. All four bytes
    // differ, which would reveal a swapped or forced channel.
    ASSERT_EQ(device->colorFill(off, nullptr, 0x12345678u), kOk);
    EXPECT_EQ(pixel32(off, 3, 3), 0x12345678u);

    gfx::Surface* sys = plain(4, 4, gfx::kFormatA8R8G8B8, gfx::kPoolSystemMem);
    gfx::Surface* depth = nullptr;
    ASSERT_EQ(device->getDepthStencilSurface(&depth), kOk);
    made.push_back(depth);
    // The right edge of 9 lies past the width of 8; such a rectangle is refused, not clipped.
    gfx::Rect outside{2, 2, 9, 4};
    EXPECT_EQ(device->colorFill(sys, nullptr, 0), kInvalidCall);
    EXPECT_EQ(device->colorFill(depth, nullptr, 0), kInvalidCall);
    EXPECT_EQ(device->colorFill(rt, &outside, 0), kInvalidCall);
}

TEST_F(GfxCopy, StretchRectScalesWithPointAndLinearFiltering) {
    // One expected row serves both axes, because the ramp rises by the same step along x and y.
    struct Case {
        uint32_t from, to, step, filter;
        std::vector<uint32_t> channel;  // red along x, green along y
    };
    // Destination centres map to source positions. For linear 4 to 8, pixel 1 lies at 1.5 * 4 / 8
    // - 0.5 = 0.25, giving 0.25 * 64 = 16; pixel 7 lies at 3.25 and clamps to texel 3, giving 192.
    // For point 8 to 2, pixel 0 lies at 0.5 * 4 = 2 and takes texel 2, giving 64.
    const Case cases[] = {
        {4, 8, 64, gfx::kFilterPoint, {0, 0, 64, 64, 128, 128, 192, 192}},
        {4, 8, 64, gfx::kFilterNone, {0, 0, 64, 64, 128, 128, 192, 192}},
        {4, 8, 64, gfx::kFilterLinear, {0, 16, 48, 80, 112, 144, 176, 192}},
        {8, 2, 32, gfx::kFilterPoint, {64, 192}},
        {8, 2, 32, gfx::kFilterLinear, {48, 176}},
    };
    for (const Case& c : cases) {
        gfx::Surface* src = target(c.from, c.from);
        // The ramp's alpha is already 0xFF, so the expected top byte also suits a target without
        // alpha.
        gfx::Surface* dst = target(c.to, c.to, gfx::kFormatX8R8G8B8);
        ramp(src, c.step);
        ASSERT_EQ(device->stretchRect(src, nullptr, dst, nullptr, c.filter), kOk);
        for (uint32_t y = 0; y < c.to; ++y) {
            for (uint32_t x = 0; x < c.to; ++x)
                EXPECT_EQ(pixel32(dst, x, y), 0xFF000055u | c.channel[x] << 16 | c.channel[y] << 8)
                    << c.from << " to " << c.to << " filter " << c.filter << " at " << x << ","
                    << y;
        }
    }
}

TEST_F(GfxCopy, StretchRectConvertsFormatsAndCopiesSubRectangles) {
    gfx::Surface* src = target(8, 8);
    ramp(src, 32);
    // Linear into a float target goes through floats.
    gfx::Surface* half = target(2, 2, gfx::kFormatA16B16G16R16F);
    ASSERT_EQ(device->stretchRect(src, nullptr, half, nullptr, gfx::kFilterLinear), kOk);
    float rgba[4];
    // The offset of one pitch plus 8 bytes is pixel (1, 1), as a pixel here is four 16-bit floats.
    gfx::unpackColour(gfx::kFormatA16B16G16R16F, half->bits() + half->pitch() + 8, rgba);
    // The value is that of the linear 8 to 2 case: position 1.5 * 4 - 0.5 = 5.5, times 32, is 176.
    // Half floats between 0.5 and 1 are about 0.0005 apart, hence the tolerance.
    EXPECT_NEAR(rgba[0], 176.0f / 255, 1e-3);
    EXPECT_NEAR(rgba[1], 176.0f / 255, 1e-3);
    EXPECT_NEAR(rgba[2], 85.0f / 255, 1e-3);
    // A rectangle of the same size: a plain copy to another place.
    gfx::Surface* dst = target(8, 8);
    // Both rectangles are 2 wide and 3 high, so linear filtering has nothing to blend. Source
    // points move by (4, -2): (1, 2) lands on (5, 0) and (2, 4) on (6, 2).
    gfx::Rect from{1, 2, 3, 5};
    gfx::Rect to{5, 0, 7, 3};
    ASSERT_EQ(device->stretchRect(src, &from, dst, &to, gfx::kFilterLinear), kOk);
    EXPECT_EQ(pixel32(dst, 5, 0), pixel32(src, 1, 2));
    EXPECT_EQ(pixel32(dst, 6, 2), pixel32(src, 2, 4));
    // The pixel just left of the destination rectangle must stay untouched.
    EXPECT_EQ(pixel32(dst, 4, 0), 0u);
}

TEST_F(GfxCopy, StretchRectRefusesBlocksPoolsAndPartialDepth) {
    gfx::Surface* rt = target(8, 8);
    gfx::Surface* dxt = plain(8, 8, gfx::kFormatDxt1, gfx::kPoolDefault);
    gfx::Surface* sys = plain(8, 8, gfx::kFormatA8R8G8B8, gfx::kPoolSystemMem);
    gfx::Surface* off = plain(8, 8, gfx::kFormatA8R8G8B8, gfx::kPoolDefault);
    gfx::Surface* depth16 = nullptr;
    gfx::Surface* depthA = nullptr;
    gfx::Surface* depthB = nullptr;
    ASSERT_EQ(device->getDepthStencilSurface(&depth16), kOk);
    made.push_back(depth16);
    ASSERT_EQ(device->createDepthStencilSurface(8, 8, gfx::kFormatD24S8, 0, 0, false, &depthA),
              kOk);
    made.push_back(depthA);
    // A second depth surface of equal size and format, needed for the one depth copy that is
    // accepted.
    ASSERT_EQ(device->createDepthStencilSurface(8, 8, gfx::kFormatD24S8, 0, 0, false, &depthB),
              kOk);
    made.push_back(depthB);
    gfx::Rect half{0, 0, 4, 4};
    gfx::Rect outside{4, 4, 12, 8};
    struct Case {
        gfx::Surface *src, *dst;
        const gfx::Rect *srcRect, *dstRect;
        uint32_t filter;
        plat::Result answer;
    };
    // A default-pool plain surface may be a source but not a destination. Depth goes only to depth
    // of the same kind, and whole: the same pair passes with null rectangles and fails with equal
    // partial ones.
    const Case cases[] = {
        {off, rt, nullptr, nullptr, gfx::kFilterLinear, kOk},
        {dxt, rt, nullptr, nullptr, gfx::kFilterPoint, kInvalidCall},
        {sys, rt, nullptr, nullptr, gfx::kFilterPoint, kInvalidCall},
        {rt, off, nullptr, nullptr, gfx::kFilterPoint, kInvalidCall},
        {rt, rt, nullptr, nullptr, gfx::kFilterPoint, kInvalidCall},
        {off, rt, nullptr, nullptr, gfx::kFilterAnisotropic, kInvalidCall},
        {off, rt, &outside, nullptr, gfx::kFilterPoint, kInvalidCall},
        {depthA, depthB, nullptr, nullptr, gfx::kFilterPoint, kOk},
        {depthA, depthB, &half, &half, gfx::kFilterPoint, kInvalidCall},
        {depthA, depth16, nullptr, nullptr, gfx::kFilterPoint, kInvalidCall},
        {depthA, rt, nullptr, nullptr, gfx::kFilterPoint, kInvalidCall},
    };
    // Marks the source before the loop, so that the accepted depth copy has something to carry
    // over.
    set32(depthA, 3, 3, 0xABCDEF01u);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(device->stretchRect(c.src, c.srcRect, c.dst, c.dstRect, c.filter), c.answer)
            << "case " << i;
    }
    // The word must arrive bit for bit, depth and stencil together, and survive the refused calls
    // that follow the copy.
    EXPECT_EQ(pixel32(depthB, 3, 3), 0xABCDEF01u);
}

TEST_F(GfxCopy, UpdateSurfaceCopiesFromSystemMemoryToAPoint) {
    gfx::Surface* sys = plain(4, 4, gfx::kFormatA8R8G8B8, gfx::kPoolSystemMem);
    gfx::Surface* rt = target(8, 8);
    ramp(sys, 16);
    // The 2 by 2 block from (1, 1) goes to (5, 6), so its last pixel (2, 2) ends at (6, 7).
    gfx::Rect r{1, 1, 3, 3};
    gfx::Point p{5, 6};
    ASSERT_EQ(device->updateSurface(sys, &r, rt, &p), kOk);
    EXPECT_EQ(pixel32(rt, 5, 6), pixel32(sys, 1, 1));
    EXPECT_EQ(pixel32(rt, 6, 7), pixel32(sys, 2, 2));
    EXPECT_EQ(pixel32(rt, 4, 6), 0u);

    // A 2 by 2 block placed at (7, 7) would need column and row 8 of an 8 by 8 target, so the call
    // fails instead of clipping.
    gfx::Point far{7, 7};
    // Same pixel size but another format: unlike stretchRect, this call does not convert.
    gfx::Surface* other = plain(4, 4, gfx::kFormatX8R8G8B8, gfx::kPoolSystemMem);
    EXPECT_EQ(device->updateSurface(sys, &r, rt, &far), kInvalidCall);
    EXPECT_EQ(device->updateSurface(other, nullptr, rt, nullptr), kInvalidCall);
    EXPECT_EQ(device->updateSurface(rt, nullptr, sys, nullptr), kInvalidCall);
}

TEST_F(GfxCopy, UpdateTextureCopiesOnlyTheDirtyRegion) {
    gfx::Texture* sys = nullptr;
    gfx::Texture* dst = nullptr;
    // Two levels: 8 by 8 and 4 by 4. Both textures share this shape, so levels pair up one to one
    // in the updates below.
    ASSERT_EQ(device->createTexture(8, 8, 2, 0, gfx::kFormatA8R8G8B8, gfx::kPoolSystemMem, &sys),
              kOk);
    ASSERT_EQ(device->createTexture(8, 8, 2, 0, gfx::kFormatA8R8G8B8, gfx::kPoolDefault, &dst),
              kOk);
    // Rewrites a whole level whatever the flags say; the flags decide only whether the lock marks
    // it dirty. A later update then shows by value which pixels it really copied.
    auto fill = [&](uint32_t level, uint32_t value, uint32_t flags) {
        gfx::LockedRect lr;
        ASSERT_EQ(sys->lockRect(level, &lr, nullptr, flags), kOk);
        gfx::Surface* s = sys->level(level);
        for (uint32_t y = 0; y < s->height(); ++y) {
            for (uint32_t x = 0; x < s->width(); ++x)
                std::memcpy(static_cast<uint8_t*>(lr.bits) + y * lr.pitch + x * 4, &value, 4);
        }
        ASSERT_EQ(sys->unlockRect(level), kOk);
    };
    // A new texture is dirty as a whole.
    fill(0, 1, 0);
    fill(1, 1, 0);
    ASSERT_EQ(device->updateTexture(sys, dst), kOk);
    EXPECT_EQ(pixel32(dst->level(0), 7, 7), 1u);
    EXPECT_EQ(pixel32(dst->level(1), 3, 3), 1u);

    // Locks that do not mark, then one rectangle marked by hand.
    fill(0, 2, gfx::kLockNoDirtyUpdate);
    fill(1, 2, gfx::kLockNoDirtyUpdate);
    // In level-0 pixels; at level 1 the same region halves to the single pixel (1, 1).
    gfx::Rect r{2, 2, 4, 4};
    ASSERT_EQ(sys->addDirtyRect(&r), kOk);
    ASSERT_EQ(device->updateTexture(sys, dst), kOk);
    // The source now holds 2 everywhere, so the 1s left outside prove that the first update
    // cleared the dirty state and that this one copied nothing but the marked region.
    for (uint32_t y = 0; y < 8; ++y) {
        for (uint32_t x = 0; x < 8; ++x)
            EXPECT_EQ(pixel32(dst->level(0), x, y), x >= 2 && x < 4 && y >= 2 && y < 4 ? 2u : 1u)
                << x << "," << y;
    }
    EXPECT_EQ(pixel32(dst->level(1), 1, 1), 2u);
    EXPECT_EQ(pixel32(dst->level(1), 2, 2), 1u);

    // A lock of level 1 marks its rectangle, in level-0 pixels.
    gfx::LockedRect lr;
    // Level-1 pixel (3, 0) doubles to columns 6 and 7, rows 0 and 1 of level 0, so (7, 1) is
    // refreshed and (5, 1) is not.
    gfx::Rect l1{3, 0, 4, 1};
    // Nothing is written under this lock: the lock itself marks the rectangle, and the source
    // already holds 2.
    ASSERT_EQ(sys->lockRect(1, &lr, &l1, 0), kOk);
    ASSERT_EQ(sys->unlockRect(1), kOk);
    ASSERT_EQ(device->updateTexture(sys, dst), kOk);
    EXPECT_EQ(pixel32(dst->level(0), 7, 1), 2u);
    EXPECT_EQ(pixel32(dst->level(0), 5, 1), 1u);
    EXPECT_EQ(pixel32(dst->level(1), 3, 0), 2u);

    // Kinds, pools and sizes must match.
    gfx::Texture* small = nullptr;
    // One level of 4 by 4 equals level 1 of the source, which lets the update skip the larger
    // level.
    ASSERT_EQ(device->createTexture(4, 4, 1, 0, gfx::kFormatA8R8G8B8, gfx::kPoolDefault, &small),
              kOk);
    EXPECT_EQ(device->updateTexture(sys, small), kOk);  // from the source's level 1
    EXPECT_EQ(device->updateTexture(dst, sys), kInvalidCall);
    EXPECT_EQ(device->updateTexture(small, dst), kInvalidCall);
    // Textures are not in the fixture's list, so their references are given back here.
    small->release();
    sys->release();
    dst->release();
}

TEST_F(GfxCopy, ReadBackOfTargetsAndTheFrontBuffer) {
    gfx::Surface* rt = target(4, 4);
    ramp(rt, 32);
    gfx::Surface* sys = plain(4, 4, gfx::kFormatA8R8G8B8, gfx::kPoolSystemMem);
    ASSERT_EQ(device->getRenderTargetData(rt, sys), kOk);
    // Comparing 64 bytes at once relies on both pitches being exactly 16, with no padding between
    // rows.
    EXPECT_EQ(std::memcmp(sys->bits(), rt->bits(), 4 * 4 * 4), 0);
    gfx::Surface* wrong = plain(4, 2, gfx::kFormatA8R8G8B8, gfx::kPoolSystemMem);
    EXPECT_EQ(device->getRenderTargetData(rt, wrong), kInvalidCall);
    EXPECT_EQ(device->getRenderTargetData(sys, rt), kInvalidCall);

    // Opaque black before the first frame, then the last presented frame.
    gfx::Surface* front = plain(16, 16, gfx::kFormatA8R8G8B8, gfx::kPoolSystemMem);
    ASSERT_EQ(device->getFrontBufferData(0, front), kOk);
    EXPECT_EQ(pixel32(front, 15, 15), 0xFF000000u);
    ASSERT_EQ(device->clear(0, nullptr, gfx::kClearTarget, 0x00336699u, 1.0f, 0), kOk);
    ASSERT_EQ(device->present(nullptr, nullptr, nullptr, nullptr), kOk);
    // Changes the back buffer without presenting, so a read of it in place of the front buffer
    // would give the wrong colour. The clear colour before it had alpha 0, yet the front buffer
    // reads as opaque.
    ASSERT_EQ(device->clear(0, nullptr, gfx::kClearTarget, 0u, 1.0f, 0), kOk);
    ASSERT_EQ(device->getFrontBufferData(0, front), kOk);
    EXPECT_EQ(pixel32(front, 0, 0), 0xFF336699u);
    EXPECT_EQ(pixel32(front, 15, 15), 0xFF336699u);
    EXPECT_EQ(device->getFrontBufferData(0, sys), kInvalidCall);
    EXPECT_EQ(device->getFrontBufferData(1, front), kInvalidCall);
}

TEST_F(GfxCopy, OcclusionQueriesCountWhatTheRasteriserReports) {
    gfx::Query* q = nullptr;
    ASSERT_EQ(device->createQuery(gfx::kQueryTypeOcclusion, &q), kOk);
    uint32_t count = 99;
    EXPECT_EQ(q->getData(&count, 4, gfx::kGetDataFlush), kInvalidCall);  // never issued
    // Adds samples as a draw would, holding the device lock for just this call.
    auto feed = [&](uint64_t n) {
        gfx::DeviceLock lock(device->state());
        gfx::addOcclusionSamples(*device, n);
    };
    feed(7);  // before the begin: not counted
    ASSERT_EQ(q->issue(gfx::kIssueBegin), kOk);
    feed(5);
    feed(6);
    ASSERT_EQ(q->issue(gfx::kIssueEnd), kOk);
    feed(100);  // after the end: not counted
    // No buffer and size 0 polls for completion without fetching the count.
    EXPECT_EQ(q->getData(nullptr, 0, 0), kOk);
    ASSERT_EQ(q->getData(&count, 4, 0), kOk);
    // Just the two feeds between begin and end count: 5 + 6 = 11.
    EXPECT_EQ(count, 11u);
    EXPECT_EQ(q->getData(&count, 2, 0), kInvalidCall);

    // Without a rasteriser nothing lands: 0. The hook delays the answer.
    gfx::test::setQueryNotReady(2);
    // The hook affects queries ended after it is set, so it has to come before this pair. The new
    // begin also drops the old count of 11.
    ASSERT_EQ(q->issue(gfx::kIssueBegin), kOk);
    ASSERT_EQ(q->issue(gfx::kIssueEnd), kOk);
    EXPECT_EQ(q->getData(&count, 4, 0), kNotReady);
    EXPECT_EQ(q->getData(&count, 4, 0), kNotReady);
    ASSERT_EQ(q->getData(&count, 4, 0), kOk);
    EXPECT_EQ(count, 0u);
    q->release();
}

TEST_F(GfxCopy, EventQueriesAndTheKindsOffered) {
    gfx::Query* e = nullptr;
    ASSERT_EQ(device->createQuery(gfx::kQueryTypeEvent, &e), kOk);
    // An event marks a single moment, so it takes an end and no begin.
    EXPECT_EQ(e->issue(gfx::kIssueBegin), kInvalidCall);
    ASSERT_EQ(e->issue(gfx::kIssueEnd), kOk);
    uint32_t done = 0;
    ASSERT_EQ(e->getData(&done, sizeof(done), 0), kOk);
    EXPECT_EQ(done, 1u);
    e->release();

    gfx::Query* q = nullptr;
    // A null out pointer asks whether the kind is offered and makes no query, so there is nothing
    // to release.
    EXPECT_EQ(device->createQuery(gfx::kQueryTypeOcclusion, nullptr), kOk);
    EXPECT_EQ(device->createQuery(4, &q), kNotAvailable);
    gfx::test::setQueriesUnavailable(true);
    EXPECT_EQ(device->createQuery(gfx::kQueryTypeOcclusion, &q), kNotAvailable);
    EXPECT_EQ(q, nullptr);

    // Calls nothing in the program makes.
    gfx::SwapChain* chain = nullptr;
    gfx::StateBlock* block = nullptr;
    EXPECT_EQ(device->createStateBlock(1, &block), kNotAvailable);
    EXPECT_EQ(device->createAdditionalSwapChain(&params, &chain), kNotAvailable);
    EXPECT_EQ(device->processVertices(0, 0, 3, nullptr, nullptr, 0), kNotAvailable);
    EXPECT_EQ(chain, nullptr);
    // Four attempts are counted: the event query, the null probe, the unknown kind and the one
    // refused by the hook. Failed calls count as well.
    EXPECT_EQ(device->stats()[gfx::Op::CreateQuery], 4u);
}

}  // namespace
