/*
 * Gathers nodes, connections, branches and exits in vectors, then Lay points one AIPath into them.
 * Lay builds the nodes' connection lists first, because Hops walks those lists to fill the
 * next-hop tables and the shortest costs that ShortestCost reads back. The records refer to each
 * other by address, so the vectors must not reallocate. Anything added or moved after a Finish
 * reaches the lists, tables and bounds at the next one. PathKitSet and PathKitCritter then hand
 * the finished paths to an AI system or a creature by pointer, so the kits must outlive both.
 */
#include "dovidaz/ai/tests/pathkit.h"

#include "dovidaz/ai/AISys.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <queue>
#include <utility>

// Reserving up front keeps the records where they are: path, links_ and the node names hold raw
// pointers into these vectors. AddNode, Connect and AddBranch refuse to grow past the same limits,
// so their push_back calls don't reallocate.
PathKit::PathKit(const char* name) : name_(name ? name : "") {
    nodes_.reserve(kAIPathMaxNodes);
    names_.reserve(kAIPathMaxNodes);
    connections_.reserve(kPathKitMaxConnections);
    branches_.reserve(kPathKitMaxBranches);
    branchData_.reserve(kPathKitMaxBranches);
    exits_.reserve(kAIPathMaxNodes);
}

int32_t PathKit::AddNode(float x, float y, float z, float radius, const char* name,
                         float bottomOffset, float topOffset) {
    // Indices are stored in uint8_t fields, with kAIPathNone kept apart to mean no index.
    if (int32_t(nodes_.size()) >= kAIPathMaxNodes)
        return -1;
    const int32_t index = int32_t(nodes_.size());
    AIPathNode n{};
    n.position.Set(x, y, z, 1.0f);
    n.radius = radius;
    n.bottomOffset = bottomOffset;
    n.topOffset = topOffset;
    // Exit and heights are settled only in Lay; bottom and top stay 0 until then.
    n.exitIndex = kAIPathNone;
    n.costTarget[0] = n.costTarget[1] = kAIPathNone;
    n.cost[0] = n.cost[1] = kAIPathUnreachable;
    nodes_.push_back(n);
    if (name) {
        names_.emplace_back(name);
    } else {
        char text[16];
        std::snprintf(text, sizeof text, "N%d", int(index));
        names_.emplace_back(text);
    }
    return index;
}

namespace {
// Length is measured in 3D, direction in the xz plane alone, with +z as 0. The factor makes a full
// turn 65536: +x is a quarter turn, 16384, and -x gives -16384, which wraps to 49152 in the
// uint16_t. The cast goes through int32_t so that negative angles wrap in this way.
void PathKitMeasure(AIPathConnection* c, const AIPathNode& a, const AIPathNode& b) {
    const float dx = b.position.x - a.position.x;
    const float dy = b.position.y - a.position.y;
    const float dz = b.position.z - a.position.z;
    c->length = std::sqrt(dx * dx + dy * dy + dz * dz);
    c->direction = uint16_t(int32_t(std::lround(std::atan2(dx, dz) * 10430.378f)));
}
}  // namespace

int32_t PathKit::Connect(int32_t a, int32_t b, float cost, uint16_t branchMask, uint32_t kindA,
                         uint32_t kindB, float maxLength) {
    const int32_t n = int32_t(nodes_.size());
    if (a < 0 || b < 0 || a >= n || b >= n || a == b ||
        int32_t(connections_.size()) >= kPathKitMaxConnections)
        return -1;
    AIPathConnection c{};
    c.kindA = kindA;
    c.kindB = kindB;
    c.nodeA = uint8_t(a);
    c.nodeB = uint8_t(b);
    c.branchMask = branchMask;
    c.maxLength = maxLength;
    PathKitMeasure(&c, nodes_[size_t(a)], nodes_[size_t(b)]);
    // Must follow the measuring, which sets the length used as the default. A cost of 0 is kept as
    // given; only a negative one takes the length.
    c.cost = cost >= 0.0f ? cost : c.length;
    connections_.push_back(c);
    return int32_t(connections_.size()) - 1;
}

int32_t PathKit::AddBranch(std::initializer_list<int32_t> nodes,
                           std::initializer_list<int32_t> entries, uint32_t kindMaskA,
                           uint32_t kindMaskB) {
    // Lay gives branch b the bit 1 << b in a 16-bit mask, so 16 branches use it up.
    if (int32_t(branches_.size()) >= kPathKitMaxBranches)
        return -1;
    Branch data;
    for (int32_t node : nodes)
        data.nodes.push_back(node);
    for (int32_t node : entries)
        data.entries.push_back(uint8_t(node));
    // branchData_ and branches_ run in parallel: the same index holds the lists here and the
    // record that Lay points at them.
    branchData_.push_back(std::move(data));
    AIPathBranch b{};
    b.kindMaskA = kindMaskA;
    b.kindMaskB = kindMaskB;
    branches_.push_back(b);
    return int32_t(branches_.size()) - 1;
}

// Only records the exit; the node's exitIndex is written by Lay.
int32_t PathKit::AddExit(int32_t node, uint16_t junction) {
    AIPathExit e{};
    e.node = uint8_t(node);
    e.junction = junction;
    exits_.push_back(e);
    return int32_t(exits_.size()) - 1;
}

void PathKit::MoveNode(int32_t node, float x, float y, float z) {
    AIPathNode& n = nodes_[size_t(node)];
    n.position.Set(x, y, z, 1.0f);
    n.bottom = y + n.bottomOffset;
    n.top = y + n.topOffset;
    // Both ends are measured again, so a move of either turns the direction from A to B. The cost
    // stays as Connect set it: nodes joined at 10 apart and moved to 20 apart have length 20 and
    // cost 10.
    for (AIPathConnection& c : connections_)
        if (c.nodeA == node || c.nodeB == node)
            PathKitMeasure(&c, nodes_[c.nodeA], nodes_[c.nodeB]);
}

// Runs Dijkstra's algorithm once per target t, then lets each member s pick its best first step.
// An entry is a position in s's own connection list, not a node or connection index. In a line of
// three nodes, node 1 lists the connections to 0 and to 2, so its entry towards 2 is 1, stored at
// 1 * 3 + 2 = 5. The connection lists must already be filled.
void PathKit::Hops(const std::vector<int32_t>& members, uint16_t branchBit, uint8_t* table,
                   std::vector<float>* costs) const {
    const int32_t count = int32_t(members.size());
    const int32_t total = int32_t(nodes_.size());
    std::vector<int32_t> row(static_cast<size_t>(total), -1);  // path node -> table row
    for (int32_t i = 0; i < count; ++i)
        row[size_t(members[size_t(i)])] = i;
    // A branch bit of 0 accepts any connection; otherwise the mask must hold the bit. Both ends
    // must be members, which also keeps -1 from being used as a table row below.
    auto usable = [&](const AIPathConnection* c) {
        return (!branchBit || (c->branchMask & branchBit)) && row[c->nodeA] >= 0 &&
               row[c->nodeB] >= 0;
    };
    std::vector<float> dist(static_cast<size_t>(count));
    using Entry = std::pair<float, int32_t>;
    for (int32_t t = 0; t < count; ++t) {
        // Costs from every member to member t (connections are two-way).
        std::fill(dist.begin(), dist.end(), kAIPathUnreachable);
        std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
        dist[size_t(t)] = 0.0f;
        open.push({0.0f, t});
        while (!open.empty()) {
            const Entry top = open.top();
            open.pop();
            // A member is queued again each time its cost drops, and the older entries stay in the
            // queue. One that costs more than the recorded distance is out of date and is skipped.
            if (top.first > dist[size_t(top.second)])
                continue;
            const AIPathNode& n = nodes_[size_t(members[size_t(top.second)])];
            for (int32_t j = 0; j < n.connectionCount; ++j) {
                const AIPathConnection* c = n.connections[j];
                if (!usable(c))
                    continue;
                const int32_t far =
                    row[c->nodeA == members[size_t(top.second)] ? c->nodeB : c->nodeA];
                const float d = top.first + c->cost;
                if (d < dist[size_t(far)]) {
                    dist[size_t(far)] = d;
                    open.push({d, far});
                }
            }
        }
        for (int32_t s = 0; s < count; ++s) {
            uint8_t hop = kAIPathNone;
            // The target itself and members that cannot reach it keep kAIPathNone.
            if (s != t && dist[size_t(s)] < kAIPathUnreachable) {
                const int32_t node = members[size_t(s)];
                const AIPathNode& n = nodes_[size_t(node)];
                float best = kAIPathUnreachable;
                for (int32_t j = 0; j < n.connectionCount; ++j) {
                    const AIPathConnection* c = n.connections[j];
                    if (!usable(c))
                        continue;
                    const int32_t far = row[c->nodeA == node ? c->nodeB : c->nodeA];
                    const float d = c->cost + dist[size_t(far)];
                    // The strict comparison gives ties to the earlier connection. In a 2 x 2 grid
                    // without diagonals, node 0 reaches node 3 at equal cost through 1 or 2 and
                    // takes 1, joined first.
                    if (d < best) {
                        best = d;
                        hop = uint8_t(j);
                    }
                }
            }
            table[size_t(s) * size_t(count) + size_t(t)] = hop;
            if (costs)
                (*costs)[size_t(s) * size_t(count) + size_t(t)] = dist[size_t(s)];
        }
    }
}

// Rebuilds all derived data from the gathered records, so it can run again after changes. The path
// member keeps its address, and pointers returned earlier see the new contents.
AIPath* PathKit::Lay(bool tables) {
    const int32_t count = int32_t(nodes_.size());
    // The nodes' connection lists, in connection order.
    std::vector<int32_t> degree(static_cast<size_t>(count), 0);
    for (const AIPathConnection& c : connections_) {
        ++degree[c.nodeA];
        ++degree[c.nodeB];
    }
    // Each connection appears in the lists of both its ends, hence two slots. A line of three
    // nodes has degrees 1, 2 and 1, so its lists start at slots 0, 1 and 3.
    links_.assign(connections_.size() * 2, nullptr);
    size_t at = 0;
    for (int32_t i = 0; i < count; ++i) {
        AIPathNode& n = nodes_[size_t(i)];
        n.connections = links_.data() + at;
        // Starts at 0 because the loop over the connections uses it as the write position.
        n.connectionCount = 0;
        at += size_t(degree[size_t(i)]);
        n.radiusSq = n.radius * n.radius;
        n.bottom = n.position.y + n.bottomOffset;
        n.top = n.position.y + n.topOffset;
        n.branchMask = 0;
        n.exitIndex = kAIPathNone;
    }
    for (AIPathConnection& c : connections_) {
        AIPathNode& a = nodes_[c.nodeA];
        AIPathNode& b = nodes_[c.nodeB];
        a.connections[a.connectionCount++] = &c;
        b.connections[b.connectionCount++] = &c;
    }
    // When two exits name the same node, the later one wins.
    for (size_t e = 0; e < exits_.size(); ++e)
        if (exits_[e].node < count)
            nodes_[exits_[e].node].exitIndex = uint8_t(e);

    // Clearing first also ends the name with a zero, as strncpy copies at most one byte less than
    // the field holds.
    std::memset(&path, 0, sizeof path);
    std::strncpy(path.name, name_.c_str(), sizeof path.name - 1);
    path.nodeCount = uint8_t(count);
    path.connectionCount = uint16_t(connections_.size());
    path.branchCount = uint8_t(branches_.size());
    path.nextPath = kAIPathNone;
    path.pass = 1;
    path.exitCount = uint8_t(exits_.size());
    path.nodes = nodes_.data();
    path.connections = connections_.data();
    path.branches = branches_.empty() ? nullptr : branches_.data();
    path.exits = exits_.empty() ? nullptr : exits_.data();
    for (int32_t i = 0; i < count; ++i)
        nodes_[size_t(i)].name = names_[size_t(i)].c_str();

    std::vector<int32_t> all(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        all[size_t(i)] = i;
    nextHop_.assign(size_t(count) * size_t(count), kAIPathNone);
    costs_.assign(size_t(count) * size_t(count), kAIPathUnreachable);
    // Run even without tables, since ShortestCost needs the costs; only path.nextHop is then left
    // null.
    Hops(all, 0, nextHop_.data(), &costs_);
    path.nextHop = tables && count ? nextHop_.data() : nullptr;

    for (size_t b = 0; b < branches_.size(); ++b) {
        Branch& data = branchData_[b];
        AIPathBranch& branch = branches_[b];
        const uint16_t bit = uint16_t(1u << b);
        // Maps path nodes to branch indices, kAIPathNone outside the branch. For a branch listing
        // nodes 4 and 2, nodeMap[4] is 0 and nodeMap[2] is 1, and the branch's own table is 2 x 2
        // in that order.
        data.nodeMap.assign(size_t(count), kAIPathNone);
        for (size_t i = 0; i < data.nodes.size(); ++i) {
            data.nodeMap[size_t(data.nodes[i])] = uint8_t(i);
            nodes_[size_t(data.nodes[i])].branchMask |= bit;
        }
        const size_t members = data.nodes.size();
        data.nextHop.assign(members * members, kAIPathNone);
        if (tables)
            Hops(data.nodes, bit, data.nextHop.data(), nullptr);
        branch.nodeMap = data.nodeMap.data();
        branch.entries = data.entries.empty() ? nullptr : data.entries.data();
        branch.nodeCount = uint8_t(members);
        branch.entryCount = uint8_t(data.entries.size());
        branch.nextHop = tables && members ? data.nextHop.data() : nullptr;
    }
    AIPath_ComputeBounds(&path);
    return &path;
}

AIPath* PathKit::Finish() { return Lay(true); }
AIPath* PathKit::FinishWithoutTable() { return Lay(false); }

// The size check catches nodes added since the last Finish: three finished nodes leave 9 costs,
// while a fourth node would need 16, so the answer is unreachable.
float PathKit::ShortestCost(int32_t from, int32_t to) const {
    const size_t count = nodes_.size();
    if (from < 0 || to < 0 || size_t(from) >= count || size_t(to) >= count ||
        costs_.size() != count * count)
        return kAIPathUnreachable;
    return costs_[size_t(from) * count + size_t(to)];
}

// Stores the address of each kit's path, which is fixed, so a kit may be finished after it is
// listed.
int32_t PathKitSet::AddJunction(std::initializer_list<PathKit*> kits) {
    std::vector<AIPath*> list;
    for (PathKit* kit : kits)
        list.push_back(&kit->path);
    junctionPaths.push_back(std::move(list));
    return int32_t(junctionPaths.size()) - 1;
}

// The AI system gets pointers into this set's vectors. Call it again after adding paths or
// junctions, and keep the set alive while the system uses them.
void PathKitSet::Install(AISys* sys) {
    junctions.assign(junctionPaths.size(), AIPathJunction{});
    for (size_t j = 0; j < junctionPaths.size(); ++j) {
        junctions[j].pathCount = uint8_t(junctionPaths[j].size());
        junctions[j].paths = junctionPaths[j].data();
    }
    sys->paths.count = uint8_t(paths.size());
    sys->paths.paths = paths.empty() ? nullptr : paths.data();
    sys->paths.levelPath = paths.empty() ? nullptr : paths[0];
    sys->paths.junctions = junctions.empty() ? nullptr : junctions.data();
    sys->paths.junctionCount = int32_t(junctions.size());
}

// The indices used for joining assume an empty kit.
AIPath* PathKit_Line(PathKit* kit, int32_t count, float spacing, float radius) {
    for (int32_t i = 0; i < count; ++i)
        kit->AddNode(float(i) * spacing, 0.0f, 0.0f, radius);
    for (int32_t i = 0; i + 1 < count; ++i)
        kit->Connect(i, i + 1);
    return kit->Finish();
}

AIPath* PathKit_Grid(PathKit* kit, int32_t columns, int32_t rows, float spacing, float radius,
                     bool diagonals, uint32_t* seed) {
    // The top 24 bits of the sequence divided by 2^24 give 0 up to but not including 1, scaled to
    // -2 up to 2; a shifted value of 2^23 gives 0. Without a seed no node moves.
    auto jitter = [seed] {
        if (!seed)
            return 0.0f;
        *seed = *seed * 1664525u + 1013904223u;
        return float(*seed >> 8) / float(1 << 24) * 4.0f - 2.0f;
    };
    for (int32_t z = 0; z < rows; ++z)
        for (int32_t x = 0; x < columns; ++x) {
            // Two separate statements fix the drawing order, which call arguments would leave
            // open; swapping them changes every seeded grid.
            const float dz = jitter();
            const float dx = jitter();
            kit->AddNode(float(x) * spacing + dx, 0.0f, float(z) * spacing + dz, radius);
        }
    for (int32_t z = 0; z < rows; ++z)
        for (int32_t x = 0; x < columns; ++x) {
            const int32_t n = z * columns + x;
            if (x + 1 < columns)
                kit->Connect(n, n + 1);
            if (z + 1 < rows)
                kit->Connect(n, n + columns);
            // A 3 x 3 grid gets the diagonals 0 to 4 and 4 to 8. The order of joining sets the
            // connection indices and so decides ties between routes.
            if (diagonals && x + 1 < columns && z + 1 < rows && (x + z) % 2 == 0)
                kit->Connect(n, n + columns + 1);
        }
    return kit->Finish();
}

// The links are set after both records are reset, or the resets would wipe them.
void PathKitCritter::Init(const VuVec& at) {
    AICreature_Init(&c);
    body = AIBody{};
    body.position = at;
    body.creature = &c;
    c.body = &body;
}

// Both indices must lie within the path's connections, as only negative ones are caught. The path
// is set for the current position and the goal alike.
void PathKitCritter::Goal(AIPath* path, int32_t conn, int32_t goalConn, const VuVec& point,
                          float value) {
    c.path.path = path;
    c.path.connection = conn >= 0 ? &path->connections[conn] : nullptr;
    c.path.goalProgress.path = path;
    c.path.goalProgress.connection = goalConn >= 0 ? &path->connections[goalConn] : nullptr;
    c.goalPoint = point;
    c.goalValue = value;
}
