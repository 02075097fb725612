// The descending sort of key/value pairs: 100,000 pairs of random keys and
// 100,000 pairs drawn from 16 distinct keys, each sorted by QoSortPairsDesc
// beside std::sort with a descending comparator. Each iteration sorts a fresh
// copy of the same input; the ratios are printed at the end.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "bench/support/time_reporter.h"
#include "davade/qocore/qohelpers.h"

namespace {

constexpr int32_t kPairSortBenchCount = 100000;

// Keys drawn at random: any 32-bit key when distinct is 0, else one of
// `distinct` keys.
std::vector<QoKeyValuePair> PairSortBenchInput(uint32_t distinct) {
    std::mt19937 random(3);
    std::vector<QoKeyValuePair> pairs(static_cast<size_t>(kPairSortBenchCount));
    for (size_t i = 0; i < pairs.size(); ++i) {
        const uint32_t r = uint32_t(random());
        pairs[i] = {distinct ? r % distinct * 0x10000001u : r, uint32_t(i)};
    }
    return pairs;
}

void BM_PairSortEngine(benchmark::State& state) {
    const std::vector<QoKeyValuePair> in = PairSortBenchInput(uint32_t(state.range(0)));
    std::vector<QoKeyValuePair> work(in.size());
    for (auto _ : state) {
        std::copy(in.begin(), in.end(), work.begin());
        QoSortPairsDesc(work.data(), 0, int32_t(work.size()) - 1);
        benchmark::DoNotOptimize(work.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kPairSortBenchCount);
}
BENCHMARK(BM_PairSortEngine)->Arg(0)->Arg(16)->Unit(benchmark::kMicrosecond);

void BM_PairSortStd(benchmark::State& state) {
    const std::vector<QoKeyValuePair> in = PairSortBenchInput(uint32_t(state.range(0)));
    std::vector<QoKeyValuePair> work(in.size());
    for (auto _ : state) {
        std::copy(in.begin(), in.end(), work.begin());
        std::sort(work.begin(), work.end(),
                  [](const QoKeyValuePair& a, const QoKeyValuePair& b) { return a.key > b.key; });
        benchmark::DoNotOptimize(work.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kPairSortBenchCount);
}
BENCHMARK(BM_PairSortStd)->Arg(0)->Arg(16)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    QoBenchTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("BM_PairSortStd/0", "BM_PairSortEngine/0",
                        "pair sort / std::sort, 100,000 random keys");
    reporter.PrintRatio("BM_PairSortStd/16", "BM_PairSortEngine/16",
                        "pair sort / std::sort, 100,000 pairs of 16 distinct keys");
    benchmark::Shutdown();
    return 0;
}
