/*
 * Tests the geometry of ground shapes: whether a point lies on a segment, whether two vertices can
 * be joined inside a shape, and how lists of shapes are copied, rebuilt and split by a segment. A
 * shape is a list of pointers to points, so ShapeOutline owns the points and vertices are told
 * apart by address, not by coordinates. The polygon functions reach vertices through one shared
 * set of callbacks, which the diagonal test installs first and which chaining and splitting
 * install themselves. The list tests finish by emptying their shapes and checking that the
 * navigation pool has everything back.
 */
#include "dovidaz/ai/ConvexShapes.h"

#include "dovidaz/ai/PolyEars.h"
#include "dovidaz/ai/tests/navkit.h"

#include <vector>

namespace {

// Points on the ground (x, z) and a shape over them.
struct ShapeOutline {
    // The shape stores the address of each vector element, so all points go in before the first
    // address is taken. Growing the vector later could move the points and leave the shape with
    // dangling pointers.
    explicit ShapeOutline(std::initializer_list<std::pair<float, float>> xz) {
        points.reserve(xz.size());
        for (const auto& p : xz)
            points.push_back(GraphPoint(p.first, 0.0f, p.second));
        for (VuVec& p : points)
            shape.AddTail(&p);
    }
    std::vector<VuVec> points;
    ConvexShape shape;
};

// Collects the point addresses in list order. Comparing two results asks whether two shapes share
// the very same points; equal coordinates at other addresses do not match.
std::vector<const VuVec*> ShapePoints(const ConvexShape& shape) {
    std::vector<const VuVec*> out;
    for (auto* l = shape.Head(); l; l = ConvexShape::NodeOf(l->next))
        out.push_back(l->value);
    return out;
}

using ConvexShapesTest = GraphTest;

// A point counts as on the segment when the triangle it forms with the ends has an area strictly
// below the tolerance, and it also lies between the ends on the axis where they differ most. For
// (5,0,0) against x from 0 to 4 the area is 0, but 5 is out of range, so the answer is no.
TEST_F(ConvexShapesTest, PointOnSegmentByAreaAndLargestAxis) {
    // 2 to the power -23, the gap between 1.0f and the next larger float.
    const float eps = 1.0f / 8388608.0f;
    const VuVec a = GraphPoint(0, 0, 0), b = GraphPoint(4, 0, 0);
    const VuVec same = GraphPoint(1, 1, 1);
    const struct {
        const char* what;
        VuVec a, b, c;
        float tolerance;
        bool on;
    } cases[] = {
        {"the start", a, b, a, eps, true},
        {"the end", a, b, b, eps, true},
        {"the start, tolerance 0", a, b, a, 0.0f, false},
        {"the end, tolerance below 0", a, b, b, -1.0f, false},
        {"inside", a, b, GraphPoint(3, 0, 0), eps, true},
        {"on the line beyond the end", a, b, GraphPoint(5, 0, 0), eps, false},
        {"on the line before the start", a, b, GraphPoint(-1, 0, 0), eps, false},
        {"off the line", a, b, GraphPoint(2, 0, 0.5f), eps, false},
        // Area of (0,0,0) (4,0,0) (2,0,0.5) is exactly 1.
        {"area equal to the tolerance", a, b, GraphPoint(2, 0, 0.5f), 1.0f, false},
        {"area below the tolerance", a, b, GraphPoint(2, 0, 0.5f), 1.01f, true},
        // Coinciding ends: the axis is y, so only points at a.y count.
        {"coinciding ends, same height", same, same, GraphPoint(7, 1, -3), eps, true},
        {"coinciding ends, other height", same, same, GraphPoint(1, 2, 1), eps, false},
        // Ties of the differences: y before z before x.
        {"x and z tied: z decides", GraphPoint(0, 0, 0), GraphPoint(1, 0, 1),
         GraphPoint(2, 0, 0.5f), 10.0f, true},
        {"x and y tied: y decides", GraphPoint(0, 0, 0), GraphPoint(1, 1, 0),
         GraphPoint(2, 0.5f, 0), 10.0f, true},
        {"x largest decides", GraphPoint(0, 0, 0), GraphPoint(2, 1, 0), GraphPoint(2.5f, 0.5f, 0),
         10.0f, false},
    };
    // The tie cases use tolerance 10 so that the area never rejects and the axis alone decides.
    // With ends (0,0,0) and (1,0,1), the point (2,0,0.5) passes on z, as 0.5 is within 0 to 1, but
    // would fail on x.
    for (const auto& c : cases)
        EXPECT_EQ(AIGeom_PointOnSegment(c.a, c.b, c.c, c.tolerance), c.on) << c.what;
}

// A null vertex starts the walk at the first point, or at the last when going backwards. Stepping
// off either end gives null unless wrapping is asked for.
TEST_F(ConvexShapesTest, ShapeVerticesWalkByPointAddress) {
    ShapeOutline o({{0, 0}, {0, 1}, {1, 1}});
    const VuVec* p0 = &o.points[0];
    const VuVec* p2 = &o.points[2];
    const VuVec stranger = o.points[1];  // equal point, other address
    ConvexShape empty;
    const struct {
        const char* what;
        const void* got;
        const void* want;
    } cases[] = {
        {"next of none", ShapeVertices_Next(&o.shape, nullptr, false), p0},
        {"next", ShapeVertices_Next(&o.shape, p0, false), &o.points[1]},
        {"next past the last, no wrap", ShapeVertices_Next(&o.shape, p2, false), nullptr},
        {"next past the last, wrap", ShapeVertices_Next(&o.shape, p2, true), p0},
        {"previous of none", ShapeVertices_Prev(&o.shape, nullptr, false), p2},
        {"previous before the first, no wrap", ShapeVertices_Prev(&o.shape, p0, false), nullptr},
        {"previous before the first, wrap", ShapeVertices_Prev(&o.shape, p0, true), p2},
        {"a vertex the shape does not hold", ShapeVertices_Next(&o.shape, &stranger, true),
         nullptr},
        {"first of an empty shape", ShapeVertices_Next(&empty, nullptr, true), nullptr},
        {"position", ShapeVertices_Position(&o.shape, p2), p2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.want) << c.what;
    EXPECT_EQ(ShapeVertices_Count(&o.shape), 3);
}

TEST_F(ConvexShapesTest, IsDiagonalThroughTheShapeVertices) {
    // The callbacks are global and may be left over from another test, so they must be set before
    // the first diagonal query walks a ConvexShape.
    Poly_SetCallbacks(&ShapeVertices);
    // An L: (1,1) is its reflex corner.
    ShapeOutline l({{0, 0}, {0, 2}, {2, 2}, {2, 1}, {1, 1}, {1, 0}});
    // Hands out addresses within the outline, since a copied point would not be recognised as a
    // vertex.
    const auto at = [&](int32_t i) { return &l.points[size_t(i)]; };
    const struct {
        int32_t a, b;
        bool diagonal;
    } cases[] = {
        {0, 4, true},  {1, 4, true},  {2, 4, true},
        {1, 3, true},  {0, 2, false},  // through the reflex vertex
        {0, 3, false},                 // grazes the side 4-5
        {3, 5, false},                 // outside
        {2, 5, false},                 // crosses the side 3-4
    };
    for (const auto& c : cases)
        EXPECT_EQ(AIGeom_IsDiagonal(&l.shape, at(c.a), at(c.b)), c.diagonal) << c.a << "-" << c.b;
    ShapeOutline triangle({{0, 0}, {0, 1}, {1, 1}});
    // With three vertices the answer is yes even for a vertex paired with itself; with two it is
    // no, even for the two distinct ends.
    EXPECT_TRUE(AIGeom_IsDiagonal(&triangle.shape, &triangle.points[0], &triangle.points[0]));
    ShapeOutline pair({{0, 0}, {0, 1}});
    EXPECT_FALSE(AIGeom_IsDiagonal(&pair.shape, &pair.points[0], &pair.points[1]));
}

TEST_F(ConvexShapesTest, ListCopiesAreDeepAndClearReturnsEveryNode) {
    ShapeOutline a({{0, 0}, {0, 1}, {1, 1}}), b({{2, 0}, {2, 1}, {3, 1}, {3, 0}});
    {
        ConvexShapeList list;
        // A null position appends at the tail, which is why the copy below finds the points of a
        // at its head.
        ASSERT_NE(ConvexShapeList_InsertCopy(&list, a.shape, nullptr), nullptr);
        ConvexShapeNode* second = ConvexShapeList_InsertCopy(&list, b.shape, nullptr);
        ASSERT_NE(second, nullptr);
        // After the head: between the two.
        ConvexShapeNode* middle = ConvexShapeList_InsertCopy(&list, b.shape, list.Head());
        ASSERT_EQ(list.Count(), 3);
        EXPECT_EQ(list.Head()->Next(), middle);
        {
            // The copy gets list nodes of its own, yet its shapes point at the same points as the
            // source, so the outlines must outlive both lists.
            ConvexShapeList copy(list);
            ASSERT_EQ(copy.Count(), 3);
            EXPECT_NE(copy.Head(), list.Head());
            EXPECT_EQ(ShapePoints(copy.Head()->shape), ShapePoints(a.shape));
            EXPECT_EQ(ShapePoints(copy.Tail()->shape), ShapePoints(b.shape));
            // Copies after a node stand in the source's order after it.
            ConvexShapeNode* first = ConvexShapeList_InsertCopies(&copy, list, copy.Head());
            // Three shapes plus three copies. The returned node is the first one inserted, with
            // the 3 points of a, followed by a copy of b with 4.
            ASSERT_EQ(copy.Count(), 6);
            EXPECT_EQ(copy.Head()->Next(), first);
            EXPECT_EQ(first->shape.GetCount(), 3);
            EXPECT_EQ(first->Next()->shape.GetCount(), 4);
            // Copying a list into itself is refused with null.
            EXPECT_EQ(ConvexShapeList_InsertCopies(&copy, copy, nullptr), nullptr);
        }
        ConvexShapeList_Clear(&list);
        EXPECT_EQ(list.head, nullptr);
        EXPECT_EQ(list.tail, nullptr);
        EXPECT_EQ(list.count, 0);
    }
    // The outlines outlive the pool check, so their shapes are emptied by hand first; the lists
    // are already gone with the inner block.
    a.shape.Clear();
    b.shape.Clear();
    EXPECT_TRUE(pools.nav.AllReturned());
}

TEST_F(ConvexShapesTest, ApplyChainLeavesOneEmptyShapePerShape) {
    ShapeOutline a({{0, 0}, {0, 1}, {1, 1}});
    ConvexChain chain;
    {
        ConvexShapeList list;
        // Installs different callbacks on purpose, so the check below proves that the call
        // switches to ShapeVertices even when the list is empty.
        Poly_SetCallbacks(&PolyCallbacks_NodeVertices);
        ConvexShapeList_ApplyChain(&list, chain, 0);
        EXPECT_EQ(list.Count(), 0);
        EXPECT_EQ(Poly_GetCallbacks(), &ShapeVertices);
        for (int32_t i = 0; i < 3; ++i)
            ConvexShapeList_InsertCopy(&list, a.shape, nullptr);
        // The chain has no entries, so each of the three shapes is replaced by one that holds no
        // points, and the count stays 3.
        ConvexShapeList_ApplyChain(&list, chain, 7);
        ASSERT_EQ(list.Count(), 3);
        for (ConvexShapeNode* n = list.Head(); n; n = n->Next())
            EXPECT_EQ(n->shape.GetCount(), 0);
    }
    a.shape.Clear();
    EXPECT_TRUE(pools.nav.AllReturned());
}

TEST_F(ConvexShapesTest, SplitBySegmentCutsAcrossAndKeepsTheRest) {
    // Two unit squares apart on x; the segment x = 0.5 runs through the
    // first along z, and misses the second.
    ShapeOutline cut({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    ShapeOutline away({{3, 0}, {3, 1}, {4, 1}, {4, 0}});
    // ConvexSegment takes the addresses of its ends, so they are named locals that last through
    // the calls.
    const VuVec start = GraphPoint(0.5f, 0, -1), end = GraphPoint(0.5f, 0, 2);
    const VuVec stale = GraphPoint(9, 9, 9);
    {
        ConvexShapeList list;
        ConvexShapeList_InsertCopy(&list, cut.shape, nullptr);
        ConvexShapeList_InsertCopy(&list, away.shape, nullptr);
        CSListHeader<ConvexCrossing> crossings;
        ConvexShapePtrList front, back, uncut;
        // Only what this call puts there stays in the piece lists.
        front.AddTail(nullptr);
        uncut.AddTail(nullptr);
        Poly_SetCallbacks(&PolyCallbacks_NodeVertices);
        ConvexShapeList_SplitBySegment(&list, ConvexSegment{&start, &end}, &crossings, &front,
                                       &back, &uncut);
        EXPECT_EQ(Poly_GetCallbacks(), &ShapeVertices);
        // The cut square gives way to its two halves while the other stays, so 2 shapes become 3.
        // The line x = 0.5 meets the sides z = 0 and z = 1, hence two crossings.
        ASSERT_EQ(list.Count(), 3);
        ASSERT_EQ(crossings.Count(), 2);
        for (ConvexCrossing* c = crossings.Head(); c; c = c->Next())
            EXPECT_FLOAT_EQ(c->point.x, 0.5f);
        ASSERT_EQ(front.GetCount(), 1);
        ASSERT_EQ(back.GetCount(), 1);
        ASSERT_EQ(uncut.GetCount(), 1);
        // The normal (d.z, 0, -d.x) = (3, 0, 0): the x > 0.5 half is in front.
        for (auto* v : ShapePoints(*front.Head()->value))
            EXPECT_GE(v->x, 0.5f);
        for (auto* v : ShapePoints(*back.Head()->value))
            EXPECT_LE(v->x, 0.5f);
        // Each half keeps two corners of the square and gains the two crossing points.
        EXPECT_EQ(front.Head()->value->GetCount(), 4);
        EXPECT_EQ(back.Head()->value->GetCount(), 4);
        EXPECT_EQ(ShapePoints(*uncut.Head()->value), ShapePoints(away.shape));
        // The piece lists point at shapes inside the main list rather than at copies, so they are
        // only usable while that list lives.
        EXPECT_EQ(uncut.Head()->value, &list.Tail()->shape);

        // Null piece lists are skipped; an empty list stays empty.
        ConvexShapeList none;
        ConvexShapeList_SplitBySegment(&none, ConvexSegment{&start, &stale}, &crossings, nullptr,
                                       nullptr, nullptr);
        EXPECT_EQ(none.Count(), 0);
        // Clearing a piece list drops its links and leaves the shapes to the main list, whereas
        // the crossings are nodes that have to be deleted.
        front.Clear();
        back.Clear();
        uncut.Clear();
        crossings.DeleteAll();
    }
    cut.shape.Clear();
    away.shape.Clear();
    EXPECT_TRUE(pools.nav.AllReturned());
}

// With the normal (3,0,0), the corners at x = 0 give -3 and those at x = 1 give 0. None is
// positive, so the square is reported uncut, with no crossings and no sliver of zero width.
TEST_F(ConvexShapesTest, TouchingOnlyAtOneSideDoesNotCut) {
    // The segment runs along the square's side x = 1: no vertex strictly on
    // its far side.
    ShapeOutline square({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    const VuVec start = GraphPoint(1, 0, -1), end = GraphPoint(1, 0, 2);
    {
        ConvexShapeList list;
        ConvexShapeList_InsertCopy(&list, square.shape, nullptr);
        CSListHeader<ConvexCrossing> crossings;
        ConvexShapePtrList uncut;
        ConvexShapeList_SplitBySegment(&list, ConvexSegment{&start, &end}, &crossings, nullptr,
                                       nullptr, &uncut);
        EXPECT_EQ(list.Count(), 1);
        EXPECT_EQ(crossings.Count(), 0);
        EXPECT_EQ(uncut.GetCount(), 1);
        uncut.Clear();
    }
    square.shape.Clear();
    EXPECT_TRUE(pools.nav.AllReturned());
}

}  // namespace
