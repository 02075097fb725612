#include "dovidaz/ai/tests/routekit.h"

#include "davade/qofile/qobinfile.h"
#include "dovidaz/Serialise/BinFileSlots.h"
#include "dovidaz/ai/AIRoutes.h"

#include <cstring>

namespace routekit {

namespace {

struct Out {
    Bytes& bytes;
    bool swapped;
    void Put(uint32_t v, int32_t n) {
        for (int32_t i = 0; i < n; ++i) {
            const int32_t shift = swapped ? 8 * (n - 1 - i) : 8 * i;
            bytes.push_back(uint8_t(v >> shift));
        }
    }
    void U8(uint8_t v) { bytes.push_back(v); }
    void I16(int32_t v) { Put(uint32_t(v), 2); }
    void I32(int32_t v) { Put(uint32_t(v), 4); }
    void F32(float f) {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        Put(v, 4);
    }
    void Text(const std::string& s) { bytes.insert(bytes.end(), s.begin(), s.end()); }
    void Fixed(const std::string& s, size_t n) {
        for (size_t i = 0; i < n; ++i)
            U8(i < s.size() ? uint8_t(s[i]) : 0);
    }
};

void WriteNode(Out& o, int32_t v, const Route& r, const Node& n) {
    o.I32(int32_t(n.name.size()));
    o.Text(n.name);
    o.F32(n.x);
    o.F32(n.y);
    o.F32(n.z);
    o.F32(n.radius);
    if (v >= 8) {
        o.F32(n.lowest);
        o.F32(n.highest);
    }
    o.U8(uint8_t(n.links.size()));
    o.U8(n.kept);
    o.U8(0xEE);
    o.U8(n.flags);
    o.I16(n.value);
    o.U8(v >= 19 ? n.exitIndex : 0xEE);
    o.U8(uint8_t(n.special.size()));
    if (!n.special.empty()) {
        o.Text(n.special);
        for (float f : n.offset)
            o.F32(f);
    }
    if (!r.links.empty() && !n.links.empty()) {
        for (int16_t k : n.links)
            o.I16(k);
        if (n.links.size() & 1)
            o.I16(-1);
    }
    if (v >= 5) {
        o.I16(n.useMask);
        o.I16(n.passMask);
    }
}

void WriteLayer(Out& o, bool routeHasNodes, const Layer& l) {
    o.U8(uint8_t(l.name.size()));
    if (!l.name.empty()) {
        o.Text(l.name);
        o.U8(l.a);
        o.U8(l.b);
        o.U8(0xEE);
        o.U8(0xEE);
        if (routeHasNodes && l.a) {
            for (const auto* list : {&l.map, &l.nodes, &l.hops})
                o.bytes.insert(o.bytes.end(), list->begin(), list->end());
            if (l.b)
                o.bytes.insert(o.bytes.end(), l.extra.begin(), l.extra.end());
        }
    }
    o.U8(uint8_t(l.kindCount != -1 ? l.kindCount : int8_t(l.kindNames.size())));
    for (const std::string& name : l.kindNames) {
        o.U8(uint8_t(name.size()));
        o.Text(name);
    }
}

void WriteRoute(Out& o, int32_t v, const Route& r) {
    o.Fixed(r.name, 16);
    o.U8(uint8_t(r.nodes.size()));
    o.U8(r.second);
    const int32_t links = r.linkCount != -1 ? r.linkCount : int32_t(r.links.size());
    if (v == 1)
        o.U8(uint8_t(links));
    else
        o.I16(links);
    for (const Link& l : r.links) {
        o.U8(l.start);
        o.U8(l.end);
        for (int32_t word : {l.forward, l.backward}) {
            if (v < 9)
                o.U8(uint8_t(word));
            else if (v < 12)
                o.I16(word);
            else
                o.I32(word);
        }
        o.I16(l.yaw);
        o.I16(l.kinds);
        o.F32(l.cost);
        o.F32(l.length);
    }
    if (v == 1)
        o.U8(0xEE);
    for (const Node& n : r.nodes)
        WriteNode(o, v, r, n);
    if (r.hops.empty())
        o.bytes.insert(o.bytes.end(), r.nodes.size() * r.nodes.size(), 255);
    else
        o.bytes.insert(o.bytes.end(), r.hops.begin(), r.hops.end());
    if (v >= 5) {
        o.U8(uint8_t(r.layers.size()));
        for (const Layer& l : r.layers)
            WriteLayer(o, !r.nodes.empty(), l);
    }
    if (v >= 19) {
        o.U8(uint8_t(r.extras.size()));
        for (const auto& [node, value] : r.extras) {
            o.U8(node);
            o.I16(value);
        }
    }
}

}  // namespace

Bytes Write(const Section& s) {
    Bytes bytes;
    Out o{bytes, s.swapped};
    if (s.empty) {
        o.I32(0);
        return bytes;
    }
    o.I32(0x100 | int32_t(s.routes.size() & 0xFF));
    for (const Route& r : s.routes)
        WriteRoute(o, s.version, r);
    if (s.version >= 19) {
        o.I16(s.groupCount != -1 ? s.groupCount : int32_t(s.groups.size()));
        for (const auto& g : s.groups) {
            o.U8(uint8_t(g.size()));
            o.bytes.insert(o.bytes.end(), g.begin(), g.end());
        }
    }
    return bytes;
}

AIRouteSet* Load(int32_t version, const Bytes& bytes, std::vector<uint8_t>& heap, int64_t room,
                 int64_t* left, bool swapped) {
    heap.assign(size_t(room) + 16, 0);
    auto* base = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(heap.data()) + 15) &
                                            ~uintptr_t(15));
    BinFileSetMemory(const_cast<uint8_t*>(bytes.data()), int64_t(bytes.size()));
    BinFileSetNextSource(kBinFileSourceMemory);
    if (!BinFileOpen(nullptr, kBinFileRead))
        return nullptr;
    g_binFileSwap = swapped ? 1 : 0;
    uint8_t* cursor = base;
    AIRouteSet* set = AIRoutes_Load(version, nullptr, &cursor, base + room);
    if (left)
        *left = BinFileBytesLeft();
    g_binFileSwap = 0;
    BinFileClose();
    return set;
}

}  // namespace routekit
