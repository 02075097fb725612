#include "physics/collision/kdterrain.h"

#include "physics/collision/boxgeom.h"
#include "physics/collision/ellipsoidgeom.h"
#include "physics/collision/geomlist.h"
#include "physics/collision/pholmclip.h"
#include "physics/collision/tests/collision_support.h"
#include "physics/collision/tests/kdterrain_builder.h"
#include "physics/collision/trianglegeom.h"
#include "physics/dynamics/entity.h"

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Bumpy ground of 12 x 10 cells of 1 m from (-6, -5), with a few single
// triangles standing on it and a material whose category is 4.
struct Ground {
    Ground() {
        b.AddMaterial(1, 10, 0);
        b.AddMaterial(2, 20, 4);
        b.AddGrid(12, 10, 1.0f, -6, -5,
                  [](float x, float z) { return 0.3f * std::sin(1.3f * x) * std::cos(0.7f * z); });
        for (int i = 0; i < 4; ++i) {
            const float x = -4.0f + 2.5f * float(i);
            const int v0 = b.AddVertex(x, 0, 1), v1 = b.AddVertex(x, 2, 1.5f),
                      v2 = b.AddVertex(x + 1, 0, 1);
            b.AddQuad(v0, v1, v2, v2, uint8_t(i & 1));
        }
        data = b.Build(3, true);
        EXPECT_TRUE(data->IsValid());
    }
    KdTerrainBuilder b;
    const PholmTerrainData* data;
};

// Every triangle of the terrain in world space, for the brute-force answers.
std::vector<std::unique_ptr<Geom>> AllTriangles(KdTerrain* t) {
    std::vector<std::unique_ptr<Geom>> all;
    for (int i = 0; i < 2 * t->quadCount; ++i)
        if (Geom* g = t->GetChild(i))
            all.emplace_back(g);
    return all;
}

// A small generator of uniform floats in [lo, hi).
struct Uniform {
    uint32_t seed = 12345;
    float operator()(float lo, float hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo + (hi - lo) * float(seed >> 8) / float(1u << 24);
    }
};

using TerrainTest = std::function<bool(Geom*, const PholmRayQuery&, PholmRayHit*)>;

// The terrain's answers against a test of every triangle, for queries made
// by `make`: hits, distances, points, normals.
void ExpectSameAsEveryTriangle(KdTerrain* t, const TerrainTest& test,
                               const std::function<PholmRayQuery(Uniform&)>& make, int count,
                               float tolerance) {
    const auto all = AllTriangles(t);
    Uniform u;
    int hits = 0;
    for (int i = 0; i < count; ++i) {
        const PholmRayQuery q = make(u);
        PholmRayHit expect = FreshHit(), got = FreshHit();
        for (const auto& g : all)
            test(g.get(), q, &expect);
        const bool hit = test(t, q, &got);
        ASSERT_EQ(hit, expect.distance < 1.0f) << i;
        if (!hit)
            continue;
        ++hits;
        EXPECT_NEAR(got.distance, expect.distance, tolerance) << i;
        EXPECT_EQ(got.shape, t);
        EXPECT_EQ(got.material, expect.material) << i;
        EXPECT_EQ(got.category, expect.category) << i;
        EXPECT_VEC3_NEAR(got.point, expect.point.x, expect.point.y, expect.point.z, tolerance * 20);
        EXPECT_VEC3_NEAR(got.normal, expect.normal.x, expect.normal.y, expect.normal.z,
                         tolerance * 20);
        EXPECT_NEAR(PholmLengthSq3(PholmLoad(got.normal)), 1.0f, 1e-5f);
        EXPECT_EQ(got.normal.w, 1.0f);
    }
    EXPECT_GT(hits, count / 3);
    EXPECT_LT(hits, count);
}

PholmRayQuery Segment(Uniform& u) {
    PholmRayQuery q;
    q.Init(P(u(-9, 9), u(0, 8), u(-9, 9)), V(u(-5, 5), u(-12, 1), u(-5, 5)));
    return q;
}

TEST_F(Collision, TerrainRaysSweepsAndCastsMatchEveryTriangle) {
    Ground ground;
    KdTerrain terrain(ground.data);
    terrain.SetCategory(0x100);
    // Turned, moved and scaled: queries run in the terrain's frame.
    QoMtx at = Pose(3, -1, 2, 0, 0x1800, 0);
    terrain.SetMatrix(&at);
    terrain.SetScale(1.5f, 0.5f, 2.0f);

    const auto ray = [](Geom* g, const PholmRayQuery& q, PholmRayHit* h) {
        return g->RayTest(q, h);
    };
    ExpectSameAsEveryTriangle(&terrain, ray, Segment, 400, 1e-5f);

    const auto sweep = [](Geom* g, const PholmRayQuery& q, PholmRayHit* h) {
        return g->SweepTest(q, h);
    };
    ExpectSameAsEveryTriangle(
        &terrain, sweep,
        [](Uniform& u) {
            PholmRayQuery q = Segment(u);
            q.radius = u(0.1f, 0.6f);
            return q;
        },
        300, 1e-5f);

    // Ellipsoids take the triangles' own squeezed sweep; boxes go through
    // pair agents. The moving shape keeps its matrix.
    EllipsoidGeom ellipsoid(V(0.3f, 0.6f, 0.3f));
    BoxGeom box(V(0.3f, 0.2f, 0.4f));
    for (ConvexGeom* shape : std::initializer_list<ConvexGeom*>{&ellipsoid, &box}) {
        alignas(16) QoMtx pose;
        const auto cast = [&](Geom* g, const PholmRayQuery& q, PholmRayHit* h) {
            return g->CastTest(q, h);
        };
        ExpectSameAsEveryTriangle(
            &terrain, cast,
            [&](Uniform& u) {
                pose = Pose(u(-9, 9), u(2, 6), u(-9, 9), 0, shape == &box ? 0x0700 : 0, 0);
                shape->SetMatrix(&pose);
                PholmRayQuery q;
                q.InitCast(shape, V(u(-4, 4), u(-10, -3), u(-4, 4)));
                return q;
            },
            shape == &box ? 60 : 200, shape == &box ? 2e-3f : 1e-5f);
        EXPECT_EQ(shape->matrix, &pose);
    }
}

TEST_F(Collision, TerrainQueryEdgeCases) {
    // Flat at y = 1: one quad of material 0 whose category is 0, a single
    // triangle of material 1 (category 4) beside it.
    KdTerrainBuilder b;
    b.AddMaterial(0, 0, 0);
    b.AddMaterial(0, 0, 4);
    b.AddGrid(1, 1, 1.0f, 0, 0, [](float, float) { return 1.0f; });
    const int v0 = b.AddVertex(1, 1, 0), v1 = b.AddVertex(2, 1, 0), v2 = b.AddVertex(2, 1, 1);
    b.AddQuad(v0, v1, v2, v2, 1);  // x from 1 to 2, z up to x - 1, facing up
    KdTerrain t(b.Build(1));
    EXPECT_NEAR(t.localMin.y, 0.999f, 1e-6f);  // flat: 0.002 thick
    EXPECT_NEAR(t.localMax.y, 1.001f, 1e-6f);
    EXPECT_EQ(t.matrix, &g_pholmSettings.identity);
    const int single = b.quads[0].index[2] == b.quads[0].index[3] ? 0 : 1;

    // Boxes that only touch a quad's box gather it; ignored categories
    // hide a quad, category 0 never.
    const struct {
        const char* what;
        PholmVec min, max;
        uint16_t ignore;
        int quads, children;
    } gathers[] = {
        {"touching the top face", P(0.2f, 1, 0.2f), P(0.3f, 3, 0.3f), 0, 1, 2},
        {"touching the side", P(-1, 0, 0), P(0, 2, 1), 0, 1, 2},
        {"both", P(0.5f, 0, 0.5f), P(1.5f, 2, 0.7f), 0, 2, 3},
        {"the single triangle ignored", P(0.5f, 0, 0.5f), P(1.5f, 2, 0.7f), 4, 1, 2},
        {"category 0 is never ignored", P(0.5f, 0, 0.5f), P(1.5f, 2, 0.7f), 0xFFFF, 1, 2},
        {"above", P(0, 1.01f, 0), P(2, 2, 1), 0, 0, 0},
    };
    for (const auto& g : gathers) {
        PholmLocalArray<int32_t, 8> quads;
        t.GatherQuads(g.min, g.max, &quads, g.ignore);
        EXPECT_EQ(quads.count, g.quads) << g.what;
        PholmLocalArray<int32_t, 8> children;
        t.ListChildrenInBox(g.min, g.max, &children, g.ignore);
        EXPECT_EQ(children.count, g.children) << g.what;
        PholmGeomList list;
        list.Init();
        t.CollectInBox(g.min, g.max, &list, g.ignore);
        EXPECT_EQ(list.count, g.children) << g.what;
        list.Free();
    }
    // A child list with room for two keeps the two quads.
    PholmLocalArray<int32_t, 2> two;
    t.ListChildrenInBox(P(0, 0, 0), P(2, 2, 1), &two, 0);
    EXPECT_EQ(two.count, 2);

    // The single triangle has no second child; rays through its missing
    // half miss, through its own half hit.
    EXPECT_EQ(t.GetChild(single + 2), nullptr);
    EXPECT_EQ(t.GetChild(4), nullptr);
    EXPECT_EQ(t.GetChild(-1), nullptr);
    std::unique_ptr<Geom> child(t.GetChild(single));
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(static_cast<TriangleGeom*>(child.get())->owner, &t);
    EXPECT_EQ(child->userId, single);
    PholmRayHit hit = FreshHit();
    EXPECT_FALSE(t.RayTest(Ray(P(1.2f, 2, 0.8f), V(0, -2, 0)), &hit));
    EXPECT_TRUE(t.RayTest(Ray(P(1.8f, 2, 0.2f), V(0, -2, 0)), &hit));
    EXPECT_EQ(hit.category, 4);
    // Ignored by the query, the triangle is invisible.
    hit = FreshHit();
    PholmRayQuery ignoring = Ray(P(1.8f, 2, 0.2f), V(0, -2, 0));
    ignoring.ignoreMask = 4;
    EXPECT_FALSE(t.RayTest(ignoring, &hit));

    // A ray starting in a leaf's (flat) box enters it at 0.
    hit = FreshHit();
    EXPECT_TRUE(t.RayTest(Ray(P(0.5f, 1, 0.5f), V(0, -1, 0)), &hit));
    EXPECT_EQ(hit.distance, 0.0f);
    hit = FreshHit();
    EXPECT_TRUE(t.RayTest(Ray(P(0.5f, 1.0005f, 0.5f), V(0, -1, 0)), &hit));
    EXPECT_NEAR(hit.distance, 0.0005f, 1e-6f);

    // The nearest point of the triangles near a point.
    PholmVec near;
    EXPECT_NEAR(t.ClosestPoint(P(1.9f, 1.5f, 0.1f), &near, 1.0f), 0.25f, 1e-6f);
    EXPECT_VEC3_NEAR(near, 1.9f, 1, 0.1f, 1e-6f);
    EXPECT_EQ(t.ClosestPoint(P(1.9f, 5, 0.1f), &near, 1.0f), kPholmFloatMax);

    // Below water every triangle counts, the single one once: three
    // tetrahedra of 1/2 x 1 / 3 down from the water line (facing up, so
    // negative: the surface closes nothing).
    PholmVec weighted = V(0, 0, 0);
    float volume = 0.0f;
    t.AccumulateSubmerged(2.0f, &weighted, &volume);
    EXPECT_NEAR(volume, -0.5f, 1e-5f);

    // A clone shares the record; an identity matrix becomes the shared one.
    std::unique_ptr<Geom> copy(t.Clone());
    EXPECT_EQ(static_cast<KdTerrain*>(copy.get())->data, t.data);
    const QoMtx identity = Pose(0, 0, 0);
    t.SetMatrix(&identity);
    EXPECT_EQ(t.matrix, &g_pholmSettings.identity);
    const QoMtx moved = Pose(0, 0, 0.5f);
    t.SetMatrix(&moved);
    EXPECT_EQ(t.matrix, &moved);
    PholmVec lo, hi;
    t.GetBounds(&lo, &hi);
    EXPECT_VEC3_NEAR(lo, 0, 0.999f, 0.5f, 1e-6f);
    EXPECT_VEC3_NEAR(hi, 2, 1.001f, 1.5f, 1e-6f);
    EXPECT_NEAR(t.GetVolume(), 2 * 0.002f, 1e-7f);
    PholmMassProps props{};
    t.ComputeMass(6.0f, &props);
    EXPECT_NEAR(props.inertia.m[1][1], 6.0f / 12.0f * 5.0f, 1e-5f);
}

TEST_F(Collision, TerrainTrianglesAndClipBuffer) {
    KdTerrainBuilder b;
    b.AddMaterial(3, 9, 0x10);
    b.AddGrid(2, 1, 1.0f, 0, 0, [](float, float) { return 0.0f; });
    b.edgeWords = {0x0201, 0x0403};
    KdTerrain t(b.Build(4, true));
    t.SetCategory(0x1);
    const QoMtx at = Pose(0, 5, 0);
    t.SetMatrix(&at);
    t.SetScale(2, 1, 1);
    Entity owner;
    t.body = &owner;
    TriangleGeom tri;
    const int q = b.quads[0].index[0] == 0 ? 0 : 1;  // the quad from x = 0
    ASSERT_TRUE(t.MakeTriangle(q, 1, &tri));
    EXPECT_VEC3_NEAR(tri.a, 0, 5, 0, 0);
    EXPECT_VEC3_NEAR(tri.b, 0, 5, 1, 0);
    EXPECT_VEC3_NEAR(tri.c, 2, 5, 1, 0);
    EXPECT_EQ(tri.userId, q + 2);
    EXPECT_EQ(tri.edgeBits, b.edgeWords[size_t(q)] >> 8);
    EXPECT_EQ(tri.category, 0x11);
    EXPECT_EQ(tri.userByte, 9);
    EXPECT_EQ(tri.material, 3);
    EXPECT_EQ(tri.owner, &t);
    EXPECT_EQ(tri.body, &owner);
    PholmVec n;
    tri.GetFaceNormal(&n);
    EXPECT_GT(n.y, 0.0f);

    // The box from x = 1 to 3 takes the half of each quad that it holds.
    auto buffer = std::make_unique<PholmClipBuffer>();
    buffer->Reset();
    QoMtx box = Pose(2, 5, 0.5f, 0x4000, 0, 0);  // third axis down
    box.m[0][0] = 1.0f;
    PholmVec planes[6];
    PholmBoxClipPlanes(box, planes);
    buffer->AddTerrainQuad(0, &t, planes);
    buffer->AddTerrainQuad(1, &t, planes);
    buffer->AddTerrainQuad(2, &t, planes);  // no such quad
    EXPECT_EQ(buffer->polygonCount, 4);
    float area = 0.0f;
    for (int p = 0, first = 0; p < buffer->polygonCount; first += buffer->cornerCounts[p++])
        for (int k = 1; k + 1 < buffer->cornerCounts[p]; ++k) {
            const QoSimdVec o = PholmLoad(buffer->vertices[first]);
            area += 0.5f * std::sqrt(PholmLengthSq3(
                               PholmCross(PholmLoad(buffer->vertices[first + k]) - o,
                                          PholmLoad(buffer->vertices[first + k + 1]) - o)));
        }
    EXPECT_NEAR(area, 2.0f, 1e-5f);
    EXPECT_EQ(buffer->categories[0], 0x11);
}

TEST_F(Collision, TerrainRecordChecks) {
    Ground ground;
    const struct {
        const char* what;
        std::function<void(KdTerrainBuilder*, PholmTerrainData*)> spoil;
    } cases[] = {
        {"no nodes", [](KdTerrainBuilder*, PholmTerrainData* d) { d->nodeCount = 0; }},
        {"a low child that is its node",
         [](KdTerrainBuilder* b, PholmTerrainData*) {
             size_t i = 1;
             while (b->nodes[i].axis == kPholmKdLeafAxis)
                 ++i;
             b->nodes[i].child = uint16_t(i);
         }},
        {"a low child past the nodes",
         [](KdTerrainBuilder* b, PholmTerrainData*) {
             b->nodes[0].child = uint16_t(b->nodes.size());
         }},
        {"an inner node last",
         [](KdTerrainBuilder* b, PholmTerrainData*) {
             b->nodes.back() = {0, 0, 1, 0, 0};
         }},
        {"an axis of 4", [](KdTerrainBuilder* b, PholmTerrainData*) { b->nodes[0].axis = 4; }},
        {"a leaf past the leaves",
         [](KdTerrainBuilder* b, PholmTerrainData*) {
             b->nodes.back().child = uint16_t(b->leaves.size());
         }},
        {"a leaf's quads past the quads",
         [](KdTerrainBuilder* b, PholmTerrainData*) { b->leaves.back().quadCount += 1; }},
        {"a vertex past the vertices",
         [](KdTerrainBuilder* b, PholmTerrainData*) {
             b->quads[3].index[3] = uint16_t(b->vertices.size() / 3);
         }},
        {"a material past the materials",
         [](KdTerrainBuilder* b, PholmTerrainData*) { b->materialIndices[5] = 2; }},
        {"no vertex array", [](KdTerrainBuilder*, PholmTerrainData* d) { d->vertices = nullptr; }},
        {"a negative quad count",
         [](KdTerrainBuilder*, PholmTerrainData* d) { d->quadCount = -1; }},
    };
    for (const auto& c : cases) {
        KdTerrainBuilder copy = ground.b;
        const PholmTerrainData* d = copy.Build(3, true);
        // Build sorted the copy the same way; spoil it after.
        PholmTerrainData spoiled = *d;
        c.spoil(&copy, &spoiled);
        EXPECT_FALSE(spoiled.IsValid()) << c.what;
    }

    // Inner nodes chained through their high children, each with a leaf as
    // its low child: a path of inner + 1 nodes, deeper than the stacks allow
    // past kPholmKdMaxDepth. A node that is the child of two nodes is no tree.
    KdTerrainBuilder deep;
    deep.AddGrid(1, 1, 1.0f, 0, 0, [](float, float) { return 0.0f; });
    deep.Build(4);
    const auto chain = [&deep](int inner, int shared = -1) {
        deep.nodes.assign(size_t(2 * inner + 1), PholmKdNode{0, 0, 0, kPholmKdLeafAxis, 0});
        for (int i = 0; i < inner; ++i)
            deep.nodes[size_t(i)] = {0, 0, uint16_t(i == shared ? i + 1 : inner + 1 + i), 0, 0};
        PholmTerrainData d = deep.data;
        d.nodes = deep.nodes.data();
        d.nodeCount = int32_t(deep.nodes.size());
        return d.IsValid();
    };
    EXPECT_TRUE(chain(kPholmKdMaxDepth - 1));
    EXPECT_FALSE(chain(kPholmKdMaxDepth));
    EXPECT_FALSE(chain(3, 1));
}

}  // namespace
