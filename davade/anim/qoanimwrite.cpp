/*
 * Serialises an animation description into one flat byte block. Build appends the sections in a
 * fixed order and notes in the header the offset at which each section with an offset field
 * begins, counted from the block's start. Codes, scale records and group data are walked in the
 * same joint and channel order, so they correspond by position.
 */
#include "davade/anim/qoanimwrite.h"

#include <cstring>
#include <utility>

#include "davade/anim/qoanim.h"

namespace qoanimwrite {

uint32_t KeyBytes(uint16_t code) { return QoAnimCodeKeyBytes(code); }

uint32_t Entries(uint16_t code) { return QoAnimCodeEntries(code); }

Chan Const(uint16_t code) {
    Chan c;
    c.code = code;
    return c;
}

Chan Floats(std::vector<float> f) {
    Chan c;
    c.code = 11;
    c.floats = std::move(f);
    return c;
}

std::vector<uint8_t> AnimWriter::Build() const {
    std::vector<uint8_t> b(kQoAnimHeaderSize, 0);
    auto put = [&b](const void* p, size_t n) {
        const uint8_t* s = static_cast<const uint8_t*>(p);
        b.insert(b.end(), s, s + n);
    };
    auto align = [&b](size_t a) {
        while (b.size() % a)
            b.push_back(0);
    };
    QoAnimHeader h;
    std::memset(&h, 0, sizeof h);  // no stray padding bytes
    h.tag = kQoAnimTag | version;
    h.jointCount = uint16_t(joints.size());
    h.frameCount = frames;
    h.timeSpan = span;
    h.startFrame = start;
    h.flags = flags;
    h.bias = bias;
    h.scale = scale;
    h.channelsPerNode = channelsPerNode;
    // This block gets no offset of its own; it directly follows the header space. Resizing to 16
    // zero-fills a short list and cuts a long one, so the 64-byte copy stays in range.
    if (flags & kQoAnimFlagFloatConsts) {
        std::vector<float> f = floatConsts;
        f.resize(16, 0.0f);
        put(f.data(), 64);
    }
    h.constOfs = uint32_t(b.size());
    put(consts.data(), consts.size() * 2);
    put("\0\0", 2);
    align(4);
    h.codesOfs = uint32_t(b.size());
    uint32_t stride = 0;
    for (const Joint& j : joints)
        for (const Chan& c : j.chans) {
            put(&c.code, 2);
            // The top bit is masked off for sizing but stays in the stored code. The sum is the
            // byte size of one group and must fit the 16-bit blockStride.
            stride += KeyBytes(c.code & 0x7FFF);
        }
    align(4);
    h.decoderOfs = uint32_t(b.size());
    for (const Joint& j : joints)
        for (const Chan& c : j.chans)
            for (uint32_t e = 0; e < Entries(c.code & 0x7FFF); ++e) {
                float rec[2] = {c.scale, c.bias};
                put(rec, 8);
            }
    h.keyOfs = uint32_t(b.size());
    h.blockStride = uint16_t(stride);
    for (uint32_t g = 0; g < Groups(); ++g)
        for (const Joint& j : joints)
            for (const Chan& c : j.chans) {
                uint16_t code = c.code & 0x7FFF;
                // Zeroed per channel, so groups past the end of base are written as zeros and keep
                // the stride.
                uint8_t bytes[16] = {};
                if (code == 6 && g < c.base.size()) {
                    uint32_t w = c.base[g] & 0xFF;
                    // Four 6-bit fractions sit above the 8-bit base, at bits 8, 14, 20 and 26:
                    // base 5 with fractions 1, 2, 3, 4 gives 0x10308105. frac needs an entry for
                    // each base entry.
                    for (int k = 0; k < 4; ++k)
                        w |= uint32_t(c.frac[g][k] & 63) << (8 + 6 * k);
                    std::memcpy(bytes, &w, 4);
                } else if (code == 7 && g < c.base.size()) {
                    const auto& s = c.frac[g];
                    // The fourth 12-bit fraction is split over the top nibbles, lowest first: s[3]
                    // = 0xABC puts C, B and A in words 1, 2 and 3, so s[0] = 0x123 becomes 0xC123.
                    uint16_t w[4] = {uint16_t(c.base[g]),
                                     uint16_t((s[0] & 0xFFF) | ((s[3] & 0xF) << 12)),
                                     uint16_t((s[1] & 0xFFF) | (((s[3] >> 4) & 0xF) << 12)),
                                     uint16_t((s[2] & 0xFFF) | (((s[3] >> 8) & 0xF) << 12))};
                    std::memcpy(bytes, w, 8);
                } else if (code == 11) {
                    for (int k = 0; k < 4; ++k) {
                        size_t i = g * 4 + k;
                        float v = i < c.floats.size() ? c.floats[i]
                                                      : (c.floats.empty() ? 0.0f : c.floats.back());
                        std::memcpy(bytes + 4 * k, &v, 4);
                    }
                }
                put(bytes, KeyBytes(code));
            }
    // The node flags are the last data of an animation.
    h.maskOfs = uint32_t(b.size());
    for (const Joint& j : joints)
        b.push_back(j.mask);
    align(4);
    h.totalSize = uint32_t(b.size());
    // Written last, once all offsets and the total size are known.
    std::memcpy(b.data(), &h, sizeof h);
    return b;
}

}  // namespace qoanimwrite
