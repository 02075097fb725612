// Writes the route section of a level AI file in the layout of a given
// version, from routes described field by field; and a reader that loads a
// section from memory into a heap of its own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct AIRouteSet;

namespace routekit {

using Bytes = std::vector<uint8_t>;

struct Link {
    uint8_t start = 0, end = 1;
    int32_t forward = 0, backward = 0;  // the two flag words, cut to the version's width
    int16_t yaw = 0;
    uint16_t kinds = 0;
    float cost = 1.0f, length = 1.0f;
};
struct Node {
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
struct Layer {
    std::string name;  // empty: only the kind names follow
    std::vector<uint8_t> map, nodes, hops, extra;
    uint8_t a = 0, b = 0;  // as stored (the lists are written as they are)
    std::vector<std::string> kindNames;
    int8_t kindCount = -1;  // the stored count when not -1
};
struct Route {
    std::string name;
    uint8_t second = 0;
    std::vector<Node> nodes;
    std::vector<Link> links;
    int32_t linkCount = -1;     // the stored count when not -1
    std::vector<uint8_t> hops;  // node count squared; 255s when empty
    std::vector<Layer> layers;
    std::vector<std::pair<uint8_t, int16_t>> extras;  // version 19 on
};
struct Section {
    int32_t version = 23;
    bool empty = false;  // the first word 0
    std::vector<Route> routes;
    std::vector<std::vector<uint8_t>> groups;  // version 19 on
    int32_t groupCount = -1;                   // the stored count when not -1
    bool swapped = false;                      // big-endian values
};

Bytes Write(const Section& section);

// Loads the bytes with AIRoutes_Load from memory into `heap` (bytes of
// room, aligned); `left` gets the bytes the reader left unread.
AIRouteSet* Load(int32_t version, const Bytes& bytes, std::vector<uint8_t>& heap, int64_t room,
                 int64_t* left = nullptr, bool swapped = false);

}  // namespace routekit
