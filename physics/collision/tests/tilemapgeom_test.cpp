#include "physics/collision/tilemapgeom.h"

#include "physics/collision/geomlist.h"
#include "physics/collision/tests/collision_support.h"
#include "physics/collision/trianglegeom.h"
#include "physics/dynamics/entity.h"

#include "davade/qomath/qorand.h"

#include <vector>

namespace {

PholmTile Tile(float h0, float h1, float h2, float h3) { return {{h0, h1, h2, h3}}; }

TEST_F(Collision, TileMapGridAndAccessors) {
    // Three columns and two rows of 2 x 1 m cells: index c + r x columns.
    TileMapGeom map;
    EXPECT_EQ(map.kind, kPholmGeomTileMap);
    EXPECT_EQ(map.flags, kPholmGeomQueryable);
    map.Init(6, 2, 3, 2);
    int16_t columns, rows;
    map.GetGridSize(&columns, &rows);
    EXPECT_EQ(columns, 3);
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(map.cellX, 2.0f);
    EXPECT_EQ(map.cellZ, 1.0f);
    EXPECT_EQ(map.GetTileIndex(2, 1), 5);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            map.SetTile(c, r, Tile(float(c + 3 * r), 0, 0, 0));
    EXPECT_EQ(map.tiles[4].h[0], 4.0f);
    EXPECT_EQ(map.GetTile(1, 1), &map.tiles[4]);
    EXPECT_EQ(map.GetTile(3, 0), nullptr);
    EXPECT_EQ(map.GetTile(0, -1), nullptr);
    map.SetTile(0, 2, Tile(9, 9, 9, 9));  // outside: nothing
    map.UpdateExtents();
    EXPECT_EQ(map.lowest, 0.0f);
    EXPECT_EQ(map.highest, 5.0f);
    EXPECT_EQ(map.halfWidth, 3.0f);
    EXPECT_EQ(map.halfDepth, 1.0f);

    const QoMtx at = Pose(10, 1, 0);
    map.SetMatrix(&at);
    PholmVec p0, p1, p2, p3;
    map.SetTile(1, 1, Tile(1, 2, 3, 4));
    ASSERT_TRUE(map.GetTileCorners(1, 1, &p0, &p1, &p2, &p3));
    EXPECT_VEC3_NEAR(p0, 9, 2, 0, 0);
    EXPECT_VEC3_NEAR(p1, 9, 3, 1, 0);
    EXPECT_VEC3_NEAR(p2, 11, 4, 1, 0);
    EXPECT_VEC3_NEAR(p3, 11, 5, 0, 0);
    EXPECT_EQ(p2.w, 1.0f);
    EXPECT_FALSE(map.GetTileCorners(3, 1, &p0, &p1, &p2, &p3));

    // Unbounded vertical bounds, x and z through the matrix.
    PholmVec lo, hi;
    map.GetBounds(&lo, &hi);
    EXPECT_VEC3_NEAR(lo, 7, -kPholmFloatMax, -1, 0);
    EXPECT_VEC3_NEAR(hi, 13, kPholmFloatMax, 1, 0);

    // Child indices of the tiles a box reaches, column by column.
    PholmLocalArray<int32_t, 16> children;
    map.ListChildrenInBox(P(9.5f, 0, -0.5f), P(10.5f, 0, 0.5f), &children, 0);
    EXPECT_EQ(std::vector<int32_t>(children.items, children.items + children.count),
              (std::vector<int32_t>{1, 7, 4, 10}));
    PholmLocalArray<int32_t, 3> three;
    map.ListChildrenInBox(P(9.5f, 0, -0.5f), P(10.5f, 0, 0.5f), &three, 0);
    EXPECT_EQ(three.count, 3);

    // Re-made without tiles (a count of 0): every size but the half sizes is 0.
    map.Init(4, 4, 0, 2);
    EXPECT_EQ(map.tiles, nullptr);
    EXPECT_EQ(map.columns, 0);
    EXPECT_EQ(map.cellX, 0.0f);
    EXPECT_EQ(map.halfWidth, 3.0f);
    Gathered none(&map, P(-100, -100, -100), P(100, 100, 100));
    EXPECT_EQ(none.list.count, 0);
}

TEST_F(Collision, TileMapStepWalls) {
    // Two columns, two rows of 1 m cells.
    const struct {
        const char* what;
        PholmTile left, right;
        int walls;
    } cases[] = {
        // The right neighbour's h1 and h0 meet this tile's h2 and h3.
        {"equal edges", Tile(0, 0, 1, 1), Tile(1, 1, 0, 0), 0},
        {"one end differs", Tile(0, 0, 1, 1), Tile(1, 0.5f, 0, 0), 1},
        {"a step", Tile(0, 0, 1, 1), Tile(3, 3, 0, 0), 2},
        {"crossing edges", Tile(0, 0, 2, 0), Tile(2, 0, 0, 0), 2},
    };
    for (const auto& c : cases) {
        TileMapGeom map;
        map.Init(2, 2, 2, 2);
        map.SetTile(0, 0, c.left);
        map.SetTile(1, 0, c.right);
        // The upper neighbour's h0 and h3 meet this tile's h1 and h2.
        map.SetTile(0, 1, Tile(c.left.h[1], 0, 0, c.left.h[2]));
        map.UpdateExtents();
        // Only the tile (0, 0), reached by a box ending 0.004 before it.
        Gathered g(&map, P(-1.5f, 0, -1.5f), P(-1.004f, 0, -1.004f));
        ASSERT_EQ(g.list.count, 2 + c.walls) << c.what;
        for (int i = 0; i < g.list.count; ++i) {
            EXPECT_EQ(g[i]->userId, i);
            EXPECT_EQ(g[i]->owner, &map);
        }
        if (c.walls == 2 && c.left.h[3] == 0.0f) {
            // The edges cross halfway: both walls meet at (0, 1, -0.5).
            EXPECT_VEC3_NEAR(g[2]->c, 0, 1, -0.5f, 1e-6f);
            EXPECT_VEC3_NEAR(g[3]->c, 0, 1, -0.5f, 1e-6f);
        }
    }
}

TEST_F(Collision, TileMapGathersRaysAndRecords) {
    TileMapGeom map;
    map.Init(4, 4, 2, 2);  // 2 m cells from -2 to 2
    map.SetTile(0, 0, Tile(1, 1, 1, 1));
    map.SetTile(1, 1, Tile(0.5f, 0.5f, 0.5f, 0.5f));
    map.UpdateExtents();
    map.SetMaterial(4);
    map.SetUserByte(7);
    map.SetCategory(0x20);
    Entity owner;
    map.body = &owner;

    // Every tile: 8 surface triangles, walls where heights differ: inside
    // edges only (the last column and row add none outward).
    Gathered all(&map, P(-10, 0, -10), P(10, 0, 10));
    EXPECT_EQ(all.list.count, 8 + 4 * 2);
    for (int i = 0; i < all.list.count; ++i) {
        EXPECT_EQ(all[i]->userId, i);
        EXPECT_EQ(all[i]->material, 4);
        EXPECT_EQ(all[i]->userByte, 7);
        EXPECT_EQ(all[i]->category, 0x20);
        EXPECT_EQ(all[i]->body, &owner);
    }
    // User ids start at 0 in every call; boxes off the grid gather nothing.
    {
        Gathered one(&map, P(1, 0, 1), P(1.5f, 0, 1.5f));
        ASSERT_EQ(one.list.count, 2);
        EXPECT_EQ(one[0]->userId, 0);
        Gathered off(&map, P(-4, 0, -4), P(-2.01f, 0, 0));
        EXPECT_EQ(off.list.count, 0);
        Gathered beyond(&map, P(2.01f, 0, 0), P(3, 0, 1));
        EXPECT_EQ(beyond.list.count, 0);
    }

    // Rays and sweeps go through the gathered triangles, with unit normals.
    PholmRayHit hit = FreshHit();
    ASSERT_TRUE(map.RayTest(Ray(P(-1, 5, -1), V(0, -10, 0)), &hit));
    EXPECT_NEAR(hit.distance, 0.4f, 1e-6f);
    EXPECT_VEC3_NEAR(hit.normal, 0, 1, 0, 1e-6f);
    EXPECT_EQ(hit.material, 4);

    // A record borrowed or copied; a record that fails its check gives none.
    std::vector<PholmTile> tiles(6, Tile(2, 2, 2, 2));
    PholmTileMapData data = {tiles.data(), 1.0f, 2.0f, 3, 2, 0, 6};
    ASSERT_TRUE(data.IsValid());
    TileMapGeom borrowed(&data);
    EXPECT_EQ(borrowed.tiles, tiles.data());
    EXPECT_EQ(borrowed.halfDepth, 2.0f);
    EXPECT_EQ(borrowed.lowest, 2.0f);
    data.copy = 1;
    TileMapGeom copied(&data);
    EXPECT_NE(copied.tiles, tiles.data());
    EXPECT_EQ(copied.ownsTiles, 1);
    EXPECT_EQ(copied.GetTile(2, 1)->h[3], 2.0f);
    const struct {
        const char* what;
        PholmTileMapData data;
    } bad[] = {
        {"more tiles than the list", {tiles.data(), 1, 1, 3, 3, 0, 6}},
        {"negative columns", {tiles.data(), 1, 1, -3, 2, 0, 6}},
        {"no tile list", {nullptr, 1, 1, 3, 2, 0, 6}},
        {"a zero cell", {tiles.data(), 0, 1, 3, 2, 0, 6}},
        {"an infinite cell", {tiles.data(), 1, kPholmFloatMax * 2, 3, 2, 0, 6}},
    };
    for (const auto& b : bad) {
        EXPECT_FALSE(b.data.IsValid()) << b.what;
        TileMapGeom none(&b.data);
        EXPECT_EQ(none.tiles, nullptr) << b.what;
    }
}

TEST_F(Collision, TileMapRandomHeights) {
    QoRandSetSeed(3);
    TileMapGeom map;
    map.InitRandom(8, 8, 4, 4, -1.0f, 2.0f);
    // Levels from -1 to 0: a corner is 0 when the spread draw does not lift
    // it above the level's depth, else the level plus up to 2.
    EXPECT_GE(map.lowest, -1.0f);
    EXPECT_LT(map.highest, 2.0f);
    int zeros = 0;
    for (int i = 0; i < 16; ++i)
        for (float h : map.tiles[i].h)
            zeros += h == 0.0f;
    EXPECT_GT(zeros, 0);
    EXPECT_LT(zeros, 64);
    QoRandResetForTests();
}

}  // namespace
