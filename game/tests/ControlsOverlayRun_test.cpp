// The controller set-up overlay in the running game: opened in the yard by
// its test driver (QO_CONTROLS_OPEN, game/flow/ControlsProbe.h), it fades in
// over one second of level frames while the game's overlay pass draws it.
// `zubo` of this build tree runs headless at a fixed frame time and is
// stopped with SIGTERM.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "tools/testsupport/qo_game_run.h"
#include "tools/testsupport/qo_test_paths.h"

namespace {

constexpr auto kControlsOverlayRunGiveUp = std::chrono::seconds(300);

// The level frame of the probe's line for `what`, -1 when it is not there.
int ControlsOverlayRunLevelFrame(const std::string& log, const std::string& what) {
    const std::string line = "controls probe: overlay " + what + " at level frame ";
    const size_t at = log.find(line);
    return at == std::string::npos ? -1 : std::atoi(log.c_str() + at + line.size());
}

TEST(ControlsOverlayRunIsolated, TheOverlayOpensInTheYardAndFadesInOverOneSecond) {
    const std::string build = qo_test::ProgramDir() + "..";
    ASSERT_EQ(access((build + "/zubo").c_str(), X_OK), 0) << build;
    qo_test::GameRun run;
    ASSERT_TRUE(qo_test::StartGame(&run, build, 160, 120, 1000,
                                   {{"QO_CONTROLS_OPEN", "10"}, {"QO_FRAME_TIME", "0.0333"}}));
    const auto giveUp = std::chrono::steady_clock::now() + kControlsOverlayRunGiveUp;
    bool shown = false;
    int status = 0;
    while (!shown && std::chrono::steady_clock::now() < giveUp &&
           !qo_test::GameEnded(run, &status)) {
        shown = ControlsOverlayRunLevelFrame(qo_test::ReadText(run.log), "shown") >= 0;
        if (!shown)
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    status = qo_test::StopGame(run, shown ? SIGTERM : SIGKILL);
    const std::string log = qo_test::ReadText(run.log);
    ASSERT_TRUE(shown) << "the overlay was not shown in time:\n" << log;
    EXPECT_EQ(ControlsOverlayRunLevelFrame(log, "opened"), 10) << log;
    // 1 per second at 1/30 s a frame.
    const int frames = ControlsOverlayRunLevelFrame(log, "shown") - 10;
    EXPECT_GE(frames, 29) << log;
    EXPECT_LE(frames, 31) << log;
    EXPECT_EQ(log.find("Sanitizer"), std::string::npos) << log;
    EXPECT_EQ(log.find("runtime error"), std::string::npos) << log;
    if (!HasFailure())
        qo_test::RemoveRun(run);
}

}  // namespace
