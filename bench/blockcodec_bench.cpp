// The block codec beside zlib (deflate at level 6, inflate) on the same 1 MB
// of text and 1 MB of binary data in the same run, with the compressed sizes
// as counters (ratio = compressed / original). At the end, for each data
// set, the time of the block codec over zlib's for compression and for
// decompression, and both compression ratios.
#include <benchmark/benchmark.h>

#include <zlib.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/support/codec_data.h"
#include "bench/support/time_reporter.h"
#include "bench/support/zlib_peer.h"
#include "davade/qofile/qoblockcodec.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The search depth the benchmark compresses with (the lazy limit is a
// quarter of it), near zlib's chain length at level 6.
constexpr int32_t kBlockBenchSearch = 128;

// Each data set is built once, on the first call, and kept until the program ends, so both codecs
// get the same bytes and the returned reference stays valid. Argument 0 picks the text, anything
// else the binary data.
const Bytes& BlockBenchData(int which) {
    static const Bytes text = QoBenchCodecText();
    static const Bytes binary = QoBenchCodecBinary();
    return which == 0 ? text : binary;
}

// Keyed by codec name, a space and data set, such as "zlib text". main builds the same strings to
// look the ratios up, so a changed name must be changed in both places.
std::map<std::string, double> g_blockBenchRatios;

void BlockBenchReport(benchmark::State& state, const char* codec, size_t original, size_t packed) {
    const char* data = state.range(0) == 0 ? "text" : "binary";
    // Counts uncompressed bytes in both directions, so compression and decompression rates share
    // one scale.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(original));
    state.counters["ratio"] = double(packed) / double(original);
    state.SetLabel(data);
    // Compression and decompression write the same key, and the library may call a benchmark more
    // than once; assignment overwrites, leaving one ratio per codec and data set.
    g_blockBenchRatios[std::string(codec) + " " + data] = double(packed) / double(original);
}

void BM_BlockCompress(benchmark::State& state) {
    const Bytes& in = BlockBenchData(int(state.range(0)));
    // Leaves room for data that grows: an input of 800 bytes gets 800 + 100 + 64 = 964.
    Bytes out(in.size() + in.size() / 8 + 64);
    int32_t n = 0;
    for (auto _ : state) {
        n = QoBlockCompressMemory(out.data(), int32_t(out.size()), in.data(), int32_t(in.size()),
                                  kBlockBenchSearch);
        benchmark::DoNotOptimize(n);
    }
    if (n <= 0)
        state.SkipWithError("compression failed");
    BlockBenchReport(state, "block codec", in.size(), size_t(n));
}

void BM_BlockDecompress(benchmark::State& state) {
    const Bytes& in = BlockBenchData(int(state.range(0)));
    Bytes packed(in.size() + in.size() / 8 + 64);
    // Packing happens once, ahead of the timed loop, so that only decompression is measured. n,
    // not the size of the buffer, tells the decompressor how much packed data there is.
    const int32_t n = QoBlockCompressMemory(packed.data(), int32_t(packed.size()), in.data(),
                                            int32_t(in.size()), kBlockBenchSearch);
    Bytes out(in.size());
    for (auto _ : state)
        benchmark::DoNotOptimize(
            QoBlockDecompressMemory(out.data(), int32_t(out.size()), packed.data(), n));
    // Compared after the loop, outside the measured time; it checks what the last iteration left.
    if (out != in)
        state.SkipWithError("round trip failed");
    BlockBenchReport(state, "block codec", in.size(), size_t(n));
}

void BM_ZlibDeflate6(benchmark::State& state) {
    const Bytes& in = BlockBenchData(int(state.range(0)));
    const size_t n = QoBenchZlibDeflate6(state, in);
    BlockBenchReport(state, "zlib", in.size(), n);
}

void BM_ZlibInflate(benchmark::State& state) {
    const Bytes& in = BlockBenchData(int(state.range(0)));
    const size_t n = QoBenchZlibInflate(state, in);
    BlockBenchReport(state, "zlib", in.size(), n);
}

// The arguments become the name suffixes /0 and /1, which main appends when it looks the times up.
BENCHMARK(BM_BlockCompress)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibDeflate6)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlockDecompress)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibInflate)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    QoBenchTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const std::map<std::string, double>& ns = reporter.nsPerRun;
    for (const char* arg : {"0", "1"}) {
        const char* data = arg[0] == '0' ? "text" : "binary";
        // Divides the block codec's time by zlib's: 6 ms against 12 ms gives 0.50, so below 1 the
        // block codec is faster. Gives 0.0 if either benchmark did not run, for instance under a
        // filter.
        const auto ratio = [&](const char* ours, const char* theirs) {
            const auto a = ns.find(std::string(ours) + "/" + arg);
            const auto b = ns.find(std::string(theirs) + "/" + arg);
            return a != ns.end() && b != ns.end() && b->second > 0 ? a->second / b->second : 0.0;
        };
        std::printf("%s: compression %.2f x zlib's time, decompression %.2f x zlib's time\n", data,
                    ratio("BM_BlockCompress", "BM_ZlibDeflate6"),
                    ratio("BM_BlockDecompress", "BM_ZlibInflate"));
        const auto ours = g_blockBenchRatios.find(std::string("block codec ") + data);
        const auto theirs = g_blockBenchRatios.find(std::string("zlib ") + data);
        if (ours != g_blockBenchRatios.end() && theirs != g_blockBenchRatios.end())
            std::printf("%s: compressed to %.4f of its size (zlib level 6: %.4f)\n", data,
                        ours->second, theirs->second);
    }
    benchmark::Shutdown();
    return 0;
}
