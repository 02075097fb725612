// The characters' per-frame matrix pass (Chars_BuildMatrices) over a level
// array of 64 active characters, each turned by heading, pitch and roll with
// a tilt, a mirror plane and a shadow, beside its peer: a plain loop that
// builds the same world, mirrored and shadow matrices with the engine's
// matrix calls and nothing else (no flags, no context tests, no hooks).
// The ratio of the two is the pass's own overhead per character
// ("per_char" is the time of one character).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "davade/qomath/qomtx.h"
#include "game/characters/CharOrient.h"
#include "game/characters/GameObjects.h"
#include "game/characters/gameobject.h"
#include "game/characters/tests/charplacement_fixture.h"
#include "game/maths/gamemtx.h"

namespace {

constexpr int32_t kCharOrientBenchCount = 64;

struct CharOrientBench {
    CharOrientBench() : records(new GameObject[kCharOrientBenchCount]()) {
        CharOrient_Settings.reflectionLimit = 1.0f;
        for (int32_t i = 0; i < kCharOrientBenchCount; ++i) {
            GameObject& c = records[size_t(i)];
            c.charFlags = 0x2001u;
            c.index = i;
            fixture.Apply(&c);
            c.pos = {float(i % 8), 0.5f, float(i / 8)};
            c.scale = 1.0f;
            c.matrixMode = 2;
            c.ctx.contextId = -1;
            c.heading = uint16_t(i * 997);
            c.pitch = uint16_t(i * 31);
            c.roll = uint16_t(i * 17);
            c.tilt[0] = int16_t(i * 5);
            c.groundY = 0.0f;
            c.modeFlags |= kCharModeShadow;
            c.reflectPlaneId = 2;
            c.reflectHeight = 0.0f;
            c.groundTilt[0] = uint16_t(i * 3);
            c.groundTilt[1] = uint16_t(i * 7);
        }
        GameObjects = records.get();
        NumGameObjects = kCharOrientBenchCount;
    }
    ~CharOrientBench() {
        GameObjects = nullptr;
        NumGameObjects = 0;
    }
    std::unique_ptr<GameObject[]> records;
    CharPlacementTypeFixture fixture;
};

void CharOrientBench_perChar(benchmark::State& state) {
    state.counters["per_char"] = benchmark::Counter(
        double(kCharOrientBenchCount),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_CharsBuildMatrices(benchmark::State& state) {
    CharOrientBench b;
    for (auto _ : state) {
        Chars_BuildMatrices();
        benchmark::DoNotOptimize(b.records[0].world);
        benchmark::ClobberMemory();
    }
    CharOrientBench_perChar(state);
}
BENCHMARK(BM_CharsBuildMatrices);

// The peer: the same three matrices per character from the matrix calls.
void BM_PlainMatrixLoop(benchmark::State& state) {
    CharOrientBench b;
    for (auto _ : state) {
        for (int32_t i = 0; i < kCharOrientBenchCount; ++i) {
            GameObject& c = b.records[size_t(i)];
            QoMtx m;
            QoMtxSetRotY(&m, uint16_t(c.heading - 0x8000));
            QoMtxRotateZ(&m, c.roll);
            QoMtxRotateX(&m, c.pitch);
            QoMtxScale3x3(&m, c.scale);
            m.m[3][0] = c.pos.x;
            m.m[3][1] = c.pos.y;
            m.m[3][2] = c.pos.z;
            const QoVec keep = {m.m[3][0], m.m[3][1], m.m[3][2]};
            QoMtxRotateZ(&m, c.tilt[0]);
            m.m[3][0] = keep.x;
            m.m[3][1] = keep.y;
            m.m[3][2] = keep.z;
            c.world = m;
            MtxMirrorAxis(&c.world, 2, c.reflectHeight, c.reflectHeight, &c.reflectMtx);
            QoMtx& sh = c.shadowMtx;
            QoMtxSetRotY(&sh, uint16_t(c.heading - 0x8000));
            QoMtxRotateZ(&sh, c.groundTilt[1]);
            QoMtxRotateX(&sh, c.groundTilt[0]);
            sh.m[3][0] = c.pos.x;
            sh.m[3][1] = c.groundY + 0.005f;
            sh.m[3][2] = c.pos.z;
        }
        benchmark::DoNotOptimize(b.records[0].world);
        benchmark::ClobberMemory();
    }
    CharOrientBench_perChar(state);
}
BENCHMARK(BM_PlainMatrixLoop);

}  // namespace

BENCHMARK_MAIN();
