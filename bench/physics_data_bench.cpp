// PholmData_Prepare of a level-sized physics data block beside a plain
// memcpy of the same bytes (the floor).
//
// The block: 1,000 dynamic entities with a box and a sphere each (2,000
// shape records), their matrices, and one static ground entity carrying a
// terrain of 100,000 quads (a 255 x 255 grid over 65,536 vertices and
// 34,975 quads more over the same vertices). Written by the tests' writer
// as a version 19 block (current arrays: matrices and the terrain's lists
// used in place, the records read field by field) and as version 16 (older
// entity and shape forms converted). Each iteration prepares the block
// again from the same bytes into the same allocator.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "davade/qofile/qofile.h"
#include "physics/data/tests/pholmdata_support.h"

namespace {

struct PhysicsDataBenchBlocks {
    KdTerrainBuilder terrain;
    PholmTestBlock v19, v16;
    PhysicsDataBenchBlocks() {
        terrain.AddGrid(255, 255, 1.0f, 0.0f, 0.0f, [](float x, float z) { return 0.01f * (x - z); });
        for (int q = 0; q < 100000 - 255 * 255; ++q) {
            const int c = q % 255, r = (q / 255) % 255, at = r * 256 + c;
            terrain.AddQuad(at, at + 1, at + 257, at + 256);
        }
        PholmTestScene s;
        for (int i = 0; i < 1000; ++i) {
            s.matrices.push_back(
                {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {float(i % 30), 2.0f, float(i / 30), 1}}});
            s.AddEntity(PholmTestEntity(-1, int16_t(i)));
            s.shapes.push_back(PholmTestShape(kPholmShapeRecordBox, int16_t(i), 0.5f, 0.5f, 0.5f));
            s.shapes.push_back(PholmTestShape(kPholmShapeRecordSphere, int16_t(i), 0.4f));
        }
        PholmEntityRecord ground = PholmTestEntity(-1, -1);
        ground.motion = 0;
        const int g = s.AddEntity(ground);
        PholmShapeRecord t = PholmTestShape(kPholmShapeRecordTerrain, int16_t(g), 1.0f, 1.0f, 1.0f);
        t.data = 0;
        s.shapes.back() = t;  // 2,000 shape records in all
        s.terrains = {terrain.Build(8)};
        PholmTestWriteBlock(s, 19, false, &v19, 16 << 20);
        PholmTestWriteBlock(s, 16, false, &v16, 16 << 20);
    }
};

PhysicsDataBenchBlocks& PhysicsDataBenchGet() {
    static PhysicsDataBenchBlocks* blocks = new PhysicsDataBenchBlocks;
    return *blocks;
}

void PhysicsDataBenchPrepare(benchmark::State& state, PholmTestBlock* block) {
    PholmTestBlock arena;
    arena.Resize(8 << 20);
    int32_t version;
    std::memcpy(&version, block->bytes, 4);
    for (auto _ : state) {
        std::memcpy(block->bytes, &version, 4);
        PholmData_Release(block->bytes);
        uint8_t* cursor = arena.bytes;
        const PholmDataHeader* h =
            PholmData_Prepare(block->bytes, block->size, &cursor, arena.bytes + arena.size);
        if (!h)
            state.SkipWithError("refused");
        benchmark::DoNotOptimize(h);
    }
    // The block as written again, for the next run.
    std::memcpy(block->bytes, &version, 4);
    PholmData_Release(block->bytes);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(block->size));
    state.counters["block_MB"] = double(block->size) / 1e6;
}

void BM_PrepareVersion19(benchmark::State& state) {
    PhysicsDataBenchPrepare(state, &PhysicsDataBenchGet().v19);
}
BENCHMARK(BM_PrepareVersion19)->Unit(benchmark::kMicrosecond);

void BM_PrepareVersion16(benchmark::State& state) {
    PhysicsDataBenchPrepare(state, &PhysicsDataBenchGet().v16);
}
BENCHMARK(BM_PrepareVersion16)->Unit(benchmark::kMicrosecond);

void BM_MemcpyFloor(benchmark::State& state) {
    PholmTestBlock& block = PhysicsDataBenchGet().v19;
    std::vector<uint8_t> copy(block.size);
    for (auto _ : state) {
        std::memcpy(copy.data(), block.bytes, block.size);
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(block.size));
}
BENCHMARK(BM_MemcpyFloor)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
