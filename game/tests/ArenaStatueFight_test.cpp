// One stage of the statue fight in the running game: `zubo` of this build
// tree starts in the arena (a copy of its data whose level list makes the
// arena the start level) with QO_STATUE_FIGHT, whose driver plays the
// players' parts (game/bosses/QuennaStatueProbe.h). The test reads the
// game's log: the statue's states, the driver's steps and the phase.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "tools/testsupport/qo_game_run.h"
#include "tools/testsupport/qo_test_paths.h"

namespace {

constexpr int kArenaFightScreenWidth = 160;
constexpr int kArenaFightScreenHeight = 120;
constexpr int kArenaFightDumpEvery = 1000;
#if defined(__SANITIZE_THREAD__)
constexpr auto kArenaFightGiveUpAfter = std::chrono::seconds(1800);
#else
constexpr auto kArenaFightGiveUpAfter = std::chrono::seconds(420);
#endif

}  // namespace

TEST(ArenaStatueFightIsolated, TheStatuePunchesFreezesIsStunnedAndLosesAnArm) {
    const std::string tree = qo_test::ProgramDir() + "..";
    std::string build;
    ASSERT_TRUE(qo_test::CopyBuildStartingAt(tree, "Arena", &build)) << build;
    qo_test::GameRun run;
    ASSERT_TRUE(qo_test::StartGame(&run, build, kArenaFightScreenWidth, kArenaFightScreenHeight,
                                   kArenaFightDumpEvery,
                                   {{"QO_FRAME_TIME", "0.0333"}, {"QO_STATUE_FIGHT", "1"}}));
    const auto giveUp = std::chrono::steady_clock::now() + kArenaFightGiveUpAfter;
    int status = 0;
    bool ended = false, finished = false;
    std::string log;
    while (std::chrono::steady_clock::now() < giveUp) {
        if (qo_test::GameEnded(run, &status)) {
            ended = true;
            break;
        }
        log = qo_test::ReadText(run.log);
        finished = log.find("statue probe: done") != std::string::npos ||
                   log.find("statue probe: gave up") != std::string::npos;
        if (finished)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    if (!ended)
        status = qo_test::StopGame(run, SIGTERM);
    log = qo_test::ReadText(run.log);
    EXPECT_EQ(log.find("Sanitizer"), std::string::npos) << log;
    EXPECT_EQ(log.find("runtime error"), std::string::npos) << log;
    // The chain in its order.
    const char* const chain[] = {
        "statue: QUENNA_SLAM_ATTACK",
        "statue probe: punched",
        "statue probe: access target hit",
        "statue: QUENNA_SMALL_ACCESS_VULNERABLE_FREEZE",
        "statue probe: companion in the foot teleport",
        "statue: QUENNA_SMALL_ACCESS_TAMSK_VASHTOR_FIGHT",
        "statue probe: companion attacks",
        "statue: QUENNA_STUNNED\n",
        "statue: QUENNA_STUNNED_WHIP_SWITCH_VULNERABLE\n",
        "statue probe: whip switch pulled",
        "statue: QUENNA_STUNNED_WHIP_SWITCH_VULNERABLE_RECOVER",
        "statue: phase 1",
        "statue probe: done",
    };
    size_t at = 0;
    for (const char* step : chain) {
        const size_t found = log.find(step, at);
        ASSERT_NE(found, std::string::npos) << "missing after " << at << ": " << step << "\n"
                                            << log;
        at = found;
    }
    EXPECT_NE(log.find("statue probe: phase 1, statue hearts"), std::string::npos);
    if (!HasFailure()) {
        qo_test::RemoveRun(run);
        qo_test::RemoveBuildCopy(build);
    }
}
