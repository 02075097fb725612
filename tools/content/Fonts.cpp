// "font" blocks: a bitmap font drawn from the engine's built-in glyphs,
// written as the engine's ".qfn" font file and its ".tex" glyph texture (a
// DDS) at "<path>.qfn" and "<path>.tex" (the block's name when no "path").
//
//   cell 32              the glyph cell in texels: the built-in 8 x 8 glyphs
//                        scaled up by cell / 8 (8, 16, 32 or 64)
//   ascii                the printable characters 32 to 126
//   icons 1329 1348      each character from the first to the last code
//                        (decimal) drawn as a framed box holding the letter
//                        A, B, C ... in turn: the button-icon characters
#include "tools/content/Builders.h"

#include "davade/pc/qodump.h"
#include "davade/qo3d/qofont.h"
#include "davade/qo3d/qotexddswrite.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace content {

namespace {

constexpr KeywordRule kFontRules[] = {
    {"cell", 1, 1, true},
    {"ascii", 0, 0, false},
    {"icons", 2, 2, true},
    {"path", 1, 1, false},
};

constexpr int32_t kFontsColumns = 16;

// One character of the font: its code and what it shows.
struct FontsChar {
    uint16_t code;
    int32_t shape;  // a built-in glyph code
    bool framed;
};

}  // namespace

bool BuildFont(const Block& block, Files& files, Error* error) {
    if (!CheckLines(block, kFontRules, std::size(kFontRules), error))
        return false;
    auto fail = [&](const Where& at, const std::string& reason) {
        if (error)
            *error = {at, reason};
        return false;
    };
    float cellWord = 32;
    if (const Line* l = FindLine(block, "cell")) {
        if (!ReadNumbers(*l, 0, 1, &cellWord, error))
            return false;
        if (cellWord != 8 && cellWord != 16 && cellWord != 32 && cellWord != 64)
            return fail(l->at, "a font cell is 8, 16, 32 or 64 texels");
    }
    const auto cell = uint32_t(cellWord);
    const uint32_t k = cell / kQoQFntBuiltinCell;
    std::vector<FontsChar> chars;
    if (FindLine(block, "ascii"))
        for (int32_t c = 32; c <= 126; ++c)
            chars.push_back({uint16_t(c), c, false});
    if (const Line* l = FindLine(block, "icons")) {
        float range[2] = {};
        if (!ReadNumbers(*l, 0, 2, range, error))
            return false;
        if (!(range[0] >= 128 && range[1] >= range[0] && range[1] <= 0xFFFF &&
              range[1] - range[0] < 26))
            return fail(l->at, "icons run over at most 26 codes from 128 to 65535");
        for (auto c = uint32_t(range[0]); c <= uint32_t(range[1]); ++c)
            chars.push_back({uint16_t(c), int32_t('A' + (c - uint32_t(range[0]))), true});
    }
    if (chars.empty())
        return fail(block.at, "font \"" + block.name + "\" has no characters");
    std::string path = block.name;
    if (const Line* l = FindLine(block, "path"))
        path = l->words[0];
    if (path.empty() || path[0] == '/' || path.find("..") != std::string::npos)
        return fail(block.at, "a font path is a relative path");

    // Glyph indices: a printable character keeps its own code (the text
    // drawing takes glyph 32 as the space), the others follow from 127.
    size_t extra = 0;
    for (const FontsChar& c : chars)
        extra += c.code >= 127;
    std::vector<QoQFntGlyph> glyphs(127 + extra);
    std::vector<QoQFntMapEntry> map;
    uint16_t next = 127;
    uint32_t slot = 0;
    const auto rows = uint32_t((glyphs.size() + kFontsColumns - 1) / kFontsColumns);
    uint32_t texH = 4;
    while (texH < rows * cell)
        texH *= 2;
    const uint32_t texW = kFontsColumns * cell;
    std::vector<uint8_t> rgba(size_t(texW) * texH * 4, 0);
    const float advance = float(kQoQFntBuiltinAdvance * k);
    for (const FontsChar& c : chars) {
        const uint16_t g = c.code < 127 ? c.code : next++;
        slot = g;
        const uint32_t cx = (slot % kFontsColumns) * cell, cy = (slot / kFontsColumns) * cell;
        glyphs[g] = {float(cx), float(cy), c.framed ? float(cell) : advance};
        map.push_back({c.code, g});
        for (uint32_t y = 0; y < cell; ++y)
            for (uint32_t x = 0; x < cell; ++x) {
                bool lit = false;
                if (c.framed) {
                    // A frame one source texel wide, the letter inside it.
                    const bool edge = x < k || y < k || x >= cell - k || y >= cell - k;
                    const int32_t sx = int32_t(x) * 10 / int32_t(cell) - 2;
                    const int32_t sy = int32_t(y) * 10 / int32_t(cell) - 1;
                    lit = edge || (sx >= 0 && sy >= 0 && QoQFntBuiltinLit(c.shape, sx, sy));
                } else {
                    lit = QoQFntBuiltinLit(c.shape, int32_t(x / k), int32_t(y / k));
                }
                if (!lit)
                    continue;
                uint8_t* p = &rgba[(size_t(cy + y) * texW + cx + x) * 4];
                p[0] = p[1] = p[2] = p[3] = 255;
            }
    }
    std::sort(map.begin(), map.end(),
              [](const QoQFntMapEntry& a, const QoQFntMapEntry& b) { return a.code < b.code; });
    QoQFnt font{};
    font.glyphCount = int32_t(glyphs.size());
    font.mapCount = int32_t(map.size());
    font.glyphHeight = float(cell);
    font.ascent = float(7 * k);
    font.spaceWidth = advance;
    font.letterSpacing = float(k);
    font.glyphs = glyphs.data();
    font.map = map.data();
    std::vector<uint8_t> qfn(QoFontQfnImage(&font, nullptr, 0));
    if (qfn.empty() || QoFontQfnImage(&font, qfn.data(), uint32_t(qfn.size())) != qfn.size())
        return fail(block.at, "font \"" + block.name + "\" cannot be written");
    std::vector<uint8_t> dds =
        QoTexDDSWriteDxt(rgba.data(), texW, texH, 0, QoTexDDSWriteForm::Dxt5);
    if (dds.empty())
        return fail(block.at, "font \"" + block.name + "\" cannot be compressed");
    return files.Put(path + ".qfn", std::move(qfn), block.at, error) &&
           files.Put(path + ".tex", std::move(dds), block.at, error);
}

}  // namespace content
