// zlib as the peer of the codec benchmarks: deflate at level 6 and inflate
// of the same data, timed in the benchmark's loop.
#pragma once

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <vector>

// Compresses `in` at level 6 in every iteration: the compressed size.
inline size_t QoBenchZlibDeflate6(benchmark::State& state, const std::vector<uint8_t>& in) {
    std::vector<uint8_t> out(compressBound(uLong(in.size())));
    uLongf n = 0;
    for (auto _ : state) {
        n = uLongf(out.size());
        compress2(out.data(), &n, in.data(), uLong(in.size()), 6);
        benchmark::DoNotOptimize(out.data());
    }
    return size_t(n);
}

// Decompresses `in`, compressed at level 6 once, in every iteration: the
// compressed size (the benchmark is marked failed when the data does not
// come back).
inline size_t QoBenchZlibInflate(benchmark::State& state, const std::vector<uint8_t>& in) {
    std::vector<uint8_t> packed(compressBound(uLong(in.size())));
    uLongf n = uLongf(packed.size());
    compress2(packed.data(), &n, in.data(), uLong(in.size()), 6);
    std::vector<uint8_t> out(in.size());
    for (auto _ : state) {
        uLongf got = uLongf(out.size());
        uncompress(out.data(), &got, packed.data(), n);
        benchmark::DoNotOptimize(out.data());
    }
    if (out != in)
        state.SkipWithError("round trip failed");
    return size_t(n);
}
