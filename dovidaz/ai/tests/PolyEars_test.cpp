/*
 * Feeds small hand-computed shapes to the polygon, terrain and segment routines and compares
 * results, return codes and list contents with known answers. Most tests build a PolyEarsOutline,
 * whose ring of pointers goes to Poly_ calls as an opaque outline; the current callbacks tell
 * those calls how to read it. That setting and the plane handedness are state outside the test
 * objects, so the fixture selects the point-list callbacks before each test, and a test that
 * changes the handedness puts it back. Terrain tests instead build a PolyEarsTerrain, where a grid
 * and a tile map share one set of tiles. Most cases sit in tables whose text labels the failing
 * row.
 */
#include "dovidaz/ai/PolyEars.h"

#include "dovidaz/ai/Outlines.h"
#include "dovidaz/ai/PolyPlane.h"
#include "physics/collision/tilemapgeom.h"

#include <cmath>
#include "dovidaz/ai/tests/navkit.h"

#include <memory>
#include <vector>

namespace {

// Points on the ground (x, z) and a point-list ring over them; the outlines
// below are wound with their inside on the positive side in the up plane.
struct PolyEarsOutline {
    // All points are stored before the first address is taken. Linking inside the first loop would
    // leave earlier ring entries dangling whenever push_back moved the vector's storage.
    explicit PolyEarsOutline(std::initializer_list<std::pair<float, float>> xz) {
        for (const auto& p : xz)
            points.push_back(GraphPoint(p.first, 0.0f, p.second));
        for (VuVec& p : points)
            ring.AddTail(&p);
    }
    // Owns the points that the ring refers to, so it must not grow or shrink once the constructor
    // has run.
    std::vector<VuVec> points;
    CMList<VuVec*> ring;
};

// Selects the callbacks that read an outline as a list of VuVec pointers. Because SetUp runs
// before each test, a test may switch to other callbacks and leave them set.
struct PolyEarsTest : GraphTest {
    void SetUp() override {
        GraphTest::SetUp();
        Poly_SetCallbacks(&PolyCallbacks_PointList);
    }
};

// Counts i links on from the head. There is no end check, so i must be below the ring's count;
// callers read the value of the returned node straight away.
CMList<VuVec*>::Node* PolyEarsAt(const CMList<VuVec*>& ring, int32_t i) {
    auto* l = ring.Head();
    while (i-- > 0)
        l = CMList<VuVec*>::NodeOf(l->next);
    return l;
}

// Compares each component with a tolerance of 1e-5, so rounding passes but a swapped axis or a
// wrong end of a segment does not.
void PolyEarsExpectAt(const QoVec& v, float x, float y, float z, const char* what) {
    EXPECT_NEAR(v.x, x, 1e-5f) << what;
    EXPECT_NEAR(v.y, y, 1e-5f) << what;
    EXPECT_NEAR(v.z, z, 1e-5f) << what;
}

// Halves the side value, which is twice the signed area in the up plane. For (0,0), (0,1), (1,0)
// it gives +0.5, and swapping two corners gives -0.5, so the sign shows the winding.
float PolyEarsTriangleArea(const VuVec& a, const VuVec& b, const VuVec& c) {
    return 0.5f * PolyPlane_Side(a, b, c);
}

// Three checks together pin the result down: the number of triangles, a positive area for each
// one, and a sum equal to the outline's area. A triangle wound the wrong way fails the second
// check, a missing or surplus piece the first or third.
TEST_F(PolyEarsTest, TriangulateCoversTheOutlineWithItsOwnPoints) {
    const struct {
        const char* what;
        // Held by pointer so that no outline is copied into the table; a copied ring could still
        // point at the points of its source. Each one is deleted at the end of its pass.
        PolyEarsOutline* outline;
        float area;
    } cases[] = {
        {"L shape", new PolyEarsOutline({{0, 0}, {0, 2}, {2, 2}, {2, 1}, {1, 1}, {1, 0}}), 3.0f},
        {"square", new PolyEarsOutline({{0, 0}, {0, 1}, {1, 1}, {1, 0}}), 1.0f},
        {"hexagon", new PolyEarsOutline({{0, 1}, {1, 2}, {2, 2}, {3, 1}, {2, 0}, {1, 0}}), 4.0f},
        {"triangle", new PolyEarsOutline({{0, 0}, {0, 1}, {1, 0}}), 0.5f},
        {"square with side midpoints",
         new PolyEarsOutline({{0, 0}, {0, 1}, {0, 2}, {1, 2}, {2, 2}, {2, 1}, {2, 0}, {1, 0}}),
         4.0f},
        {"U shape",
         new PolyEarsOutline({{0, 0}, {0, 3}, {3, 3}, {3, 0}, {2, 0}, {2, 2}, {1, 2}, {1, 0}}),
         7.0f},
    };
    for (const auto& c : cases) {
        CMList<const VuVec*> triangles;
        const int32_t n = int32_t(c.outline->points.size());
        ASSERT_TRUE(Poly_Triangulate(&c.outline->ring, &triangles)) << c.what;
        // A simple outline of n points splits into n - 2 triangles, listed as three entries each:
        // the L shape has 6 points, so 4 triangles and 12 entries.
        ASSERT_EQ(triangles.GetCount(), 3 * (n - 2)) << c.what;
        float area = 0.0f;
        // Takes three nodes per pass and tests for the end only between triangles, which relies on
        // the count asserted above being a multiple of three.
        for (auto* l = triangles.Head(); l;) {
            const VuVec* t[3];
            for (auto*& p : t) {
                p = l->value;
                // Checks addresses, not coordinates: the triangles have to refer to the outline's
                // own points, never to copies of them.
                EXPECT_TRUE(p >= c.outline->points.data() && p < c.outline->points.data() + n)
                    << c.what;
                l = CMList<const VuVec*>::NodeOf(l->next);
            }
            const float piece = PolyEarsTriangleArea(*t[0], *t[1], *t[2]);
            // Strictly positive, so the square with side midpoints cannot be cut into flat slivers
            // such as (0,0), (0,1), (0,2), which would still leave the total at 4.
            EXPECT_GT(piece, 0.0f) << c.what;
            area += piece;
        }
        EXPECT_FLOAT_EQ(area, c.area) << c.what;
        // The caller's callbacks and ring are as they were.
        EXPECT_EQ(Poly_GetCallbacks(), &PolyCallbacks_PointList);
        EXPECT_EQ(c.outline->ring.GetCount(), n);
        delete c.outline;
    }
}

// Failure has to leave the caller's list alone, not merely report false. The three outlines fail
// for different reasons: crossing sides, a winding that makes every corner negative, and too few
// points for a triangle.
TEST_F(PolyEarsTest, TriangulateEndsWithoutAnEarAndAppendsNothing) {
    const struct {
        const char* what;
        PolyEarsOutline* outline;
    } cases[] = {
        {"bow tie", new PolyEarsOutline({{0, 0}, {0, 1}, {1, 0}, {1, 1}})},
        {"wound backwards", new PolyEarsOutline({{0, 0}, {1, 0}, {1, 1}, {0, 1}})},
        {"two points", new PolyEarsOutline({{0, 0}, {1, 0}})},
    };
    for (const auto& c : cases) {
        CMList<const VuVec*> triangles;
        // An entry placed beforehand tells "nothing appended" apart from "list emptied": after the
        // failed call it must still be there, and alone.
        const VuVec kept = GraphPoint(9, 9, 9);
        triangles.AddTail(&kept);
        EXPECT_FALSE(Poly_Triangulate(&c.outline->ring, &triangles)) << c.what;
        ASSERT_EQ(triangles.GetCount(), 1) << c.what;
        EXPECT_EQ(triangles.Head()->value, &kept);
        EXPECT_EQ(Poly_GetCallbacks(), &PolyCallbacks_PointList);
        delete c.outline;
    }
}

// Looks first at one corner by itself, then at whole diagonals, which also have to avoid the other
// sides and vertices of the ring.
TEST_F(PolyEarsTest, CornerAndDiagonalTests) {
    // The L shape's vertex 4 at (1, 1) is its one reflex corner.
    PolyEarsOutline l({{0, 0}, {0, 2}, {2, 2}, {2, 1}, {1, 1}, {1, 0}});
    const auto& p = l.points;
    const struct {
        const char* what;
        // References are enough here although some rows pass a fresh GraphPoint: brace
        // initialisation of an aggregate extends such a temporary's life to that of the array.
        // Giving this struct a constructor would end that and leave the references dangling.
        const VuVec &at, &q, &previous, &next;
        bool inside;
    } corners[] = {
        {"convex, inside", p[0], GraphPoint(1, 0, 1), p[5], p[1], true},
        {"convex, outside", p[0], GraphPoint(-1, 0, 1), p[5], p[1], false},
        {"convex, along a side", p[0], GraphPoint(0, 0, 1), p[5], p[1], false},
        {"reflex, inside", p[4], p[1], p[3], p[5], true},
        {"reflex, in the notch", p[4], GraphPoint(2, 0, 0), p[3], p[5], false},
    };
    for (const auto& c : corners)
        EXPECT_EQ(AIGeom_InCone(c.at, c.q, c.previous, c.next), c.inside) << c.what;

    // Indices count along the ring from the head. The pair 1-4 is listed both ways round because
    // the answer must not depend on the order of the ends.
    const struct {
        int32_t a, b;
        bool diagonal;
    } diagonals[] = {
        {1, 4, true},  {4, 1, true}, {2, 4, true},
        {1, 3, true},  {0, 4, true}, {0, 2, false},  // through the reflex vertex
        {0, 3, false},                               // grazes the side 4-5
        {3, 5, false},                               // outside
        {2, 5, false},                               // crosses the side 3-4
    };
    for (const auto& d : diagonals) {
        EXPECT_EQ(AIGeom_IsDiagonal(&l.ring, PolyEarsAt(l.ring, d.a), PolyEarsAt(l.ring, d.b)),
                  d.diagonal)
            << d.a << "-" << d.b;
    }
    // In a triangle the head and tail are neighbours, yet the line between them still counts as a
    // diagonal. With only two points it does not.
    PolyEarsOutline triangle({{0, 0}, {0, 1}, {1, 0}});
    EXPECT_TRUE(AIGeom_IsDiagonal(&triangle.ring, triangle.ring.Head(), triangle.ring.Tail()));
    PolyEarsOutline pair({{0, 0}, {0, 1}});
    EXPECT_FALSE(AIGeom_IsDiagonal(&pair.ring, pair.ring.Head(), pair.ring.Tail()));
}

TEST_F(PolyEarsTest, TriangleQualityOfShapes) {
    // Doubled area over √3/4 · L²: 2 for an equilateral triangle.
    const float h = std::sqrt(3.0f) * 0.5f;
    // An equilateral triangle of side 1 has a doubled area of √3/2, and dividing by √3/4 gives 2.
    // The next check swaps two corners, so the same shape scores -2.
    EXPECT_NEAR(
        Poly_TriangleQuality(GraphPoint(0, 0, 0), GraphPoint(0, 0, 1), GraphPoint(h, 0, 0.5f)),
        2.0f, 1e-5f);
    EXPECT_NEAR(
        Poly_TriangleQuality(GraphPoint(0, 0, 0), GraphPoint(h, 0, 0.5f), GraphPoint(0, 0, 1)),
        -2.0f, 1e-5f);
    // All three points share one place in the up plane, and the first equals the third, so there
    // is no area. The result must be exactly 0, which a NaN from dividing zero by zero would fail.
    EXPECT_EQ(Poly_TriangleQuality(GraphPoint(1, 0, 1), GraphPoint(1, 5, 1), GraphPoint(1, 0, 1)),
              0.0f);
}

TEST_F(PolyEarsTest, InsertPointOnSide) {
    const struct {
        const char* what;
        QoVec point;
        // Ring index of the vertex that the new point follows. The closing side runs from vertex 3
        // back to vertex 0, so a point on it goes in after 3 and ends up last, at index 4.
        int32_t after;  // -1: not inserted
    } cases[] = {
        {"first side", {0, 0, 1}, 0},
        {"second side, any height", {1, 7, 2}, 1},
        {"closing side", {1, 0, 0}, 3},
        {"at a vertex's place", {2, 0, 2}, -1},
        {"too near a vertex", {0, 0, 0.00005f}, -1},
        {"inside", {1, 0, 1}, -1},
        {"on a side's line, beyond it", {0, 0, 3}, -1},
    };
    for (const auto& c : cases) {
        PolyEarsOutline square({{0, 0}, {0, 2}, {2, 2}, {2, 0}});
        VuVec point = VuVec(c.point);
        EXPECT_EQ(Poly_InsertPointOnSide(&square.ring, &point), c.after >= 0) << c.what;
        EXPECT_EQ(square.ring.GetCount(), c.after >= 0 ? 5 : 4) << c.what;
        if (c.after >= 0) {
            // The ring must link the caller's own point, not a copy, so the point has to live as
            // long as the ring is read.
            EXPECT_EQ(PolyEarsAt(square.ring, c.after + 1)->value, &point) << c.what;
        }
    }
    PolyEarsOutline square({{0, 0}, {0, 2}, {2, 2}, {2, 0}});
    // Here the very pointer is already in the ring, unlike the row above that uses a different
    // point at a vertex's coordinates; both are refused.
    EXPECT_FALSE(Poly_InsertPointOnSide(&square.ring, &square.points[1]));  // a vertex already
    EXPECT_EQ(square.ring.GetCount(), 4);
}

// Touching counts as well as crossing: in the fourth row the last vertex (0,1) lies on the side
// from (0,0) to (0,2). Two points also report true, so a false answer implies a real outline.
TEST_F(PolyEarsTest, SelfIntersection) {
    const struct {
        const char* what;
        std::initializer_list<std::pair<float, float>> xz;
        bool crossing;
    } cases[] = {
        {"square", {{0, 0}, {0, 2}, {2, 2}, {2, 0}}, false},
        {"L shape", {{0, 0}, {0, 2}, {2, 2}, {2, 1}, {1, 1}, {1, 0}}, false},
        {"bow tie", {{0, 0}, {0, 1}, {1, 0}, {1, 1}}, true},
        {"vertex on a far side", {{0, 0}, {0, 2}, {1, 2}, {0, 1}}, true},
        {"two points", {{0, 0}, {0, 1}}, true},
    };
    for (const auto& c : cases) {
        PolyEarsOutline outline(c.xz);
        EXPECT_EQ(Poly_IsSelfIntersecting(&outline.ring), c.crossing) << c.what;
    }
}

// The code tells how the segments meet: 'e' for parallel ones even when they lie apart, 'v' for an
// end on the other segment, '1' for a proper crossing, 0 when only the extended lines meet.
TEST_F(PolyEarsTest, SegmentIntersectCodes) {
    // In the up plane; points given as (x, z).
    const float nan = std::nanf("");
    const struct {
        const char* what;
        QoVec a, b, c, d;
        char code;
        // Where the lines meet, q is that crossing and p is the crossing held within a-b. With a-b
        // from z = 0 to 1 and the lines meeting at z = 3, p is at 1 and q at 3. For parallel
        // segments they are simply a and b.
        QoVec p, q;
    } cases[] = {
        {"parallel", {0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {1, 0, 1}, 'e', {0, 0, 0}, {0, 0, 1}},
        {"end on the other", {0, 0, 0}, {0, 0, 2}, {0, 0, 1}, {1, 0, 1}, 'v', {0, 0, 1}, {0, 0, 1}},
        {"crossing", {0, 0, 0}, {0, 0, 2}, {-1, 0, 1}, {1, 0, 1}, '1', {0, 0, 1}, {0, 0, 1}},
        {"lines cross beyond a-b",
         {0, 0, 0},
         {0, 0, 1},
         {-1, 0, 3},
         {1, 0, 3},
         0,
         {0, 0, 1},
         {0, 0, 3}},
        {"lines cross beyond c-d",
         {0, 0, 0},
         {0, 0, 2},
         {1, 0, 1},
         {3, 0, 1},
         0,
         {0, 0, 1},
         {0, 0, 1}},
    };
    for (const auto& c : cases) {
        QoVec p, q;
        EXPECT_EQ(Poly_SegmentIntersect2D(c.a, c.b, c.c, c.d, &p, &q), c.code) << c.what;
        PolyEarsExpectAt(p, c.p.x, c.p.y, c.p.z, c.what);
        PolyEarsExpectAt(q, c.q.x, c.q.y, c.q.z, c.what);
    }
    // A NaN coordinate fails every ordered comparison, so it gets its own code instead of falling
    // into one of the ordinary cases.
    QoVec p, q;
    EXPECT_EQ(Poly_SegmentIntersect2D({nan, 0, 0}, {0, 0, 2}, {-1, 0, 1}, {1, 0, 1}, &p, &q), '?');
}

// A tile grid of its own storage and a tile map over the same tiles (1 x 1
// cells centred on the origin, flat at height 0 unless set).
struct PolyEarsTerrain {
    // Sides take half a byte per tile, rounded up, so 3 tiles need 2 bytes.
    PolyEarsTerrain(int32_t columns, int32_t rows)
        : classes(size_t(columns * rows), 0),
          sides(size_t((columns * rows + 1) / 2), 0),
          tiles(size_t(columns * rows), PholmTile{{0, 0, 0, 0}}) {
        grid.columns = columns;
        grid.rows = rows;
        grid.classes = classes.data();
        grid.sides = sides.data();
        const PholmTileMapData data = {tiles.data(),  1.0f, 1.0f,          int16_t(columns),
                                       int16_t(rows), 0,    columns * rows};
        map = std::make_unique<TileMapGeom>(&data);
    }
    // Even tile indices use the low half of a byte and odd ones the high half: in a 3 x 1 grid,
    // bits 0x2 on tile 1 store 0x20 in byte 0. Bits are OR-ed in, so calls add up and cannot
    // clear, and a value above 0xF would spill into the neighbouring tile.
    void SetSides(int32_t column, int32_t row, uint8_t bits) {
        const int32_t i = TerrainGrid_TileIndex(&grid, column, row);
        sides[size_t(i / 2)] |= uint8_t((i & 1) ? bits << 4 : bits);
    }
    // Sets the rectangle of tiles that TerrainGrid_IsOpenBlock examines, so it has to be called
    // before that check.
    void Block(int32_t column, int32_t row, int32_t width, int32_t height) {
        grid.blockColumn = column, grid.blockRow = row;
        grid.blockWidth = width, grid.blockHeight = height;
    }

    std::vector<int32_t> classes;
    std::vector<uint8_t> sides;
    std::vector<PholmTile> tiles;
    TerrainGrid grid;
    // Declared last and so destroyed first, while the tiles it was built over still exist.
    std::unique_ptr<TileMapGeom> map;
};

// A block is open when its tiles all have the asked class and no side bit lies between two of
// them. Bits on its outer edge do not count, an empty block is open whatever the tiles hold, and
// one reaching past the grid is not.
TEST_F(PolyEarsTest, OpenBlocks) {
    const struct {
        const char* what;
        // One set of bits per tile, row by row. As the rows show, 0x1 faces the next column, 0x2
        // the next row, 0x4 the previous column and 0x8 the previous row. A bit on either of two
        // neighbours is enough to close the way between them.
        uint8_t sides[4];
        int32_t classOfLast;
        int32_t block[4];
        bool open;
    } cases[] = {
        {"bits facing outwards", {0x4 | 0x8, 0x1, 0x2, 0x1 | 0x2}, 0, {0, 0, 2, 2}, true},
        {"first towards the second", {0x4 | 0x8 | 0x1, 0x1, 0x2, 0}, 0, {0, 0, 2, 2}, false},
        {"second towards the first", {0, 0x4, 0, 0}, 0, {0, 0, 2, 2}, false},
        {"first towards the third", {0x2, 0, 0, 0}, 0, {0, 0, 2, 2}, false},
        {"fourth towards the second", {0, 0, 0, 0x8}, 0, {0, 0, 2, 2}, false},
        {"another class", {0, 0, 0, 0}, 3, {0, 0, 2, 2}, false},
        {"inner bit outside the block", {0x1, 0, 0, 0}, 0, {0, 0, 1, 2}, true},
        {"empty block", {0xF, 0xF, 0xF, 0xF}, 3, {0, 0, 0, 2}, true},
        {"reaching outside", {0, 0, 0, 0}, 0, {1, 0, 2, 2}, false},
    };
    for (const auto& c : cases) {
        PolyEarsTerrain t(2, 2);
        for (int32_t i = 0; i < 4; ++i)
            t.SetSides(i % 2, i / 2, c.sides[i]);
        t.classes[3] = c.classOfLast;
        t.Block(c.block[0], c.block[1], c.block[2], c.block[3]);
        EXPECT_EQ(TerrainGrid_IsOpenBlock(&t.grid, 0), c.open) << c.what;
    }
    // Tiles sharing a byte keep their own halves.
    PolyEarsTerrain t(3, 1);
    t.SetSides(1, 0, 0x2);
    t.SetSides(2, 0, 0x8);
    EXPECT_EQ(TerrainGrid_GetSides(&t.grid, 0, 0), 0);
    EXPECT_EQ(TerrainGrid_GetSides(&t.grid, 1, 0), 0x2);
    EXPECT_EQ(TerrainGrid_GetSides(&t.grid, 2, 0), 0x8);
    // Column 3 is past the end of a 3 x 1 grid and reads as having no side bits.
    EXPECT_EQ(TerrainGrid_GetSides(&t.grid, 3, 0), 0);
}

// A block that is not open is cut into quarters until each piece is open, and each piece becomes
// one node. A bit on tile (0,0) towards (1,0) of a 4 x 4 grid spoils one quarter, giving 3 whole
// quarters and 4 single tiles, 7 nodes.
TEST_F(PolyEarsTest, TerrainBlocksSplitIntoQuarters) {
    const struct {
        const char* what;
        int32_t columns, rows;
        int32_t tile[2];  // where the side bit goes (-1 none)
        uint8_t bit;
        // For 3 x 3 the cut falls after the first row and column. The bit from (1,1) back to (1,0)
        // then lies on the cut, and 4 nodes suffice; cutting after the second row would leave it
        // inside a quarter.
        int32_t nodes;
    } cases[] = {
        {"open 4 x 4", 4, 4, {-1, -1}, 0, 1},
        {"bit between the halves", 4, 4, {1, 1}, 0x1, 4},
        {"bit inside a quarter", 4, 4, {0, 0}, 0x1, 7},
        {"1 x 2 split", 1, 2, {0, 0}, 0x2, 2},
        {"3 x 3 split unevenly", 3, 3, {1, 1}, 0x8, 4},
    };
    for (const auto& c : cases) {
        PolyEarsTerrain t(c.columns, c.rows);
        if (c.tile[0] >= 0)
            t.SetSides(c.tile[0], c.tile[1], c.bit);
        ConvexGraph graph;
        graph.AddTerrainBlock(&t.grid, t.map.get(), 0, 0, 8, 8);  // limited to the grid
        EXPECT_EQ(graph.NodeCount(), c.nodes) << c.what;
        float area = 0.0f;
        for (ConvexNode* n = graph.FirstNode(); n; n = n->Next()) {
            EXPECT_EQ(n->vertexCount, 4) << c.what;
            // Nodes must start on a 16-byte boundary, whichever quarter they came from.
            EXPECT_EQ(reinterpret_cast<uintptr_t>(n) % 16, 0u);
            area += n->GetArea();
        }
        // Cells are 1 x 1, so the areas add up to the tile count only if the pieces neither
        // overlap nor leave gaps.
        EXPECT_FLOAT_EQ(area, float(c.columns * c.rows)) << c.what;
    }
}

TEST_F(PolyEarsTest, TerrainNodeLiesAtTheLowestCorner) {
    PolyEarsTerrain t(4, 4);
    // Index 5 is tile (1,1) of the 4 x 4 grid. Its corner at -0.25 is the lowest in the block, so
    // the whole node lies flat at that height, even though every other tile is at 0.
    t.tiles[5] = {{1.0f, 0.5f, -0.25f, 2.0f}};
    ConvexGraph graph;
    graph.AddTerrainBlock(&t.grid, t.map.get(), 0, 0, 4, 4);
    ASSERT_EQ(graph.NodeCount(), 1);
    const VuVec* v = graph.FirstNode()->vertices;
    PolyEarsExpectAt(v[0], -2, -0.25f, -2, "first");
    PolyEarsExpectAt(v[1], -2, -0.25f, 2, "second");
    PolyEarsExpectAt(v[2], 2, -0.25f, 2, "third");
    PolyEarsExpectAt(v[3], 2, -0.25f, -2, "fourth");
    // A block outside the grid, or a map smaller than the grid, makes none.
    graph.AddTerrainBlock(&t.grid, t.map.get(), 4, 0, 1, 1);
    PolyEarsTerrain big(8, 8);
    // The bit lies between columns 3 and 4, the middle of the 8 x 8 grid, so it forces a split
    // into four 4 x 4 quarters. Only the first fits the 4 x 4 map and yields a node.
    big.SetSides(3, 3, 0x1);
    graph.AddTerrainBlock(&big.grid, t.map.get(), 0, 0, 8, 8);
    EXPECT_EQ(graph.NodeCount(), 1 + 1);  // the quarter inside the map
}

// Smoothness and height step are separate answers: the first compares the shared edge, the second
// the tiles as a whole.
TEST_F(PolyEarsTest, TileHelpers) {
    const struct {
        PholmTile tile;
        bool planar;
    } planes[] = {
        {{{0, 0, 0, 0}}, true},
        {{{0, 1, 2, 1}}, true},
        {{{0, 1, 0, 1}}, false},
        {{{0, 0, 0, 1e-5f}}, false},
    };
    // Four corners of a square tile lie in one plane when opposite ones have equal sums: 0 + 2 = 1
    // + 1 passes, 0 + 0 against 1 + 1 does not. Even 1e-5 of difference counts as uneven.
    for (const auto& p : planes)
        EXPECT_EQ(TerrainTile_IsPlanar(p.tile), p.planar) << p.tile.h[3];

    // A slope rising by 1 per tile in x.
    PolyEarsTerrain t(3, 2);
    for (int32_t r = 0; r < 2; ++r)
        for (int32_t c = 0; c < 3; ++c) {
            const float x = float(c);
            t.tiles[size_t(c + 3 * r)] = {{x, x, x + 1, x + 1}};
        }
    t.tiles[2] = {{5, 5, 6, 6}};  // a step up to (2, 0)
    const struct {
        // The trailing underscore is needed because "or" is an operator keyword in C++.
        int32_t c, r, oc, or_;
        bool smooth;
        // Height difference between matching corners, not the gap at the edge. From (1,0) with {1,
        // 1, 2, 2} to (2,0) with {5, 5, 6, 6} it is 4, though the edge jumps by only 3. Diagonal,
        // distant or outside tiles give 0.
        float step;
    } pairs[] = {
        {0, 0, 1, 0, true, 1.0f},  {1, 0, 0, 0, true, -1.0f}, {0, 0, 0, 1, true, 0.0f},
        {1, 0, 2, 0, false, 4.0f}, {0, 0, 1, 1, false, 0.0f}, {2, 1, 3, 1, false, 0.0f},
        {0, 0, 2, 0, false, 0.0f},
    };
    for (const auto& p : pairs) {
        EXPECT_EQ(TerrainTile_JoinsSmoothly(t.map.get(), p.c, p.r, p.oc, p.or_), p.smooth)
            << p.c << "," << p.r << " " << p.oc << "," << p.or_;
        EXPECT_FLOAT_EQ(TerrainTile_HeightStep(t.map.get(), p.c, p.r, p.oc, p.or_), p.step)
            << p.c << "," << p.r << " " << p.oc << "," << p.or_;
    }
    // Starting from -1 shows that both outputs are written; 5 = 2 + 3 * 1 then has to survive the
    // trip back to an index.
    int32_t column = -1, row = -1;
    TerrainGrid_TileColumnRow(&t.grid, 5, &column, &row);
    EXPECT_EQ(column, 2);
    EXPECT_EQ(row, 1);
    EXPECT_EQ(TerrainGrid_TileIndex(&t.grid, column, row), 5);
}

TEST_F(PolyEarsTest, OutlineMeasures) {
    PolyEarsOutline l({{0, 0}, {0, 2}, {2, 2}, {2, 1}, {1, 1}, {1, 0}});
    EXPECT_FLOAT_EQ(Poly_Area(&l.ring), 3.0f);
    PolyEarsOutline backwards({{0, 0}, {2, 0}, {2, 2}, {0, 2}});
    // The area is signed, so the reversed winding of a 2 x 2 square yields -4. The centroid and
    // radius below use this same outline and must not be thrown off by the sign.
    EXPECT_FLOAT_EQ(Poly_Area(&backwards.ring), -4.0f);
    PolyEarsOutline pair({{0, 0}, {2, 0}});
    EXPECT_EQ(Poly_Area(&pair.ring), 0.0f);

    VuVec centre, half;
    Poly_Bounds(&l.ring, &centre, &half);
    PolyEarsExpectAt(centre, 1, 0, 1, "box centre");
    PolyEarsExpectAt(half, 1, 0, 1, "box half");
    Poly_Centroid(&backwards.ring, &centre);
    PolyEarsExpectAt(centre, 1, 0, 1, "centroid");
    EXPECT_FLOAT_EQ(Poly_Radius(&backwards.ring), std::sqrt(2.0f));

    // The plane of a point list, flipped by the handedness word.
    PolyEarsOutline square({{0, 0}, {0, 2}, {2, 2}, {2, 0}});
    VuVec normal;
    ASSERT_TRUE(Poly_ListPlane(square.ring, &centre, &normal));
    PolyEarsExpectAt(centre, 1, 0, 1, "list centroid");
    PolyEarsExpectAt(normal, 0, 1, 0, "list normal");
    PolyPlane_SetHandedness(1);
    ASSERT_TRUE(Poly_ListPlane(square.ring, &centre, &normal));
    PolyEarsExpectAt(normal, 0, -1, 0, "list normal, handedness 1");
    // The handedness outlives the calls that use it, so it goes back to 0 before other checks
    // depend on the direction of a normal.
    PolyPlane_SetHandedness(0);
    EXPECT_FALSE(Poly_ListPlane(pair.ring, &centre, &normal));

    // Directions in the up plane (u = z, v = x).
    EXPECT_FLOAT_EQ(Poly_PlaneAngle({0, 0, 0}, {0, 3, 1}), 0.0f);
    EXPECT_FLOAT_EQ(Poly_PlaneAngle({0, 0, 0}, {1, 0, 0}), 1.5707964f);
}

TEST_F(PolyEarsTest, PlaneAndDistanceTests) {
    PolyEarsOutline square({{0, 0}, {0, 2}, {2, 2}, {2, 0}});
    const QoVec x = {1, 0, 0};
    const struct {
        // The plane passes through x = at, moved by offset along its normal: 0 with offset 1.5
        // cuts the square at x = 1.5. At x = 2 it only touches a side, which is not straddling.
        float at, offset;
        bool straddles;
    } planes[] = {{1, 0, true}, {3, 0, false}, {2, 0, false}, {0, 1.5f, true}, {0, 2.5f, false}};
    for (const auto& p : planes) {
        EXPECT_EQ(Poly_StraddlesPlane(&square.ring, {p.at, 0, 0}, x, p.offset), p.straddles)
            << p.at << " " << p.offset;
    }
    EXPECT_FLOAT_EQ(Poly_PlaneDistance(x, {3, 9, 9}, {1, 0, 0}), 2.0f);
    EXPECT_FALSE(Poly_AbovePlane(x, {1, 9, 9}, {1, 0, 0}));
    EXPECT_TRUE(Poly_SegmentCrossesPlane(x, {0, 0, 0}, {2, 0, 0}, {1, 0, 0}));
    EXPECT_FALSE(Poly_SegmentCrossesPlane(x, {2, 0, 0}, {3, 0, 0}, {1, 0, 0}));
    // Crossings: a quarter along a slanted side, an end on the plane, and
    // none for a side parallel to it or stopping short of it.
    QoVec at;
    ASSERT_TRUE(Poly_PlaneCrossing(x, {0, 0, 0}, {4, 8, -4}, {1, 0, 0}, &at));
    PolyEarsExpectAt(at, 1, 2, -1, "crossing");
    ASSERT_TRUE(Poly_PlaneCrossing(x, {3, 1, 1}, {1, 5, 5}, {1, 0, 0}, &at));
    PolyEarsExpectAt(at, 1, 5, 5, "end on the plane");
    EXPECT_FALSE(Poly_PlaneCrossing(x, {2, 0, 0}, {2, 5, 5}, {1, 0, 0}, &at));
    EXPECT_FALSE(Poly_PlaneCrossing(x, {2, 0, 0}, {3, 0, 0}, {1, 0, 0}, &at));

    // Distances: in the plane (heights ignored) and in 3-D.
    const QoVec a = {0, 0, 0}, b = {0, 5, 2}, p = {1, 0, 3};
    // The flag limits the nearest point to the segment. The point has z = 3 but the segment ends
    // at z = 2, so the distance is √(1 + 1); without the limit the endless line passes 1 away. The
    // height 5 of b plays no part.
    EXPECT_FLOAT_EQ(Poly_PlaneDistanceToSegment(p, a, b, true), std::sqrt(2.0f));
    EXPECT_FLOAT_EQ(Poly_PlaneDistanceToSegment(p, a, b, false), 1.0f);
    QoVec closest;
    EXPECT_FLOAT_EQ(Poly_DistanceToLine({1, 0, 3}, {0, 0, 0}, {0, 0, 2}, true, &closest),
                    std::sqrt(2.0f));
    PolyEarsExpectAt(closest, 0, 0, 2, "clamped");
    EXPECT_FLOAT_EQ(Poly_DistanceToLine({1, 0, 3}, {0, 0, 0}, {0, 0, 2}, false, &closest), 1.0f);
    PolyEarsExpectAt(closest, 0, 0, 3, "on the line");
    EXPECT_FLOAT_EQ(Poly_ProjectedGap({0, 0, 0}, {0, 0, 4}, {1, 0, 1}, {0, 0, 6}), 3.0f);

    // The last argument holds half-sizes around the first point, limits included: a difference of
    // 3 in z still fits 3, and equal heights fit a half-size of 0, while 0.5 in x exceeds 0.25.
    const struct {
        QoVec b;
        bool inside;
    } boxes[] = {{{1, 2, 3}, true}, {{1.5f, 2, 3}, false}, {{1, 2, -3.5f}, false}};
    for (const auto& box : boxes)
        EXPECT_EQ(Poly_WithinBox({1, 2, 0}, box.b, {0.25f, 0, 3}), box.inside) << box.b.x;
}

TEST_F(PolyEarsTest, SegmentsAgainstOutlines) {
    PolyEarsOutline square({{0, 0}, {0, 2}, {2, 2}, {2, 0}});
    const struct {
        const char* what;
        QoVec a, b;
        // 'V' means the segment meets the outline at a vertex, 'E' that it crosses a side, 'F'
        // that it lies wholly inside and 0 that it misses. Clipping must agree, returning false
        // just for the misses.
        char kind;
        bool clipped;
        QoVec from, to;
    } cases[] = {
        {"through a vertex", {-1, 0, -1}, {1, 0, 1}, 'V', true, {0, 0, 0}, {1, 0, 1}},
        {"across", {-1, 0, 1}, {3, 0, 1}, 'E', true, {0, 0, 1}, {2, 0, 1}},
        {"out of it", {1, 0, 1}, {3, 0, 1}, 'E', true, {1, 0, 1}, {2, 0, 1}},
        {"inside", {0.5f, 0, 0.5f}, {1.5f, 0, 1.5f}, 'F', true, {0.5f, 0, 0.5f}, {1.5f, 0, 1.5f}},
        {"apart", {3, 0, 3}, {4, 0, 5}, 0, false, {}, {}},
        // Ends on the lines of sides, or aimed at a vertex, from outside.
        {"ends on side lines", {-1, 0, 0}, {0, 0, -1}, 0, false, {}, {}},
        {"aimed at a vertex", {-2, 0, -2}, {-1, 0, -1}, 0, false, {}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Poly_ClassifySegment(&square.ring, c.a, c.b), c.kind) << c.what;
        QoVec from, to;
        ASSERT_EQ(Poly_ClipSegment(&square.ring, c.a, c.b, &from, &to), c.clipped) << c.what;
        if (c.clipped) {
            PolyEarsExpectAt(from, c.from.x, c.from.y, c.from.z, c.what);
            PolyEarsExpectAt(to, c.to.x, c.to.y, c.to.z, c.what);
        }
    }

    QoVec p, q;
    // The second segment runs backwards, from 6 to 2, yet the overlap comes out in the direction
    // of the first, from 2 to 4.
    EXPECT_EQ(Poly_CollinearOverlap({0, 0, 0}, {0, 0, 4}, {0, 0, 6}, {0, 0, 2}, &p, &q), 101);
    PolyEarsExpectAt(p, 0, 0, 2, "overlap from");
    PolyEarsExpectAt(q, 0, 0, 4, "overlap to");
    EXPECT_EQ(Poly_CollinearOverlap({0, 0, 0}, {0, 0, 4}, {0, 0, 5}, {0, 0, 6}, &p, &q), 0);
    // Parallel but one unit apart, so there is no overlap, whereas Poly_SegmentIntersect2D reports
    // 'e' for such a pair.
    EXPECT_EQ(Poly_CollinearOverlap({0, 0, 0}, {0, 0, 4}, {1, 0, 1}, {1, 0, 2}, &p, &q), 0);

    EXPECT_EQ(Poly_SegmentTouchAtEnd({0, 0, 0}, {0, 0, 2}, {0, 0, 1}, {1, 0, 1}, &p), 'v');
    PolyEarsExpectAt(p, 0, 0, 1, "touching end");
    // A crossing away from the ends is not a touch and gives '?', but the meeting point is still
    // written.
    EXPECT_EQ(Poly_SegmentTouchAtEnd({0, 0, 0}, {0, 0, 2}, {-1, 0, 1}, {1, 0, 1}, &p), '?');
    PolyEarsExpectAt(p, 0, 0, 1, "crossing");
}

TEST_F(PolyEarsTest, InsertSegmentOnSide) {
    const struct {
        const char* what;
        QoVec a, b;
        // Points go in by their position along the side, not by argument order, so the reversed
        // segment puts b before a. An end beyond the side or on a corner is left out, and the call
        // returns true if at least one was inserted.
        std::vector<int32_t> order;  // ring after the insertion: 0-3 the square, 4 a, 5 b
    } cases[] = {
        {"inside a side", {0, 0, 1}, {0, 0, 3}, {0, 4, 5, 1, 2, 3}},
        {"reversed", {0, 0, 3}, {0, 0, 1}, {0, 5, 4, 1, 2, 3}},
        {"one end beyond", {0, 0, 2}, {0, 0, 6}, {0, 4, 1, 2, 3}},
        {"off the outline", {1, 0, 1}, {1, 0, 3}, {0, 1, 2, 3}},
        {"ends at the corners", {0, 0, 0}, {0, 0, 4}, {0, 1, 2, 3}},
    };
    for (const auto& c : cases) {
        PolyEarsOutline square({{0, 0}, {0, 4}, {4, 4}, {4, 0}});
        VuVec a = VuVec(c.a), b = VuVec(c.b);
        const VuVec* all[6] = {
            &square.points[0], &square.points[1], &square.points[2], &square.points[3], &a, &b};
        EXPECT_EQ(Poly_InsertSegmentOnSide(&square.ring, &a, &b), c.order.size() > 4) << c.what;
        ASSERT_EQ(square.ring.GetCount(), int32_t(c.order.size())) << c.what;
        for (size_t i = 0; i < c.order.size(); ++i)
            EXPECT_EQ(PolyEarsAt(square.ring, int32_t(i))->value, all[c.order[i]]) << c.what;
    }
}

TEST_F(PolyEarsTest, InsertionOverNodes) {
    ConvexGraph graph;
    ConvexNode* left = GraphSquare(&graph, 0, 0, 2);
    ConvexNode* right = GraphSquare(&graph, 2, 0, 2);
    ConvexNode* far = GraphSquare(&graph, 10, 10, 2);
    CMList<ConvexNode*> nodes;
    for (ConvexNode* n : {left, right, far})
        nodes.AddTail(n);
    VuVec shared = GraphPoint(2, 0, 1);
    // Returns the number of outlines changed: the point lies on the side x = 2 that left and right
    // share, and far is untouched.
    EXPECT_EQ(PolyList_InsertPointOnSides(nodes, &shared), 2);
    EXPECT_EQ(left->vertexCount, 5);
    EXPECT_EQ(right->vertexCount, 5);
    EXPECT_EQ(far->vertexCount, 4);
    VuVec a = GraphPoint(2, 0, 0.5f), b = GraphPoint(2, 0, 0.75f);
    EXPECT_EQ(PolyList_InsertSegmentOnSides(nodes, &a, &b), 2);
    EXPECT_EQ(left->vertexCount, 7);
    EXPECT_EQ(right->vertexCount, 7);
    // The node outlines stay simple after both insertions.
    Poly_SetCallbacks(&PolyCallbacks_NodeVertices);
    // These calls get a node instead of a point list, hence the switch of callbacks just before
    // them.
    EXPECT_FALSE(Poly_IsSelfIntersecting(left));
    EXPECT_FLOAT_EQ(Poly_Area(right), 4.0f);
}

TEST_F(PolyEarsTest, PlaneCuts) {
    PolyEarsOutline square({{0, 0}, {0, 2}, {2, 2}, {2, 0}});
    VuVec a, b;
    ASSERT_TRUE(Poly_PlaneCut(&square.ring, {1, 0, 1}, {1, 0, 0}, &a, &b));
    PolyEarsExpectAt(a, 1, 0, 0, "cut from");
    PolyEarsExpectAt(b, 1, 0, 2, "cut to");
    EXPECT_FALSE(Poly_PlaneCut(&square.ring, {3, 0, 1}, {1, 0, 0}, &a, &b));

    // A wall facing +z, shifted down (normalise(m × (m × up))) by 1.
    std::vector<VuVec> wall = {GraphPoint(0, 0, 0), GraphPoint(2, 0, 0), GraphPoint(2, 2, 0),
                               GraphPoint(0, 2, 0)};
    CMList<VuVec*> ring;
    for (VuVec& p : wall)
        ring.AddTail(&p);
    // A plain cut at x = 1 would run from y = 2 to y = 0. The first end stays and only the second
    // moves down by 1, to y = -1, so the cut grows longer.
    ASSERT_TRUE(Poly_PlaneCutShifted(&ring, {1, 0, 0}, {1, 0, 0}, 1.0f, &a, &b));
    PolyEarsExpectAt(a, 1, 2, 0, "shifted cut from");
    PolyEarsExpectAt(b, 1, -1, 0, "shifted cut to");
}

// A point must lie deeper inside every side than the margin of 0.1: z = 0.05 is within the square
// but too close to its edge. At x = -0.15 the distance exceeds the margin on the wrong side, so
// the sign matters. Height along up is ignored.
TEST_F(PolyEarsTest, InsideConvexWithMargin) {
    const VuVec square[4] = {GraphPoint(0, 0, 0), GraphPoint(0, 0, 2), GraphPoint(2, 0, 2),
                             GraphPoint(2, 0, 0)};
    const QoVec up = {0, 1, 0};
    const struct {
        QoVec p;
        bool inside;
    } cases[] = {
        {{1, 5, 1}, true},       {{3, 0, 1}, false},   {{1, 0, 0.05f}, false},
        {{1, 0, -0.05f}, false}, {{1, 0, 0.5f}, true}, {{-0.15f, 0, 1}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Poly_InsideConvexWithMargin(square, 4, c.p, up, 0.1f), c.inside)
            << c.p.x << " " << c.p.z;
    }
    EXPECT_FALSE(Poly_InsideConvexWithMargin(square, 2, {1, 0, 1}, up, 0.1f));
}

TEST_F(PolyEarsTest, SegmentHitsCustomOutline) {
    const ObjectCreateArgs args = {0, 0};
    auto* node = new CustomConvexNode(&args);
    // Only the first element names std::pair; the list's type is deduced from it, and the bare
    // braces after it convert to that type.
    for (const auto& p : {std::pair{0.0f, 0.0f},
                          {0.0f, 2.0f},
                          {2.0f, 2.0f},
                          {2.0f, 1.0f},
                          {1.0f, 1.0f},
                          {1.0f, 0.0f}})
        node->AddVertex(GraphPoint(p.first, 1, p.second));
    // The last origin is above the notch of the L, inside its bounding box but off the outline, so
    // a box test alone would wrongly report a hit.
    const struct {
        QoVec origin;
        bool hit;
    } cases[] = {{{0.5f, 3, 0.5f}, true}, {{1.5f, 3, 1.5f}, true}, {{1.5f, 3, 0.5f}, false}};
    for (const auto& c : cases) {
        VuVec at;
        EXPECT_EQ(Poly_SegmentHitsOutline(node, VuVec(c.origin), GraphPoint(0, -5, 0, 0), &at),
                  c.hit)
            << c.origin.x << " " << c.origin.z;
        if (c.hit) {
            EXPECT_NEAR(at.y, 1.0f, 1e-5f);
        }
    }
    // The node was created directly and not through a ConvexGraph, so the test deletes it itself.
    delete node;
}

}  // namespace
