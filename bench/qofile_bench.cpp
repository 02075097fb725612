// The file layer: a 64 MB sequential read through engine handles beside plain
// read(2) on the same file, normal forms and host mapping of typical engine
// names, and case-blind opens in a folder of 1,000 files with a cold and a
// warm folder listing, beside a plain open(2) of the exact name.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "davade/qofile/qofile.h"
#include "davade/qofile/qopath.h"
#include "platform/os_file.h"

namespace {

constexpr size_t kBigFileBytes = size_t(64) << 20;
constexpr int kFolderFiles = 1000;

// A scratch folder holding the 64 MB file "Big.bin" and a folder "Many" of
// 1,000 files named "Level_<n>_Part.Dat"; it is the host device's root.
struct Scratch {
    // Ends in a slash, so names are appended to it directly.
    std::string root;

    // Builds the files first, then starts the file layer and points it at them. mkdtemp writes the
    // final name over the X characters, so the template has to be a writable array.
    Scratch() {
        char tmpl[] = "/tmp/qofilebenchXXXXXX";
        if (!mkdtemp(tmpl))
            std::abort();
        root = std::string(tmpl) + "/";
        // A 1 MB block written 64 times gives exactly kBigFileBytes. Its bytes step by 31 and wrap
        // at 256, so byte 9 is 279 - 256 = 23, and the pattern repeats every 256 bytes.
        std::vector<char> block(1 << 20);
        for (size_t i = 0; i < block.size(); ++i)
            block[i] = char(i * 31);
        FILE* f = std::fopen((root + "Big.bin").c_str(), "wb");
        for (size_t done = 0; done < kBigFileBytes; done += block.size())
            std::fwrite(block.data(), 1, block.size(), f);
        std::fclose(f);
        mkdir((root + "Many").c_str(), 0755);
        for (int i = 0; i < kFolderFiles; ++i) {
            FILE* g = std::fopen((root + "Many/" + name(i)).c_str(), "wb");
            std::fputs("x", g);
            std::fclose(g);
        }
        // The root is copied in after the set-up call, so it replaces whatever that call left
        // there.
        QoFileInitEx(nullptr, nullptr, 0, 0, 0);
        std::strcpy(g_qoHostDevice.root, root.c_str());
    }
    // Runs at normal program exit, since the one instance is a static local; an abort leaves the
    // folder behind.
    ~Scratch() { std::system(("rm -rf '" + root + "'").c_str()); }

    static std::string name(int i) { return "Level_" + std::to_string(i) + "_Part.Dat"; }
};

// The first call creates the whole folder, so benchmarks call this before their timed loops.
Scratch& scratch() {
    static Scratch s;
    return s;
}

// Used by both readers, so each makes 1,024 full reads of the big file and one more that returns
// 0.
constexpr int32_t kChunk = 64 * 1024;

void BM_ReadFileLayer(benchmark::State& state) {
    scratch();
    std::vector<char> buffer(kChunk);
    for (auto _ : state) {
        // The lower-case name differs from "Big.bin" on disk, so this open relies on the layer's
        // case-blind lookup. Opening and closing are timed here and in BM_ReadPlain alike.
        int32_t h = QoFileOpen("big.bin", kQoFileModeRead);
        int64_t total = 0;
        for (int32_t n; (n = QoFileRead(h, buffer.data(), kChunk)) > 0;)
            total += n;
        QoFileClose(h);
        // The read loop ends on an error as well as at the end of the file; comparing the total
        // tells the two apart and marks the run as failed.
        if (total != int64_t(kBigFileBytes))
            state.SkipWithError("short read");
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBigFileBytes));
}
BENCHMARK(BM_ReadFileLayer)->Unit(benchmark::kMillisecond);

void BM_ReadPlain(benchmark::State& state) {
    const std::string path = scratch().root + "Big.bin";
    std::vector<char> buffer(kChunk);
    for (auto _ : state) {
        // open(2) gets the exact spelling, as it does no case folding of its own on a
        // case-sensitive file system.
        int fd = open(path.c_str(), O_RDONLY);
        int64_t total = 0;
        for (ssize_t n; (n = read(fd, buffer.data(), kChunk)) > 0;)
            total += n;
        close(fd);
        if (total != int64_t(kBigFileBytes))
            state.SkipWithError("short read");
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBigFileBytes));
}
BENCHMARK(BM_ReadPlain)->Unit(benchmark::kMillisecond);

// 10,000 names shaped like the game's data names.
std::vector<std::string> typicalNames() {
    const char* folders[] = {"levels\\city\\",
                             "stuff/text/",
                             "chars\\hero\\anims\\",
                             "gui/frontend/",
                             "levels\\hub\\..\\shared\\",
                             ".\\audio\\"};
    const char* endings[] = {"_zod.gsc", ".txt", "_pc.cu2", ".giz", "_lr_pc.an3", ".wav"};
    std::vector<std::string> names;
    // Folders and endings cycle with different periods, which varies the pairs. For i = 4 the name
    // is "levels\hub\..\shared\part_4_lr_pc.an3", with backslashes and a parent step to resolve.
    for (int i = 0; i < 10000; ++i)
        names.push_back(std::string(folders[i % 6]) + "part_" + std::to_string(i) + endings[i % 5]);
    return names;
}

void BM_NormaliseNames(benchmark::State& state) {
    const std::vector<std::string> names = typicalNames();
    char out[kQoPathMax];
    for (auto _ : state) {
        for (const std::string& n : names) {
            QoPathNormalise(out, sizeof out, n.c_str());
            benchmark::DoNotOptimize(out);
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(names.size()));
}
BENCHMARK(BM_NormaliseNames)->Unit(benchmark::kMicrosecond);

void BM_MapNames(benchmark::State& state) {
    // QoHostMap works on g_qoHostDevice, whose root is filled in by the scratch folder. The names
    // mapped here have no files in that folder.
    scratch();
    const std::vector<std::string> names = typicalNames();
    char out[kQoFileHostPathMax];
    for (auto _ : state) {
        for (const std::string& n : names) {
            QoHostMap(&g_qoHostDevice, out, n.c_str(), sizeof out);
            benchmark::DoNotOptimize(out);
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(names.size()));
}
BENCHMARK(BM_MapNames)->Unit(benchmark::kMicrosecond);

// Opens and closes upper-cased names of the 1,000-file folder in turn.
void openMany(benchmark::State& state, bool cold) {
    scratch();
    std::vector<std::string> names;
    // Every seventh file, from 0 to 994, makes 143 names. The folder is spelt "many\" against
    // "Many/" on disk, while the file part keeps its exact case.
    for (int i = 0; i < kFolderFiles; i += 7)
        names.push_back("many\\" + Scratch::name(i));
    size_t i = 0;
    for (auto _ : state) {
        // The flush comes before every single open but outside the timing, so each cold open has
        // to build the folder listing again.
        if (cold) {
            state.PauseTiming();
            plat::os::flushPathCache();
            state.ResumeTiming();
        }
        // The index wraps, so any number of iterations cycles through the same names. A handle of
        // 0 means the open failed.
        int32_t h = QoFileOpen(names[i++ % names.size()].c_str(), kQoFileModeRead);
        if (!h)
            state.SkipWithError("open failed");
        QoFileClose(h);
    }
}

void BM_OpenCaseBlindWarm(benchmark::State& state) { openMany(state, false); }
BENCHMARK(BM_OpenCaseBlindWarm)->Unit(benchmark::kMicrosecond);

void BM_OpenCaseBlindCold(benchmark::State& state) { openMany(state, true); }
BENCHMARK(BM_OpenCaseBlindCold)->Unit(benchmark::kMicrosecond);

void BM_OpenPlainExactName(benchmark::State& state) {
    std::vector<std::string> paths;
    // The same 143 files as openMany, spelt as on disk, and the paths are built before the timing
    // starts.
    for (int i = 0; i < kFolderFiles; i += 7)
        paths.push_back(scratch().root + "Many/" + Scratch::name(i));
    size_t i = 0;
    for (auto _ : state) {
        int fd = open(paths[i++ % paths.size()].c_str(), O_RDONLY);
        if (fd < 0)
            state.SkipWithError("open failed");
        close(fd);
    }
}
BENCHMARK(BM_OpenPlainExactName)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
