// The flow-box text of a level: LoadGizFlow reading a generated graph of
// 2,000 boxes from its file (each box made, its gizmo entry looked up, its
// links resolved) and GizFlow_Save writing it back (with the backup copy of
// the former file), beside reading and writing the same bytes with fread and
// fwrite. Bytes per second of each; the program ends with the two ratios.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/counter_reporter.h"
#include "bench/support/framework_pool.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qofiledevice.h"
#include "game/gizmos/FlowBoxes.h"
#include "game/gizmos/GizTypes.h"
#include "game/gizmos/gizmomanager.h"

namespace {

// Box i names gizmo i % 500, so boxes 0, 500, 1000 and 1500 share gizmo0. The 200 condition boxes
// name none, which leaves 1,800 gizmo names to look up in a load.
constexpr int32_t kFlowTextBenchBoxes = 2000;
constexpr int32_t kFlowTextBenchGizmos = 500;
constexpr uint32_t kFlowTextBenchPool = 64u << 20;
// The counter name under which Google Benchmark publishes SetBytesProcessed; the ratios in main
// are built on it, so a benchmark that drops that call has no rate to compare.
constexpr const char* kFlowTextBenchRate = "bytes_per_second";

class FlowTextBenchManager : public GizmoManager {
public:
    FlowTextBenchManager(WorldInfo* w, uint16_t kind) : GizmoManager(w, kind) {}
    GizmoBase* CreateGizmo(WorldInfo*, const QoVec*, uint16_t) override { return new GizmoBase(); }
};

void FlowTextBenchDescribe(int32_t, GizmoTypeDesc* desc) {
    *desc = GizmoType_Defaults;
    // Must stay equal to the Type string written into the gizmo boxes below, or their gizmos are
    // not found.
    desc->typeName = "BenchGiz";
}

const GizmoTypeEntry kFlowTextBenchKinds[] = {{FlowTextBenchDescribe, nullptr}, {nullptr, nullptr}};

// The pool, a one-kind set of 500 gizmos, a file folder and the flow file:
// a chain of gizmo boxes with every tenth box a condition box over the two
// boxes before it, all written by GizFlow_Save.
struct FlowTextBenchEnv {
    // The steps depend on each other: the type is registered before GizmoTypes_Get fetches it, the
    // manager has its set before gizmos are added, and the gizmos carry their names before the
    // first load looks them up.
    FlowTextBenchEnv() : arena(8192) {
        // Rounds the start up to a multiple of 16, which skips at most 15 bytes; with the 4,096
        // byte window the end lies at most 4,111 bytes in, well inside the 8,192 of the arena.
        uintptr_t at = (reinterpret_cast<uintptr_t>(arena.data()) + 15) & ~uintptr_t(15);
        uintptr_t atEnd = at + 4096;
        GizmoTypes_Register(&at, &atEnd, kFlowTextBenchKinds, 0);
        manager = new FlowTextBenchManager(nullptr, 0);
        entry = GizmoKindEntry{GizmoTypes_Get(0), 0, 0, nullptr, nullptr, manager};
        // The set points at members of this struct and the manager at the set, so an env must stay
        // where it was built and not be copied.
        set.kinds = &entry;
        set.kindCount = 1;
        manager->SetGizmoSet(&set);
        for (int32_t i = 0; i < kFlowTextBenchGizmos; ++i) {
            GizmoBase* g = manager->AddGizmo(nullptr, nullptr, 0, 0);
            std::snprintf(g->name, sizeof g->name, "gizmo%d", i);
        }
        // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/qo-flowtext-bench-XXXXXX";
        dir = mkdtemp(pattern) ? pattern : "";
        QoFileInitEx(nullptr, nullptr, 0, 0, 0);
        // With the folder as the device's root, a bare name such as "flow.git" given to the loader
        // or the writer lands in it.
        std::snprintf(g_qoHostDevice.root, sizeof g_qoHostDevice.root, "%s/", dir.c_str());

        std::string text;
        char line[256];
        // Box 9, for example, gets Parent 8 0, Parent 7 1, Child 10, x 90, y 9 and a condition;
        // box 0 has no parent and box 1999 no child.
        for (int32_t i = 0; i < kFlowTextBenchBoxes; ++i) {
            text += "FlowBox {\n";
            if (i > 0) {
                std::snprintf(line, sizeof line, "\tParent %d 0\n", i - 1);
                text += line;
            }
            if (i % 10 == 9 && i > 1) {
                std::snprintf(line, sizeof line, "\tParent %d 1\n", i - 2);
                text += line;
            }
            if (i + 1 < kFlowTextBenchBoxes) {
                std::snprintf(line, sizeof line, "\tChild %d\n", i + 1);
                text += line;
            }
            std::snprintf(line, sizeof line, "\tx %d\n\ty %d\n\tName \"box %d\"\n", i * 10, i, i);
            text += line;
            if (i % 10 == 9) {
                text += "\tCondition {\n\t\tType Sum 1\n\t}\n";
            } else {
                std::snprintf(line, sizeof line,
                              "\tGizmo {\n\t\tType \"BenchGiz\"\n\t\tName \"gizmo%d\"\n"
                              "\t\tFinishedInvisible\n\t}\n",
                              i % kFlowTextBenchGizmos);
                text += line;
            }
            text += "}\n";
        }
        if (FILE* f = std::fopen((dir + "/source.git").c_str(), "wb")) {
            std::fwrite(text.data(), 1, text.size(), f);
            std::fclose(f);
        }
        // The file as the writer makes it.
        GIZFLOW* graph = LoadGizFlow(nullptr, &set, "source.git", nullptr, 0);
        if (graph) {
            // Nothing has edited the freshly loaded graph, so it is marked as changed by hand
            // before it is saved.
            graph->changed = 1;
            fileBytes = GizFlow_Save(graph, "flow.git", nullptr, 0);
            boxes = graph->boxes.GetCount();
        }
        delete graph;
        // The host name the file layer gave it (its device may change the
        // case).
        std::error_code ec;
        // The error_code form yields an empty range if the folder can't be opened, and path then
        // stays empty.
        for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
            std::string name = e.path().filename().string();
            // The cast keeps a negative char out of tolower, where it would be undefined
            // behaviour.
            for (char& c : name)
                c = char(std::tolower(static_cast<unsigned char>(c)));
            if (name == "flow.git")
                path = e.path().string();
        }
    }
    ~FlowTextBenchEnv() {
        // The manager goes first, while its set, the type registry and the pool still exist; the
        // folder is removed last, after the file layer has been reset.
        delete manager;
        GizmoTypes_ResetForTests();
        QoFileResetForTests();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // Declared first, so it is built before the other members and destroyed after them, once the
    // destructor body has deleted the manager.
    FrameworkBenchPool pool{"flowtext bench", kFlowTextBenchPool};
    std::vector<uint8_t> arena;
    FlowTextBenchManager* manager = nullptr;
    GizmoKindEntry entry;
    GizmoSet set;
    std::string dir;
    std::string path;
    int64_t fileBytes = 0;
    int32_t boxes = 0;
};

void BM_FlowLoad(benchmark::State& state) {
    FlowTextBenchEnv env;
    // The size is what GizFlow_Save returned, or 0 if the source graph did not load; 0 and 1 both
    // count as no file.
    if (env.fileBytes <= 1) {
        state.SkipWithError("the flow file was not written");
        return;
    }
    // The delete is timed along with the load, and keeps graphs from piling up from one iteration
    // to the next.
    for (auto _ : state) {
        GIZFLOW* graph = LoadGizFlow(nullptr, &env.set, "flow.git", nullptr, 0);
        benchmark::DoNotOptimize(graph);
        delete graph;
    }
    state.counters["boxes"] = double(env.boxes);
    state.SetBytesProcessed(state.iterations() * env.fileBytes);
}
BENCHMARK(BM_FlowLoad)->Unit(benchmark::kMillisecond);

void BM_FlowFread(benchmark::State& state) {
    FlowTextBenchEnv env;
    // At least one byte, so that the buffer is not empty when the setup failed.
    std::vector<char> buffer(size_t(env.fileBytes > 0 ? env.fileBytes : 1));
    if (env.path.empty()) {
        state.SkipWithError("the flow file was not written");
        return;
    }
    // Opening and closing are timed too, since LoadGizFlow also starts from a file name.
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
BENCHMARK(BM_FlowFread)->Unit(benchmark::kMillisecond);

void BM_FlowSave(benchmark::State& state) {
    FlowTextBenchEnv env;
    GIZFLOW* graph = LoadGizFlow(nullptr, &env.set, "flow.git", nullptr, 0);
    if (!graph || env.fileBytes <= 1) {
        delete graph;
        state.SkipWithError("the flow file was not written");
        return;
    }
    graph->changed = 1;
    for (auto _ : state)
        benchmark::DoNotOptimize(GizFlow_Save(graph, "flow.git", nullptr, 0));
    delete graph;
    state.SetBytesProcessed(state.iterations() * env.fileBytes);
}
BENCHMARK(BM_FlowSave)->Unit(benchmark::kMillisecond);

// The same bytes written the same way the save does: the former file copied
// to the backup, then the new text written.
void BM_FlowFwrite(benchmark::State& state) {
    FlowTextBenchEnv env;
    std::vector<char> buffer(size_t(env.fileBytes > 0 ? env.fileBytes : 1));
    if (FILE* f = std::fopen(env.path.c_str(), "rb")) {
        benchmark::DoNotOptimize(std::fread(buffer.data(), 1, buffer.size(), f));
        std::fclose(f);
    }
    const std::string backup = env.path + ".bck";
    for (auto _ : state) {
        // The cast gives both list elements the type const std::string*; without it the braced
        // list has no single type to deduce.
        for (const std::string* name : {&backup, static_cast<const std::string*>(&env.path)}) {
            if (FILE* f = std::fopen(name->c_str(), "wb")) {
                std::fwrite(buffer.data(), 1, buffer.size(), f);
                std::fclose(f);
            }
        }
    }
    // The text is written twice per iteration but counted once, as in BM_FlowSave, so the ratio
    // compares whole saves.
    state.SetBytesProcessed(state.iterations() * env.fileBytes);
}
BENCHMARK(BM_FlowFwrite)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    QoBenchCounterReporter reporter(kFlowTextBenchRate);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The first name's rate over the second's: 2,000 MB/s for fread and 100 MB/s for the load
    // would print 20.0.
    const double load = reporter.Ratio("BM_FlowFread", "BM_FlowLoad");
    const double save = reporter.Ratio("BM_FlowFwrite", "BM_FlowSave");
    if (load > 0 && save > 0)
        std::printf(
            "fread reads %.1f x the bytes LoadGizFlow reads; fwrite writes %.1f x the "
            "bytes GizFlow_Save writes, per second\n",
            load, save);
    benchmark::Shutdown();
    return 0;
}
