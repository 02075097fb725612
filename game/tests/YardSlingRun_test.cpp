// An aimed shot in the running game: the program `zubo` of this build tree
// plays the yard with the scripted pad of fixtures/yardsling_keys.txt, in
// which Wren picks up the sling west of her start and holds the action
// button: she shoots at once, takes aim once the button has been held for a
// quarter of a second, and shoots a pellet when she lets go; the game's log
// shows the aim and the shots.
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

constexpr int kYardSlingRunWidth = 160;
constexpr int kYardSlingRunHeight = 120;
constexpr int kYardSlingRunDumpEvery = 1000;
#if defined(__SANITIZE_THREAD__)
constexpr auto kYardSlingRunGiveUpAfter = std::chrono::seconds(1500);
#else
constexpr auto kYardSlingRunGiveUpAfter = std::chrono::seconds(400);
#endif

constexpr char kYardSlingRunAim[] = "aiming: Wren";
constexpr char kYardSlingRunShot[] = "bolt fired: Wren";

}  // namespace

TEST(FirstLevelIsolated, WrenPicksUpTheSlingTakesAimAndShootsAPellet) {
    const std::string build = qo_test::ProgramDir() + "..";
    ASSERT_EQ(access((build + "/zubo").c_str(), X_OK), 0) << build;
    const std::vector<std::pair<std::string, std::string>> env = {
        {"QO_INPUT_SCRIPT", std::string(QO_TEST_FIXTURES) + "/yardsling_keys.txt"},
        {"QO_FRAME_TIME", "0.0333"}};
    qo_test::GameRun run;
    ASSERT_TRUE(qo_test::StartGame(&run, build, kYardSlingRunWidth, kYardSlingRunHeight,
                                   kYardSlingRunDumpEvery, env));
    const auto giveUp = std::chrono::steady_clock::now() + kYardSlingRunGiveUpAfter;
    int status = 0;
    bool ended = false, shot = false, aimedShot = false;
    std::string log;
    while (std::chrono::steady_clock::now() < giveUp) {
        if (qo_test::GameEnded(run, &status)) {
            ended = true;
            break;
        }
        log = qo_test::ReadText(run.log);
        const size_t aim = log.find(kYardSlingRunAim);
        shot = log.find(kYardSlingRunShot) != std::string::npos;
        aimedShot =
            aim != std::string::npos && log.find(kYardSlingRunShot, aim) != std::string::npos;
        if (aimedShot)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    if (!ended)
        status = qo_test::StopGame(run, SIGTERM);
    log = qo_test::ReadText(run.log);
    EXPECT_TRUE(shot) << "Wren shot nothing:\n" << log;
    EXPECT_TRUE(aimedShot) << "Wren took no aim, or shot nothing after it:\n" << log;
    EXPECT_EQ(log.find("Sanitizer"), std::string::npos) << log;
    EXPECT_EQ(log.find("runtime error"), std::string::npos) << log;
    if (!HasFailure())
        qo_test::RemoveRun(run);
}
