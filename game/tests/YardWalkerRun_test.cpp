// The yard's walker in the running game: `zubo` of this build tree runs
// headless into the yard at a fixed frame time. The walker, a Bramble made
// on the route yard_home, goes onto the level's route yard_way (its script
// "walker" leaves "Base" for "Away" once it is there), walks back to the
// joining point of its own route and steps onto it there ("Home"). The run
// is stopped with SIGTERM once the log shows "Home".
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "tools/testsupport/qo_game_run.h"
#include "tools/testsupport/qo_test_paths.h"

namespace {

// A guard against a game that never gets there; no speed is measured. The
// walk is a few seconds of the level's start: well under a minute on a
// quiet machine, several times that while other game runs share it.
constexpr auto kYardWalkerGiveUpAfter = std::chrono::seconds(400);

}  // namespace

TEST(YardWalkerIsolated, TheWalkerLeavesTheLevelsRouteAndStepsBackOntoItsOwn) {
    const std::string build = qo_test::ProgramDir() + "..";
    ASSERT_EQ(access((build + "/zubo").c_str(), X_OK), 0) << build;
    qo_test::GameRun run;
    ASSERT_TRUE(qo_test::StartGame(&run, build, 160, 120, 100000, {{"QO_FRAME_TIME", "0.0333"}}));
    const std::string base = "AI script walker: state Base\n";
    const std::string away = "AI script walker: state Away\n";
    const std::string home = "AI script walker: state Home\n";
    std::string log;
    int status = 0;
    bool ended = false;
    const auto giveUp = std::chrono::steady_clock::now() + kYardWalkerGiveUpAfter;
    while (std::chrono::steady_clock::now() < giveUp) {
        if ((ended = qo_test::GameEnded(run, &status)))
            break;
        log = qo_test::ReadText(run.log);
        if (log.find(home) != std::string::npos)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    if (!ended)
        status = qo_test::StopGame(run, SIGTERM);
    log = qo_test::ReadText(run.log);
    ASSERT_FALSE(ended) << "the game ended on its own:\n" << log;

    const size_t atBase = log.find(base);
    const size_t atAway = log.find(away);
    const size_t atHome = log.find(home);
    ASSERT_NE(atBase, std::string::npos) << log;
    ASSERT_NE(atAway, std::string::npos) << log;
    ASSERT_NE(atHome, std::string::npos) << log;
    EXPECT_LT(atBase, atAway);
    EXPECT_LT(atAway, atHome);
    // Each state once: it stays on its own route.
    EXPECT_EQ(log.find(away, atAway + 1), std::string::npos);
    EXPECT_EQ(log.find(home, atHome + 1), std::string::npos);
}
