// The ant boss in the running game: `zubo` of this build tree starts in the
// ant pit (a copy of its data whose level list makes the pit the start
// level) with QO_ANT_FIGHT, whose driver plays the parts of the fight's
// later characters (game/bosses/BossAntmanProbe.h). The test reads the
// game's log: the boss's phases and the driver's steps.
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

constexpr int kAntPitScreenWidth = 160;
constexpr int kAntPitScreenHeight = 120;
constexpr int kAntPitDumpEvery = 1000;
#if defined(__SANITIZE_THREAD__)
constexpr auto kAntPitGiveUpAfter = std::chrono::seconds(1800);
#else
constexpr auto kAntPitGiveUpAfter = std::chrono::seconds(420);
#endif

}  // namespace

TEST(AntPitFightIsolated, ThePhasesStepAndPluggingTheHolesClosesThem) {
    const std::string tree = qo_test::ProgramDir() + "..";
    std::string build;
    ASSERT_TRUE(qo_test::CopyBuildStartingAt(tree, "AntPit", &build)) << build;
    qo_test::GameRun run;
    ASSERT_TRUE(qo_test::StartGame(&run, build, kAntPitScreenWidth, kAntPitScreenHeight,
                                   kAntPitDumpEvery,
                                   {{"QO_FRAME_TIME", "0.0333"}, {"QO_ANT_FIGHT", "1"}}));
    const auto giveUp = std::chrono::steady_clock::now() + kAntPitGiveUpAfter;
    int status = 0;
    bool ended = false;
    std::string log;
    while (std::chrono::steady_clock::now() < giveUp) {
        if (qo_test::GameEnded(run, &status)) {
            ended = true;
            break;
        }
        log = qo_test::ReadText(run.log);
        if (log.find("ant probe: done") != std::string::npos ||
            log.find("ant probe: gave up") != std::string::npos)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    if (!ended)
        status = qo_test::StopGame(run, SIGTERM);
    log = qo_test::ReadText(run.log);
    EXPECT_EQ(log.find("Sanitizer"), std::string::npos) << log;
    EXPECT_EQ(log.find("runtime error"), std::string::npos) << log;
    const char* const chain[] = {
        "ant boss: phase 0\n",        "ant probe: rider beaten", "ant boss: phase 1\n",
        "ant probe: plugged 2 holes", "ant probe: holes closed", "ant probe: done",
    };
    size_t at = 0;
    for (const char* step : chain) {
        const size_t found = log.find(step, at);
        ASSERT_NE(found, std::string::npos) << "missing after " << at << ": " << step << "\n"
                                            << log;
        at = found;
    }
    if (!HasFailure()) {
        qo_test::RemoveRun(run);
        qo_test::RemoveBuildCopy(build);
    }
}
