// The pixel stage's fast paths (targets of 32-bit words a quad at a time,
// the usual blend without its choices, the depth and stencil writes made
// with the early tests, programs that only copy left unrun) against its
// reference paths, byte for byte, over a table of blend, write-mask, depth
// and stencil states.
#include <random>

#include "platform/gfx/raster/tests/raster_fixture.h"
#include "platform/gfx/testing.h"

namespace {

// Draws one fixed set of triangles several times into the same starting images and requires equal
// colour and depth-stencil bytes after every draw. A table row picks target, program and pixel
// states; the row is then drawn by the reference path on one thread and by the two other paths on
// three. The starting bytes are copied back into both surfaces before each draw, because blending,
// depth and stencil build on what is already there. The helpers move raw rows in and out of the
// surfaces, so channels and bits that a test would not read as a colour are compared as well. Path
// and thread count are set through free functions, not on the device, which is why the fixture
// puts them back at the end.
class RasterPathsTest : public RasterTest {
public:
    // Path and thread count would outlive the device and reach whatever test runs next in the
    // process, so both go back here, also after an assertion has ended the test early. A thread
    // count of 0 drops the override, and the count from the environment holds again.
    void TearDown() override {
        gfx::test::setPixelPath(gfx::test::PixelPath::Auto);
        gfx::test::setRasterThreads(0);
        RasterTest::TearDown();
    }

    // A fatal assertion leaves only the function it stands in. A refused state therefore marks the
    // test as failed, but the caller goes on with its next line and still draws.
    void state(uint32_t s, uint32_t value) { ASSERT_EQ(device->setRenderState(s, value), kOk); }
};

// Every byte of a surface's rows.
std::vector<uint8_t> pathsBytes(gfx::Surface* s, uint32_t width, uint32_t height) {
    // The rows are packed without the padding that pitch() may add, since those bytes belong to no
    // pixel and could differ for no reason. The 4 bytes a pixel are fixed, so only surfaces of
    // 32-bit words fit; a 16-byte float target would be cut to a quarter of each row.
    std::vector<uint8_t> out;
    for (uint32_t y = 0; y < height; ++y)
        out.insert(out.end(), s->bits() + y * s->pitch(), s->bits() + y * s->pitch() + width * 4);
    return out;
}

// The inverse of pathsBytes: bytes must hold width * height * 4 values, packed, as nothing checks
// its size. It writes past the device, so a clear's rectangle, scissor or format conversion has no
// part in the starting image.
void pathsSetBytes(gfx::Surface* s, uint32_t width, uint32_t height,
                   const std::vector<uint8_t>& bytes) {
    for (uint32_t y = 0; y < height; ++y)
        std::memcpy(s->bits() + y * s->pitch(), bytes.data() + size_t(y) * width * 4, width * 4);
}

// The seeds are fixed and the random values are drawn in one set order, so a failing row fails
// again with the same picture. New geometry belongs after the existing loops, since an extra
// random call earlier shifts all values that follow.
TEST_F(RasterPathsTest, FastPathsDrawWhatTheReferenceDraws) {
    // An odd size, so that quads at the right and bottom edges are cut.
    constexpr uint32_t kW = 37, kH = 29;
    open(kW, kH);
    using namespace gfx;
    // Overlapping triangles of both windings, some partly outside, with
    // colours a little outside 0..1 and depths all over.
    std::mt19937 random(221);
    // Positions beyond -1..1 need clipping, and colours beyond 0..1 reach the clamp before a byte
    // is stored.
    std::uniform_real_distribution<float> at(-1.3f, 1.3f), unit(0.0f, 1.0f), colour(-0.2f, 1.2f);
    std::vector<RasterClipVertex> triangles;
    // 40 triangles, with w = 1 at all corners, so the colours run linearly over the screen. The
    // braces matter: the elements of a braced list are evaluated from left to right, which
    // function arguments would not be.
    for (int i = 0; i < 3 * 40; ++i)
        triangles.push_back({at(random), at(random), unit(random), 1, colour(random),
                             colour(random), colour(random), colour(random)});
    // Noise rather than a clear gives neighbouring pixels different depths and stencil values. A
    // depth word keeps depth in its upper 24 bits and stencil in the low 8, so tests can pass and
    // fail inside a single quad, which a path working on four pixels at once has to keep apart.
    std::vector<uint8_t> startColour(size_t(kW) * kH * 4), startDepth(size_t(kW) * kH * 4);
    for (uint8_t& b : startColour)
        b = uint8_t(random());
    for (uint8_t& b : startDepth)
        b = uint8_t(random());
    // And some in one colour at every corner (0, negative and above 1
    // among the channels), which need no interpolation.
    const float kFlatColours[][4] = {
        {0.25f, 0.0f, -0.1f, 0.5f}, {1.1f, 0.75f, 0.0f, 0.3f}, {0.0f, 0.0f, 0.0f, 1.0f}};
    // 3 colours of 4 triangles each, 12 more.
    for (const auto& c : kFlatColours)
        for (int i = 0; i < 3 * 4; ++i)
            triangles.push_back({at(random), at(random), unit(random), 1, c[0], c[1], c[2], c[3]});
    // And large ones in one colour, which cover blocks of 8 x 8 pixels whole.
    std::uniform_real_distribution<float> far(-5.0f, 5.0f);
    // 3 colours of 2 triangles each bring the list to 40 + 12 + 6 = 58 triangles, or 174 corners.
    for (const auto& c : kFlatColours)
        for (int i = 0; i < 3 * 2; ++i)
            triangles.push_back(
                {far(random), far(random), unit(random), 1, c[0], c[1], c[2], c[3]});
    useClipLayout();
    const char* const kPlain = kRasterTexCoordPixel;
    // A pixel whose t.x is below 0.3 is dropped, and whether it is dropped is known only once the
    // program has run. Depth and stencil must not be written before that, so this program keeps
    // the early writes from being used wrongly.
    const char* const kDiscards =
        "float4 main(float4 t : TEXCOORD0) : COLOR0 { clip(t.x - 0.3); return t; }\n";
    // Nothing is computed here: red is t.z, green t.x, blue the constant's y and alpha t.w. Mixing
    // the order and the source shows a copy that takes the wrong channel.
    const char* const kCopies =
        "float4 k : register(c0);\n"
        "float4 main(float4 t : TEXCOORD0) : COLOR0 { return float4(t.zx, k.y, t.w); }\n";
    // Only y is read, so blue is 0.625 over the whole draw; the zeros beside it make a wrongly
    // picked component visible.
    const float kCopied[4] = {0.0f, 0.625f, 0.0f, 0.0f};

    // kBack is the back buffer, kOpaque a target whose format has no alpha channel. The unused
    // byte of the latter is compared too, so all paths must leave the same value in it.
    enum PathsTarget { kBack, kOpaque };
    // The rows are positional, 25 values each, and nearly all are plain integers: two swapped
    // entries still compile and quietly test something else. A new field needs a value in every
    // row and a state() call in the loop below.
    const struct {
        const char* name;
        PathsTarget target;
        uint32_t blend;  // 0: off
        // One row gives 99 and 98 here, which are no factors. The paths must agree on what such
        // values turn into, as a path specialised by factor could easily miss them.
        uint32_t src, dst, op;
        // The last three count only while separate is 1; the other rows leave them at 0.
        uint32_t separate, srcAlpha, dstAlpha, opAlpha;
        // 0xF writes all four channels. The rows with 0 also have zWrite 0, so stencil is the only
        // thing they can change.
        uint32_t writeMask;
        uint32_t zEnable, zWrite, zFunc;
        // In the two-sided row with depth writes, take a stored 0x53 under a clockwise triangle:
        // through mask 0xF0 the reference 0x40 is less than 0x50, so the test passes. If the depth
        // test passes too, REPLACE writes 0x40 through 0x3C, and the result is (0x53 & 0xC3) |
        // (0x40 & 0x3C) = 0x43.
        uint32_t stencil, func, ref, mask, stencilWriteMask, fail, zfail, pass;
        // With 1, counter-clockwise triangles take their function and operations from the kCcw
        // states, which are the same for all rows.
        uint32_t twoSided;
        uint32_t alphaTest;
        const char* program;
    } cases[] = {
        {"over",
         kBack,
         1,
         kBlendSrcAlpha,
         kBlendInvSrcAlpha,
         kBlendOpAdd,
         0,
         0,
         0,
         0,
         0xF,
         0,
         0,
         kCmpAlways,
         0,
         kCmpAlways,
         0,
         0xFF,
         0xFF,
         0,
         0,
         0,
         0,
         0,
         kPlain},
        {"over, opaque target",
         kOpaque,
         1,
         kBlendSrcAlpha,
         kBlendInvSrcAlpha,
         kBlendOpAdd,
         0,
         0,
         0,
         0,
         0xF,
         0,
         0,
         kCmpAlways,
         0,
         kCmpAlways,
         0,
         0xFF,
         0xFF,
         0,
         0,
         0,
         0,
         0,
         kPlain},
        {"over through a write mask",
         kBack,
         1,
         kBlendSrcAlpha,
         kBlendInvSrcAlpha,
         kBlendOpAdd,
         0,
         0,
         0,
         0,
         0x5,
         0,
         0,
         kCmpAlways,
         0,
         kCmpAlways,
         0,
         0xFF,
         0xFF,
         0,
         0,
         0,
         0,
         0,
         kPlain},
        {"add", kBack, 1, kBlendOne, kBlendOne,  kBlendOpAdd, 0,          0, 0,
         0,     0xF,   0, 0,         kCmpAlways, 0,           kCmpAlways, 0, 0xFF,
         0xFF,  0,     0, 0,         0,          0,           kPlain},
        {"colours, subtract",
         kOpaque,
         1,
         kBlendDestColour,
         kBlendSrcColour,
         kBlendOpSubtract,
         0,
         0,
         0,
         0,
         0xF,
         0,
         0,
         kCmpAlways,
         0,
         kCmpAlways,
         0,
         0xFF,
         0xFF,
         0,
         0,
         0,
         0,
         0,
         kPlain},
        {"destination alpha, separate alpha",
         kBack,
         1,
         kBlendInvDestAlpha,
         kBlendSrcAlphaSat,
         kBlendOpRevSubtract,
         1,
         kBlendDestAlpha,
         kBlendInvSrcColour,
         kBlendOpMin,
         0xF,
         0,
         0,
         kCmpAlways,
         0,
         kCmpAlways,
         0,
         0xFF,
         0xFF,
         0,
         0,
         0,
         0,
         0,
         kPlain},
        {"max, no factor values",
         kBack,
         1,
         99,
         98,
         kBlendOpMax,
         1,
         97,
         kBlendInvDestColour,
         96,
         0xB,
         0,
         0,
         kCmpAlways,
         0,
         kCmpAlways,
         0,
         0xFF,
         0xFF,
         0,
         0,
         0,
         0,
         0,
         kPlain},
        {"written",  kBack, 0,          0, 0,    0,    0, 0, 0, 0, 0xF, 0,     0,
         kCmpAlways, 0,     kCmpAlways, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0,   kPlain},
        {"written, opaque, masked",
         kOpaque,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0xA,
         0,
         0,
         kCmpAlways,
         0,
         kCmpAlways,
         0,
         0xFF,
         0xFF,
         0,
         0,
         0,
         0,
         0,
         kPlain},
        {"depth tested and written",
         kBack,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0xF,
         1,
         1,
         kCmpLess,
         0,
         kCmpAlways,
         0,
         0xFF,
         0xFF,
         0,
         0,
         0,
         0,
         0,
         kPlain},
        {"depth written, always",
         kBack,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0xF,
         1,
         1,
         kCmpAlways,
         0,
         kCmpAlways,
         0,
         0xFF,
         0xFF,
         0,
         0,
         0,
         0,
         0,
         kPlain},
        {"shadow volume counts, no colour",
         kBack,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         1,
         0,
         kCmpLessEqual,
         1,
         kCmpNotEqual,
         0x80,
         0x80,
         0x7F,
         kStencilOpKeep,
         kStencilOpIncrSat,
         kStencilOpKeep,
         1,
         0,
         kPlain},
        {"stencil darkening, blended",
         kBack,
         1,
         kBlendSrcAlpha,
         kBlendInvSrcAlpha,
         kBlendOpAdd,
         0,
         0,
         0,
         0,
         0xF,
         0,
         0,
         kCmpAlways,
         1,
         kCmpNotEqual,
         0,
         0x7F,
         0xFF,
         kStencilOpZero,
         kStencilOpZero,
         kStencilOpZero,
         0,
         0,
         kPlain},
        {"two-sided stencil with depth writes",
         kBack,
         1,
         kBlendSrcAlpha,
         kBlendInvSrcAlpha,
         kBlendOpAdd,
         0,
         0,
         0,
         0,
         0xF,
         1,
         1,
         kCmpGreaterEqual,
         1,
         kCmpLess,
         0x40,
         0xF0,
         0x3C,
         kStencilOpInvert,
         kStencilOpDecr,
         kStencilOpReplace,
         1,
         0,
         kPlain},
        {"stencil with the alpha test",
         kOpaque,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0xF,
         1,
         1,
         kCmpLess,
         1,
         kCmpGreater,
         0x90,
         0xFF,
         0xFF,
         kStencilOpIncr,
         kStencilOpDecrSat,
         kStencilOpIncrSat,
         0,
         1,
         kPlain},
        {"stencil with discards",
         kBack,
         1,
         kBlendOne,
         kBlendInvSrcAlpha,
         kBlendOpAdd,
         0,
         0,
         0,
         0,
         0xF,
         1,
         1,
         kCmpLessEqual,
         1,
         kCmpEqual,
         0x21,
         0x0F,
         0xFF,
         kStencilOpReplace,
         kStencilOpIncr,
         kStencilOpDecr,
         0,
         0,
         kDiscards},
        {"copied swizzles and a constant, over",
         kBack,
         1,
         kBlendSrcAlpha,
         kBlendInvSrcAlpha,
         kBlendOpAdd,
         0,
         0,
         0,
         0,
         0xF,
         0,
         0,
         kCmpAlways,
         0,
         kCmpAlways,
         0,
         0xFF,
         0xFF,
         0,
         0,
         0,
         0,
         0,
         kCopies},
        {"stencil counts held at their ends, no colour",
         kBack,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         1,
         0,
         kCmpLess,
         1,
         kCmpAlways,
         0,
         0xFF,
         0xFF,
         kStencilOpKeep,
         kStencilOpIncrSat,
         kStencilOpIncrSat,
         1,
         0,
         kPlain},
    };
    // Made once for all rows. Making it may also bind it, so the loop does not rely on what is
    // bound and sets the target for each row.
    Surface* opaque = floatTarget(0, kFormatX8R8G8B8);
    // All states named in the table are set again for every row, also those the row does not use.
    // Nothing carries over from the row before, and rows can be moved, added or removed freely.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Surface* target = c.target == kOpaque ? opaque : backBuffer;
        ASSERT_EQ(device->setRenderTarget(0, target), kOk);
        usePrograms(kRasterPassVertex, c.program);
        ASSERT_EQ(device->setPixelShaderConstantF(0, kCopied, 1), kOk);
        // Both windings must reach the pixels, or the two-sided rows would test one side only.
        state(rs::kCullMode, kCullNone);
        state(rs::kAlphaBlendEnable, c.blend);
        state(rs::kSrcBlend, c.src);
        state(rs::kDestBlend, c.dst);
        state(rs::kBlendOp, c.op);
        state(rs::kSeparateAlphaBlendEnable, c.separate);
        state(rs::kSrcBlendAlpha, c.srcAlpha);
        state(rs::kDestBlendAlpha, c.dstAlpha);
        state(rs::kBlendOpAlpha, c.opAlpha);
        state(rs::kColourWriteEnable, c.writeMask);
        state(rs::kZEnable, c.zEnable);
        state(rs::kZWriteEnable, c.zWrite);
        state(rs::kZFunc, c.zFunc);
        state(rs::kStencilEnable, c.stencil);
        state(rs::kStencilFunc, c.func);
        state(rs::kStencilRef, c.ref);
        state(rs::kStencilMask, c.mask);
        state(rs::kStencilWriteMask, c.stencilWriteMask);
        state(rs::kStencilFail, c.fail);
        state(rs::kStencilZFail, c.zfail);
        state(rs::kStencilPass, c.pass);
        state(rs::kTwoSidedStencilMode, c.twoSided);
        // In the three two-sided rows these differ from the clockwise function and operations
        // throughout, so mixing up the sides changes the stencil. With reference 0 and full masks,
        // a stored 5 fails 0 >= 5 and drops to 4, while a stored 0 passes and, if the depth passes
        // too, inverts to 0xFF.
        state(rs::kCcwStencilFunc, kCmpGreaterEqual);
        state(rs::kCcwStencilFail, kStencilOpDecrSat);
        state(rs::kCcwStencilZFail, kStencilOpIncr);
        state(rs::kCcwStencilPass, kStencilOpInvert);
        state(rs::kAlphaTestEnable, c.alphaTest);
        state(rs::kAlphaFunc, kCmpGreater);
        // Alpha must be above 0x70 = 112 of 255, about 0.44, which splits the interpolated alphas
        // of -0.2 to 1.2 into kept and dropped pixels.
        state(rs::kAlphaRef, 0x70);
        // Index 0 holds the reference, 1 and 2 the paths compared with it.
        std::vector<uint8_t> colours[3], depths[3];
        for (int run = 0; run < 3; ++run) {
            // The reference on one thread, the fast paths (with and without
            // their AVX2 forms) on three.
            const gfx::test::PixelPath paths[3] = {gfx::test::PixelPath::Reference,
                                                   gfx::test::PixelPath::Auto,
                                                   gfx::test::PixelPath::Baseline};
            gfx::test::setPixelPath(paths[run]);
            // Different thread counts let one comparison cover the sharing of work too. A mismatch
            // can thus come from the path or from the workers; giving all runs one thread tells
            // which.
            gfx::test::setRasterThreads(run == 0 ? 1 : 3);
            // Without this the second run would blend over, and count on top of, the first run's
            // result.
            pathsSetBytes(target, kW, kH, startColour);
            pathsSetBytes(depth, kW, kH, startDepth);
            ASSERT_EQ(drawUp(kPrimitiveTriangleList, uint32_t(triangles.size() / 3), triangles),
                      kOk);
            // The surfaces are read as soon as the draw returns, so this relies on the workers
            // having finished by then.
            colours[run] = pathsBytes(target, kW, kH);
            depths[run] = pathsBytes(depth, kW, kH);
        }
        for (int run = 1; run < 3; ++run) {
            // Comparing inside EXPECT_TRUE keeps a failure short: EXPECT_EQ would try to print
            // vectors of 37 * 29 * 4 = 4292 bytes. The run number names the path, 1 for Auto and 2
            // for Baseline.
            EXPECT_TRUE(colours[0] == colours[run]) << "fast paths " << run;
            // The stencil lies in the same words, so this line checks it as well, also in rows
            // that write no depth.
            EXPECT_TRUE(depths[0] == depths[run]) << "fast paths " << run;
        }
        // The draw changed something.
        EXPECT_TRUE(colours[1] != startColour || depths[1] != startDepth);
    }
}

}  // namespace

namespace {

// The same comparison for programs that read a texture, varying filters and coordinates instead of
// stencil and blend factors. Stencil and alpha test are not set here and stay as the fixture
// leaves them.
TEST_F(RasterPathsTest, TexturedPathsDrawWhatTheReferenceDraws) {
    // Odd again, and no multiple of 8, so quads and 8 x 8 blocks are both cut at the right and
    // bottom edges.
    constexpr uint32_t kW = 67, kH = 45;
    open(kW, kH);
    using namespace gfx;
    // A 32 x 32 texture of noise, every level.
    std::mt19937 random(2210);
    Texture* t = texture(32, 32, 0);
    // Each level gets noise of its own instead of a reduced copy of the one above. A wrong level
    // or a wrong weight between two levels then changes the colours clearly.
    for (uint32_t level = 0; level < t->getLevelCount(); ++level) {
        // The side halves per level: 32, 16, 8, 4, 2, 1. The rows are tightly packed, hence the
        // pitch of n * 4 below.
        const uint32_t n = 32 >> level;
        std::vector<uint32_t> words(size_t(n) * n);
        for (uint32_t& w : words)
            w = uint32_t(random());
        fillLevel(t, level, words.data(), n * 4, n);
    }
    ASSERT_EQ(device->setTexture(0, t), kOk);
    // Small and large triangles of both windings, with and without
    // perspective, the coordinates beyond 0..1 (wrapped).
    std::uniform_real_distribution<float> at(-1.3f, 1.3f), far(-4.0f, 4.0f), unit(0.0f, 1.0f),
        coord(-0.6f, 1.6f), w(0.5f, 2.5f);
    std::vector<RasterClipVertex> triangles;
    for (int i = 0; i < 3 * 48; ++i) {
        // i counts corners, so the first 36 triangles are small and the last 12 large.
        const bool large = i >= 3 * 36;
        const float x = large ? far(random) : at(random), y = large ? far(random) : at(random);
        // i / 3 is the triangle, so its three corners agree: even triangles have w = 1, odd ones a
        // random w per corner, which makes their coordinates need the perspective division.
        const float q = (i / 3) % 2 ? w(random) : 1.0f;
        // Position and depth are multiplied by w so that the later division gives them back: x =
        // 0.8 with w = 2 is stored as 1.6 and lands at 0.8 again. Only the interpolation of the
        // texture coordinates changes, and the depth stays within 0..1.
        triangles.push_back({x * q, y * q, unit(random) * q, q, coord(random), coord(random),
                             coord(random), unit(random)});
    }
    std::vector<uint8_t> startColour(size_t(kW) * kH * 4), startDepth(size_t(kW) * kH * 4);
    for (uint8_t& b : startColour)
        b = uint8_t(random());
    for (uint8_t& b : startDepth)
        b = uint8_t(random());
    useClipLayout();
    const char* const kRead =
        "sampler2D s : register(s0);\n"
        "float4 main(float4 t : TEXCOORD0) : COLOR0 { return tex2D(s, t.xy); }\n";
    // The coordinates come from t.w and t.z, and the output is the texel's blue, its green, t.x
    // and its alpha. Since t.x runs from -0.6 to 1.6, blue also needs clamping, which texels alone
    // never do.
    const char* const kSwizzled =
        "sampler2D s : register(s0);\n"
        "float4 main(float4 t : TEXCOORD0) : COLOR0 {\n"
        "  float4 r = tex2D(s, t.wz); return float4(r.zy, t.x, r.w); }\n";
    enum TexturedTarget { kBack, kOpaque };
    const struct {
        const char* name;
        const char* program;
        // filter serves both minification and magnification; mip picks between the levels, and
        // kFilterNone stays on the largest one.
        uint32_t filter, mip;
        TexturedTarget target;
        // zEnable switches the depth test and the depth write together.
        uint32_t blend, writeMask, zEnable;
    } cases[] = {
        {"point, written", kRead, kFilterPoint, kFilterNone, kBack, 0, 0xF, 0},
        {"bilinear, written", kRead, kFilterLinear, kFilterNone, kBack, 0, 0xF, 0},
        {"bilinear, opaque, over", kRead, kFilterLinear, kFilterNone, kOpaque, 1, 0xF, 0},
        {"bilinear, opaque, written", kRead, kFilterLinear, kFilterNone, kOpaque, 0, 0xF, 0},
        {"trilinear, written", kRead, kFilterLinear, kFilterLinear, kBack, 0, 0xF, 0},
        {"trilinear, over, depth tested", kRead, kFilterLinear, kFilterLinear, kBack, 1, 0xF, 1},
        {"nearest level, masked", kRead, kFilterPoint, kFilterPoint, kBack, 0, 0x6, 0},
        {"swizzled with an input, over", kSwizzled, kFilterLinear, kFilterLinear, kBack, 1, 0xF, 0},
    };
    Surface* opaque = floatTarget(0, kFormatX8R8G8B8);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Surface* target = c.target == kOpaque ? opaque : backBuffer;
        ASSERT_EQ(device->setRenderTarget(0, target), kOk);
        usePrograms(kRasterPassVertex, c.program);
        samplerState(0, ss::kMinFilter, c.filter);
        samplerState(0, ss::kMagFilter, c.filter);
        samplerState(0, ss::kMipFilter, c.mip);
        state(rs::kCullMode, kCullNone);
        state(rs::kAlphaBlendEnable, c.blend);
        // The factors are set for all rows but matter only where blend is 1.
        state(rs::kSrcBlend, kBlendSrcAlpha);
        state(rs::kDestBlend, kBlendInvSrcAlpha);
        state(rs::kColourWriteEnable, c.writeMask);
        state(rs::kZEnable, c.zEnable);
        state(rs::kZWriteEnable, c.zEnable);
        state(rs::kZFunc, kCmpLess);
        std::vector<uint8_t> colours[3], depths[3];
        for (int run = 0; run < 3; ++run) {
            // The reference on one thread, the fast paths (with and without
            // their AVX2 forms) on three.
            const gfx::test::PixelPath paths[3] = {gfx::test::PixelPath::Reference,
                                                   gfx::test::PixelPath::Auto,
                                                   gfx::test::PixelPath::Baseline};
            gfx::test::setPixelPath(paths[run]);
            gfx::test::setRasterThreads(run == 0 ? 1 : 3);
            // Both surfaces start from the same noise in each run, for the same reason as in the
            // test above.
            pathsSetBytes(target, kW, kH, startColour);
            pathsSetBytes(depth, kW, kH, startDepth);
            ASSERT_EQ(drawUp(kPrimitiveTriangleList, uint32_t(triangles.size() / 3), triangles),
                      kOk);
            colours[run] = pathsBytes(target, kW, kH);
            depths[run] = pathsBytes(depth, kW, kH);
        }
        for (int run = 1; run < 3; ++run) {
            EXPECT_TRUE(colours[0] == colours[run]) << "fast paths " << run;
            EXPECT_TRUE(depths[0] == depths[run]) << "fast paths " << run;
        }
        // Colour alone is enough here, since every row writes at least two channels. It guards
        // against a draw that covers nothing, for which all three runs would agree.
        EXPECT_TRUE(colours[1] != startColour);
    }
}

}  // namespace
