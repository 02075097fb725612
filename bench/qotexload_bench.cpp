// DDS textures: a 1024 x 1024 DXT1 texture with its whole level chain
// loaded by QoTexLoadDDS from a memory file into a device texture (header
// checks, the texture made, every level locked and filled, the table slot
// given back), beside std::fread of the same bytes into a buffer. Bytes per
// second for both, and at the end the ratio.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/support/engine_device.h"
#include "bench/support/time_reporter.h"
#include "davade/pc/qoreport.h"
#include "davade/qo3d/qotex.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qomemfile.h"

namespace {

std::vector<uint8_t> TexLoadBenchDds() {
    std::vector<uint8_t> b(128, 0);
    auto put = [&](size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); };
    std::memcpy(b.data(), "DDS ", 4);
    put(4, 124);
    put(8, 0x1007 | 0x20000);
    put(12, 1024);
    put(16, 1024);
    put(28, 11);
    put(76, 32);
    put(80, 0x4);
    std::memcpy(&b[84], "DXT1", 4);
    put(108, 0x1000 | 0x400000 | 0x8);
    for (uint32_t l = 0; l < 11; ++l) {
        const uint32_t side = 1024u >> l;
        const uint32_t blocks = (side + 3) / 4;
        for (uint32_t i = 0; i < blocks * blocks * 8; ++i)
            b.push_back(uint8_t(i * 13 + l));
    }
    return b;
}

struct TexLoadBenchFile {
    std::vector<uint8_t> bytes = TexLoadBenchDds();
    std::string path =
        "/tmp/qotexload_bench_" + std::to_string(uintptr_t(this) & 0xFFFFFF) + ".dds";
    TexLoadBenchFile() {
        FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    ~TexLoadBenchFile() { std::remove(path.c_str()); }
};

TexLoadBenchFile& TexLoadFile() {
    static TexLoadBenchFile file;
    return file;
}

void BM_Fread(benchmark::State& state) {
    std::vector<uint8_t> buffer(TexLoadFile().bytes.size());
    for (auto _ : state) {
        FILE* f = std::fopen(TexLoadFile().path.c_str(), "rb");
        benchmark::DoNotOptimize(std::fread(buffer.data(), 1, buffer.size(), f));
        std::fclose(f);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(buffer.size()));
}
BENCHMARK(BM_Fread)->Unit(benchmark::kMicrosecond);

void BM_TexLoadDDS(benchmark::State& state) {
    QoSetWarningsOff(1);
    BenchMakeEngineDevice(64, 64, 6);
    std::vector<uint8_t>& bytes = TexLoadFile().bytes;
    for (auto _ : state) {
        const int32_t file = QoMemFileOpen(bytes.data(), int32_t(bytes.size()), 0);
        const int32_t h = QoTexLoadDDS(nullptr, nullptr, nullptr, file);
        QoFileClose(file);
        if (!h)
            state.SkipWithError("the texture did not load");
        QoTexReleaseDDS(h);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_TexLoadDDS)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    QoBenchTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("BM_Fread", "BM_TexLoadDDS", "QoTexLoadDDS from a memory file / fread");
    benchmark::Shutdown();
    return 0;
}
