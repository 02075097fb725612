// Wren's hat in the running game: the program `zubo` of this build tree
// plays the yard with a scripted pad (fixtures/yardhat_keys.txt) in which
// Wren walks into the barrel and its blast knocks her hat off. The test
// reads the game's log.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tools/testsupport/qo_game_run.h"
#include "tools/testsupport/qo_test_paths.h"

namespace {

// The screen the game is given and how often a frame is dumped (the dumps
// are the run's clock).
constexpr int kYardHatScreenWidth = 640;
constexpr int kYardHatScreenHeight = 480;
constexpr int kYardHatDumpEvery = 10;
// The game gives up after this long (the boot and some 400 frames of the
// software renderer on a loaded machine); no speed is measured.
#if defined(__SANITIZE_THREAD__)
constexpr auto kYardHatGiveUpAfter = std::chrono::seconds(1500);
#else
constexpr auto kYardHatGiveUpAfter = std::chrono::seconds(270);
#endif

int YardHatCount(const std::string& log, const std::string& line) {
    int n = 0;
    for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1))
        ++n;
    return n;
}

// Plays the yard until the log shows `awaited` (or the game gives up or
// ends), then stops it as a desktop does; the log in *log, the wait status
// in *status. False when the line never came.
bool YardHatPlay(qo_test::GameRun* run, const std::string& script, const std::string& awaited,
                 std::string* log, int* status) {
    const std::string build = qo_test::ProgramDir() + "..";
    if (access((build + "/zubo").c_str(), X_OK) != 0)
        return false;
    const std::vector<std::pair<std::string, std::string>> env = {{"QO_INPUT_SCRIPT", script},
                                                                  {"QO_FRAME_TIME", "0.0333"}};
    if (!qo_test::StartGame(run, build, kYardHatScreenWidth, kYardHatScreenHeight,
                            kYardHatDumpEvery, env))
        return false;
    const auto giveUp = std::chrono::steady_clock::now() + kYardHatGiveUpAfter;
    bool seen = false, ended = false;
    while (std::chrono::steady_clock::now() < giveUp) {
        if (qo_test::GameEnded(*run, status)) {
            ended = true;
            break;
        }
        if (qo_test::ReadText(run->log).find(awaited) != std::string::npos) {
            seen = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (!ended)
        *status = qo_test::StopGame(*run, seen ? SIGTERM : SIGKILL);
    *log = qo_test::ReadText(run->log);
    return seen;
}

// The place a "hat: ..." line gives.
bool YardHatPlace(const std::string& log, size_t at, const std::string& line, float* x, float* y,
                  float* z) {
    return at != std::string::npos &&
           std::sscanf(log.c_str() + at + line.size(), "%f %f %f", x, y, z) == 3;
}

}  // namespace

// The barrel's blast knocks Wren's hat off: she walks into the barrel and
// the log tells where the hat left her head. (Where it comes to rest draws
// on the game's random numbers, so a fixed pad script cannot follow it to
// pick it up; the pick-up is shown through the frame step by the dropped
// hats' tests.)
TEST(FirstLevelIsolated, TheBarrelsBlastKnocksWrensHatOff) {
    qo_test::GameRun run;
    std::string log;
    int status = 0;
    const std::string lost = "hat: Wren loses the hat at ";
    const bool done =
        YardHatPlay(&run, std::string(QO_TEST_FIXTURES) + "/yardhat_keys.txt", lost, &log, &status);
    ASSERT_TRUE(done) << "no \"" << lost << "\" logged:\n" << log;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status << "\n"
                                                               << log;
    EXPECT_EQ(log.find("Sanitizer"), std::string::npos) << log;
    EXPECT_EQ(log.find("runtime error"), std::string::npos) << log;
    // She wore it from the level start: the boot found its model.
    EXPECT_EQ(log.find("hat wren_hat of character type"), std::string::npos) << log;

    // Knocked off once, from the top of her head by the barrel (3.5 0 4).
    EXPECT_EQ(YardHatCount(log, lost), 1) << log;
    const size_t off = log.find(lost);
    float x = 0, y = 0, z = 0;
    ASSERT_TRUE(YardHatPlace(log, off, lost, &x, &y, &z)) << log;
    EXPECT_GT(y, 0.9f) << "above her middle";
    EXPECT_LT((x - 3.5f) * (x - 3.5f) + (z - 4.0f) * (z - 4.0f), 2.0f * 2.0f) << "within the blast";
    if (!HasFailure())
        qo_test::RemoveRun(run);
}
