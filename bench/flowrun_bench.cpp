// A level's flow graph pass over a generated graph of 2,000 gizmo boxes,
// each with one gizmo, linked as a binary tree (box i reads box (i - 1) / 2).
//
// BM_FlowPoll: the steady state of a level: the root has fired and every
// other box waits on an output of its parent's gizmo that stays off, so one
// pass asks 1,999 gizmos for an output. Beside it BM_PlainOutputs asks the
// same gizmos for the same output in a plain loop over a std::vector; the
// ratio of the two times is the figure (the graph's walk over boxes, links
// and entries against the vector's).
//
// BM_FlowFireAll: every box pending again and one pass firing the whole tree
// (each box asks its parent's gizmo and switches its own on).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench/support/framework_pool.h"
#include "game/flow/gameflow.h"
#include "game/gizmos/FlowBoxes.h"
#include "game/gizmos/GizTypes.h"
#include "game/gizmos/KindSet.h"
#include "game/gizmos/gizmomanager.h"

namespace {

constexpr int32_t kBenchBoxes = 2000;
constexpr uint32_t kBenchPoolBytes = 16u << 20;
constexpr uint32_t kBenchArenaBytes = 1u << 16;

// Output 0 is on, output 1 off.
class BenchFlowGizmo : public GizmoBase {
public:
    int GetOutput(int index, int) override { return index == 0 ? 1 : 0; }
};

class BenchFlowManager : public GizmoManager {
public:
    using GizmoManager::GizmoManager;
    GizmoBase* CreateGizmo(WorldInfo*, const QoVec*, uint16_t) override {
        return new BenchFlowGizmo();
    }
};

GizmoManager* BenchFlowMakeManager(WorldInfo* world) { return new BenchFlowManager(world, 0); }

void BenchFlowDescribe(int32_t, GizmoTypeDesc* desc) {
    *desc = GizmoType_Defaults;
    desc->typeName = "BenchFlowKind";
    desc->callbacks.createManager = BenchFlowMakeManager;
}

// The framework pool, a registry of one kind, a level set with a gizmo per
// box and the graph; every box reads `output` of its parent.
struct BenchFlowLevel {
    explicit BenchFlowLevel(uint8_t output) : arena(new uint8_t[kBenchArenaBytes]) {
        static const GizmoTypeEntry kinds[] = {{BenchFlowDescribe, nullptr}, {nullptr, nullptr}};
        uintptr_t cursor = (reinterpret_cast<uintptr_t>(arena.get()) + 15) & ~uintptr_t(15);
        uintptr_t end = cursor + kBenchArenaBytes - 16;
        GizmoTypes_Register(&cursor, &end, kinds, 0);
        set = CreateGizmoSys(&world, &cursor, &end);
        world.gizmos = set;
        if (!set || set->kindCount != 1)
            return;
        graph = new GIZFLOW;
        if (!graph)
            return;
        graph->gizmoSet = set;
        std::vector<FLOWBOX*> boxes;
        for (int32_t i = 0; i < kBenchBoxes; ++i) {
            GizmoBase* g = set->kinds[0].manager->AddGizmo(&world, nullptr, 0, 0);
            auto* box = new FLOWBOX;
            auto* entries = new FLOWGIZMOSET;
            auto* entry = new FLOWGIZMO;
            if (!g || !box || !entries || !entry) {
                // g stays with its manager; the rest was never linked in.
                delete entry;
                delete entries;
                delete box;
                return;
            }
            std::snprintf(g->name, sizeof g->name, "bench%d", i);
            gizmos.push_back(g);
            entry->gizmo = g;
            entry->name = FlowStr_Dup(g->name);
            entries->gizmos.InsertAfter(entry, nullptr);
            box->data = entries;
            box->flags = kFlowOnFreePlay | kFlowOnStoryMode;
            box->index = int16_t(i);
            graph->boxes.InsertAfter(box, nullptr);
            boxes.push_back(box);
            if (i > 0) {
                FLOWBOX* parent = boxes[size_t((i - 1) / 2)];
                FlowLink_Append(&parent->children, box, box->index, 0);
                FlowLink_Append(&box->parents, parent, parent->index, output);
            }
        }
        GizFlow_Reset(graph, nullptr, 0);
        ready = true;
    }
    ~BenchFlowLevel() {
        delete graph;
        Gizmos_DestroySet(set);
        GizmoTypes_ResetForTests();
    }
    // Every box back to waiting, the root pending (the start state without
    // the reset's search of every gizmo by name).
    void Rearm() {
        for (FLOWBOX* b = graph->boxes.Head(); b; b = b->Next())
            b->flags = uint16_t((b->flags & ~(kFlowDone | kFlowPending)) |
                                (b->parents.Count() ? 0 : kFlowPending));
    }

    FrameworkBenchPool pool{"flow run bench", kBenchPoolBytes};
    std::unique_ptr<uint8_t[]> arena;
    WorldInfo world{};
    GizmoSet* set = nullptr;
    GIZFLOW* graph = nullptr;
    std::vector<GizmoBase*> gizmos;
    bool ready = false;
};

void BM_FlowPoll(benchmark::State& state) {
    BenchFlowLevel level(1);
    if (!level.ready) {
        state.SkipWithError("no graph");
        return;
    }
    GizFlow_Update(level.graph);  // the root fires; the rest wait
    for (auto _ : state) {
        GizFlow_Update(level.graph);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * (kBenchBoxes - 1));
}
BENCHMARK(BM_FlowPoll);

void BM_PlainOutputs(benchmark::State& state) {
    BenchFlowLevel level(1);
    if (!level.ready) {
        state.SkipWithError("no graph");
        return;
    }
    std::vector<GizmoBase*> polled(level.gizmos.begin(), level.gizmos.end() - 1);
    for (auto _ : state) {
        int32_t on = 0;
        for (GizmoBase* g : polled)
            on += g->GetOutput(1, 0);
        benchmark::DoNotOptimize(on);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * (kBenchBoxes - 1));
}
BENCHMARK(BM_PlainOutputs);

void BM_FlowFireAll(benchmark::State& state) {
    BenchFlowLevel level(0);
    if (!level.ready) {
        state.SkipWithError("no graph");
        return;
    }
    for (auto _ : state) {
        level.Rearm();
        GizFlow_Update(level.graph);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBenchBoxes);
}
BENCHMARK(BM_FlowFireAll);

}  // namespace

BENCHMARK_MAIN();
