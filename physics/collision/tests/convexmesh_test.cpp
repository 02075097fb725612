#include "physics/collision/convexmesh.h"

#include "physics/collision/agent.h"
#include "physics/collision/boxgeom.h"
#include "physics/collision/tests/collision_support.h"
#include "physics/collision/tests/hull_builder.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

uint32_t HullWord(const PholmVec& v) {
    uint32_t w;
    std::memcpy(&w, &v.w, 4);
    return w;
}

TEST_F(Collision, HullCubeVolumeExtentsAndScale) {
    HullBuilder b;
    b.Cube(1.0f);
    ConvexMesh cube(b.Build());
    EXPECT_EQ(cube.kind, kPholmGeomConvexMesh);
    EXPECT_EQ(cube.flags, kPholmGeomConvex | kPholmGeomQueryable);
    EXPECT_FLOAT_EQ(cube.GetVolume(), 8.0f);
    EXPECT_VEC3_NEAR(cube.extents, 1, 1, 1, 0);
    EXPECT_EQ(cube.extents.w, 1.0f);
    EXPECT_EQ(cube.GetMargin(), 0.01f);

    cube.SetScale(V(2, 1, 1, 7));
    EXPECT_FLOAT_EQ(cube.GetVolume(), 16.0f);
    EXPECT_VEC3_NEAR(cube.extents, 2, 1, 1, 0);
    PholmVec p;
    int32_t cache = -1;
    cube.Support(V(1, 0, 0), &p, &cache);
    EXPECT_EQ(p.x, 2.0f);
    EXPECT_EQ(p.w, 1.0f);
    EXPECT_TRUE(cube.vertices[cache].x > 0.0f);

    // A clone is as built, scale 1 again.
    cube.spare = 5;
    std::unique_ptr<Geom> copy(cube.Clone());
    const auto* c = static_cast<const ConvexMesh*>(copy.get());
    EXPECT_VEC3_NEAR(c->scale, 1, 1, 1, 0);
    EXPECT_EQ(c->scale.w, 1.0f);
    EXPECT_EQ(c->spare, 5);
    EXPECT_EQ(c->hull, cube.hull);
    EXPECT_EQ(c->faceCount, 6);
}

TEST_F(Collision, HullSupportClimbsFromTheCache) {
    HullBuilder b;
    b.Cube(1.0f);
    ConvexMesh cube(b.Build());
    // Every vertex of the cube has its three edge neighbours.
    for (int v = 0; v < 8; ++v) {
        const uint32_t w = HullWord(cube.vertices[v]);
        ASSERT_EQ(w & 0xFFFF, 3u);
        for (uint32_t k = 0; k < 3; ++k) {
            const int n = cube.neighbours[(w >> 16) + k];
            EXPECT_EQ(__builtin_popcount(unsigned(n ^ v)), 1) << v << " " << n;
        }
    }
    EXPECT_EQ(cube.neighbourCount, 24);

    // Straight up, the top face's four corners are equally good: the climb
    // stays on the first it reaches, cached or not.
    for (int32_t start : {-1, 2, 3, 6, 7}) {
        int32_t cache = start;
        PholmVec p;
        cube.Support(V(0, 1, 0), &p, &cache);
        EXPECT_EQ(p.y, 1.0f);
        if (start >= 0) {
            EXPECT_EQ(cache, start);
        }
    }
    // From the far corner to the near one.
    int32_t cache = 0;
    PholmVec p;
    cube.Support(V(1, 1, 1), &p, &cache);
    EXPECT_EQ(cache, 7);
    // A cache that names no vertex starts at vertex 0.
    cache = 99;
    cube.Support(V(-1, -1, -1), &p, &cache);
    EXPECT_EQ(cache, 0);

    // A 200-vertex sphere: the climb from any cache ends at the best vertex.
    HullBuilder s;
    s.UvSphere(1.0f, 18, 11);
    ConvexMesh sphere(s.Build());
    ASSERT_EQ(sphere.vertexCount, 200);
    ASSERT_TRUE(s.hull.IsValid());
    uint32_t seed = 7;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1u << 24) * 2.0f - 1.0f;
    };
    int32_t warm = -1;
    for (int i = 0; i < 200; ++i) {
        const PholmVec d = V(next(), next(), next());
        float best = -kPholmFloatMax;
        for (int v = 0; v < 200; ++v)
            best = std::fmax(best, d.x * sphere.vertices[v].x + d.y * sphere.vertices[v].y +
                                       d.z * sphere.vertices[v].z);
        sphere.Support(d, &p, &warm);
        EXPECT_NEAR(d.x * p.x + d.y * p.y + d.z * p.z, best, 1e-5f) << i;
    }
}

TEST_F(Collision, HullMassCentreBoundsAndBuoyancy) {
    HullBuilder b;
    b.Cube(1.0f, 0.5f, 0, 0);  // centred on (0.5, 0, 0)
    ConvexMesh cube(b.Build());
    EXPECT_NEAR(cube.hull->frame.m[3][0], 0.5f, 1e-6f);
    cube.SetScale(V(2, 1, 1));
    PholmVec centre;
    cube.GetCentre(&centre);
    EXPECT_VEC3_NEAR(centre, 1, 0, 0, 1e-6f);
    EXPECT_EQ(centre.w, 1.0f);

    // The box of the scaled hull: x from -1 to 3 (scaled about the origin).
    QoMtx at = Pose(10, 0, 0);
    cube.SetMatrix(&at);
    PholmVec lo, hi;
    cube.GetBounds(&lo, &hi);
    EXPECT_VEC3_NEAR(lo, 9, -1, -1, 1e-5f);
    EXPECT_VEC3_NEAR(hi, 13, 1, 1, 1e-5f);

    // Mass 3 about the centre: the solid box of 4 x 2 x 2.
    PholmMassProps props{};
    props.centre = P(0, 0, 0);
    cube.ComputeMass(3.0f, &props);
    EXPECT_EQ(props.mass, 3.0f);
    EXPECT_VEC3_NEAR(props.centre, 1, 0, 0, 1e-6f);
    EXPECT_NEAR(props.inertia.m[0][0], 3.0f / 12.0f * 8.0f, 1e-5f);
    EXPECT_NEAR(props.inertia.m[1][1], 3.0f / 12.0f * 20.0f, 1e-5f);
    EXPECT_NEAR(props.inertia.m[2][2], 3.0f / 12.0f * 20.0f, 1e-5f);
    EXPECT_NEAR(props.inertia.m[0][1], 0.0f, 1e-5f);
    EXPECT_EQ(props.inertia.m[3][3], 1.0f);

    // Half under water: 8 of the 16.
    PholmVec weighted = V(0, 0, 0);
    float volume = 0.0f;
    cube.AccumulateSubmerged(0.0f, &weighted, &volume);
    EXPECT_NEAR(volume, 8.0f, 1e-4f);
    EXPECT_NEAR(weighted.x / volume, 11.0f, 1e-4f);
    EXPECT_NEAR(weighted.y / volume, -0.5f, 1e-4f);

    // Without a hull: the centre is the mean of the vertices, the inertia
    // mass times identity.
    ConvexMesh loose;
    loose.vertices = b.vertices.data();
    loose.vertexCount = 8;
    loose.SetScale(V(1, 2, 1));
    loose.GetCentre(&centre);
    EXPECT_VEC3_NEAR(centre, 0.5f, 0, 0, 1e-6f);
    loose.ComputeMass(2.0f, &props);
    EXPECT_EQ(props.inertia.m[1][1], 2.0f);
    EXPECT_EQ(props.inertia.m[0][1], 0.0f);
}

TEST_F(Collision, HullFeatureRecordAndContacts) {
    HullBuilder b;
    b.Cube(0.5f);
    ConvexMesh cube(b.Build());
    QoMtx at = Pose(0, 0.49f, 0, 0, 0x1000, 0);  // turned about y, 0.01 into the floor
    cube.SetMatrix(&at);
    PholmContactFeature record{};
    int32_t cache = -1;
    cube.FillShapeRecord(V(0, -1, 0), &cache, &record);
    ASSERT_EQ(record.vertexCount, 4);
    EXPECT_VEC3_NEAR(record.faceNormal, 0, -1, 0, 1e-6f);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(record.vertices[i].y, -0.01f, 1e-6f);
    EXPECT_EQ(record.flip, 0);
    EXPECT_EQ(record.shape, &cube);
    // The face's number is its id; the top face has another.
    const uint16_t bottom = record.featureId;
    EXPECT_EQ(cube.faces[bottom].vertexCount, 4);
    cache = -1;
    cube.FillShapeRecord(V(0, 1, 0), &cache, &record);
    EXPECT_NE(record.featureId, bottom);
    EXPECT_VEC3_NEAR(record.faceNormal, 0, 1, 0, 1e-6f);
    cache = -1;
    cube.FillShapeRecord(V(0, -1, 0), &cache, &record);

    // Resting on a box: four contacts at the corners of its bottom face, as
    // deep as the core's 0.01 and the margin's.
    BoxGeom floor(V(5, 0.5f, 5));
    QoMtx floorAt = Pose(0, -0.5f, 0);
    floor.SetMatrix(&floorAt);
    std::unique_ptr<Agent> agent(Agent::Create(&cube, &floor));
    ASSERT_NE(agent, nullptr);
    PholmContact storage[16];
    PholmContactList list;
    list.Init(storage, 16);
    agent->GenerateContacts(&list);
    ASSERT_EQ(list.count, 4u);
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_VEC3_NEAR(storage[i].normal, 0, 1, 0, 1e-4f);
        EXPECT_NEAR(storage[i].depth, 0.02f, 1e-4f);
    }
}

TEST_F(Collision, HullChecksAndNeighbourPlacement) {
    HullBuilder b;
    b.Cube(1.0f);
    PholmHullData* hull = b.Build();
    ASSERT_TRUE(hull->IsValid());
    std::vector<uint16_t> indices = b.indices;
    std::vector<PholmHullFace> faces = b.faces;
    std::vector<uint16_t> vertexFaces = b.vertexFaces;
    const struct {
        const char* what;
        void (*spoil)(PholmHullData*, std::vector<uint16_t>*, std::vector<PholmHullFace>*,
                      std::vector<uint16_t>*);
    } cases[] = {
        {"a face of two vertices",
         [](PholmHullData*, std::vector<uint16_t>*, std::vector<PholmHullFace>* f,
            std::vector<uint16_t>*) { (*f)[2].vertexCount = 2; }},
        {"a face of 33 vertices",
         [](PholmHullData* h, std::vector<uint16_t>*, std::vector<PholmHullFace>* f,
            std::vector<uint16_t>*) {
             (*f)[0].vertexCount = 33;
             h->faceIndexCount = 40;
         }},
        {"a face past the index list",
         [](PholmHullData*, std::vector<uint16_t>*, std::vector<PholmHullFace>* f,
            std::vector<uint16_t>*) { (*f)[5].firstIndex = 21; }},
        {"a vertex index past the vertices",
         [](PholmHullData*, std::vector<uint16_t>* i, std::vector<PholmHullFace>*,
            std::vector<uint16_t>*) { (*i)[7] = 8; }},
        {"a face index past the faces",
         [](PholmHullData*, std::vector<uint16_t>*, std::vector<PholmHullFace>*,
            std::vector<uint16_t>* vf) { (*vf)[3] = 6; }},
        {"a neighbour range past the list",
         [](PholmHullData* h, std::vector<uint16_t>*, std::vector<PholmHullFace>*,
            std::vector<uint16_t>*) { h->neighbourCount = 23; }},
        {"vertex faces without neighbours",
         [](PholmHullData* h, std::vector<uint16_t>*, std::vector<PholmHullFace>*,
            std::vector<uint16_t>*) { h->neighbours = nullptr; }},
    };
    for (const auto& c : cases) {
        PholmHullData h = *hull;
        std::vector<uint16_t> i = indices, vf = vertexFaces;
        std::vector<PholmHullFace> f = faces;
        c.spoil(&h, &i, &f, &vf);
        h.faceIndices = i.data();
        h.faces = f.data();
        h.vertexFaces = vf.data();
        EXPECT_FALSE(h.IsValid()) << c.what;
    }

    // The list goes at the cursor rounded up to 16 bytes, and only when it
    // fits before the end.
    alignas(16) uint8_t buffer[128];
    uint8_t* cursor = buffer + 1;
    EXPECT_FALSE(PholmHullData::BuildNeighbours(hull, &cursor, buffer + 16 + 47));
    EXPECT_EQ(cursor, buffer + 1);
    ASSERT_TRUE(PholmHullData::BuildNeighbours(hull, &cursor, buffer + 16 + 48));
    EXPECT_EQ(hull->neighbours, reinterpret_cast<uint16_t*>(buffer + 16));
    EXPECT_EQ(cursor, buffer + 64);
    EXPECT_EQ(hull->ownsNeighbours, 0);
    // Without a cursor it comes from the pool.
    ASSERT_TRUE(PholmHullData::BuildNeighbours(hull, nullptr, nullptr));
    EXPECT_EQ(hull->ownsNeighbours, 1);
    EXPECT_TRUE(hull->IsValid());
    hull->FreeNeighbours();
    EXPECT_EQ(hull->neighbours, nullptr);
}

}  // namespace
