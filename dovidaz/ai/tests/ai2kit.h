// The project's own writer of level AI files (.ai2) for the tests: a file
// described field by field and written in the layout of its version, with
// the graphs as a route section of routes without links (routekit.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ai2kit {

using Bytes = std::vector<uint8_t>;

struct Node {
    float x, y, z, radius;
};
struct Graph {
    std::string name;
    std::vector<Node> nodes;
};
struct Area {
    std::string name;  // 16 bytes in the file (no terminator when 16 long)
    float position[3];
    float size[3];
    int16_t value;
    uint8_t areaByte;  // read from version 20
    uint8_t spare;
};
struct Locator {
    std::string name;
    float position[3];
    int16_t yaw;
    uint8_t graph;
    uint8_t byte;
    uint16_t node;
    float floats[2];
    int32_t last;  // from version 15
};
struct Set {
    std::string name;
    int32_t memberWord;            // as stored: only its low byte counts
    std::vector<uint8_t> members;  // as many as the low byte says (when positive)
};
struct Creature {
    std::string name;
    std::string script;
    std::string type;         // 32 bytes from version 14, else 16
    std::string item;         // version 21 on: u8 length and the bytes
    int32_t itemLength = -1;  // the stored length byte when not -1 (the bytes: item, padded)
    float position[3] = {};
    int16_t yaw = 0;
    uint8_t assignedSet = 0;  // version 16 on
    uint8_t count = 1;
    uint8_t perRow = 1;
    int32_t validSlots = 0;
    float rowSpacing = 0.4f;
    float columnSpacing = 0.4f;
    int32_t flags = 0;
    uint8_t graph = 0;
    uint8_t byte = 0;
    uint16_t node = 0;
    float params[4] = {};            // version 3 on
    std::string triggerArea;         // version 4 on; empty: flag 0
    std::string locator;             // version 6 on
    std::string respawnLocator;      // version 17 on
    std::string locatorSet;          // version 23 on
    uint8_t activateDifficulty = 0;  // version 8 on, with the next five
    uint8_t minRespawns = 0;
    uint8_t maxRespawns = 0;
    uint8_t activateType = 0;
    float minRespawnTime = 0.0f;
    float maxRespawnTime = 0.0f;
    float staggerStart = 0.0f;   // version 10 on
    std::string activationArea;  // written when the activate type is 1
    float senses[4] = {};        // version 11 on, then four bytes
};
struct Obstacle {
    float position[3];
    float radius;
    float top, bottom;
    int32_t value;  // version 15 on: value, floats, byte
    float floats[2];
    uint8_t byte1;
    uint8_t byte2;
    std::string object;  // the scene object's name, empty none
    float offset[3];
    int32_t objectValue;  // version 15 on, after the offset
};

struct File {
    int32_t version = 23;
    bool noGraphs = false;  // the graph section's word 0
    std::vector<Graph> graphs;
    std::vector<Area> areas;        // version 4 on
    std::vector<Locator> locators;  // version 6 on
    std::vector<Set> sets;          // version 18 on
    std::vector<Creature> creatures;
    std::vector<std::string> creatureSets;  // version 22 on: 32 strings (missing ones "")
    std::vector<Obstacle> obstacles;        // version 13 on
    Bytes tail;                             // what the game's own data adds
};

// The file's bytes (little-endian).
Bytes Write(const File& file);
// Only its route section.
Bytes WriteRoutes(const File& file);

// A little-endian appender for hand-made sections.
struct Out {
    Bytes bytes;
    void I32(int32_t v);
    void U16(uint16_t v);
    void I16(int16_t v) { U16(uint16_t(v)); }
    void U8(uint8_t v) { bytes.push_back(v); }
    void F32(float v);
    // n bytes: the text, cut or padded with zeros.
    void Fixed(const std::string& text, int32_t n);
    void Raw(const std::string& text) { bytes.insert(bytes.end(), text.begin(), text.end()); }
};

}  // namespace ai2kit
