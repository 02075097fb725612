/*
 * Checks the triangle both as a shape of its own and as a piece made for another shape. Queries
 * give a start and a movement, and hit.distance is the fraction of that movement at first contact.
 * The triangle solves ellipsoid casts itself and passes box casts to a convex pair agent. For
 * contacts, the edge bits decide which normals are corrected, and the owner decides which shape is
 * named, while material and id remain the triangle's.
 */
#include "physics/collision/trianglegeom.h"

#include "physics/collision/agent.h"
#include "physics/collision/boxgeom.h"
#include "physics/collision/convexconvexagent.h"
#include "physics/collision/ellipsoidgeom.h"
#include "physics/collision/geomlist.h"
#include "physics/collision/spheregeom.h"
#include "physics/collision/tests/collision_support.h"

#include <cmath>
#include <memory>

namespace {

// The unit right triangle in the plane y = 0, facing up: A at the origin,
// B on +z, C on +x.
TriangleGeom FloorTriangle() {
    TriangleGeom t;
    // (B - A) x (C - A) points along +y, so this order of corners makes the upper side the front;
    // swapping two corners would turn the face over.
    t.SetVertices(P(0, 0, 0), P(0, 0, 1), P(1, 0, 0));
    return t;
}

TEST_F(Collision, TriangleRayTest) {
    TriangleGeom t = FloorTriangle();
    // Each hit comes after 1 of 2 units, hence 0.5, and points on an edge or corner count as
    // inside. In the last row the limit is 0.5 as well: an equal distance does not replace the hit
    // already held.
    const struct {
        const char* what;
        PholmVec start, dir;
        int flags;
        float limit;
        bool hit;
        float t;
    } cases[] = {
        {"inside", P(0.25f, 1, 0.25f), V(0, -2, 0), 3, 1.0f, true, 0.5f},
        {"corner A", P(0, 1, 0), V(0, -2, 0), 3, 1.0f, true, 0.5f},
        {"corner B", P(0, 1, 1), V(0, -2, 0), 3, 1.0f, true, 0.5f},
        {"edge B-C (u + w = 1)", P(0.5f, 1, 0.5f), V(0, -2, 0), 3, 1.0f, true, 0.5f},
        {"outside", P(0.75f, 1, 0.75f), V(0, -2, 0), 3, 1.0f, false, 0},
        {"back face", P(0.25f, -1, 0.25f), V(0, 2, 0), 3, 1.0f, false, 0},
        {"back face, two-sided", P(0.25f, -1, 0.25f), V(0, 2, 0), 3 | kPholmQueryTwoSided, 1.0f,
         true, 0.5f},
        {"parallel", P(-1, 0, 0.25f), V(3, 0, 0), 3 | kPholmQueryTwoSided, 1.0f, false, 0},
        {"short of the plane", P(0.25f, 1, 0.25f), V(0, -0.5f, 0), 3, 1.0f, false, 0},
        {"at the current distance", P(0.25f, 1, 0.25f), V(0, -2, 0), 3, 0.5f, false, 0},
    };
    for (const auto& c : cases) {
        PholmRayHit hit = FreshHit(c.limit);
        EXPECT_EQ(t.RayTest(Ray(c.start, c.dir, c.flags), &hit), c.hit) << c.what;
        if (!c.hit) {
            EXPECT_EQ(hit.distance, c.limit) << c.what;
            continue;
        }
        EXPECT_FLOAT_EQ(hit.distance, c.t) << c.what;
        EXPECT_EQ(hit.shape, &t);
        // The normal stays the face's +y even for the two-sided hit from below; it is not turned
        // to meet the ray.
        EXPECT_VEC3_NEAR(hit.normal, 0, 1, 0, 1e-6f);
        EXPECT_EQ(hit.normal.w, 1.0f);
        EXPECT_NEAR(hit.point.y, 0.0f, 1e-6f) << c.what;
    }
}

TEST_F(Collision, TriangleSphereSweep) {
    TriangleGeom t = FloorTriangle();
    TriangleGeom point;
    point.SetVertices(P(0.2f, 0, 0.2f), P(0.2f, 0, 0.2f), P(0.2f, 0, 0.2f));
    EXPECT_VEC3_NEAR(point.boundsMin, 0.2f, 0, 0.2f, 0);
    EXPECT_VEC3_NEAR(point.boundsMax, 0.2f, 0, 0.2f, 0);
    // The radius is 0.5. Face: (2 - 0.5) / 4 = 0.375. Edge: the centre passes 0.3 beside it and
    // touches at height sqrt(0.25 - 0.09) = 0.4, so (2 - 0.4) / 4 = 0.4. Vertex: 0.3 off in both x
    // and z leaves a height of sqrt(0.25 - 0.18). A start in contact reports 0 and a point one
    // radius below the centre, 0.2 - 0.5 = -0.3. Unlike in the ray test, the two-sided flag does
    // not admit a start from behind.
    const struct {
        const char* what;
        TriangleGeom* tri;
        PholmVec start, dir;
        int flags;
        bool hit;
        float t;
        PholmVec point, normal;
    } cases[] = {
        {"face", &t, P(0.25f, 2, 0.25f), V(0, -4, 0), 3, true, 0.375f, P(0.25f, 0, 0.25f),
         V(0, 1, 0)},
        {"vertex A", &t, P(-0.3f, 2, -0.3f), V(0, -4, 0), 3, true, (2.0f - std::sqrt(0.07f)) / 4.0f,
         P(0, 0, 0), V(-0.3f, std::sqrt(0.07f), -0.3f)},
        {"edge A-C", &t, P(0.5f, 2, -0.3f), V(0, -4, 0), 3, true, 0.4f, P(0.5f, 0, 0),
         V(0, 0.8f, -0.6f)},
        {"starts overlapping", &t, P(0.25f, 0.2f, 0.25f), V(0, -1, 0), 3, true, 0.0f,
         P(0.25f, -0.3f, 0.25f), V(0, 1, 0)},
        {"starts overlapping, rejected", &t, P(0.25f, 0.2f, 0.25f), V(0, -1, 0),
         3 | kPholmQueryIgnoreInside, false, 0, P(0, 0, 0), V(0, 0, 0)},
        {"parallel", &t, P(-1, 0.4f, 0.25f), V(3, 0, 0), 3, false, 0, P(0, 0, 0), V(0, 0, 0)},
        {"almost parallel", &t, P(-1, 0.6f, 0.25f), V(1, -0.00005f, 0), 3, false, 0, P(0, 0, 0),
         V(0, 0, 0)},
        {"centre behind, two-sided", &t, P(0.25f, -1, 0.25f), V(0, 4, 0), 3 | kPholmQueryTwoSided,
         false, 0, P(0, 0, 0), V(0, 0, 0)},
        {"misses beside", &t, P(3, 2, 3), V(0, -4, 0), 3, false, 0, P(0, 0, 0), V(0, 0, 0)},
        {"degenerate", &point, P(0.2f, 2, 0.2f), V(0, -4, 0), 3, false, 0, P(0, 0, 0), V(0, 0, 0)},
    };
    for (const auto& c : cases) {
        PholmRayQuery q = Ray(c.start, c.dir, c.flags);
        q.radius = 0.5f;
        PholmRayHit hit = FreshHit();
        EXPECT_EQ(c.tri->SweepTest(q, &hit), c.hit) << c.what;
        if (!c.hit)
            continue;
        EXPECT_NEAR(hit.distance, c.t, 1e-6f) << c.what;
        EXPECT_VEC3_NEAR(hit.point, c.point.x, c.point.y, c.point.z, 1e-5f);
        // The vertex row gives its normal as centre minus contact point, which has the sphere's
        // radius as its length, so the expected normals are scaled to 1 first.
        const float len =
            std::sqrt(c.normal.x * c.normal.x + c.normal.y * c.normal.y + c.normal.z * c.normal.z);
        EXPECT_VEC3_NEAR(hit.normal, c.normal.x / len, c.normal.y / len, c.normal.z / len, 1e-5f);
        EXPECT_EQ(hit.shape, c.tri);
    }
}

TEST_F(Collision, TriangleCastsEllipsoidsAsSpheresAndOthersThroughAgents) {
    TriangleGeom t;
    t.SetVertices(P(-2, 0, -2), P(-2, 0, 2), P(2, 0, -2));
    // Radii 0.5 across, 1 up: its bottom reaches the floor after 2 of 4.
    EllipsoidGeom ellipsoid(V(0.5f, 1, 0.5f));
    QoMtx at = Pose(-0.5f, 3, -0.5f);
    ellipsoid.SetMatrix(&at);
    PholmRayQuery q;
    q.InitCast(&ellipsoid, V(0, -4, 0));
    PholmRayHit hit = FreshHit();
    ASSERT_TRUE(t.CastTest(q, &hit));
    EXPECT_NEAR(hit.distance, 0.5f, 1e-6f);
    EXPECT_VEC3_NEAR(hit.point, -0.5f, 0, -0.5f, 1e-5f);
    EXPECT_VEC3_NEAR(hit.normal, 0, 1, 0, 1e-6f);
    EXPECT_EQ(hit.shape, &t);

    // Moving away from the front face: no test at all.
    q.InitCast(&ellipsoid, V(0, 4, 0));
    // The record still holds 0.5 from the first cast, which would act as the limit of this one.
    hit = FreshHit();
    EXPECT_FALSE(t.CastTest(q, &hit));

    // A box goes through the convex pair agent.
    BoxGeom box(V(0.5f, 0.5f, 0.5f));
    QoMtx boxAt = Pose(-0.5f, 2, -0.5f);
    box.SetMatrix(&boxAt);
    q.InitCast(&box, V(0, -4, 0));
    hit = FreshHit();
    ASSERT_TRUE(t.CastTest(q, &hit));
    // The bottom of the box starts at 1.5 and moves by 4, hence 0.375. The tolerance of 0.002
    // amounts to 0.008 of travel.
    EXPECT_NEAR(hit.distance, 0.375f, 0.002f);
    EXPECT_VEC3_NEAR(hit.normal, 0, 1, 0, 1e-3f);
}

TEST_F(Collision, TriangleInnerEdgeRule) {
    TriangleGeom t = FloorTriangle();  // face normal +y; edge 0 on x = 0
    // With flip 0 the normal must run against the face's +y, with flip 1 along it; the opposite
    // sense is rejected. An accepted normal that leans across an inner edge is replaced by the
    // upright one, so (0.6, -0.8, 0) becomes (0, -1, 0), while a lean across an outer edge is
    // kept. Even a lean of 0.0005 is corrected.
    const struct {
        const char* what;
        PholmVec normal;
        int flip;
        uint8_t edges;
        bool accepted;
        PholmVec out;
    } cases[] = {
        {"along the face normal", V(0, 1, 0, 1), 0, 7, false, V(0, 1, 0)},
        {"across inner edge 0", V(0.6f, -0.8f, 0, 1), 0, 1, true, V(0, -1, 0)},
        {"across outer edge 0", V(0.6f, -0.8f, 0, 1), 0, 6, true, V(0.6f, -0.8f, 0)},
        {"first shape, across inner edge 0", V(0.6f, 0.8f, 0, 1), 1, 1, true, V(0, 1, 0)},
        {"first shape, from behind", V(0, -1, 0, 1), 1, 7, false, V(0, -1, 0)},
        {"straight into the face", V(0, -1, 0, 1), 0, 7, true, V(0, -1, 0)},
        // In-plane part along -x: out across edge 0, in across edge 1.
        {"across inner edge 1", V(-0.0005f, -1, 0, 1), 0, 2, true, V(0, -1, 0)},
        {"across outer edge 1", V(-0.0005f, -1, 0, 1), 0, 5, true, V(-0.0005f, -1, 0)},
    };
    for (const auto& c : cases) {
        // Bit i marks edge i as inner: 6 leaves only edge 0 outer, 5 only edge 1.
        t.edgeBits = c.edges;
        PholmVec n = c.normal;
        EXPECT_EQ(t.AcceptsNormal(&n, c.flip), c.accepted) << c.what;
        if (c.accepted) {
            EXPECT_VEC3_NEAR(n, c.out.x, c.out.y, c.out.z, 1e-6f);
            EXPECT_EQ(n.w, 1.0f);
        }
    }
}

TEST_F(Collision, TriangleSupportClosestPointAndRecord) {
    TriangleGeom t = FloorTriangle();
    // Ties go to the later corner: for +y all three are level and C wins, for -x A and B are level
    // and B wins. Only the last direction singles out A.
    const struct {
        PholmVec dir;
        int index;
    } support[] = {{V(0, 1, 0), 2}, {V(-1, 0, 0), 1}, {V(0, 0, -1), 2}, {V(-1, 0, -1), 0}};
    for (const auto& s : support) {
        PholmVec p;
        int32_t cache = -1;
        t.Support(s.dir, &p, &cache);
        EXPECT_EQ(cache, s.index);
        const PholmVec& corner = s.index == 0 ? t.a : (s.index == 1 ? t.b : t.c);
        EXPECT_TRUE(PholmVecEqual3(p, corner));
    }

    // No inside: a point below the face is as far as one above.
    PholmVec at;
    // The result is the squared distance, 2 * 2 = 4 from either side; the corner case below gives
    // 1 + 1 = 2.
    EXPECT_FLOAT_EQ(t.ClosestPoint(P(0.25f, 2, 0.25f), &at, 0), 4.0f);
    EXPECT_FLOAT_EQ(t.ClosestPoint(P(0.25f, -2, 0.25f), &at, 0), 4.0f);
    EXPECT_VEC3_NEAR(at, 0.25f, 0, 0.25f, 1e-6f);
    EXPECT_FLOAT_EQ(t.ClosestPoint(P(-1, 0, -1), &at, 0), 2.0f);
    EXPECT_VEC3_NEAR(at, 0, 0, 0, 0);

    g_pholmSettings.triangleMargin = 0.02f;
    t.userId = 0x12345;
    t.edgeBits = 0x2D;  // inner edges 0 and 2, solver edges 5
    t.SetMaterial(3);
    PholmContactFeature record{};
    // The reference point is set beforehand because the single-point mode at the end takes its one
    // vertex from it.
    record.referencePoint = P(9, 9, 9);
    int32_t cache = -1;
    t.FillShapeRecord(V(0, -1, 0), &cache, &record);
    EXPECT_EQ(record.vertexCount, 3);
    EXPECT_TRUE(PholmVecEqual3(record.vertices[2], t.c));
    // The search direction points down, so the +y face normal is stored turned round, and flip
    // records that.
    EXPECT_VEC3_NEAR(record.faceNormal, 0, -1, 0, 1e-6f);
    EXPECT_EQ(record.flip, 1);
    EXPECT_EQ(record.featureId, 0x2345);
    EXPECT_EQ(record.innerEdges, 5);
    EXPECT_EQ(record.furtherEdges, 5);
    EXPECT_EQ(record.margin, 0.02f);
    EXPECT_EQ(record.shape, &t);
    EXPECT_EQ(record.material, 3);
    g_pholmSettings.clothSinglePoint = 1;
    t.FillShapeRecord(V(0, -1, 0), &cache, &record);
    EXPECT_EQ(record.vertexCount, 1);
    EXPECT_TRUE(PholmVecEqual3(record.vertices[0], P(9, 9, 9)));
}

TEST_F(Collision, TrianglesMadeOnDemand) {
    const uint32_t free0 = PholmPool_FreeBytes();
    PholmGeomList list;
    list.Init();
    QoMtx m = Pose(10, 0, 0, 0, 0x4000, 0);
    // The corners are stored already transformed: C = (1, 0, 0) turns to (0, 0, -1) and moves to
    // (10, 0, -1), which is where the bounds get their lowest z.
    TriangleGeom* t = list.AddTriangle(P(0, 0, 0), P(0, 0, 1), P(1, 0, 0), &m);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(list.count, 1);
    EXPECT_EQ(t->kind, kPholmGeomTriangle);
    EXPECT_EQ(t->owner, nullptr);
    EXPECT_EQ(t->edgeBits, 0);
    EXPECT_VEC3_NEAR(t->b, 11, 0, 0, 1e-6f);  // +z turned a quarter about y is +x
    EXPECT_VEC3_NEAR(t->boundsMin, 10, 0, -1, 1e-6f);
    EXPECT_VEC3_NEAR(t->boundsMax, 11, 0, 0, 1e-6f);
    // The triangle stays where it is whatever matrix it is given.
    t->SetMatrix(&m);
    EXPECT_EQ(t->matrix, &g_pholmSettings.identity);

    // A clone copies every field; a contact names the owner for either.
    SphereGeom owner(1);
    t->owner = &owner;
    t->edgeBits = 3;
    t->userId = 7;
    std::unique_ptr<Geom> copy(t->Clone());
    auto* c = static_cast<TriangleGeom*>(copy.get());
    EXPECT_EQ(c->owner, &owner);
    EXPECT_EQ(c->edgeBits, 3);
    EXPECT_EQ(c->userId, 7);
    EXPECT_TRUE(PholmVecEqual3(c->c, t->c));
    EXPECT_EQ(PholmContactShapeOf(c), &owner);
    TriangleGeom loose;
    EXPECT_EQ(PholmContactShapeOf(&loose), &loose);
    EXPECT_EQ(PholmContactShapeOf(&owner), &owner);

    // The list deletes what it made: the pool gets both triangles and the
    // list's four slots back.
    copy.reset();
    list.Free();
    const uint32_t triangle = uint32_t(PholmPoolClassBytes(PholmPoolClassOf(sizeof(TriangleGeom))));
    // The count ends above its starting value, since these blocks were not counted as free at the
    // start but are once given back. The two triangles are the list's and the clone, each counted
    // at the size of its pool class and not at sizeof.
    EXPECT_EQ(PholmPool_FreeBytes() - free0, 2 * triangle + 4 * sizeof(Geom*));
    EXPECT_EQ(list.items, nullptr);
}

TEST_F(Collision, TriangleContactsNameTheOwnerWithTheTrianglesMaterial) {
    // A box resting on a big triangle made by a shape: the manifold's
    // contacts name that shape, with the triangle's own material and id (the
    // clipped triangle comes first, having fewer corners).
    SphereGeom owner(1);
    // The owner's material differs from the triangle's, so a contact that took the wrong one would
    // show.
    owner.SetMaterial(1);
    TriangleGeom t;
    t.SetVertices(P(-5, 0, -5), P(-5, 0, 5), P(5, 0, -5));
    t.owner = &owner;
    t.SetMaterial(6);
    t.userId = 42;
    BoxGeom box(V(0.5f, 0.5f, 0.5f));
    // The bottom lies at 0.499 - 0.5 = -0.001, a slight overlap. The box spans -1.5 to -0.5 in x
    // and z, wholly inside the triangle's x + z <= 0, so its four bottom corners give the four
    // contacts.
    QoMtx at = Pose(-1, 0.499f, -1);
    box.SetMatrix(&at);
    std::unique_ptr<Agent> agent(Agent::Create(&box, &t));
    ASSERT_NE(agent, nullptr);
    PholmContact storage[16];
    PholmContactList list;
    list.Init(storage, 16);
    agent->GenerateContacts(&list);
    ASSERT_EQ(list.count, 4u);
    for (uint32_t i = 0; i < list.count; ++i) {
        EXPECT_EQ(storage[i].shapeA, &owner);
        EXPECT_EQ(storage[i].shapeB, &box);
        EXPECT_EQ(storage[i].materialA, 6);
        EXPECT_EQ(storage[i].userIdA, 42);
        // The normal points from shape A up to shape B, although the box was handed to Create
        // first.
        EXPECT_VEC3_NEAR(storage[i].normal, 0, 1, 0, 1e-4f);
        EXPECT_NEAR(storage[i].pointA.y, -0.001f, 1e-4f);
    }
}

}  // namespace
