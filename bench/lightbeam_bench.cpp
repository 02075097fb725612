// A light beam's per-frame cost on a steady ten-mirror chain with 64
// characters in the level: the full trace (GizmoLightBeamManager::TraceBeam,
// every mirror and character tested for each of its ten segments, one ray
// cast each) beside the one-segment check the manager runs instead on the
// frames nothing moved (NeedsRetrace: one pass over the characters and one
// ray cast). The ratio of the two times is the figure: what the check saves
// on a steady chain.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "bench/support/framework_pool.h"
#include "game/characters/GameObjects.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmokinds/beams/LightBeam.h"
#include "game/gizmos/GizTypes.h"
#include "game/gizmos/KindSet.h"

namespace {

constexpr int32_t kBeamBenchMirrors = 10;
constexpr int32_t kBeamBenchCharacters = 64;
constexpr uint32_t kBeamBenchPoolBytes = 4u << 20;
constexpr uint32_t kBeamBenchArenaBytes = 1u << 16;

const GizmoTypeEntry kBeamBenchKinds[] = {{GizmoLightBeam_Describe, nullptr}, {nullptr, nullptr}};

struct BeamBenchLevel {
    BeamBenchLevel() : arena(new uint8_t[kBeamBenchArenaBytes]) {
        uintptr_t cursor = (reinterpret_cast<uintptr_t>(arena.get()) + 15) & ~uintptr_t(15);
        uintptr_t end = cursor + kBeamBenchArenaBytes - 16;
        GizmoTypes_Register(&cursor, &end, kBeamBenchKinds, 0);
        WorldInfo_Current = &world;
        world.gizmos = CreateGizmoSys(&world, &cursor, &end);
        manager = GizmoLightBeam_GetManager(&world);
        if (!manager)
            return;
        // The emitter beams along +x through ten mirrors on the line, each
        // taking it from behind its receive normal and sending it on.
        const QoVec origin = {0.0f, 1.0f, 0.0f};
        source = GizmoLightBeam_From(manager->AddGizmo(&world, &origin, 0, 0));
        source->options = kBeamRoleEmitter;
        source->Init(&world);
        source->beamStart = origin;
        source->beamDirection = {1.0f, 0.0f, 0.0f};
        for (int32_t i = 0; i < kBeamBenchMirrors; ++i) {
            const QoVec at = {2.0f * float(i + 1), 1.0f, 0.0f};
            GizmoLightBeam* m = GizmoLightBeam_From(manager->AddGizmo(&world, &at, 0, 0));
            m->options = kBeamRoleMirror | kBeamRedirect | kBeamDirectional;
            m->Init(&world);
            m->beamStart = at;
            m->beamDirection = {1.0f, 0.0f, 0.0f};
            m->receiveNormal = {-1.0f, 0.0f, 0.0f};
        }
        // The characters stand about the level, off the beam's line.
        characters.assign(kBeamBenchCharacters, GameObject{});
        for (int32_t c = 0; c < kBeamBenchCharacters; ++c) {
            GameObject& g = characters[c];
            g.charFlags = kCharFlagInUse | kCharFlagActive;
            g.ctx.contextId = -1;
            g.radius = 0.3f;
            g.halfHeight = 0.5f;
            g.pos = {float(c % 8) * 3.0f, 0.0f, 2.0f + float(c / 8) * 1.5f};
        }
        GameObjects = characters.data();
        NumGameObjects = kBeamBenchCharacters;
        for (int32_t f = 0; f < 4; ++f)
            manager->PostUpdate(&world, 0.016f);
    }
    ~BeamBenchLevel() {
        GameObjectsResetForTests();
        Gizmos_DestroySet(world.gizmos);
        WorldInfo_Current = nullptr;
        GizmoTypes_ResetForTests();
        GizDescribeResetForTests();
    }
    FrameworkBenchPool pool{"light beam bench", kBeamBenchPoolBytes};
    std::unique_ptr<uint8_t[]> arena;
    WorldInfo world{};
    GizmoLightBeamManager* manager = nullptr;
    GizmoLightBeam* source = nullptr;
    std::vector<GameObject> characters;
};

void BM_LightBeamTraceBeam(benchmark::State& state) {
    BeamBenchLevel level;
    if (!level.manager || !level.source) {
        state.SkipWithError("no manager");
        return;
    }
    for (auto _ : state) {
        level.manager->TraceBeam(&level.world, level.source);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBeamBenchMirrors);
}
BENCHMARK(BM_LightBeamTraceBeam);

void BM_LightBeamNeedsRetrace(benchmark::State& state) {
    BeamBenchLevel level;
    if (!level.manager || !level.source) {
        state.SkipWithError("no manager");
        return;
    }
    int32_t asked = 0;
    for (auto _ : state) {
        asked += level.manager->NeedsRetrace(level.source);
        benchmark::ClobberMemory();
    }
    if (asked)
        state.SkipWithError("the steady chain asked for a retrace");
}
BENCHMARK(BM_LightBeamNeedsRetrace);

}  // namespace

BENCHMARK_MAIN();
