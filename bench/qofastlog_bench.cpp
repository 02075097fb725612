// The table logarithm and power of ten beside the C library's log10f and
// powf on the same inputs: volumes in decibels and exposures stay within a
// few decades.
#include <benchmark/benchmark.h>

#include <cmath>

#include "davade/qomath/qofastlog.h"

namespace {

constexpr int kCount = 1024;  // inputs cycled through so nothing folds away

struct Inputs {
    float linear[kCount];    // 1e-3 .. 1e3
    float exponent[kCount];  // -3 .. 3
    Inputs() {
        uint32_t s = 2112;
        for (int i = 0; i < kCount; ++i) {
            s = s * 1664525u + 1013904223u;
            const float u = static_cast<float>(s >> 8) / 16777216.0f * 6.0f - 3.0f;
            exponent[i] = u;
            linear[i] = std::pow(10.0f, u);
        }
    }
};

const Inputs& In() {
    static const Inputs in;
    return in;
}

template <float (*F)(float)>
void RunOver(benchmark::State& state, const float* values) {
    F(1.0f);  // tables built before timing
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(F(values[i]));
        i = (i + 1) & (kCount - 1);
    }
}

float Log10f(float x) { return log10f(x); }
float Pow10f(float x) { return powf(10.0f, x); }

void BM_QoLog10Fast(benchmark::State& state) { RunOver<QoLog10Fast>(state, In().linear); }
void BM_log10f(benchmark::State& state) { RunOver<Log10f>(state, In().linear); }
void BM_QoPow10Fast(benchmark::State& state) { RunOver<QoPow10Fast>(state, In().exponent); }
void BM_powf10(benchmark::State& state) { RunOver<Pow10f>(state, In().exponent); }

BENCHMARK(BM_QoLog10Fast);
BENCHMARK(BM_log10f);
BENCHMARK(BM_QoPow10Fast);
BENCHMARK(BM_powf10);

}  // namespace

BENCHMARK_MAIN();
