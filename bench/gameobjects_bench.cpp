// The walk over the active characters of the level's array (the loop every
// per-character pass runs), over 64 and 256 records with a mix of free,
// in-use and active records. No peer: the items rate gives the time per
// record walked.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "game/characters/GameObjects.h"
#include "game/characters/gameobject.h"

namespace {

void BM_ActiveWalk(benchmark::State& state) {
    const int32_t count = static_cast<int32_t>(state.range(0));
    std::vector<GameObject> records(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        // A quarter free, a quarter in use but inactive, half active.
        const int32_t kind = i % 4;
        records[i].charFlags = kind == 0   ? 0u
                               : kind == 1 ? kCharFlagInUse
                                           : kCharFlagInUse | kCharFlagActive;
        records[i].pos.x = float(i);
    }
    GameObjects = records.data();
    NumGameObjects = count;
    for (auto _ : state) {
        float sum = 0.0f;
        for (GameObject* c = GameObjects_NextActive(nullptr); c; c = GameObjects_NextActive(c))
            sum += c->pos.x;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * count);
    GameObjectsResetForTests();
}
BENCHMARK(BM_ActiveWalk)->Arg(64)->Arg(256);

}  // namespace

BENCHMARK_MAIN();
