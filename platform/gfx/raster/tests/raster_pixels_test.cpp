// The pixel stage: the depth test, targets with their write masks and
// formats, the viewport and scissor, discards, derivatives from helper
// pixels, colour clamping, VPOS.
#include "platform/gfx/raster/tests/raster_fixture.h"

namespace {

// The whole 16 x 16 target at depth z, pre-transformed, in `colour`.
std::vector<RasterScreenVertex> pixelsQuad(float z, uint32_t colour = 0xFFFFFFFFu) {
    // The corners run top left, top right, bottom left, bottom right, the order a strip of two
    // triangles needs to fill the square. Positions are in pixels, with w fixed at 1, and all four
    // corners share one colour, so any pixel can stand for the whole quad.
    return {
        {0, 0, z, 1, colour}, {16, 0, z, 1, colour}, {0, 16, z, 1, colour}, {16, 16, z, 1, colour}};
}

// The same in clip space, with texture coordinates 0 .. 1 across it.
std::vector<RasterClipVertex> pixelsClipQuad(float z) {
    // Clip space has y pointing up, so y = 1 goes with texture row 0. The last value is 1 at all
    // four corners; programs that return the coordinates put it in alpha, where the tests read it
    // as a mark for a drawn pixel.
    return {{-1, 1, z, 1, 0, 0, 0, 1},
            {1, 1, z, 1, 1, 0, 0, 1},
            {-1, -1, z, 1, 0, 1, 0, 1},
            {1, -1, z, 1, 1, 1, 0, 1}};
}

uint32_t pixelsDepthWord(float z) { return uint32_t(double(z) * 16777215.0 + 0.5) << 8; }

TEST_F(RasterTest, DepthFunctionsCompareWithTheStoredDepth) {
    useScreenLayout();
    usePrograms(nullptr, nullptr);
    const struct {
        uint32_t func;
        bool passes[3];  // at z 0.25, 0.5 and 0.75 against 0.5
    } cases[] = {
        {gfx::kCmpNever, {false, false, false}},      {gfx::kCmpLess, {true, false, false}},
        {gfx::kCmpEqual, {false, true, false}},       {gfx::kCmpLessEqual, {true, true, false}},
        {gfx::kCmpGreater, {false, false, true}},     {gfx::kCmpNotEqual, {true, false, true}},
        {gfx::kCmpGreaterEqual, {false, true, true}}, {gfx::kCmpAlways, {true, true, true}},
    };
    const float depths[3] = {0.25f, 0.5f, 0.75f};
    for (const auto& c : cases)
        for (int i = 0; i < 3; ++i) {
            // Names the combination in a failure message, since the same checks run 24 times.
            SCOPED_TRACE("function " + std::to_string(c.func) + " at " + std::to_string(depths[i]));
            ASSERT_EQ(device->setRenderState(gfx::rs::kZFunc, c.func), kOk);
            // Each round starts afresh, because a draw that passes replaces the stored 0.5 that
            // the next depth is compared with. The stencil gets a non-zero pattern so that a depth
            // write spilling into the low byte would show up: a pass at 0.25 must leave
            // 0x4000005A.
            ASSERT_EQ(device->clear(0, nullptr,
                                    gfx::kClearTarget | gfx::kClearZBuffer | gfx::kClearStencil, 0,
                                    0.5f, 0x5A),
                      kOk);
            ASSERT_EQ(drawUp(gfx::kPrimitiveTriangleStrip, 2, pixelsQuad(depths[i])), kOk);
            EXPECT_EQ(pixel32(backBuffer, 3, 7), c.passes[i] ? 0xFFFFFFFFu : 0u);
            // Depth is written where the test passed; the stencil stays.
            EXPECT_EQ(pixel32(depth, 3, 7),
                      pixelsDepthWord(c.passes[i] ? depths[i] : 0.5f) | 0x5Au);
        }

    // Without depth writes the test still decides; with the depth test off
    // everything is drawn and the depth is left alone.
    ASSERT_EQ(device->setRenderState(gfx::rs::kZFunc, gfx::kCmpLess), kOk);
    ASSERT_EQ(device->setRenderState(gfx::rs::kZWriteEnable, 0), kOk);
    const uint32_t all = gfx::kClearTarget | gfx::kClearZBuffer | gfx::kClearStencil;
    // Clearing to 1.0 lets 0.25 pass the less-than test, so the colour changes while the depth
    // word has to stay at 0xFFFFFF00.
    ASSERT_EQ(device->clear(0, nullptr, all, 0, 1.0f, 0), kOk);
    ASSERT_EQ(drawUp(gfx::kPrimitiveTriangleStrip, 2, pixelsQuad(0.25f)), kOk);
    EXPECT_EQ(pixel32(backBuffer, 3, 7), 0xFFFFFFFFu);
    EXPECT_EQ(pixel32(depth, 3, 7), pixelsDepthWord(1.0f));
    // Depth writes are turned on again first, so that the unchanged depth checked at the end is
    // owed to the disabled depth test and not to the write state.
    ASSERT_EQ(device->setRenderState(gfx::rs::kZWriteEnable, 1), kOk);
    ASSERT_EQ(device->setRenderState(gfx::rs::kZEnable, 0), kOk);
    // With 0.0 stored, 0.25 would fail the less-than function still set. The white pixel therefore
    // shows that no comparison took place.
    ASSERT_EQ(device->clear(0, nullptr, all, 0, 0.0f, 0), kOk);
    ASSERT_EQ(drawUp(gfx::kPrimitiveTriangleStrip, 2, pixelsQuad(0.25f)), kOk);
    EXPECT_EQ(pixel32(backBuffer, 3, 7), 0xFFFFFFFFu);
    EXPECT_EQ(pixel32(depth, 3, 7), 0u);
}

TEST_F(RasterTest, WriteMasksKeepTheOtherChannelsOfTwoTargets) {
    useScreenLayout();
    usePrograms(nullptr,
                "void main(out float4 a : COLOR0, out float4 b : COLOR1) {\n"
                "    a = float4(1, 0.5, 0.25, 0.75); b = float4(0.2, 0.4, 0.6, 0.8);\n"
                "}\n");
    gfx::Surface* second = nullptr;
    ASSERT_EQ(device->createRenderTarget(16, 16, gfx::kFormatA8R8G8B8, 0, 0, true, &second), kOk);
    ASSERT_EQ(device->setRenderTarget(1, second), kOk);
    ASSERT_EQ(device->setRenderState(gfx::rs::kColourWriteEnable, 0x5), kOk);   // red, blue
    ASSERT_EQ(device->setRenderState(gfx::rs::kColourWriteEnable1, 0xA), kOk);  // green, alpha
    const uint32_t both = gfx::kClearTarget | gfx::kClearZBuffer;
    // The four bytes differ, so each channel can be told apart in the result. The clear fills
    // every channel even though the write masks are already set; the expected values below depend
    // on that.
    ASSERT_EQ(device->clear(0, nullptr, both, 0x11223344u, 1.0f, 0), kOk);
    ASSERT_EQ(drawUp(gfx::kPrimitiveTriangleStrip, 2, pixelsQuad(0.5f)), kOk);
    // Alpha 0x11 and green 0x33 are left from the clear; red 1 becomes 0xFF and blue 0.25 becomes
    // 63.75, rounded to 0x40.
    EXPECT_EQ(pixel32(backBuffer, 5, 5), 0x11FF3340u);
    // The complementary mask keeps red 0x22 and blue 0x44, while alpha 0.8 gives 204 (0xCC) and
    // green 0.4 gives 102 (0x66).
    EXPECT_EQ(pixel32(second, 5, 5), 0xCC226644u);
    // Without a write mask a target is not touched.
    ASSERT_EQ(device->setRenderState(gfx::rs::kColourWriteEnable1, 0), kOk);
    // The second target still holds 0xCC226644 from the first draw, so it has to be reset before
    // an untouched pixel can be recognised.
    ASSERT_EQ(device->clear(0, nullptr, both, 0x11223344u, 1.0f, 0), kOk);
    ASSERT_EQ(drawUp(gfx::kPrimitiveTriangleStrip, 2, pixelsQuad(0.5f)), kOk);
    EXPECT_EQ(pixel32(second, 5, 5), 0x11223344u);
    second->release();
}

TEST_F(RasterTest, ColoursConvertToEachTargetFormat) {
    useScreenLayout();
    usePrograms(nullptr,
                "void main(out float4 a : COLOR0, out float4 b : COLOR1, out float4 c : COLOR2,\n"
                "          out float4 d : COLOR3) {\n"
                "    a = b = c = d = float4(2, -1, 0.5, 0.25);\n"
                "}\n");
    gfx::Surface* rgb565 = floatTarget(1, gfx::kFormatR5G6B5);
    gfx::Surface* halves = floatTarget(2, gfx::kFormatA16B16G16R16F);
    gfx::Surface* floats = floatTarget(3);
    clear();
    // One draw writes the same colour to all four targets. In the back buffer 2 and -1 clamp to
    // 0xFF and 0x00, 0.5 rounds up from 127.5 to 0x80, and alpha 0.25 becomes 0x40.
    ASSERT_EQ(drawUp(gfx::kPrimitiveTriangleStrip, 2, pixelsQuad(0.5f)), kOk);
    // Unsigned normalised formats clamp to 0..1; float formats keep the value.
    EXPECT_EQ(pixel32(backBuffer, 9, 2), 0x40FF0080u);
    uint16_t packed;
    // Row 2, column 9 at two bytes a pixel. Rows are stepped by the pitch, which need not equal
    // the width in bytes.
    std::memcpy(&packed, rgb565->bits() + 2 * rgb565->pitch() + 9 * 2, 2);
    // Red fills its five bits with 31, green clamps to 0, and blue is 0.5 * 31 = 15.5, rounded up
    // to 16.
    EXPECT_EQ(packed, (31u << 11) | (0u << 5) | 16u);
    uint16_t half[4];
    std::memcpy(half, halves->bits() + 2 * halves->pitch() + 9 * 8, 8);
    // The half floats are stored red first: 2, -1, 0.5 and 0.25, all of which the format holds
    // exactly.
    EXPECT_EQ(half[0], 0x4000);
    EXPECT_EQ(half[1], 0xBC00);
    EXPECT_EQ(half[2], 0x3800);
    EXPECT_EQ(half[3], 0x3400);
    EXPECT_EQ(texel(floats, 9, 2), (RasterFloat4{2.0f, -1.0f, 0.5f, 0.25f}));
}

TEST_F(RasterTest, ViewportAndScissorBoundThePixels) {
    useClipLayout();
    usePrograms(kRasterPassVertex, kRasterTexCoordPixel);
    gfx::Surface* target = floatTarget(0);
    // The clip-space quad fills the viewport, its texture coordinates
    // spread over it.
    const gfx::Viewport viewport{4, 2, 8, 4, 0.0f, 1.0f};
    ASSERT_EQ(device->setViewport(&viewport), kOk);
    clear();
    ASSERT_EQ(drawUp(gfx::kPrimitiveTriangleStrip, 2, pixelsClipQuad(0.5f)), kOk);
    for (uint32_t y = 0; y < height(); ++y)
        for (uint32_t x = 0; x < width(); ++x) {
            // The right and bottom edges are exclusive: 4 + 8 = 12 and 2 + 4 = 6, so columns 4 to
            // 11 and rows 2 to 5 are drawn.
            const bool inside = x >= 4 && x < 12 && y >= 2 && y < 6;
            ASSERT_EQ(texel(target, x, y)[3], inside ? 1.0f : 0.0f) << x << ", " << y;
        }
    // The viewport's first pixel gets exactly 0, not half a step, because values are taken at the
    // pixel's whole-number position. Likewise (8, 4) gives (8 - 4) / 8 and (4 - 2) / 4, both 0.5.
    EXPECT_EQ(texel(target, 4, 2)[0], 0.0f);
    EXPECT_EQ(texel(target, 8, 4), (RasterFloat4{0.5f, 0.5f, 0.0f, 1.0f}));
    // The scissor rectangle cuts what the viewport lets through.
    const gfx::Rect scissor{0, 0, 6, 16};
    ASSERT_EQ(device->setScissorRect(&scissor), kOk);
    // Columns 6 to 11 still hold alpha 1 from the first draw and would fail the loop below if this
    // clear did not reach them.
    clear();  // before the test goes on: clears keep to the scissor rectangle
    ASSERT_EQ(device->setRenderState(gfx::rs::kScissorTestEnable, 1), kOk);
    ASSERT_EQ(drawUp(gfx::kPrimitiveTriangleStrip, 2, pixelsClipQuad(0.5f)), kOk);
    for (uint32_t y = 0; y < height(); ++y)
        for (uint32_t x = 0; x < width(); ++x) {
            // The result is the intersection: the scissor's exclusive right edge cuts the columns
            // to 4 and 5, while the rows are still bounded by the viewport.
            const bool inside = x >= 4 && x < 6 && y >= 2 && y < 6;
            ASSERT_EQ(texel(target, x, y)[3], inside ? 1.0f : 0.0f) << x << ", " << y;
        }
}

TEST_F(RasterTest, DiscardedPixelsWriteNeitherColourNorDepth) {
    useClipLayout();
    usePrograms(kRasterPassVertex,
                "float4 main(float4 t : TEXCOORD0) : COLOR0 { clip(t.x - 0.5); return t; }\n");
    gfx::Surface* target = floatTarget(0);
    clear();
    ASSERT_EQ(drawUp(gfx::kPrimitiveTriangleStrip, 2, pixelsClipQuad(0.25f)), kOk);
    for (uint32_t x = 0; x < width(); ++x) {
        // clip drops only negative values: x = 7 gives 7/16 - 0.5 = -0.0625 and is dropped, x = 8
        // gives exactly 0 and is kept.
        const bool kept = x >= 8;  // t.x = x / 16 at the pixel
        EXPECT_EQ(texel(target, x, 3)[3], kept ? 1.0f : 0.0f) << x;
        // A dropped pixel must keep the cleared depth of 1.0 although its 0.25 is nearer, so depth
        // may not be committed before the program has decided.
        EXPECT_EQ(pixel32(depth, x, 3), pixelsDepthWord(kept ? 0.25f : 1.0f)) << x;
    }
}

TEST_F(RasterTest, PixelProgramsGetDerivativesAndTheirPixelAtTheEdges) {
    useClipLayout();
    usePrograms(kRasterPassVertex,
                "float4 main(float4 t : TEXCOORD0, float2 at : VPOS) : COLOR0 {\n"
                "    return float4(ddx(t.x), ddy(t.y), at);\n"
                "}\n");
    gfx::Surface* target = floatTarget(0);
    // A triangle over the top left half: every pixel along its long edge
    // has neighbours outside it, which run only for the differences.
    const std::vector<RasterClipVertex> triangle = {
        {-1, 1, 0.5f, 1, 0, 0, 0, 1}, {1, 1, 0.5f, 1, 1, 0, 0, 1}, {-1, -1, 0.5f, 1, 0, 1, 0, 1}};
    clear();
    // Pixel (14, 1) is drawn, for example, but its right neighbour (15, 1) lies on the long edge
    // and is not; the coordinate there is still needed for the difference.
    ASSERT_EQ(drawUp(gfx::kPrimitiveTriangleList, 1, triangle), kOk);
    uint32_t drawn = 0;
    for (uint32_t y = 0; y < height(); ++y)
        for (uint32_t x = 0; x < width(); ++x) {
            const RasterFloat4 got = texel(target, x, y);
            // All zeros means untouched. Even pixel (0, 0), whose position is zero, is told apart
            // by its derivatives of 1/16.
            if (got == RasterFloat4{})
                continue;
            ++drawn;
            ASSERT_EQ(got, (RasterFloat4{1.0f / 16, 1.0f / 16, float(x), float(y)}))
                << x << ", " << y;
        }
    // A pixel is covered when x + y < 16, so row 0 has 16 pixels and row 15 has one. Pixels
    // exactly on the long edge are left out; the count catches both gaps and extra helper pixels
    // being written.
    EXPECT_EQ(drawn, 136u);  // 16 + 15 + ... + 1
}

TEST_F(RasterTest, ColoursAreClampedBelowProfile3) {
    useClipLayout();
    const char* vertex =
        "void main(float4 p : POSITION, float4 t : TEXCOORD0,\n"
        "          out float4 op : POSITION, out float4 oc : COLOR0) { op = p; oc = t; }\n";
    const char* pixel = "float4 main(float4 c : COLOR0) : COLOR0 { return c; }\n";
    std::vector<RasterClipVertex> quad = pixelsClipQuad(0.5f);
    // All corners get the same values, so interpolation cannot alter them and any pixel will do.
    // They lie above 1, below 0 and within the range, to exercise both limits and the case that
    // must pass unchanged.
    for (auto& v : quad) {
        v.u = 2.0f;
        v.v = -1.0f;
        v.s = 0.5f;
        v.t = 3.0f;
    }
    // A float target stores values outside 0..1, so any clamping seen comes from the colour's way
    // through the programs and not from the format.
    gfx::Surface* target = floatTarget(0);
    for (const char* profile : {"ps_2_0", "ps_3_0"}) {
        SCOPED_TRACE(profile);
        usePrograms(vertex, pixel, profile);
        clear();
        ASSERT_EQ(drawUp(gfx::kPrimitiveTriangleStrip, 2, quad), kOk);
        // The comparison goes through std::string because comparing the two char pointers would
        // compare addresses.
        const RasterFloat4 want = std::string(profile) == "ps_2_0"
                                      ? RasterFloat4{1.0f, 0.0f, 0.5f, 1.0f}
                                      : RasterFloat4{2.0f, -1.0f, 0.5f, 3.0f};
        EXPECT_EQ(texel(target, 6, 9), want);
    }
}

TEST_F(RasterTest, ValuesAreInterpolatedWithPerspective) {
    useClipLayout();
    usePrograms(
        "void main(float4 p : POSITION, float4 t : TEXCOORD0,\n"
        "          out float4 op : POSITION, out float4 ot : TEXCOORD0, out float f : FOG) {\n"
        "    op = p; ot = t; f = 1 - t.x;\n"
        "}\n",
        "float4 main(float4 t : TEXCOORD0, float f : FOG) : COLOR0 { return float4(t.x, f, 0, 1); "
        "}\n");
    gfx::Surface* target = floatTarget(0);
    // The left edge at w = 1, the right one at w = 3, u from 0 to 1: at
    // x (in clip units after the divide) u is (x + 1) / (4 - 2x).
    const std::vector<RasterClipVertex> quad = {{-1, 1, 0.5f, 1, 0, 0, 0, 1},
                                                {3, 3, 1.5f, 3, 1, 0, 0, 1},
                                                {-1, -1, 0.5f, 1, 0, 0, 0, 1},
                                                {3, -3, 1.5f, 3, 1, 0, 0, 1}};
    clear();
    ASSERT_EQ(drawUp(gfx::kPrimitiveTriangleStrip, 2, quad), kOk);
    for (uint32_t x = 0; x < width(); ++x) {
        // Sampling at whole pixels puts x = 0 at -1 and x = 8 at 0, the middle of the target.
        const double ndc = double(x) / 8.0 - 1.0;
        // Follows from u / w and 1 / w being linear on the screen. At x = 8 this gives 1 / 4 =
        // 0.25, where interpolation without perspective would give 0.5.
        const double u = (ndc + 1.0) / (4.0 - 2.0 * ndc);
        const RasterFloat4 got = texel(target, x, 5);
        EXPECT_NEAR(got[0], u, 1e-6) << x;
        // The fog value is 1 - u at the corners and must take the same perspective correction as
        // the texture coordinate: 0.75 at x = 8.
        EXPECT_NEAR(got[1], 1.0 - u, 1e-6) << x;
        // Depth is linear on the screen: z / w is 0.5 everywhere.
        EXPECT_EQ(pixel32(depth, x, 5), pixelsDepthWord(0.5f)) << x;
    }
}

}  // namespace
