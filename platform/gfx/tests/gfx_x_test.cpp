// The helpers: the matrix product, textures from image files, saved surfaces.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/gfx/tests/gfx_fixture.h"
#include "platform/gfx/tests/gfx_images.h"
#include "platform/gfx/x.h"

namespace {

namespace x = plat::gfx::x;
using gfximg::Bytes;
using plat::kInvalidData;
using plat::kOk;

// Every channel different per pixel; alpha varies unless `opaque`.
std::vector<uint32_t> xPattern(uint32_t w, uint32_t h, bool opaque) {
    // The channel formulas fit a byte only for small images. At 8 x 8 the last pixel has alpha
    // 0x40 + 3 * 63 = 253, red 220, green 195 and blue 210. A larger image would overflow alpha
    // first, and the extra bit is lost in the shift.
    std::vector<uint32_t> px;
    for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x) {
            uint32_t a = opaque ? 0xFF : 0x40 + 3 * (y * w + x);
            // Addition binds tighter than the shifts and the shifts tighter than `|`, so each
            // channel is complete before it is placed. Pixel (1, 0) of the varying pattern is
            // alpha 0x43, red 40, green 20, blue 13.
            px.push_back(a << 24 | (x * 30 + 10) << 16 | (y * 25 + 20) << 8 | (x * 13 + y * 17));
        }
    }
    return px;
}

// Takes the device and `pixel32` from the fixture and adds whole-surface reading and loading from
// memory. The matrix test needs neither, so it is a plain TEST without this class.
class GfxX : public GfxFixture {
protected:
    // The words of a 32-bit surface, row by row.
    std::vector<uint32_t> words(gfx::Surface* s) {
        std::vector<uint32_t> out;
        for (uint32_t y = 0; y < s->height(); ++y) {
            for (uint32_t x = 0; x < s->width(); ++x)
                out.push_back(pixel32(s, x, y));
        }
        return out;
    }
    // The check here does not stop the test, so a failed load still returns and callers test for
    // null before they use the result. The caller releases the texture. Null options take the
    // defaults, which build a full chain of levels.
    gfx::Texture* load(const Bytes& file, const x::TextureOptions* o = nullptr,
                       x::ImageInfo* info = nullptr) {
        gfx::Texture* t = nullptr;
        EXPECT_EQ(x::textureFromMemory(device, file.data(), file.size(), o, &t, info), kOk);
        return t;
    }
};

TEST(GfxXMatrix, MultiplyMatchesHandProductsAndAliases) {
    // Small whole numbers are exact as floats, so the products can be compared byte for byte. In
    // row 0 of `ab`, the first entry is 1*2 + 2*0 + 3*1 + 4*0 = 5 and the second is 1*0 + 2*1 +
    // 3*0 + 4*3 = 14.
    gfx::Matrix a{{{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}}};
    gfx::Matrix b{{{2, 0, 0, 0}, {0, 1, 0, 1}, {1, 0, 1, 0}, {0, 3, 0, 1}}};
    // Row r of a times column c of b, worked out by hand.
    const gfx::Matrix ab{{{5, 14, 3, 6}, {17, 30, 7, 14}, {29, 46, 11, 22}, {41, 62, 15, 30}}};
    const gfx::Matrix ba{{{2, 4, 6, 8}, {18, 20, 22, 24}, {10, 12, 14, 16}, {28, 32, 36, 40}}};
    gfx::Matrix out;
    x::matrixMultiply(&out, &a, &b);
    EXPECT_EQ(std::memcmp(&out, &ab, sizeof(out)), 0);
    gfx::Matrix a2 = a;
    // Storing each entry straight into the output would overwrite values of the input row that
    // later products still need, so this call fails unless the result is gathered apart from the
    // inputs.
    x::matrixMultiply(&a2, &a2, &b);  // out is a
    EXPECT_EQ(std::memcmp(&a2, &ab, sizeof(out)), 0);
    gfx::Matrix b2 = b;
    // The second operand is read by columns, so it breaks at different entries than the case above
    // if results are written too early.
    x::matrixMultiply(&b2, &a, &b2);  // out is b
    EXPECT_EQ(std::memcmp(&b2, &ab, sizeof(out)), 0);
    gfx::Matrix a3 = a;
    // The operands are swapped as well as aliased. The expected values differ from `ab`, so an
    // implementation that mixed up the order of its operands would show here.
    x::matrixMultiply(&a3, &b, &a3);
    EXPECT_EQ(std::memcmp(&a3, &ba, sizeof(out)), 0);
}

TEST_F(GfxX, PlainFilesLoadExactly) {
    // Most rows below are written from the pattern with varying alpha. A format that stores no
    // alpha has to come back equal to `opaque`, which differs only in the top byte.
    const std::vector<uint32_t> px = xPattern(4, 4, false);
    const std::vector<uint32_t> opaque = xPattern(4, 4, true);
    // This header states 0 levels and the next one states 1. Both must load as a single level. The
    // 64 bytes appended are 16 pixels of 4 bytes.
    Bytes ddsA = gfximg::ddsHeader('A', 4, 4, 0, false);
    gfximg::append(ddsA, px.data(), 64);
    Bytes ddsX = gfximg::ddsHeader('X', 4, 4, 1, false);
    gfximg::append(ddsX, px.data(), 64);
    struct Case {
        const char* name;
        Bytes file;
        gfx::Format format;
        x::ImageFileFormat kind;
        // Points at one of the two vectors above, which outlive the table.
        const std::vector<uint32_t>* want;
    };
    const Case cases[] = {
        {"dds A8R8G8B8", ddsA, gfx::kFormatA8R8G8B8, x::ImageFileFormat::Dds, &px},
        // The unused byte is kept as the file has it.
        {"dds X8R8G8B8", ddsX, gfx::kFormatX8R8G8B8, x::ImageFileFormat::Dds, &px},
        {"bmp 24 bottom-up", gfximg::bmp(px, 4, 4, 24, false), gfx::kFormatX8R8G8B8,
         x::ImageFileFormat::Bmp, &opaque},
        {"bmp 32 top-down", gfximg::bmp(px, 4, 4, 32, true), gfx::kFormatX8R8G8B8,
         x::ImageFileFormat::Bmp, &opaque},
        {"tga 24", gfximg::tga(px, 4, 4, 24, false, false), gfx::kFormatX8R8G8B8,
         x::ImageFileFormat::Tga, &opaque},
        {"tga 32 top-down", gfximg::tga(px, 4, 4, 32, false, true), gfx::kFormatA8R8G8B8,
         x::ImageFileFormat::Tga, &px},
        {"tga 24 rle", gfximg::tga(opaque, 4, 4, 24, true, false), gfx::kFormatX8R8G8B8,
         x::ImageFileFormat::Tga, &opaque},
        {"tga 32 rle", gfximg::tga(px, 4, 4, 32, true, true), gfx::kFormatA8R8G8B8,
         x::ImageFileFormat::Tga, &px},
        {"png rgba", gfximg::png(px, 4, 4, true), gfx::kFormatA8R8G8B8, x::ImageFileFormat::Png,
         &px},
        {"png rgb", gfximg::png(px, 4, 4, false), gfx::kFormatX8R8G8B8, x::ImageFileFormat::Png,
         &opaque},
    };
    // With default options a 4 x 4 image would get three levels. Taking the count from the file
    // keeps it at one, which the level check below relies on.
    x::TextureOptions fromFile;
    fromFile.levels = x::kLevelsFromFile;
    for (const Case& c : cases) {
        x::ImageInfo info{};
        gfx::Texture* t = load(c.file, &fromFile, &info);
        // Stops the whole test, not just this row, because the lines after it dereference the
        // texture.
        ASSERT_NE(t, nullptr) << c.name;
        EXPECT_EQ(info.width, 4u) << c.name;
        EXPECT_EQ(info.format, c.format) << c.name;
        EXPECT_EQ(info.imageFileFormat, c.kind) << c.name;
        EXPECT_EQ(t->getLevelCount(), 1u) << c.name;
        EXPECT_EQ(words(t->level(0)), *c.want) << c.name;
        t->release();
    }
}

TEST_F(GfxX, RunLengthRunsMayCrossRows) {
    // One run of 6 pixels over rows 0 and 1, then 10 raw ones.
    std::vector<uint32_t> px(16, 0xFF102030u);
    for (uint32_t i = 6; i < 16; ++i)
        px[i] = 0xFF000000u | i;
    Bytes file(18, 0);
    // Type 10 is run-length coded true colour. The size goes at bytes 12 and 14, the pixel depth
    // at 16, and bit 5 of byte 17 says that the top row comes first, so no flip is needed when
    // comparing.
    file[2] = 10;
    gfximg::put16(file, 12, 4);
    gfximg::put16(file, 14, 4);
    file[16] = 24;
    file[17] = 0x20;
    // The high bit marks a run and the low seven bits hold the count less one: 0x85 is 5 + 1 = 6
    // pixels. With rows of 4, the run covers row 0 and the first two pixels of row 1.
    file.push_back(0x85);
    // The first three bytes of the little-endian word are blue, green and red, the order the file
    // wants. Alpha is left out and must come back as 0xFF.
    gfximg::append(file, &px[0], 3);
    // High bit clear means raw pixels, again the count less one: 9 stands for 10 pixels, which
    // brings the total to 16.
    file.push_back(9);
    for (uint32_t i = 6; i < 16; ++i)
        gfximg::append(file, &px[i], 3);
    gfx::Texture* t = load(file);
    ASSERT_NE(t, nullptr);
    std::vector<uint32_t> got;
    for (uint32_t i = 0; i < 16; ++i)
        got.push_back(pixel32(t->level(0), i % 4, i / 4));
    EXPECT_EQ(got, px);
    t->release();
}

TEST_F(GfxX, JpegLoadsWithinATolerance) {
    // Smooth colours survive JPEG at full quality closely.
    std::vector<uint32_t> px;
    // Red runs from 100 to 128, green from 80 to 108, and blue stays at 120. The gentle slope
    // leaves little for the lossy coding to disturb.
    for (uint32_t y = 0; y < 8; ++y) {
        for (uint32_t x = 0; x < 8; ++x)
            px.push_back(0xFF000000u | (100 + 4 * x) << 16 | (80 + 4 * y) << 8 | 120);
    }
    x::ImageInfo info{};
    gfx::Texture* t = load(gfximg::jpeg(px, 8, 8), nullptr, &info);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(info.imageFileFormat, x::ImageFileFormat::Jpg);
    EXPECT_EQ(info.format, gfx::kFormatX8R8G8B8);
    EXPECT_EQ(t->getLevelCount(), 4u);  // a full chain by default
    std::vector<uint32_t> got = words(t->level(0));
    for (size_t i = 0; i < px.size(); ++i) {
        // The last pass covers the top byte too, so the unused byte of the X8 format has to be
        // filled with about 0xFF.
        for (int shift = 0; shift < 32; shift += 8) {
            int want = int(px[i] >> shift & 0xFF);
            int have = int(got[i] >> shift & 0xFF);
            EXPECT_NEAR(have, want, 3) << "pixel " << i << " shift " << shift;
        }
    }
    t->release();
}

TEST_F(GfxX, BlockAndLuminanceFilesKeepTheirDataOrConvert) {
    // DXT1: red and blue blocks; DXT3: explicit alpha 0x8 nibbles; DXT5:
    // alpha 0x40 from its endpoints; then an L8 image.
    const uint8_t red[8] = {0x00, 0xF8, 0x1F, 0x00, 0, 0, 0, 0};
    const uint8_t blue[8] = {0x1F, 0x00, 0x00, 0xF8, 0, 0, 0, 0};
    // Each nibble is one pixel's alpha. 8 of 15 widens to 8 * 17 = 0x88.
    const uint8_t alpha3[8] = {0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88};
    // Both endpoints are 0x40 and the indices are zero, so the alpha is 0x40 throughout.
    const uint8_t alpha5[8] = {0x40, 0x40, 0, 0, 0, 0, 0, 0};
    struct Case {
        uint32_t code;
        // Eight-byte pieces in file order. For DXT3 and DXT5 the alpha half of a block comes
        // before its colour half.
        std::vector<const uint8_t*> parts;
        // `topLeft` is compared with pixel (0, 0) in the first block, `topRight` with pixel (7,
        // 3), the last one of the second block.
        uint32_t topLeft, topRight;
    };
    const Case cases[] = {
        {gfx::kFormatDxt1, {red, blue}, 0xFFFF0000u, 0xFF0000FFu},
        {gfx::kFormatDxt3, {alpha3, red, alpha3, blue}, 0x88FF0000u, 0x880000FFu},
        {gfx::kFormatDxt5, {alpha5, red, alpha5, blue}, 0x40FF0000u, 0x400000FFu},
    };
    x::TextureOptions asWords;
    // Asking for 32-bit words forces the blocks to be decoded. Without a format, the load below
    // has to keep the file's own.
    asWords.format = gfx::kFormatA8R8G8B8;
    asWords.levels = x::kLevelsFromFile;
    for (const Case& c : cases) {
        Bytes file = gfximg::ddsHeader(c.code, 8, 4, 1, false);
        for (const uint8_t* part : c.parts)
            gfximg::append(file, part, 8);
        x::ImageInfo info{};
        gfx::Texture* kept = load(file, nullptr, &info);
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(info.format, c.code);
        // The magic number and header take 128 bytes. What follows must be the level's bytes
        // unchanged, which shows that the blocks were not decoded and packed again.
        EXPECT_EQ(std::memcmp(kept->level(0)->bits(), file.data() + 128, file.size() - 128), 0);
        EXPECT_EQ(kept->getLevelCount(), 4u);  // the rest of the chain is made
        kept->release();
        gfx::Texture* t = load(file, &asWords);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(pixel32(t->level(0), 0, 0), c.topLeft) << c.code;
        EXPECT_EQ(pixel32(t->level(0), 7, 3), c.topRight) << c.code;
        t->release();
    }
    Bytes l8 = gfximg::ddsHeader('L', 4, 2, 1, false);
    // Pixel (3, 1) is entry 1 * 4 + 3 = 7, value 70 or 0x46. Luminance is copied to red, green and
    // blue, and alpha becomes 0xFF.
    const uint8_t lum[8] = {0, 10, 20, 30, 40, 50, 60, 70};
    gfximg::append(l8, lum, 8);
    gfx::Texture* t = load(l8, &asWords);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(pixel32(t->level(0), 3, 1), 0xFF464646u);
    t->release();
}

TEST_F(GfxX, MissingLevelsAreBoxFiltered) {
    // 4 x 4 with one level: level 1 is the mean of each 2 x 2 block,
    // level 2 of level 1.
    std::vector<uint32_t> px = xPattern(4, 4, false);
    gfx::Texture* t = load(gfximg::tga(px, 4, 4, 32, false, true));
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->getLevelCount(), 3u);
    // Averages each of the four channels by itself, alpha included. Adding 2 before the shift
    // rounds to nearest with halves going up: 1, 1, 2, 2 sum to 6, and (6 + 2) >> 2 gives 2.
    auto mean = [](uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        uint32_t out = 0;
        for (int s = 0; s < 32; s += 8)
            out |=
                (((a >> s & 0xFF) + (b >> s & 0xFF) + (c >> s & 0xFF) + (d >> s & 0xFF) + 2) >> 2)
                << s;
        return out;
    };
    uint32_t l1[4];
    for (uint32_t i = 0; i < 4; ++i) {
        // Maps a level 1 pixel to the corner of its source block: i = 3 is pixel (1, 1) and starts
        // at (2, 2).
        uint32_t x = (i % 2) * 2, y = (i / 2) * 2;
        l1[i] =
            mean(px[y * 4 + x], px[y * 4 + x + 1], px[(y + 1) * 4 + x], px[(y + 1) * 4 + x + 1]);
        EXPECT_EQ(pixel32(t->level(1), i % 2, i / 2), l1[i]) << i;
    }
    // Built from the rounded level 1 values. Averaging all 16 original pixels at once could round
    // differently.
    EXPECT_EQ(pixel32(t->level(2), 0, 0), mean(l1[0], l1[1], l1[2], l1[3]));
    t->release();

    // A DDS with two of four levels asked for three.
    Bytes dds = gfximg::ddsHeader('L', 8, 8, 2, false);
    // The two stored levels disagree on purpose. Remaking level 1 from the top one would give 200
    // everywhere, so reading 0 and 100 below shows that the stored level was kept and used as the
    // source for level 2.
    std::vector<uint8_t> top(64, 200);
    std::vector<uint8_t> second(16, 100);
    second[0] = 0;
    second[1] = 3;
    second[4] = 3;
    second[5] = 3;
    gfximg::append(dds, top.data(), 64);
    gfximg::append(dds, second.data(), 16);
    x::TextureOptions three;
    three.levels = 3;
    gfx::Texture* l = load(dds, &three);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->level(1)->bits()[0], 0);
    EXPECT_EQ(l->level(2)->bits()[0], 2);  // (0 + 3 + 3 + 3 + 2) / 4
    EXPECT_EQ(l->level(2)->bits()[1], 100);
    l->release();
}

TEST_F(GfxX, CubeMapsLoadEveryFaceAndLevel) {
    // Face f, level l: every pixel 0xFF000000 | f << 8 | l.
    Bytes file = gfximg::ddsHeader('A', 4, 4, 3, true);
    // The file holds the whole chain of one face before the next face starts. Swapping the loops
    // would put the levels in the wrong places.
    for (uint32_t f = 0; f < 6; ++f) {
        for (uint32_t l = 0; l < 3; ++l) {
            // 16, 4 and 1 pixels for the three levels.
            uint32_t n = (4 >> l) * (4 >> l);
            std::vector<uint32_t> level(n, 0xFF000000u | f << 8 | l);
            gfximg::append(file, level.data(), n * 4);
        }
    }
    gfx::CubeTexture* cube = nullptr;
    x::ImageInfo info{};
    ASSERT_EQ(x::cubeTextureFromMemory(device, file.data(), file.size(), nullptr, &cube, &info),
              kOk);
    EXPECT_EQ(info.resourceType, gfx::kRtypeCubeTexture);
    EXPECT_EQ(info.mipLevels, 3u);
    ASSERT_EQ(cube->getLevelCount(), 3u);
    for (uint32_t f = 0; f < 6; ++f) {
        for (uint32_t l = 0; l < 3; ++l) {
            gfx::Surface* s = cube->face(f, l);
            // The last pixel is read because a wrong offset or a short copy is likelier to show at
            // the end of a level than at its start.
            EXPECT_EQ(pixel32(s, s->width() - 1, s->height() - 1), 0xFF000000u | f << 8 | l)
                << f << "/" << l;
        }
    }
    cube->release();
    // A cube is not a plain texture, and a plain image is not a cube.
    gfx::Texture* t = nullptr;
    // The file still carries all six faces here. The header is edited further down, so this check
    // has to come first.
    EXPECT_EQ(x::textureFromMemory(device, file.data(), file.size(), nullptr, &t, nullptr),
              kInvalidData);
    Bytes flat = gfximg::png(xPattern(4, 4, true), 4, 4, false);
    EXPECT_EQ(x::cubeTextureFromMemory(device, flat.data(), flat.size(), nullptr, &cube, nullptr),
              kInvalidData);
    // Five faces are not enough.
    gfximg::put32(file, 112, 0xBE00);
    EXPECT_EQ(x::cubeTextureFromMemory(device, file.data(), file.size(), nullptr, &cube, nullptr),
              kInvalidData);
    // `cube` still held the address of the released texture before the failing calls, so null here
    // means that a failed load clears its output.
    EXPECT_EQ(cube, nullptr);
}

TEST_F(GfxX, DamagedAndUnknownFilesAreInvalidData) {
    std::vector<uint32_t> px = xPattern(4, 4, false);
    // Appends the same 64 bytes whatever size or level count the header states. That lets a caller
    // make a header that disagrees with its data.
    auto dds = [&](uint32_t w, uint32_t h, uint32_t mips) {
        Bytes b = gfximg::ddsHeader('A', w, h, mips, false);
        gfximg::append(b, px.data(), 64);
        return b;
    };
    // Takes the bytes by value, so `good` and the other originals stay intact for the rows that
    // follow.
    auto edit = [](Bytes b, size_t at, uint32_t v) {
        gfximg::put32(b, at, v);
        return b;
    };
    Bytes good = dds(4, 4, 1);
    Bytes bmp = gfximg::bmp(px, 4, 4, 24, false);
    Bytes bmpBits = bmp;
    // Offset 28 is the bits-per-pixel field.
    gfximg::put16(bmpBits, 28, 16);
    Bytes tga = gfximg::tga(px, 4, 4, 32, true, false);
    Bytes tgaRun = tga;
    // Byte 18 is the first packet head, just after the fixed 18-byte header.
    tgaRun[18] = 0xFF;  // a run of 128 pixels in a 16-pixel image
    Bytes tgaMap = gfximg::tga(px, 4, 4, 24, false, false);
    tgaMap[1] = 1;
    // 200 entries of 24 bits would need 600 bytes, while the image has only 48 bytes of pixels
    // after its header.
    gfximg::put16(tgaMap, 5, 200);  // a colour map past the end
    tgaMap[7] = 24;
    Bytes png = gfximg::png(px, 4, 4, true);
    Bytes pngData = png;  // a byte of the compressed image changed: its check fails
    // The search starts behind the 8-byte signature, and its bound keeps `i + 6` inside the file.
    // Chunk data begins at `i + 4`, so the byte changed is the third one of the compressed stream.
    // Flipping bits with a nonzero value is sure to alter it.
    for (size_t i = 8; i + 8 < pngData.size(); ++i) {
        if (std::memcmp(&pngData[i], "IDAT", 4) == 0) {
            pngData[i + 6] ^= 0x55;
            break;
        }
    }
    Bytes jpg = gfximg::jpeg(px, 4, 4);
    struct Case {
        const char* name;
        Bytes file;
    };
    // The DDS edits use these offsets: 8 flags, 16 width, 20 pitch, 80 pixel format flags, 84
    // four-character code, 112 second capability word. A 4-pixel row of 32-bit words needs 16
    // bytes, so a stated pitch of 12 is wrong. Four levels are one more than a 4 x 4 chain has.
    const Case cases[] = {
        {"empty", Bytes()},
        {"text", Bytes{'h', 'e', 'l', 'l', 'o'}},
        {"dds short", Bytes(good.begin(), good.end() - 1)},
        {"dds header only", Bytes(good.begin(), good.begin() + 100)},
        {"dds width 0", edit(good, 16, 0)},
        {"dds width 4097", edit(good, 16, 4097)},
        {"dds too many levels", dds(4, 4, 4)},
        {"dds unknown fourcc", edit(edit(good, 80, 4), 84, 0x31545844 + 0x100)},
        {"dds wrong pitch", edit(edit(good, 8, 0x100F), 20, 12)},
        {"dds volume", edit(good, 112, 0x200000)},
        {"bmp short", Bytes(bmp.begin(), bmp.end() - 1)},
        {"bmp 16 bits", bmpBits},
        {"bmp height 0", edit(bmp, 22, 0)},
        {"bmp data offset past the end", edit(bmp, 10, 1000)},
        {"tga run past the image", tgaRun},
        {"tga cut in a packet", Bytes(tga.begin(), tga.end() - 2)},
        {"tga colour map past the end", tgaMap},
        {"png short", Bytes(png.begin(), png.end() - 20)},
        {"png broken data", pngData},
        {"jpeg short", Bytes(jpg.begin(), jpg.begin() + jpg.size() / 2)},
    };
    for (const Case& c : cases) {
        gfx::Texture* t = nullptr;
        EXPECT_EQ(x::textureFromMemory(device, c.file.data(), c.file.size(), nullptr, &t, nullptr),
                  kInvalidData)
            << c.name;
        EXPECT_EQ(t, nullptr) << c.name;
        // The checks above do not stop the loop, so a texture made against expectation is still
        // given back.
        if (t)
            t->release();
    }
}

TEST_F(GfxX, SavedSurfacesLoadBackEqual) {
    gfx::Texture* src = nullptr;
    ASSERT_EQ(device->createTexture(8, 8, 1, 0, gfx::kFormatA8R8G8B8, gfx::kPoolManaged, &src),
              kOk);
    std::vector<uint32_t> px = xPattern(8, 8, false);
    // One copy for the whole level relies on its rows lying 32 bytes apart with no padding.
    std::memcpy(src->level(0)->bits(), px.data(), px.size() * 4);
    // The BMP path is expected to drop alpha, so its result is compared with this copy, in which
    // the top byte is 0xFF.
    std::vector<uint32_t> opaque = px;
    for (uint32_t& p : opaque)
        p |= 0xFF000000u;
    struct Case {
        x::ImageFileFormat kind;
        gfx::Format format;
        const std::vector<uint32_t>* want;
    };
    const Case cases[] = {
        {x::ImageFileFormat::Bmp, gfx::kFormatX8R8G8B8, &opaque},
        {x::ImageFileFormat::Png, gfx::kFormatA8R8G8B8, &px},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> file;
        // A null rectangle saves the whole surface.
        ASSERT_EQ(x::saveSurface(src->level(0), c.kind, nullptr, &file), kOk);
        x::ImageInfo info{};
        gfx::Texture* back = load(file, nullptr, &info);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(info.imageFileFormat, c.kind);
        EXPECT_EQ(info.format, c.format);
        EXPECT_EQ(words(back->level(0)), *c.want);
        back->release();
    }
    // A rectangle of the surface.
    std::vector<uint8_t> file;
    // Right and bottom are excluded, so this is 3 wide and 2 high. Its pixel (2, 1) is source
    // pixel (2 + 2, 1 + 1) = (4, 2), entry 20 of the pattern.
    gfx::Rect r{2, 1, 5, 3};
    ASSERT_EQ(x::saveSurface(src->level(0), x::ImageFileFormat::Png, &r, &file), kOk);
    gfx::Texture* part = load(file);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->level(0)->width(), 3u);
    EXPECT_EQ(pixel32(part->level(0), 2, 1), px[2 * 8 + 4]);
    part->release();
    // Right edge 9 passes the 8-pixel width by one. The rectangle is refused, not trimmed.
    gfx::Rect outside{4, 4, 9, 8};
    EXPECT_EQ(x::saveSurface(src->level(0), x::ImageFileFormat::Png, &outside, &file),
              plat::kInvalidCall);
    // TGA can be loaded but not saved, which is a bad call and not bad data.
    EXPECT_EQ(x::saveSurface(src->level(0), x::ImageFileFormat::Tga, nullptr, &file),
              plat::kInvalidCall);
    src->release();
}

TEST_F(GfxX, OptionsAndObjectsNotOffered) {
    Bytes file = gfximg::png(xPattern(4, 4, true), 4, 4, false);
    x::TextureOptions o;
    // The chain is 4, 2, 1, three levels. The file itself is good, so the error differs from the
    // one for damaged files.
    o.levels = 4;  // beyond the chain of a 4 x 4 image
    gfx::Texture* t = nullptr;
    EXPECT_EQ(x::textureFromMemory(device, file.data(), file.size(), &o, &t, nullptr),
              plat::kInvalidCall);
    o.levels = 1;
    o.format = gfx::kFormatR5G6B5;
    o.pool = gfx::kPoolSystemMem;
    ASSERT_EQ(x::textureFromMemory(device, file.data(), file.size(), &o, &t, nullptr), kOk);
    uint16_t v;
    std::memcpy(&v, t->level(0)->bits(), 2);
    // The first pixel has red 10, green 20, blue 0. Scaling rounds to nearest: (310 + 127) / 255 =
    // 1 and (1260 + 127) / 255 = 5, so the word is 1 << 11 | 5 << 5 = 0x08A0.
    EXPECT_EQ(v, uint16_t((10 * 31 + 127) / 255 << 11 | (20 * 63 + 127) / 255 << 5));
    t->release();

    x::Font* font = nullptr;
    x::Effect* effect = nullptr;
    x::RenderToSurface* rts = nullptr;
    // These four creators exist but must answer "not available", so a caller has to check the
    // result before using the object.
    EXPECT_EQ(x::createFont(device, 12, 0, 400, 1, false, "Arial", &font), plat::kNotAvailable);
    EXPECT_EQ(x::createEffect(device, "x", 1, &effect), plat::kNotAvailable);
    EXPECT_EQ(x::createEffectFromFile(device, "a.fx", &effect), plat::kNotAvailable);
    EXPECT_EQ(x::createRenderToSurface(device, 8, 8, gfx::kFormatA8R8G8B8, false, 0, &rts),
              plat::kNotAvailable);
    EXPECT_EQ(font, nullptr);
}

}  // namespace
