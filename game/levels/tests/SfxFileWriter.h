// Writes positional sound lists in the ".sfx" layout for the tests: little-
// endian (or byte-swapped) values, the groups' headers, then each group's
// sounds.
#pragma once

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// Bytes writes the two times in the order declared here, timeB before timeA.
struct SfxTestSound {
    std::string name;
    uint8_t flags;
    float timeB;
    float timeA;
};

struct SfxTestGroup {
    std::string name;
    uint8_t flags;
    std::vector<SfxTestSound> sounds;
    // A value of 0 or more replaces the count in the header, but Bytes still writes all the
    // sounds, so header and contents can disagree. The count is one byte: 256 goes out as 0.
    int32_t declaredSounds = -1;  // -1: the number of sounds
};

struct SfxFileWriter {
    int32_t version = 5;
    bool swap = false;
    // The default is INT32_MIN and not -1, so that a negative count such as -1 can itself be
    // written.
    int32_t declaredGroups = INT32_MIN;  // INT32_MIN: the number of groups
    std::vector<SfxTestGroup> groups;

    std::vector<uint8_t> Bytes() const {
        std::vector<uint8_t> out;
        Int(out, version);
        Int(out, declaredGroups != INT32_MIN ? declaredGroups : int32_t(groups.size()));
        Int(out, 0);
        for (const SfxTestGroup& g : groups) {
            Name(out, g.name);
            out.push_back(
                uint8_t(g.declaredSounds >= 0 ? g.declaredSounds : int32_t(g.sounds.size())));
            // Below version 2 the flags byte is left out, and the next name follows the sound
            // count directly.
            if (version >= 2)
                out.push_back(g.flags);
        }
        for (const SfxTestGroup& g : groups)
            for (const SfxTestSound& s : g.sounds) {
                Name(out, s.name);
                out.push_back(s.flags);
                Float(out, s.timeB);
                Float(out, s.timeA);
            }
        return out;
    }

    void Raw(std::vector<uint8_t>& out, uint32_t v, int32_t n) const {
        for (int32_t i = 0; i < n; ++i) {
            // The value 5 in four bytes gives 05 00 00 00, or 00 00 00 05 with swap, whatever the
            // host's byte order.
            const int32_t shift = swap ? (n - 1 - i) * 8 : i * 8;
            out.push_back(uint8_t(v >> shift));
        }
    }
    void Int(std::vector<uint8_t>& out, int32_t v) const { Raw(out, uint32_t(v), 4); }
    void Float(std::vector<uint8_t>& out, float f) const {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        Raw(out, v, 4);
    }
    void Name(std::vector<uint8_t>& out, const std::string& name) const {
        // No terminator follows the characters. The length is cut to 16 bits while the whole name
        // is written, so names must stay below 65536 bytes.
        Raw(out, uint32_t(uint16_t(name.size())), 2);
        out.insert(out.end(), name.begin(), name.end());
    }
};
