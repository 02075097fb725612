// The built-in debug font: its glyph set drawn below as text (5 x 8 pixels
// in 8 x 8 cells, rows top to bottom, '#' lit), and the small tool that
// turns the drawing into the relocatable "fnt" image QoQFntFromImage reads.
//
// The image (little-endian 32-bit words): the relocation-table offset; the
// self-relative slots of the font record and of the glyph texture; a 0
// word; the 76-byte font record at 16 with its glyph-table and
// character-map slots; the glyph table (glyph n for code n, 0 to 126); the
// map of codes 32 to 126; the glyph texture, a 128 x 64 DXT1 DDS file with
// cell n at column n % 16, row n / 16 (lit texels white, the rest
// transparent); the relocation table naming the record's two table slots.
#include <cstring>

#include "davade/qo3d/qofont.h"

namespace {

constexpr int32_t kFontBuiltinFirst = 32, kFontBuiltinLast = 126;
constexpr int32_t kFontBuiltinGlyphs = kFontBuiltinLast + 1;
constexpr int32_t kFontBuiltinMap = kFontBuiltinLast - kFontBuiltinFirst + 1;
constexpr int32_t kFontBuiltinTexW = 128, kFontBuiltinTexH = 64;
constexpr uint32_t kFontBuiltinDds = 128 + kFontBuiltinTexW * kFontBuiltinTexH / 2;
constexpr uint32_t kFontBuiltinRecord = 16;
constexpr uint32_t kFontBuiltinGlyphAt = kFontBuiltinRecord + 76;
constexpr uint32_t kFontBuiltinMapAt = kFontBuiltinGlyphAt + kFontBuiltinGlyphs * 12;
constexpr uint32_t kFontBuiltinTexAt = kFontBuiltinMapAt + kFontBuiltinMap * 4;
constexpr uint32_t kFontBuiltinRelocAt = kFontBuiltinTexAt + kFontBuiltinDds;
constexpr uint32_t kFontBuiltinSize = kFontBuiltinRelocAt + 12;

// Codes 32 to 126, each 8 rows of 5 pixels.
constexpr const char* kFontBuiltinArt[kFontBuiltinMap] = {
    "..... ..... ..... ..... ..... ..... ..... .....",  // space
    "..#.. ..#.. ..#.. ..#.. ..#.. ..... ..#.. .....",  // !
    ".#.#. .#.#. ..... ..... ..... ..... ..... .....",  // "
    ".#.#. .#.#. ##### .#.#. ##### .#.#. .#.#. .....",  // #
    "..#.. .#### #.#.. .###. ..#.# ####. ..#.. .....",  // $
    "##..# ##..# ...#. ..#.. .#... #..## #..## .....",  // %
    ".##.. #..#. #.#.. .#... #.#.# #..#. .##.# .....",  // &
    "..#.. ..#.. ..... ..... ..... ..... ..... .....",  // '
    "...#. ..#.. .#... .#... .#... ..#.. ...#. .....",  // (
    ".#... ..#.. ...#. ...#. ...#. ..#.. .#... .....",  // )
    "..... ..#.. #.#.# .###. #.#.# ..#.. ..... .....",  // *
    "..... ..#.. ..#.. ##### ..#.. ..#.. ..... .....",  // +
    "..... ..... ..... ..... ..... .##.. ..#.. .#...",  // ,
    "..... ..... ..... ##### ..... ..... ..... .....",  // -
    "..... ..... ..... ..... ..... .##.. .##.. .....",  // .
    "....# ....# ...#. ..#.. .#... #.... #.... .....",  // /
    ".###. #...# #..## #.#.# ##..# #...# .###. .....",  // 0
    "..#.. .##.. ..#.. ..#.. ..#.. ..#.. .###. .....",  // 1
    ".###. #...# ....# ..##. .#... #.... ##### .....",  // 2
    "####. ....# ....# .###. ....# ....# ####. .....",  // 3
    "...#. ..##. .#.#. #..#. ##### ...#. ...#. .....",  // 4
    "##### #.... ####. ....# ....# #...# .###. .....",  // 5
    ".###. #.... #.... ####. #...# #...# .###. .....",  // 6
    "##### ....# ...#. ..#.. .#... .#... .#... .....",  // 7
    ".###. #...# #...# .###. #...# #...# .###. .....",  // 8
    ".###. #...# #...# .#### ....# ....# .###. .....",  // 9
    "..... .##.. .##.. ..... .##.. .##.. ..... .....",  // :
    "..... .##.. .##.. ..... .##.. .##.. ..#.. .#...",  // ;
    "...#. ..#.. .#... #.... .#... ..#.. ...#. .....",  // <
    "..... ..... ##### ..... ##### ..... ..... .....",  // =
    ".#... ..#.. ...#. ....# ...#. ..#.. .#... .....",  // >
    ".###. #...# ....# ..##. ..#.. ..... ..#.. .....",  // ?
    ".###. #...# #.### #.#.# #.### #.... .###. .....",  // @
    ".###. #...# #...# ##### #...# #...# #...# .....",  // A
    "####. #...# #...# ####. #...# #...# ####. .....",  // B
    ".###. #...# #.... #.... #.... #...# .###. .....",  // C
    "###.. #..#. #...# #...# #...# #..#. ###.. .....",  // D
    "##### #.... #.... ####. #.... #.... ##### .....",  // E
    "##### #.... #.... ####. #.... #.... #.... .....",  // F
    ".###. #...# #.... #.### #...# #...# .#### .....",  // G
    "#...# #...# #...# ##### #...# #...# #...# .....",  // H
    ".###. ..#.. ..#.. ..#.. ..#.. ..#.. .###. .....",  // I
    "..### ...#. ...#. ...#. ...#. #..#. .##.. .....",  // J
    "#...# #..#. #.#.. ##... #.#.. #..#. #...# .....",  // K
    "#.... #.... #.... #.... #.... #.... ##### .....",  // L
    "#...# ##.## #.#.# #.#.# #...# #...# #...# .....",  // M
    "#...# #...# ##..# #.#.# #..## #...# #...# .....",  // N
    ".###. #...# #...# #...# #...# #...# .###. .....",  // O
    "####. #...# #...# ####. #.... #.... #.... .....",  // P
    ".###. #...# #...# #...# #.#.# #..#. .##.# .....",  // Q
    "####. #...# #...# ####. #.#.. #..#. #...# .....",  // R
    ".#### #.... #.... .###. ....# ....# ####. .....",  // S
    "##### ..#.. ..#.. ..#.. ..#.. ..#.. ..#.. .....",  // T
    "#...# #...# #...# #...# #...# #...# .###. .....",  // U
    "#...# #...# #...# #...# #...# .#.#. ..#.. .....",  // V
    "#...# #...# #...# #.#.# #.#.# #.#.# .#.#. .....",  // W
    "#...# #...# .#.#. ..#.. .#.#. #...# #...# .....",  // X
    "#...# #...# .#.#. ..#.. ..#.. ..#.. ..#.. .....",  // Y
    "##### ....# ...#. ..#.. .#... #.... ##### .....",  // Z
    ".###. .#... .#... .#... .#... .#... .###. .....",  // [
    "#.... #.... .#... ..#.. ...#. ....# ....# .....",  // backslash
    ".###. ...#. ...#. ...#. ...#. ...#. .###. .....",  // ]
    "..#.. .#.#. #...# ..... ..... ..... ..... .....",  // ^
    "..... ..... ..... ..... ..... ..... ..... #####",  // _
    ".#... ..#.. ..... ..... ..... ..... ..... .....",  // `
    "..... ..... .###. ....# .#### #...# .#### .....",  // a
    "#.... #.... #.##. ##..# #...# #...# ####. .....",  // b
    "..... ..... .###. #.... #.... #...# .###. .....",  // c
    "....# ....# .##.# #..## #...# #...# .#### .....",  // d
    "..... ..... .###. #...# ##### #.... .###. .....",  // e
    "..##. .#..# .#... ###.. .#... .#... .#... .....",  // f
    "..... ..... .#### #...# #...# .#### ....# .###.",  // g
    "#.... #.... #.##. ##..# #...# #...# #...# .....",  // h
    "..#.. ..... .##.. ..#.. ..#.. ..#.. .###. .....",  // i
    "...#. ..... ..##. ...#. ...#. ...#. #..#. .##..",  // j
    "#.... #.... #..#. #.#.. ##... #.#.. #..#. .....",  // k
    ".##.. ..#.. ..#.. ..#.. ..#.. ..#.. .###. .....",  // l
    "..... ..... ##.#. #.#.# #.#.# #...# #...# .....",  // m
    "..... ..... #.##. ##..# #...# #...# #...# .....",  // n
    "..... ..... .###. #...# #...# #...# .###. .....",  // o
    "..... ..... ####. #...# #...# ####. #.... #....",  // p
    "..... ..... .#### #...# #...# .#### ....# ....#",  // q
    "..... ..... #.##. ##..# #.... #.... #.... .....",  // r
    "..... ..... .#### #.... .###. ....# ####. .....",  // s
    ".#... .#... ###.. .#... .#... .#..# ..##. .....",  // t
    "..... ..... #...# #...# #...# #..## .##.# .....",  // u
    "..... ..... #...# #...# #...# .#.#. ..#.. .....",  // v
    "..... ..... #...# #...# #.#.# #.#.# .#.#. .....",  // w
    "..... ..... #...# .#.#. ..#.. .#.#. #...# .....",  // x
    "..... ..... #...# #...# #...# .#### ....# .###.",  // y
    "..... ..... ##### ...#. ..#.. .#... ##### .....",  // z
    "...#. ..#.. ..#.. .#... ..#.. ..#.. ...#. .....",  // {
    "..#.. ..#.. ..#.. ..#.. ..#.. ..#.. ..#.. .....",  // |
    ".#... ..#.. ..#.. ...#. ..#.. ..#.. .#... .....",  // }
    "..... ..... .#... #.#.# ...#. ..... ..... .....",  // ~
};

void FontBuiltinPut(uint8_t* out, uint32_t at, uint32_t v) { std::memcpy(out + at, &v, 4); }
void FontBuiltinPutF(uint8_t* out, uint32_t at, float f) { std::memcpy(out + at, &f, 4); }

}  // namespace

bool QoQFntBuiltinLit(int32_t code, int32_t x, int32_t y) {
    if (code < kFontBuiltinFirst || code > kFontBuiltinLast || x < 0 || x >= kQoQFntBuiltinCell ||
        y < 0 || y >= kQoQFntBuiltinCell || x >= 5)
        return false;
    return kFontBuiltinArt[code - kFontBuiltinFirst][y * 6 + x] == '#';
}

uint32_t QoQFntBuiltinImage(uint8_t* out, uint32_t capacity) {
    if (!out || capacity < kFontBuiltinSize)
        return kFontBuiltinSize;
    std::memset(out, 0, kFontBuiltinSize);
    FontBuiltinPut(out, 0, kFontBuiltinRelocAt);
    FontBuiltinPut(out, 4, kFontBuiltinRecord - 4);
    FontBuiltinPut(out, 8, kFontBuiltinTexAt - 8);
    // The record: format 0, version 1, style 0, the tables' size, counts,
    // glyph height 8, ascent 7, space width 6, letter spacing 1.
    const uint32_t r = kFontBuiltinRecord;
    FontBuiltinPut(out, r + 4, 1);
    FontBuiltinPut(out, r + 8, kFontBuiltinTexAt - kFontBuiltinGlyphAt);
    FontBuiltinPut(out, r + 12, kFontBuiltinGlyphs);
    FontBuiltinPut(out, r + 16, kFontBuiltinMap);
    FontBuiltinPutF(out, r + 20, float(kQoQFntBuiltinCell));
    FontBuiltinPutF(out, r + 24, 7.0f);
    FontBuiltinPutF(out, r + 28, float(kQoQFntBuiltinAdvance));
    FontBuiltinPutF(out, r + 36, 1.0f);
    FontBuiltinPut(out, r + 52, kFontBuiltinGlyphAt - (r + 52));
    FontBuiltinPut(out, r + 56, kFontBuiltinMapAt - (r + 56));
    for (int32_t g = kFontBuiltinFirst; g < kFontBuiltinGlyphs; ++g) {
        const uint32_t at = kFontBuiltinGlyphAt + uint32_t(g) * 12;
        FontBuiltinPutF(out, at, float(g % 16 * kQoQFntBuiltinCell));
        FontBuiltinPutF(out, at + 4, float(g / 16 * kQoQFntBuiltinCell));
        FontBuiltinPutF(out, at + 8, float(kQoQFntBuiltinAdvance));
        const uint32_t m = kFontBuiltinMapAt + uint32_t(g - kFontBuiltinFirst) * 4;
        FontBuiltinPut(out, m, uint32_t(g) | uint32_t(g) << 16);
    }
    // The texture: DXT1 blocks of two equal white end colours, so index 0
    // is white and index 3 transparent.
    uint8_t* dds = out + kFontBuiltinTexAt;
    std::memcpy(dds, "DDS ", 4);
    FontBuiltinPut(dds, 4, 124);
    FontBuiltinPut(dds, 8, 0x1 | 0x2 | 0x4 | 0x1000 | 0x80000);
    FontBuiltinPut(dds, 12, kFontBuiltinTexH);
    FontBuiltinPut(dds, 16, kFontBuiltinTexW);
    FontBuiltinPut(dds, 20, kFontBuiltinTexW * kFontBuiltinTexH / 2);
    FontBuiltinPut(dds, 28, 1);
    FontBuiltinPut(dds, 76, 32);
    FontBuiltinPut(dds, 80, 0x4);
    std::memcpy(dds + 84, "DXT1", 4);
    FontBuiltinPut(dds, 108, 0x1000);
    uint8_t* block = dds + 128;
    for (int32_t by = 0; by < kFontBuiltinTexH / 4; ++by)
        for (int32_t bx = 0; bx < kFontBuiltinTexW / 4; ++bx, block += 8) {
            FontBuiltinPut(block, 0, 0xFFFFFFFFu);
            uint32_t indices = 0;
            for (int32_t y = 0; y < 4; ++y)
                for (int32_t x = 0; x < 4; ++x) {
                    const int32_t tx = bx * 4 + x, ty = by * 4 + y;
                    const int32_t code = ty / kQoQFntBuiltinCell * 16 + tx / kQoQFntBuiltinCell;
                    if (!QoQFntBuiltinLit(code, tx % kQoQFntBuiltinCell, ty % kQoQFntBuiltinCell))
                        indices |= 3u << (2 * (y * 4 + x));
                }
            FontBuiltinPut(block, 4, indices);
        }
    FontBuiltinPut(out, kFontBuiltinRelocAt, 2);
    FontBuiltinPut(out, kFontBuiltinRelocAt + 4, (r + 52) - (kFontBuiltinRelocAt + 4));
    FontBuiltinPut(out, kFontBuiltinRelocAt + 8, (r + 56) - (kFontBuiltinRelocAt + 8));
    return kFontBuiltinSize;
}
