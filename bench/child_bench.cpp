// Capturing a child's standard output: runProcess into a buffer beside popen
// and fread of the same command, in the same run. The child writes 4 MB; the
// rate counts those bytes per second of wall-clock time (the child's work is
// not this process's CPU time), so the two rates compare directly. popen
// starts the command through the shell, as it always does.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "platform/os_system.h"

namespace {

constexpr size_t kChildBytes = size_t(4) << 20;
const char* const kChildArgv[] = {"head", "-c", "4194304", "/dev/zero", nullptr};
const char* const kChildCommand = "head -c 4194304 /dev/zero";

void BM_RunProcessIntoBuffer(benchmark::State& state) {
    std::vector<char> buffer(kChildBytes + 1);
    for (auto _ : state) {
        plat::os::ChildOutput out;
        out.buffer = buffer.data();
        out.size = buffer.size();
        int code = plat::os::runProcess(kChildArgv, nullptr, &out, nullptr);
        if (code != 0 || out.kept != kChildBytes) {
            state.SkipWithError("child failed");
            break;
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kChildBytes));
}
BENCHMARK(BM_RunProcessIntoBuffer)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PopenFread(benchmark::State& state) {
    std::vector<char> buffer(kChildBytes + 1);
    for (auto _ : state) {
        FILE* p = popen(kChildCommand, "r");
        if (!p) {
            state.SkipWithError("popen failed");
            break;
        }
        size_t got = 0;
        while (size_t n = std::fread(buffer.data() + got, 1, buffer.size() - 1 - got, p)) {
            got += n;
            if (got == buffer.size() - 1)
                break;
        }
        buffer[got] = '\0';
        int status = pclose(p);
        if (status != 0 || got != kChildBytes) {
            state.SkipWithError("child failed");
            break;
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kChildBytes));
}
BENCHMARK(BM_PopenFread)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
