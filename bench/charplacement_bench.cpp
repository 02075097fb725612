// The per-frame geometry of the characters: Char_UpdateCentre over every
// record of a character array of 64 and 256 records, and the walk over the
// active ones (Char_UpdateCameraDistances, which visits the records in use
// and active: here every other record), reported per character ("per_char",
// the time of one record). There is no peer: the numbers stand alone.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "davade/qo3d/qocamera.h"
#include "game/characters/CharPlacement.h"
#include "game/characters/CharRecords.h"
#include "game/characters/gameobject.h"
#include "game/characters/tests/charplacement_fixture.h"
#include "game/flow/gameflow.h"

namespace {

struct CharPlacementBench {
    explicit CharPlacementBench(int32_t n) : count(n), records(new GameObject[size_t(n)]()) {
        GameFrameTime = 1.0f / 30.0f;
        for (int32_t i = 0; i < n; ++i) {
            GameObject& c = records[size_t(i)];
            c.charFlags = i % 2 ? 0x1u : 0x2001u;
            c.pos = {float(i % 16), 0.1f * float(i), float(i / 16)};
            c.prevPos = {c.pos.x, c.pos.y - 0.05f, c.pos.z};
            c.prevVel = {1.0f, -0.5f, 0.25f};
            c.groundY = c.pos.y - 0.2f;
            c.ai.dropDistance = 0.5f;
            fixture.Apply(&c);
        }
    }
    int32_t count;
    std::unique_ptr<GameObject[]> records;
    CharPlacementTypeFixture fixture;
};

void CharPlacementBench_perChar(benchmark::State& state, int32_t n) {
    state.counters["per_char"] = benchmark::Counter(
        double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_CharUpdateCentre(benchmark::State& state) {
    CharPlacementBench b(int32_t(state.range(0)));
    for (auto _ : state) {
        for (int32_t i = 0; i < b.count; ++i)
            Char_UpdateCentre(&b.records[size_t(i)]);
        benchmark::DoNotOptimize(b.records[0].ai.point);
        benchmark::ClobberMemory();
    }
    CharPlacementBench_perChar(state, b.count);
}
BENCHMARK(BM_CharUpdateCentre)->Arg(64)->Arg(256);

void BM_ActiveWalkCameraDistances(benchmark::State& state) {
    CharPlacementBench b(int32_t(state.range(0)));
    GameObjects = b.records.get();
    NumGameObjects = b.count;
    QoCameraMain.mtx.m[3][0] = 3.0f;
    QoCameraMain.mtx.m[3][1] = 4.0f;
    QoCameraMain.mtx.m[3][2] = -5.0f;
    for (auto _ : state) {
        Char_UpdateCameraDistances();
        benchmark::ClobberMemory();
    }
    CharPlacementBench_perChar(state, b.count);
    GameObjects = nullptr;
    NumGameObjects = 0;
}
BENCHMARK(BM_ActiveWalkCameraDistances)->Arg(64)->Arg(256);

}  // namespace

BENCHMARK_MAIN();
