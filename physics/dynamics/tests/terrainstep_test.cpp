// Bodies on level geometry: spheres, boxes and a compound block dropped on a
// kd-tree terrain and on a tile map, stepped by the world.
#include "physics/collision/complexagent.h"
#include "physics/collision/compoundgeom.h"
#include "physics/collision/kdterrain.h"
#include "physics/collision/spheregeom.h"
#include "physics/collision/tests/kdterrain_builder.h"
#include "physics/collision/tilemapgeom.h"
#include "physics/dynamics/tests/world_support.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr float kTerrainStepFrame = 1.0f / 30.0f;
// As in the other simulations: frames in four steps.
constexpr int kTerrainStepSubsteps = 4;

struct TerrainStep : WorldTest {
    // A static body of stone holding the shape.
    RigidBody* Ground(Geom* shape) {
        auto* body = Own(new RigidBody(nullptr, shape));
        body->geom->SetMaterial(kWorldTestStone);
        body->SetMatrix(Pose(0.0f, 0.0f, 0.0f));
        return body;
    }
    // Flat ground of 8 x 8 quads of 1 m centred on the origin; every terrain
    // shares one record.
    RigidBody* Terrain() {
        if (!record) {
            builder.AddGrid(8, 8, 1.0f, -4.0f, -4.0f, [](float, float) { return 0.0f; });
            record = builder.Build();
        }
        return Ground(new KdTerrain(record));
    }
    // A flat 8 x 8 grid of 1 m tiles.
    RigidBody* TileMap() {
        auto* map = new TileMapGeom;
        map->Init(8.0f, 8.0f, 8, 8);
        return Ground(map);
    }
    RigidBody* Sphere(const QoMtx& at) {
        auto* body = Own(new RigidBody(new PholmDynamics, new SphereGeom(0.5f)));
        body->geom->SetMaterial(kWorldTestStone);
        body->ComputeMassFromShape(1.0f);
        body->SetMatrix(at);
        return body;
    }
    // A 2 x 1 x 1 block of two unit boxes placed side by side in a compound.
    RigidBody* Block(const QoMtx& at) {
        auto* block = new CompoundGeom(2);
        for (float x : {-0.5f, 0.5f}) {
            auto* part = new TransformGeom(new BoxGeom(V(0.5f, 0.5f, 0.5f)));
            part->SetLocalMatrix(Pose(x, 0.0f, 0.0f));
            part->SetMaterial(kWorldTestStone);
            block->AddChild(part);
        }
        auto* body = Own(new RigidBody(new PholmDynamics, block));
        body->ComputeMassFromShape(2.0f);
        body->SetMatrix(at);
        return body;
    }
    // Two spheres, two boxes (one of them turned) and a block over different
    // quads, one of them rolling.
    std::vector<RigidBody*> Drop(PholmWorld* w) {
        std::vector<RigidBody*> bodies = {
            Sphere(Pose(-1.3f, 1.5f, 0.4f)), Sphere(Pose(2.2f, 2.0f, -1.5f)),
            UnitBox(Pose(0.5f, 1.0f, 1.7f)), UnitBox(Pose(-2.0f, 2.0f, -2.0f, 3000, 2000, 1000)),
            Block(Pose(1.5f, 1.5f, -2.5f, 2000, 1000, 0))};
        bodies[0]->dynamics->linearVelocity = {1.0f, 0.0f, 0.5f, 1.0f};
        for (RigidBody* b : bodies)
            w->AddEntity(b);
        return bodies;
    }
    KdTerrainBuilder builder;
    const PholmTerrainData* record = nullptr;
};

void TerrainStepFrame(PholmWorld* w) { w->StepSubdivided(kTerrainStepFrame, kTerrainStepSubsteps); }

// The terrain agent of a body pair, whichever order the pair holds them in.
ComplexAgent* TerrainStepAgent(const Entity* a, const Entity* b) {
    auto* pair = static_cast<BodyPair*>(PholmWorld::FindPair(a, b));
    if (!pair || !pair->agent)
        return nullptr;
    if (auto* direct = dynamic_cast<ComplexAgent*>(pair->agent))
        return direct;
    auto* mirror = dynamic_cast<ComplexMirrorAgent*>(pair->agent);
    return mirror ? &mirror->inner : nullptr;
}

TEST_F(TerrainStep, BodiesComeToRestOnTerrainAndTileMaps) {
    for (bool tiles : {false, true}) {
        SCOPED_TRACE(tiles ? "tile map" : "terrain");
        PholmWorld* w = NewWorld();
        w->AddEntity(tiles ? TileMap() : Terrain());
        const std::vector<RigidBody*> bodies = Drop(w);
        float deepest = -1.0f;
        for (int frame = 0; frame < 300; ++frame) {
            TerrainStepFrame(w);
            deepest = std::max(deepest, DeepestContact(w));
        }
        EXPECT_GT(deepest, -1.0f);  // they touched
        EXPECT_LE(deepest, 0.05f);
        for (RigidBody* b : bodies) {
            EXPECT_TRUE(b->IsAsleep());
            EXPECT_NEAR(b->matrix.m[3][1], 0.5f, 0.01f);
        }
        EXPECT_GT(bodies[0]->matrix.m[3][0], -1.0f);  // it rolled
    }
}

TEST_F(TerrainStep, ARestingSphereKeepsItsTerrainChildren) {
    PholmWorld* w = NewWorld();
    RigidBody* ground = Terrain();
    w->AddEntity(ground);
    // Rolling slowly: awake, but far from leaving the gathered box.
    RigidBody* sphere = Sphere(Pose(0.3f, 0.5f, 0.3f));
    sphere->dynamics->linearVelocity = {0.2f, 0.0f, 0.1f, 1.0f};
    w->AddEntity(sphere);
    TerrainStepFrame(w);
    ComplexAgent* agent = TerrainStepAgent(sphere, ground);
    ASSERT_NE(agent, nullptr);
    ASSERT_NE(agent->children, nullptr);
    // A mark on the newest child survives only while the children are kept.
    agent->children->skip = 1;
    const PholmVec cachedMin = agent->cachedMin;
    const float startX = sphere->matrix.m[3][0];
    for (int frame = 0; frame < 10; ++frame) {
        TerrainStepFrame(w);
        ASSERT_EQ(TerrainStepAgent(sphere, ground), agent);
        ASSERT_EQ(agent->children->skip, 1) << "frame " << frame;
        ASSERT_TRUE(PholmVecEqual3(agent->cachedMin, cachedMin));
    }
    EXPECT_GT(sphere->matrix.m[3][0], startX + 0.02f);
}

TEST_F(TerrainStep, TwoRunsStayBitIdentical) {
    PholmWorld* first = NewWorld();
    PholmWorld* second = NewWorld();
    first->AddEntity(Terrain());
    second->AddEntity(Terrain());
    const std::vector<RigidBody*> a = Drop(first);
    const std::vector<RigidBody*> b = Drop(second);
    for (int frame = 1; frame <= 90; ++frame) {
        TerrainStepFrame(first);
        TerrainStepFrame(second);
        for (size_t i = 0; i < a.size(); ++i)
            ASSERT_EQ(std::memcmp(&a[i]->matrix, &b[i]->matrix, sizeof(QoMtx)), 0)
                << "frame " << frame << " body " << i;
    }
}

}  // namespace
