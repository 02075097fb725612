#include "physics/collision/agent.h"

#include "physics/collision/boxgeom.h"
#include "physics/collision/capsulegeom.h"
#include "physics/collision/complexagent.h"
#include "physics/collision/compoundagent.h"
#include "physics/collision/convexconvexagent.h"
#include "physics/collision/dynamicmesh.h"
#include "physics/collision/ellipsoidgeom.h"
#include "physics/collision/spheregeom.h"
#include "physics/collision/tests/collision_support.h"
#include "physics/dynamics/entity.h"

#include "davade/qomath/qoangle.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// A list with its own storage.
struct AgentContacts {
    explicit AgentContacts(uint32_t capacity) : storage(capacity) {
        list.Init(storage.data(), capacity);
    }
    const PholmContact& operator[](uint32_t i) const { return storage[i]; }
    uint32_t size() const { return list.count; }
    std::vector<PholmContact> storage;
    PholmContactList list;
};

// The manifold of a stack agent for (a, b).
AgentContacts AgentManifold(Geom* a, Geom* b) {
    ConvexConvexAgent agent(a, b);
    AgentContacts out(8);
    agent.GenerateContacts(&out.list);
    return out;
}

TEST_F(Collision, FactoryMakesConvexAgentsForConvexPairs) {
    SphereGeom sphere(0.5f);
    BoxGeom box(V(1, 1, 1));
    EXPECT_EQ(Agent::Create(nullptr, &box), nullptr);
    EXPECT_EQ(Agent::Create(&sphere, nullptr), nullptr);

    const uint32_t before = PholmPool_FreeBytes();
    Agent* agent = Agent::Create(&sphere, &box);
    auto* convex = dynamic_cast<ConvexConvexAgent*>(agent);
    ASSERT_NE(convex, nullptr);
    EXPECT_EQ(convex->geomA, &sphere);
    EXPECT_EQ(convex->geomB, &box);
    EXPECT_EQ(convex->hintA, -1);
    EXPECT_EQ(convex->hintB, -1);
    EXPECT_EQ(convex->skip, 0);
    EXPECT_EQ(convex->next, nullptr);
    EXPECT_EQ(convex->prev, nullptr);
    delete agent;  // back to the free list of its class
    EXPECT_EQ(PholmPool_FreeBytes(),
              before + PholmPoolClassBytes(PholmPoolClassOf(sizeof(ConvexConvexAgent))));
}

TEST_F(Collision, FactoryRowsUnwrapTransformsThenCompoundsThenComplexShapes) {
    enum : int {
        kTerrain = kPholmGeomKdTerrain,
        kSpline = kPholmGeomSpline,
        kTriangle = kPholmGeomTriangle,
        kBox = kPholmGeomBox,
        kSphere = kPholmGeomSphere,
        kCapsule = kPholmGeomCapsule,
        kCompound = kPholmGeomCompound,
        kTransform = kPholmGeomTransform,
        kDynamicMesh = kPholmGeomDynamicMesh,
        kTileMap = kPholmGeomTileMap,
        kSkin = kPholmGeomGhkSkin,
    };
    const struct {
        int a, b;
        PholmAgentCreator expected;
    } cases[] = {
        {kSphere, kBox, &ConvexConvexAgent::Create},
        {kTriangle, kSkin, &ConvexConvexAgent::Create},
        {kTerrain, kSphere, &ComplexAgent::Create},
        {kTileMap, kTriangle, &ComplexAgent::Create},
        {kBox, kTerrain, &ComplexMirrorAgent::Create},
        {kSphere, kTileMap, &ComplexMirrorAgent::Create},
        {kSpline, kBox, &SplineAgent::Create},
        {kCapsule, kSpline, &SplineMirrorAgent::Create},
        {kCompound, kSphere, &CompoundAgent::CreateCompoundShape},
        {kSphere, kCompound, &CompoundAgent::CreateShapeCompound},
        {kCompound, kCompound, &CompoundAgent::CreateCompoundCompound},
        {kTerrain, kCompound, &CompoundAgent::CreateShapeCompound},
        {kCompound, kSpline, &CompoundAgent::CreateCompoundShape},
        {kTransform, kSphere, &TransformAgent::CreateTransformShape},
        {kBox, kTransform, &TransformAgent::CreateShapeTransform},
        {kTransform, kTransform, &TransformAgent::CreateTransformTransform},
        {kTransform, kCompound, &TransformAgent::CreateTransformShape},
        {kCompound, kTransform, &TransformAgent::CreateShapeTransform},
        {kTileMap, kTransform, &TransformAgent::CreateShapeTransform},
        {kTerrain, kTerrain, nullptr},
        {kTerrain, kTileMap, nullptr},
        {kSpline, kTerrain, nullptr},
        {kSpline, kSpline, nullptr},
        {kDynamicMesh, kSphere, &DynamicMeshAgent::Create},
        {kBox, kDynamicMesh, &DynamicMeshMirrorAgent::Create},
        {kDynamicMesh, kDynamicMesh, nullptr},
        {9, kSphere, nullptr},
        {kSphere, 10, nullptr},
        {15, kTerrain, nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PholmAgent_GetCreator(c.a, c.b), c.expected) << c.a << " " << c.b;
}

TEST_F(Collision, FullContactListOverwritesItsLastRecord) {
    AgentContacts one(1);
    one.list.Append()->depth = 1.0f;
    one.list.Append()->depth = 2.0f;
    EXPECT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].depth, 2.0f);
    PholmContactList none;
    none.Init(nullptr, 0);
    EXPECT_EQ(none.Append(), nullptr);
}

TEST_F(Collision, SpheresNearlyTouchingGiveOneContactEachWay) {
    SphereGeom a(0.5f), b(0.5f);
    const QoMtx atA = Pose(0, 0, 0), near = Pose(1.02f, 0, 0), far = Pose(1.1f, 0, 0);
    a.SetMatrix(&atA);
    a.SetMaterial(3);
    a.userId = 7;
    b.SetCategory(0x40);
    b.SetMatrix(&near);
    ConvexConvexAgent agent(&a, &b);

    AgentContacts proximity(4);
    ASSERT_TRUE(agent.ProximityTest(&proximity.list, V(0.05f, 0, 0)));
    ASSERT_EQ(proximity.size(), 1u);
    const PholmContact& c = proximity[0];
    EXPECT_NEAR(c.depth, -0.02f, 1e-5f);
    EXPECT_VEC3_NEAR(c.normal, 1, 0, 0, 1e-6f);  // first towards second
    EXPECT_EQ(c.normal.w, 1.0f);
    EXPECT_VEC3_NEAR(c.pointA, 0.5f, 0, 0, 1e-6f);
    EXPECT_VEC3_NEAR(c.pointB, 0.52f, 0, 0, 1e-6f);
    EXPECT_EQ(c.shapeA, &a);
    EXPECT_EQ(c.shapeB, &b);
    EXPECT_EQ(c.materialA, 3);
    EXPECT_EQ(c.categoryB, 0x40u);
    EXPECT_EQ(c.userIdA, 7);
    EXPECT_EQ(c.userIdB, -1);
    EXPECT_EQ(c.simplexIds[1], 0xFFFF);  // one simplex vertex: one id each
    EXPECT_EQ(c.simplexIds[4], 0xFFFF);

    AgentContacts manifold(4);
    agent.GenerateContacts(&manifold.list);
    ASSERT_EQ(manifold.size(), 1u);
    EXPECT_NEAR(manifold[0].depth, -0.02f, 1e-5f);
    EXPECT_VEC3_NEAR(manifold[0].normal, -1, 0, 0, 1e-6f);  // second towards first
    EXPECT_VEC3_NEAR(manifold[0].pointA, 0.5f, 0, 0, 1e-6f);
    EXPECT_VEC3_NEAR(manifold[0].pointB, 0.5f, 0, 0, 1e-6f);
    EXPECT_EQ(manifold[0].featureKey & 0xFFFF, 0u);

    b.SetMatrix(&far);  // a gap of 0.1: beyond the tolerance
    AgentContacts nothing(4);
    EXPECT_FALSE(agent.ProximityTest(&nothing.list, V(0.05f, 0, 0)));
    agent.GenerateContacts(&nothing.list);
    EXPECT_EQ(nothing.size(), 0u);
}

// A small box resting 0.01 into a large one, in both orders: four contacts
// at the small box's bottom corners (the big box's surface), each pushing the
// agent's first shape out and named after the corner it sits at: a corner of
// the clipped face when the small box comes first, a corner of the reference
// face when the big one does.
TEST_F(Collision, BoxRestingOnBoxGivesFourClippedCorners) {
    BoxGeom small(V(0.5f, 0.5f, 0.5f)), big(V(2, 0.5f, 2));
    const QoMtx top = Pose(0.3f, 0.99f, -0.2f), floor = Pose(0, 0, 0);
    small.SetMatrix(&top);
    big.SetMatrix(&floor);
    for (const bool smallFirst : {true, false}) {
        Geom* first = smallFirst ? static_cast<Geom*>(&small) : &big;
        const AgentContacts out = AgentManifold(first, first == &small ? &big : &small);
        ASSERT_EQ(out.size(), 4u) << smallFirst;
        std::vector<uint32_t> indices;
        for (uint32_t i = 0; i < out.size(); ++i) {
            const PholmContact& c = out[i];
            indices.push_back(c.featureKey & 0xFFFF);
            EXPECT_NEAR(c.depth, 0.01f, 1e-5f);
            EXPECT_VEC3_NEAR(c.normal, 0, smallFirst ? 1.0f : -1.0f, 0, 1e-4f);
            EXPECT_NEAR(c.pointA.y, smallFirst ? 0.49f : 0.5f, 1e-5f);
            EXPECT_NEAR(QoFabs(c.pointA.x - 0.3f), 0.49f, 1e-5f);
            EXPECT_NEAR(QoFabs(c.pointA.z + 0.2f), 0.49f, 1e-5f);
            EXPECT_EQ(c.shapeA, first);  // a tie keeps the first feature as P
        }
        const uint32_t corner = smallFirst ? 0x1000 : 0x2000;
        EXPECT_EQ(indices, (std::vector<uint32_t>{corner, corner + 1, corner + 2, corner + 3}));
        // The faces' bits: the small box's bottom (-y) and the big box's top.
        EXPECT_EQ(out[0].featureKey >> 16, 0xCu);
    }
    // Two equal boxes stacked flush: corners on the side planes count once.
    BoxGeom upper(V(0.5f, 0.5f, 0.5f)), lower(V(0.5f, 0.5f, 0.5f));
    const QoMtx above = Pose(0, 0.995f, 0), below = Pose(0, 0, 0);
    upper.SetMatrix(&above);
    lower.SetMatrix(&below);
    EXPECT_EQ(AgentManifold(&upper, &lower).size(), 4u);
}

// Two equal boxes stacked, the upper one nudged by less than a millimetre or
// turned by a fraction of a degree, as the boxes of a column jitter from step
// to step: every contact near a corner keeps the name it has when the boxes
// line up, whichever corners the clipping happens to keep or cut, and the
// names within a manifold differ.
TEST_F(Collision, ContactNamesStayWithTheirCornersAsBoxesShift) {
    BoxGeom upper(V(0.5f, 0.5f, 0.5f)), lower(V(0.5f, 0.5f, 0.5f));
    const QoMtx below = Pose(0, 0, 0);
    lower.SetMatrix(&below);
    const QoMtx aligned = Pose(0, 0.995f, 0);
    upper.SetMatrix(&aligned);
    const AgentContacts reference = AgentManifold(&upper, &lower);
    ASSERT_EQ(reference.size(), 4u);
    const auto quadrant = [](const PholmContact& c) {
        return (c.pointA.x > 0.0f ? 1 : 0) + (c.pointA.z > 0.0f ? 2 : 0);
    };
    uint32_t keys[4] = {};
    for (uint32_t i = 0; i < 4; ++i)
        keys[quadrant(reference[i])] = reference[i].featureKey;
    const struct {
        float x, z;
        int ax, ay, az;  // turns in 1/65536 of a full turn
    } shifts[] = {
        {0.0004f, 0, 0, 0, 0},
        {-0.0004f, 0.0003f, 0, 0, 0},
        {0.0001f, -0.0002f, 0, 0, 0},
        {0, 0, 0, 60, 0},
        {0, 0, 0, -60, 0},
        {0.0003f, 0.0003f, 0, 30, 0},
        {-0.0002f, 0, 40, 0, 0},
        {0, 0.0002f, 0, 0, -40},
        {0.0003f, -0.0003f, 20, -20, 20},
    };
    for (const auto& shift : shifts) {
        SCOPED_TRACE(testing::Message() << shift.x << " " << shift.z << " " << shift.ax << " "
                                        << shift.ay << " " << shift.az);
        const QoMtx moved = Pose(shift.x, 0.995f, shift.z, shift.ax, shift.ay, shift.az);
        upper.SetMatrix(&moved);
        const AgentContacts out = AgentManifold(&upper, &lower);
        ASSERT_GE(out.size(), 4u);
        int found = 0;
        for (uint32_t i = 0; i < out.size(); ++i) {
            for (uint32_t j = 0; j < i; ++j)
                EXPECT_NE(out[i].featureKey, out[j].featureKey);
            const PholmContact& c = out[i];
            if (QoFabs(QoFabs(c.pointA.x) - 0.49f) > 0.02f ||
                QoFabs(QoFabs(c.pointA.z) - 0.49f) > 0.02f)
                continue;  // not at a corner
            EXPECT_EQ(c.featureKey, keys[quadrant(c)]) << c.pointA.x << " " << c.pointA.z;
            ++found;
        }
        EXPECT_EQ(found, 4);
    }
}

// Faces of a hull read from a file may be degenerate: corners that coincide,
// edges of no length, a corner that is not a number. The clipper names what
// it keeps apart and reads nothing outside the features.
TEST_F(Collision, ClipperNamesPointsOfDegenerateFacesApart) {
    SphereGeom a(0.5f), b(0.5f);
    ConvexConvexAgent agent(&a, &b);
    const float nan = std::nanf("");
    const struct {
        const char* what;
        PholmVec p[4];
        PholmVec r[4];
    } cases[] = {
        {"two corners at one place",
         {P(-0.4f, 0, -0.4f), P(-0.4f, 0, -0.4f), P(0.4f, 0, 0.4f), P(-0.4f, 0, 0.4f)},
         {P(-1, 0.01f, -1), P(1, 0.01f, -1), P(1, 0.01f, 1), P(-1, 0.01f, 1)}},
        {"equal faces",
         {P(-1, 0, -1), P(-1, 0, 1), P(1, 0, 1), P(1, 0, -1)},
         {P(-1, 0.01f, -1), P(1, 0.01f, -1), P(1, 0.01f, 1), P(-1, 0.01f, 1)}},
        {"a reference face of one point",
         {P(-1, 0, -1), P(-1, 0, 1), P(1, 0, 1), P(1, 0, -1)},
         {P(0, 0.01f, 0), P(0, 0.01f, 0), P(0, 0.01f, 0), P(0, 0.01f, 0)}},
        // Cut into two points a hair apart, which count once.
        {"a corner poking a hair out of a side",
         {P(1.001f, 0, 0), P(0, 0, 0.9f), P(-0.9f, 0, 0), P(0, 0, -0.9f)},
         {P(-1, 0.01f, -1), P(1, 0.01f, -1), P(1, 0.01f, 1), P(-1, 0.01f, 1)}},
        {"a corner not a number",
         {P(-1, 0, -1), P(nan, 0, 1), P(1, 0, 1), P(1, 0, -1)},
         {P(-1, 0.01f, -1), P(1, 0.01f, -1), P(1, 0.01f, 1), P(-1, 0.01f, 1)}},
    };
    for (const auto& c : cases) {
        PholmContactFeature p{}, r{};
        p.shape = &a;
        r.shape = &b;
        p.vertexCount = r.vertexCount = 4;
        for (int i = 0; i < 4; ++i) {
            p.vertices[i] = c.p[i];
            r.vertices[i] = c.r[i];
        }
        p.referencePoint = P(0, 0, 0);
        r.referencePoint = P(0, 0.01f, 0);
        r.faceNormal = V(0, 1, 0);
        AgentContacts out(16);
        PholmVec n = V(0, -1, 0, 1);
        agent.ClipFeatures(&out.list, &p, &r, &n);
        EXPECT_LE(out.size(), 4u) << c.what;
        for (uint32_t i = 0; i < out.size(); ++i)
            for (uint32_t j = 0; j < i; ++j)
                EXPECT_NE(out[i].featureKey, out[j].featureKey) << c.what;
    }
}

TEST_F(Collision, EdgesAgainstFacesAndEdges) {
    BoxGeom box(V(1, 0.5f, 1));
    const QoMtx floor = Pose(0, 0, 0);
    box.SetMatrix(&floor);
    const struct {
        const char* what;
        QoMtx pose;  // of a capsule of radius 0.2, half length 0.5
        uint32_t contacts;
        float x0, x1;  // the contacts' x range when there are two
    } cases[] = {
        // Standing on its end: the edge is steep, one contact.
        {"upright", Pose(0.1f, 0.695f + 0.5f, 0), 1, 0.1f, 0.1f},
        // Lying flat: both ends clipped, no duplicate corners.
        {"lying", Pose(0.2f, 0.695f, 0, 0, 0, 0x4000), 2, -0.3f, 0.7f},
        // Lying across the box's edge: cut where it leaves the face.
        {"overhanging", Pose(0.8f, 0.695f, 0, 0, 0, 0x4000), 2, 0.3f, 0.99f},
    };
    for (const auto& c : cases) {
        CapsuleGeom capsule(0.2f, 0.5f);
        capsule.SetMatrix(&c.pose);
        const AgentContacts out = AgentManifold(&capsule, &box);
        ASSERT_EQ(out.size(), c.contacts) << c.what;
        if (c.contacts == 2) {
            const float lo = QoFMin(out[0].pointA.x, out[1].pointA.x);
            const float hi = QoFMax(out[0].pointA.x, out[1].pointA.x);
            EXPECT_NEAR(lo, c.x0, 1e-4f) << c.what;
            EXPECT_NEAR(hi, c.x1, 1e-4f) << c.what;
        }
        for (uint32_t i = 0; i < out.size(); ++i) {
            EXPECT_NEAR(out[i].depth, 0.005f, 1e-4f) << c.what;
            EXPECT_VEC3_NEAR(out[i].normal, 0, 1, 0, 1e-5f);
        }
    }
    // The box first: the capsule's edge is still the one clipped, its points
    // are moved onto the box (the agent's first shape), and the record names
    // the clipped feature's shape first.
    CapsuleGeom lying(0.2f, 0.5f);
    lying.SetMatrix(&cases[1].pose);
    const AgentContacts swapped = AgentManifold(&box, &lying);
    ASSERT_EQ(swapped.size(), 2u);
    for (uint32_t i = 0; i < 2; ++i) {
        EXPECT_NEAR(swapped[i].pointA.y, 0.5f, 1e-5f);
        EXPECT_VEC3_NEAR(swapped[i].normal, 0, -1, 0, 1e-5f);
        EXPECT_EQ(swapped[i].shapeA, &lying);
        EXPECT_EQ(swapped[i].shapeB, &box);
        EXPECT_EQ(swapped[i].featureKey & 0xFFFF, 0x1000 + i);  // the capsule's two ends
    }

    // Two crossing capsules: one contact at the first's reference point, with
    // point index 0.
    CapsuleGeom a(0.2f, 1.0f), b(0.2f, 1.0f);
    const QoMtx across = Pose(0, 0.38f, 0, 0, 0, 0x4000), along = Pose(0.3f, 0, 0, 0x4000, 0, 0);
    a.SetMatrix(&across);
    b.SetMatrix(&along);
    const AgentContacts out = AgentManifold(&a, &b);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_VEC3_NEAR(out[0].pointA, 0.3f, 0.18f, 0, 1e-5f);
    EXPECT_NEAR(out[0].depth, 0.02f, 1e-5f);
    EXPECT_EQ(out[0].featureKey, 0u);
}

// Features handed to the clipper directly: the reference face of more than
// 32 edges and the fallback switch.
TEST_F(Collision, ClipperFallsBackToTheClosestPoint) {
    SphereGeom a(0.5f), b(0.5f);
    ConvexConvexAgent agent(&a, &b);
    PholmContactFeature p{}, r{};
    p.shape = &a;
    r.shape = &b;
    p.vertexCount = 3;
    p.vertices[0] = P(0, 0, 0);
    p.vertices[1] = P(0.1f, 0, 0);
    p.vertices[2] = P(0, 0, 0.1f);
    p.referencePoint = P(0, 0, 0);
    r.referencePoint = P(0, 0.01f, 0);  // 0.01 deep along (0, -1, 0)
    r.faceNormal = V(0, 1, 0);
    r.flip = 0;  // wound counter-clockwise about the normal, seen from x to z
    for (const int sides : {12, 33}) {
        r.vertexCount = sides;
        for (int i = 0; i < sides; ++i) {
            const float t = 6.2831853f * float(i) / float(sides);
            r.vertices[i] = P(std::cos(t), 0.01f, std::sin(t));
        }
        for (const uint8_t fallback : {uint8_t(1), uint8_t(0)}) {
            g_pholmSettings.clipFallback = fallback;
            AgentContacts out(8);
            PholmVec n = V(0, -1, 0, 1);
            agent.ClipFeatures(&out.list, &p, &r, &n);
            const uint32_t expected = sides == 12 ? 3u : fallback;
            ASSERT_EQ(out.size(), expected) << sides << " " << int(fallback);
            if (sides == 33 && fallback) {
                EXPECT_NEAR(out[0].depth, 0.01f, 1e-6f);
                EXPECT_EQ(out[0].featureKey, 0u);
            }
        }
    }
}

TEST_F(Collision, OverlappingCoresGiveThePenetrationContact) {
    BoxGeom a(V(1, 1, 1)), b(V(1, 1, 1));
    const QoMtx atA = Pose(0, 0, 0), deep = Pose(1.7f, 0.2f, 0.1f);
    a.SetMatrix(&atA);
    b.SetMatrix(&deep);
    ConvexConvexAgent agent(&a, &b);
    EXPECT_TRUE(agent.TestOverlap());
    AgentContacts out(1);
    ASSERT_TRUE(agent.ProximityTest(&out.list, V(0.05f, 0, 0)));
    // Cores overlap by 0.28; the skinned shape adds 0.11.
    EXPECT_VEC3_NEAR(out[0].normal, 1, 0, 0, 1e-4f);
    EXPECT_NEAR(out[0].depth, 0.39f, 1e-4f);
    EXPECT_NEAR(out[0].pointA.x, 1.0f, 1e-4f);  // both points on the surfaces
    EXPECT_NEAR(out[0].pointB.x, 0.7f, 1e-4f);
    AgentContacts manifold(8);
    agent.GenerateContacts(&manifold.list);
    EXPECT_EQ(manifold.size(), 4u);

    // Identical boxes in the same place still give a contact.
    b.SetMatrix(&atA);
    AgentContacts same(1);
    EXPECT_TRUE(agent.ProximityTest(&same.list, V(0.05f, 0, 0)));
    EXPECT_EQ(same.size(), 1u);

    // Only the margins overlap: the cores are 0.01 apart.
    const QoMtx margins = Pose(1.99f, 0, 0);
    b.SetMatrix(&margins);
    EXPECT_FALSE(agent.TestOverlap());
}

TEST_F(Collision, CastClosesTheGapAndLeavesTheMatrix) {
    SphereGeom a(0.5f), b(0.5f);
    const QoMtx atA = Pose(0, 0, 0), atB = Pose(2, 0, 0);
    a.SetMatrix(&atA);
    b.SetMatrix(&atB);
    ConvexConvexAgent agent(&a, &b);
    PholmContact c{};
    float t = 1.0f;
    // A moves 2.5 towards B; B moves nothing: the gap of 1 closes at 0.4.
    ASSERT_TRUE(agent.CastTest(V(2.5f, 0, 0), V(0, 0, 0), &c, &t));
    EXPECT_NEAR(t, 0.4f, 1e-4f);
    EXPECT_EQ(std::memcmp(&atA, a.matrix, sizeof(QoMtx)), 0);
    EXPECT_EQ(a.matrix, &atA);
    EXPECT_VEC3_NEAR(c.normal, -1, 0, 0, 1e-5f);    // second towards first
    EXPECT_VEC3_NEAR(c.pointA, 0.5f, 0, 0, 1e-3f);  // given at the start
    EXPECT_EQ(c.shapeA, &a);
    // The same motion split between the two; an earlier time already held.
    t = 1.0f;
    EXPECT_TRUE(agent.CastTest(V(1.25f, 0, 0), V(-1.25f, 0, 0), &c, &t));
    EXPECT_NEAR(t, 0.4f, 1e-4f);
    t = 0.3f;
    EXPECT_FALSE(agent.CastTest(V(2.5f, 0, 0), V(0, 0, 0), &c, &t));
    EXPECT_EQ(t, 0.3f);
    // Moving apart, or too short to reach.
    t = 1.0f;
    EXPECT_FALSE(agent.CastTest(V(-2.5f, 0, 0), V(0, 0, 0), &c, &t));
    EXPECT_FALSE(agent.CastTest(V(0.5f, 0, 0), V(0, 0, 0), &c, &t));
    EXPECT_EQ(t, 1.0f);

    // Through the shape's cast test, with a temporary agent from the pool.
    Entity body;
    b.SetBody(&body);
    PholmRayQuery q;
    q.InitCast(&a, V(2.5f, 0, 0));
    PholmRayHit hit = FreshHit();
    const uint32_t freeBefore = PholmPool_FreeBytes();
    const uint32_t allocsBefore = PholmPool_AllocCount();
    ASSERT_TRUE(b.CastTest(q, &hit));
    EXPECT_EQ(PholmPool_AllocCount(), allocsBefore + 1);
    EXPECT_GE(PholmPool_FreeBytes(), freeBefore);  // the agent went back
    EXPECT_NEAR(hit.distance, 0.4f, 1e-4f);
    EXPECT_EQ(hit.shape, &b);
    EXPECT_EQ(hit.body, &body);
    EXPECT_VEC3_NEAR(hit.normal, -1, 0, 0, 1e-5f);
    hit = FreshHit(0.2f);  // a nearer hit stands
    EXPECT_FALSE(b.CastTest(q, &hit));
    EXPECT_EQ(hit.distance, 0.2f);
}

// Contact passes allocate nothing from the pool.
TEST_F(Collision, ContactPassesAllocateNothing) {
    BoxGeom box(V(0.5f, 0.5f, 0.5f)), floor(V(2, 0.5f, 2));
    CapsuleGeom capsule(0.2f, 0.5f);
    EllipsoidGeom ellipsoid(V(0.3f, 0.2f, 0.3f));
    const QoMtx top = Pose(0, 0.99f, 0, 0, 0x0100, 0), ground = Pose(0, 0, 0);
    const QoMtx lying = Pose(0.3f, 0.69f, 0, 0, 0, 0x4000), deep = Pose(0, 0.6f, 0);
    box.SetMatrix(&top);
    floor.SetMatrix(&ground);
    capsule.SetMatrix(&lying);
    ellipsoid.SetMatrix(&deep);
    Agent* agents[] = {Agent::Create(&box, &floor), Agent::Create(&floor, &capsule),
                       Agent::Create(&ellipsoid, &floor)};
    const uint32_t before = PholmPool_AllocCount();
    for (Agent* agent : agents) {
        ASSERT_NE(agent, nullptr);
        AgentContacts out(16);
        for (int pass = 0; pass < 3; ++pass)
            agent->GenerateContacts(&out.list);
        EXPECT_GT(out.size(), 0u);
        PholmContact c;
        float t = 1.0f;
        agent->CastTest(V(0, -1, 0), V(0, 0, 0), &c, &t);
        agent->TestOverlap();
    }
    EXPECT_EQ(PholmPool_AllocCount(), before);
    for (Agent* agent : agents)
        delete agent;
}

TEST_F(Collision, SeparatingAxesOfTwoBoxes) {
    const PholmVec half = V(1, 1, 1);
    PholmVec n{};
    // Overlapping least along x: the axis points from B towards A.
    EXPECT_TRUE(PholmBoxBoxTest(Pose(1.8f, 0.5f, 0), Pose(0, 0, 0), half, half, &n));
    EXPECT_VEC3_NEAR(n, 1, 0, 0, 1e-6f);
    EXPECT_TRUE(PholmBoxBoxTest(Pose(0, 0, 0), Pose(0.2f, 0, 1.7f), half, half, &n));
    EXPECT_VEC3_NEAR(n, 0, 0, -1, 1e-6f);
    EXPECT_FALSE(PholmBoxBoxTest(Pose(2.1f, 0, 0), Pose(0, 0, 0), half, half, &n));
    EXPECT_FALSE(PholmBoxBoxTest(Pose(0, 0, 0), Pose(0, 0, 0), half, half, &n));
    // Turned 45 degrees about z and about x, crossing edges 0.05 apart: only
    // the cross product of those edges separates them.
    const QoMtx a = Pose(0, 0, 0, 0, 0, 0x2000);
    EXPECT_FALSE(PholmBoxBoxTest(a, Pose(0, 2.878f, 0, 0x2000, 0, 0), half, half, &n));
    EXPECT_TRUE(PholmBoxBoxTest(a, Pose(0, 2.778f, 0, 0x2000, 0, 0), half, half, &n));
}

}  // namespace
