/*
 * Builds the bytes of a level AI file front to back in one growing buffer, so the order of the
 * statements is the layout. Write emits the version, then calls WriteRoutes, which turns the
 * graphs into plain routes and passes them with the full ones to WriteRouteSection; the bytes that
 * come back are spliced in unchanged. The version is handed down through the helpers, where it
 * decides which fields exist and how wide some of them are. The route section has its own
 * appender, which can reverse the byte order, while Out writes the rest.
 */
#include "dovidaz/ai/Ai2Write.h"

#include <cstring>

namespace ai2write {

namespace {

// Holds a reference, so it appends straight into the caller's buffer, which must outlive it. Only
// values that go through Put follow the byte order; single bytes and text come out the same either
// way.
struct Ai2WriteSectionOut {
    Bytes& bytes;
    bool swapped;
    void Put(uint32_t v, int32_t n) {
        for (int32_t i = 0; i < n; ++i) {
            // Writing 0x1234 with n = 2 gives shifts 0, 8 and bytes 34 12, or swapped, shifts 8, 0
            // and bytes 12 34. Only the low n bytes are taken, so a negative I16 keeps its two's
            // complement form.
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

void Ai2WriteNode(Ai2WriteSectionOut& o, int32_t v, const Route& r, const RouteNode& n) {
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
    // The byte is there in every version and only its content changes at 19, so the fields after
    // it keep their distance.
    o.U8(v >= 19 ? n.exitIndex : 0xEE);
    o.U8(uint8_t(n.special.size()));
    if (!n.special.empty()) {
        o.Text(n.special);
        for (float f : n.offset)
            o.F32(f);
    }
    // The link count above is written even when the route has no links and this list is left out.
    // An odd list is filled up with -1 to a multiple of four bytes: three links take 8 bytes, not
    // 6.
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

void Ai2WriteLayer(Ai2WriteSectionOut& o, bool routeHasNodes, const RouteLayer& l) {
    o.U8(uint8_t(l.name.size()));
    if (!l.name.empty()) {
        o.Text(l.name);
        o.U8(l.a);
        o.U8(l.b);
        o.U8(0xEE);
        o.U8(0xEE);
        // The lists carry no lengths of their own here, and extra needs both a and b to be
        // nonzero.
        if (routeHasNodes && l.a) {
            for (const auto* list : {&l.map, &l.nodes, &l.hops})
                o.bytes.insert(o.bytes.end(), list->begin(), list->end());
            if (l.b)
                o.bytes.insert(o.bytes.end(), l.extra.begin(), l.extra.end());
        }
    }
    // A stored count replaces only this byte; the names that follow are still all written.
    o.U8(uint8_t(l.kindCount != -1 ? l.kindCount : int8_t(l.kindNames.size())));
    for (const std::string& name : l.kindNames) {
        o.U8(uint8_t(name.size()));
        o.Text(name);
    }
}

void Ai2WriteRoute(Ai2WriteSectionOut& o, int32_t v, const Route& r) {
    o.Fixed(r.name, 16);
    o.U8(uint8_t(r.nodes.size()));
    o.U8(r.second);
    const int32_t links = r.linkCount != -1 ? r.linkCount : int32_t(r.links.size());
    if (v == 1)
        o.U8(uint8_t(links));
    else
        o.I16(links);
    for (const RouteLink& l : r.links) {
        o.U8(l.start);
        o.U8(l.end);
        // Below version 9 a word keeps its low byte, from 9 to 11 its low two bytes, from 12 on
        // all four: 0x12345 goes out as 0x2345 in version 10.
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
        if (v >= 24)
            o.U8(l.flags);
    }
    if (v == 1)
        o.U8(0xEE);
    for (const RouteNode& n : r.nodes)
        Ai2WriteNode(o, v, r, n);
    // Without a table, one byte of 255 stands for each pair of nodes, so 3 nodes give 9 bytes.
    if (r.hops.empty())
        o.bytes.insert(o.bytes.end(), r.nodes.size() * r.nodes.size(), 255);
    else
        o.bytes.insert(o.bytes.end(), r.hops.begin(), r.hops.end());
    if (v >= 5) {
        o.U8(uint8_t(r.layers.size()));
        for (const RouteLayer& l : r.layers)
            Ai2WriteLayer(o, !r.nodes.empty(), l);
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

Bytes WriteRouteSection(const RouteSection& s) {
    Bytes bytes;
    Ai2WriteSectionOut o{bytes, s.swapped};
    if (s.empty) {
        o.I32(0);
        return bytes;
    }
    // The 0x100 bit keeps this word nonzero even with no routes, which tells such a section from
    // the empty one above. Three routes give 0x103.
    o.I32(0x100 | int32_t(s.routes.size() & 0xFF));
    for (const Route& r : s.routes)
        Ai2WriteRoute(o, s.version, r);
    if (s.version >= 19) {
        o.I16(s.groupCount != -1 ? s.groupCount : int32_t(s.groups.size()));
        for (const auto& g : s.groups) {
            o.U8(uint8_t(g.size()));
            o.bytes.insert(o.bytes.end(), g.begin(), g.end());
        }
    }
    return bytes;
}

void Out::I32(int32_t v) {
    for (int32_t k = 0; k < 4; ++k)
        bytes.push_back(uint8_t(uint32_t(v) >> (8 * k)));
}
void Out::U16(uint16_t v) {
    bytes.push_back(uint8_t(v));
    bytes.push_back(uint8_t(v >> 8));
}
void Out::F32(float v) {
    int32_t bits;
    std::memcpy(&bits, &v, 4);
    I32(bits);
}
void Out::Fixed(const std::string& text, int32_t n) {
    for (int32_t k = 0; k < n; ++k)
        bytes.push_back(k < int32_t(text.size()) ? uint8_t(text[size_t(k)]) : 0);
}

namespace {

// An empty name costs four bytes (flag 0), any other name twenty: the flag 1 and the 16-byte
// field.
void Ai2WriteReference(Out& o, const std::string& name) {
    o.I32(name.empty() ? 0 : 1);
    if (!name.empty())
        o.Fixed(name, 16);
}

void Ai2WriteCreature(Out& o, const Creature& c, int32_t v) {
    o.Fixed(c.name, 16);
    o.Fixed(c.script, 16);
    o.Fixed(c.type, v >= 14 ? 32 : 16);
    if (v >= 21) {
        // With item "abc" and itemLength 5, the length byte is 5 and the bytes are a, b, c, 0, 0;
        // with itemLength 2 the text is cut to "ab".
        const int32_t n = c.itemLength >= 0 ? c.itemLength : int32_t(c.item.size());
        o.U8(uint8_t(n));
        o.Fixed(c.item, n);
    }
    for (float f : c.position)
        o.F32(f);
    o.I16(c.yaw);
    if (v >= 16)
        o.U8(c.assignedSet);
    o.U8(c.count);
    o.U8(c.perRow);
    o.I32(c.validSlots);
    o.F32(c.rowSpacing);
    o.F32(c.columnSpacing);
    o.I32(c.flags);
    o.U8(c.graph);
    o.U8(c.byte);
    o.U16(c.node);
    if (v >= 3)
        for (float f : c.params)
            o.F32(f);
    if (v >= 4)
        Ai2WriteReference(o, c.triggerArea);
    if (v >= 6)
        Ai2WriteReference(o, c.locator);
    if (v >= 17)
        Ai2WriteReference(o, c.respawnLocator);
    if (v >= 23)
        Ai2WriteReference(o, c.locatorSet);
    if (v >= 8) {
        o.U8(c.activateDifficulty);
        o.U8(c.minRespawns);
        o.U8(c.maxRespawns);
        o.U8(c.activateType);
        o.F32(c.minRespawnTime);
        o.F32(c.maxRespawnTime);
    }
    if (v >= 10)
        o.F32(c.staggerStart);
    // Present only for activate type 1, so the creature's size depends on the activateType byte
    // written earlier, not on the version alone.
    if (v >= 8 && c.activateType == 1)
        o.Fixed(c.activationArea, 16);
    if (v >= 11) {
        for (float f : c.senses)
            o.F32(f);
        o.I32(0);
    }
}

void Ai2WriteObstacle(Out& o, const Obstacle& b, int32_t v) {
    for (float f : b.position)
        o.F32(f);
    o.F32(b.radius);
    o.F32(b.top);
    o.F32(b.bottom);
    if (v >= 15) {
        o.I32(b.value);
        o.F32(b.floats[0]);
        o.F32(b.floats[1]);
        o.U8(b.byte1);
        o.U8(0);
    } else {
        o.U8(0);
        o.U8(0);
    }
    o.U8(0);
    o.U8(b.byte2);
    // The name goes out at its own length, without padding or terminator, and the offset follows
    // only when there is a name.
    o.U8(uint8_t(b.object.size()));
    if (!b.object.empty()) {
        o.Raw(b.object);
        for (float f : b.offset)
            o.F32(f);
        if (v >= 15)
            o.I32(b.objectValue);
    }
}

}  // namespace

Bytes WriteRoutes(const File& f) {
    RouteSection s;
    s.version = f.version;
    s.empty = f.noGraphs;
    s.routes = f.routes;
    // Graphs come after the full routes, so with two of those the first graph becomes route 2.
    for (const Graph& g : f.graphs) {
        Route& r = s.routes.emplace_back();
        r.name = g.name;
        for (const GraphNode& n : g.nodes) {
            RouteNode& to = r.nodes.emplace_back();
            to.x = n.x;
            to.y = n.y;
            to.z = n.z;
            to.radius = n.radius;
            // A graph node has no height range of its own, so one is made around it: y = 1.5 gives
            // about 1.3 to 1.7. It reaches the output from version 8 on.
            to.lowest = n.y - 0.2f;
            to.highest = n.y + 0.2f;
        }
    }
    return WriteRouteSection(s);
}

Bytes Write(const File& f) {
    const int32_t v = f.version;
    Out o;
    o.I32(v);
    const Bytes routes = WriteRoutes(f);
    o.bytes.insert(o.bytes.end(), routes.begin(), routes.end());
    if (v >= 4) {
        o.I32(int32_t(f.areas.size()));
        for (const Area& a : f.areas) {
            o.Fixed(a.name, 16);
            for (float x : a.position)
                o.F32(x);
            for (float x : a.size)
                o.F32(x);
            o.I16(a.value);
            o.U8(a.areaByte);
            o.U8(a.spare);
        }
    }
    // Without graphs the file ends here: locators, sets, creatures and obstacles are not written
    // even if filled in, and the tail follows the areas directly.
    if (f.noGraphs) {
        o.bytes.insert(o.bytes.end(), f.tail.begin(), f.tail.end());
        return o.bytes;
    }
    if (v >= 6) {
        o.I32(int32_t(f.locators.size()));
        for (const Locator& l : f.locators) {
            o.Fixed(l.name, 16);
            for (float x : l.position)
                o.F32(x);
            o.I16(l.yaw);
            o.U8(l.graph);
            o.U8(l.byte);
            o.U16(l.node);
            o.F32(l.floats[0]);
            o.F32(l.floats[1]);
            if (v >= 15)
                o.I32(l.last);
        }
    }
    if (v >= 18) {
        o.I32(int32_t(f.sets.size()));
        for (const Set& s : f.sets) {
            o.Fixed(s.name, 16);
            // The word goes out as given and is not worked out from the list, so the caller keeps
            // its low byte in step with the number of members.
            o.I32(s.memberWord);
            for (uint8_t m : s.members)
                o.U8(m);
        }
    }
    o.I32(int32_t(f.creatures.size()));
    for (const Creature& c : f.creatures)
        Ai2WriteCreature(o, c, v);
    // Always 32 entries with no count before them; entries past the 32nd are dropped. The length
    // includes the closing zero: "abc" gives 4 and four bytes, a missing entry gives 1 and a
    // single zero.
    if (v >= 22)
        for (size_t i = 0; i < 32; ++i) {
            const std::string text = i < f.creatureSets.size() ? f.creatureSets[i] : "";
            o.I32(int32_t(text.size()) + 1);
            o.Raw(text);
            o.U8(0);
        }
    if (v >= 13) {
        o.I32(int32_t(f.obstacles.size()));
        for (const Obstacle& b : f.obstacles)
            Ai2WriteObstacle(o, b, v);
    }
    o.bytes.insert(o.bytes.end(), f.tail.begin(), f.tail.end());
    return o.bytes;
}

}  // namespace ai2write
