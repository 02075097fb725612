// libFuzzer target: any bytes as a ".qfn", "fnt" and "ft2" font, read by the
// three font readers, and as a DDS glyph texture (the whole input and the
// texture bytes a reader found). A font read must stay inside the arena, name
// glyphs below its glyph count from a sorted map, and keep its tables inside
// the input or the arena; a DDS header passed must describe no more bytes
// than it was given.
// Built by tools/fuzz.sh with clang; not part of the normal build.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qofont.h"
#include "davade/qo3d/qotex.h"

namespace {

void QoFontFuzzCheck(bool condition) {
    if (!condition)
        std::abort();
}

void QoFontFuzzVerify(const QoQFnt* font, uintptr_t start, uintptr_t cursor, uintptr_t end) {
    QoFontFuzzCheck(cursor >= start && cursor <= end);
    if (!font)
        return;
    QoFontFuzzCheck(reinterpret_cast<uintptr_t>(font) >= start && reinterpret_cast<uintptr_t>(font) < cursor);
    uint32_t advance = 0;
    for (int32_t i = 0; i < font->glyphCount; ++i)
        advance += font->glyphs[i].advance > 0.0f;
    for (int32_t i = 0; i < font->mapCount; ++i) {
        QoFontFuzzCheck(font->map[i].glyph < font->glyphCount);
        QoFontFuzzCheck(i == 0 || font->map[i - 1].code <= font->map[i].code);
        QoFontFuzzCheck(QoQFntCharGlyph(font, font->map[i].code) != kQoQFntNoGlyph);
    }
    if (font->kerning)
        for (int32_t i = 0; i < font->kerning->count; ++i)
            advance += font->kerning->pairs[i].first;
    (void)advance;
    (void)QoQFntStrWidth(font, "Text ?0189\xC3\xA9");
}

void QoFontFuzzDds(const uint8_t* bytes, uint32_t size) {
    QoTexDDSInfo info;
    if (QoTexDDSCheck(bytes, size, &info))
        QoFontFuzzCheck(info.fileBytes <= size && info.fileBytes == 128 + info.dataBytes && info.width >= 1 &&
                        info.height >= 1 && info.levels >= 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20))
        return 0;
    QoSetWarningsOff(1);
    // A copy aligned as the loaders read files (32 bytes).
    std::vector<uint64_t> copy(size / 8 + 1);
    std::memcpy(copy.data(), data, size);
    static std::vector<uint64_t> arena(1u << 18);
    const uintptr_t start = reinterpret_cast<uintptr_t>(arena.data());
    const uintptr_t end = start + arena.size() * 8;
    const uint32_t n = uint32_t(size);
    QoFontFuzzDds(reinterpret_cast<const uint8_t*>(copy.data()), n);
    uintptr_t cursor = start;
    QoFontFuzzVerify(QoQFntFromQfn(copy.data(), n, &cursor, end), start, cursor, end);
    cursor = start;
    const uint8_t* tex = nullptr;
    uint32_t texSize = 0;
    const QoQFnt* font = QoQFntFromImage(copy.data(), n, &cursor, end, &tex, &texSize);
    QoFontFuzzVerify(font, start, cursor, end);
    if (font && tex) {
        QoFontFuzzCheck(tex >= reinterpret_cast<const uint8_t*>(copy.data()) &&
                        tex + texSize == reinterpret_cast<const uint8_t*>(copy.data()) + size);
        QoFontFuzzDds(tex, texSize);
    }
    cursor = start;
    font = QoQFntFromFt2(copy.data(), n, &cursor, end, &tex, &texSize);
    QoFontFuzzVerify(font, start, cursor, end);
    if (font && tex)
        QoFontFuzzCheck(tex + texSize <= reinterpret_cast<const uint8_t*>(copy.data()) + size);
    // The same bytes with a small arena: the end must hold.
    cursor = start;
    QoFontFuzzVerify(QoQFntFromFt2(copy.data(), n, &cursor, start + 256, nullptr, nullptr), start, cursor,
                     start + 256);
    return 0;
}
