// Texture reads: filters and address modes, the level of detail and mip
// filters, cube faces, volume slices, stored formats, and the samplers of
// vertex programs.
#include "platform/gfx/format.h"
#include "platform/gfx/raster/tests/raster_fixture.h"

namespace {

// The whole target in clip space, its texture coordinates 0 .. k across.
std::vector<RasterClipVertex> samplerQuad(float k) {
    // The corners go top left, top right, bottom left, bottom right, the order a two-triangle
    // strip needs to cover the target. Clip y points up while v grows downwards, so y = 1 carries
    // v = 0. Both parts of a vertex have w = 1, so the coordinates interpolate linearly across the
    // target.
    return {{-1, 1, 0.5f, 1, 0, 0, 0, 1},
            {1, 1, 0.5f, 1, k, 0, 0, 1},
            {-1, -1, 0.5f, 1, 0, k, 0, 1},
            {1, -1, 0.5f, 1, k, k, 0, 1}};
}

// Reads texture s0 at the coordinate in c0 (no derivatives: magnified).
constexpr char kSamplerAtConstant[] =
    "sampler2D s : register(s0);\n"
    "float4 at : register(c0);\n"
    "float4 main() : COLOR0 { return tex2D(s, at.xy); }\n";

class RasterSamplerTest : public RasterTest {
public:
    // Draws the whole target with the pass vertex program and `pixel`.
    void drawQuad(const char* pixel, float k = 1.0f) {
        useClipLayout();
        usePrograms(kRasterPassVertex, pixel);
        clear();
        // A failed ASSERT returns from this helper alone, so the calling test goes on to its own
        // pixel check.
        ASSERT_EQ(drawUp(gfx::kPrimitiveTriangleStrip, 2, samplerQuad(k)), kOk);
    }
};

TEST_F(RasterSamplerTest, TwoByTwoTextureUnderEachAddressMode) {
    // Each texel lights one channel, so a read's channels are the weights
    // of the four texels: (0, 0) red, (1, 0) green, (0, 1) blue, (1, 1)
    // alpha. v = 0.25 lies on row 0's centres.
    gfx::Texture* t = texture(2, 2, 1);
    const uint32_t texels[4] = {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u};
    // The pitch of 8 bytes is one row of two 4-byte texels, and 2 is the number of rows.
    fillLevel(t, 0, texels, 8, 2);
    ASSERT_EQ(device->setTexture(0, t), kOk);
    // The coordinate is the same at every pixel, so its derivatives are zero and the read is
    // magnified: the magnifying filter is the one that counts here.
    samplerState(0, gfx::ss::kMagFilter, gfx::kFilterLinear);
    // Row 1 holds the blue and alpha texels and has no weight at v = 0.25, so any blue or alpha in
    // a result is the border's share.
    samplerState(0, gfx::ss::kBorderColour, 0xFF0000FFu);  // (0, 0, 1, 1)
    // A float target holds the weights themselves; in 8 bits a quarter would be 63.75 of 255 and
    // would have to be rounded.
    gfx::Surface* target = floatTarget(0);

    const RasterFloat4 red{1, 0, 0, 0}, green{0, 1, 0, 0}, border{0, 0, 1, 1};
    // The linear filter reads around u * 2 - 0.5. For u = -0.375 that is -1.25: the lower texel is
    // -2 and the fraction 0.75, hence a quarter of texel -2 and three quarters of texel -1. The
    // address mode then maps each texel index by itself: wrap turns -2 and -1 into 0 and 1, mirror
    // into 1 and 0, clamp turns both into 0.
    const struct {
        uint32_t mode;
        float u;
        RasterFloat4 want;
    } cases[] = {
        // u = -0.375: texels -2 (a quarter) and -1 (three quarters).
        {gfx::kAddressWrap, -0.375f, {0.25f, 0.75f, 0, 0}},
        {gfx::kAddressMirror, -0.375f, {0.75f, 0.25f, 0, 0}},
        {gfx::kAddressClamp, -0.375f, red},
        {gfx::kAddressBorder, -0.375f, border},
        {gfx::kAddressMirrorOnce, -0.375f, {0.75f, 0.25f, 0, 0}},
        // u = 0.125: texels -1 (a quarter) and 0.
        {gfx::kAddressWrap, 0.125f, {0.75f, 0.25f, 0, 0}},
        {gfx::kAddressMirror, 0.125f, red},
        {gfx::kAddressClamp, 0.125f, red},
        {gfx::kAddressBorder, 0.125f, {0.75f, 0, 0.25f, 0.25f}},
        {gfx::kAddressMirrorOnce, 0.125f, red},
        // u = 1.375: texels 2 (three quarters) and 3.
        {gfx::kAddressWrap, 1.375f, {0.75f, 0.25f, 0, 0}},
        {gfx::kAddressMirror, 1.375f, {0.25f, 0.75f, 0, 0}},
        {gfx::kAddressClamp, 1.375f, green},
        {gfx::kAddressBorder, 1.375f, border},
        {gfx::kAddressMirrorOnce, 1.375f, green},
        // Values that are no address mode act as wrap.
        {0, -0.375f, {0.25f, 0.75f, 0, 0}},
        {6, 0.125f, {0.75f, 0.25f, 0, 0}},
        {0xFFFFFFFFu, 1.375f, {0.75f, 0.25f, 0, 0}},
    };
    useClipLayout();
    usePrograms(kRasterPassVertex, kSamplerAtConstant);
    for (const auto& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " at " + std::to_string(c.u));
        // Only U changes from case to case. V can keep its mode, since 0.25 * 2 - 0.5 is exactly 0
        // and row 0 gets the full weight.
        samplerState(0, gfx::ss::kAddressU, c.mode);
        pixelConstant(0, {c.u, 0.25f, 0, 0});
        clear();
        ASSERT_EQ(drawUp(gfx::kPrimitiveTriangleStrip, 2, samplerQuad(1)), kOk);
        // One pixel stands for the whole target, because the program reads the same constant
        // coordinate everywhere.
        EXPECT_EQ(texel(target, 3, 3), c.want);
    }

    // The point filter takes the texel under the coordinate; filter values
    // that are neither point nor linear act as linear.
    samplerState(0, gfx::ss::kAddressU, gfx::kAddressWrap);
    // For the point filter -0.2 * 2 = -0.4 lies in texel -1, which wraps to texel 1, green. For
    // the linear filter -0.4 - 0.5 = -0.9 lies 0.1 past texel -1, so texel 0 gets 0.1 and texel -1
    // gets 0.9. As 0.9 has no exact float, the difference from 1 comes out as 0.100000024.
    pixelConstant(0, {-0.2f, 0.25f, 0, 0});
    for (uint32_t filter : {gfx::kFilterPoint, gfx::kFilterNone, gfx::kFilterAnisotropic, 7u}) {
        SCOPED_TRACE("filter " + std::to_string(filter));
        samplerState(0, gfx::ss::kMagFilter, filter);
        clear();
        ASSERT_EQ(drawUp(gfx::kPrimitiveTriangleStrip, 2, samplerQuad(1)), kOk);
        // u = -0.2: texel -1 under it (green); linearly 0.9 of texel -1.
        const RasterFloat4 want =
            filter == gfx::kFilterPoint ? green : RasterFloat4{0.100000024f, 0.9f, 0, 0};
        EXPECT_EQ(texel(target, 3, 3), want);
    }
}

// Level l of a 64 x 64 texture: red l x 32.
uint32_t samplerLevelColour(uint32_t level) { return 0xFF000000u | (level * 32) << 16; }

TEST_F(RasterSamplerTest, MinifiedQuadsReadTheLevelOfTheirDerivatives) {
    // A level count of 0 asks for the whole chain: 64, 32, 16, 8, 4, 2 and 1 texels wide, seven
    // levels.
    gfx::Texture* t = texture(64, 64, 0);
    ASSERT_EQ(t->getLevelCount(), 7u);
    // Each level has one colour throughout, so a pixel tells which level was read, wherever in the
    // level the read fell. The reds run from 0 to 192 and fit their byte.
    for (uint32_t l = 0; l < 7; ++l)
        fillLevel(t, l, samplerLevelColour(l));
    ASSERT_EQ(device->setTexture(0, t), kOk);
    samplerState(0, gfx::ss::kMipFilter, gfx::kFilterPoint);
    // Sampler states are 32-bit words, so a float bias is passed as its bit pattern; converting
    // the value instead would turn 0.5 into 0.
    auto bias = [](float b) {
        uint32_t bits;
        std::memcpy(&bits, &b, 4);
        return bits;
    };
    const char* plain =
        "sampler2D s : register(s0);\n"
        "float4 main(float4 t : TEXCOORD0) : COLOR0 { return tex2D(s, t.xy); }\n";
    // Coordinates 0 .. k over 16 pixels: 4k texels of level 0 a pixel, the
    // level log2(4k).
    const struct {
        // The special reads change the level in their own way. tex2Dlod names level 4 outright,
        // though the derivatives give 0. tex2Dbias adds 1 to the level 2 of k = 1. tex2Dgrad
        // brings its own derivatives, 0.25 * 64 = 16 and 0.125 * 64 = 8 texels, and the larger
        // gives log2(16) = 4. tex2Dproj divides by 0.5, which doubles the coordinates of k = 0.5
        // to 4 texels a pixel, level 2.
        const char* pixel;
        float k;
        // The bias is added before the level is limited: k = 2 gives level 3 and a bias of 1 makes
        // it 4, while k = 16 gives 6, a bias of -10 makes it -4, and the base level 2 then holds
        // it at 2.
        uint32_t mipFilter, maxMipLevel, bias;
        uint32_t level;
    } cases[] = {
        {plain, 0.25f, gfx::kFilterPoint, 0, 0, 0},  // one texel a pixel: magnified
        {plain, 0.5f, gfx::kFilterPoint, 0, 0, 1},
        {plain, 1.0f, gfx::kFilterPoint, 0, 0, 2},
        {plain, 2.0f, gfx::kFilterPoint, 0, 0, 3},
        {plain, 16.0f, gfx::kFilterPoint, 0, 0, 6},
        {plain, 64.0f, gfx::kFilterPoint, 0, 0, 6},  // past the last level
        {plain, 2.0f, gfx::kFilterNone, 0, 0, 0},    // no mip filter: the base level
        {plain, 0.5f, gfx::kFilterPoint, 3, 0, 3},   // MAXMIPLEVEL: the base level
        {plain, 2.0f, gfx::kFilterPoint, 99, 0, 6},  // beyond the chain: its last level
        {plain, 2.0f, gfx::kFilterPoint, 0, bias(1.0f), 4},
        {plain, 16.0f, gfx::kFilterPoint, 2, bias(-10.0f), 2},  // pinned at the base level
        {plain, 2.0f, gfx::kFilterPoint, 0, 0x7FC00000u, 0},    // a NaN bias: magnified
        {"sampler2D s : register(s0);\n"
         "float4 main(float4 t : TEXCOORD0) : COLOR0 { return tex2Dlod(s, float4(t.xy, 0, 4)); }\n",
         0.25f, gfx::kFilterPoint, 0, 0, 4},
        {"sampler2D s : register(s0);\n"
         "float4 main(float4 t : TEXCOORD0) : COLOR0 { return tex2Dbias(s, float4(t.xy, 0, 1)); "
         "}\n",
         1.0f, gfx::kFilterPoint, 0, 0, 3},
        {"sampler2D s : register(s0);\n"
         "float4 main(float4 t : TEXCOORD0) : COLOR0 {\n"
         "    return tex2Dgrad(s, t.xy, float2(0.25, 0), float2(0, 0.125));\n"
         "}\n",
         0.25f, gfx::kFilterPoint, 0, 0, 4},
        {"sampler2D s : register(s0);\n"
         "float4 main(float4 t : TEXCOORD0) : COLOR0 { return tex2Dproj(s, float4(t.xy, 0, 0.5)); "
         "}\n",
         0.5f, gfx::kFilterPoint, 0, 0, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pixel) + " k " + std::to_string(c.k) + " mip " +
                     std::to_string(c.mipFilter) + " max " + std::to_string(c.maxMipLevel));
        // All three states are set for every case, since a sampler state stays in force until it
        // is set again.
        samplerState(0, gfx::ss::kMipFilter, c.mipFilter);
        samplerState(0, gfx::ss::kMaxMipLevel, c.maxMipLevel);
        samplerState(0, gfx::ss::kMipMapLodBias, c.bias);
        drawQuad(c.pixel, c.k);
        EXPECT_EQ(pixel32(backBuffer, 5, 9), samplerLevelColour(c.level));
    }

    // The linear mip filter weighs the two nearest levels: level 2.5 is
    // half level 2, half level 3.
    samplerState(0, gfx::ss::kMipFilter, gfx::kFilterLinear);
    samplerState(0, gfx::ss::kMaxMipLevel, 0);
    // k = 1 gives level 2 and the bias lifts it to 2.5. The reds of levels 2 and 3 are 64 and 96;
    // their mean, 80, is the 0x50 expected below.
    samplerState(0, gfx::ss::kMipMapLodBias, bias(0.5f));
    drawQuad(plain, 1.0f);
    EXPECT_EQ(pixel32(backBuffer, 5, 9), 0xFF500000u);
}

TEST_F(RasterSamplerTest, CubeDirectionsReadTheirFaceAndTexel) {
    // Texel (i, j) of face f: red f x 32 + j x 8 + i x 4.
    gfx::CubeTexture* cube = nullptr;
    ASSERT_EQ(device->createCubeTexture(2, 1, 0, gfx::kFormatA8R8G8B8, gfx::kPoolManaged, &cube),
              kOk);
    keep(cube);
    for (uint32_t f = 0; f < 6; ++f) {
        gfx::LockedRect locked;
        ASSERT_EQ(cube->lockRect(f, 0, &locked, nullptr, 0), kOk);
        for (uint32_t j = 0; j < 2; ++j)
            for (uint32_t i = 0; i < 2; ++i) {
                // The 24 texels all get different reds, from 0 to 5 * 32 + 8 + 4 = 172, so one
                // pixel shows both the face and the texel that were read.
                const uint32_t word = 0xFF000000u | (f * 32 + j * 8 + i * 4) << 16;
                // Rows are stepped by the pitch the lock returned, which need not be the 8 bytes
                // that two texels take.
                std::memcpy(static_cast<uint8_t*>(locked.bits) + j * locked.pitch + i * 4, &word,
                            4);
            }
        ASSERT_EQ(cube->unlockRect(f, 0), kOk);
    }
    ASSERT_EQ(device->setTexture(0, cube), kOk);
    const struct {
        // The component of largest magnitude picks the face, and the other two are divided by it.
        // For (4, -1, 3) that is +X, with u = (1 - 3/4) / 2 = 0.125 and v = (1 + 1/4) / 2 = 0.625,
        // so texel (0, 1). Each face has its own axes and signs: on +Y, u follows x and v follows
        // z.
        RasterFloat4 direction;
        uint32_t face, i, j;
    } cases[] = {
        {{1, 0.5f, 0.5f, 0}, gfx::kCubeFacePositiveX, 0, 0},
        {{1, -0.5f, -0.5f, 0}, gfx::kCubeFacePositiveX, 1, 1},
        {{-1, 0.5f, -0.5f, 0}, gfx::kCubeFaceNegativeX, 0, 0},
        {{0.5f, 1, 0.5f, 0}, gfx::kCubeFacePositiveY, 1, 1},
        {{0.5f, -1, 0.5f, 0}, gfx::kCubeFaceNegativeY, 1, 0},
        {{-0.5f, 0.5f, 1, 0}, gfx::kCubeFacePositiveZ, 0, 0},
        {{-0.5f, -0.5f, -1, 0}, gfx::kCubeFaceNegativeZ, 1, 1},
        {{4, -1, 3, 0}, gfx::kCubeFacePositiveX, 0, 1},  // not unit length
    };
    useClipLayout();
    usePrograms(kRasterPassVertex,
                "samplerCUBE c : register(s0);\n"
                "float4 at : register(c0);\n"
                "float4 main() : COLOR0 { return texCUBE(c, at.xyz); }\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.direction));
        pixelConstant(0, c.direction);
        clear();
        ASSERT_EQ(drawUp(gfx::kPrimitiveTriangleStrip, 2, samplerQuad(1)), kOk);
        EXPECT_EQ(pixel32(backBuffer, 2, 2), 0xFF000000u | (c.face * 32 + c.j * 8 + c.i * 4) << 16);
    }
}

TEST_F(RasterSamplerTest, VolumeSlicesAreReadAndBlended) {
    // Slice k of a 2 x 2 x 4 volume: red k x 64.
    gfx::VolumeTexture* volume = nullptr;
    ASSERT_EQ(device->createVolumeTexture(2, 2, 4, 1, 0, gfx::kFormatA8R8G8B8, gfx::kPoolManaged,
                                          &volume),
              kOk);
    keep(volume);
    gfx::LockedBox box;
    ASSERT_EQ(volume->lockBox(0, &box, nullptr, 0), kOk);
    for (uint32_t k = 0; k < 4; ++k)
        for (uint32_t j = 0; j < 2; ++j)
            for (uint32_t i = 0; i < 2; ++i) {
                // A slice has one colour throughout, so the result depends on w alone.
                const uint32_t word = 0xFF000000u | (k * 64) << 16;
                std::memcpy(
                    static_cast<uint8_t*>(box.bits) + k * box.slicePitch + j * box.rowPitch + i * 4,
                    &word, 4);
            }
    ASSERT_EQ(volume->unlockBox(0), kOk);
    ASSERT_EQ(device->setTexture(0, volume), kOk);
    const struct {
        // The point filter takes slice floor(w * 4): 0.625 gives 2, red 128. The linear filter
        // reads around w * 4 - 0.5: 0.5 gives 1.5, and the mean of 64 and 128 is 96. At w = 1.1
        // the slice is 4, which wrap turns into 0 and clamp into 3.
        uint32_t filter, addressW;
        float w;
        uint32_t red;
    } cases[] = {
        {gfx::kFilterPoint, gfx::kAddressWrap, 0.125f, 0},
        {gfx::kFilterPoint, gfx::kAddressWrap, 0.625f, 128},
        {gfx::kFilterPoint, gfx::kAddressWrap, 0.875f, 192},
        {gfx::kFilterLinear, gfx::kAddressWrap, 0.5f, 96},  // half slice 1, half slice 2
        {gfx::kFilterPoint, gfx::kAddressWrap, 1.1f, 0},
        {gfx::kFilterPoint, gfx::kAddressClamp, 1.1f, 192},
    };
    useClipLayout();
    usePrograms(kRasterPassVertex,
                "sampler3D v : register(s0);\n"
                "float4 at : register(c0);\n"
                "float4 main() : COLOR0 { return tex3D(v, at.xyz); }\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w));
        samplerState(0, gfx::ss::kMagFilter, c.filter);
        samplerState(0, gfx::ss::kAddressW, c.addressW);
        pixelConstant(0, {0.25f, 0.25f, c.w, 0});
        clear();
        ASSERT_EQ(drawUp(gfx::kPrimitiveTriangleStrip, 2, samplerQuad(1)), kOk);
        EXPECT_EQ(pixel32(backBuffer, 7, 7), 0xFF000000u | c.red << 16);
    }
}

TEST_F(RasterSamplerTest, BlockTexturesSampleAsTheirDecode) {
    // One DXT1 block: colours 0xF800 (red) and 0x001F (blue), every index
    // used: rows of indices 0, 1, 2, 3 in turn.
    const uint8_t block[8] = {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0xE4, 0xE4, 0xE4};
    gfx::Texture* t = texture(4, 4, 1, gfx::kFormatDxt1);
    // A 4 x 4 DXT1 level is a single block, so the pitch is 8 bytes and there is one row of
    // blocks, not four rows of texels.
    fillLevel(t, 0, block, 8, 1);
    ASSERT_EQ(device->setTexture(0, t), kOk);
    uint8_t decoded[4 * 4 * 4];
    // The expected colours come from the block decoder, so the test holds the sampler to agreement
    // with it and not to colours written out here.
    gfx::decodeBlocks(gfx::kFormatDxt1, block, 8, 4, 4, decoded);
    gfx::Surface* target = floatTarget(0);
    // VPOS is the pixel's index, so (at + 0.5) / 4 is the centre of the texel with the same index:
    // pixel (3, 1) reads (0.875, 0.375). One texel a pixel is level 0, and only the first 4 x 4
    // pixels are compared.
    drawQuad(
        "sampler2D s : register(s0);\n"
        "float4 main(float2 at : VPOS) : COLOR0 { return tex2D(s, (at + 0.5) / 4); }\n");
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 4; ++x) {
            const uint8_t* d = decoded + (y * 4 + x) * 4;
            EXPECT_EQ(texel(target, x, y),
                      (RasterFloat4{d[0] / 255.0f, d[1] / 255.0f, d[2] / 255.0f, d[3] / 255.0f}))
                << x << ", " << y;
        }
}

TEST_F(RasterSamplerTest, EveryStoredFormatReadsAsItsColour) {
    auto word = [](uint32_t v) {
        std::vector<uint8_t> b(4);
        std::memcpy(b.data(), &v, 4);
        return b;
    };
    auto floats = [](std::initializer_list<float> v) {
        std::vector<uint8_t> b(v.size() * 4);
        std::memcpy(b.data(), std::data(v), b.size());
        return b;
    };
    // Each half is stored low byte first, the order in which the texture's memory holds it.
    auto halves = [](std::initializer_list<float> v) {
        std::vector<uint8_t> b;
        for (float f : v) {
            const uint16_t h = gfx::floatToHalf(f);
            b.push_back(uint8_t(h));
            b.push_back(uint8_t(h >> 8));
        }
        return b;
    };
    const struct {
        gfx::Format format;
        std::vector<uint8_t> bytes;
        // Channels a format lacks have fixed values: X8R8G8B8 reads alpha 1 although its spare
        // byte is 0, R32F reads 1 in the other three, and L8 repeats its value in red, green and
        // blue. Stored integers are divided by their channel's maximum: the 5-6-5 word 0xFC00 has
        // red 31 of 31 and green 32 of 63.
        RasterFloat4 want;
    } cases[] = {
        {gfx::kFormatA8R8G8B8, word(0x80FF4000u), {1, 64 / 255.0f, 0, 128 / 255.0f}},
        {gfx::kFormatX8R8G8B8, word(0x00FF4000u), {1, 64 / 255.0f, 0, 1}},
        {gfx::kFormatR5G6B5, {0x00, 0xFC}, {1, 32 / 63.0f, 0, 1}},
        {gfx::kFormatA2R10G10B10, word(0xFFF00200u), {1, 0, 512 / 1023.0f, 1}},
        {gfx::kFormatL8, {0x40}, {64 / 255.0f, 64 / 255.0f, 64 / 255.0f, 1}},
        {gfx::kFormatA16B16G16R16F, halves({1.5f, -2, 0.25f, 4}), {1.5f, -2, 0.25f, 4}},
        {gfx::kFormatR32F, floats({3.5f}), {3.5f, 1, 1, 1}},
        {gfx::kFormatA32B32G32R32F, floats({1.5f, -2, 100, 0.5f}), {1.5f, -2, 100, 0.5f}},
    };
    gfx::Surface* target = floatTarget(0);
    for (const auto& c : cases) {
        SCOPED_TRACE("format " + std::to_string(c.format));
        gfx::Texture* t = texture(1, 1, 1, c.format);
        // The texture is a single texel, so the size of its bytes is also the pitch of its only
        // row.
        fillLevel(t, 0, c.bytes.data(), uint32_t(c.bytes.size()), 1);
        ASSERT_EQ(device->setTexture(0, t), kOk);
        pixelConstant(0, {0.5f, 0.5f, 0, 0});
        drawQuad(kSamplerAtConstant);
        EXPECT_EQ(texel(target, 1, 1), c.want);
    }
    // Without a texture a read is (0, 0, 0, 1).
    ASSERT_EQ(device->setTexture(0, nullptr), kOk);
    // Constant c0 still holds the centre coordinate from the last case; only the texture has gone.
    drawQuad(kSamplerAtConstant);
    EXPECT_EQ(texel(target, 1, 1), (RasterFloat4{0, 0, 0, 1}));
}

TEST_F(RasterSamplerTest, VertexProgramsReadSamplers257To260) {
    // The two textures differ in colour so that a mix-up shows: red in the result would mean that
    // the vertex program had read pixel sampler 1.
    gfx::Texture* forVertices = texture(1, 1, 1);
    fillLevel(forVertices, 0, 0xFF00FF00u);
    gfx::Texture* forPixels = texture(1, 1, 1);
    fillLevel(forPixels, 0, 0xFFFF0000u);
    // Vertex program s1 is sampler 258; pixel sampler 1 is another one.
    ASSERT_EQ(device->setTexture(gfx::kVertexSamplerFirst + 1, forVertices), kOk);
    ASSERT_EQ(device->setTexture(1, forPixels), kOk);
    useClipLayout();
    // A vertex program has no neighbouring pixels to take derivatives from, so it names its level
    // with tex2Dlod. All four corners read the same texel, so the interpolated colour is that
    // texel at every pixel, and the pixel program passes it on without a read of its own.
    usePrograms(
        "sampler2D s : register(s1);\n"
        "void main(float4 p : POSITION, out float4 op : POSITION, out float4 oc : "
        "COLOR0) {\n"
        "    op = p; oc = tex2Dlod(s, float4(0.5, 0.5, 0, 0));\n"
        "}\n",
        "float4 main(float4 c : COLOR0) : COLOR0 { return c; }\n");
    clear();
    ASSERT_EQ(drawUp(gfx::kPrimitiveTriangleStrip, 2, samplerQuad(1)), kOk);
    EXPECT_EQ(pixel32(backBuffer, 8, 8), 0xFF00FF00u);
}

}  // namespace
