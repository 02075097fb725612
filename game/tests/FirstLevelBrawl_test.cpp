// The yard's brawl in the running game: `zubo` of this build tree runs
// headless into the yard at a fixed frame time; the yard's script reaches
// its "Brawl" state, makes the Brambles' fight group and switches it on,
// and goes on to "Hurt". The run is stopped with SIGTERM once the log shows
// it.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "tools/testsupport/qo_game_run.h"
#include "tools/testsupport/qo_test_paths.h"

namespace {

// A guard against a game that never gets there; no speed is measured.
constexpr auto kBrawlGiveUpAfter = std::chrono::seconds(240);

}  // namespace

TEST(FirstLevelIsolated, TheYardsBrawlMakesTheFightGroupAndGoesOnToHurt) {
    const std::string build = qo_test::ProgramDir() + "..";
    ASSERT_EQ(access((build + "/zubo").c_str(), X_OK), 0) << build;
    qo_test::GameRun run;
    ASSERT_TRUE(qo_test::StartGame(&run, build, 320, 240, 1000, {{"QO_FRAME_TIME", "0.0333"}}));
    const std::string brawl = "AI script yard: state Brawl\n";
    const std::string hurt = "AI script yard: state Hurt\n";
    std::string log;
    int status = 0;
    bool ended = false;
    const auto giveUp = std::chrono::steady_clock::now() + kBrawlGiveUpAfter;
    while (std::chrono::steady_clock::now() < giveUp) {
        if ((ended = qo_test::GameEnded(run, &status)))
            break;
        log = qo_test::ReadText(run.log);
        if (log.find(hurt) != std::string::npos)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (!ended)
        status = qo_test::StopGame(run, SIGTERM);
    log = qo_test::ReadText(run.log);
    ASSERT_FALSE(ended) << "the game ended on its own:\n" << log;

    const size_t sided = log.find("AI script yard: state Sided\n");
    const size_t atBrawl = log.find(brawl);
    const size_t atHurt = log.find(hurt);
    ASSERT_NE(atBrawl, std::string::npos) << log;
    ASSERT_NE(atHurt, std::string::npos) << log;
    EXPECT_LT(sided, atBrawl) << log;
    EXPECT_LT(atBrawl, atHurt) << log;
    // Once each: the group is made once and the state is left for good.
    EXPECT_EQ(log.find(brawl, atBrawl + 1), std::string::npos) << log;
    // The fight group holds at once: the yard does not wait for the 3 s
    // fallback (about 90 frames of camera records between the two).
    size_t records = 0;
    for (size_t r = log.find("camera record:", atBrawl); r != std::string::npos && r < atHurt;
         r = log.find("camera record:", r + 1))
        ++records;
    EXPECT_LT(records, 10u) << log;
    EXPECT_EQ(log.find("QoError"), std::string::npos) << log;
    if (!HasFailure())
        qo_test::RemoveRun(run);
}
