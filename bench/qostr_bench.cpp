// Name hashing: the engine's name key beside plain FNV-1a and the engine's
// FNV variant, on names of 8, 32 and 128 characters.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "davade/qocore/qostrhash.h"

namespace {

// Textbook FNV-1a over unsigned bytes, as a reference peer.
uint32_t Fnv1a(const char* text) {
    uint32_t h = 2166136261u;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        h = (h ^ *p) * 16777619u;
    }
    return h;
}

// 64 distinct names of the given length, shaped like resource names.
std::vector<std::string> Names(size_t length) {
    std::vector<std::string> names;
    for (int i = 0; i < 64; ++i) {
        std::string s = "levels\\hub_" + std::to_string(i * 7919) + "_model_part_";
        while (s.size() < length) {
            s += static_cast<char>('a' + (s.size() * 31 + i) % 26);
        }
        s.resize(length);
        names.push_back(s);
    }
    return names;
}

template <class Hash>
void Run(benchmark::State& state, Hash hash) {
    const std::vector<std::string> names = Names(static_cast<size_t>(state.range(0)));
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(hash(names[i].c_str()));
        i = (i + 1) & 63;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_QoStrHash(benchmark::State& state) { Run(state, QoStrHash); }
void BM_QoStrHashFnv(benchmark::State& state) { Run(state, QoStrHashFnv); }
void BM_Fnv1a(benchmark::State& state) { Run(state, Fnv1a); }

BENCHMARK(BM_QoStrHash)->Arg(8)->Arg(32)->Arg(128);
BENCHMARK(BM_QoStrHashFnv)->Arg(8)->Arg(32)->Arg(128);
BENCHMARK(BM_Fnv1a)->Arg(8)->Arg(32)->Arg(128);

}  // namespace

BENCHMARK_MAIN();
