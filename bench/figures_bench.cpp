// The characters' pose pass (Chars_PoseAll) over 64 records, beside a plain
// loop that makes the same choice of records and copies each chosen one's
// world matrix into its first locator with QoMtx calls.
//
//   A quarter of the records are not drawable this frame and a quarter were
//   not drawn last frame; those cost nothing. The records have no instances,
//   so the pass's own work is measured: the choice, the flags, the type's
//   entry and the calls into the instance layer that return at once.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "davade/qomath/qomtx.h"
#include "game/characters/CharOrient.h"
#include "game/characters/Figures.h"
#include "game/characters/GameObjects.h"
#include "game/characters/gameobject.h"

namespace {

constexpr int32_t kCharPoseBenchCount = 64;

std::unique_ptr<GameObject[]> CharPoseBench_records() {
    std::unique_ptr<GameObject[]> records(new GameObject[kCharPoseBenchCount]());
    for (int32_t i = 0; i < kCharPoseBenchCount; ++i) {
        GameObject& c = records[i];
        c.index = i;
        c.typeIndex = int16_t(i % 8);
        c.ctx.contextId = -1;
        c.modeFlags = i % 4 == 0 ? kCharModeNotDrawn : 0u;
        c.drawnLastFrame = i % 4 == 1 ? 0 : 1;
        QoMtxSetIdentity(&c.world);
        c.world.m[3][0] = float(i);
    }
    return records;
}

void BM_PosePass(benchmark::State& state) {
    std::unique_ptr<GameObject[]> records = CharPoseBench_records();
    GameObjects = records.get();
    NumGameObjects = kCharPoseBenchCount;
    for (auto _ : state) {
        Chars_PoseAll();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCharPoseBenchCount);
    GameObjectsResetForTests();
    CharPoseResetForTests();
}
BENCHMARK(BM_PosePass);

void BM_PlainPoseLoop(benchmark::State& state) {
    std::unique_ptr<GameObject[]> records = CharPoseBench_records();
    for (auto _ : state) {
        for (int32_t i = 0; i < kCharPoseBenchCount; ++i) {
            GameObject& c = records[i];
            if ((c.modeFlags & kCharModeNotDrawn) || !c.drawnLastFrame)
                continue;
            QoMtxAssign(&c.locators[0], &c.world);
            c.stateFlags2 |= kCharState2Posed;
            c.locatorsPosed = 1;
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCharPoseBenchCount);
}
BENCHMARK(BM_PlainPoseLoop);

}  // namespace

BENCHMARK_MAIN();
