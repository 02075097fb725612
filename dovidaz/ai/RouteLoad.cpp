// The route section reader. Every count and index of the section is checked
// against what the section and the route hold before it is used; a section
// that breaks one of them gives no routes at all.
#include "dovidaz/ai/AIRoutes.h"

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qonamedinst.h"
#include "davade/qofile/qobinfile.h"
#include "dovidaz/ai/AIPlugs.h"
#include "dovidaz/ai/AISys.h"

#include <cstring>

namespace {

// Half the height band of a node from a version below 8, which stores no band: y 3 gives 2.8 to
// 3.2.
constexpr float kRouteLoadBand = 0.2f;
// Node flag bits dropped on load: a stored 0x0F becomes 0x09.
constexpr uint8_t kRouteLoadClearedFlags = 0x06;
// The name's length is one byte, so 255 characters and the closing zero fit.
constexpr int32_t kRouteLoadSpecialName = 256;

// The reader's state: the heap and whether the section still holds.
struct RouteLoad {
    // Decides the width of some fields and whether others are in the section at all.
    int32_t version;
    QoScene* scene;
    // The caller's own cursor by address; it goes with end into each heap request.
    uint8_t** cursor;
    uint8_t* end;
    bool bad = false;   // a count or index broke the section
    bool lost = false;  // the current route's records did not fit

    // True when n more bytes are in the section (and it is not broken).
    bool Need(int64_t n) const { return !bad && n >= 0 && n <= BinFileBytesLeft(); }
    // Heap bytes for the current route; null (and the route lost) when full.
    void* Take(int64_t bytes) {
        // A request for nothing gives null without marking the route lost, so a route with no
        // links or no layers is not taken for one that found no room.
        if (bytes <= 0)
            return nullptr;
        void* p = AISys_HeapTake(cursor, end, bytes);
        // Running out of room does not stop the reading. The rest of the route is still read into
        // scratch records, because the next route starts where this one ends.
        if (!p)
            lost = true;
        return p;
    }
    // The product is formed in 64 bits, so a table of rows times rows cannot overflow before the
    // heap is asked.
    template <typename T>
    T* TakeArray(int64_t n) {
        return static_cast<T*>(Take(n * int64_t(sizeof(T))));
    }
    // n bytes into `to` (skipped when `to` is null).
    bool Bytes(void* to, int64_t n) {
        // Only reports the shortage; the caller names the broken part through Fail, which sets
        // bad.
        if (!Need(n))
            return false;
        if (n > 0) {
            if (to)
                BinFileRead(to, int32_t(n));
            else
                BinFileSkip(int32_t(n));
        }
        return true;
    }
    // Logs the first failure only and returns false, so a reader can return its result directly.
    // Once bad is set every later Need fails as well.
    bool Fail(const char* what) {
        if (!bad)
            QO_WARNING("AI routes: %s does not fit the section; no routes", what);
        bad = true;
        return false;
    }
};

// One flag word of a link in the width of the version, sign-extended.
uint32_t RouteLoadFlagWord(int32_t version) {
    // Reads without a check of its own, so the caller must have made sure of the bytes. Sign
    // extension turns a stored byte of 0x80 into 0xFFFFFF80.
    if (version < 9)
        return uint32_t(int32_t(BinFileReadChar()));
    if (version < 12)
        return uint32_t(int32_t(BinFileReadShort()));
    return BinFileReadUInt();
}

// Needs the route's node and link counts set beforehand. With links null each record lands in a
// scratch link, so the section still moves on and the node indices are still checked.
bool RouteLoadLinks(RouteLoad& r, AIPath* path, AIPathConnection* links) {
    const int32_t v = r.version;
    const int32_t wordBytes = v < 9 ? 1 : v < 12 ? 2 : 4;
    for (int32_t i = 0; i < path->connectionCount; ++i) {
        // One check covers the whole record: version 10 needs 18 bytes, version 24 needs 23 with
        // its wider flag words and the extra flag byte.
        if (!r.Need(2 + 2 * wordBytes + 2 + 2 + 4 + 4 + (v >= 24 ? 1 : 0)))
            return r.Fail("a link");
        AIPathConnection scratch{};
        AIPathConnection& c = links ? links[i] : scratch;
        c.nodeA = BinFileReadByte();
        c.nodeB = BinFileReadByte();
        // The nodes themselves come later in the section, but their count is known and is enough
        // for this check.
        if (c.nodeA >= path->nodeCount || c.nodeB >= path->nodeCount)
            return r.Fail("a link's node");
        c.kindB = RouteLoadFlagWord(v);  // travel from the start node to the end node
        c.kindA = RouteLoadFlagWord(v);
        // The words as loaded, kept beside the working pair in the order A, B.
        c.reserved[0] = c.kindA;
        c.reserved[1] = c.kindB;
        c.direction = BinFileReadUShort();
        c.branchMask = BinFileReadUShort();
        c.cost = BinFileReadFloat();
        c.length = BinFileReadFloat();
        // A length of exactly 0 is replaced, because progress along a link is found by dividing by
        // its length.
        if (c.length == 0.0f)
            c.length = kAIRouteMinLength;
        if (v >= 24)
            c.linkFlags = BinFileReadByte();
    }
    return true;
}

// Reads one node, whose link list becomes pointers into links; the route's links must therefore be
// read first. Both n and links may be scratch or null when the heap is full.
bool RouteLoadNode(RouteLoad& r, AIPath* path, AIPathNode& n, AIPathConnection* links) {
    const int32_t v = r.version;
    if (!r.Need(4))
        return r.Fail("a node");
    const int32_t nameLength = BinFileReadInt();
    // The negative length is caught before it is used as a byte count.
    if (nameLength < 0 || !r.Need(nameLength))
        return r.Fail("a node name");
    if (nameLength > 0) {
        auto* name = r.TakeArray<char>(int64_t(nameLength) + 1);
        r.Bytes(name, nameLength);
        n.name = name;
    }
    // 23 bytes before version 8 and 31 from it on. The sum already takes in the exit byte, which
    // is checked once more below.
    if (!r.Need(16 + (v >= 8 ? 8 : 0) + 5 + 2))
        return r.Fail("a node");
    BinFileReadVec(&n.position);
    n.position.w = 1.0f;
    n.radius = BinFileReadFloat();
    n.radiusSq = n.radius * n.radius;
    if (v >= 8) {
        n.bottom = BinFileReadFloat();
        n.top = BinFileReadFloat();
    } else {
        n.bottom = n.position.y - kRouteLoadBand;
        n.top = n.position.y + kRouteLoadBand;
    }
    // The band relative to the node's own height: y 3 with bottom 2.5 gives -0.5.
    n.bottomOffset = n.bottom - n.position.y;
    n.topOffset = n.top - n.position.y;
    const int32_t linkCount = BinFileReadByte();
    n.byte1 = BinFileReadByte();
    BinFileSkip(1);
    n.flags = uint8_t(BinFileReadByte() & ~kRouteLoadClearedFlags);
    n.value = BinFileReadUShort();
    if (v >= 19) {
        if (!r.Need(1))
            return r.Fail("a node");
        n.exitIndex = BinFileReadByte();
    } else {
        // Older versions have a byte in this place too; it is passed over and the node gets no
        // exit.
        n.exitIndex = kAIPathNone;
        if (!r.Bytes(nullptr, 1))
            return r.Fail("a node");
    }
    n.costTarget[0] = n.costTarget[1] = kAIPathNone;
    if (!r.Need(1))
        return r.Fail("a node");
    const int32_t specialLength = BinFileReadByte();
    if (specialLength) {
        char special[kRouteLoadSpecialName];
        if (!r.Bytes(special, specialLength) || !r.Need(12))
            return r.Fail("a node's special");
        special[specialLength] = 0;
        QoHSpecial handle{};
        // The lookup fills a local handle, and heap is used only when the special exists. The node
        // counts as an obstacle even if the handle finds no room, but then the route is lost and
        // dropped as a whole.
        if (r.scene && QoSpecialFind(r.scene, &handle, special)) {
            n.obstacle = 1;
            if (auto* kept = static_cast<QoHSpecial*>(r.Take(sizeof(QoHSpecial)))) {
                *kept = handle;
                n.object = kept;
            }
        }
        // Read whether or not the special was found, since the 12 bytes are in the section either
        // way.
        BinFileReadVec(&n.objectOffset);
        n.objectOffset.w = 0.0f;
    }
    if (path->connectionCount && linkCount) {
        // The 16-bit indices are padded to an even number: 3 links take 8 bytes, as 4 do.
        const int32_t stored = linkCount + (linkCount & 1);
        if (!r.Need(int64_t(stored) * 2))
            return r.Fail("a node's link list");
        // Nodes share the route's link records instead of copying them, so a pass stamp set
        // through one node is seen through another.
        auto** list = r.TakeArray<AIPathConnection*>(linkCount);
        for (int32_t k = 0; k < linkCount; ++k) {
            const int32_t index = BinFileReadShort();
            if (index < 0 || index >= path->connectionCount)
                return r.Fail("a node's link");
            if (list && links)
                list[k] = &links[index];
        }
        if (linkCount & 1)
            BinFileSkip(2);
        n.connections = list;
        // The count follows the list: when the list found no room the count is 0, and loops over
        // the node's links do nothing.
        n.connectionCount = list ? uint8_t(linkCount) : 0;
    }
    if (v >= 5) {
        if (!r.Need(4))
            return r.Fail("a node");
        n.branchMask = BinFileReadUShort();
        n.branchPassMask = BinFileReadUShort();
    }
    return true;
}

// A next-hop table of rows x rows bytes whose entries are 255 or a place in
// the row node's link list (checked when `path` is given).
bool RouteLoadHops(RouteLoad& r, uint8_t* table, int32_t rows, const AIPath* path) {
    // Rows are read one at a time. Without a table they all go through the same scratch row, which
    // keeps the section in step and still lets the entries be checked.
    const int64_t n = int64_t(rows) * rows;
    if (!r.Need(n))
        return r.Fail("a next-hop table");
    uint8_t scratch[kAIPathMaxNodes];
    for (int32_t row = 0; row < rows; ++row) {
        uint8_t* at = table ? table + int64_t(row) * rows : scratch;
        BinFileRead(at, rows);
        // In a lost route a node may have a link count of 0 only because its list found no room.
        // Checking against that would reject a sound section, so the check is left out.
        if (!path || !path->nodes || r.lost)
            continue;
        // For a node with 3 links the entries may be 0, 1, 2 or 255.
        for (int32_t k = 0; k < rows; ++k)
            if (at[k] != kAIPathNone && at[k] >= path->nodes[row].connectionCount)
                return r.Fail("a next-hop entry");
    }
    return true;
}

// The bytes are node indices of the route (below `limit`) or 255 when
// `noneAllowed`.
bool RouteLoadIndices(RouteLoad& r, uint8_t* to, int32_t n, int32_t limit, bool noneAllowed,
                      const char* what) {
    // Without a target the bytes are still read and checked, only not kept.
    uint8_t scratch[kAIPathMaxNodes];
    uint8_t* at = to ? to : scratch;
    if (!r.Bytes(at, n))
        return r.Fail(what);
    // With a limit of 10, index 9 passes and 10 fails; 255 passes only when noneAllowed is set.
    for (int32_t k = 0; k < n; ++k)
        if (at[k] >= limit && !(noneAllowed && at[k] == kAIPathNone))
            return r.Fail(what);
    return true;
}

// A layer has two parts: a named body with its own node subset and next-hop table, and a list of
// link-kind names that becomes two bit masks. The body may be left out, the name list has at least
// its count.
bool RouteLoadLayer(RouteLoad& r, AIPath* path, AIPathBranch& b) {
    if (!r.Need(1))
        return r.Fail("a layer");
    const int32_t nameLength = BinFileReadByte();
    // A length of 0 leaves out the whole body, not just the name, and the reader goes straight on
    // to the link-kind names.
    if (nameLength) {
        auto* name = r.TakeArray<char>(nameLength);
        // The 4 bytes are the two counts and the two skipped bytes after them.
        if (!r.Bytes(name, nameLength) || !r.Need(4))
            return r.Fail("a layer");
        b.name = name;
        b.nameLength = name ? uint8_t(nameLength) : 0;
        const int32_t a = BinFileReadByte();
        const int32_t extra = BinFileReadByte();
        BinFileSkip(2);
        b.nodeCount = uint8_t(a);
        b.entryCount = uint8_t(extra);
        if (path->nodeCount && a) {
            b.nodeMap = r.TakeArray<uint8_t>(path->nodeCount);
            b.layerNodes = r.TakeArray<uint8_t>(a);
            b.nextHop = r.TakeArray<uint8_t>(int64_t(a) * a);
            // The map's entries are checked where they are used (255: off the layer).
            if (!r.Bytes(b.nodeMap, path->nodeCount) ||
                !RouteLoadIndices(r, b.layerNodes, a, path->nodeCount, false, "a layer's nodes") ||
                !RouteLoadHops(r, b.nextHop, a, nullptr))
                return false;
            if (extra) {
                b.entries = r.TakeArray<uint8_t>(extra);
                if (!RouteLoadIndices(r, b.entries, extra, path->nodeCount, false,
                                      "a layer's entries"))
                    return false;
            }
        } else {
            // Without nodes on the layer or in the route no tables follow, so both counts are
            // cleared.
            b.nodeCount = b.entryCount = 0;
        }
    }
    if (!r.Need(1))
        return r.Fail("a layer");
    // The count is signed, and a negative one reads no names.
    const int32_t names = BinFileReadChar();
    for (int32_t k = 0; k < names; ++k) {
        if (!r.Need(1))
            return r.Fail("a link-kind name");
        const int32_t length = BinFileReadByte();
        char name[256];
        if (!r.Bytes(name, length))
            return r.Fail("a link-kind name");
        // The name goes to the host with its length, as no closing zero is added. Without a host
        // hook each name gets 64, which is outside the masks.
        const int32_t bit = AIHost_LinkFlagBit ? AIHost_LinkFlagBit(name, length) : 64;
        // Bit 3 adds 8 to both masks. A name without a bit from 0 to 63 opens kindMaskA fully and
        // sets the top bit of kindMaskB.
        if (bit > 63 || bit < 0) {
            b.kindMaskA = ~uint64_t(0);
            b.kindMaskB |= uint64_t(1) << 63;
        } else {
            b.kindMaskA |= uint64_t(1) << bit;
            b.kindMaskB |= uint64_t(1) << bit;
        }
    }
    return true;
}

// One route into `path` (a scratch record when the heap is full).
bool RouteLoadRoute(RouteLoad& r, AIPath* path) {
    // The order of the parts matters: the counts come first because links are checked against the
    // node count, links come before nodes because nodes point at them, and nodes come before the
    // next-hop table because its entries are checked against each node's link count.
    const int32_t v = r.version;
    // Version 1 has a one-byte link count here and one more byte after the links; later versions
    // have a two-byte count.
    if (!r.Bytes(path->name, sizeof path->name) || !r.Need(v == 1 ? 3 : 4))
        return r.Fail("a route");
    path->nodeCount = BinFileReadByte();
    path->routeFlags = BinFileReadByte();
    const int32_t linkCount = v == 1 ? int32_t(BinFileReadChar()) : int32_t(BinFileReadShort());
    if (linkCount < 0)
        return r.Fail("a route's link count");
    path->connectionCount = uint16_t(linkCount);
    // A link whose stamp equals the route's pass counts as already tested, so the pass starts
    // above 0.
    path->pass = 1;
    auto* links = r.TakeArray<AIPathConnection>(linkCount);
    if (!RouteLoadLinks(r, path, links))
        return false;
    path->connections = links;
    if (v == 1 && !r.Bytes(nullptr, 1))
        return r.Fail("a route");
    auto* nodes = r.TakeArray<AIPathNode>(path->nodeCount);
    for (int32_t i = 0; i < path->nodeCount; ++i) {
        AIPathNode scratch{};
        if (!RouteLoadNode(r, path, nodes ? nodes[i] : scratch, links))
            return false;
    }
    path->nodes = nodes;
    // The bounds come from the nodes, so a route whose nodes found no room has none; it is dropped
    // anyway.
    if (nodes)
        AIPath_ComputeBounds(path);
    const int32_t n = path->nodeCount;
    // The table is kept in planning mode 1 only. In mode 2 it is still read and checked, because
    // the layers lie behind it.
    uint8_t* hops = AIRoute_PlanningMode() == 1 ? r.TakeArray<uint8_t>(int64_t(n) * n) : nullptr;
    if (!RouteLoadHops(r, hops, n, path))
        return false;
    path->nextHop = hops;
    if (v >= 5) {
        if (!r.Need(1))
            return r.Fail("a route's layer count");
        // The layers are read after the nodes because their node indices are checked against the
        // route's node count.
        const int32_t layers = BinFileReadByte();
        auto* branches = r.TakeArray<AIPathBranch>(layers);
        for (int32_t i = 0; i < layers; ++i) {
            AIPathBranch scratch{};
            if (!RouteLoadLayer(r, path, branches ? branches[i] : scratch))
                return false;
        }
        path->branches = branches;
        path->branchCount = branches ? uint8_t(layers) : 0;
    }
    if (v >= 19) {
        if (!r.Need(1))
            return r.Fail("a route's extra entries");
        const int32_t count = BinFileReadByte();
        // An entry is 3 bytes, a node index and a 16-bit junction, so 4 entries need 12.
        if (!r.Need(int64_t(count) * 3))
            return r.Fail("a route's extra entries");
        auto* exits = r.TakeArray<AIPathExit>(count);
        for (int32_t i = 0; i < count; ++i) {
            AIPathExit scratch{};
            AIPathExit& e = exits ? exits[i] : scratch;
            e.node = BinFileReadByte();
            e.junction = BinFileReadUShort();
            if (e.node >= path->nodeCount)
                return r.Fail("an extra entry's node");
        }
        path->exits = exits;
        path->exitCount = exits ? uint8_t(count) : 0;
    }
    return true;
}

// Turns each group's route indices into pointers, so the set's routes must be in place. A shortage
// of heap here costs groups, not the set: the bytes are still read and checked.
bool RouteLoadGroups(RouteLoad& r, AIRouteSet* set) {
    if (!r.Need(2))
        return r.Fail("the group count");
    const int32_t count = BinFileReadShort();
    if (count < 0)
        return r.Fail("the group count");
    auto* groups = static_cast<AIPathJunction*>(
        AISys_HeapTake(r.cursor, r.end, int64_t(count) * int64_t(sizeof(AIPathJunction))));
    for (int32_t g = 0; g < count; ++g) {
        if (!r.Need(1))
            return r.Fail("a group");
        const int32_t n = BinFileReadByte();
        uint8_t indices[256];
        if (!RouteLoadIndices(r, indices, n, set->count, false, "a group's route"))
            return false;
        if (!groups)
            continue;
        AIPathJunction& group = groups[g];
        group.paths = static_cast<AIPath**>(
            AISys_HeapTake(r.cursor, r.end, int64_t(n) * int64_t(sizeof(AIPath*))));
        if (!group.paths)
            continue;
        group.pathCount = uint8_t(n);
        // A route that was dropped for lack of room is null in the set, and a group can therefore
        // hold null paths.
        for (int32_t k = 0; k < n; ++k)
            group.paths[k] = set->routes[indices[k]];
    }
    // As with the other arrays, the count is 0 when the array found no room.
    set->groups = groups;
    set->groupCount = groups ? uint16_t(count) : 0;
    return true;
}

}  // namespace

// Thread mode 2 is the only one that gives 2; all others plan on the next-hop tables. The loader
// and the planner both ask here, so the mode at load time decides whether those tables exist.
int32_t AIRoute_PlanningMode() { return AIThread_GetMode() == 2 ? 2 : 1; }

// Reads the routes and then, from version 19 on, the groups. Null stands for an empty section, a
// broken one or no room for the set itself. When a single route finds no room the set is still
// returned, with null in that route's slot, so users of the set must expect null routes.
AIRouteSet* AIRoutes_Load(int32_t version, QoScene* scene, uint8_t** cursor, uint8_t* end) {
    RouteLoad r{version, scene, cursor, end};
    if (!r.Need(4)) {
        QO_WARNING("AI routes: the section is cut short; no routes");
        return nullptr;
    }
    const int32_t word = BinFileReadInt();
    // The whole word is tested but only its low byte is the count: 0x0103 gives 3 routes, and
    // 0x0100 gives a set without routes.
    if (word == 0)
        return nullptr;
    const int32_t count = word & 0xFF;
    auto* set = static_cast<AIRouteSet*>(AISys_HeapTake(cursor, end, sizeof(AIRouteSet)));
    AIPath* scratchList[256] = {};
    AIPath** routes = set ? static_cast<AIPath**>(AISys_HeapTake(
                                cursor, end, int64_t(count) * int64_t(sizeof(AIPath*))))
                          : nullptr;
    // Routes have no stored size, so each one must be read through to find the next, even when
    // nothing can be kept.
    for (int32_t i = 0; i < count; ++i) {
        // Lost belongs to one route and starts anew, while bad holds for the rest of the section.
        r.lost = false;
        auto* path = static_cast<AIPath*>(AISys_HeapTake(cursor, end, sizeof(AIPath)));
        AIPath scratch{};
        if (!RouteLoadRoute(r, path ? path : &scratch))
            return nullptr;
        // The slot stays null and the later routes keep their numbers, which the groups' indices
        // rely on.
        if (!path || r.lost) {
            QO_WARNING("AI routes: no room in the AI heap for route %d", i);
            path = nullptr;
        } else {
            path->index = uint8_t(i);
        }
        (routes ? routes : scratchList)[i] = path;
    }
    // A null route list is no shortage when the count is 0.
    if (!set || (count && !routes)) {
        QO_WARNING("AI routes: no room in the AI heap for the route set");
        set = nullptr;
    } else {
        set->count = uint8_t(count);
        set->routes = routes;
    }
    // When the set was dropped, the groups are read against this local one with the same count and
    // route list, so the same checks run to the end of the section.
    AIRouteSet scratchSet{uint8_t(count), 0, scratchList, nullptr, nullptr, 0.0f};
    if (version >= 19 && !RouteLoadGroups(r, set ? set : &scratchSet))
        return nullptr;
    return set;
}
