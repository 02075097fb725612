// Who sees whom among 4 party characters and 60 enemies, one frame per
// iteration:
//   - BM_SightSweepFrame: the budgeted sight sweep (Chars_SightPass), at
//     most 32 sight tests a frame, its commit when a sweep ends unchanged;
//   - BM_SightAllPairs: all 240 pairs tested every frame (Char_CanSee both
//     ways with the distance and the facing).
// The enemies stand in a 10 x 6 block in front of the party, half of them
// facing it; every character sees all round every 7th. Counter "frames";
// the program prints how many more frames a second the sweep allows.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "bench/support/counter_reporter.h"
#include "dovidaz/ai/AISys.h"
#include "game/characters/CharSight.h"
#include "game/characters/gameobject.h"

namespace {

constexpr int32_t kAISightParty = 4;
constexpr int32_t kAISightEnemies = 60;
constexpr int32_t kAISightChars = kAISightParty + kAISightEnemies;
constexpr int32_t kAISightFrames = 20000;
constexpr char kAISightCounter[] = "frames";

struct AISightLevel {
    AISightLevel() : chars(std::make_unique<GameObject[]>(kAISightChars)) {
        CharSightResetForTests();
        for (int32_t i = 0; i < kAISightChars; ++i) {
            GameObject* c = &chars[i];
            c->index = i;
            c->charFlags = 0x1 | 0x2000;
            c->ai.character = c;
            c->teamFilter = -1;
            c->ai.bodyRecord.viewDistance = 15.0f;
            c->sightRange = 10.0f;
            c->opponentCandidateDist = c->nearestCandidateDist = kSightNone;
            if (i % 7 == 0)
                c->charFlags |= kCharFlagSeesAllAround;
            if (i < kAISightParty) {
                c->modeFlags = kCharKindPlayersSide;
                c->centre = {float(i) * 2.0f, 0.0f, 0.0f};
                c->facingVector = {0.0f, 0.0f, 1.0f};
                side[i] = c;
            } else {
                const int32_t k = i - kAISightParty;
                c->modeFlags = kCharKindAIDriven;
                c->centre = {float(k % 10) * 1.5f - 4.0f, 0.0f, 4.0f + float(k / 10) * 2.0f};
                c->facingVector = {0.0f, 0.0f, (k & 1) ? -1.0f : 1.0f};
                others[k] = c;
            }
            subjects[i] = c;
        }
    }
    std::unique_ptr<GameObject[]> chars;
    GameObject* side[kAISightParty];
    GameObject* others[kAISightEnemies];
    GameObject* subjects[kAISightChars];
    AISys ai;
};

void BM_SightSweepFrame(benchmark::State& state) {
    AISightLevel level;
    int64_t tests = 0;
    for (auto _ : state) {
        Chars_SightPass(&level.ai, kAISightChars, level.subjects, kAISightEnemies, level.others,
                        kAISightParty, level.side, 0, 0);
        tests += CharSight.testsThisFrame;
        benchmark::DoNotOptimize(level.side[0]->ai.opponent);
    }
    const double frames = double(state.iterations());
    state.counters["sight tests/frame"] = frames > 0 ? double(tests) / frames : 0.0;
    state.counters[kAISightCounter] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
}

void BM_SightAllPairs(benchmark::State& state) {
    AISightLevel level;
    int32_t seen = 0;
    for (auto _ : state) {
        for (GameObject* e : level.others) {
            for (GameObject* s : level.side) {
                const float dx = s->centre.x - e->centre.x;
                const float dz = s->centre.z - e->centre.z;
                const float d = std::sqrt(dx * dx + dz * dz);
                seen += Char_CanSee(e, s, d, 0, 0, dx, dz);
                seen += Char_CanSee(s, e, d, 0, 0, -dx, -dz);
            }
        }
        benchmark::DoNotOptimize(seen);
    }
    state.counters[kAISightCounter] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_SightSweepFrame)->Iterations(kAISightFrames)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SightAllPairs)->Iterations(kAISightFrames)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    QoBenchCounterReporter reporter(kAISightCounter);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (const double ratio = reporter.Ratio("BM_SightSweepFrame/iterations:20000",
                                            "BM_SightAllPairs/iterations:20000");
        ratio > 0)
        std::printf(
            "4 party characters, 60 enemies: the budgeted sight sweep runs %.2f x as many "
            "frames a second as testing all 240 pairs every frame\n",
            ratio);
    benchmark::Shutdown();
    return 0;
}
