// The particle system's core operations: starting and stopping all 256
// emitters of the pool, and finding a type by name among 400 (the table's
// case-insensitive walk) beside a std::unordered_map of the same names (the
// ratio of the two is the figure to watch).
#include <benchmark/benchmark.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "dovidaz/Effects/EmitterCalls.h"
#include "dovidaz/Effects/ParticleSystem.h"
#include "dovidaz/Effects/ParticleTypes.h"
#include "dovidaz/Effects/PtlLibrary.h"

namespace {

// The system at its boot sizes with 399 types named "type1" to "type399".
struct ParticlesCoreBenchSystem {
    std::vector<uint8_t> arena;
    ParticlesCoreBenchSystem() {
        arena.resize(size_t(Particles_InitBytes(512, 32, 256, 400)));
        uintptr_t at = reinterpret_cast<uintptr_t>(arena.data());
        uintptr_t end = at + arena.size();
        Particles_Init(&at, &end, "", 512, 32, 256, 400);
        Particles_ResetLibraries();
        ParticleTypeTable& table = g_particleTypeTable;
        for (int32_t i = 1; i < table.size; ++i) {
            Particles_FillNullType(&table.store[i]);
            std::snprintf(table.store[i].name, 16, "type%d", i);
            table.entries[i] = &table.store[i];
            ++table.count;
        }
    }
};

ParticlesCoreBenchSystem& ParticlesCoreBenchGet() {
    static ParticlesCoreBenchSystem system;
    return system;
}

void BM_ParticlesStartStop256(benchmark::State& state) {
    ParticlesCoreBenchGet();
    int32_t handles[256];
    for (auto _ : state) {
        for (int32_t i = 0; i < 256; ++i) {
            handles[i] = -1;
            Particles_StartEmitter(&handles[i], 1 + i, float(i), 0.0f, 0.0f);
        }
        for (int32_t& h : handles)
            Particles_StopEmitter(&h);
        benchmark::DoNotOptimize(handles);
    }
    state.SetItemsProcessed(state.iterations() * 256);
}
BENCHMARK(BM_ParticlesStartStop256);

std::vector<std::string> ParticlesCoreBenchNames() {
    std::vector<std::string> names;
    for (int32_t i = 1; i < 400; ++i)
        names.push_back("TYPE" + std::to_string(i));  // another case than the table's
    return names;
}

void BM_ParticlesFindType400(benchmark::State& state) {
    ParticlesCoreBenchGet();
    const std::vector<std::string> names = ParticlesCoreBenchNames();
    for (auto _ : state) {
        int64_t sum = 0;
        for (const std::string& n : names)
            sum += Particles_FindType(n.c_str());
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(names.size()));
}
BENCHMARK(BM_ParticlesFindType400);

// The same look-ups in a hash map keyed by the lower-case name.
void BM_ParticlesFindTypeUnorderedMap(benchmark::State& state) {
    std::unordered_map<std::string, int32_t> map;
    for (int32_t i = 1; i < 400; ++i)
        map.emplace("type" + std::to_string(i), i);
    const std::vector<std::string> names = ParticlesCoreBenchNames();
    std::string key;
    for (auto _ : state) {
        int64_t sum = 0;
        for (const std::string& n : names) {
            key.assign(n);
            for (char& c : key)
                c = char(std::tolower(static_cast<unsigned char>(c)));
            const auto it = map.find(key);
            sum += it == map.end() ? -1 : it->second;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(names.size()));
}
BENCHMARK(BM_ParticlesFindTypeUnorderedMap);

}  // namespace

BENCHMARK_MAIN();
