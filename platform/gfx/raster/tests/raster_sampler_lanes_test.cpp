// The vectorised texture reads (AVX2 and SSE4.1) against the lane-by-lane
// ones: every stored format, odd and extreme sizes, each filter, mip filter
// and address mode, quads whose lanes read different levels, and the border;
// the images must be the same to the byte.
#include <algorithm>

#include "platform/gfx/format.h"
#include "platform/gfx/raster/tests/raster_fixture.h"
#include "platform/gfx/testing.h"

namespace {

constexpr uint32_t kLanesWidth = 37, kLanesHeight = 29;

// A quad over the target in perspective (w 1 on the left, 3 on the right:
// the level of detail changes across it) whose coordinates run from -0.7
// to 1.9 times `scale`; z carries a bias and w a level for the programs
// that read them.
std::vector<RasterClipVertex> lanesQuad(float scale) {
    const float lo = -0.7f * scale, hi = 1.9f * scale;
    return {{-1, 1, 0.5f, 1, lo, lo, -1.5f, 0},
            {3, 3, 1.5f, 3, hi, lo, 2.5f, 6},
            {-1, -1, 0.5f, 1, lo, hi, 0.5f, 3},
            {3, -3, 1.5f, 3, hi, hi, 1.5f, 9}};
}

// The same quad without perspective (w 1 everywhere): groups of lanes
// whose gradients are alike.
std::vector<RasterClipVertex> lanesFlatQuad(float scale) {
    const float lo = -0.7f * scale, hi = 1.9f * scale;
    return {{-1, 1, 0.5f, 1, lo, lo, -1.5f, 0},
            {1, 1, 0.5f, 1, hi, lo, 2.5f, 6},
            {-1, -1, 0.5f, 1, lo, hi, 0.5f, 3},
            {1, -1, 0.5f, 1, hi, hi, 1.5f, 9}};
}

// Deterministic bytes.
std::vector<uint8_t> lanesBytes(size_t n, uint32_t seed) {
    std::vector<uint8_t> out(n);
    for (uint8_t& b : out) {
        seed = seed * 1664525u + 1013904223u;
        b = uint8_t(seed >> 24);
    }
    return out;
}

constexpr const char* kLanesPrograms[] = {
    "sampler2D s : register(s0);\n"
    "float4 main(float4 t : TEXCOORD0) : COLOR0 { return tex2D(s, t.xy); }\n",
    "sampler2D s : register(s0);\n"
    "float4 main(float4 t : TEXCOORD0) : COLOR0 { return tex2Dbias(s, float4(t.xy, 0, t.z)); }\n",
    "sampler2D s : register(s0);\n"
    "float4 main(float4 t : TEXCOORD0) : COLOR0 { return tex2Dlod(s, float4(t.xy, 0, t.w)); }\n",
    // A read in a branch: only some lanes of a quad run it.
    "sampler2D s : register(s0);\n"
    "float4 main(float4 t : TEXCOORD0) : COLOR0 {\n"
    "    float4 c = float4(0.25, 0.5, 0.75, 1);\n"
    "    if (t.x > 0.6) c = tex2Dlod(s, float4(t.yx, 0, t.z));\n"
    "    return c;\n"
    "}\n",
};

struct LanesStates {
    uint32_t mag, min, mip, address, maxLevel;
};

constexpr LanesStates kLanesStates[] = {
    {gfx::kFilterLinear, gfx::kFilterLinear, gfx::kFilterNone, gfx::kAddressWrap, 0},
    {gfx::kFilterPoint, gfx::kFilterPoint, gfx::kFilterPoint, gfx::kAddressMirror, 0},
    {gfx::kFilterLinear, gfx::kFilterLinear, gfx::kFilterLinear, gfx::kAddressClamp, 0},
    {gfx::kFilterLinear, gfx::kFilterLinear, gfx::kFilterLinear, gfx::kAddressBorder, 1},
    {gfx::kFilterPoint, gfx::kFilterLinear, gfx::kFilterLinear, gfx::kAddressMirrorOnce, 0},
    {gfx::kFilterLinear, gfx::kFilterPoint, gfx::kFilterPoint, gfx::kAddressWrap, 0},
};

class RasterSamplerLanesTest : public RasterTest {
public:
    void SetUp() override {
        RasterTest::SetUp();
        open(kLanesWidth, kLanesHeight);
    }
    void TearDown() override {
        gfx::test::setSamplerPath(gfx::test::SamplerPath::Auto);
        RasterTest::TearDown();
    }

    // A texture of every level filled with bytes of its own.
    gfx::Texture* filledTexture(uint32_t w, uint32_t h, gfx::Format format) {
        gfx::Texture* t = texture(w, h, 0, format);
        const gfx::FormatInfo* info = gfx::formatInfo(format);
        for (uint32_t l = 0; l < t->getLevelCount(); ++l) {
            gfx::SurfaceDesc desc;
            EXPECT_EQ(t->getLevelDesc(l, &desc), kOk);
            const uint32_t rowBytes =
                info->block ? (desc.width + 3) / 4 * info->bytes : desc.width * info->bytes;
            const uint32_t rows = info->block ? (desc.height + 3) / 4 : desc.height;
            const std::vector<uint8_t> bytes = lanesBytes(size_t(rowBytes) * rows, 77u + l);
            fillLevel(t, l, bytes.data(), rowBytes, rows);
        }
        return t;
    }

    // The float target after drawing the quad with `program` and the states.
    std::vector<uint8_t> image(gfx::Surface* target, const char* program, const LanesStates& states,
                               float scale, bool flat = false) {
        samplerState(0, gfx::ss::kMagFilter, states.mag);
        samplerState(0, gfx::ss::kMinFilter, states.min);
        samplerState(0, gfx::ss::kMipFilter, states.mip);
        samplerState(0, gfx::ss::kAddressU, states.address);
        samplerState(0, gfx::ss::kAddressV, states.address);
        samplerState(0, gfx::ss::kMaxMipLevel, states.maxLevel);
        samplerState(0, gfx::ss::kBorderColour, 0x80FF2040u);
        useClipLayout();
        usePrograms(kRasterPassVertex, program);
        clear();
        EXPECT_EQ(
            drawUp(gfx::kPrimitiveTriangleStrip, 2, flat ? lanesFlatQuad(scale) : lanesQuad(scale)),
            kOk);
        std::vector<uint8_t> out;
        for (uint32_t y = 0; y < kLanesHeight; ++y)
            out.insert(out.end(), target->bits() + y * target->pitch(),
                       target->bits() + y * target->pitch() + kLanesWidth * 16);
        return out;
    }

    // Every program and state set under each path the processor has, to the
    // byte the image of the lane-by-lane reads.
    void expectSameOnEveryPath(uint32_t w, uint32_t h, gfx::Format format, bool flat = false) {
        SCOPED_TRACE("format " + std::to_string(format) + " " + std::to_string(w) + " x " +
                     std::to_string(h));
        gfx::Texture* t = filledTexture(w, h, format);
        ASSERT_EQ(device->setTexture(0, t), kOk);
        gfx::Surface* target = floatTarget(0);
        const float scale = float(std::max(w, h)) / 8.0f;  // some lanes minified
        for (const char* program : kLanesPrograms)
            for (const LanesStates& states : kLanesStates) {
                SCOPED_TRACE(std::string(program) + " address " + std::to_string(states.address) +
                             " mip " + std::to_string(states.mip));
                ASSERT_TRUE(gfx::test::setSamplerPath(gfx::test::SamplerPath::Scalar));
                const std::vector<uint8_t> want = image(target, program, states, scale, flat);
                for (gfx::test::SamplerPath path :
                     {gfx::test::SamplerPath::Sse41, gfx::test::SamplerPath::Avx2}) {
                    if (!gfx::test::setSamplerPath(path))
                        continue;
                    EXPECT_TRUE(image(target, program, states, scale, flat) == want)
                        << "path " << int(path);
                }
            }
    }
};

TEST_F(RasterSamplerLanesTest, OddSizesReadAsTheLaneByLaneReads) {
    const struct {
        uint32_t w, h;
    } sizes[] = {{1, 1}, {3, 5}, {4096, 1}, {1, 4096}, {5, 7}, {64, 64}, {2, 2}, {100, 3}};
    for (const auto& s : sizes)
        for (gfx::Format format : {gfx::kFormatA8R8G8B8, gfx::kFormatX8R8G8B8})
            expectSameOnEveryPath(s.w, s.h, format);
}

// Without perspective whole groups of lanes share their gradients (one
// level of detail a group) and magnified reads of the base level take
// every lane of a group at once.
TEST_F(RasterSamplerLanesTest, QuadsWithoutPerspectiveReadAsTheLaneByLaneReads) {
    const struct { uint32_t w, h; } sizes[] = {{64, 64}, {5, 7}, {256, 16}};
    for (const auto& s : sizes)
        for (gfx::Format format : {gfx::kFormatA8R8G8B8, gfx::kFormatX8R8G8B8})
            expectSameOnEveryPath(s.w, s.h, format, true);
}

TEST_F(RasterSamplerLanesTest, EveryStoredFormatReadsAsTheLaneByLaneReads) {
    for (gfx::Format format :
         {gfx::kFormatA8R8G8B8, gfx::kFormatX8R8G8B8, gfx::kFormatR5G6B5, gfx::kFormatA2R10G10B10,
          gfx::kFormatL8, gfx::kFormatA16B16G16R16F, gfx::kFormatR32F, gfx::kFormatA32B32G32R32F,
          gfx::kFormatDxt1, gfx::kFormatDxt3, gfx::kFormatDxt5})
        expectSameOnEveryPath(12, 8, format);
}

}  // namespace
