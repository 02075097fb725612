// What happens to a shaded pixel: the alpha test, the stencil test and its
// operations (two-sided), blending, occlusion counts, and the same image
// from any number of workers.
#include <cmath>
#include <cstdlib>
#include <random>

#include "platform/gfx/raster/raster_internal.h"
#include "platform/gfx/raster/tests/raster_fixture.h"

namespace {

// The pixel program's colour is c0.
constexpr char kOutputConstant[] =
    "float4 colour : register(c0);\n"
    "float4 main() : COLOR0 { return colour; }\n";

class RasterOutputTest : public RasterTest {
public:
    void SetUp() override {
        RasterTest::SetUp();
        useScreenLayout();
        usePrograms(nullptr, kOutputConstant);
        state(gfx::rs::kCullMode, gfx::kCullNone);
        clear();
    }

    // The whole target at depth z, clockwise (or counter-clockwise), in c0's
    // colour.
    plat::Result fill(const RasterFloat4& colour, float z = 0.5f, bool clockwise = true) {
        pixelConstant(0, colour);
        const float w = float(width()), h = float(height());
        std::vector<RasterScreenVertex> quad = {
            {0, 0, z, 1, 0}, {w, 0, z, 1, 0}, {0, h, z, 1, 0}, {w, h, z, 1, 0}};
        if (!clockwise)
            std::swap(quad[1], quad[2]);
        return drawUp(gfx::kPrimitiveTriangleStrip, 2, quad);
    }

    void state(uint32_t s, uint32_t value) { ASSERT_EQ(device->setRenderState(s, value), kOk); }

    uint8_t stencilAt(uint32_t x, uint32_t y) { return uint8_t(pixel32(depth, x, y)); }
};

TEST_F(RasterOutputTest, EachBlendFactorAndOperation) {
    gfx::Surface* target = floatTarget(0);
    // Source (0.5, 0.25, 0.75, 0.125) over destination (0.25, 0.5, 1, 0.75).
    const RasterFloat4 source{0.5f, 0.25f, 0.75f, 0.125f}, dest{0.25f, 0.5f, 1, 0.75f};
    const struct {
        uint32_t src, dst, op;
        RasterFloat4 want;
    } cases[] = {
        // Source factors.
        {gfx::kBlendZero, gfx::kBlendZero, gfx::kBlendOpAdd, {0, 0, 0, 0}},
        {gfx::kBlendOne, gfx::kBlendZero, gfx::kBlendOpAdd, source},
        {gfx::kBlendSrcColour,
         gfx::kBlendZero,
         gfx::kBlendOpAdd,
         {0.25f, 0.0625f, 0.5625f, 0.015625f}},
        {gfx::kBlendInvSrcColour,
         gfx::kBlendZero,
         gfx::kBlendOpAdd,
         {0.25f, 0.1875f, 0.1875f, 0.109375f}},
        {gfx::kBlendSrcAlpha,
         gfx::kBlendZero,
         gfx::kBlendOpAdd,
         {0.0625f, 0.03125f, 0.09375f, 0.015625f}},
        {gfx::kBlendInvSrcAlpha,
         gfx::kBlendZero,
         gfx::kBlendOpAdd,
         {0.4375f, 0.21875f, 0.65625f, 0.109375f}},
        {gfx::kBlendDestAlpha,
         gfx::kBlendZero,
         gfx::kBlendOpAdd,
         {0.375f, 0.1875f, 0.5625f, 0.09375f}},
        {gfx::kBlendInvDestAlpha,
         gfx::kBlendZero,
         gfx::kBlendOpAdd,
         {0.125f, 0.0625f, 0.1875f, 0.03125f}},
        {gfx::kBlendDestColour,
         gfx::kBlendZero,
         gfx::kBlendOpAdd,
         {0.125f, 0.125f, 0.75f, 0.09375f}},
        {gfx::kBlendInvDestColour,
         gfx::kBlendZero,
         gfx::kBlendOpAdd,
         {0.375f, 0.125f, 0, 0.03125f}},
        {gfx::kBlendSrcAlphaSat,
         gfx::kBlendZero,
         gfx::kBlendOpAdd,
         {0.0625f, 0.03125f, 0.09375f, 0.125f}},
        // Destination factors.
        {gfx::kBlendZero, gfx::kBlendOne, gfx::kBlendOpAdd, dest},
        {gfx::kBlendZero,
         gfx::kBlendSrcColour,
         gfx::kBlendOpAdd,
         {0.125f, 0.125f, 0.75f, 0.09375f}},
        {gfx::kBlendZero,
         gfx::kBlendInvSrcAlpha,
         gfx::kBlendOpAdd,
         {0.21875f, 0.4375f, 0.875f, 0.65625f}},
        {gfx::kBlendZero, gfx::kBlendDestColour, gfx::kBlendOpAdd, {0.0625f, 0.25f, 1, 0.5625f}},
        // Operations (MIN and MAX take no factors).
        {gfx::kBlendOne, gfx::kBlendOne, gfx::kBlendOpAdd, {0.75f, 0.75f, 1.75f, 0.875f}},
        {gfx::kBlendOne, gfx::kBlendOne, gfx::kBlendOpSubtract, {0.25f, -0.25f, -0.25f, -0.625f}},
        {gfx::kBlendOne, gfx::kBlendOne, gfx::kBlendOpRevSubtract, {-0.25f, 0.25f, 0.25f, 0.625f}},
        {gfx::kBlendZero, gfx::kBlendZero, gfx::kBlendOpMin, {0.25f, 0.25f, 0.75f, 0.125f}},
        {gfx::kBlendZero, gfx::kBlendZero, gfx::kBlendOpMax, {0.5f, 0.5f, 1, 0.75f}},
        // The usual alpha blend.
        {gfx::kBlendSrcAlpha,
         gfx::kBlendInvSrcAlpha,
         gfx::kBlendOpAdd,
         {0.28125f, 0.46875f, 0.96875f, 0.671875f}},
        // Values that are no factor or operation act as the defaults: ONE,
        // ZERO, ADD.
        {0, 99, 0, source},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.src) + " " + std::to_string(c.dst) + " " +
                     std::to_string(c.op));
        state(gfx::rs::kAlphaBlendEnable, 0);
        ASSERT_EQ(fill(dest), kOk);
        state(gfx::rs::kAlphaBlendEnable, 1);
        state(gfx::rs::kSrcBlend, c.src);
        state(gfx::rs::kDestBlend, c.dst);
        state(gfx::rs::kBlendOp, c.op);
        ASSERT_EQ(fill(source), kOk);
        EXPECT_EQ(texel(target, 5, 6), c.want);
    }

    // Separate alpha: alpha by its own factors and operation (ONE, ONE,
    // MAX), the colours as before; the alpha states count only while it is
    // on.
    state(gfx::rs::kSrcBlend, gfx::kBlendSrcAlpha);
    state(gfx::rs::kDestBlend, gfx::kBlendInvSrcAlpha);
    state(gfx::rs::kBlendOp, gfx::kBlendOpAdd);
    state(gfx::rs::kSrcBlendAlpha, gfx::kBlendOne);
    state(gfx::rs::kDestBlendAlpha, gfx::kBlendOne);
    state(gfx::rs::kBlendOpAlpha, gfx::kBlendOpMax);
    for (uint32_t separate : {1u, 0u}) {
        state(gfx::rs::kAlphaBlendEnable, 0);
        ASSERT_EQ(fill(dest), kOk);
        state(gfx::rs::kAlphaBlendEnable, 1);
        state(gfx::rs::kSeparateAlphaBlendEnable, separate);
        ASSERT_EQ(fill(source), kOk);
        EXPECT_EQ(texel(target, 5, 6),
                  (RasterFloat4{0.28125f, 0.46875f, 0.96875f, separate ? 0.75f : 0.671875f}));
    }
}

TEST_F(RasterOutputTest, BlendingClampsTheSourceOfUnsignedTargetsOnly) {
    // The back buffer holds bytes; target 1 floats. Both blend ONE + ONE.
    gfx::Surface* floats = floatTarget(1);
    usePrograms(nullptr,
                "float4 colour : register(c0);\n"
                "void main(out float4 a : COLOR0, out float4 b : COLOR1) { a = b = colour; }\n");
    ASSERT_EQ(device->clear(0, nullptr, gfx::kClearTarget, 0xFF404040u, 1.0f, 0), kOk);
    state(gfx::rs::kAlphaBlendEnable, 1);
    state(gfx::rs::kDestBlend, gfx::kBlendOne);
    state(gfx::rs::kColourWriteEnable1, 0xF);
    ASSERT_EQ(fill({2, -1, 0.25f, 1}), kOk);
    // Red 1 + 0.25 clamps to 255, green 0 + 0.25 (a source of -1 counts as
    // 0), blue 0.25 + 0.25 is 128, alpha 255.
    EXPECT_EQ(pixel32(backBuffer, 2, 2), 0xFFFF4080u);
    const float quarter = 64 / 255.0f;
    EXPECT_EQ(texel(floats, 2, 2), (RasterFloat4{2 + quarter, -1 + quarter, 0.25f + quarter, 2}));
    // The write mask still keeps channels: blue alone.
    state(gfx::rs::kColourWriteEnable, 0x4);
    ASSERT_EQ(device->clear(0, nullptr, gfx::kClearTarget, 0xFF404040u, 1.0f, 0), kOk);
    ASSERT_EQ(fill({2, -1, 0.25f, 1}), kOk);
    EXPECT_EQ(pixel32(backBuffer, 2, 2), 0xFF404080u);
}

TEST_F(RasterOutputTest, AlphaTestComparesAlphaWithTheReference) {
    state(gfx::rs::kAlphaTestEnable, 1);
    state(gfx::rs::kAlphaRef, 0x180);  // the low byte counts
    const struct {
        uint32_t func;
        bool passes[3];  // alpha 127, 128, 129 against 128
    } cases[] = {
        {gfx::kCmpNever, {false, false, false}},      {gfx::kCmpLess, {true, false, false}},
        {gfx::kCmpEqual, {false, true, false}},       {gfx::kCmpLessEqual, {true, true, false}},
        {gfx::kCmpGreater, {false, false, true}},     {gfx::kCmpNotEqual, {true, false, true}},
        {gfx::kCmpGreaterEqual, {false, true, true}}, {gfx::kCmpAlways, {true, true, true}},
    };
    const float alphas[3] = {127 / 255.0f, 128 / 255.0f, 129 / 255.0f};
    for (const auto& c : cases)
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE("function " + std::to_string(c.func) + " alpha " + std::to_string(i));
            state(gfx::rs::kAlphaFunc, c.func);
            ASSERT_EQ(device->clear(0, nullptr,
                                    gfx::kClearTarget | gfx::kClearZBuffer | gfx::kClearStencil, 0,
                                    1.0f, 7),
                      kOk);
            state(gfx::rs::kStencilEnable, 1);
            state(gfx::rs::kStencilPass, gfx::kStencilOpIncr);
            ASSERT_EQ(fill({1, 1, 1, alphas[i]}, 0.25f), kOk);
            state(gfx::rs::kStencilEnable, 0);
            // A pixel the test drops writes neither colour, depth nor stencil.
            const uint32_t colour = 0x00FFFFFFu | uint32_t(127 + i) << 24;
            EXPECT_EQ(pixel32(backBuffer, 4, 4), c.passes[i] ? colour : 0u);
            const uint32_t depthWord =
                c.passes[i] ? uint32_t(0.25 * 16777215.0 + 0.5) << 8 | 8 : 0xFFFFFF07u;
            EXPECT_EQ(pixel32(depth, 4, 4), depthWord);
        }
    // What the test drops takes no stencil operation either, not even that
    // of a failed depth test (the depth test runs after it).
    state(gfx::rs::kAlphaFunc, gfx::kCmpNever);
    state(gfx::rs::kStencilEnable, 1);
    state(gfx::rs::kStencilZFail, gfx::kStencilOpIncr);
    ASSERT_EQ(device->clear(0, nullptr, gfx::kClearZBuffer | gfx::kClearStencil, 0, 0.5f, 7), kOk);
    ASSERT_EQ(fill({1, 1, 1, 1}, 0.75f), kOk);
    EXPECT_EQ(stencilAt(4, 4), 7);
    state(gfx::rs::kAlphaFunc, gfx::kCmpAlways);
    ASSERT_EQ(fill({1, 1, 1, 1}, 0.75f), kOk);
    EXPECT_EQ(stencilAt(4, 4), 8);
    state(gfx::rs::kStencilEnable, 0);

    // Off, everything passes.
    state(gfx::rs::kAlphaTestEnable, 0);
    state(gfx::rs::kAlphaFunc, gfx::kCmpNever);
    clear();
    ASSERT_EQ(fill({1, 1, 1, 0}), kOk);
    EXPECT_EQ(pixel32(backBuffer, 4, 4), 0x00FFFFFFu);
}

TEST_F(RasterOutputTest, StencilTestsAndOperationsWithTwoSides) {
    // A quad at depth 0.25 (passing LESS against 0.5) or 0.75 (failing).
    state(gfx::rs::kZFunc, gfx::kCmpLess);
    state(gfx::rs::kStencilEnable, 1);
    using namespace gfx;
    const struct {
        const char* name;
        uint32_t before;
        uint32_t func, ref, mask, writeMask;
        uint32_t fail, zfail, pass;
        bool depthPasses;
        bool clockwise;
        uint32_t twoSided;  // with the counter-clockwise set: func ALWAYS, pass INCR
        uint32_t after;
        bool drawn;
    } cases[] = {
        {"replace", 0x00, kCmpAlways, 0x5A, 0xFF, 0xFF, kStencilOpKeep, kStencilOpKeep,
         kStencilOpReplace, true, true, 0, 0x5A, true},
        {"fail incr", 0x10, kCmpNever, 0, 0xFF, 0xFF, kStencilOpIncr, kStencilOpZero,
         kStencilOpZero, true, true, 0, 0x11, false},
        {"zfail decr wraps", 0x00, kCmpAlways, 0, 0xFF, 0xFF, kStencilOpZero, kStencilOpDecr,
         kStencilOpZero, false, true, 0, 0xFF, false},
        {"incrsat stops", 0xFF, kCmpAlways, 0, 0xFF, 0xFF, kStencilOpKeep, kStencilOpKeep,
         kStencilOpIncrSat, true, true, 0, 0xFF, true},
        {"incr wraps", 0xFF, kCmpAlways, 0, 0xFF, 0xFF, kStencilOpKeep, kStencilOpKeep,
         kStencilOpIncr, true, true, 0, 0x00, true},
        {"decrsat stops", 0x00, kCmpAlways, 0, 0xFF, 0xFF, kStencilOpKeep, kStencilOpKeep,
         kStencilOpDecrSat, true, true, 0, 0x00, true},
        {"invert through the write mask", 0x0F, kCmpAlways, 0, 0xFF, 0x3C, kStencilOpKeep,
         kStencilOpKeep, kStencilOpInvert, true, true, 0, 0x33, true},
        {"zero", 0x77, kCmpAlways, 0, 0xFF, 0xFF, kStencilOpKeep, kStencilOpKeep, kStencilOpZero,
         true, true, 0, 0x00, true},
        {"equal through the mask", 0x32, kCmpEqual, 0x12, 0x0F, 0xFF, kStencilOpZero,
         kStencilOpZero, kStencilOpReplace, true, true, 0, 0x12, true},
        {"ref less than stored", 0x20, kCmpLess, 0x10, 0xFF, 0xFF, kStencilOpZero, kStencilOpZero,
         kStencilOpIncr, true, true, 0, 0x21, true},
        {"ref greater than stored", 0x20, kCmpGreater, 0x10, 0xFF, 0xFF, kStencilOpInvert,
         kStencilOpZero, kStencilOpIncr, true, true, 0, 0xDF, false},
        {"two-sided, clockwise", 0x05, kCmpAlways, 0, 0xFF, 0xFF, kStencilOpKeep, kStencilOpKeep,
         kStencilOpDecr, true, true, 1, 0x04, true},
        {"two-sided, counter-clockwise", 0x05, kCmpAlways, 0, 0xFF, 0xFF, kStencilOpKeep,
         kStencilOpKeep, kStencilOpDecr, true, false, 1, 0x06, true},
        {"one-sided, counter-clockwise", 0x05, kCmpAlways, 0, 0xFF, 0xFF, kStencilOpKeep,
         kStencilOpKeep, kStencilOpDecr, true, false, 0, 0x04, true},
        {"no operation: keep", 0x05, kCmpAlways, 0, 0xFF, 0xFF, kStencilOpKeep, kStencilOpKeep, 99,
         true, true, 0, 0x05, true},
    };
    state(rs::kCcwStencilFunc, kCmpAlways);
    state(rs::kCcwStencilFail, kStencilOpZero);
    state(rs::kCcwStencilZFail, kStencilOpZero);
    state(rs::kCcwStencilPass, kStencilOpIncr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(device->clear(0, nullptr, kClearTarget | kClearZBuffer | kClearStencil, 0, 0.5f,
                                c.before),
                  kOk);
        state(rs::kStencilFunc, c.func);
        state(rs::kStencilRef, c.ref);
        state(rs::kStencilMask, c.mask);
        state(rs::kStencilWriteMask, c.writeMask);
        state(rs::kStencilFail, c.fail);
        state(rs::kStencilZFail, c.zfail);
        state(rs::kStencilPass, c.pass);
        state(rs::kTwoSidedStencilMode, c.twoSided);
        ASSERT_EQ(fill({1, 1, 1, 1}, c.depthPasses ? 0.25f : 0.75f, c.clockwise), kOk);
        EXPECT_EQ(stencilAt(9, 3), c.after);
        EXPECT_EQ(pixel32(backBuffer, 9, 3), c.drawn ? 0xFFFFFFFFu : 0u);
        // The depth changes only where the pixel is drawn.
        EXPECT_EQ(pixel32(depth, 9, 3) >> 8,
                  c.drawn ? uint32_t(0.25 * 16777215.0 + 0.5) : uint32_t(0.5 * 16777215.0 + 0.5));
    }
}

// A closed box from z 2 to 4 in view space, x 0.5 .. 2.5, y -1 .. 1, seen
// through a projection with near 1 and far 5: twelve triangles, each
// clockwise seen from outside.
std::vector<RasterClipVertex> outputBox() {
    auto corner = [](int i) {
        const float x = (i & 1) ? 2.5f : 0.5f, y = (i & 2) ? 1.0f : -1.0f,
                    z = (i & 4) ? 4.0f : 2.0f;
        return RasterClipVertex{x, y, (z - 1.0f) * 5.0f / 4.0f, z, 0, 0, 0, 1};
    };
    // Faces as four corners counter-clockwise seen from outside in a
    // right-handed view (x right, y up, z away): on the screen (y down)
    // they turn clockwise.
    const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                             {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    std::vector<RasterClipVertex> out;
    for (const auto& f : faces)
        for (int t : {0, 1, 2, 0, 2, 3})
            out.push_back(corner(f[t]));
    return out;
}

TEST_F(RasterOutputTest, ClosedShadowVolumeLeavesNoCount) {
    open(64, 64);
    useClipLayout();
    usePrograms(kRasterPassVertex, kOutputConstant);
    // The box covers columns 36 to 63 and rows 16 to 47, at depths 0.625 to
    // 0.9375. The scene's depth, in three bands of rows: in front of the
    // whole box (0.1, rows 0-27), inside it (0.8, rows 28-35) and behind it
    // (0.99, rows 36-63). Stencil 0, but 0x80 (which takes no counts) in
    // columns 48-55.
    ASSERT_EQ(
        device->clear(0, nullptr, gfx::kClearTarget | gfx::kClearStencil, 0xFFFFFFFFu, 1.0f, 0),
        kOk);
    const gfx::Rect bands[3] = {{0, 0, 64, 28}, {0, 28, 64, 36}, {0, 36, 64, 64}};
    const float bandDepths[3] = {0.1f, 0.8f, 0.99f};
    for (int b = 0; b < 3; ++b)
        ASSERT_EQ(device->clear(1, &bands[b], gfx::kClearZBuffer, 0, bandDepths[b], 0), kOk);
    const gfx::Rect marked{48, 0, 56, 64};
    ASSERT_EQ(device->clear(1, &marked, gfx::kClearStencil, 0, 0.0f, 0x80), kOk);
    auto isMarked = [](uint32_t x) { return x >= 48 && x < 56; };

    // The volume passes: no colour, no depth writes, depth-fail counting.
    const std::vector<RasterClipVertex> box = outputBox();
    state(gfx::rs::kZWriteEnable, 0);
    state(gfx::rs::kZFunc, gfx::kCmpLessEqual);
    state(gfx::rs::kColourWriteEnable, 0);
    state(gfx::rs::kStencilEnable, 1);
    state(gfx::rs::kStencilFunc, gfx::kCmpNotEqual);
    state(gfx::rs::kStencilRef, 0x80);
    state(gfx::rs::kStencilMask, 0x80);
    state(gfx::rs::kStencilWriteMask, 0x7F);
    state(gfx::rs::kCullMode, gfx::kCullCw);
    state(gfx::rs::kStencilZFail, gfx::kStencilOpIncrSat);
    ASSERT_EQ(drawUp(gfx::kPrimitiveTriangleList, 12, box), kOk);
    // The back faces counted where the scene is in front of them.
    uint32_t counted = 0;
    for (uint32_t y = 0; y < 64; ++y)
        for (uint32_t x = 0; x < 64; ++x) {
            const uint8_t s = stencilAt(x, y);
            if (isMarked(x))
                ASSERT_EQ(s, 0x80) << x << ", " << y;
            else if (y >= 36)
                ASSERT_EQ(s, 0) << x << ", " << y;
            else
                ASSERT_LE(s, 1) << x << ", " << y;
            counted += y < 28 && s == 1;
        }
    EXPECT_GT(counted, 200u);
    state(gfx::rs::kCullMode, gfx::kCullCcw);
    state(gfx::rs::kStencilZFail, gfx::kStencilOpDecrSat);
    ASSERT_EQ(drawUp(gfx::kPrimitiveTriangleList, 12, box), kOk);
    // Wherever the scene lies outside the box every count went again; only
    // where it lies inside (the middle band) are pixels in shadow.
    uint32_t shadowed = 0;
    for (uint32_t y = 0; y < 64; ++y)
        for (uint32_t x = 0; x < 64; ++x) {
            const uint8_t s = stencilAt(x, y);
            if (isMarked(x))
                ASSERT_EQ(s, 0x80) << x << ", " << y;
            else if (y < 28 || y >= 36)
                ASSERT_EQ(s, 0) << x << ", " << y;
            else
                ASSERT_LE(s, 1) << x << ", " << y;
            shadowed += s == 1;
        }
    EXPECT_GT(shadowed, 100u);

    // The darkening quad: 40 % black where the count is not 0; every pixel
    // it covers gets stencil 0, bit 7 included.
    usePrograms(kRasterPassVertex, kOutputConstant);
    state(gfx::rs::kColourWriteEnable, 0xF);
    state(gfx::rs::kZEnable, 0);
    state(gfx::rs::kStencilRef, 0);
    state(gfx::rs::kStencilMask, 0x7F);
    state(gfx::rs::kStencilWriteMask, 0xFF);
    state(gfx::rs::kStencilPass, gfx::kStencilOpZero);
    state(gfx::rs::kStencilFail, gfx::kStencilOpZero);
    state(gfx::rs::kStencilZFail, gfx::kStencilOpZero);
    state(gfx::rs::kCullMode, gfx::kCullNone);
    state(gfx::rs::kAlphaBlendEnable, 1);
    state(gfx::rs::kSrcBlend, gfx::kBlendSrcAlpha);
    state(gfx::rs::kDestBlend, gfx::kBlendInvSrcAlpha);
    std::vector<uint8_t> before(64 * 64);
    for (uint32_t i = 0; i < 64 * 64; ++i)
        before[i] = stencilAt(i % 64, i / 64);
    pixelConstant(0, {0, 0, 0, 0.4f});
    const std::vector<RasterClipVertex> screen = {{-1, 1, 0.5f, 1, 0, 0, 0, 1},
                                                  {1, 1, 0.5f, 1, 0, 0, 0, 1},
                                                  {-1, -1, 0.5f, 1, 0, 0, 0, 1},
                                                  {1, -1, 0.5f, 1, 0, 0, 0, 1}};
    ASSERT_EQ(drawUp(gfx::kPrimitiveTriangleStrip, 2, screen), kOk);
    for (uint32_t y = 0; y < 64; ++y)
        for (uint32_t x = 0; x < 64; ++x) {
            ASSERT_EQ(stencilAt(x, y), 0) << x << ", " << y;
            // Colours 255 x 0.6 = 153; alpha 0.4 x 0.4 + 0.6 = 0.76, 194.
            ASSERT_EQ(pixel32(backBuffer, x, y),
                      before[y * 64 + x] == 1 ? 0xC2999999u : 0xFFFFFFFFu)
                << x << ", " << y;
        }
}

TEST_F(RasterOutputTest, OcclusionQueriesCountThePixelsThatPassAndAreWritten) {
    open(256, 256);
    useScreenLayout();
    usePrograms(nullptr,
                "float4 main(float2 at : VPOS) : COLOR0 {\n"
                "    clip(at.x - 63.5);\n"
                "    return float4(1, 1, 1, 1);\n"
                "}\n");
    gfx::Query* query = nullptr;
    ASSERT_EQ(device->createQuery(gfx::kQueryTypeOcclusion, &query), kOk);
    keep(query);
    auto counted = [&](auto draw) {
        EXPECT_EQ(query->issue(gfx::kIssueBegin), kOk);
        draw();
        EXPECT_EQ(query->issue(gfx::kIssueEnd), kOk);
        uint32_t n = 0;
        EXPECT_EQ(query->getData(&n, 4, gfx::kGetDataFlush), kOk);
        return n;
    };
    clear();
    // Discards (the left quarter) and colour writes off.
    state(gfx::rs::kColourWriteEnable, 0);
    EXPECT_EQ(counted([&] { fill({1, 1, 1, 1}); }), 192u * 256u);
    EXPECT_EQ(pixel32(backBuffer, 100, 100), 0u);
    state(gfx::rs::kColourWriteEnable, 0xF);
    // Behind what the first draw left: nothing passes.
    EXPECT_EQ(counted([&] { fill({1, 1, 1, 1}, 0.75f); }), 0u);
    // A plain full-target quad: every pixel.
    usePrograms(nullptr, kOutputConstant);
    clear();
    EXPECT_EQ(counted([&] { fill({1, 1, 1, 1}); }), 65536u);
    // The stencil test drops pixels too: stencil 1 in the top half only.
    const gfx::Rect top{0, 0, 256, 128};
    ASSERT_EQ(device->clear(0, nullptr, gfx::kClearZBuffer | gfx::kClearStencil, 0, 1.0f, 0), kOk);
    ASSERT_EQ(device->clear(1, &top, gfx::kClearStencil, 0, 1.0f, 1), kOk);
    state(gfx::rs::kStencilEnable, 1);
    state(gfx::rs::kStencilFunc, gfx::kCmpEqual);
    state(gfx::rs::kStencilRef, 1);
    EXPECT_EQ(counted([&] { fill({1, 1, 1, 1}); }), 32768u);
}

TEST_F(RasterOutputTest, OneAndThreeWorkersDrawTheSameBytes) {
    open(64, 64);
    gfx::Texture* t = texture(16, 16, 0);
    std::mt19937 random(7);
    for (uint32_t l = 0; l < t->getLevelCount(); ++l) {
        const uint32_t side = 16 >> l;
        std::vector<uint32_t> words(side * side);
        for (uint32_t& w : words)
            w = uint32_t(random());
        fillLevel(t, l, words.data(), side * 4, side);
    }
    ASSERT_EQ(device->setTexture(0, t), kOk);
    samplerState(0, gfx::ss::kMinFilter, gfx::kFilterLinear);
    samplerState(0, gfx::ss::kMagFilter, gfx::kFilterLinear);
    samplerState(0, gfx::ss::kMipFilter, gfx::kFilterLinear);
    // 300 overlapping textured triangles, depth-tested, blended, counting
    // in the stencil; then their corners as 450 lines.
    std::uniform_real_distribution<float> at(-1.2f, 1.2f), unit(0.0f, 1.0f);
    std::vector<RasterClipVertex> triangles;
    for (int i = 0; i < 900; ++i)
        triangles.push_back({at(random), at(random), unit(random), 1, 3 * unit(random),
                             3 * unit(random), unit(random), unit(random)});
    useClipLayout();
    usePrograms(kRasterPassVertex,
                "sampler2D s : register(s0);\n"
                "float4 main(float4 t : TEXCOORD0) : COLOR0 { return tex2D(s, t.xy) * t.w; }\n");
    state(gfx::rs::kAlphaBlendEnable, 1);
    state(gfx::rs::kSrcBlend, gfx::kBlendSrcAlpha);
    state(gfx::rs::kDestBlend, gfx::kBlendInvSrcAlpha);
    state(gfx::rs::kStencilEnable, 1);
    state(gfx::rs::kStencilPass, gfx::kStencilOpIncr);
    state(gfx::rs::kStencilZFail, gfx::kStencilOpDecr);
    state(gfx::rs::kCullMode, gfx::kCullNone);
    std::vector<uint8_t> images[2];
    for (int run = 0; run < 2; ++run) {
        gfx::test::setRasterThreads(run == 0 ? 1 : 3);
        ASSERT_EQ(
            device->clear(0, nullptr, gfx::kClearTarget | gfx::kClearZBuffer | gfx::kClearStencil,
                          0xFF203040u, 1.0f, 0),
            kOk);
        ASSERT_EQ(drawUp(gfx::kPrimitiveTriangleList, 300, triangles), kOk);
        ASSERT_EQ(drawUp(gfx::kPrimitiveLineList, 450, triangles), kOk);
        for (gfx::Surface* s : {backBuffer, depth})
            for (uint32_t y = 0; y < 64; ++y)
                images[run].insert(images[run].end(), s->bits() + y * s->pitch(),
                                   s->bits() + y * s->pitch() + 64 * 4);
    }
    EXPECT_TRUE(images[0] == images[1]);
    // Something was drawn.
    EXPECT_NE(pixel32(backBuffer, 32, 32), 0xFF203040u);
}

TEST_F(RasterOutputTest, ClearsSpreadOverWorkersWriteWhatOneThreadWrites) {
    // Large enough for the rows to be shared; rectangles, the scissor and
    // the depth or stencil alone each keep what lies outside them.
    open(70, 203);
    gfx::Surface* target = floatTarget(1);
    const gfx::Rect rects[2] = {{3, 0, 61, 190}, {0, 150, 70, 203}};
    std::vector<uint8_t> images[2];
    for (int run = 0; run < 2; ++run) {
        gfx::test::setRasterThreads(run == 0 ? 1 : 7);
        state(gfx::rs::kScissorTestEnable, 0);
        ASSERT_EQ(
            device->clear(0, nullptr, gfx::kClearTarget | gfx::kClearZBuffer | gfx::kClearStencil,
                          0x11223344u, 0.25f, 9),
            kOk);
        ASSERT_EQ(device->clear(2, rects, gfx::kClearStencil, 0, 0.0f, 0xA5), kOk);
        ASSERT_EQ(device->clear(1, rects, gfx::kClearZBuffer, 0, 0.75f, 0), kOk);
        const gfx::Rect scissor{5, 7, 66, 201};
        ASSERT_EQ(device->setScissorRect(&scissor), kOk);
        state(gfx::rs::kScissorTestEnable, 1);
        ASSERT_EQ(device->clear(0, nullptr, gfx::kClearTarget, 0x80FF0010u, 1.0f, 0), kOk);
        for (gfx::Surface* s : {backBuffer, depth, target})
            for (uint32_t y = 0; y < 203; ++y)
                images[run].insert(images[run].end(), s->bits() + y * s->pitch(),
                                   s->bits() + y * s->pitch() + 70 * (s == target ? 16 : 4));
    }
    state(gfx::rs::kScissorTestEnable, 0);
    EXPECT_TRUE(images[0] == images[1]);
    // The depth clear kept the stencil, and the scissor kept the first clear.
    EXPECT_EQ(pixel32(depth, 10, 160), (uint32_t(std::lround(0.75 * 16777215.0)) << 8) | 0xA5u);
    EXPECT_EQ(pixel32(backBuffer, 2, 100), 0x11223344u);
    EXPECT_EQ(pixel32(backBuffer, 20, 100), 0x80FF0010u);
}

// The count is read from the environment once, at the first draw.
TEST(RasterWorkersIsolated, CountComesFromTheEnvironment) {
    ASSERT_EQ(setenv("QO_RASTER_THREADS", "3", 1), 0);
    EXPECT_EQ(gfx::raster::workerCount(), 3u);
    gfx::test::setRasterThreads(5);
    EXPECT_EQ(gfx::raster::workerCount(), 5u);
    gfx::test::setRasterThreads(0);
    EXPECT_EQ(gfx::raster::workerCount(), 3u);
    unsetenv("QO_RASTER_THREADS");
}

}  // namespace
