#include "physics/collision/complexagent.h"

#include "physics/collision/boxgeom.h"
#include "physics/collision/kdterrain.h"
#include "physics/collision/spheregeom.h"
#include "physics/collision/splinegeom.h"
#include "physics/collision/tests/collision_support.h"
#include "physics/collision/tests/kdterrain_builder.h"
#include "physics/collision/tilemapgeom.h"
#include "physics/collision/trianglegeom.h"
#include "physics/dynamics/entity.h"

#include <memory>

namespace {

// A list with its own storage.
struct ComplexContacts {
    ComplexContacts() { list.Init(storage, 32); }
    PholmContact storage[32];
    PholmContactList list;
};

// Flat ground of 2 x 2 quads of 4 m from (-4, -4) at y = 0, held by a static
// entity, and a ball of radius 0.5 well inside one triangle (the quads split
// along x = z), clear of every edge.
struct ComplexGround : Collision {
    void SetUp() override {
        Collision::SetUp();
        builder.AddGrid(2, 2, 4.0f, -4.0f, -4.0f, [](float, float) { return 0.0f; });
        terrain = std::make_unique<KdTerrain>(builder.Build());
        owner.SetLayer(kPholmLayerStatic);
        terrain->SetBody(&owner);
        ball.SetMatrix(&ballAt);
    }
    void TearDown() override {
        terrain.reset();  // before the pool goes
        Collision::TearDown();
    }
    void Place(float x, float y, float z) { ballAt = Pose(x, y, z); }

    KdTerrainBuilder builder;
    std::unique_ptr<KdTerrain> terrain;
    Entity owner;
    SphereGeom ball{0.5f};
    QoMtx ballAt = Pose(2.8f, 0.48f, 1.2f);
};

TEST_F(Collision, SwappedContactsFaceTheOtherWay) {
    SphereGeom a(1.0f), b(1.0f);
    a.SetMaterial(1);
    a.SetUserByte(2);
    a.SetCategory(3);
    a.userId = 4;
    PholmContact c{};
    c.normal = V(0, 1, 0, 1);
    c.pointA = P(1, 2, 3);
    c.pointB = P(4, 5, 6);
    c.SetShapes(&a, &b);
    c.depth = 0.5f;
    c.featureKey = 77;
    c.simplexIds[0] = 9;
    c.Swap();
    EXPECT_VEC3_NEAR(c.normal, 0, -1, 0, 0);
    EXPECT_EQ(c.normal.w, 1.0f);
    EXPECT_VEC3_NEAR(c.pointA, 4, 5, 6, 0);
    EXPECT_VEC3_NEAR(c.pointB, 1, 2, 3, 0);
    EXPECT_EQ(c.shapeA, &b);
    EXPECT_EQ(c.shapeB, &a);
    EXPECT_EQ(c.materialB, 1);
    EXPECT_EQ(c.userByteB, 2);
    EXPECT_EQ(c.categoryB, 3u);
    EXPECT_EQ(c.categoryA, 0u);
    // Kept: depth, user ids, simplex ids and feature key.
    EXPECT_EQ(c.userIdA, 4);
    EXPECT_EQ(c.depth, 0.5f);
    EXPECT_EQ(c.featureKey, 77u);
    EXPECT_EQ(c.simplexIds[0], 9);
}

TEST_F(ComplexGround, TerrainContactsInEitherOrder) {
    Agent* direct = Agent::Create(terrain.get(), &ball);
    Agent* mirror = Agent::Create(&ball, terrain.get());
    ASSERT_NE(dynamic_cast<ComplexAgent*>(direct), nullptr);
    ASSERT_NE(dynamic_cast<ComplexMirrorAgent*>(mirror), nullptr);
    EXPECT_EQ(static_cast<ComplexAgent*>(direct)->children, nullptr);  // none until used
    EXPECT_FALSE(direct->TestOverlap());
    EXPECT_FALSE(mirror->TestOverlap());

    ComplexContacts d, m;
    direct->GenerateContacts(&d.list);
    mirror->GenerateContacts(&m.list);
    ASSERT_GT(d.list.count, 0u);
    ASSERT_EQ(d.list.count, m.list.count);
    for (uint32_t i = 0; i < d.list.count; ++i) {
        const PholmContact& a = d.storage[i];
        const PholmContact& b = m.storage[i];
        EXPECT_VEC3_NEAR(a.normal, 0, -1, 0, 1e-5f);  // pushes the terrain out
        EXPECT_VEC3_NEAR(b.normal, 0, 1, 0, 1e-5f);   // pushes the ball out
        EXPECT_NEAR(a.depth, 0.02f, 1e-5f);
        EXPECT_NEAR(b.pointA.y, -0.02f, 1e-5f);  // the ball's lowest point
        EXPECT_TRUE(a.shapeA == terrain.get() || a.shapeB == terrain.get());
    }

    // Proximity: the mirror's contacts name the ball first.
    ComplexContacts dp, mp;
    EXPECT_TRUE(direct->ProximityTest(&dp.list, V(0.05f, 0, 0)));
    EXPECT_TRUE(mirror->ProximityTest(&mp.list, V(0.05f, 0, 0)));
    ASSERT_GT(mp.list.count, 0u);
    EXPECT_EQ(mp.storage[0].shapeA, &ball);
    EXPECT_EQ(dp.storage[0].shapeB, &ball);
    EXPECT_NEAR(mp.storage[0].normal.y, -dp.storage[0].normal.y, 1e-6f);
    Place(0, 3, 0);
    EXPECT_FALSE(mirror->ProximityTest(&mp.list, V(0.05f, 0, 0)));
    delete direct;
    delete mirror;
}

TEST_F(ComplexGround, GatheredPartsAreKeptOnlyForStillTerrain) {
    // A mark on the newest child lasts while the children are kept.
    const auto rebuilt = [](ComplexAgent* agent, const auto& move) {
        ComplexContacts c;
        agent->GenerateContacts(&c.list);
        if (!agent->children)
            return true;
        agent->children->skip = 1;
        move();
        agent->GenerateContacts(&c.list);
        return !agent->children || agent->children->skip == 0;
    };
    ComplexAgent agent(terrain.get(), &ball);
    EXPECT_FALSE(rebuilt(&agent, [&] { Place(3.0f, 0.48f, 1.2f); }));  // moved 0.2
    EXPECT_TRUE(rebuilt(&agent, [&] { Place(3.4f, 0.48f, 1.2f); }));   // moved 0.4
    owner.SetLayer(kPholmLayerDynamic);
    EXPECT_TRUE(rebuilt(&agent, [] {}));
    owner.SetLayer(kPholmLayerStatic);
    terrain->SetBody(nullptr);
    EXPECT_TRUE(rebuilt(&agent, [] {}));

    TileMapGeom map;
    map.Init(4.0f, 4.0f, 4, 4);
    map.SetBody(&owner);
    ComplexAgent tiles(&map, &ball);
    EXPECT_TRUE(rebuilt(&tiles, [] {}));
}

TEST_F(ComplexGround, TerrainCastsPassOverFacesTheyLeave) {
    ComplexAgent agent(terrain.get(), &ball);
    PholmContact contact;
    float t = 1.0f;
    // From below, moving up through the ground: every face is left behind.
    Place(2.8f, -2.0f, 1.2f);
    EXPECT_FALSE(agent.CastTest(V(0, 0, 0), V(0, 4, 0), &contact, &t));
    EXPECT_EQ(t, 1.0f);
    // From above, moving down: the ball meets the ground after 1.5 of 4 m.
    Place(2.8f, 2.0f, 1.2f);
    EXPECT_TRUE(agent.CastTest(V(0, 0, 0), V(0, -4, 0), &contact, &t));
    EXPECT_NEAR(t, 0.375f, 1e-3f);
    EXPECT_EQ(contact.shapeA, terrain.get());
    // The same seen from the ball, through the mirror.
    ComplexMirrorAgent mirror(&ball, terrain.get());
    t = 1.0f;
    EXPECT_TRUE(mirror.CastTest(V(0, -4, 0), V(0, 0, 0), &contact, &t));
    EXPECT_NEAR(t, 0.375f, 1e-3f);
    EXPECT_EQ(contact.shapeB, terrain.get());
    EXPECT_GT(contact.normal.y, 0.99f);
}

TEST_F(Collision, TubeSplinesCollideSegmentBySegment) {
    const PholmVec points[3] = {P(0, 0, 0), P(4, 0, 0), P(8, 0, 0)};
    SplineGeom tube(3, points);
    tube.radius = 0.5f;
    BoxGeom box(V(0.5f, 0.5f, 0.5f));
    const QoMtx at = Pose(6, 0.95f, 0);
    box.SetMatrix(&at);

    Agent* agent = Agent::Create(&tube, &box);
    ASSERT_NE(dynamic_cast<SplineAgent*>(agent), nullptr);
    EXPECT_FALSE(agent->TestOverlap());
    PholmContact c;
    float t = 1.0f;
    EXPECT_FALSE(agent->CastTest(V(0, 0, 0), V(0, -1, 0), &c, &t));
    ComplexContacts out;
    agent->GenerateContacts(&out.list);
    ASSERT_GT(out.list.count, 0u);
    for (uint32_t i = 0; i < out.list.count; ++i) {
        const PholmContact& k = out.storage[i];
        EXPECT_EQ(k.segmentIds[0], 1);
        EXPECT_EQ(k.segmentIds[1], 2);
        EXPECT_EQ(k.segmentIds[2], 0xFFFF);
        EXPECT_NEAR(k.depth, 0.05f, 1e-4f);
        EXPECT_VEC3_NEAR(k.normal, 0, -1, 0, 1e-5f);
        // Moved by (radius - depth) along the normal, from the tube's top.
        EXPECT_NEAR(k.pointA.y, k.depth, 1e-4f);
        EXPECT_GE(k.pointA.x, 5.5f - 1e-4f);
    }
    delete agent;

    // A triangle of the caller's against the tube: it is collided, and left
    // to its owner.
    TriangleGeom floor;
    floor.SetVertices(P(-1, -0.45f, -1), P(-1, -0.45f, 1), P(9, -0.45f, 0));
    agent = Agent::Create(&floor, &tube);
    ASSERT_NE(agent, nullptr);
    ComplexContacts under;
    agent->GenerateContacts(&under.list);
    EXPECT_GT(under.list.count, 0u);
    delete agent;
    EXPECT_EQ(floor.kind, kPholmGeomTriangle);
}

TEST_F(Collision, WallSplinesCollideThroughTheirTriangles) {
    const float raw[6] = {0, 0, 0, 4, 0, 0};
    const PholmSplineData record = {raw, 2, 1};
    SplineGeom wall(&record);
    SphereGeom ball(0.5f);
    // Against the side the walls face, clear of the edges of its triangles.
    const QoMtx at = Pose(2, 5, -0.45f);
    ball.SetMatrix(&at);
    Agent* agent = Agent::Create(&ball, &wall);
    ASSERT_NE(dynamic_cast<SplineMirrorAgent*>(agent), nullptr);
    ComplexContacts out;
    agent->GenerateContacts(&out.list);
    ASSERT_GT(out.list.count, 0u);
    EXPECT_VEC3_NEAR(out.storage[0].normal, 0, 0, -1, 1e-5f);
    EXPECT_NEAR(out.storage[0].depth, 0.05f, 1e-4f);
    EXPECT_NEAR(out.storage[0].pointA.z, 0.05f, 1e-4f);  // the ball's deepest point
    delete agent;
}

}  // namespace
