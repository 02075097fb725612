// The boss attacks in the running game: `zubo` of this build tree plays the
// yard headless with QO_BOSS_ATTACKS, which from level frame 240 on (the
// yard's hurt is over by then) runs a round of attacks on Wren through the
// boss manager's attack list, stepped by the level update's late boss pass
// and drawn by the manager's render pass (game/bosses/BossAttackProbe.h).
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

constexpr int kYardBossScreenWidth = 160;
constexpr int kYardBossScreenHeight = 120;
constexpr int kYardBossDumpEvery = 1000;
// The game gives up after this long (the boot and some 1,200 frames on a
// loaded machine); no speed is measured.
#if defined(__SANITIZE_THREAD__)
constexpr auto kYardBossGiveUpAfter = std::chrono::seconds(1800);
#else
constexpr auto kYardBossGiveUpAfter = std::chrono::seconds(420);
#endif

// The rest of the line after `start`, empty when it is not logged.
std::string YardBossLine(const std::string& log, const std::string& start) {
    const size_t at = log.find(start);
    if (at == std::string::npos)
        return {};
    const size_t end = log.find('\n', at);
    return log.substr(at + start.size(), end == std::string::npos ? end : end - at - start.size());
}

}  // namespace

TEST(YardBossAttacksIsolated, ShockWavesBeamsAndAVortexHitWrenInTheYard) {
    const std::string build = qo_test::ProgramDir() + "..";
    ASSERT_EQ(access((build + "/zubo").c_str(), X_OK), 0);
    qo_test::GameRun run;
    const std::vector<std::pair<std::string, std::string>> env = {{"QO_BOSS_ATTACKS", "240"},
                                                                  {"QO_FRAME_TIME", "0.0333"}};
    ASSERT_TRUE(qo_test::StartGame(&run, build, kYardBossScreenWidth, kYardBossScreenHeight,
                                   kYardBossDumpEvery, env));
    const std::string done = "boss probe: done";
    const auto giveUp = std::chrono::steady_clock::now() + kYardBossGiveUpAfter;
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

    // Two waves at her feet a second apart: one heart, no more within 2.5 s.
    const std::string wave = YardBossLine(log, "boss probe: shock wave at her feet ");
    EXPECT_EQ(wave.rfind("started", 0), 0u) << wave;
    int effect = -1;
    const size_t effectAt = wave.find("effect ");
    ASSERT_NE(effectAt, std::string::npos) << wave;
    EXPECT_EQ(std::sscanf(wave.c_str() + effectAt, "effect %d", &effect), 1);
    EXPECT_GE(effect, 0) << "\"QuennaShockwave\" of the VFX data file";
    EXPECT_EQ(YardBossLine(log, "boss probe: shock waves took "), "1 hearts in 2.4 s") << log;
    // The beam fired at her from 4 m stops at her, not behind her.
    const std::string beam = YardBossLine(log, "boss probe: beam fired at her ");
    EXPECT_EQ(beam.rfind("stopped at her", 0), 0u) << beam;
    // The vortex lifts her, swings her round its axis and throws her out.
    const std::string vortex = YardBossLine(log, "boss probe: vortex ");
    float lifted = 0, turns = 0, out = 0;
    ASSERT_EQ(
        std::sscanf(vortex.c_str(), "caught her, lifted her %f m, orbited %f turns, threw her %f",
                    &lifted, &turns, &out),
        3)
        << vortex;
    EXPECT_GT(lifted, 0.9f);
    EXPECT_GT(turns, 0.5f);
    EXPECT_GT(out, 1.5f);
    EXPECT_NE(vortex.find("let go"), std::string::npos) << vortex;
    // Frozen, the attacks are drawn every frame and do not move.
    const std::string frozen = YardBossLine(log, "boss probe: frozen 20 frames: ");
    float before = -1, after = -2;
    int drawn = 0;
    ASSERT_EQ(std::sscanf(frozen.c_str(), "the level froze, wave radius %f -> %f, drawn %d",
                          &before, &after, &drawn),
              3)
        << frozen;
    EXPECT_GT(before, 0.0f);
    EXPECT_EQ(before, after);
    EXPECT_GE(drawn, 15);
    if (!HasFailure())
        qo_test::RemoveRun(run);
}
