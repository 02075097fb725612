// The tornado fight in the running game: `zubo` of this build tree starts in
// the arena (a copy of its data whose level list makes the arena the start
// level) with QO_TORNADO_FIGHT, whose driver sets "StartTornadoBoss" and
// plays the players' part, one of the skeleton's hearts every two seconds
// (game/bosses/BossMallick.h). The test reads the game's log: the level
// script hands the arena to the tornado, which drifts toward Wren and
// catches what comes near it (a loose crate of the arena among them, which
// it lifts and drops again), and five hits leave it beaten.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "tools/testsupport/qo_game_run.h"
#include "tools/testsupport/qo_test_paths.h"

namespace {

constexpr int kArenaTornadoScreenWidth = 160;
constexpr int kArenaTornadoScreenHeight = 120;
constexpr int kArenaTornadoDumpEvery = 1000;
#if defined(__SANITIZE_THREAD__)
constexpr auto kArenaTornadoGiveUpAfter = std::chrono::seconds(1800);
#else
constexpr auto kArenaTornadoGiveUpAfter = std::chrono::seconds(420);
#endif

// The distances of the driver's report lines, in order.
std::vector<double> ArenaTornadoDistances(const std::string& log) {
    std::vector<double> out;
    const std::string key = ", distance ";
    for (size_t at = log.find(key); at != std::string::npos; at = log.find(key, at + 1))
        out.push_back(std::atof(log.c_str() + at + key.size()));
    return out;
}

}  // namespace

TEST(ArenaTornadoFightIsolated, TheTornadoStartsOnItsMessageDriftsTowardWrenAndTakesFiveHits) {
    const std::string tree = qo_test::ProgramDir() + "..";
    std::string build;
    ASSERT_TRUE(qo_test::CopyBuildStartingAt(tree, "Arena", &build)) << build;
    qo_test::GameRun run;
    ASSERT_TRUE(qo_test::StartGame(&run, build, kArenaTornadoScreenWidth, kArenaTornadoScreenHeight,
                                   kArenaTornadoDumpEvery,
                                   {{"QO_FRAME_TIME", "0.0333"}, {"QO_TORNADO_FIGHT", "1"}}));
    const auto giveUp = std::chrono::steady_clock::now() + kArenaTornadoGiveUpAfter;
    int status = 0;
    bool ended = false;
    std::string log;
    while (std::chrono::steady_clock::now() < giveUp) {
        if (qo_test::GameEnded(run, &status)) {
            ended = true;
            break;
        }
        log = qo_test::ReadText(run.log);
        const bool beaten = log.find("tornado probe: beaten") != std::string::npos;
        const bool dropped = log.find(", dropped at ") != std::string::npos ||
                             log.find("tornado probe: items: gave up") != std::string::npos;
        if ((beaten && dropped) || log.find("tornado probe: gave up") != std::string::npos)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    if (!ended)
        status = qo_test::StopGame(run, SIGTERM);
    log = qo_test::ReadText(run.log);
    EXPECT_EQ(log.find("Sanitizer"), std::string::npos) << log;
    EXPECT_EQ(log.find("runtime error"), std::string::npos) << log;
    // The arena's script waits on the message; the tornado starts only then.
    const char* const chain[] = {
        "AI script arena: state Wait",
        "tornado probe: start sent",
        "AI script arena: state Tornado",
        "tornado: on",
        "tornado: state 2",
        "tornado probe: frame 1:",
        "tornado: hit, 4 left",
        "tornado: state 3",
        "tornado: hit, 3 left",
        "tornado: hit, 2 left",
        "tornado: hit, 1 left",
        "tornado: hit, 0 left",
        "tornado probe: beaten, skeleton hearts 0",
    };
    size_t at = 0;
    for (const char* step : chain) {
        const size_t found = log.find(step, at);
        ASSERT_NE(found, std::string::npos) << "missing after " << at << ": " << step << "\n"
                                            << log;
        at = found;
    }
    EXPECT_EQ(log.find("tornado: on"), log.rfind("tornado: on"));
    // It drifts toward Wren (and home again while it recoils from hits).
    const std::vector<double> d = ArenaTornadoDistances(log);
    ASSERT_GE(d.size(), 2u) << log;
    EXPECT_LT(*std::min_element(d.begin(), d.end()), d.front() - 1.0) << log;
    EXPECT_NE(log.find("tornado probe: caught"), std::string::npos) << log;
    // A crate on its way is caught, swung up and thrown down onto the floor.
    const size_t caught = log.find("tornado probe: item arena_crate");
    ASSERT_NE(caught, std::string::npos) << log;
    EXPECT_NE(log.find(" caught at ", caught), std::string::npos) << log;
    const size_t dropped = log.find(", dropped at ", caught);
    ASSERT_NE(dropped, std::string::npos) << log;
    const size_t lifted = log.rfind(" lifted to ", dropped);
    ASSERT_NE(lifted, std::string::npos) << log;
    EXPECT_GT(std::atof(log.c_str() + lifted + 11), 0.8) << log;
    double x = 0.0, y = 1.0, z = 0.0;
    ASSERT_EQ(std::sscanf(log.c_str() + dropped + 13, "%lf %lf %lf", &x, &y, &z), 3) << log;
    EXPECT_LT(y, 0.1) << log;
    if (!HasFailure()) {
        qo_test::RemoveRun(run);
        qo_test::RemoveBuildCopy(build);
    }
}
