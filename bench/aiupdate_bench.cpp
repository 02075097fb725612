// The level's AI upkeep with 64 trigger areas and 64 characters, one frame
// per iteration:
//   - BM_AIUpdateFrame: AIGame_UpdateFrame, which refreshes one trigger area
//     a frame (by the AI system's cursor) besides the route marks and the
//     level scripts (none here);
//   - BM_AIRefreshEveryArea: the same frame with every area refreshed
//     (AIGame_UpdateAreaOccupancy over all 64).
// The areas stand in an 8 x 8 grid, the characters spread over it. Counter
// "frames"; the program prints how many more frames a second the one-area
// refresh allows.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <memory>

#include "bench/support/counter_reporter.h"
#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/Locators.h"
#include "dovidaz/ai/RouteLookups.h"
#include "game/ai/AIGameLevel.h"
#include "game/characters/GameObjects.h"
#include "game/characters/gameobject.h"

namespace {

constexpr int32_t kAIUpdateAreas = 64;
constexpr int32_t kAIUpdateChars = 64;
constexpr int32_t kAIUpdateFrames = 20000;
constexpr char kAIUpdateCounter[] = "frames";

struct AIUpdateLevel {
    AIUpdateLevel() : chars(std::make_unique<GameObject[]>(kAIUpdateChars)) {
        for (int32_t i = 0; i < kAIUpdateAreas; ++i) {
            AIAREA& a = areas[i];
            a = AIAREA{};
            a.position = {float(i % 8) * 4.0f, 0.0f, float(i / 8) * 4.0f};
            a.size = {1.5f, 2.0f, 1.5f};
            a.yaw = (i * 0x0800) & 0xFFFF;
            a.sys = &sys;
        }
        sys.areas = areas;
        sys.areaCount = kAIUpdateAreas;
        for (int32_t i = 0; i < kAIUpdateChars; ++i) {
            GameObject* c = &chars[i];
            c->index = i;
            c->charFlags = kCharFlagInUse | kCharFlagActive;
            c->modeFlags = (i & 1) ? kModeFlagBaddie : 0u;
            c->pos = {float(i % 8) * 4.0f + 0.5f * float(i % 3), 0.5f,
                      float(i / 8) * 4.0f + 0.7f * float(i % 5)};
        }
        GameObjects = chars.get();
        NumGameObjects = kAIUpdateChars;
    }
    ~AIUpdateLevel() {
        GameObjects = nullptr;
        NumGameObjects = 0;
    }
    AIUpdateLevel(const AIUpdateLevel&) = delete;
    AIUpdateLevel& operator=(const AIUpdateLevel&) = delete;

    AISys sys;
    AIAREA areas[kAIUpdateAreas];
    std::unique_ptr<GameObject[]> chars;
};

void BM_AIUpdateFrame(benchmark::State& state) {
    AIUpdateLevel level;
    for (auto _ : state) {
        AIGame_UpdateFrame(&level.sys);
        benchmark::DoNotOptimize(level.chars[0].ai.triggerAreaMask);
    }
    state.counters[kAIUpdateCounter] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_AIRefreshEveryArea(benchmark::State& state) {
    AIUpdateLevel level;
    for (auto _ : state) {
        AIGame_UpdateFrame(&level.sys);
        for (int32_t i = 0; i < AISys_TriggerAreaCount(&level.sys); ++i)
            AIGame_UpdateAreaOccupancy(AISys_GetTriggerAreaByIndex(&level.sys, i));
        benchmark::DoNotOptimize(level.chars[0].ai.triggerAreaMask);
    }
    state.counters[kAIUpdateCounter] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_AIUpdateFrame)->Iterations(kAIUpdateFrames)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AIRefreshEveryArea)->Iterations(kAIUpdateFrames)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    QoBenchCounterReporter reporter(kAIUpdateCounter);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (const double ratio = reporter.Ratio("BM_AIUpdateFrame/iterations:20000",
                                            "BM_AIRefreshEveryArea/iterations:20000");
        ratio > 0)
        std::printf(
            "64 trigger areas, 64 characters: refreshing one area a frame runs %.2f x as many "
            "frames a second as refreshing every area every frame\n",
            ratio);
    benchmark::Shutdown();
    return 0;
}
