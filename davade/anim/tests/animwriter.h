// Test support: writers of sampled (versioned) and keyed animations.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "davade/anim/qoanim.h"

namespace anim_test {

// One channel of a sampled animation as the joint sampler reads it.
struct Chan {
    uint16_t code = 14;
    std::vector<uint32_t> base;                 // codes 6 and 7: per group
    std::vector<std::array<uint16_t, 4>> frac;  // codes 6 and 7: per group
    std::vector<float> floats;                  // code 11: four per group
    float scale = 1.0f, bias = 0.0f;            // codes 6 and 7
};

struct Joint {
    uint8_t mask = 0;
    std::vector<Chan> chans;  // three per group that carries codes, in order
};

inline uint32_t KeyBytes(uint16_t code) {
    static constexpr uint8_t kBytes[14] = {3, 4, 4, 3, 4, 3, 4, 8, 4, 8, 4, 16, 0, 0};
    return code < 14 ? kBytes[code] : 0;
}
inline uint32_t Entries(uint16_t code) { return code < 11 ? 1u : 0u; }

inline Chan Const(uint16_t code) {
    Chan c;
    c.code = code;
    return c;
}
inline Chan Floats(std::vector<float> f) {
    Chan c;
    c.code = 11;
    c.floats = std::move(f);
    return c;
}

struct AnimWriter {
    uint8_t version = 0x30;
    uint8_t flags = 0;
    uint16_t frames = 4, span = 4, start = 0;
    uint16_t channelsPerNode = 9;  // what the node evaluator walks per joint
    float bias = 0.0f, scale = 1.0f;
    std::vector<float> floatConsts;  // 16 with flag 0x10
    std::vector<uint16_t> consts;    // the 16-bit constant table
    std::vector<Joint> joints;

    uint32_t Groups() const { return (frames + 3u) / 4u + 1u; }

    std::vector<uint8_t> Build() const {
        std::vector<uint8_t> b(kQoAnimHeaderSize, 0);
        auto put = [&b](const void* p, size_t n) {
            const uint8_t* s = static_cast<const uint8_t*>(p);
            b.insert(b.end(), s, s + n);
        };
        auto align = [&b](size_t a) {
            while (b.size() % a)
                b.push_back(0);
        };
        QoAnimHeader h{};
        h.tag = kQoAnimTag | version;
        h.jointCount = uint16_t(joints.size());
        h.frameCount = frames;
        h.timeSpan = span;
        h.startFrame = start;
        h.flags = flags;
        h.bias = bias;
        h.scale = scale;
        h.channelsPerNode = channelsPerNode;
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
                    uint8_t bytes[16] = {};
                    if (code == 6 && g < c.base.size()) {
                        uint32_t w = c.base[g] & 0xFF;
                        for (int k = 0; k < 4; ++k)
                            w |= uint32_t(c.frac[g][k] & 63) << (8 + 6 * k);
                        std::memcpy(bytes, &w, 4);
                    } else if (code == 7 && g < c.base.size()) {
                        const auto& s = c.frac[g];
                        uint16_t w[4] = {uint16_t(c.base[g]),
                                         uint16_t((s[0] & 0xFFF) | ((s[3] & 0xF) << 12)),
                                         uint16_t((s[1] & 0xFFF) | (((s[3] >> 4) & 0xF) << 12)),
                                         uint16_t((s[2] & 0xFFF) | (((s[3] >> 8) & 0xF) << 12))};
                        std::memcpy(bytes, w, 8);
                    } else if (code == 11) {
                        for (int k = 0; k < 4; ++k) {
                            size_t i = g * 4 + k;
                            float v = i < c.floats.size()
                                          ? c.floats[i]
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
        std::memcpy(b.data(), &h, sizeof h);
        return b;
    }
};

// A keyed component: constant (kind 0) or float Hermite keys (kind 1), step
// keys (kind 3) or a bit track (kind 4). Keys are {frame (one-based), value,
// slope}.
struct KeyedComp {
    uint8_t kind = 0;
    float constant = 0.0f;
    std::vector<std::array<float, 3>> keys;
};

struct KeyedWriter {
    float frames = 1.0f;
    int16_t components = 1;
    std::vector<std::vector<KeyedComp>> channels;  // channels x components
    std::vector<uint8_t> nodeFlags;

    std::vector<uint8_t> Build() const {
        const int32_t blocks =
            int32_t((frames + 31.0f) / 32.0f) > 0 ? int32_t((frames + 31.0f) / 32.0f) : 1;
        const size_t n = channels.size() * size_t(components);
        std::vector<uint8_t> b(sizeof(QoAnimKeyedHeader), 0);
        auto put = [&b](const void* p, size_t m) {
            const uint8_t* s = static_cast<const uint8_t*>(p);
            b.insert(b.end(), s, s + m);
        };
        QoAnimKeyedHeader h{};
        h.frameCount = frames;
        h.nodeCount = int16_t(channels.size());
        h.channelsPerNode = components;
        h.blockCount = int16_t(blocks);
        h.slotsOfs = uint32_t(b.size());
        b.resize(b.size() + n * 4);
        h.kindsOfs = uint32_t(b.size());
        for (const auto& ch : channels)
            for (const KeyedComp& c : ch)
                b.push_back(c.kind);
        h.nodeFlagsOfs = uint32_t(b.size());
        for (size_t i = 0; i < channels.size(); ++i)
            b.push_back(i < nodeFlags.size() ? nodeFlags[i] : 0);
        while (b.size() % 4)
            b.push_back(0);
        size_t slot = 0;
        for (const auto& ch : channels)
            for (const KeyedComp& c : ch) {
                uint32_t word;
                if (c.kind == 0) {
                    std::memcpy(&word, &c.constant, 4);
                } else {
                    word = uint32_t(b.size());
                    QoAnimKeyedChannel rec{};
                    size_t recAt = b.size();
                    b.resize(b.size() + sizeof rec);
                    rec.masksOfs = uint32_t(b.size());
                    for (int32_t blk = 0; blk < blocks; ++blk) {
                        uint32_t m = 0;
                        for (const auto& k : c.keys)
                            if (int32_t(k[0] - 1) / 32 == blk)
                                m |= 1u << (int32_t(k[0] - 1) % 32);
                        put(&m, 4);
                    }
                    rec.firstKeysOfs = uint32_t(b.size());
                    for (int32_t blk = 0; blk < blocks; ++blk) {
                        uint16_t first = 0;
                        for (const auto& k : c.keys)
                            if (int32_t(k[0] - 1) < 32 * blk)
                                ++first;
                        put(&first, 2);
                    }
                    while (b.size() % 4)
                        b.push_back(0);
                    rec.keysOfs = uint32_t(b.size());
                    rec.keyCount = uint32_t(c.keys.size());
                    for (size_t i = 0; i < c.keys.size(); ++i) {
                        const auto& k = c.keys[i];
                        if (c.kind == 3) {
                            float kv[2] = {k[1], 0.0f};
                            put(kv, 8);
                            continue;
                        }
                        float next = i + 1 < c.keys.size() ? c.keys[i + 1][0] : k[0];
                        float kv[4] = {k[0], next > k[0] ? 1.0f / (next - k[0]) : 0.0f, k[1], k[2]};
                        put(kv, 16);
                    }
                    std::memcpy(b.data() + recAt, &rec, sizeof rec);
                }
                std::memcpy(b.data() + h.slotsOfs + slot * 4, &word, 4);
                ++slot;
            }
        h.size = int16_t(b.size());
        std::memcpy(b.data(), &h, sizeof h);
        return b;
    }
};

// Blocks of several sampled animations. Each part is a built animation; its
// version byte is set to the block's.
inline void Pad4(std::vector<uint8_t>& b) {
    while (b.size() % 4)
        b.push_back(0);
}
inline void SetVersion(std::vector<uint8_t>& a, uint8_t version) { a[0] = version; }

// A chain (versions 0x36 and 0x37): each animation holds the byte offset to
// the next one at offset 60.
inline std::vector<uint8_t> ChainBlock(std::vector<std::vector<uint8_t>> parts,
                                       uint8_t version = 0x36) {
    std::vector<uint8_t> b;
    size_t prev = 0;
    for (size_t i = 0; i < parts.size(); ++i) {
        Pad4(b);
        SetVersion(parts[i], version);
        if (i > 0) {
            uint32_t link = uint32_t(b.size() - prev);
            std::memcpy(b.data() + prev + 60, &link, 4);
        }
        prev = b.size();
        b.insert(b.end(), parts[i].begin(), parts[i].end());
    }
    return b;
}

// A table block (version 0x38 and above): the first animation, then the
// sub-animations, the sub-animation table {count, entries: 0 for the first
// one, then the others} and, when `nested` is given, a nested table of
// version 3 on the first animation with one record per nested animation
// (each with `items` 8-byte items).
inline std::vector<uint8_t> TableBlock(std::vector<uint8_t> first,
                                       std::vector<std::vector<uint8_t>> subs,
                                       std::vector<std::vector<uint8_t>> nested = {},
                                       uint16_t items = 0, uint8_t version = 0x38) {
    std::vector<uint8_t> b = first;
    SetVersion(b, version);
    std::vector<uint32_t> entries = {0};
    for (auto& s : subs) {
        Pad4(b);
        SetVersion(s, version);
        entries.push_back(uint32_t(b.size()));
        b.insert(b.end(), s.begin(), s.end());
    }
    Pad4(b);
    uint32_t t = uint32_t(b.size());
    int16_t count = int16_t(entries.size());
    uint32_t arr = t + 8;
    b.resize(b.size() + 8);
    std::memcpy(b.data() + t, &count, 2);
    std::memcpy(b.data() + t + 4, &arr, 4);
    for (uint32_t e : entries)
        b.insert(b.end(), reinterpret_cast<uint8_t*>(&e), reinterpret_cast<uint8_t*>(&e) + 4);
    std::memcpy(b.data() + 60, &t, 4);
    if (!nested.empty()) {
        uint32_t nt = uint32_t(b.size());
        uint16_t head[2] = {3, uint16_t(nested.size())};
        uint32_t recs = 8;
        b.insert(b.end(), reinterpret_cast<uint8_t*>(head), reinterpret_cast<uint8_t*>(head) + 4);
        b.insert(b.end(), reinterpret_cast<uint8_t*>(&recs), reinterpret_cast<uint8_t*>(&recs) + 4);
        size_t recAt = b.size();
        b.resize(b.size() + 44 * nested.size());
        for (size_t i = 0; i < nested.size(); ++i) {
            uint8_t* r = nullptr;
            uint32_t itemsOfs = uint32_t(b.size() - nt);
            b.resize(b.size() + 8 * size_t(items));
            Pad4(b);
            uint32_t animOfs = uint32_t(b.size() - nt);
            b.insert(b.end(), nested[i].begin(), nested[i].end());
            r = b.data() + recAt + 44 * i;
            std::memcpy(r + 16, &items, 2);
            if (items)
                std::memcpy(r + 20, &itemsOfs, 4);
            std::memcpy(r + 24, &animOfs, 4);
        }
        std::memcpy(b.data() + 64, &nt, 4);
    }
    return b;
}

}  // namespace anim_test
