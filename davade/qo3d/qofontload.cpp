// Reading fonts from their file forms into in-memory QoQFnt records.
//
// Every form is outside input: each offset, count and index is checked
// against the bytes at hand before it is used, and any failure leaves the
// caller's arena cursor where it was.
//
// Forms (32-bit words):
// - ".qfn": a 76-byte font record image (little-endian), then its tables; the
//   glyph-table and character-map fields hold offsets from the file start.
// - "fnt": a relocatable image. Word 0 is the offset of the relocation table
//   (a count, then that many self-relative offsets, each locating a pointer
//   slot of the image); words 1 and 2 are pointer slots locating the font
//   record and the glyph texture's file data. A slot that is not 0 holds an
//   offset relative to the slot itself. The slots are read into the
//   in-memory record; the image is never changed.
// - "ft2" (big-endian): "FT2" and a 0 byte; format word; style (16 bits) and
//   a 16-bit 0; glyph height, ascent, space width and letter spacing
//   (floats); glyph count, map count and kerning-pair count (32 bits); the
//   glyph table {x, y, advance}; the character map {code, glyph}; the kerning
//   pairs {first, second (16 bits), amount (float)}; the byte size of the
//   glyph texture's file data and the data.
#include "davade/qo3d/qofont.h"

#include <cstring>

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qomtl.h"
#include "davade/qo3d/qotex.h"
#include "davade/qofile/qofileload.h"
#include "davade/qofile/qopath.h"

namespace {

constexpr uint32_t kQoFontLoadRecordSize = 76;
constexpr uint32_t kQoFontLoadMaxCount = 65536;  // glyph indices and codes are 16-bit

uint32_t QoFontLoadLE32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

uint32_t QoFontLoadBE32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

uint16_t QoFontLoadBE16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }

float QoFontLoadBEFloat(const uint8_t* p) {
    const uint32_t v = QoFontLoadBE32(p);
    float f;
    std::memcpy(&f, &v, 4);
    return f;
}

float QoFontLoadLEFloat(const uint8_t* p) {
    float f;
    std::memcpy(&f, p, 4);
    return f;
}

// Carves size bytes aligned to align from [*at, end); null when they do not fit.
void* QoFontLoadCarve(uintptr_t* at, uintptr_t end, uintptr_t size, uintptr_t align) {
    const uintptr_t p = (*at + align - 1) & ~(align - 1);
    if (p < *at || p > end || end - p < size)
        return nullptr;
    *at = p + size;
    return reinterpret_cast<void*>(p);
}

// The character map sorted by code and naming glyphs below the glyph count.
bool QoFontLoadMapValid(const QoQFntMapEntry* map, int32_t mapCount, int32_t glyphCount) {
    for (int32_t i = 0; i < mapCount; ++i) {
        if (map[i].glyph >= uint32_t(glyphCount))
            return false;
        if (i > 0 && map[i].code < map[i - 1].code)
            return false;
    }
    return true;
}

// Checks the record's counts and tables at the given offsets of [data, data +
// size), then carves the font and its draw block from *at. Null on failure.
QoQFnt* QoFontLoadFromRecord(const uint8_t* data, uint32_t size, uint32_t record,
                             uint32_t glyphOffset, uint32_t mapOffset, uintptr_t* at,
                             uintptr_t end) {
    const uint8_t* r = data + record;
    const int32_t glyphCount = int32_t(QoFontLoadLE32(r + 12));
    const int32_t mapCount = int32_t(QoFontLoadLE32(r + 16));
    if (glyphCount < 0 || mapCount < 0 || uint32_t(glyphCount) > kQoFontLoadMaxCount ||
        uint32_t(mapCount) > kQoFontLoadMaxCount)
        return nullptr;
    const uint64_t glyphBytes = uint64_t(glyphCount) * sizeof(QoQFntGlyph);
    const uint64_t mapBytes = uint64_t(mapCount) * sizeof(QoQFntMapEntry);
    if ((glyphCount > 0 && (glyphOffset % 4 != 0 || glyphOffset + glyphBytes > size)) ||
        (mapCount > 0 && (mapOffset % 2 != 0 || mapOffset + mapBytes > size)))
        return nullptr;
    const auto* glyphs =
        glyphCount > 0 ? reinterpret_cast<const QoQFntGlyph*>(data + glyphOffset) : nullptr;
    const auto* map =
        mapCount > 0 ? reinterpret_cast<const QoQFntMapEntry*>(data + mapOffset) : nullptr;
    if (!QoFontLoadMapValid(map, mapCount, glyphCount))
        return nullptr;
    auto* font = static_cast<QoQFnt*>(QoFontLoadCarve(at, end, sizeof(QoQFnt), 16));
    auto* draw =
        static_cast<QoQFntDrawBlock*>(QoFontLoadCarve(at, end, sizeof(QoQFntDrawBlock), 16));
    if (!font || !draw)
        return nullptr;
    *font = {};
    *draw = {};
    draw->colour = 0xFFFFFFFFu;
    draw->world = QoMtx{};
    draw->scaleX = draw->scaleY = 1.0f;
    std::memcpy(&font->format, r, 4);
    std::memcpy(&font->version, r + 4, 2);
    std::memcpy(&font->style, r + 6, 2);
    std::memcpy(&font->dataSize, r + 8, 4);
    font->glyphCount = glyphCount;
    font->mapCount = mapCount;
    font->glyphHeight = QoFontLoadLEFloat(r + 20);
    font->ascent = QoFontLoadLEFloat(r + 24);
    font->spaceWidth = QoFontLoadLEFloat(r + 28);
    font->letterSpacing = QoFontLoadLEFloat(r + 36);
    font->glyphs = glyphs;
    font->map = map;
    font->draw = draw;
    font->scaleX = &draw->scaleX;
    font->scaleY = &draw->scaleY;
    return font;
}

// The target of the pointer slot at offset slot: 0 for a 0 slot, else
// slot + value; false when the slot or its target lies outside the image.
bool QoFontLoadSlot(const uint8_t* image, uint32_t size, uint64_t slot, uint32_t* target) {
    if (slot % 4 != 0 || slot + 4 > size)
        return false;
    const int32_t value = int32_t(QoFontLoadLE32(image + slot));
    if (value == 0) {
        *target = 0;
        return true;
    }
    const int64_t t = int64_t(slot) + value;
    if (t < 0 || t > int64_t(size))
        return false;
    *target = uint32_t(t);
    return true;
}

}  // namespace

QoQFnt* QoQFntFromImage(const void* image, uint32_t size, uintptr_t* cursor, uintptr_t end,
                        const uint8_t** texture, uint32_t* textureSize) {
    const auto* data = static_cast<const uint8_t*>(image);
    if (!data || !cursor || size < 12)
        return nullptr;
    const uint32_t reloc = QoFontLoadLE32(data);
    if (reloc % 4 != 0 || uint64_t(reloc) + 4 > size)
        return nullptr;
    const uint32_t count = QoFontLoadLE32(data + reloc);
    if (count > (size - reloc - 4) / 4)
        return nullptr;
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t at = uint64_t(reloc) + 4 + 4 * uint64_t(i);
        const int64_t slot = int64_t(at) + int32_t(QoFontLoadLE32(data + at));
        uint32_t target = 0;
        if (slot < 0 || !QoFontLoadSlot(data, size, uint64_t(slot), &target))
            return nullptr;
    }
    uint32_t record = 0, tex = 0, glyphs = 0, map = 0;
    if (!QoFontLoadSlot(data, size, 4, &record) || !QoFontLoadSlot(data, size, 8, &tex) ||
        record == 0 || record % 4 != 0 || uint64_t(record) + kQoFontLoadRecordSize > size)
        return nullptr;
    if (!QoFontLoadSlot(data, size, uint64_t(record) + 52, &glyphs) ||
        !QoFontLoadSlot(data, size, uint64_t(record) + 56, &map))
        return nullptr;
    uintptr_t at = *cursor;
    QoQFnt* font = QoFontLoadFromRecord(data, size, record, glyphs, map, &at, end);
    if (!font)
        return nullptr;
    if (texture)
        *texture = tex ? data + tex : nullptr;
    if (textureSize)
        *textureSize = tex ? size - tex : 0;
    *cursor = at;
    return font;
}

QoQFnt* QoQFntFromQfn(const void* file, uint32_t size, uintptr_t* cursor, uintptr_t end) {
    const auto* data = static_cast<const uint8_t*>(file);
    if (!data || !cursor || size < kQoFontLoadRecordSize)
        return nullptr;
    uintptr_t at = *cursor;
    QoQFnt* font = QoFontLoadFromRecord(data, size, 0, QoFontLoadLE32(data + 52),
                                        QoFontLoadLE32(data + 56), &at, end);
    if (font)
        *cursor = at;
    return font;
}

QoQFnt* QoQFntFromFt2(const void* file, uint32_t size, uintptr_t* cursor, uintptr_t end,
                      const uint8_t** texture, uint32_t* textureSize) {
    constexpr uint32_t kHeader = 40;
    const auto* d = static_cast<const uint8_t*>(file);
    if (!d || !cursor || size < kHeader || std::memcmp(d, "FT2", 4) != 0)
        return nullptr;
    const uint32_t glyphCount = QoFontLoadBE32(d + 28);
    const uint32_t mapCount = QoFontLoadBE32(d + 32);
    const uint32_t kernCount = QoFontLoadBE32(d + 36);
    if (glyphCount > kQoFontLoadMaxCount || mapCount > kQoFontLoadMaxCount ||
        kernCount > kQoFontLoadMaxCount)
        return nullptr;
    const uint64_t tables =
        uint64_t(glyphCount) * 12 + uint64_t(mapCount) * 4 + uint64_t(kernCount) * 8;
    if (kHeader + tables + 4 > size)
        return nullptr;
    const uint8_t* p = d + kHeader;
    const uint32_t texBytes = QoFontLoadBE32(p + tables);
    if (texBytes > size - kHeader - tables - 4)
        return nullptr;
    uintptr_t at = *cursor;
    auto* font = static_cast<QoQFnt*>(QoFontLoadCarve(&at, end, sizeof(QoQFnt), 16));
    auto* draw =
        static_cast<QoQFntDrawBlock*>(QoFontLoadCarve(&at, end, sizeof(QoQFntDrawBlock), 16));
    auto* glyphs =
        static_cast<QoQFntGlyph*>(QoFontLoadCarve(&at, end, glyphCount * sizeof(QoQFntGlyph), 4));
    auto* map = static_cast<QoQFntMapEntry*>(
        QoFontLoadCarve(&at, end, mapCount * sizeof(QoQFntMapEntry), 4));
    auto* kerning =
        static_cast<QoQFntKerning*>(QoFontLoadCarve(&at, end, sizeof(QoQFntKerning), 8));
    auto* pairs = static_cast<QoQFntKernPair*>(
        QoFontLoadCarve(&at, end, kernCount * sizeof(QoQFntKernPair), 4));
    if (!font || !draw || !glyphs || !map || !kerning || !pairs)
        return nullptr;
    for (uint32_t i = 0; i < glyphCount; ++i, p += 12)
        glyphs[i] = {QoFontLoadBEFloat(p), QoFontLoadBEFloat(p + 4), QoFontLoadBEFloat(p + 8)};
    for (uint32_t i = 0; i < mapCount; ++i, p += 4)
        map[i] = {QoFontLoadBE16(p), QoFontLoadBE16(p + 2)};
    for (uint32_t i = 0; i < kernCount; ++i, p += 8)
        pairs[i] = {int16_t(QoFontLoadBE16(p)), int16_t(QoFontLoadBE16(p + 2)),
                    QoFontLoadBEFloat(p + 4)};
    if (!QoFontLoadMapValid(map, int32_t(mapCount), int32_t(glyphCount)))
        return nullptr;
    *draw = {};
    draw->colour = 0xFFFFFFFFu;
    draw->scaleX = draw->scaleY = 1.0f;
    *kerning = {int32_t(kernCount), pairs};
    *font = {};
    font->format = QoFontLoadBE32(d + 4);
    font->version = 1;
    font->style = int16_t(QoFontLoadBE16(d + 8));
    font->glyphCount = int32_t(glyphCount);
    font->mapCount = int32_t(mapCount);
    font->dataSize = int32_t(glyphCount * 12 + mapCount * 4 + (kernCount ? 8 + 8 * kernCount : 0));
    font->glyphHeight = QoFontLoadBEFloat(d + 12);
    font->ascent = QoFontLoadBEFloat(d + 16);
    font->spaceWidth = QoFontLoadBEFloat(d + 20);
    font->letterSpacing = QoFontLoadBEFloat(d + 24);
    font->kerning = kernCount ? kerning : nullptr;
    font->glyphs = glyphCount ? glyphs : nullptr;
    font->map = mapCount ? map : nullptr;
    font->draw = draw;
    font->scaleX = &draw->scaleX;
    font->scaleY = &draw->scaleY;
    if (texture)
        *texture = texBytes ? p + 4 : nullptr;
    if (textureSize)
        *textureSize = texBytes;
    *cursor = at;
    return font;
}

namespace {

// Reads the file whole at the 32-byte aligned cursor, at most up to end; the
// byte count, 0 when it is missing, empty or does not fit.
uint32_t QoFontLoadReadWhole(const char* name, const char* extension, uintptr_t at, uintptr_t end,
                             uint8_t** data) {
    char path[260];
    if (!QoFileMapPlatformName(0, name, path, extension, int32_t(sizeof path)))
        return 0;
    const uintptr_t p = (at + 31) & ~uintptr_t(31);
    if (p < at || p >= end)
        return 0;
    const uintptr_t room = end - p > 0x7FFFFFFF ? 0x7FFFFFFF : end - p;
    const int32_t n = QoFileLoad(path, reinterpret_cast<void*>(p), int32_t(room));
    if (n <= 0 || QoFileGetLastLoadStatus() != 0)
        return 0;
    *data = reinterpret_cast<uint8_t*>(p);
    return uint32_t(n);
}

// The glyph texture from `size` bytes at `texture` (none when size is 0)
// and, when asked, the font's material; false, the texture released, when
// either fails.
bool QoFontLoadFinish(QoQFnt* font, const uint8_t* texture, uint32_t size, bool material) {
    int32_t handle = 0;
    if (size > 0) {
        const uint8_t* at = texture;
        handle = QoTexLoadDDS(nullptr, &at, texture + size);
        if (!handle)
            return false;
    }
    font->material = nullptr;
    font->textures[0] = handle;
    if (material && !QoQFntBindMaterial(font))
        return false;
    return true;
}

// name.ft2, else name.fnt: QoQFntLoadFile, the material made when asked.
QoQFnt* QoFontLoadFileWith(const char* name, uintptr_t* cursor, uintptr_t end, bool material) {
    if (!name || !cursor)
        return nullptr;
    const uintptr_t start = *cursor;
    uint8_t* data = nullptr;
    uint32_t size = QoFontLoadReadWhole(name, ".ft2", start, end, &data);
    const uint8_t* texture = nullptr;
    uint32_t textureSize = 0;
    uintptr_t at = 0;
    QoQFnt* font = nullptr;
    if (size > 0) {
        at = reinterpret_cast<uintptr_t>(data) + size;
        font = QoQFntFromFt2(data, size, &at, end, &texture, &textureSize);
    } else {
        size = QoFontLoadReadWhole(name, ".fnt", start, end, &data);
        if (size == 0)
            return nullptr;
        at = reinterpret_cast<uintptr_t>(data) + size;
        font = QoQFntFromImage(data, size, &at, end, &texture, &textureSize);
    }
    if (!font) {
        QoWarning("font file is damaged");
        return nullptr;
    }
    if (!QoFontLoadFinish(font, texture, textureSize, material))
        return nullptr;
    *cursor = at;
    return font;
}

// QoQFntLoad, the material made when asked.
QoQFnt* QoFontLoadWith(const char* name, const char* textureName, uintptr_t* cursor, uintptr_t end,
                       bool material) {
    if (QoQFnt* font = QoFontLoadFileWith(name, cursor, end, material))
        return font;
    if (!name || !cursor)
        return nullptr;
    uint8_t* data = nullptr;
    const uint32_t size = QoFontLoadReadWhole(name, ".qfn", *cursor, end, &data);
    if (size == 0)
        return nullptr;
    uintptr_t at = reinterpret_cast<uintptr_t>(data) + size;
    QoQFnt* font = QoQFntFromQfn(data, size, &at, end);
    if (!font) {
        QoWarning("font file is damaged");
        return nullptr;
    }
    // The texture file is read into the arena past the font, then dropped.
    uint8_t* texture = nullptr;
    const uint32_t textureSize =
        QoFontLoadReadWhole(textureName ? textureName : name, ".tex", at, end, &texture);
    if (textureSize == 0 || !QoFontLoadFinish(font, texture, textureSize, material))
        return nullptr;
    *cursor = at;
    return font;
}

}  // namespace

QoMaterial* QoQFntMakeMaterial(QoQFnt* font, int32_t textureHandle) {
    if (!font)
        return nullptr;
    // The readers carved the draw block after the font already: the text
    // material is made with a draw block of 0 bytes.
    uintptr_t none = 0;
    return QoMtlCreateTextMaterial(nullptr, &none, 0, 0, textureHandle, 0, -1);
}

void QoFontReleaseTextures(QoQFnt* font) {
    if (!font)
        return;
    for (int32_t& handle : font->textures) {
        if (handle) {
            QoTexReleaseDDS(handle);
            handle = 0;
        }
    }
    // The font's material was made for its glyph texture and would draw
    // whatever texture later takes the released handle: it goes back too.
    if (font->material) {
        QoMtlRelease(font->material);
        font->material = nullptr;
    }
}

bool QoQFntBindMaterial(QoQFnt* font) {
    if (!font)
        return false;
    if (font->material)
        return true;
    font->material = QoQFntMakeMaterial(font, font->textures[0]);
    if (font->material)
        return true;
    QoFontReleaseTextures(font);
    return false;
}

QoQFnt* QoQFntLoadFile(const char* name, uintptr_t* cursor, uintptr_t end) {
    return QoFontLoadFileWith(name, cursor, end, true);
}

QoQFnt* QoQFntLoad(const char* name, const char* textureName, uintptr_t* cursor, uintptr_t end) {
    return QoFontLoadWith(name, textureName, cursor, end, true);
}

QoQFnt* QoQFntLoadUnbound(const char* name, const char* textureName, uintptr_t* cursor,
                          uintptr_t end) {
    return QoFontLoadWith(name, textureName, cursor, end, false);
}
