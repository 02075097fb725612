// The yard's race in the running game: `zubo` of this build tree runs
// headless into the yard at a fixed frame time; after its first round of
// the posts the yard's script reaches "Race", its runner goes once round
// the ring round the pit (the race logs each locator it passes), and the
// script goes on to "Leap", "Finale", "Lever" (its runner walks to the lever
// by the second gate and pulls it, "switch: yard_lever pulled") and back to
// its walk ("ToNorth"). The
// run is stopped with SIGTERM once the log shows the walk again.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <set>
#include <string>
#include <thread>

#include "tools/testsupport/qo_game_run.h"
#include "tools/testsupport/qo_test_paths.h"

namespace {

// A guard against a game that never gets there; no speed is measured. The
// race starts after the Bramble's first round of the posts, some 800 frames
// into the level with the leap and the finale: a minute on a quiet machine,
// but several times that while the other game runs of the suite share it.
constexpr auto kShowGiveUpAfter = std::chrono::seconds(600);
constexpr int kShowRingLocators = 6;

}  // namespace

TEST(FirstLevelIsolated, TheYardsRaceGoesOnceRoundTheRingThenLeapsAndWalksAgain) {
    const std::string build = qo_test::ProgramDir() + "..";
    ASSERT_EQ(access((build + "/zubo").c_str(), X_OK), 0) << build;
    qo_test::GameRun run;
    ASSERT_TRUE(qo_test::StartGame(&run, build, 160, 120, 100000, {{"QO_FRAME_TIME", "0.0333"}}));
    const std::string race = "AI script yard: state Race\n";
    const std::string leap = "AI script yard: state Leap\n";
    const std::string finale = "AI script yard: state Finale\n";
    const std::string lever = "AI script yard: state Lever\n";
    const std::string walk = "AI script yard: state ToNorth\n";
    const auto after = [](const std::string& text, const std::string& what, size_t from) {
        return from == std::string::npos ? from : text.find(what, from);
    };
    std::string log;
    int status = 0;
    bool ended = false;
    const auto giveUp = std::chrono::steady_clock::now() + kShowGiveUpAfter;
    while (std::chrono::steady_clock::now() < giveUp) {
        if ((ended = qo_test::GameEnded(run, &status)))
            break;
        log = qo_test::ReadText(run.log);
        if (after(log, walk, after(log, lever, after(log, finale, log.find(race)))) !=
            std::string::npos)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    if (!ended)
        status = qo_test::StopGame(run, SIGTERM);
    log = qo_test::ReadText(run.log);
    ASSERT_FALSE(ended) << "the game ended on its own:\n" << log;

    const size_t atRace = log.find(race);
    const size_t atLeap = after(log, leap, atRace);
    const size_t atFinale = after(log, finale, atLeap);
    const size_t atLever = after(log, lever, atFinale);
    const size_t atWalk = after(log, walk, atLever);
    ASSERT_NE(atRace, std::string::npos) << log;
    ASSERT_NE(atLeap, std::string::npos) << log;
    ASSERT_NE(atFinale, std::string::npos) << log;
    ASSERT_NE(atLever, std::string::npos) << log;
    ASSERT_NE(atWalk, std::string::npos) << log;
    // The runner reaches the lever and pulls it before the walk goes on.
    EXPECT_LT(after(log, "switch: yard_lever pulled\n", atLever), atWalk)
        << log.substr(atLever, atWalk - atLever);
    // Straight on: nothing else of the yard's script between them.
    for (size_t s = log.find("AI script yard: state", atRace + 1); s < atWalk;
         s = log.find("AI script yard: state", s + 1))
        EXPECT_TRUE(s == atLeap || s == atFinale || s == atLever) << log.substr(s, 40);
    // The whole ring, in its order: every locator passed between the race's
    // start and the leap, each after the one before it.
    const std::string passed = "FollowRaceLocSet: passed yard_ring_";
    std::set<int> seen;
    int last = -1;
    for (size_t p = log.find(passed, atRace); p < atLeap; p = log.find(passed, p + 1)) {
        const int at = log[p + passed.size()] - '0';
        if (last >= 0) {
            EXPECT_EQ(at, (last + 1) % kShowRingLocators) << "after yard_ring_" << last;
        }
        last = at;
        seen.insert(at);
    }
    EXPECT_EQ(int(seen.size()), kShowRingLocators) << log.substr(atRace, atLeap - atRace);
    // The race is run once.
    EXPECT_EQ(log.find(race, atRace + 1), std::string::npos);
    EXPECT_EQ(log.find("QoError"), std::string::npos) << log;
    if (!HasFailure())
        qo_test::RemoveRun(run);
}
