// Test support: writers of sampled (versioned) and keyed animations.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

#include "davade/anim/qoanim.h"
#include "davade/anim/qoanimwrite.h"

namespace anim_test {

// Where the multi-byte fields of written bytes lie, by width, so that a
// writer's output can be turned into the other byte order.
struct Fields {
    std::vector<std::pair<uint32_t, uint8_t>> at;
    void Add(size_t pos, uint8_t width, size_t count = 1) {
        for (size_t i = 0; i < count; ++i)
            at.push_back({uint32_t(pos + i * width), width});
    }
    void Append(const Fields& f, size_t base) {
        for (auto [p, w] : f.at)
            at.push_back({uint32_t(p + base), w});
    }
};
inline void ToOtherOrder(std::vector<uint8_t>& b, const Fields& f) {
    for (auto [p, w] : f.at)
        std::reverse(b.begin() + p, b.begin() + p + w);
}
// The fields of a sampled animation's header at `at`.
inline void AddHeaderFields(Fields& f, size_t at) {
    f.Add(at, 4);
    f.Add(at + 4, 2, 6);
    f.Add(at + 20, 2, 2);
    f.Add(at + 24, 4, 12);
}

// The joint sampler's form is written by the engine's own writer.
using qoanimwrite::AnimWriter;
using qoanimwrite::Chan;
using qoanimwrite::Const;
using qoanimwrite::Entries;
using qoanimwrite::Floats;
using qoanimwrite::Joint;
using qoanimwrite::KeyBytes;

// One channel as the node evaluator reads it. With flag 0x20 the type's top
// bit is its step flag; otherwise `step` is its step-flag byte.
struct NodeChan {
    uint16_t type = 14;
    bool step = false;
    std::vector<uint32_t> base;                 // types 6 and 7: per group
    std::vector<std::array<uint16_t, 4>> frac;  // types 6 and 7: per group
    std::vector<uint8_t> bytes;                 // types 8 and 10: one per sample
    std::vector<float> floats;                  // type 11: one per sample
    float scale = 1.0f, bias = 0.0f;            // types 6 and 7: the scale record
};

// Data bytes of a group that the evaluator's channel walk reads for a type.
inline uint32_t NodeDataBytes(uint16_t type) {
    switch (type) {
        case 6:
        case 8:
        case 10:
            return 4;
        case 7:
            return 8;
        case 11:
            return 16;
        default:
            return 0;
    }
}

// A sampled animation for the node evaluator: every node has the same number
// of channels. Each node's scale records are those of its type-6 and type-7
// channels in order, then one unread record for each type-8 or type-10
// channel, so that the whole-node skip table and the channel walk land on
// the same records; the group data is each node's data channels in order.
struct NodeWriter {
    uint8_t version = 0x30;
    uint8_t flags = 0;
    uint16_t samples = 4, length = 4, start = 0, explicitFrames = 0;
    uint8_t endSample = 0;
    float bias = 0.0f, scale = 1.0f;
    std::vector<uint16_t> entries;    // the value table (with flag 0x10 only the first entries)
    std::vector<uint32_t> rawConsts;  // flag 0x10: the 32-bit constant area
    std::vector<std::vector<NodeChan>> nodes;
    std::vector<uint8_t> nodeFlags;

    uint32_t Groups() const { return (samples + 7u) / 4u; }

    std::vector<uint8_t> Build(Fields* fields = nullptr) const {
        Fields none;
        Fields& fl = fields ? *fields : none;
        std::vector<uint8_t> b(kQoAnimHeaderSize, 0);
        auto put = [&b](const void* p, size_t n) {
            const uint8_t* s = static_cast<const uint8_t*>(p);
            b.insert(b.end(), s, s + n);
        };
        auto pad = [&b] {
            while (b.size() % 4)
                b.push_back(0);
        };
        const size_t cpn = nodes.empty() ? 0 : nodes[0].size();
        QoAnimHeader h{};
        h.tag = kQoAnimTag | version;
        h.jointCount = uint16_t(nodes.size());
        h.frameCount = samples;
        h.timeSpan = length;
        h.startFrame = start;
        h.channelsPerNode = uint16_t(cpn);
        h.endSample = endSample;
        h.flags = flags;
        h.explicitFrames = explicitFrames;
        h.bias = bias;
        h.scale = scale;
        AddHeaderFields(fl, 0);
        h.constOfs = uint32_t(b.size());
        fl.Add(b.size(), 2, entries.size());
        put(entries.data(), entries.size() * 2);
        if (flags & kQoAnimEvalRawConsts) {
            h.firstEntries = uint8_t(entries.size());
            pad();
            fl.Add(b.size(), 4, rawConsts.size());
            put(rawConsts.data(), rawConsts.size() * 4);
        }
        pad();
        h.codesOfs = uint32_t(b.size());
        for (const auto& n : nodes)
            for (const NodeChan& c : n) {
                fl.Add(b.size(), 2);
                put(&c.type, 2);
            }
        if (!(flags & kQoAnimEvalStepInCode))
            for (const auto& n : nodes)
                for (const NodeChan& c : n)
                    b.push_back(c.step ? 1 : 0);
        pad();
        const uint16_t typeMask = (flags & kQoAnimEvalStepInCode) ? 0x7FFF : 0xFFFF;
        h.decoderOfs = uint32_t(b.size());
        uint32_t stride = 0;
        for (const auto& n : nodes) {
            for (const NodeChan& c : n) {
                const uint16_t t = c.type & typeMask;
                stride += NodeDataBytes(t);
                if (t == 6 || t == 7) {
                    float rec[2] = {c.scale, c.bias};
                    fl.Add(b.size(), 4, 2);
                    put(rec, 8);
                }
            }
            for (const NodeChan& c : n)
                if ((c.type & typeMask) == 8 || (c.type & typeMask) == 10) {
                    fl.Add(b.size(), 4, 2);
                    b.resize(b.size() + 8);
                }
        }
        h.keyOfs = uint32_t(b.size());
        h.blockStride = uint16_t(stride);
        auto at = [](const auto& v, size_t i) {
            using T = typename std::decay_t<decltype(v)>::value_type;
            return v.empty() ? T{} : v[std::min(i, v.size() - 1)];
        };
        for (uint32_t g = 0; g < Groups(); ++g)
            for (const auto& n : nodes)
                for (const NodeChan& c : n) {
                    const uint16_t t = c.type & typeMask;
                    uint8_t bytes[16] = {};
                    if (t == 6) {
                        uint32_t w = at(c.base, g) & 0xFF;
                        for (int k = 0; k < 4; ++k)
                            w |= uint32_t(at(c.frac, g)[k] & 63) << (8 + 6 * k);
                        std::memcpy(bytes, &w, 4);
                    } else if (t == 7) {
                        const std::array<uint16_t, 4> q = at(c.frac, g);
                        uint16_t w[4] = {uint16_t(at(c.base, g)),
                                         uint16_t((q[0] & 0xFFF) | ((q[3] & 0xF) << 12)),
                                         uint16_t((q[1] & 0xFFF) | (((q[3] >> 4) & 0xF) << 12)),
                                         uint16_t((q[2] & 0xFFF) | (((q[3] >> 8) & 0xF) << 12))};
                        std::memcpy(bytes, w, 8);
                    } else if (t == 8 || t == 10) {
                        for (int k = 0; k < 4; ++k)
                            bytes[k] = at(c.bytes, g * 4 + k);
                    } else if (t == 11) {
                        for (int k = 0; k < 4; ++k) {
                            const float v = at(c.floats, g * 4 + k);
                            std::memcpy(bytes + 4 * k, &v, 4);
                        }
                    }
                    // The data is swapped as 32-bit words.
                    fl.Add(b.size(), 4, NodeDataBytes(t) / 4);
                    put(bytes, NodeDataBytes(t));
                }
        h.maskOfs = uint32_t(b.size());
        for (size_t i = 0; i < nodes.size(); ++i)
            b.push_back(i < nodeFlags.size() ? nodeFlags[i] : 0);
        pad();
        h.totalSize = uint32_t(b.size());
        std::memcpy(b.data(), &h, sizeof h);
        return b;
    }
};

// A keyed component: constant (kind 0) or float Hermite keys (kind 1), step
// keys (kind 3), a bit track (kind 4) or quantised Hermite keys after a
// header (kinds 2, 5 and 6: values (value - bias) / value scale, slopes /
// slope scale, kind 6 frames / frame scale). Keys are {frame (one-based),
// value, slope}.
struct KeyedComp {
    uint8_t kind = 0;
    float constant = 0.0f;
    std::vector<std::array<float, 3>> keys;
    float slopeScale = 1.0f, valueScale = 1.0f, valueBias = 0.0f, frameScale = 1.0f;
};

struct KeyedWriter {
    float frames = 1.0f;
    int16_t components = 1;
    std::vector<std::vector<KeyedComp>> channels;  // channels x components
    std::vector<uint8_t> nodeFlags;

    std::vector<uint8_t> Build(Fields* fields = nullptr) const {
        Fields none;
        Fields& fl = fields ? *fields : none;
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
        fl.Add(0, 4);
        fl.Add(4, 2, 4);
        fl.Add(12, 4, 3);
        h.slotsOfs = uint32_t(b.size());
        fl.Add(b.size(), 4, n);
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
                    fl.Add(recAt, 4, 4);
                    b.resize(b.size() + sizeof rec);
                    rec.masksOfs = uint32_t(b.size());
                    fl.Add(b.size(), 4, size_t(blocks));
                    for (int32_t blk = 0; blk < blocks; ++blk) {
                        uint32_t m = 0;
                        for (const auto& k : c.keys)
                            if (int32_t(k[0] - 1) / 32 == blk)
                                m |= 1u << (int32_t(k[0] - 1) % 32);
                        put(&m, 4);
                    }
                    rec.firstKeysOfs = uint32_t(b.size());
                    fl.Add(b.size(), 2, size_t(blocks));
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
                    if (c.kind == 2 || c.kind == 5 || c.kind == 6) {
                        // The header, then the quantised keys.
                        float head[4] = {c.slopeScale, c.valueScale, c.valueBias, c.frameScale};
                        const size_t words = c.kind == 2 ? 2 : (c.kind == 5 ? 3 : 4);
                        fl.Add(b.size(), 4, words);
                        put(head, words * 4);
                        if (c.kind == 5)
                            b.resize(b.size() + 6);
                        for (const auto& k : c.keys) {
                            const float bias = c.kind == 2 ? 0.0f : c.valueBias;
                            const int16_t v = int16_t(std::lround((k[1] - bias) / c.valueScale));
                            const int8_t m = int8_t(std::lround(k[2] / c.slopeScale));
                            fl.Add(b.size(), 2);
                            put(&v, 2);
                            put(&m, 1);
                            if (c.kind == 5) {
                                const uint16_t f = uint16_t(k[0] - 1.0f);
                                b.push_back(0);
                                fl.Add(b.size(), 2);
                                put(&f, 2);
                            } else {
                                const float scale = c.kind == 6 ? c.frameScale : 1.0f;
                                b.push_back(uint8_t(std::lround((k[0] - 1.0f) / scale)));
                            }
                        }
                    }
                    const size_t floatKeys = c.kind == 1 || c.kind == 3 ? c.keys.size() : 0;
                    for (size_t i = 0; i < floatKeys; ++i) {
                        const auto& k = c.keys[i];
                        if (c.kind == 3) {
                            float kv[2] = {k[1], 0.0f};
                            fl.Add(b.size(), 4, 2);
                            put(kv, 8);
                            continue;
                        }
                        float next = i + 1 < c.keys.size() ? c.keys[i + 1][0] : k[0];
                        float kv[4] = {k[0], next > k[0] ? 1.0f / (next - k[0]) : 0.0f, k[1], k[2]};
                        fl.Add(b.size(), 4, 4);
                        put(kv, 16);
                    }
                    while (b.size() % 4)
                        b.push_back(0);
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
// the next one at offset 60. With `partFields`, `fields` gets the block's.
inline std::vector<uint8_t> ChainBlock(std::vector<std::vector<uint8_t>> parts,
                                       uint8_t version = 0x36,
                                       const std::vector<Fields>* partFields = nullptr,
                                       Fields* fields = nullptr) {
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
        if (partFields && fields)
            fields->Append((*partFields)[i], b.size());
        b.insert(b.end(), parts[i].begin(), parts[i].end());
    }
    return b;
}

// A table block (version 0x38 and above): the first animation, then the
// sub-animations, the sub-animation table {count, entries: 0 for the first
// one, then the others} and, when `nested` is given, a nested table of
// version 3 on the first animation with one record per nested animation
// (each with `items` 8-byte items). With `partFields` (the first, the subs,
// then the nested animations), `fields` gets the block's.
inline std::vector<uint8_t> TableBlock(std::vector<uint8_t> first,
                                       std::vector<std::vector<uint8_t>> subs,
                                       std::vector<std::vector<uint8_t>> nested = {},
                                       uint16_t items = 0, uint8_t version = 0x38,
                                       const std::vector<Fields>* partFields = nullptr,
                                       Fields* fields = nullptr) {
    Fields none;
    const Fields empty;
    Fields& fl = partFields && fields ? *fields : none;
    auto partOf = [&](size_t i) -> const Fields& {
        return partFields && i < partFields->size() ? (*partFields)[i] : empty;
    };
    std::vector<uint8_t> b = first;
    SetVersion(b, version);
    fl.Append(partOf(0), 0);
    std::vector<uint32_t> entries = {0};
    for (size_t i = 0; i < subs.size(); ++i) {
        auto& s = subs[i];
        Pad4(b);
        SetVersion(s, version);
        entries.push_back(uint32_t(b.size()));
        fl.Append(partOf(1 + i), b.size());
        b.insert(b.end(), s.begin(), s.end());
    }
    Pad4(b);
    uint32_t t = uint32_t(b.size());
    int16_t count = int16_t(entries.size());
    uint32_t arr = t + 8;
    b.resize(b.size() + 8);
    std::memcpy(b.data() + t, &count, 2);
    std::memcpy(b.data() + t + 4, &arr, 4);
    fl.Add(t, 2);
    fl.Add(t + 4, 4);
    fl.Add(arr, 4, entries.size());
    for (uint32_t e : entries)
        b.insert(b.end(), reinterpret_cast<uint8_t*>(&e), reinterpret_cast<uint8_t*>(&e) + 4);
    std::memcpy(b.data() + 60, &t, 4);
    if (!nested.empty()) {
        uint32_t nt = uint32_t(b.size());
        uint16_t head[2] = {3, uint16_t(nested.size())};
        uint32_t recs = 8;
        fl.Add(nt, 2, 2);
        fl.Add(nt + 4, 4);
        b.insert(b.end(), reinterpret_cast<uint8_t*>(head), reinterpret_cast<uint8_t*>(head) + 4);
        b.insert(b.end(), reinterpret_cast<uint8_t*>(&recs), reinterpret_cast<uint8_t*>(&recs) + 4);
        size_t recAt = b.size();
        b.resize(b.size() + 44 * nested.size());
        for (size_t i = 0; i < nested.size(); ++i) {
            uint8_t* r = nullptr;
            fl.Add(recAt + 44 * i + 4, 2, 7);
            fl.Add(recAt + 44 * i + 20, 4, 3);
            fl.Add(recAt + 44 * i + 36, 4);
            uint32_t itemsOfs = uint32_t(b.size() - nt);
            fl.Add(b.size(), 4, 2 * size_t(items));
            for (size_t k = 0; k < 8 * size_t(items); ++k)
                b.push_back(uint8_t(k + 1));
            Pad4(b);
            uint32_t animOfs = uint32_t(b.size() - nt);
            fl.Append(partOf(1 + subs.size() + i), b.size());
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
