// The route section reader: every layout the versions give, and sections
// whose counts or indices do not fit.
#include "davade/pc/qoreport.h"
#include "davade/qofile/qobinfile.h"
#include "dovidaz/Serialise/BinFileSlots.h"
#include "dovidaz/ai/AIPlugs.h"
#include "dovidaz/ai/AIRoutes.h"
#include "dovidaz/ai/tests/routekit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using routekit::Bytes;

// Holds every warning line since the last clear, appended without separators. The tests look for a
// piece of text in it or check that it is empty.
std::string g_routeLoadWarning;
void RouteLoadTestWarning(const char* line) { g_routeLoadWarning += line; }

// The name is built from a pointer and a length, so it needs no terminator. Jump gives bit 3 and
// Swim bit 40; any other name gives 99, which lies outside a 64-bit mask and so stands for an
// unknown kind.
int32_t RouteLoadTestBit(const char* name, int32_t length) {
    const std::string s(name, size_t(length));
    return s == "Jump" ? 3 : s == "Swim" ? 40 : 99;
}

class RouteLoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        QoReportResetForTests();
        QoSetWarningHook(RouteLoadTestWarning);
        g_routeLoadWarning.clear();
        BinFileResetForTests();
        BinFileSourceResetForTests();
        AIPlugsResetForTests();
    }
    // Tests leave a link bit hook, a planning mode or silenced warnings behind without undoing
    // them themselves, so the resets run again after each test.
    void TearDown() override {
        AIPlugsResetForTests();
        QoReportResetForTests();
    }
    // Writes the section in the layout of its own version and reads it back with room bytes of
    // heap. The caller examines the set after this returns, so the bytes and the heap are members
    // and not locals. Both are reused by the next call, so a set should not be used after another
    // Load. A left of 0 means that the reader stopped exactly at the end of the section.
    AIRouteSet* Load(const routekit::Section& s, int64_t room = 1 << 16) {
        bytes = routekit::Write(s);
        return routekit::Load(s.version, bytes, heap, room, &left, s.swapped);
    }
    Bytes bytes;
    std::vector<uint8_t> heap;
    int64_t left = -1;
};

// Three nodes in a triangle: node 0 has three links (0-1, 0-2 and 2-0), so
// one spare 16-bit value follows its list; node 1 and node 2 have two.
routekit::Section RouteLoadTestTriangle(int32_t version) {
    routekit::Section s;
    s.version = version;
    routekit::Route& r = s.routes.emplace_back();
    r.name = "Loop";
    r.second = 7;
    // In the first link 0x7F is the largest positive int8, while 0x80 turns negative when it is
    // stored in one byte, so the pair shows whether a version sign-extends its words. The second
    // link has length 0 and a negative direction, to test the lower limit on length and the wrap
    // to 16 bits.
    r.links = {{0, 1, 0x7F, int32_t(0x80), 0x4000, 0x3, 2.0f, 5.0f},
               {0, 2, 0, 0x12, -0x4000, 0x1, 3.0f, 0.0f},
               {2, 0, 0, 0, 0, 0, 1.0f, 4.0f}};
    r.links[0].flags = kAIRouteLinkJoins;  // written from version 24
    routekit::Node a;
    a.name = "A";
    a.links = {0, 1, 2};
    a.flags = 0xFF;
    a.value = 0x1234;
    // Zero differs from the 255 that a node gets when its version does not store this byte, so the
    // two outcomes can be told apart.
    a.exitIndex = 0;
    a.useMask = 0x3;
    a.passMask = 0x1;
    routekit::Node b;
    b.x = 5;
    b.y = 1;
    b.radius = 2;
    b.lowest = 0.5f;
    b.highest = 3;
    b.links = {0, 1};
    routekit::Node c;
    c.name = "Corner";
    c.z = 4;
    c.links = {1, 2};
    r.nodes = {a, b, c};
    // One row of three for each start node, one column for each target. A value is a place in the
    // start node's own link list, not a link number of the route: row 2 is 1, 0, 255, so node 2
    // reaches node 0 by its second link, which is link 2. The diagonal holds 255 because there is
    // no hop to make.
    r.hops = {255, 0, 1, 0, 255, 1, 1, 0, 255};
    routekit::Layer layer;
    layer.name = "Roof";  // four bytes, kept without a terminator
    layer.a = 2;
    layer.b = 1;
    // The map and the node list are inverses: nodes 0 and 2 take places 0 and 1 in the layer, and
    // node 1 is outside it and gets 255. An edit to one list needs the matching edit to the other.
    layer.map = {0, 255, 1};
    layer.nodes = {0, 2};
    layer.hops = {255, 1, 0, 255};
    layer.extra = {2};
    layer.kindNames = {"Jump"};
    r.layers = {layer};
    r.extras = {{0, 5}};
    // Adding an element may move the list's storage and leave r dangling, so r is not used after
    // this line and the copy is reached by index.
    s.routes.push_back(r);
    s.routes[1].name = "Copy";
    // The routes are listed in reverse, so a reader that filled the group in file order instead of
    // by index would be noticed.
    s.groups = {{1, 0}};
    return s;
}

}  // namespace

TEST_F(RouteLoadTest, AWholeSectionOfTheLatestLayout) {
    // The layer masks checked further down need bit 3 for Jump, so the hook is in place before the
    // section is loaded.
    AIHost_SetLinkFlagBit(RouteLoadTestBit);
    AIRouteSet* set = Load(RouteLoadTestTriangle(23));
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(left, 0);
    ASSERT_EQ(set->count, 2);
    AIPath* r = set->routes[0];
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(r->name, "Loop");
    EXPECT_EQ(r->index, 0);
    EXPECT_EQ(set->routes[1]->index, 1);
    EXPECT_EQ(r->routeFlags, 7);
    ASSERT_EQ(r->connectionCount, 3);
    ASSERT_EQ(r->nodeCount, 3);

    const AIPathConnection& l0 = r->connections[0];
    EXPECT_EQ(l0.kindB, 0x7Fu);  // from the start node to the end node
    EXPECT_EQ(l0.kindA, 0x80u);
    EXPECT_EQ(l0.reserved[0], l0.kindA);
    EXPECT_EQ(l0.reserved[1], l0.kindB);
    EXPECT_EQ(l0.direction, 0x4000);
    EXPECT_EQ(l0.branchMask, 0x3);
    EXPECT_EQ(l0.cost, 2.0f);
    // This link was written with length 0, and the reader raises it to the minimum.
    EXPECT_EQ(r->connections[1].length, kAIRouteMinLength);
    // The written -0x4000 is held as an unsigned 16-bit angle: 0x10000 - 0x4000 = 0xC000.
    EXPECT_EQ(r->connections[1].direction, 0xC000);

    const AIPathNode& a = r->nodes[0];
    EXPECT_STREQ(a.name, "A");
    EXPECT_EQ(r->nodes[1].name, nullptr);
    EXPECT_EQ(a.flags, 0xF9);  // bits 1 and 2 cleared
    EXPECT_EQ(a.value, 0x1234);
    EXPECT_EQ(a.exitIndex, 0);
    EXPECT_EQ(a.costTarget[0], kAIPathNone);
    EXPECT_EQ(a.costTarget[1], kAIPathNone);
    EXPECT_EQ(a.branchMask, 0x3);
    EXPECT_EQ(a.branchPassMask, 0x1);
    ASSERT_EQ(a.connectionCount, 3);
    // The file stores link numbers; once loaded, the node holds pointers into the route's own
    // connection array.
    EXPECT_EQ(a.connections[2], &r->connections[2]);
    // The node after the one with three links was read from the right place.
    const AIPathNode& b = r->nodes[1];
    EXPECT_EQ(b.position.x, 5.0f);
    // The square comes from the written radius 2. The band is kept relative to the node's height
    // as well: with y = 1, the lowest 0.5 gives -0.5 and the highest 3 gives 2.
    EXPECT_EQ(b.radiusSq, 4.0f);
    EXPECT_EQ(b.bottom, 0.5f);
    EXPECT_EQ(b.bottomOffset, -0.5f);
    EXPECT_EQ(b.topOffset, 2.0f);
    ASSERT_EQ(b.connectionCount, 2);
    EXPECT_EQ(b.connections[1], &r->connections[1]);
    EXPECT_STREQ(r->nodes[2].name, "Corner");
    EXPECT_EQ(r->nodes[2].connections[1], &r->connections[2]);

    ASSERT_NE(r->nextHop, nullptr);
    EXPECT_EQ(r->nextHop[1 * 3 + 2], 1);
    // Bounds: x -1..7, z -2..5 widened by a tenth on each side.
    EXPECT_FLOAT_EQ(r->boundsMin.x, -1.8f);
    // In z the nodes reach from 0 - 2 at node 1 to 4 + 1 at the corner, a span of 7, so the far
    // edge moves out by 0.7 to 5.7. In x the span is 8, which moves -1 to -1.8.
    EXPECT_FLOAT_EQ(r->boundsMax.z, 5.7f);

    ASSERT_EQ(r->branchCount, 1);
    const AIPathBranch& layer = r->branches[0];
    ASSERT_EQ(layer.nameLength, 4);
    EXPECT_EQ(std::string(layer.name, 4), "Roof");
    EXPECT_EQ(layer.nodeCount, 2);
    EXPECT_EQ(layer.nodeMap[2], 1);
    EXPECT_EQ(layer.layerNodes[1], 2);
    EXPECT_EQ(layer.nextHop[1], 1);
    ASSERT_EQ(layer.entryCount, 1);
    EXPECT_EQ(layer.entries[0], 2);
    EXPECT_EQ(layer.kindMaskA, uint64_t(1) << 3);
    EXPECT_EQ(layer.kindMaskB, uint64_t(1) << 3);

    ASSERT_EQ(r->exitCount, 1);
    EXPECT_EQ(r->exits[0].node, 0);
    EXPECT_EQ(r->exits[0].junction, 5);
    ASSERT_EQ(set->groupCount, 1);
    ASSERT_EQ(set->groups[0].pathCount, 2);
    EXPECT_EQ(set->groups[0].paths[0], set->routes[1]);
    EXPECT_EQ(set->groups[0].paths[1], r);
    EXPECT_TRUE(g_routeLoadWarning.empty());
}

// The fields each version changes.
TEST_F(RouteLoadTest, EveryVersionReadsItsOwnLayout) {
    struct Case {
        int32_t version;
        uint32_t forward, backward;  // the first link's words as loaded
        // Where the version stores no band, this is the node's y less 0.2: 1 - 0.2 = 0.8.
        float bottom;                // node 1's lowest y
        uint8_t exitIndex;
        int32_t layers;
        uint16_t useMask;
    };
    // Node 1 stands at y 1; from version 8 its band is read (0.5 to 3).
    const Case cases[] = {
        {1, 0x7F, 0xFFFFFF80u, 0.8f, 255, 0, 0},  // int8 link count and a spare byte
        {4, 0x7F, 0xFFFFFF80u, 0.8f, 255, 0, 0},  // no layers nor kind masks
        {5, 0x7F, 0xFFFFFF80u, 0.8f, 255, 1, 3},  // layers and kind masks
        {7, 0x7F, 0xFFFFFF80u, 0.8f, 255, 1, 3},  // band y - 0.2 to y + 0.2
        {8, 0x7F, 0xFFFFFF80u, 0.5f, 255, 1, 3},  // band read
        {9, 0x7F, 0x80, 0.5f, 255, 1, 3},         // int16 words
        {11, 0x7F, 0x80, 0.5f, 255, 1, 3},
        {12, 0x7F, 0x80, 0.5f, 255, 1, 3},  // int32 words
        {18, 0x7F, 0x80, 0.5f, 255, 1, 3},
        {19, 0x7F, 0x80, 0.5f, 0, 1, 3},  // node byte, extras, groups
        {24, 0x7F, 0x80, 0.5f, 0, 1, 3},  // a flags byte after each link
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        AIRouteSet* set = Load(RouteLoadTestTriangle(c.version));
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(left, 0);
        const AIPath* r = set->routes[0];
        ASSERT_NE(r, nullptr);
        ASSERT_EQ(r->connectionCount, 3);
        // Up to version 8 the words are one signed byte, so 0x80 comes back as -128, which is
        // 0xFFFFFF80 unsigned, while 0x7F is unchanged. From version 9 the stored word is wide
        // enough to keep 0x80 positive.
        EXPECT_EQ(r->connections[0].kindB, c.forward);
        EXPECT_EQ(r->connections[0].kindA, c.backward);
        EXPECT_EQ(r->connections[0].linkFlags, c.version >= 24 ? kAIRouteLinkJoins : 0);
        EXPECT_FLOAT_EQ(r->nodes[1].bottom, c.bottom);
        EXPECT_EQ(r->nodes[0].exitIndex, c.exitIndex);
        EXPECT_EQ(r->branchCount, c.layers);
        EXPECT_EQ(r->nodes[0].branchMask, c.useMask);
        EXPECT_EQ(r->exitCount, c.version >= 19 ? 1 : 0);
        EXPECT_EQ(set->groupCount, c.version >= 19 ? 1 : 0);
        // The last node of the second route lies behind nearly all the fields whose width varies,
        // so a field read at the wrong size earlier on would spoil this name.
        EXPECT_STREQ(set->routes[1]->nodes[2].name, "Corner");
    }
}

TEST_F(RouteLoadTest, SwappedValuesAreReadBack) {
    routekit::Section s = RouteLoadTestTriangle(23);
    s.swapped = true;
    AIRouteSet* set = Load(s);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(left, 0);
    const AIPath* r = set->routes[0];
    // The expected numbers change when their bytes are reversed, 0x4000 to 0x0040 and 0x1234 to
    // 0x3412, so a value left unswapped cannot pass.
    EXPECT_EQ(r->connections[0].direction, 0x4000);
    EXPECT_EQ(r->nodes[0].value, 0x1234);
    EXPECT_EQ(r->nodes[1].position.x, 5.0f);
    EXPECT_EQ(r->exits[0].junction, 5);
}

TEST_F(RouteLoadTest, TheNextHopTableIsKeptOnlyInPlanningModeOne) {
    AIThread_SetMode(2);
    EXPECT_EQ(AIRoute_PlanningMode(), 2);
    AIRouteSet* set = Load(RouteLoadTestTriangle(23));
    ASSERT_NE(set, nullptr);
    // The table is still in the bytes and has to be stepped over, or the layers behind it would be
    // read from the wrong place.
    EXPECT_EQ(set->routes[0]->nextHop, nullptr);
    EXPECT_EQ(set->routes[0]->branches[0].nameLength, 4);  // the reading went on in step
    EXPECT_EQ(left, 0);
    // Mode 0 is not reported as such: the planning mode then reads as 1, the mode that keeps the
    // table.
    AIThread_SetMode(0);
    EXPECT_EQ(AIRoute_PlanningMode(), 1);
}

TEST_F(RouteLoadTest, LinkKindNamesSetTheLayerMasks) {
    struct Case {
        bool hook;
        std::vector<std::string> names;
        uint64_t a, b;
    };
    // The two masks treat an unknown kind differently. Mask A opens to all bits, while mask B
    // keeps the known bits and adds bit 63: Jump with Fly gives all ones in A, and bits 3 and 63
    // in B. With no names at all both stay 0.
    const uint64_t all = ~uint64_t(0), top = uint64_t(1) << 63;
    const Case cases[] = {
        {true, {"Jump", "Swim"}, (1ull << 3) | (1ull << 40), (1ull << 3) | (1ull << 40)},
        {true, {"Jump", "Fly"}, all, (1ull << 3) | top},  // unknown: every kind
        {false, {"Jump"}, all, top},                      // no hook: unknown
        {true, {}, 0, 0},
    };
    for (const Case& c : cases) {
        AIHost_SetLinkFlagBit(c.hook ? RouteLoadTestBit : nullptr);
        routekit::Section s = RouteLoadTestTriangle(23);
        s.routes[0].layers[0].kindNames = c.names;
        // A layer without a name still carries its kind names.
        s.routes[1].layers[0] = routekit::Layer{};
        s.routes[1].layers[0].kindNames = c.names;
        AIRouteSet* set = Load(s);
        ASSERT_NE(set, nullptr);
        // Route 0 has the full layer and route 1 the bare one, and both must end with the same
        // masks.
        for (int32_t i = 0; i < 2; ++i) {
            const AIPathBranch& layer = set->routes[i]->branches[0];
            EXPECT_EQ(layer.kindMaskA, c.a);
            EXPECT_EQ(layer.kindMaskB, c.b);
        }
        EXPECT_EQ(set->routes[1]->branches[0].nodeMap, nullptr);
    }
}

TEST_F(RouteLoadTest, AZeroWordMeansNoRoutes) {
    routekit::Section s;
    s.empty = true;
    // Null is also the answer to a bad section, so the empty warning text is what marks this as a
    // valid section without routes.
    EXPECT_EQ(Load(s), nullptr);
    EXPECT_EQ(left, 0);
    EXPECT_TRUE(g_routeLoadWarning.empty());
}

// Counts and indices that do not fit give no routes, with a warning.
TEST_F(RouteLoadTest, CountsAndIndicesOutsideTheSectionGiveNoRoutes) {
    using Edit = void (*)(routekit::Section&);
    struct Case {
        const char* what;
        Edit edit;
    };
    // Each edit breaks one value in an otherwise good section. With three nodes and three links, 3
    // is the first index out of range; with two routes it is 2, and with one group a count of 2 is
    // already too many.
    const Case cases[] = {
        {"negative link count", [](routekit::Section& s) { s.routes[0].linkCount = -2; }},
        {"link count past the links", [](routekit::Section& s) { s.routes[0].linkCount = 4; }},
        {"link end past the nodes", [](routekit::Section& s) { s.routes[0].links[2].end = 3; }},
        {"node link past the links",
         [](routekit::Section& s) { s.routes[0].nodes[1].links[1] = 3; }},
        {"negative node link", [](routekit::Section& s) { s.routes[0].nodes[1].links[0] = -1; }},
        {"next hop past the node's links", [](routekit::Section& s) { s.routes[0].hops[1] = 3; }},
        {"layer node past the nodes",
         [](routekit::Section& s) { s.routes[0].layers[0].nodes[1] = 3; }},
        {"layer entry past the nodes",
         [](routekit::Section& s) { s.routes[0].layers[0].extra[0] = 9; }},
        {"layer lists shorter than stated",
         [](routekit::Section& s) { s.routes[1].layers[0].a = 200; }},
        {"extra entry past the nodes",
         [](routekit::Section& s) { s.routes[0].extras[0].first = 3; }},
        {"negative group count", [](routekit::Section& s) { s.groupCount = -2; }},
        {"group count past the groups", [](routekit::Section& s) { s.groupCount = 2; }},
        {"group route past the routes", [](routekit::Section& s) { s.groups[0][0] = 2; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Warnings accumulate, so without this the text from the first case would satisfy the
        // check in all the later ones.
        g_routeLoadWarning.clear();
        // A new section for each case keeps the edits from adding up.
        routekit::Section s = RouteLoadTestTriangle(23);
        c.edit(s);
        // One bad value refuses the whole set, even when the other route is intact.
        EXPECT_EQ(Load(s), nullptr);
        EXPECT_NE(g_routeLoadWarning.find("no routes"), std::string::npos);
    }
}

// A node name longer than the section, and every cut of a good section.
TEST_F(RouteLoadTest, ASectionCutShortGivesNoRoutes) {
    routekit::Section s = RouteLoadTestTriangle(23);
    const Bytes good = routekit::Write(s);
    // The offset worked out below holds for version 23 only, since version 24 puts a further byte
    // after each link. It comes to 90, where the length of the first node's name is stored.
    Bytes longName = good;
    // Route 0: word, name, two counts, link count, three links of 22 bytes.
    const size_t nameAt = 4 + 16 + 2 + 2 + 3 * 22;
    // The length is positive, so a test for negative values does not catch it, and adding 16 or
    // more to it overflows 32 bits. A bounds check has to compare it with the bytes that remain.
    const int32_t huge = 0x7FFFFFF0;
    // Offset 90 is not a multiple of four, so the value is copied bytewise and not stored through
    // an int32 pointer.
    std::memcpy(&longName[nameAt], &huge, 4);
    EXPECT_EQ(routekit::Load(23, longName, heap, 1 << 16), nullptr);
    // Starts with no bytes at all and stops one short of the full size, because the complete
    // section would load.
    for (size_t n = 0; n < good.size(); ++n) {
        SCOPED_TRACE(n);
        // The cut is a vector of its own, so reading past its end does not land in the rest of the
        // good section.
        const Bytes cut(good.begin(), good.begin() + std::ptrdiff_t(n));
        EXPECT_EQ(routekit::Load(23, cut, heap, 1 << 16), nullptr);
    }
}

// However little heap there is, the reader ends after the section and the
// routes it hands back are whole.
TEST_F(RouteLoadTest, AShortHeapLeavesRoutesOut) {
    QoSetWarningsOff(1);
    const routekit::Section s = RouteLoadTestTriangle(23);
    int32_t whole = 0;
    // Rises in steps of 16 bytes, so that the heap runs out at many different points of the load.
    // Small rooms may give no set at all, and larger ones a set in which a route is null.
    for (int64_t room = 0; room <= 8192; room += 16) {
        SCOPED_TRACE(room);
        AIRouteSet* set = Load(s, room);
        EXPECT_EQ(left, 0);
        if (!set)
            continue;
        ASSERT_EQ(set->count, 2);
        for (int32_t i = 0; i < 2; ++i)
            if (const AIPath* r = set->routes[i]) {
                ASSERT_NE(r->nodes, nullptr);
                ASSERT_NE(r->connections, nullptr);
                EXPECT_EQ(r->nodes[0].connectionCount, 3);
                EXPECT_STREQ(r->nodes[2].name, "Corner");
            }
        // Counts the rooms in which both routes fitted. Without the check after the loop, a reader
        // that returned null every time would pass.
        whole += set->routes[0] && set->routes[1];
    }
    EXPECT_GT(whole, 0);
}
