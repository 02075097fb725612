// The GUI's name search and frame update on a page of 3,000 draw objects:
// GameGUIThing::FindDrawObject looking for the object visited last, and
// PlayEngine::Update sending "time" down the page and updating its
// keyframes, beside a plain std::vector walk comparing the same 3,000 names
// with the same case-blind comparison. Objects per second of each; the
// program ends with the ratios.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/support/counter_reporter.h"
#include "bench/support/framework_pool.h"
#include "davade/qocore/qostr.h"
#include "dovidaz/GUI/GameGUIThing.h"
#include "dovidaz/Support/Misc/NameTable.h"
#include "dovidaz/Support/Misc/StringMemory.h"

namespace {

constexpr int32_t kGuiBenchObjects = 3000;
constexpr int32_t kGuiBenchGroups = 30;  // the page's children, each with 99 of its own
constexpr uint32_t kGuiBenchPool = 32u << 20;
constexpr const char* kGuiBenchRate = "objects_per_second";

// The pool, a GUI thing and a page of 3,000 objects on layer 0: 30 groups of
// 99 groups each, with the objects' names kept beside them in a vector.
struct GuiBenchEnv {
    GuiBenchEnv() {
        NameTable_Init(&pool.pool, 64);
        SetStringMemoryManager(&pool.pool);
        gui = new GameGUIThing;
        gui->Init(&pool.pool);
        gui->skipFrames = 0;
        auto* collection = new PageCollection;
        gui->collections.InsertAfter(collection, nullptr);
        page = new GUIPage;
        page->name.SetCStr("BenchPage");
        collection->pages.InsertAfter(page, nullptr);
        char name[32];
        int32_t made = 1;
        names.push_back("BenchPage");
        for (int32_t g = 0; g < kGuiBenchGroups && made < kGuiBenchObjects; ++g) {
            auto* group = new GUIGroup;
            std::snprintf(name, sizeof name, "Group%d", g);
            group->name.SetCStr(name);
            names.push_back(name);
            page->InsertAfter(group, nullptr);
            ++made;
            for (int32_t i = 0;
                 i < kGuiBenchObjects / kGuiBenchGroups - 1 && made < kGuiBenchObjects;
                 ++i, ++made) {
                auto* object = new GUIGroup;
                std::snprintf(name, sizeof name, "Object%d_%d", g, i);
                object->name.SetCStr(name);
                names.push_back(name);
                group->InsertAfter(object, nullptr);
            }
        }
        last = names.back();
        gui->engine.PlayPage(page, 0, kGUIResetNone, 0);
        for (const std::string& n : names)
            pointers.push_back(n.c_str());
    }
    ~GuiBenchEnv() {
        delete gui;
        GUIResetForTests();
    }

    FrameworkBenchPool pool{"gui bench", kGuiBenchPool};
    GameGUIThing* gui = nullptr;
    GUIPage* page = nullptr;
    std::vector<std::string> names;
    std::vector<const char*> pointers;
    std::string last;
};

void BM_GUIFindDrawObject(benchmark::State& state) {
    GuiBenchEnv env;
    if (int32_t(env.names.size()) != kGuiBenchObjects ||
        !env.gui->FindDrawObject(env.last.c_str())) {
        state.SkipWithError("the page was not built");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(env.gui->FindDrawObject(env.last.c_str()));
    state.counters[kGuiBenchRate] = benchmark::Counter(
        double(kGuiBenchObjects) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GUIFindDrawObject)->Unit(benchmark::kMicrosecond);

void BM_PlayEngineUpdate(benchmark::State& state) {
    GuiBenchEnv env;
    ThingUpdateData data = {};
    data.frameTime = 1.0f / 60.0f;
    for (auto _ : state) {
        env.gui->engine.Update(&data);
        benchmark::ClobberMemory();
    }
    state.counters[kGuiBenchRate] = benchmark::Counter(
        double(kGuiBenchObjects) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlayEngineUpdate)->Unit(benchmark::kMicrosecond);

// The same names in a vector, compared one after the other with the same
// comparison until the last one.
void BM_VectorNameWalk(benchmark::State& state) {
    GuiBenchEnv env;
    const char* wanted = env.last.c_str();
    for (auto _ : state) {
        const char* found = nullptr;
        for (const char* n : env.pointers)
            if (QoStrICmp(n, wanted) == 0)
                found = n;
        benchmark::DoNotOptimize(found);
    }
    state.counters[kGuiBenchRate] = benchmark::Counter(
        double(env.pointers.size()) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_VectorNameWalk)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    QoBenchCounterReporter reporter(kGuiBenchRate);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double find = reporter.Ratio("BM_VectorNameWalk", "BM_GUIFindDrawObject");
    const double update = reporter.Ratio("BM_VectorNameWalk", "BM_PlayEngineUpdate");
    if (find > 0 && update > 0)
        std::printf(
            "the vector walk goes over %.2f x the objects per second of FindDrawObject and "
            "%.2f x those of PlayEngine::Update\n",
            find, update);
    benchmark::Shutdown();
    return 0;
}
