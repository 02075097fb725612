// NavMesh::Build on a generated 256 x 256 tile map standing in a physics
// world, beside one plain pass over the same tiles (reading every corner
// height once): the floor under any build over the map.
//
// The map is level-like: 8 x 8 plateaus whose heights come from a hash of
// their place (level, small steps, jumps, high jumps and drops), with a
// one-tile trench every 32 columns and a sloped tile here and there, so that
// the build merges, splits, steps, jumps and jumps gaps.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/support/framework_pool.h"
#include "dovidaz/Editor/LevelEditor.h"
#include "dovidaz/Framework/ThingManager.h"
#include "dovidaz/Serialise/EdClassRegistry.h"
#include "dovidaz/ai/AIProperties.h"
#include "dovidaz/ai/ConvexGraph.h"
#include "dovidaz/ai/LinkKinds.h"
#include "dovidaz/ai/NavEdHelpers.h"
#include "dovidaz/ai/NavEdPlaces.h"
#include "dovidaz/ai/NavKeeper.h"
#include "dovidaz/ai/Outlines.h"
#include "physics/collision/tilemapgeom.h"
#include "physics/dynamics/pholmworld.h"
#include "physics/dynamics/rigidbody.h"

namespace {

constexpr int32_t kTileNavBenchSide = 256;
constexpr uint32_t kTileNavBenchPoolBytes = 192u << 20;
constexpr int32_t kTileNavBenchScene = 0;

// The plateau height of tile (c, r).
float TileNavBenchHeight(int32_t c, int32_t r) {
    if (c % 32 == 31)
        return -1.0f;  // a trench one tile wide
    uint32_t h = uint32_t(c / 8) * 73856093u ^ uint32_t(r / 8) * 19349663u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    static const float kLevels[8] = {0.0f, 0.0f, 0.05f, 0.3f, 1.0f, 0.0f, -0.5f, 0.1f};
    return kLevels[h % 8];
}

struct TileNavBenchLevel {
    TileNavBenchLevel()
        : pool("TileNavBench", kTileNavBenchPoolBytes), tables(0x40000), world(new PholmWorld(16)) {
        g_aiNavPool = &pool.pool;
        uintptr_t cursor = reinterpret_cast<uintptr_t>(tables.data());
        g_edClassRegistry.Init(&cursor, cursor + tables.size(), kEdClassCapacity, kEdTypeCapacity,
                               kEdAliasCapacity, kEdSpareCapacity, kEdLayerCapacity);
        g_edClassRegistry.RegisterBuiltInTypes();
        RegisterAIEditorClasses(&pool.pool);
        AIProperties_Init();
        AIGraph_SetJumpLinkFlags(0x1);
        AIGraph_SetHighJumpLinkFlags(0x4, 1.24f);

        manager = new AIManager;
        manager->sceneIndex = kTileNavBenchScene;
        things = new ThingManager("TileNavBench", 2);
        things->SetAIManager(manager);
        savedOwner = g_levelEditor.scenes[kTileNavBenchScene].owner;
        g_levelEditor.scenes[kTileNavBenchScene].owner = things;
        g_levelEditor.AddSceneRecord(things);
        g_levelEditor.currentSceneSlot = kTileNavBenchScene;

        map = new TileMapGeom;
        map->Init(float(kTileNavBenchSide), float(kTileNavBenchSide), kTileNavBenchSide,
                  kTileNavBenchSide);
        for (int32_t r = 0; r < map->rows; ++r)
            for (int32_t c = 0; c < map->columns; ++c) {
                const float h = TileNavBenchHeight(c, r);
                PholmTile tile = {{h, h, h, h}};
                if ((c * 7 + r * 3) % 61 == 0)
                    tile.h[2] = tile.h[3] = h + 0.02f;  // a slope: a node of its own
                map->SetTile(c, r, tile);
            }
        map->UpdateExtents();
        body = new RigidBody(nullptr, map);
        world->AddEntity(body);
        manager->physicsWorld = world;
        mesh = manager->NewNavMesh();
    }
    ~TileNavBenchLevel() {
        manager->RemoveAllNavMeshes();
        g_levelEditor.RemoveSceneRecord(things);
        g_levelEditor.scenes[kTileNavBenchScene].owner = savedOwner;
        things->SetAIManager(nullptr);
        delete manager;
        delete things;
        delete world;
        delete body;
        NavEdHelpersResetForTests();
        NavEdPlacesResetForTests();
        OutlinesResetForTests();
        ConvexGraphResetForTests();  // link kinds and graph settings too
        EdClassRegistryResetForTests();
        LevelEditorResetForTests();
        AIProperties_Init();
        g_aiNavPool = nullptr;
    }

    FrameworkBenchPool pool;
    std::vector<uint8_t> tables;
    PholmWorld* world;
    TileMapGeom* map = nullptr;
    RigidBody* body = nullptr;
    AIManager* manager = nullptr;
    ThingManager* things = nullptr;
    ThingManager* savedOwner = nullptr;
    NavMesh* mesh = nullptr;
};

void BM_TileNavBuild(benchmark::State& state) {
    TileNavBenchLevel level;
    if (!level.mesh || level.map->columns != kTileNavBenchSide) {
        state.SkipWithError("no nav mesh or no tile map");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        level.manager->RemoveAllGraphs();
        state.ResumeTiming();
        level.mesh->Build();
        benchmark::DoNotOptimize(level.manager->graphs.Head());
    }
    const ConvexGraph* graph = level.manager->graphs.Head();
    state.counters["nodes"] = graph ? graph->NodeCount() : 0;
    state.counters["edges"] = graph ? graph->edgeCount : 0;
    state.counters["tiles"] = kTileNavBenchSide * kTileNavBenchSide;
}

void BM_TileNavPlainPass(benchmark::State& state) {
    TileNavBenchLevel level;
    const TileMapGeom* map = level.map;
    for (auto _ : state) {
        float sum = 0.0f;
        for (int32_t i = 0, n = map->columns * map->rows; i < n; ++i) {
            const float* h = map->tiles[i].h;
            sum += h[0] + h[1] + h[2] + h[3];
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["tiles"] = map->columns * map->rows;
}

BENCHMARK(BM_TileNavBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TileNavPlainPass)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
