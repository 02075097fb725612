// A frame of the workshop with its mirror and without it: the game program of
// this build tree (`zubo skipfrontend nosound`, headless, on the software
// render device, 640 x 480, one raster thread) runs into the yard and is told
// to change to the workshop after 30 frames (QO_CHANGE_LEVEL). Measured: the
// workshop's frames per second over kMeasuredFrames frames after
// kWarmUpFrames frames of it, from the write times of the frame dumps. The
// run without the mirror plays a copy of the data set whose workshop has no
// gizmo file (the mirror is the workshop's only gizmo). The mirror draws the
// room again into its 512 x 512 target every frame; the counter "ratio" of
// the mirror run is its frame time over that of the plain run.
#include <benchmark/benchmark.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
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
constexpr int kMeasuredFrames = 300;
constexpr auto kGiveUpAfter = std::chrono::seconds(300);

double g_workshopPlainFrame = 0.0;  // seconds, from the plain run

int WorkshopCount(const std::string& text, const std::string& line) {
    int n = 0;
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
        ++n;
    return n;
}

// A folder with this tree's `zubo` and a copy of its data set without the
// workshop's gizmo file; empty when it cannot be made.
std::string WorkshopPlainBuild() {
    namespace fs = std::filesystem;
    std::string folder = "/tmp/qo-workshop-bench-XXXXXX";
    if (!mkdtemp(folder.data()))
        return {};
    const fs::path tree = fs::path(qo_test::ProgramDir()) / "..";
    std::error_code ec;
    fs::create_symlink(fs::canonical(tree / "zubo"), fs::path(folder) / "zubo", ec);
    if (!ec)
        fs::copy(tree / "data", fs::path(folder) / "data", fs::copy_options::recursive, ec);
    if (!ec)
        fs::remove(fs::path(folder) / "data/levels/workshop/Workshop.giz", ec);
    if (ec) {
        fs::remove_all(folder, ec);
        return {};
    }
    return folder;
}

// Frames per second of the workshop; 0 with the error set.
double WorkshopRun(const std::string& build, std::string* error) {
    qo_test::GameRun run;
    const std::vector<std::pair<std::string, std::string>> env = {
        {"QO_RASTER_THREADS", "1"}, {"QO_CHANGE_LEVEL", "30:Workshop"}};
    if (!qo_test::StartGame(&run, build, 640, 480, kDumpEvery, env)) {
        *error = "the game cannot be started from " + build;
        return 0.0;
    }
    const auto start = std::chrono::steady_clock::now();
    int workshopFrame = -1;
    std::pair<int, double> first{-1, 0.0};
    double fps = 0.0;
    int status = 0;
    while (std::chrono::steady_clock::now() - start < kGiveUpAfter && fps == 0.0) {
        if (qo_test::GameEnded(run, &status)) {
            run.pid = -1;
            *error = "the game ended before the workshop was measured";
            break;
        }
        const std::map<int, double> dumped = qo_test::DumpedFrames(run.frames);
        if (workshopFrame < 0) {
            // The second level start is the workshop's.
            if (WorkshopCount(qo_test::ReadText(run.log), "level play starts:") >= 2)
                workshopFrame = dumped.empty() ? 0 : dumped.rbegin()->first;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        for (const auto& [number, written] : dumped) {
            if (first.first < 0 && number >= workshopFrame + kWarmUpFrames)
                first = {number, written};
            if (first.first >= 0 && number >= first.first + kMeasuredFrames &&
                written > first.second) {
                fps = double(number - first.first) / (written - first.second);
                break;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (fps == 0.0 && error->empty())
        *error = "no workshop frames in time; see " + run.log;
    qo_test::StopGame(run, SIGTERM);
    if (fps > 0.0)
        qo_test::RemoveRun(run);
    return fps;
}

void BM_WorkshopFrame(benchmark::State& state) {
    const bool mirror = state.range(0) != 0;
    std::string plain;
    if (!mirror && (plain = WorkshopPlainBuild()).empty()) {
        state.SkipWithError("no data set without the mirror could be made");
        return;
    }
    const std::string build = mirror ? qo_test::ProgramDir() + ".." : plain;
    double fps = 0.0;
    for (auto _ : state) {
        std::string error;
        fps = WorkshopRun(build, &error);
        if (fps <= 0.0) {
            state.SkipWithError(error.c_str());
            break;
        }
        state.SetIterationTime(1.0 / fps);
    }
    if (!plain.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(plain, ec);
    }
    if (fps <= 0.0)
        return;
    state.counters["fps"] = fps;
    if (!mirror)
        g_workshopPlainFrame = 1.0 / fps;
    else if (g_workshopPlainFrame > 0.0)
        state.counters["ratio"] = (1.0 / fps) / g_workshopPlainFrame;
    state.SetLabel(mirror ? "with the mirror" : "without the mirror");
}
// The plain run first: the mirror run's ratio is taken against it.
BENCHMARK(BM_WorkshopFrame)
    ->ArgNames({"mirror"})
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
