#include "dovidaz/ai/ConvexGraph.h"

#include "dovidaz/Memory/tests/arena_pool.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The AI navigation pool over an arena of its own.
struct ConvexGraphTest : ::testing::Test {
    void SetUp() override { g_aiNavPool = &nav.pool; }
    void TearDown() override { ConvexGraphResetForTests(); }

    TestArenaPool nav{"AI navigation"};
};

std::vector<const ConvexEdge*> ConvexGraphEdges(const ConvexNode& node) {
    std::vector<const ConvexEdge*> edges;
    for (const ConvexEdge* e = node.edges.Head(); e; e = e->Next())
        edges.push_back(e);
    return edges;
}

TEST_F(ConvexGraphTest, NewEdgesOfEachKind) {
    ConvexNode node;
    ConvexEdge* edge = new ConvexEdge(&node);
    ConvexLink* link = new ConvexLink(&node);
    ConvexDynamicLink* dynamic = new ConvexDynamicLink(&node);
    ASSERT_TRUE(edge && link && dynamic);
    const struct {
        const ConvexEdge* edge;
        int32_t kind;
        uint32_t attributes;
    } cases[] = {{edge, 0, 0}, {link, 1, 0x10000000}, {dynamic, 2, 0x10000000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(c.edge->kind, c.kind);
        EXPECT_EQ(c.edge->attributes, c.attributes);
        EXPECT_EQ(c.edge->flags, 0u);  // links stay open to every creature
        EXPECT_EQ(c.edge->number, -1);
        EXPECT_EQ(c.edge->minExtent, 100.0f);
        EXPECT_EQ(c.edge->maxExtent, 100.0f);
        EXPECT_EQ(c.edge->owner, &node);
        EXPECT_EQ(c.edge->minPoint.w, 1.0f);
    }
    EXPECT_EQ(dynamic->rootIsDynamic, 1);
    EXPECT_EQ(ConvexGraphEdges(node), (std::vector<const ConvexEdge*>{edge, link, dynamic}));

    // Moving an edge takes it out of its old owner's list.
    ConvexNode other;
    link->SetOwner(&other);
    EXPECT_EQ(ConvexGraphEdges(node), (std::vector<const ConvexEdge*>{edge, dynamic}));
    EXPECT_EQ(ConvexGraphEdges(other), (std::vector<const ConvexEdge*>{link}));
    delete edge;  // leaves the list
    EXPECT_EQ(ConvexGraphEdges(node), (std::vector<const ConvexEdge*>{dynamic}));

    // Detaching and attaching keep the owner in step; detaching an edge the
    // node does not hold changes nothing.
    node.DetachEdge(link);
    EXPECT_EQ(link->owner, &other);
    other.DetachEdge(link);
    EXPECT_EQ(link->owner, nullptr);
    EXPECT_EQ(other.edges.GetCount(), 0);
    node.AttachEdge(link);
    EXPECT_EQ(link->owner, &node);
    other.AttachEdge(dynamic);
    EXPECT_EQ(ConvexGraphEdges(node), (std::vector<const ConvexEdge*>{link}));
    EXPECT_EQ(ConvexGraphEdges(other), (std::vector<const ConvexEdge*>{dynamic}));
    delete link;
    EXPECT_EQ(node.edges.GetCount(), 0);
    EXPECT_EQ(ConvexGraphEdges(other), (std::vector<const ConvexEdge*>{dynamic}));
}

TEST_F(ConvexGraphTest, EdgesComeFromThePoolWithTheirExactSize) {
    {
        ConvexNode node;
        ConvexEdge* dynamic = new ConvexDynamicLink(&node);  // deleted as an edge
        ASSERT_NE(dynamic, nullptr);
        EXPECT_EQ(nav.cursor - nav.start, (sizeof(ConvexDynamicLink) + 3) & ~size_t(3));
        delete dynamic;
        EXPECT_TRUE(nav.AllReturned());
        EXPECT_EQ(node.edges.GetCount(), 0);
        new ConvexEdge(&node);
        new ConvexLink(&node);
    }  // the node deletes its edges
    EXPECT_TRUE(nav.AllReturned());

    g_aiNavPool = nullptr;
    EXPECT_EQ(new ConvexLink(nullptr), nullptr);
}

// Q runs along x from (0, 0, 0) to (2, 0, 0) with walls right at its ends;
// E crosses beyond Q's Max end.
struct ConvexGraphCorner {
    explicit ConvexGraphCorner(float extent) : q(nullptr), e(nullptr) {
        q.minPoint.Set(0, 0, 0, 1);
        q.maxPoint.Set(2, 0, 0, 1);
        e.minPoint.Set(3, 5, -1, 1);  // heights do not count
        e.maxPoint.Set(3, 0, 1, 1);
        q.minExtent = q.maxExtent = e.minExtent = e.maxExtent = extent;
    }
    ConvexEdge q;
    ConvexEdge e;
};

TEST_F(ConvexGraphTest, PlainEdgesTurnWhereTheCreatureFits) {
    ConvexGraphCorner corner(0.0f);
    EXPECT_FALSE(corner.e.CanTurn(0, 1.0f, &corner.q));  // the corner at (2, 0) is in the way
    EXPECT_TRUE(corner.e.CanTurn(0, 0.2f, &corner.q));
    EXPECT_TRUE(corner.e.CanTurn(0, 0.0f, &corner.q));
    EXPECT_TRUE(corner.e.CanTurn(0, 1.0f, nullptr));
    ConvexGraphCorner open(100.0f);
    EXPECT_TRUE(open.e.CanTurn(0, 199.0f, &open.q));  // below every extent

    // Zero-length edges give no division by zero.
    corner.q.maxPoint = corner.q.minPoint;
    corner.e.maxPoint = corner.e.minPoint;
    EXPECT_FALSE(corner.e.CanTurn(0, 1.0f, &corner.q));

    corner.q.kind = kConvexEdgeLink;  // from a link any turn goes
    EXPECT_TRUE(corner.e.CanTurn(0, 1.0f, &corner.q));
}

TEST_F(ConvexGraphTest, LinksNeverBlockATurn) {
    ConvexGraphCorner corner(0.0f);
    ConvexLink link(nullptr);
    ConvexDynamicLink dynamic(nullptr);
    for (ConvexEdge* l : {static_cast<ConvexEdge*>(&link), static_cast<ConvexEdge*>(&dynamic)}) {
        l->minPoint = corner.e.minPoint;
        l->maxPoint = corner.e.maxPoint;
        l->minExtent = l->maxExtent = 0.0f;  // no clearance at all
        for (float width : {0.0f, 1.0f, 1000.0f}) {
            EXPECT_TRUE(l->CanTurn(0, width, &corner.q)) << width;
            EXPECT_TRUE(l->CanTurn(0xFFFFFFFFu, width, nullptr));
        }
    }
}

}  // namespace
