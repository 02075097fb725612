// "texture" blocks: procedural pictures (a checker, value noise from a fixed
// seed, a vertical gradient) compressed to DXT and written as DDS files under
// "textures/<name>.dds", where level blocks built after them find them, or at
// the block's "path" (ending in ".dds", or without an extension).
#include "tools/content/Builders.h"

#include "davade/qo3d/qotexddswrite.h"

#include <cmath>
#include <cstdint>

namespace content {

namespace {

constexpr KeywordRule kTextureRules[] = {
    {"pattern", 1, 1, false},  // checker | noise | gradient
    {"size", 2, 2, true},      // width height: powers of two, 4 to 1024
    {"colours", 6, 6, true},   // two colours, red green blue 0-255 each
    {"cell", 1, 1, true},      // checker square or noise cell side, in texels
    {"seed", 1, 1, true},      // noise seed
    {"format", 1, 1, false},   // dxt1 (the default) | dxt5
    {"path", 1, 1, false},     // where the file goes instead of textures/<name>.dds
};

// A 32-bit mix of the seed and a lattice point (wrapped), for value noise.
uint32_t TextureHash(uint32_t seed, uint32_t x, uint32_t y) {
    uint32_t h = seed * 0x9E3779B1u ^ x * 0x85EBCA77u ^ y * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

bool IsPowerOfTwo(float v) {
    if (!(v >= 4.0f && v <= 1024.0f))
        return false;
    const auto i = uint32_t(v);
    return float(i) == v && (i & (i - 1)) == 0;
}

bool WholeIn(float v, float lo, float hi) { return std::floor(v) == v && v >= lo && v <= hi; }

}  // namespace

std::string TexturePath(const std::string& name) { return "textures/" + name + ".dds"; }

bool BuildTexture(const Block& block, Files& files, Error* error) {
    if (!CheckLines(block, kTextureRules, std::size(kTextureRules), error))
        return false;
    auto fail = [&](const Where& at, const std::string& reason) {
        if (error)
            *error = {at, reason};
        return false;
    };
    const Line* pattern = FindLine(block, "pattern");
    if (!pattern)
        return fail(block.at, "texture \"" + block.name + "\" has no \"pattern\"");
    const std::string& kind = pattern->words[0];
    if (kind != "checker" && kind != "noise" && kind != "gradient")
        return fail(pattern->at, "unknown pattern \"" + kind + "\" (checker, noise or gradient)");

    float size[2] = {64, 64};
    if (const Line* l = FindLine(block, "size")) {
        if (!ReadNumbers(*l, 0, 2, size, error))
            return false;
        if (!IsPowerOfTwo(size[0]) || !IsPowerOfTwo(size[1]))
            return fail(l->at, "a texture side is a power of two from 4 to 1024");
    }
    float colours[6] = {255, 255, 255, 0, 0, 0};
    if (const Line* l = FindLine(block, "colours")) {
        if (!ReadNumbers(*l, 0, 6, colours, error))
            return false;
        for (float c : colours)
            if (!WholeIn(c, 0, 255))
                return fail(l->at, "a colour part is a whole number from 0 to 255");
    }
    float cell = 8;
    if (const Line* l = FindLine(block, "cell")) {
        if (!ReadNumbers(*l, 0, 1, &cell, error))
            return false;
        if (!WholeIn(cell, 1, 1024))
            return fail(l->at, "the cell is a whole number of texels from 1 to 1024");
    }
    double seed = 1;
    if (const Line* l = FindLine(block, "seed")) {
        if (!ParseNumber(l->words[0], &seed) || std::floor(seed) != seed || seed < 0 ||
            seed > 4294967295.0)
            return fail(l->at, "the seed is a whole number from 0 to 4294967295");
    }
    QoTexDDSWriteForm form = QoTexDDSWriteForm::Dxt1;
    if (const Line* l = FindLine(block, "format")) {
        if (l->words[0] == "dxt5")
            form = QoTexDDSWriteForm::Dxt5;
        else if (l->words[0] != "dxt1")
            return fail(l->at, "unknown format \"" + l->words[0] + "\" (dxt1 or dxt5)");
    }

    const auto w = uint32_t(size[0]), h = uint32_t(size[1]), c = uint32_t(cell);
    const auto s = uint32_t(seed);
    // Noise lattice: cells wrap so the picture tiles.
    const uint32_t cellsX = w / c ? w / c : 1, cellsY = h / c ? h / c : 1;
    std::vector<uint8_t> rgba(size_t(w) * h * 4);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            float t = 0.0f;  // 0: the first colour, 1: the second
            if (kind == "checker") {
                t = float(((x / c) + (y / c)) & 1);
            } else if (kind == "gradient") {
                t = h > 1 ? float(y) / float(h - 1) : 0.0f;
            } else {
                const float fx = float(x) / float(c), fy = float(y) / float(c);
                const auto x0 = uint32_t(fx), y0 = uint32_t(fy);
                const float ax = fx - float(x0), ay = fy - float(y0);
                auto v = [&](uint32_t i, uint32_t j) {
                    return float(TextureHash(s, i % cellsX, j % cellsY) >> 8) / 16777215.0f;
                };
                const float sx = ax * ax * (3.0f - 2.0f * ax), sy = ay * ay * (3.0f - 2.0f * ay);
                const float top = v(x0, y0) + (v(x0 + 1, y0) - v(x0, y0)) * sx;
                const float bottom = v(x0, y0 + 1) + (v(x0 + 1, y0 + 1) - v(x0, y0 + 1)) * sx;
                t = top + (bottom - top) * sy;
            }
            uint8_t* p = &rgba[(size_t(y) * w + x) * 4];
            for (int k = 0; k < 3; ++k)
                p[k] = uint8_t(std::lround(colours[k] + (colours[3 + k] - colours[k]) * t));
            p[3] = 255;
        }
    std::vector<uint8_t> dds = QoTexDDSWriteDxt(rgba.data(), w, h, 0, form);
    if (dds.empty())
        return fail(block.at, "texture \"" + block.name + "\" cannot be compressed");
    std::string path = TexturePath(block.name);
    if (const Line* l = FindLine(block, "path")) {
        path = l->words[0];
        // A name the game asks for without an extension (as the rope
        // materials are) is written as it stands.
        const size_t slash = path.rfind('/');
        const bool bare =
            path.find('.', slash == std::string::npos ? 0 : slash) == std::string::npos;
        if (path.empty() || path[0] == '/' || path.find("..") != std::string::npos ||
            path.back() == '/' ||
            (!bare && (path.size() < 5 || path.compare(path.size() - 4, 4, ".dds") != 0)))
            return fail(l->at,
                        "a texture path is a relative path ending in \".dds\" or without an "
                        "extension");
    }
    return files.Put(path, std::move(dds), block.at, error);
}

}  // namespace content
