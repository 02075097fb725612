// The level's special list per frame: 1,000 specials with clips of their
// own, 10 of them playing. The list's Update visits only the active
// specials it keeps at its front; beside it, the same frame as a walk over
// every special that steps each one with a clip (what a list without an
// active front must do). The ratio counter is the walk's time over the
// update's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <deque>
#include <memory>
#include <vector>

#include "game/gizmos/LevelProp.h"
#include "game/gizmos/tests/PropClip.h"

namespace {

constexpr int32_t kSpecialListBenchCount = 1000;
constexpr int32_t kSpecialListBenchActive = 10;

struct SpecialListBenchLevel {
    std::vector<uint8_t> clip = PropClip_Make(100);
    std::deque<SceneInstance> objects;
    ZuboSpecialList list;

    SpecialListBenchLevel() {
        for (int32_t i = 0; i < kSpecialListBenchCount; ++i) {
            objects.emplace_back();
            ZuboSpecial* s = list.Create(&objects.back(), nullptr);
            // One in a hundred plays, looping; the others stand.
            const bool plays = i % (kSpecialListBenchCount / kSpecialListBenchActive) == 0;
            QoSceneTrack record = PropClip_Record(plays ? kQoTrackPlaying | kQoTrackLoop : 0, 1.0f);
            s->SetOwnAnimation(&record, clip.data());
        }
        // A few frames: the standing ones leave the active front.
        for (int32_t frame = 0; frame < 3; ++frame)
            list.Update(1.0f / 60.0f);
    }
};

double SpecialListBench_seconds(const std::chrono::steady_clock::time_point& from) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

void BM_SpecialListUpdateBesideFullWalk(benchmark::State& state) {
    SpecialListBenchLevel level;
    if (level.list.activeCount != kSpecialListBenchActive) {
        state.SkipWithError("the list's active front is not the playing specials");
        return;
    }
    double update = 0.0, walk = 0.0;
    for (auto _ : state) {
        auto at = std::chrono::steady_clock::now();
        level.list.Update(1.0f / 60.0f);
        update += SpecialListBench_seconds(at);
        at = std::chrono::steady_clock::now();
        int32_t stepped = 0;
        for (ZuboSpecial* s = level.list.Head(); s; s = s->Next())
            if (s->ownAnim && (s->GetFlags() & kZuboSpecialAnimated))
                stepped += s->UpdateAnim(1.0f / 60.0f);
        walk += SpecialListBench_seconds(at);
        benchmark::DoNotOptimize(stepped);
    }
    state.counters["walk_over_update"] = update > 0.0 ? walk / update : 0.0;
    state.counters["active"] = level.list.activeCount;
}
BENCHMARK(BM_SpecialListUpdateBesideFullWalk);

}  // namespace

BENCHMARK_MAIN();
