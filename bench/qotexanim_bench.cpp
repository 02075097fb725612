// Texture-animation scripts: one QoTexAnimUpdate over 1,000 interpreters
// (ten groups of 100 entries), each script changing frame on every update
// (a frame time of 0), beside a plain loop that writes the same next frame's
// handle into the same materials. At the end the update's time in
// microseconds and its ratio to the plain loop.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/time_reporter.h"
#include "davade/qo3d/qomtl.h"
#include "davade/qo3d/qosceneload.h"
#include "davade/qo3d/qotexanim.h"
#include "davade/qofile/qomemfile.h"

namespace {

// Compiles one small script, gives each of the materials an interpreter that runs it, and chains
// the interpreters into groups for QoTexAnimUpdate. The peer benchmark writes the next frame's
// handle into the same materials with a plain loop. Both take the world from TexAnimBench, which
// builds it on the first call, and main prints the update's time and the ratio.
constexpr int32_t kTexAnimBenchVms = 1000;
constexpr int32_t kTexAnimBenchGroups = 10;

// Both vectors have their full size from the start, because the interpreters and the groups are
// given addresses of their elements.
struct TexAnimBenchWorld {
    std::vector<QoMaterial> materials = std::vector<QoMaterial>(kTexAnimBenchVms);
    std::vector<QoSceneLinkedRecord> entries = std::vector<QoSceneLinkedRecord>(kTexAnimBenchVms);
    int16_t frames[8] = {1, 2, 3, 4, 5, 6, 7, 8};
};

TexAnimBenchWorld& TexAnimBench() {
    // Allocated once and never freed, so the pointers handed to the animation system stay valid
    // until the process ends.
    static TexAnimBenchWorld* world = [] {
        auto* w = new TexAnimBenchWorld();
        QoTexAnimReset();
        static std::string text =
            "scriptname bench\n"
            "label top\n"
            "texadj 1 0 7\n"
            "btex < 7 top\n"
            "repeat 3 0\n"
            "texr 8\n"
            "repend\n"
            "gosub back\n"
            "goto top\n"
            "label back\n"
            "tex 0\n"
            "ret\n";
        QoTexAnimScript* s = QoTexAnimCompileHandle(
            "bench", QoMemFileOpen(text.data(), int32_t(text.size()), 0), nullptr, 0);
        const int32_t per = kTexAnimBenchVms / kTexAnimBenchGroups;
        for (int32_t i = 0; i < kTexAnimBenchVms; ++i) {
            QoSceneLinkedRecord& e = w->entries[size_t(i)];
            e.vm = QoTexAnimVMCreate(nullptr, &w->materials[size_t(i)], w->frames, 8, s);
            // With 100 entries per group, entry 0 links to 1 and so on up to 99, which ends its
            // chain. The heads 0, 100, 200 up to 900 are registered while their chains are still
            // being linked; every link is in place before the first update.
            if (i % per != per - 1)
                e.next = &w->entries[size_t(i) + 1];
            if (i % per == 0)
                QoTexAnimGroupAdd(&e);
        }
        return w;
    }();
    return *world;
}

void BM_TexAnimUpdate1000(benchmark::State& state) {
    // Called for its side effect: the world is built before the timed loop starts.
    TexAnimBench();
    for (auto _ : state)
        QoTexAnimUpdate(1.0f / 60.0f);
}
BENCHMARK(BM_TexAnimUpdate1000)->Unit(benchmark::kMicrosecond);

void BM_PlainFrameFlip1000(benchmark::State& state) {
    TexAnimBenchWorld& w = TexAnimBench();
    std::vector<int32_t> current(kTexAnimBenchVms, 0);
    for (auto _ : state) {
        for (int32_t i = 0; i < kTexAnimBenchVms; ++i) {
            // The mask wraps the frame, so 7 is followed by 0; it works because the table has
            // eight entries, a power of two.
            const int32_t f = (current[size_t(i)] + 1) & 7;
            current[size_t(i)] = f;
            QoMaterial& m = w.materials[size_t(i)];
            m.textureHandle = w.frames[f];
            m.shaderAttr.layerTexture[0] = uint16_t(w.frames[f]) & 0x7fff;
        }
        // Makes the compiler treat the handles as read, so the stores cannot be dropped.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainFrameFlip1000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    QoBenchTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // A filter on the command line can leave this benchmark out, so its time is looked up before
    // it is printed. The stored value is in nanoseconds; dividing by 1,000 gives microseconds.
    const auto it = reporter.nsPerRun.find("BM_TexAnimUpdate1000");
    if (it != reporter.nsPerRun.end())
        std::printf("QoTexAnimUpdate over %d interpreters: %.2f us\n", kTexAnimBenchVms,
                    it->second / 1000.0);
    reporter.PrintRatio("BM_PlainFrameFlip1000", "BM_TexAnimUpdate1000",
                        "QoTexAnimUpdate / plain frame flip");
    benchmark::Shutdown();
    return 0;
}
