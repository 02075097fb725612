// An anim entry's triggers fired over an advancing frame window
// (CharAnimEntry::FireTriggers), beside a plain loop over the same ranges
// that only tests the overlap.
//
//   One entry of 32 triggers of one type whose callback only counts; each
//   trigger has four ranges in ascending order spread over 120 frames, and a
//   payload whose fire mode is the trigger's number modulo 4 (modes 0 to 3).
//   Each iteration advances the window by half a frame, wrapping at frame
//   120 as a looping state does; "callbacks" per iteration shows how many
//   firings the window made.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <deque>
#include <vector>

#include "bench/support/charsys_pools.h"
#include "bench/support/time_reporter.h"
#include "davade/qocore/qolisttemplate.h"
#include "davade/qomath/qohalf.h"
#include "dovidaz/Editor/ClassEditor.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "dovidaz/Serialise/EdClassRegistry.h"
#include "dovidaz/charsys/CharAnimSet.h"
#include "dovidaz/charsys/CharAnimTrigger.h"
#include "dovidaz/charsys/CharAnimTriggerData.h"
#include "dovidaz/charsys/CharInst.h"
#include "dovidaz/charsys/CharSysModule.h"

namespace {

constexpr int32_t kTriggers = 32;
constexpr int32_t kRanges = 4;
constexpr float kLength = 120.0f;
constexpr float kStep = 0.5f;

int64_t g_triggerBenchCalls = 0;
void TriggerBench_count(CharAnimTriggerCBData*) { ++g_triggerBenchCalls; }

struct TriggerBench_Payload : CharAnimTriggerData {
    using CharAnimTriggerData::CharAnimTriggerData;
};

struct Bench {
    Bench() : tables(0x20000) {
        uintptr_t t = reinterpret_cast<uintptr_t>(tables.data());
        g_classEditor.Init(&t, t + tables.size(), 0);
        payloadClass = g_edClassRegistry.RegisterClass("Bench Trigger Data", nullptr, 0x20020u,
                                                       nullptr, nullptr);
        CharAnimTriggerType_Register("Bench", TriggerBench_count, payloadClass, nullptr);
        entry.loopFrame = QoFloatToHalf(1.0f);
        entry.exitFrame = QoFloatToHalf(kLength);
        for (int32_t i = 0; i < kTriggers; ++i) {
            auto* trigger = new CharAnimTrigger(&entry, "Bench", false);
            payloads.emplace_back(trigger).fireMode = i % 4;
            trigger->data = {payloadClass, &payloads.back(), 0};
            for (int32_t r = 0; r < kRanges; ++r) {
                const float start = 1.0f + float(r) * kLength / kRanges + float(i % 8);
                trigger->AddRange(start, start + 3.0f + float(i % 5), true);
            }
            entry.triggers.AddTail(trigger);
        }
        entry.triggers.Pack();
    }

    CharSysBenchPools pools{"trigger bench: framework", 0x100000, "trigger bench", 0x100000};
    std::vector<uint8_t> tables;
    EdClassInfo* payloadClass = nullptr;
    CharAnimEntry entry;
    std::deque<TriggerBench_Payload> payloads;
};

Bench& Shared() {
    static Bench* bench = new Bench;
    return *bench;
}

// The window advancing by half a frame, wrapping as a looping state does.
struct Window {
    float from = 1.0f;
    float to = 1.0f;
    bool wrapped = false;
    void Step() {
        from = to;
        to += kStep;
        wrapped = to >= kLength;
        if (wrapped)
            to -= kLength - 1.0f;
    }
};

void BM_FireTriggers(benchmark::State& state) {
    Bench& b = Shared();
    CharAnimState animState(nullptr, &b.entry, 1);
    uint32_t fired = 0;
    Window w;
    g_triggerBenchCalls = 0;
    for (auto _ : state) {
        w.Step();
        b.entry.FireTriggers(nullptr, &animState, w.from, w.to, w.wrapped, &fired);
    }
    benchmark::DoNotOptimize(fired);
    state.counters["callbacks"] =
        benchmark::Counter(double(g_triggerBenchCalls), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FireTriggers);

// The floor: every range of every trigger tested against the window.
void BM_OverlapLoop(benchmark::State& state) {
    Bench& b = Shared();
    Window w;
    int64_t hits = 0;
    for (auto _ : state) {
        w.Step();
        for (int32_t i = 0; i < kTriggers; ++i)
            for (CharAnimTriggerRange* r = b.entry.triggers.ElementAt(i)->ranges.Head(); r;
                 r = r->Next())
                hits += r->start < w.to && r->end > w.from;
    }
    benchmark::DoNotOptimize(hits);
}
BENCHMARK(BM_OverlapLoop);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    QoBenchTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("BM_OverlapLoop", "BM_FireTriggers",
                        "firing the triggers against testing their ranges");
    benchmark::Shutdown();
    return 0;
}
