// The first level as a player gets it: the game program of this build tree
// (`zubo skipfrontend nosound`, headless, on the software render device) runs
// from the tree's data folder into the yard. Measured per run:
//  - "start_to_level_s": from the program's start to the level start (the
//    game's "level play starts:" line; the level's first frame follows in the
//    same frame);
//  - "fps": frames per second of the level, over kMeasuredFrames frames after
//    kWarmUpFrames frames, from the write times of the frame dumps;
// with one raster thread (QO_RASTER_THREADS=1) and with the default number
// (QO_RASTER_THREADS from the environment, else the processors less one),
// on a screen of 640 x 480 and of 1280 x 720. The iteration time is the
// mean frame time.
//
// The smaller screen is asked for without "UseHires" (with it the device
// offers no mode below 800 x 600; qo_game_run.h).
#include <benchmark/benchmark.h>

#include <signal.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tools/testsupport/qo_game_run.h"
#include "tools/testsupport/qo_test_paths.h"

namespace {

constexpr int kDumpEvery = 30;
constexpr int kWarmUpFrames = 60;
constexpr int kMeasuredFrames = 600;
constexpr auto kGiveUpAfter = std::chrono::seconds(300);

struct FirstLevelRun {
    bool ok = false;
    std::string error;
    double startToLevel = 0.0;  // seconds
    double framesPerSecond = 0.0;
};

FirstLevelRun RunFirstLevel(int width, int height, int rasterThreads) {
    FirstLevelRun result;
    std::vector<std::pair<std::string, std::string>> env;
    if (rasterThreads > 0)
        env.emplace_back("QO_RASTER_THREADS", std::to_string(rasterThreads));
    const std::string build = qo_test::ProgramDir() + "..";
    qo_test::GameRun run;
    const auto start = std::chrono::steady_clock::now();
    if (!qo_test::StartGame(&run, build, width, height, kDumpEvery, env)) {
        result.error = "the game cannot be started from " + build;
        return result;
    }
    int levelStartFrame = -1;
    std::pair<int, double> first{-1, 0.0};
    int status = 0;
    while (std::chrono::steady_clock::now() - start < kGiveUpAfter) {
        if (qo_test::GameEnded(run, &status)) {
            run.pid = -1;
            result.error = "the game ended before the level was measured";
            break;
        }
        if (levelStartFrame < 0) {
            if (qo_test::ReadText(run.log).find("level play starts:") != std::string::npos) {
                result.startToLevel =
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                const auto dumped = qo_test::DumpedFrames(run.frames);
                levelStartFrame = dumped.empty() ? 0 : dumped.rbegin()->first;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        const std::map<int, double> dumped = qo_test::DumpedFrames(run.frames);
        for (const auto& [number, written] : dumped) {
            if (first.first < 0 && number >= levelStartFrame + kWarmUpFrames)
                first = {number, written};
            if (first.first >= 0 && number >= first.first + kMeasuredFrames &&
                written > first.second) {
                result.framesPerSecond = double(number - first.first) / (written - first.second);
                result.ok = true;
                break;
            }
        }
        if (result.ok)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!result.ok && result.error.empty())
        result.error = "no level frames in time; see " + run.log;
    qo_test::StopGame(run, SIGTERM);
    if (result.ok)
        qo_test::RemoveRun(run);
    return result;
}

void BM_FirstLevel(benchmark::State& state) {
    const int width = int(state.range(0)), height = int(state.range(1));
    const int threads = int(state.range(2));
    FirstLevelRun last;
    for (auto _ : state) {
        last = RunFirstLevel(width, height, threads);
        if (!last.ok) {
            state.SkipWithError(last.error.c_str());
            return;
        }
        state.SetIterationTime(1.0 / last.framesPerSecond);
    }
    state.counters["fps"] = last.framesPerSecond;
    state.counters["start_to_level_s"] = last.startToLevel;
    state.SetLabel(threads > 0 ? "QO_RASTER_THREADS=" + std::to_string(threads)
                               : "default raster threads");
}
BENCHMARK(BM_FirstLevel)
    ->ArgNames({"width", "height", "raster_threads"})
    ->Args({640, 480, 1})
    ->Args({640, 480, 0})
    ->Args({1280, 720, 1})
    ->Args({1280, 720, 0})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
