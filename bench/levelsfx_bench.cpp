// A level's sound list (Level_CollectSfx) built from 1024 distinct samples
// named by the level's own sound list, beside the plain way of keeping a
// unique list in order: a std::unordered_set<int> of the ids seen plus a
// vector of them in order, on the same ids.
//
//   The sound interface holds no samples and the game's sound table maps
//   nothing, so every other source adds nothing: the collector's time is the
//   linear-scan list on the stack, the marking pass over it and the
//   "LevelBits" snapshot. The plain way fills a fresh set and vector each
//   iteration (as the collector fills a fresh list) and closes the vector
//   with -1.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <unordered_set>
#include <vector>

#include "bench/support/time_reporter.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "dovidaz/Sound/SoundInterface.h"
#include "game/characters/SfxIdList.h"
#include "game/flow/LevelSoundList.h"
#include "game/flow/gameflow.h"
#include "game/levels/LevelSoundSeams.h"
#include "game/levels/leveldata.h"

namespace {

constexpr int32_t kIds = kSfxIdListCapacity;

struct Bench {
    Bench() : region(0x200000), pool{"levelsfx bench"}, entries(kIds) {
        uintptr_t at = reinterpret_cast<uintptr_t>(region.data());
        pool.CarveRegion(&at, nullptr, uint32_t(region.size() - 16));
        pool.Init();
        g_frameworkPool = &pool;
        sound = new SoundInterface;
        sound->Init();
        // Distinct ids spread over the sample table, not in rising order.
        for (int32_t i = 0; i < kIds; ++i)
            entries[size_t(i)].sampleId = uint16_t((i * 769) % kSoundSampleMax);
        levelSfx = {entries.data(), kIds, {}};
        level.ambientSound = -1;
        world.level = &level;
        world.area = &area;
        world.levelSfx = &levelSfx;
        for (const LevelSfxEntry& e : entries)
            ids.push_back(e.sampleId);
    }

    std::vector<uint8_t> region;
    MemoryManager pool;
    SoundInterface* sound = nullptr;
    std::vector<LevelSfxEntry> entries;
    LevelSfxSet levelSfx{};
    LevelData level{};
    AreaData area{};
    WorldInfo world{};
    std::vector<int32_t> ids;
};

Bench& Shared() {
    static Bench* bench = new Bench;
    return *bench;
}

void BM_LevelCollectSfx(benchmark::State& state) {
    Bench& b = Shared();
    for (auto _ : state)
        benchmark::DoNotOptimize(Level_CollectSfx(&b.world));
    SfxIdList list;
    state.counters["ids"] = double(Level_BuildSfxList(&b.world, &list));
}
BENCHMARK(BM_LevelCollectSfx);

void BM_UnorderedSetAndVector(benchmark::State& state) {
    Bench& b = Shared();
    size_t kept = 0;
    for (auto _ : state) {
        std::unordered_set<int> seen;
        std::vector<int> order;
        for (const int32_t id : b.ids)
            if (order.size() < size_t(kSfxIdListCapacity) && seen.insert(id).second)
                order.push_back(id);
        order.push_back(-1);
        kept = order.size() - 1;
        benchmark::DoNotOptimize(order.data());
    }
    state.counters["ids"] = double(kept);
}
BENCHMARK(BM_UnorderedSetAndVector);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    QoBenchTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("BM_UnorderedSetAndVector", "BM_LevelCollectSfx",
                        "the level's sound list against an unordered set and a vector");
    benchmark::Shutdown();
    return 0;
}
