/*
 * Builds the bytes of a level AI file in memory from a File description. Write puts down the
 * version, then the route section that WriteRoutes makes through routekit, then areas, locators,
 * sets, creatures, creature sets and obstacles, with the version deciding which sections and
 * fields exist. The Out writers append to one growing byte vector and nothing is patched
 * afterwards, so the order of the calls is the file layout.
 */
#include "dovidaz/ai/tests/ai2kit.h"

#include "dovidaz/ai/tests/routekit.h"

#include <cstring>

namespace ai2kit {

// Low byte first whatever the host's order: 0x01020304 goes out as 04 03 02 01.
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
// Takes exactly n bytes: shorter text is filled up with zeros and longer text is cut, so text of n
// or more characters has no ending zero.
void Out::Fixed(const std::string& text, int32_t n) {
    for (int32_t k = 0; k < n; ++k)
        bytes.push_back(k < int32_t(text.size()) ? uint8_t(text[size_t(k)]) : 0);
}

namespace {

// An empty name costs 4 bytes (the word 0); any other costs 20, the word 1 and a 16-byte name.
void Ai2KitReference(Out& o, const std::string& name) {
    o.I32(name.empty() ? 0 : 1);
    if (!name.empty())
        o.Fixed(name, 16);
}

// The version tests follow the position of the fields in the record, not rising version numbers,
// so sorting them would change the layout.
void Ai2KitCreature(Out& o, const Creature& c, int32_t v) {
    o.Fixed(c.name, 16);
    o.Fixed(c.script, 16);
    o.Fixed(c.type, v >= 14 ? 32 : 16);
    if (v >= 21) {
        // An itemLength of zero or more overrides the text's own size, for the count byte and the
        // bytes after it alike. The count is one byte, so n has to stay within 255 for the two to
        // agree.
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
        Ai2KitReference(o, c.triggerArea);
    if (v >= 6)
        Ai2KitReference(o, c.locator);
    if (v >= 17)
        Ai2KitReference(o, c.respawnLocator);
    if (v >= 23)
        Ai2KitReference(o, c.locatorSet);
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
    // Present only for activateType 1, so the record's length depends on a byte written earlier in
    // it.
    if (v >= 8 && c.activateType == 1)
        o.Fixed(c.activationArea, 16);
    if (v >= 11) {
        for (float f : c.senses)
            o.F32(f);
        o.I32(0);
    }
}

void Ai2KitObstacle(Out& o, const Obstacle& b, int32_t v) {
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
        // Stands in for byte1 and the zero after it, so the bytes from here on line up for old and
        // new versions.
        o.U8(0);
        o.U8(0);
    }
    o.U8(0);
    o.U8(b.byte2);
    // A length of 0 ends the record here; the offset and objectValue go out only with an object
    // name.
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
    routekit::Section s;
    s.version = f.version;
    s.empty = f.noGraphs;
    for (const Graph& g : f.graphs) {
        routekit::Route& r = s.routes.emplace_back();
        r.name = g.name;
        for (const Node& n : g.nodes) {
            routekit::Node& to = r.nodes.emplace_back();
            to.x = n.x;
            to.y = n.y;
            to.z = n.z;
            to.radius = n.radius;
            // The height band is 0.2 to either side of the node: y = 5 gives 4.8 to 5.2.
            to.lowest = n.y - 0.2f;
            to.highest = n.y + 0.2f;
        }
    }
    return routekit::Write(s);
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
    // Without graphs the file stops after the areas: locators, creatures and the rest are left out
    // even when filled in, but the tail still follows.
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
            o.I32(s.memberWord);
            for (uint8_t m : s.members)
                o.U8(m);
        }
    }
    o.I32(int32_t(f.creatures.size()));
    for (const Creature& c : f.creatures)
        Ai2KitCreature(o, c, v);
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
            Ai2KitObstacle(o, b, v);
    }
    o.bytes.insert(o.bytes.end(), f.tail.begin(), f.tail.end());
    return o.bytes;
}

}  // namespace ai2kit
