// Builds AI paths in code for the path tests: nodes with positions, radii and
// heights, connections with kinds, branch masks, costs and lengths, the
// nodes' connection lists, the next-hop tables (a shortest-path pass over the
// connection costs), optional branches and exits, and the bounding box.
//
// Add nodes, connections, branches and exits, then call Finish(); the kit
// owns every record the path points to. More may be added after Finish() as
// long as Finish() is called again (the records do not move).
#pragma once

#include "dovidaz/ai/AICritter.h"
#include "dovidaz/ai/AIPaths.h"

#include <initializer_list>
#include <string>
#include <vector>

struct AISys;

constexpr int32_t kPathKitMaxConnections = 2048;
constexpr int32_t kPathKitMaxBranches = 16;

class PathKit {
public:
    explicit PathKit(const char* name = "Path");
    PathKit(const PathKit&) = delete;
    PathKit& operator=(const PathKit&) = delete;

    // A node at (x, y, z); its bottom and top heights are y + the offsets.
    // The name defaults to "N<index>". Returns its index, -1 past 255 nodes.
    int32_t AddNode(float x, float y, float z, float radius = 1.0f, const char* name = nullptr,
                    float bottomOffset = -1.0f, float topOffset = 2.0f);
    // Joins two nodes: length and direction (A to B) from the positions, the
    // cost the length unless given (>= 0). Returns the connection's index,
    // -1 for a bad node index or past the kit's connection room.
    int32_t Connect(int32_t a, int32_t b, float cost = -1.0f, uint16_t branchMask = 0,
                    uint32_t kindA = 0, uint32_t kindB = 0, float maxLength = 0.0f);
    // A branch over the listed nodes (branch indices in list order), entered
    // at `entries`; its bit is its index. The connections on it are those
    // whose branch mask holds its bit. Returns the index, -1 past 16.
    int32_t AddBranch(std::initializer_list<int32_t> nodes, std::initializer_list<int32_t> entries,
                      uint32_t kindMaskA = 0xFFFFFFFFu, uint32_t kindMaskB = 0xFFFFFFFFu);
    // Marks a node as an exit to a junction. Returns the exit's index.
    int32_t AddExit(int32_t node, uint16_t junction);

    // Fills the path: counts and arrays, node heights and squared radii, the
    // nodes' connection lists (in connection order), the next-hop tables,
    // pass 1, next path 255, the bounds. Returns the path.
    AIPath* Finish();
    // Finish() without the next-hop tables (a path whose table is missing).
    AIPath* FinishWithoutTable();

    // Moves a node; its heights and its connections' lengths and directions
    // follow (call Finish() again for the tables and the bounds).
    void MoveNode(int32_t node, float x, float y, float z);

    AIPathNode& node(int32_t i) { return nodes_[size_t(i)]; }
    AIPathConnection& conn(int32_t i) { return connections_[size_t(i)]; }
    int32_t ConnIndex(const AIPathConnection* c) const { return int32_t(c - connections_.data()); }
    // The shortest-path cost between two nodes over the connection costs
    // (kinds and branches ignored), kAIPathUnreachable when none; valid after
    // Finish().
    float ShortestCost(int32_t from, int32_t to) const;

    AIPath path{};

private:
    struct Branch {
        std::vector<int32_t> nodes;
        std::vector<uint8_t> entries;
        std::vector<uint8_t> nodeMap;
        std::vector<uint8_t> nextHop;
    };
    AIPath* Lay(bool tables);
    // Next-hop entries from every node towards every node over the
    // connections `use` accepts; `index` maps path nodes to table rows.
    void Hops(const std::vector<int32_t>& members, uint16_t branchBit, uint8_t* table,
              std::vector<float>* costs) const;

    std::string name_;
    std::vector<AIPathNode> nodes_;
    std::vector<std::string> names_;
    std::vector<AIPathConnection> connections_;
    std::vector<AIPathConnection*> links_;  // every node's list, node after node
    std::vector<uint8_t> nextHop_;
    std::vector<float> costs_;  // nodeCount x nodeCount shortest costs
    std::vector<Branch> branchData_;
    std::vector<AIPathBranch> branches_;
    std::vector<AIPathExit> exits_;
};

// The level's paths in an AI system: the listed paths, the first as the level
// path, and junctions (each a list of paths).
struct PathKitSet {
    void Add(PathKit* kit) { paths.push_back(&kit->path); }
    int32_t AddJunction(std::initializer_list<PathKit*> kits);
    // Points the AI system's path list at the set (kept by the set).
    void Install(AISys* sys);

    std::vector<AIPath*> paths;
    std::vector<std::vector<AIPath*>> junctionPaths;
    std::vector<AIPathJunction> junctions;
};

// A line of `count` nodes `spacing` apart along x (radius `radius`), each
// joined to the next; the kit is finished.
AIPath* PathKit_Line(PathKit* kit, int32_t count, float spacing = 10.0f, float radius = 1.0f);

// A grid of `columns` x `rows` nodes `spacing` apart in x and z (node
// z * columns + x; radius `radius`). Each node in turn is joined to its
// neighbour in +x, then in +z, then, with `diagonals`, to the one in +x+z
// when x + z is even. With `seed`, each node is moved by -2..2 in z, then in
// x, along a linear congruential sequence that goes on in *seed. The kit is
// finished.
AIPath* PathKit_Grid(PathKit* kit, int32_t columns, int32_t rows, float spacing, float radius,
                     bool diagonals = false, uint32_t* seed = nullptr);

// A creature and its body, linked both ways.
struct PathKitCritter {
    // Initialises the creature and clears the body, which stands at `at`.
    void Init(const VuVec& at);
    // Puts the creature on `path`'s connection `conn`, going to `point` on
    // connection `goalConn` (-1: none for either) with goal value `value`.
    void Goal(AIPath* path, int32_t conn, int32_t goalConn, const VuVec& point, float value);

    AICreature c;
    AIBody body{};
};
