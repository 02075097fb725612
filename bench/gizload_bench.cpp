// Loading a level's 1 MB .giz file: LoadGizmoSys reading about 30,000 gizmo
// records of one kind (each made, linked and filled), beside reading the same
// file with fread into a buffer. Bytes per second of each; the ratio of the
// two is the figure.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/framework_pool.h"
#include "davade/qofile/qobinfile.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qofiledevice.h"
#include "game/flow/gameflow.h"
#include "game/gizmos/GizDisk.h"
#include "game/gizmos/GizStream.h"
#include "game/gizmos/GizTypes.h"
#include "game/gizmos/gizmomanager.h"

namespace {

constexpr int64_t kGizLoadBenchBytes = 1 << 20;
constexpr uint32_t kGizLoadBenchPool = 64u << 20;

// LoadData and SaveData must mirror each other: one int written, one int read. A field added to
// just one of them would shift the reading of what follows in the file.
class GizLoadBenchGizmo : public GizmoBase {
public:
    int LoadData(WorldInfo*, int) override {
        value = BinFileReadInt();
        return 1;
    }
    int SaveData(GizSaveContext*) override {
        GizWrite_Int(value);
        return 1;
    }
    int32_t value = 0;
};

class GizLoadBenchManager : public GizmoManager {
public:
    GizLoadBenchManager(WorldInfo* w, uint16_t kind) : GizmoManager(w, kind) {}
    // AddGizmo's result is cast to GizLoadBenchGizmo in the setup, which holds because this is the
    // type made here.
    GizmoBase* CreateGizmo(WorldInfo*, const QoVec*, uint16_t) override {
        return new GizLoadBenchGizmo();
    }
};

void GizLoadBenchDescribe(int32_t, GizmoTypeDesc* desc) {
    *desc = GizmoType_Defaults;
    desc->typeName = "BenchGiz";
}

const GizmoTypeEntry kGizLoadBenchKinds[] = {{GizLoadBenchDescribe, nullptr}, {nullptr, nullptr}};

// The pool, the one-kind registry, a file folder and the 1 MB file in it.
struct GizLoadBenchEnv {
    GizLoadBenchEnv() : arena(8192) {
        uintptr_t at = (reinterpret_cast<uintptr_t>(arena.data()) + 15) & ~uintptr_t(15);
        uintptr_t atEnd = at + 4096;
        // Has to come before the first Set(), which fetches type 0 from the registry.
        GizmoTypes_Register(&at, &atEnd, kGizLoadBenchKinds, 0);
        char pattern[] = "/tmp/qo-gizload-bench-XXXXXX";
        dir = mkdtemp(pattern) ? pattern : "";
        QoFileInitEx(nullptr, nullptr, 0, 0, 0);
        std::snprintf(g_qoHostDevice.root, sizeof g_qoHostDevice.root, "%s/", dir.c_str());

        // Gizmos until the file passes 1 MB.
        GizmoSet* s = Set();
        int32_t n = 0;
        for (int64_t bytes = 0; bytes < kGizLoadBenchBytes; ++n) {
            auto* g = static_cast<GizLoadBenchGizmo*>(manager->AddGizmo(nullptr, nullptr, 0, 0));
            std::snprintf(g->name, sizeof g->name, "gizmo%d", n);
            g->position = {float(n), 1.0f, 2.0f};
            g->value = n;
            // An estimate that only ends the loop: 25 bytes plus the name, so 35 for "gizmo12345".
            // The sum passes 1,048,576 after 30,277 gizmos; the size used for the rates is read
            // from the disk.
            bytes += 4 + 1 + int64_t(std::strlen(g->name)) + 1 + 12 + 1 + 1 + 4 + 1;
        }
        // Saved as "level.giz" but looked up in capitals, the form the file has on the host; on a
        // case-sensitive file system the spelling matters.
        path = dir + "/LEVEL.GIZ";
        std::error_code sizeError;
        const uintmax_t size = SaveGizmoSys(s, nullptr, "level.giz", nullptr)
                                   ? std::filesystem::file_size(path, sizeError)
                                   : 0;
        // On an error file_size returns the largest uintmax_t, so the error code is checked and
        // the size set to 0, which the benchmarks report as not written.
        fileBytes = sizeError ? 0 : int64_t(size);
        gizmos = n;
        DropSet();
    }
    ~GizLoadBenchEnv() {
        DropSet();
        GizmoTypes_ResetForTests();
        QoFileResetForTests();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    // Gives back the same GizmoSet each time, refilled around a new, empty manager. Gizmos from
    // the previous call are gone, so no pointer to them may be kept.
    GizmoSet* Set() {
        DropSet();
        manager = new GizLoadBenchManager(nullptr, 0);
        entry = GizmoKindEntry{GizmoTypes_Get(0), 0, 0, nullptr, nullptr, manager};
        set.kinds = &entry;
        set.kindCount = 1;
        set.errorText = errorText;
        manager->SetGizmoSet(&set);
        return &set;
    }
    // Clearing the pointer lets this run repeatedly: the constructor, Set and the destructor all
    // call it. The entry keeps the old manager's address until Set refills it, so the set must not
    // be used in between.
    void DropSet() {
        delete manager;
        manager = nullptr;
    }

    FrameworkBenchPool pool{"gizload bench", kGizLoadBenchPool};
    std::vector<uint8_t> arena;
    std::string dir;
    std::string path;
    int64_t fileBytes = 0;
    int32_t gizmos = 0;
    GizLoadBenchManager* manager = nullptr;
    GizmoKindEntry entry;
    GizmoSet set;
    char errorText[kGizmoSetErrorTextSize] = {};
};

void BM_GizLoad(benchmark::State& state) {
    GizLoadBenchEnv env;
    if (env.fileBytes <= 0) {
        state.SkipWithError("the .giz file was not written");
        return;
    }
    for (auto _ : state) {
        // Deleting the previous load's gizmos and making the empty manager stay out of the time;
        // each load then starts from nothing instead of adding to the last one.
        state.PauseTiming();
        GizmoSet* s = env.Set();
        state.ResumeTiming();
        LoadGizmoSys(s, nullptr, "level");
        benchmark::DoNotOptimize(env.manager->gizmos.count);
    }
    // The last iteration's manager is still alive here, so this is the number of gizmos one load
    // made.
    state.counters["gizmos"] = double(env.manager ? env.manager->gizmos.count : 0);
    state.SetBytesProcessed(state.iterations() * env.fileBytes);
}
BENCHMARK(BM_GizLoad)->Unit(benchmark::kMillisecond);

void BM_Fread(benchmark::State& state) {
    GizLoadBenchEnv env;
    if (env.fileBytes <= 0) {
        state.SkipWithError("the .giz file was not written");
        return;
    }
    std::vector<uint8_t> buffer(size_t(env.fileBytes));
    // The buffer is allocated once, outside the loop; the open, read and close are what is timed.
    for (auto _ : state) {
        FILE* f = std::fopen(env.path.c_str(), "rb");
        const size_t n = f ? std::fread(buffer.data(), 1, buffer.size(), f) : 0;
        if (f)
            std::fclose(f);
        benchmark::DoNotOptimize(n);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(state.iterations() * env.fileBytes);
}
BENCHMARK(BM_Fread)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
