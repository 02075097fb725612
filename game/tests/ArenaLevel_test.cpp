// The arena in the running game: `zubo` of this build tree, a copy of its
// data whose level list makes the arena the start level, played headless
// for a few seconds. The test reads the game's log.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tools/testsupport/qo_game_run.h"
#include "tools/testsupport/qo_test_paths.h"

namespace {

constexpr int kArenaScreenWidth = 160;
constexpr int kArenaScreenHeight = 120;
constexpr int kArenaDumpEvery = 1000;
// The game gives up after this long (the boot and the level's load on a
// loaded machine); no speed is measured.
#if defined(__SANITIZE_THREAD__)
constexpr auto kArenaGiveUpAfter = std::chrono::seconds(1500);
#else
constexpr auto kArenaGiveUpAfter = std::chrono::seconds(300);
#endif

// The line of the log that starts with `start`, empty when none does.
std::string ArenaLine(const std::string& log, const std::string& start) {
    const size_t at = log.find(start);
    if (at == std::string::npos)
        return {};
    return log.substr(at, log.find('\n', at) - at);
}

}  // namespace

// The arena loads as the start level: its scene, physics, the models of
// Wren, the three characters of the statue fight and the two of the tornado
// fight, its AI and the gizmos that ride on the statue; the statue's level
// script runs its first state, which starts the boss fight, and goes on to
// wait.
TEST(FirstLevelIsolated, TheArenaLoadsAsTheStartLevel) {
    const std::string tree = qo_test::ProgramDir() + "..";
    std::string build;
    ASSERT_TRUE(qo_test::CopyBuildStartingAt(tree, "Arena", &build)) << build;
    qo_test::GameRun run;
    ASSERT_TRUE(qo_test::StartGame(&run, build, kArenaScreenWidth, kArenaScreenHeight,
                                   kArenaDumpEvery, {{"QO_FRAME_TIME", "0.0333"}}));
    const std::string starts = "level play starts: levels\\arena\\Arena:";
    // The statue's level script has made the boss fight's monitor and waits.
    const std::string waited = "AI script arena: state Wait";
    const auto giveUp = std::chrono::steady_clock::now() + kArenaGiveUpAfter;
    int status = 0;
    bool ended = false;
    std::string log;
    while (std::chrono::steady_clock::now() < giveUp) {
        if (qo_test::GameEnded(run, &status)) {
            ended = true;
            break;
        }
        log = qo_test::ReadText(run.log);
        if (log.find(waited) != std::string::npos)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (!ended)
        status = qo_test::StopGame(run, SIGTERM);
    log = qo_test::ReadText(run.log);
    const std::string line = ArenaLine(log, starts);
    ASSERT_FALSE(line.empty()) << log;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status << "\n"
                                                               << log;
    EXPECT_EQ(log.find("Sanitizer"), std::string::npos) << log;
    EXPECT_EQ(log.find("runtime error"), std::string::npos) << log;
    EXPECT_NE(line.find("scene loaded"), std::string::npos) << line;
    EXPECT_NE(line.find("physics on"), std::string::npos) << line;
    EXPECT_NE(line.find("character models 6"), std::string::npos) << line;
    EXPECT_NE(line.find("ai areas 1"), std::string::npos) << line;
    const std::string gizmos = ArenaLine(log, "gizmos:");
    EXPECT_NE(gizmos.find("Blowup 1"), std::string::npos) << gizmos;
    EXPECT_NE(gizmos.find("GizObstacle 5"), std::string::npos) << gizmos;
    EXPECT_NE(gizmos.find("Small Access (Teleport) 2"), std::string::npos) << gizmos;
    EXPECT_GT(log.find(waited), log.find(starts)) << log;
    if (!HasFailure()) {
        qo_test::RemoveRun(run);
        qo_test::RemoveBuildCopy(build);
    }
}
