// Fonts built at load time from a plain image and the list of the
// characters it holds.
#include <algorithm>
#include <cstring>

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qofont.h"
#include "davade/qo3d/qomtl.h"
#include "davade/qo3d/qotex.h"
#include "davade/qo3d/qotexd3d.h"
#include "davade/qo3d/qotexload.h"
#include "davade/qo3d/qotextable.h"

namespace {

// Turns a bitmap and a character list into a drawable font in the caller's arena. The list is
// walked in order: a character other than the space gets a glyph number, and the scanner supplies
// the next patch of ink as its rectangle, both kept in fixed-size tables on the stack. Fallback
// characters are then added, the map is sorted, and the tables are copied into the arena beside a
// texture made from the same pixels. Palette alpha has to be settled before that copy, and the
// caller's cursor moves only when everything has succeeded.
constexpr int32_t kFontImageGlyphs = 750;
constexpr int32_t kFontImageMapEntries = 808;
constexpr int32_t kFontImageMinMap = 123;
constexpr uint16_t kFontImageSpaceGlyph = 32;

// Letters, digits and ! % , . ? [ ] are their own glyph numbers.
bool FontImageSelfNumbered(uint16_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '!' ||
           c == '%' || c == ',' || c == '.' || c == '?' || c == '[' || c == ']';
}

// The counter past the numbers the self-numbered characters (and the space
// glyph) take.
int32_t FontImageSkipReserved(int32_t n) {
    // Only the first number of a reserved run needs a case, because the counter rises one at a
    // time and cannot land inside a run. It loops since a jump may end on another reserved number.
    // Counting up from 31 gives 31, 34, 35, 36, 38; further on, 47 is followed by 58 and 64 by 92.
    for (;;) {
        switch (n) {
            case 32:
            case 33:
                n = 34;
                break;
            case 37:
                n = 38;
                break;
            case 44:
                n = 45;
                break;
            case 46:
                n = 47;
                break;
            case 48:
                n = 58;
                break;
            case 63:
                n = 64;
                break;
            case 65:
            case 91:
                n = 92;
                break;
            case 93:
                n = 94;
                break;
            case 97:
                n = 123;
                break;
            default:
                return n;
        }
    }
}

// Finds the glyph rectangles of an image band by band: a glyph runs from the
// next column of the band that is not empty to the next empty one.
struct FontImageScanner {
    const QoImage* image;
    int32_t rowBytes;
    int32_t glyphHeight;
    // With -1 no palette index can match, so every pixel of a paletted image counts as ink.
    int32_t transparent;  // palette index of empty pixels, -1 none
    // The scan position lasts between calls; y is the top row of the current band.
    int32_t x = 0, y = 0;

    bool Empty(int32_t px, int32_t py) const {
        const uint8_t* row = image->pixels + size_t(py) * size_t(rowBytes);
        switch (image->format) {
            case 5:
                return row[px] == transparent;
            case 4: {
                const uint8_t b = row[px / 2];
                // Two pixels share a byte, the left one in the high half: 0x3A holds index 3, then
                // index 10.
                return ((px & 1) ? (b & 0xF) : (b >> 4)) == transparent;
            }
            case 3:
                return row[size_t(px) * 4 + 3] == 0;
            default:
                return false;  // no alpha: every pixel is ink
        }
    }
    bool ColumnEmpty(int32_t px) const {
        // The last band may be cut short by the bottom of the image, so rows past it are not read.
        const int32_t bottom = std::min(y + glyphHeight, image->height);
        for (int32_t py = y; py < bottom; ++py)
            if (!Empty(px, py))
                return false;
        return true;
    }
    // The next glyph; when no further glyph stands in the image, a glyph of
    // no width at the image's end (false).
    bool Next(QoQFntGlyph* glyph) {
        const int32_t w = image->width;
        while (y < image->height) {
            while (x < w && ColumnEmpty(x))
                ++x;
            if (x < w) {
                const int32_t start = x;
                while (x < w && !ColumnEmpty(x))
                    ++x;
                *glyph = QoQFntGlyph{float(start), float(y), float(x - start)};
                return true;
            }
            x = 0;
            y += glyphHeight;
        }
        // With y already past the last row, later calls skip the loop and give the same zero-width
        // glyph again.
        x = w;
        *glyph = QoQFntGlyph{float(w), float(image->height), 0.0f};
        return false;
    }
};

// Working tables at their largest size; only the used part is copied to the arena.
struct FontImageTables {
    QoQFntGlyph glyphs[kFontImageGlyphs];
    QoQFntMapEntry map[kFontImageMapEntries];
    int32_t mapCount = 0;
    int32_t glyphCount = 0;

    // A linear search, because the map is still in list order while it is being built. Of
    // duplicate codes it finds the one listed first.
    int32_t Find(uint16_t code) const {
        for (int32_t i = 0; i < mapCount; ++i)
            if (map[i].code == code)
                return i;
        return -1;
    }
    // Maps code to the glyph of `from` when code is missing and from is
    // there; false when the map is full.
    bool Borrow(uint16_t code, uint16_t from) {
        if (Find(code) >= 0)
            return true;
        const int32_t f = Find(from);
        // A missing source is not a failure: the character simply stays unmapped, and true keeps
        // it apart from a full map.
        if (f < 0)
            return true;
        if (mapCount >= kFontImageMapEntries)
            return false;
        map[mapCount++] = QoQFntMapEntry{code, map[f].glyph};
        return true;
    }
};

// Rounds the position up to 16 bytes and takes size bytes: from 0x1003, a size of 0x20 returns
// 0x1010 and leaves the position at 0x1030. On failure the position stays put.
void* FontImageCarve(uintptr_t* at, uintptr_t end, uintptr_t size) {
    const uintptr_t p = (*at + 15) & ~uintptr_t(15);
    // The first test catches the rounding wrapping past zero; comparing size with what is left
    // avoids overflow in p + size.
    if (p < *at || p > end || end - p < size)
        return nullptr;
    *at = p + size;
    return reinterpret_cast<void*>(p);
}

// The image's pixels into a locked A8R8G8B8 level (blue, green, red, alpha
// in memory).
void FontImageCopy(const QoImage& image, int32_t rowBytes, uint8_t* bits, int32_t pitch) {
    for (int32_t y = 0; y < image.height; ++y) {
        const uint8_t* src = image.pixels + size_t(y) * size_t(rowBytes);
        uint8_t* dst = bits + size_t(y) * size_t(pitch);
        for (int32_t x = 0; x < image.width; ++x, dst += 4) {
            switch (image.format) {
                case 2:
                    // 24-bit pixels are already stored blue first and only lack alpha, whereas
                    // palette entries start with red and are swapped below.
                    dst[0] = src[x * 3], dst[1] = src[x * 3 + 1], dst[2] = src[x * 3 + 2];
                    dst[3] = 0xFF;
                    break;
                case 3:
                    std::memcpy(dst, src + size_t(x) * 4, 4);
                    break;
                default: {
                    const int32_t index = image.format == 5 ? src[x]
                                          : (x & 1)         ? (src[x / 2] & 0xF)
                                                            : (src[x / 2] >> 4);
                    const uint8_t* e = image.palette + index * 4;  // red, green, blue, alpha
                    dst[0] = e[2], dst[1] = e[1], dst[2] = e[0], dst[3] = e[3];
                    break;
                }
            }
        }
    }
}

}  // namespace

// Returns a font living between the old and new cursor, or null with the cursor unchanged. The
// character list must end with a zero.
QoQFnt* QoQFntFromImageFile(const char* path, int32_t glyphHeight, float secondSize,
                            int32_t transparentIndex, const uint16_t* characters, uint32_t options,
                            int32_t group, uintptr_t* cursor, uintptr_t end) {
    if (!path || !cursor || !characters)
        return nullptr;
    // The scanner steps down by this height, so zero would keep it on the same band forever.
    if (glyphHeight < 1) {
        QO_WARNING("font image %s: glyph height %d", path, glyphHeight);
        return nullptr;
    }
    QoImage image{};
    if (!QoImageLoadBMP(path, 0, &image))
        return nullptr;
    const bool paletted = image.format == 4 || image.format == 5;
    const int32_t entries = image.format == 4 ? 16 : 256;
    const int32_t bits = image.format == 2   ? 24
                         : image.format == 3 ? 32
                         : image.format == 4 ? 4
                                             : 8;
    // Rows are taken as packed to whole bytes: a 4-bit image 5 pixels wide has 3 bytes per row.
    const int32_t rowBytes = (image.width * bits + 7) / 8;
    // 1. The transparent palette entry; an index outside the palette makes
    // nothing transparent.
    const int32_t transparent =
        paletted && transparentIndex >= 0 && transparentIndex < entries ? transparentIndex : -1;
    // The other entries are raised to an alpha of at least 127, so 0 becomes 127 and 128 becomes
    // 255. FontImageCopy later carries these values into the texture.
    if (paletted)
        for (int32_t e = 0; e < entries; ++e)
            image.palette[e * 4 + 3] =
                e == transparent ? 0 : uint8_t(image.palette[e * 4 + 3] | 0x7F);

    // 2. The glyphs of the list in order.
    FontImageTables tables;
    FontImageTables* t = &tables;
    // Glyph numbers that are never assigned, the space glyph among them, stay zero-size
    // rectangles.
    std::memset(t->glyphs, 0, sizeof t->glyphs);
    // Unused map entries become all ones, which puts them behind real characters in the sort.
    std::memset(t->map, 0xFF, sizeof t->map);
    FontImageScanner scan{&image, rowBytes, glyphHeight, transparent};
    int32_t counter = 1;
    bool ranOut = false;
    for (const uint16_t* c = characters; *c; ++c) {
        if (t->mapCount >= kFontImageMapEntries) {
            QO_WARNING("font image %s: more than %d characters", path, kFontImageMapEntries);
            break;
        }
        // A space takes no rectangle from the image, so the characters after it stay in step with
        // the ink.
        if (*c == ' ') {  // no glyph: the space glyph, drawn as a space
            if (t->Find(' ') < 0)
                t->map[t->mapCount++] = QoQFntMapEntry{' ', kFontImageSpaceGlyph};
            continue;
        }
        // Self-numbered codes end at 'z', 122, so only counted numbers need the limit check below.
        int32_t glyph = *c;
        if (!FontImageSelfNumbered(*c)) {
            glyph = FontImageSkipReserved(counter);
            if (glyph >= kFontImageGlyphs) {
                QO_WARNING("font image %s: more than %d glyphs", path, kFontImageGlyphs);
                break;
            }
            counter = glyph + 1;
        }
        // Next has to come first in this test: once the image has run out, it must still write the
        // zero-width rectangle for the remaining characters, while the warning appears once.
        if (!scan.Next(&t->glyphs[glyph]) && !ranOut) {
            QO_WARNING("font image %s holds fewer glyphs than its character list", path);
            ranOut = true;
        }
        t->map[t->mapCount++] = QoQFntMapEntry{*c, uint16_t(glyph)};
        // Numbers do not rise along the list, as 'z' (122) may come before glyph 1, hence the
        // maximum.
        t->glyphCount = std::max(t->glyphCount, glyph + (FontImageSelfNumbered(*c) ? 1 : 2));
    }
    // 3 and 4. Fallbacks: lower case to upper case, 224-255 to 32 below, the
    // single quotation marks to the apostrophe.
    bool full = false;
    // Runs after the whole list, so a character with its own drawing keeps it. 'a' (97) borrows
    // from 'A' (65) only when missing.
    for (uint16_t c = 'a'; c <= 'z'; ++c)
        full |= !t->Borrow(c, uint16_t(c - 32));
    for (uint16_t c = 224; c <= 255; ++c)
        full |= !t->Borrow(c, uint16_t(c - 32));
    full |= !t->Borrow(145, '\'');
    full |= !t->Borrow(146, '\'');
    if (full)
        QO_WARNING("font image %s: the character map is full", path);
    // 5. At least 123 entries (unused ones sort last), sorted by character.
    const int32_t mapCount = std::max(t->mapCount, kFontImageMinMap);
    // A stable sort keeps duplicate characters in list order.
    std::stable_sort(
        t->map, t->map + mapCount,
        [](const QoQFntMapEntry& a, const QoQFntMapEntry& b) { return a.code < b.code; });

    // 6 and 7. Texture record, font record and tables from the arena; the
    // draw block must fit after them.
    const int32_t glyphCount = t->glyphCount;
    const uintptr_t glyphBytes =
        (uintptr_t(glyphCount) * sizeof(QoQFntGlyph) + 15) & ~uintptr_t(15);
    const uintptr_t mapBytes = uintptr_t(mapCount) * sizeof(QoQFntMapEntry);
    // Carving works on a copy of the cursor, so returning early gives all the memory back.
    uintptr_t at = *cursor;
    auto* texture = static_cast<QoTexture*>(FontImageCarve(&at, end, sizeof(QoTexture)));
    auto* font = static_cast<QoQFnt*>(FontImageCarve(&at, end, sizeof(QoQFnt)));
    auto* glyphs = static_cast<QoQFntGlyph*>(FontImageCarve(&at, end, glyphBytes));
    auto* map = static_cast<QoQFntMapEntry*>(FontImageCarve(&at, end, mapBytes));
    // A trial carve on a second copy: it proves the draw block fits before a texture is created,
    // without taking the space.
    uintptr_t probe = at;
    if (!texture || !font || !glyphs || !map ||
        !FontImageCarve(&probe, end, sizeof(QoQFntDrawBlock))) {
        QO_WARNING("font image %s: the arena cannot hold the font", path);
        QoImageFreeBuffers(&image);
        return nullptr;
    }
    *texture = QoTexture{};
    texture->width = image.width;
    texture->height = image.height;
    texture->format = kQoTexFormatArgb;
    texture->levelCount = image.mipCount + 1;
    int32_t handle = 0;
    if (QoTexCreateD3D(texture) && texture->d3dTexture)
        handle = QoTexTableAdd(texture, nullptr, 0);
    int32_t pitch = 0;
    auto* pixels = handle ? static_cast<uint8_t*>(QoTexLockSurface(texture, 0, &pitch)) : nullptr;
    if (pixels) {
        FontImageCopy(image, rowBytes, pixels, pitch);
        QoTexUnlockSurface(texture, 0);
    }
    // The pixels and palette are last used by the copy above; both outcomes below rely on the
    // buffers being released here.
    QoImageFreeBuffers(&image);

    *font = QoQFnt{};
    font->glyphCount = glyphCount;
    font->mapCount = mapCount;
    font->glyphHeight = float(glyphHeight);
    font->ascent = secondSize;
    // A quarter of the glyph height: 16 gives a space 4 wide.
    font->spaceWidth = float(glyphHeight) * 0.25f;
    std::memset(glyphs, 0, glyphBytes);
    std::memcpy(glyphs, t->glyphs, size_t(glyphCount) * sizeof(QoQFntGlyph));
    std::memcpy(map, t->map, mapBytes);
    font->glyphs = glyphs;
    font->map = map;
    // Covers the font record, glyphs and map with their alignment gaps. It must be taken before
    // the material call advances the position past the draw block.
    font->dataSize = int32_t(at - reinterpret_cast<uintptr_t>(font));

    // 8. The text material carves the draw block.
    void* block = nullptr;
    // A failed texture, table entry or lock leaves pixels null, so those failures share the
    // cleanup below.
    QoMaterial* material = pixels
                               ? QoMtlCreateTextMaterial(&block, &at, end, sizeof(QoQFntDrawBlock),
                                                         handle, options, group)
                               : nullptr;
    if (!material || !block) {
        QO_WARNING("font image %s: no glyph texture or material", path);
        // The texture record's memory returns to the arena, so its table entry is cleared and the
        // Direct3D texture released first.
        if (QoTexTableEntry* e = QoTexTableEntryOf(handle))
            *e = QoTexTableEntry{};
        QoTexReleaseD3D(texture);
        return nullptr;
    }
    auto* draw = static_cast<QoQFntDrawBlock*>(block);
    *draw = QoQFntDrawBlock{};
    draw->colour = 0xFFFFFFFFu;
    draw->scaleX = draw->scaleY = 1.0f;
    font->draw = draw;
    // The font points at the scales inside the draw block, so a change through either is seen by
    // both.
    font->scaleX = &draw->scaleX;
    font->scaleY = &draw->scaleY;
    font->material = material;
    *cursor = at;
    return font;
}
