// World queries beside Bullet on the same geometry.
//
// Terrain: 100,000 quads of rolling ground, 1 m cells over 500 x 200 m. A
// terrain record indexes its vertices with 16 bits, so ours is two records of
// 250 x 200 quads side by side (levels split their geometry the same way),
// each a KdTerrain on a static body in a PholmWorld; Bullet has the same
// 200,000 triangles in one btBvhTriangleMeshShape (quantised BVH) in a
// btCollisionWorld. 10,000 segments from 15 m above the ground to 10 m below
// it, leaning up to 5 m: as rays (PholmWorld::RayCast beside
// btCollisionWorld::rayTest with a closest-hit callback) and as spheres of
// radius 0.5 (PholmWorld::SweepCast beside convexSweepTest with a
// btSphereShape). Time is per 10,000 queries; both sides must hit the same
// number of times before anything is timed.
//
// Tile map: a 64 x 64 grid of 1 m tiles whose corners follow one height grid
// (so no step walls), gathered in 1,000 boxes of 3 x 3 m through
// PholmWorld::GatherGeomsInBox (the triangles made and freed), beside
// btHeightfieldTerrainShape::processAllTriangles over the same heights and
// boxes with a counting callback. Time is per 1,000 boxes; the counters are
// the triangles found per box.
//
// Hull support: a 200-vertex hull (a UV sphere of 18 rings of 11), 1,000
// directions turning 0.01 rad apart, ours from the previous answer's vertex
// (ConvexMesh::Support with its cache), Bullet's
// btConvexHullShape::localGetSupportingVertex. Time is per 1,000 directions.
#include <benchmark/benchmark.h>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>
#include <BulletCollision/CollisionDispatch/btDefaultCollisionConfiguration.h>
#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <BulletCollision/CollisionShapes/btTriangleCallback.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "bench/physics_bench_support.h"
#include "physics/collision/convexmesh.h"
#include "physics/collision/geomlist.h"
#include "physics/collision/kdterrain.h"
#include "physics/collision/tests/hull_builder.h"
#include "physics/collision/tests/kdterrain_builder.h"
#include "physics/collision/tilemapgeom.h"
#include "physics/dynamics/pholmworld.h"
#include "physics/dynamics/rigidbody.h"

namespace {

constexpr int kQueryBenchPieces = 2;
constexpr int kQueryBenchColumns = 250;  // per piece
constexpr int kQueryBenchRows = 200;
constexpr int kQueryBenchQueries = 10000;
constexpr float kQueryBenchRadius = 0.5f;
constexpr int kQueryBenchTiles = 64;
constexpr int kQueryBenchBoxes = 1000;
constexpr int kQueryBenchDirections = 1000;

float QueryBenchHeight(float x, float z) {
    return 3.0f * std::sin(0.05f * x) * std::cos(0.07f * z) + 0.5f * std::sin(0.3f * x + 0.2f * z);
}

struct QueryBenchSegment {
    PholmVec from, to;
};

std::vector<QueryBenchSegment> QueryBenchSegments() {
    PhysicsBenchUniform u(2024);
    std::vector<QueryBenchSegment> s(kQueryBenchQueries);
    const float halfX = 0.5f * kQueryBenchPieces * kQueryBenchColumns - 6.0f;
    const float halfZ = 0.5f * kQueryBenchRows - 6.0f;
    for (auto& q : s) {
        const float x = u(-halfX, halfX), z = u(-halfZ, halfZ);
        q.from = {x, 15.0f, z, 1.0f};
        q.to = {x + u(-5, 5), -10.0f, z + u(-5, 5), 1.0f};
    }
    return s;
}

// The ground in our world: the pieces' records and bodies.
struct PholmGround {
    PholmGround() : world(new PholmWorld(16)) {
        const float x0 = -0.5f * kQueryBenchPieces * kQueryBenchColumns;
        for (int p = 0; p < kQueryBenchPieces; ++p) {
            builders[p].AddGrid(kQueryBenchColumns, kQueryBenchRows, 1.0f,
                                x0 + float(p * kQueryBenchColumns), -0.5f * kQueryBenchRows,
                                QueryBenchHeight);
            auto* body = new RigidBody(nullptr, new KdTerrain(builders[p].Build(4)));
            body->SetMatrix(MakePose(0, 0, 0, 0, 0, 0));
            world->AddEntity(body);
            bodies.push_back(body);
        }
    }
    ~PholmGround() {
        delete world;
        for (RigidBody* b : bodies)
            delete b;
    }
    bool Ray(const QueryBenchSegment& s, float* t) {
        PholmRayQuery q;
        q.Init(s.from, PholmVecSet(s.to.x - s.from.x, s.to.y - s.from.y, s.to.z - s.from.z, 0));
        PholmRayHit hit;
        hit.distance = 1.0f;
        const bool found = world->RayCast(q, &hit);
        *t = hit.distance;
        return found;
    }
    bool Sweep(const QueryBenchSegment& s, float* t) {
        PholmRayQuery q;
        q.Init(s.from, PholmVecSet(s.to.x - s.from.x, s.to.y - s.from.y, s.to.z - s.from.z, 0));
        q.radius = kQueryBenchRadius;
        PholmRayHit hit;
        hit.distance = 1.0f;
        const bool found = world->SweepCast(q, &hit);
        *t = hit.distance;
        return found;
    }

    KdTerrainBuilder builders[kQueryBenchPieces];
    PholmWorld* world;
    std::vector<RigidBody*> bodies;
};

struct BulletGround {
    BulletGround(const PholmGround& ours)
        : dispatcher(&config), world(&dispatcher, &broadphase, &config), sphere(kQueryBenchRadius) {
        for (const KdTerrainBuilder& b : ours.builders)
            mesh.Add(b);
        object.setCollisionShape(mesh.Build());
        world.addCollisionObject(&object);
    }
    bool Ray(const QueryBenchSegment& s, float* t) {
        const btVector3 from(s.from.x, s.from.y, s.from.z), to(s.to.x, s.to.y, s.to.z);
        btCollisionWorld::ClosestRayResultCallback cb(from, to);
        world.rayTest(from, to, cb);
        *t = cb.m_closestHitFraction;
        return cb.hasHit();
    }
    bool Sweep(const QueryBenchSegment& s, float* t) {
        btTransform from, to;
        from.setIdentity();
        to.setIdentity();
        from.setOrigin(btVector3(s.from.x, s.from.y, s.from.z));
        to.setOrigin(btVector3(s.to.x, s.to.y, s.to.z));
        btCollisionWorld::ClosestConvexResultCallback cb(from.getOrigin(), to.getOrigin());
        world.convexSweepTest(&sphere, from, to, cb);
        *t = cb.m_closestHitFraction;
        return cb.hasHit();
    }

    BulletTerrainMesh mesh;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btCollisionWorld world;
    btCollisionObject object;
    btSphereShape sphere;
};

struct QueryBenchScenes {
    PholmGround ours;
    BulletGround bullet{ours};
    std::vector<QueryBenchSegment> segments = QueryBenchSegments();
};

QueryBenchScenes& QueryBenchShared() {
    static QueryBenchScenes scenes;
    return scenes;
}

// Times `query` over every segment, after checking that both sides hit
// equally often and at much the same fractions.
template <class Query>
void QueryBenchRun(benchmark::State& state, bool sweep, Query query) {
    QueryBenchScenes& s = QueryBenchShared();
    int hitsOurs = 0, hitsBullet = 0;
    double gap = 0.0;
    for (const auto& q : s.segments) {
        float a = 1.0f, b = 1.0f;
        hitsOurs += sweep ? s.ours.Sweep(q, &a) : s.ours.Ray(q, &a);
        hitsBullet += sweep ? s.bullet.Sweep(q, &b) : s.bullet.Ray(q, &b);
        gap = std::fmax(gap, std::fabs(double(a) - double(b)));
    }
    if (hitsOurs != hitsBullet || gap > 0.002) {
        state.SkipWithError("the two sides disagree");
        return;
    }
    int hits = 0;
    for (auto _ : state)
        for (const auto& q : s.segments) {
            float t;
            hits += query(s, q, &t);
        }
    benchmark::DoNotOptimize(hits);
    state.counters["hits"] = double(hitsOurs);
    state.counters["fraction_gap"] = gap;
}

void BM_PholmTerrainRays(benchmark::State& state) {
    QueryBenchRun(state, false, [](QueryBenchScenes& s, const QueryBenchSegment& q, float* t) {
        return s.ours.Ray(q, t);
    });
}
void BM_BulletTerrainRays(benchmark::State& state) {
    QueryBenchRun(state, false, [](QueryBenchScenes& s, const QueryBenchSegment& q, float* t) {
        return s.bullet.Ray(q, t);
    });
}
void BM_PholmTerrainSweeps(benchmark::State& state) {
    QueryBenchRun(state, true, [](QueryBenchScenes& s, const QueryBenchSegment& q, float* t) {
        return s.ours.Sweep(q, t);
    });
}
void BM_BulletTerrainSweeps(benchmark::State& state) {
    QueryBenchRun(state, true, [](QueryBenchScenes& s, const QueryBenchSegment& q, float* t) {
        return s.bullet.Sweep(q, t);
    });
}

// ---- Tile map ------------------------------------------------------------------

struct TileBench {
    TileBench() : world(new PholmWorld(16)) {
        const int n = kQueryBenchTiles + 1;
        heights.resize(size_t(n * n));
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i)
                heights[size_t(j * n + i)] =
                    2.0f * std::sin(0.3f * float(i)) * std::cos(0.2f * float(j));
        auto* map = new TileMapGeom;
        map->Init(float(kQueryBenchTiles), float(kQueryBenchTiles), kQueryBenchTiles,
                  kQueryBenchTiles);
        const auto h = [&](int i, int j) { return heights[size_t(j * n + i)]; };
        for (int r = 0; r < kQueryBenchTiles; ++r)
            for (int c = 0; c < kQueryBenchTiles; ++c)
                map->SetTile(c, r, {{h(c, r), h(c, r + 1), h(c + 1, r + 1), h(c + 1, r)}});
        map->UpdateExtents();
        body = new RigidBody(nullptr, map);
        body->SetMatrix(MakePose(0, 0, 0, 0, 0, 0));
        world->AddEntity(body);
        field.reset(new btHeightfieldTerrainShape(n, n, heights.data(), 1.0f, -2.0f, 2.0f, 1,
                                                  PHY_FLOAT, false));
        PhysicsBenchUniform u(2024);
        for (int i = 0; i < kQueryBenchBoxes; ++i) {
            const float x = u(-31, 28), z = u(-31, 28);
            boxes.push_back({{x, -10, z, 1}, {x + 3, 10, z + 3, 1}});
        }
    }
    ~TileBench() {
        delete world;
        delete body;
    }
    std::vector<float> heights;
    PholmWorld* world;
    RigidBody* body;
    std::unique_ptr<btHeightfieldTerrainShape> field;
    std::vector<QueryBenchSegment> boxes;  // min and max corners
};

struct QueryBenchCounter : btTriangleCallback {
    void processTriangle(btVector3*, int, int) override { ++count; }
    long count = 0;
};

void BM_PholmTileMapGather(benchmark::State& state) {
    TileBench b;
    PholmGeomList list;
    list.Init();
    long triangles = 0;
    for (auto _ : state)
        for (const auto& box : b.boxes) {
            b.world->GatherGeomsInBox(box.from, box.to, &list, 0, 3);
            triangles += list.count;
            list.Clear();
        }
    list.Free();
    state.counters["triangles_per_box"] =
        double(triangles) / double(state.iterations()) / kQueryBenchBoxes;
}

void BM_BulletHeightfieldTriangles(benchmark::State& state) {
    TileBench b;
    QueryBenchCounter counter;
    for (auto _ : state)
        for (const auto& box : b.boxes)
            b.field->processAllTriangles(&counter, btVector3(box.from.x, box.from.y, box.from.z),
                                         btVector3(box.to.x, box.to.y, box.to.z));
    state.counters["triangles_per_box"] =
        double(counter.count) / double(state.iterations()) / kQueryBenchBoxes;
}

// ---- Hull support ----------------------------------------------------------------

PholmVec QueryBenchDirection(int k) {
    const float a = 0.01f * float(k);
    return {std::cos(a), 0.3f * std::sin(0.37f * a), std::sin(a), 0.0f};
}

void BM_PholmHullSupportWarm(benchmark::State& state) {
    HullBuilder b;
    b.UvSphere(1.0f, 18, 11);
    ConvexMesh hull(b.Build());
    int32_t cache = -1;
    PholmVec p;
    int k = 0;
    for (auto _ : state)
        for (int i = 0; i < kQueryBenchDirections; ++i) {
            hull.Support(QueryBenchDirection(k++), &p, &cache);
            benchmark::DoNotOptimize(p);
        }
}

void BM_BulletHullSupport(benchmark::State& state) {
    HullBuilder b;
    b.UvSphere(1.0f, 18, 11);
    btConvexHullShape hull;
    for (const PholmVec& v : b.vertices)
        hull.addPoint(btVector3(v.x, v.y, v.z), false);
    hull.recalcLocalAabb();
    int k = 0;
    for (auto _ : state)
        for (int i = 0; i < kQueryBenchDirections; ++i) {
            const PholmVec d = QueryBenchDirection(k++);
            btVector3 p = hull.localGetSupportingVertex(btVector3(d.x, d.y, d.z));
            benchmark::DoNotOptimize(p);
        }
}

BENCHMARK(BM_PholmTerrainRays)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BulletTerrainRays)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PholmTerrainSweeps)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BulletTerrainSweeps)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PholmTileMapGather)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BulletHeightfieldTriangles)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PholmHullSupportWarm)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BulletHullSupport)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
