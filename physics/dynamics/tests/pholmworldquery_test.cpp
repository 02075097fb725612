#include "physics/dynamics/tests/world_support.h"

#include "physics/collision/geomlist.h"
#include "physics/collision/kdterrain.h"
#include "physics/collision/pholmclip.h"
#include "physics/collision/spheregeom.h"
#include "physics/collision/tests/kdterrain_builder.h"
#include "physics/collision/trianglegeom.h"

#include <memory>
#include <vector>

namespace {

struct QueryTest : WorldTest {
    void SetUp() override {
        WorldTest::SetUp();
        world = NewWorld();
        // Flat ground of 8 x 8 quads from (-4, -4), the x < 0 half of
        // category 2.
        ground.AddMaterial(1, 0, 0);
        ground.AddMaterial(1, 0, 2);
        ground.AddGrid(
            4, 8, 1.0f, -4, -4, [](float, float) { return 0.0f; }, 1);
        ground.AddGrid(
            4, 8, 1.0f, 0, -4, [](float, float) { return 0.0f; }, 0);
        terrainBody = Own(new RigidBody(nullptr, new KdTerrain(ground.Build())));
        terrainBody->SetMatrix(Pose(0, 0, 0));
        EXPECT_TRUE(world->AddEntity(terrainBody));
    }
    RigidBody* Box(const QoMtx& at, bool moving, int group = 0) {
        RigidBody* b = moving ? UnitBox(at) : StaticBox(V(0.5f, 0.5f, 0.5f), at);
        b->SetLayer(uint8_t((b->GetLayer() & ~kPholmLayerGroupMask) | group));
        EXPECT_TRUE(world->AddEntity(b));
        return b;
    }
    PholmWorld* world = nullptr;
    KdTerrainBuilder ground;
    RigidBody* terrainBody = nullptr;
};

TEST_F(QueryTest, RayCastsFilterAndKeepTheNearest) {
    RigidBody* still = Box(Pose(1, 2, 0), false, 3);
    RigidBody* moving = Box(Pose(-1, 2, 0), true, 5);
    // A ray from inside the box reports that box.
    PholmRayQuery q;
    q.Init(P(1, 2, 0), V(0, 0, 5));
    PholmRayHit hit = FreshHit();
    ASSERT_TRUE(world->RayCast(q, &hit));
    EXPECT_EQ(hit.body, still);

    // Straight down: the default query hits either kind of body in any
    // group; the terrain under them answers with its own hit.
    const struct {
        const char* what;
        float x;
        int motionMask;
        uint32_t groupMask;
        uint16_t ignoreMask;
        float limit;
        Entity* body;
        float t;
    } cases[] = {
        {"static", 1, 3, 0xFFFF, 0, 1.0f, still, 0.1875f},
        {"moving", -1, 3, 0xFFFF, 0, 1.0f, moving, 0.1875f},
        {"motion mask 1 passes a moving body", -1, 1, 0xFFFF, 0, 1.0f, terrainBody, 0.5f},
        {"motion mask 2 passes static ones", 1, 2, 0xFFFF, 0, 1.0f, nullptr, 1.0f},
        {"group 3 not in the mask", 1, 3, 0xFFF7, 0, 1.0f, terrainBody, 0.5f},
        {"nothing nearer than half way", 3, 3, 0xFFFF, 0, 0.5f, nullptr, 0.5f},
        {"the ground's x < 0 half ignored", -3, 3, 0xFFFF, 2, 1.0f, nullptr, 1.0f},
        {"the ground's x > 0 half not", 3, 3, 0xFFFF, 2, 1.0f, terrainBody, 0.5f},
    };
    for (const auto& c : cases) {
        q.Init(P(c.x, 4, 0), V(0, -8, 0));
        q.motionMask = c.motionMask;
        q.groupMask = c.groupMask;
        q.ignoreMask = c.ignoreMask;
        hit = FreshHit(c.limit);
        EXPECT_EQ(world->RayCast(q, &hit), c.body != nullptr) << c.what;
        EXPECT_FLOAT_EQ(hit.distance, c.t) << c.what;
        if (c.body) {
            EXPECT_EQ(hit.body, c.body) << c.what;
        }
        if (c.body == terrainBody) {
            EXPECT_EQ(hit.shape, terrainBody->geom) << c.what;
            EXPECT_VEC3_NEAR(hit.normal, 0, 1, 0, 1e-6f);
        }
    }
    // Shapes that are not queryable are passed over.
    still->geom->ClearFlags(kPholmGeomQueryable);
    q.Init(P(1, 4, 0), V(0, -8, 0));
    hit = FreshHit();
    ASSERT_TRUE(world->RayCast(q, &hit));
    EXPECT_EQ(hit.body, terrainBody);
}

TEST_F(QueryTest, SphereSweepsAndShapeCasts) {
    RigidBody* box = Box(Pose(2, 0.5f, 0), false);
    PholmRayQuery q;
    q.Init(P(-2, 0.6f, 0), V(8, 0, 0));
    q.radius = 0.5f;
    PholmRayHit hit = FreshHit();
    ASSERT_TRUE(world->SweepCast(q, &hit));
    EXPECT_EQ(hit.body, box);
    EXPECT_NEAR(hit.distance, 3.0f / 8.0f, 2e-3f);
    EXPECT_VEC3_NEAR(hit.normal, -1, 0, 0, 1e-3f);

    // Down onto the ground.
    q.Init(P(-2, 3, 2), V(0, -4, 0));
    q.radius = 0.5f;
    hit = FreshHit();
    ASSERT_TRUE(world->SweepCast(q, &hit));
    EXPECT_EQ(hit.body, terrainBody);
    EXPECT_NEAR(hit.distance, 2.5f / 4.0f, 1e-6f);
    EXPECT_VEC3_NEAR(hit.point, -2, 0, 2, 1e-5f);
    // A zero direction tests only what overlaps the start.
    q.Init(P(-2, 3, 2), V(0, 0, 0));
    hit = FreshHit();
    EXPECT_FALSE(world->SweepCast(q, &hit));

    // A sphere shape cast down onto the box, then onto the ground.
    SphereGeom ball(0.25f);
    QoMtx at = Pose(2, 3, 0);
    ball.SetMatrix(&at);
    PholmRayQuery cast;
    cast.InitCast(&ball, V(0, -4, 0));
    hit = FreshHit();
    ASSERT_TRUE(world->ShapeCast(cast, &hit));
    EXPECT_EQ(hit.body, box);
    EXPECT_NEAR(hit.distance, (3.0f - 1.25f) / 4.0f, 2e-3f);
    at = Pose(-1.5f, 3, 0);
    hit = FreshHit();
    ASSERT_TRUE(world->ShapeCast(cast, &hit));
    EXPECT_EQ(hit.body, terrainBody);
    EXPECT_EQ(hit.shape, terrainBody->geom);
    EXPECT_NEAR(hit.distance, 2.75f / 4.0f, 2e-3f);
    EXPECT_VEC3_NEAR(hit.normal, 0, 1, 0, 1e-3f);
    EXPECT_EQ(ball.matrix, &at);
}

TEST_F(QueryTest, BoxGathersAndShapeLists) {
    RigidBody* still = Box(Pose(0.5f, 0.5f, 0.5f), false);
    RigidBody* moving = Box(Pose(3, 3, 3), true);
    PholmGeomList list;
    list.Init();
    // The box over two quads (four triangles) and the static box; the moving
    // box is outside the motion mask.
    EXPECT_EQ(world->GatherGeomsInBox(P(-0.5f, -1, 0.2f), P(0.5f, 1, 0.8f), &list, 0, 1), 2);
    ASSERT_EQ(list.count, 5);
    int triangles = 0;
    for (int i = 0; i < list.count; ++i)
        if (list.items[i]->kind == kPholmGeomTriangle) {
            ++triangles;
            EXPECT_EQ(list.items[i]->body, terrainBody);
            EXPECT_EQ(static_cast<TriangleGeom*>(list.items[i])->owner, terrainBody->geom);
        } else {
            EXPECT_EQ(list.items[i], still->geom);
        }
    EXPECT_EQ(triangles, 4);
    // The category mask passes the ground's x < 0 half over.
    PholmGeomList masked;
    masked.Init();
    world->GatherGeomsInBox(P(-0.5f, -1, 0.2f), P(0.5f, 1, 0.8f), &masked, 2, 3);
    EXPECT_EQ(masked.count, 3);
    masked.Free();
    const uint32_t free0 = PholmPool_FreeBytes();

    // Dropping entity kinds: none of a kind nobody has, then every shape of
    // rigid bodies, the four triangles deleted.
    EXPECT_EQ(list.RemoveEntityKinds(kPholmEntityCharacter | kPholmEntityWater), 5);
    EXPECT_EQ(list.RemoveEntityKinds(kPholmEntityRigidBody), 0);
    const uint32_t triangle = uint32_t(PholmPoolClassBytes(PholmPoolClassOf(sizeof(TriangleGeom))));
    EXPECT_EQ(PholmPool_FreeBytes() - free0, 4 * triangle);
    EXPECT_EQ(moving->geom->kind, kPholmGeomBox);

    // Releasing the storage deletes nothing: the shapes are the caller's.
    TriangleGeom* made = list.AddTriangle(P(0, 0, 0), P(0, 0, 1), P(1, 0, 0), nullptr);
    ASSERT_NE(made, nullptr);
    list.ReleaseStorage();
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.items, nullptr);
    EXPECT_EQ(made->kind, kPholmGeomTriangle);  // still alive
    delete made;

    // A full list of capacity 4 grows to 12 (10 rounded up).
    for (int i = 0; i < 5; ++i)
        list.Add(still->geom);
    EXPECT_EQ(list.capacity, 12);
    list.ReleaseStorage();
}

TEST_F(QueryTest, TerrainScaleFollowsAKinematicTarget) {
    auto* terrain = static_cast<KdTerrain*>(terrainBody->geom);
    terrainBody->MakeKinematic();
    QoMtx target = Pose(0, 0, 0);
    target.m[0][0] = 2.0f;
    g_pholmSettings.terrainScaleFollow = 0;
    terrainBody->MoveKinematic(target, 30.0f);
    EXPECT_VEC3_NEAR(terrain->scale, 1, 1, 1, 0);
    g_pholmSettings.terrainScaleFollow = 1;  // as at start-up
    terrainBody->MoveKinematic(target, 30.0f);
    EXPECT_VEC3_NEAR(terrain->scale, 2, 1, 1, 1e-6f);
    // A change within 2^-23 of the scale is no change.
    target.m[0][0] = 2.0002f;
    terrainBody->MoveKinematic(target, 30.0f);
    EXPECT_EQ(terrain->scale.x, 2.0f);
}

TEST_F(QueryTest, ClipBufferFilledForABox) {
    // A box 1 x 1 across centred on the ground at (2.5, 0, 0.5): the clip
    // keeps the quad under it (its neighbours only touch the sides), and
    // boxes are not triangles.
    Box(Pose(2.5f, 0.5f, 0.5f), false);
    QoMtx box = Pose(2.5f, 0, 0.5f, 0x4000, 0, 0);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            box.m[r][c] *= 0.5f;
    auto buffer = std::make_unique<PholmClipBuffer>();
    buffer->Reset();
    ASSERT_TRUE(world->ClipTrianglesInBox(box, buffer.get(), 0));
    EXPECT_EQ(buffer->polygonCount, 2);
    buffer->ComputeNormals();
    EXPECT_VEC3_NEAR(buffer->normals[0], 0, 1, 0, 1e-6f);
    // A filter that refuses everything leaves nothing.
    buffer->Reset();
    buffer->filter = [](const Geom*, const PholmVec&, const PholmVec&, const PholmVec&, void*) {
        return uint8_t(1);
    };
    EXPECT_FALSE(world->ClipTrianglesInBox(box, buffer.get(), 0));
    // Nor does an ignored category.
    buffer->Reset();
    EXPECT_FALSE(world->ClipTrianglesInBox(Pose(-2.5f, 0, 0.5f), buffer.get(), 2));
}

}  // namespace
