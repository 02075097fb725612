// The writer of level AI files (.ai2): a file described field by field and
// written in the layout of its version, little-endian, as the level's AI
// data load reads it (AISys_ReadStream). The graphs go in as the file's
// route section, routes of nodes without links, after the file's routes
// described in full; the route section itself
// can be written from routes described in full (links, layers, groups, a
// big-endian section). The content tool writes levels' AI data with it, and
// the tests their files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ai2write {

using Bytes = std::vector<uint8_t>;

// ---- The route section ----

struct RouteLink {
    uint8_t start = 0, end = 1;
    int32_t forward = 0, backward = 0;  // the two flag words, cut to the version's width
    int16_t yaw = 0;
    uint16_t kinds = 0;
    float cost = 1.0f, length = 1.0f;
    uint8_t flags = 0;  // version 24 on: the link flags (AIPathConnection::linkFlags)
};
struct RouteNode {
    std::string name;
    float x = 0, y = 0, z = 0, radius = 1;
    float lowest = -1, highest = 1;  // version 8 on
    uint8_t kept = 0, flags = 0;
    int16_t value = 0;
    uint8_t exitIndex = 255;  // version 19 on
    std::string special;
    float offset[3] = {};
    std::vector<int16_t> links;  // written when the route has links
    uint16_t useMask = 0, passMask = 0;
};
struct RouteLayer {
    std::string name;  // empty: only the kind names follow
    std::vector<uint8_t> map, nodes, hops, extra;
    uint8_t a = 0, b = 0;  // as stored (the lists are written as they are)
    std::vector<std::string> kindNames;
    int8_t kindCount = -1;  // the stored count when not -1
};
struct Route {
    std::string name;
    uint8_t second = 0;
    std::vector<RouteNode> nodes;
    std::vector<RouteLink> links;
    int32_t linkCount = -1;     // the stored count when not -1
    std::vector<uint8_t> hops;  // node count squared; 255s when empty
    std::vector<RouteLayer> layers;
    std::vector<std::pair<uint8_t, int16_t>> extras;  // version 19 on
};
struct RouteSection {
    int32_t version = 23;
    bool empty = false;  // the first word 0
    std::vector<Route> routes;
    std::vector<std::vector<uint8_t>> groups;  // version 19 on
    int32_t groupCount = -1;                   // the stored count when not -1
    bool swapped = false;                      // big-endian values
};

// The section's bytes in its version's layout.
Bytes WriteRouteSection(const RouteSection& section);

// ---- The file ----

struct GraphNode {
    float x, y, z, radius;
};
struct Graph {
    std::string name;
    std::vector<GraphNode> nodes;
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
    std::vector<Route> routes;      // routes described in full, before the graphs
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

}  // namespace ai2write
