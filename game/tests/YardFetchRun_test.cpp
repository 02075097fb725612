// A guard's fetch in the running game: the program `zubo` of this build tree
// plays the yard with the scripted pad of fixtures/yardfetch_keys.txt, in
// which Wren walks north until she is within the guards' lose range of the
// last spawn place, where the ball "yard_ball" lies. A guard on its patrol
// reaches that place, goes into "Fetch", lifts the ball and throws it at
// her; the game's log shows the throw.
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

constexpr int kYardFetchRunWidth = 160;
constexpr int kYardFetchRunHeight = 120;
constexpr int kYardFetchRunDumpEvery = 1000;
#if defined(__SANITIZE_THREAD__)
constexpr auto kYardFetchRunGiveUpAfter = std::chrono::seconds(1500);
#else
constexpr auto kYardFetchRunGiveUpAfter = std::chrono::seconds(400);
#endif

constexpr char kYardFetchRunFetch[] = "AI script bramble: state Fetch";
constexpr char kYardFetchRunThrow[] = "item thrown: yard_ball";

}  // namespace

TEST(FirstLevelIsolated, AGuardFetchesTheBallAndThrowsItAtWren) {
    const std::string build = qo_test::ProgramDir() + "..";
    ASSERT_EQ(access((build + "/zubo").c_str(), X_OK), 0) << build;
    const std::vector<std::pair<std::string, std::string>> env = {
        {"QO_INPUT_SCRIPT", std::string(QO_TEST_FIXTURES) + "/yardfetch_keys.txt"},
        {"QO_FRAME_TIME", "0.0333"}};
    qo_test::GameRun run;
    ASSERT_TRUE(qo_test::StartGame(&run, build, kYardFetchRunWidth, kYardFetchRunHeight,
                                   kYardFetchRunDumpEvery, env));
    const auto giveUp = std::chrono::steady_clock::now() + kYardFetchRunGiveUpAfter;
    int status = 0;
    bool ended = false, thrown = false;
    std::string log;
    while (std::chrono::steady_clock::now() < giveUp) {
        if (qo_test::GameEnded(run, &status)) {
            ended = true;
            break;
        }
        log = qo_test::ReadText(run.log);
        const size_t fetch = log.find(kYardFetchRunFetch);
        thrown =
            fetch != std::string::npos && log.find(kYardFetchRunThrow, fetch) != std::string::npos;
        if (thrown)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    if (!ended)
        status = qo_test::StopGame(run, SIGTERM);
    log = qo_test::ReadText(run.log);
    EXPECT_TRUE(thrown) << "no guard fetched and threw the ball:\n" << log;
    EXPECT_EQ(log.find("Sanitizer"), std::string::npos) << log;
    EXPECT_EQ(log.find("runtime error"), std::string::npos) << log;
    if (!HasFailure())
        qo_test::RemoveRun(run);
}
