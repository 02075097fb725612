// The ant grenade in the running game: `zubo` of this build tree plays the
// yard headless with QO_ANT_GRENADE, which at level frame 240 (the yard's
// hurt is over by then) has the boss manager throw one grenade at Wren,
// stepped by the level update's late boss pass (game/bosses/AntGrenadeProbe.h).
// The test reads the game's log.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tools/testsupport/qo_game_run.h"
#include "tools/testsupport/qo_test_paths.h"

namespace {

constexpr int kYardGrenadeScreenWidth = 160;
constexpr int kYardGrenadeScreenHeight = 120;
constexpr int kYardGrenadeDumpEvery = 1000;
// The game gives up after this long (the boot and some 400 frames on a
// loaded machine); no speed is measured.
#if defined(__SANITIZE_THREAD__)
constexpr auto kYardGrenadeGiveUpAfter = std::chrono::seconds(1800);
#else
constexpr auto kYardGrenadeGiveUpAfter = std::chrono::seconds(420);
#endif

// The rest of the line after `start`, empty when it is not logged.
std::string YardGrenadeLine(const std::string& log, const std::string& start) {
    const size_t at = log.find(start);
    if (at == std::string::npos)
        return {};
    const size_t end = log.find('\n', at);
    return log.substr(at + start.size(), end == std::string::npos ? end : end - at - start.size());
}

}  // namespace

TEST(YardAntGrenadeIsolated, AGrenadeThrownAtWrenBurstsIntoAShockWaveThatTakesAHeart) {
    const std::string build = qo_test::ProgramDir() + "..";
    ASSERT_EQ(access((build + "/zubo").c_str(), X_OK), 0);
    qo_test::GameRun run;
    const std::vector<std::pair<std::string, std::string>> env = {{"QO_ANT_GRENADE", "240"},
                                                                  {"QO_FRAME_TIME", "0.0333"}};
    ASSERT_TRUE(qo_test::StartGame(&run, build, kYardGrenadeScreenWidth, kYardGrenadeScreenHeight,
                                   kYardGrenadeDumpEvery, env));
    const std::string done = "ant grenade: done";
    const auto giveUp = std::chrono::steady_clock::now() + kYardGrenadeGiveUpAfter;
    bool seen = false, ended = false;
    int status = 0;
    while (!seen && std::chrono::steady_clock::now() < giveUp) {
        if (qo_test::GameEnded(run, &status)) {
            ended = true;
            break;
        }
        seen = qo_test::ReadText(run.log).find(done) != std::string::npos;
        if (!seen)
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    if (!ended)
        status = qo_test::StopGame(run, seen ? SIGTERM : SIGKILL);
    const std::string log = qo_test::ReadText(run.log);
    ASSERT_TRUE(seen) << "no \"" << done << "\" logged:\n" << log;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_EQ(log.find("Sanitizer"), std::string::npos) << log;
    EXPECT_EQ(log.find("runtime error"), std::string::npos) << log;

    const std::string thrown = YardGrenadeLine(log, "ant grenade: ");
    EXPECT_EQ(thrown.rfind("thrown at her from 4.0 m", 0), 0u) << thrown;
    int ball = -1, dust = -1;
    const size_t effects = thrown.find("ball effect ");
    ASSERT_NE(effects, std::string::npos) << thrown;
    EXPECT_EQ(std::sscanf(thrown.c_str() + effects, "ball effect %d, dust effect %d", &ball, &dust),
              2);
    EXPECT_GE(ball, 0) << "\"AntBall_01\" of the VFX data file";
    EXPECT_GE(dust, 0) << "\"AntBall_Dust\" of the VFX data file";
    // It lands by her within the second or so of its flight and starts a wave.
    const std::string burst = YardGrenadeLine(log, "ant grenade: burst after ");
    int frames = 0, taken = -1;
    float off = -1.0f;
    char wave[16] = {};
    ASSERT_EQ(
        std::sscanf(burst.c_str(), "%d frames %f m from her, shock wave %15s", &frames, &off, wave),
        3)
        << burst;
    EXPECT_GT(frames, 10);
    EXPECT_LT(frames, 60);
    EXPECT_LT(off, 1.5f);
    EXPECT_STREQ(wave, "started,");
    // One heart between the burst and its wave; she is immune to the rest.
    const std::string all = YardGrenadeLine(log, "ant grenade: took ");
    ASSERT_EQ(std::sscanf(all.c_str(), "%d hearts in all", &taken), 1) << all;
    EXPECT_EQ(taken, 1) << log;
    if (!HasFailure())
        qo_test::RemoveRun(run);
}
