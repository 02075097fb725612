// The front end as the game boots with `noskipfrontend`: after the legal
// screen the front-end level loads with the front end's GUI file, the
// wizard enters it with the camera at view 0 and the start screen shows
// "Press START" over the box wall's background page. `zubo` of this build
// tree runs headless from the tree's data folder, one frame dumped per
// frame at a fixed frame time, and is stopped with SIGTERM.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>

#include "platform/gfx/image_codec.h"
#include "tools/testsupport/qo_game_run.h"
#include "tools/testsupport/qo_test_paths.h"

namespace {

constexpr auto kFrontEndBootGiveUp = std::chrono::seconds(240);
// The frames after the level start looked at: the fade-in from black takes
// 1.5 s (45 frames at 1/30 s).
constexpr int kFrontEndBootLookAt = 60;

// The frame number of the log's "level play starts:" line; -1 before it.
int FrontEndBootStartFrame(const std::string& log) {
    const size_t at = log.find("level play starts: levels\\frontend\\Titles");
    const size_t end = at == std::string::npos ? at : log.find('\n', at);
    const size_t frame = end == std::string::npos ? end : log.rfind(", frame ", end);
    return frame != std::string::npos && frame > at ? std::atoi(log.c_str() + frame + 8) : -1;
}

// The pixels of the frame whose red, green and blue are all above 100, in
// the upper and the lower half; false when the frame cannot be read.
bool FrontEndBootBright(const std::string& path, int* upper, int* lower) {
    const std::string bytes = qo_test::ReadText(path);
    plat::gfx::BgraImage image;
    if (bytes.empty() ||
        plat::failed(plat::gfx::decodePng(reinterpret_cast<const uint8_t*>(bytes.data()),
                                          bytes.size(), &image)) ||
        image.pixels.empty() || image.width == 0)
        return false;
    *upper = *lower = 0;
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        const uint32_t p = image.pixels[i];
        if ((p >> 16 & 0xFF) > 100 && (p >> 8 & 0xFF) > 100 && (p & 0xFF) > 100)
            ++*(i / image.width < image.height / 2 ? upper : lower);
    }
    return true;
}

TEST(FrontEndBootIsolated, TheFrontEndLevelShowsTheStartScreenAtTheFirstView) {
    const std::string build = qo_test::ProgramDir() + "..";
    ASSERT_EQ(access((build + "/zubo").c_str(), X_OK), 0) << build;
    ASSERT_EQ(access((build + "/data/gui/frontend.gix").c_str(), R_OK), 0)
        << "the data set holds no front-end pages";
    qo_test::GameRun run;
    ASSERT_TRUE(qo_test::StartGame(&run, build, 320, 240, 1, {{"QO_FRAME_TIME", "0.0333"}},
                                   {"noskipfrontend", "nosound"}));
    const auto giveUp = std::chrono::steady_clock::now() + kFrontEndBootGiveUp;
    int start = -1;
    bool ready = false;
    int status = 0;
    while (!ready && std::chrono::steady_clock::now() < giveUp &&
           !qo_test::GameEnded(run, &status)) {
        if (start < 0) {
            start = FrontEndBootStartFrame(qo_test::ReadText(run.log));
        } else {
            const std::map<int, double> dumped = qo_test::DumpedFrames(run.frames);
            ready = !dumped.empty() && dumped.rbegin()->first > start + kFrontEndBootLookAt;
        }
        if (!ready)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    status = qo_test::StopGame(run, ready ? SIGTERM : SIGKILL);
    const std::string log = qo_test::ReadText(run.log);
    ASSERT_TRUE(ready) << "the front-end level did not start in time:\n" << log;

    // The legal screen first, then the front end's file, its background
    // page and the start screen over it, with the camera at view 0.
    const size_t legal = log.find("GUI page Legal finished at frame 120\n");
    const size_t file = log.find("GUI file loaded: gui\\frontend.gix, pages 5\n");
    const size_t background = log.find("GUI layer 2 shows NewBackgroundPage\n");
    const size_t startScreen = log.find("GUI layer 3 shows StartScreen\n");
    const size_t entered = log.find("front end enters: StartScreen, view 0,");
    const size_t plays = log.find("level play starts: levels\\frontend\\Titles");
    EXPECT_NE(legal, std::string::npos) << log;
    EXPECT_LT(legal, file) << log;
    EXPECT_LT(file, background) << log;
    EXPECT_LT(background, startScreen) << log;
    EXPECT_LT(startScreen, entered) << log;
    EXPECT_LT(entered, plays) << log;
    // Nothing else takes the menu layer while the start screen waits.
    EXPECT_EQ(log.find("GUI layer 3 shows", startScreen + 1), std::string::npos) << log;

    // Faded in, the frame shows the white "Press START" below the middle and
    // nothing bright above it.
    int upper = 0, lower = 0;
    ASSERT_TRUE(
        FrontEndBootBright(qo_test::FramePath(run, start + kFrontEndBootLookAt), &upper, &lower))
        << run.frames;
    EXPECT_GT(lower, 100) << "no text below the middle";
    EXPECT_EQ(upper, 0);

    EXPECT_EQ(log.find("Sanitizer"), std::string::npos) << log;
    EXPECT_EQ(log.find("runtime error"), std::string::npos) << log;
    if (!HasFailure())
        qo_test::RemoveRun(run);
}

}  // namespace
