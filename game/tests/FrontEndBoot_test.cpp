// The front end as the game boots with `noskipfrontend`: after the legal
// screen the front-end level loads with the front end's GUI file, the
// wizard enters it with the camera at view 0 and the start screen shows
// "Press START" over the box wall's background page. `zubo` of this build
// tree runs headless from the tree's data folder, one frame dumped per
// frame at a fixed frame time, and is stopped with SIGTERM.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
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

// The light grey to white pixels (red, green and blue above 100 and within
// 12 of each other) of the frame's band from 60% to 90% of its height, where
// the start screen's text stands; -1 when the frame cannot be read.
int FrontEndBootTextPixels(const std::string& path) {
    const std::string bytes = qo_test::ReadText(path);
    plat::gfx::BgraImage image;
    if (bytes.empty() ||
        plat::failed(plat::gfx::decodePng(reinterpret_cast<const uint8_t*>(bytes.data()),
                                          bytes.size(), &image)) ||
        image.pixels.empty() || image.width == 0)
        return -1;
    int count = 0;
    for (uint32_t y = image.height * 6 / 10; y < image.height * 9 / 10; ++y)
        for (uint32_t x = 0; x < image.width; ++x) {
            const uint32_t p = image.pixels[size_t(y) * image.width + x];
            const int r = int(p >> 16 & 0xFF), g = int(p >> 8 & 0xFF), b = int(p & 0xFF);
            // Light and nearly grey: the text, warmed a little by the
            // level's light, not the boxes' browns or the dark floor.
            count += r > 100 && g > 100 && b > 100 && std::max({r, g, b}) - std::min({r, g, b}) < 50
                         ? 1
                         : 0;
        }
    return count;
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
    // page and the start screen over it, with the camera at view 0 of the
    // level's camera spline.
    const size_t legal = log.find("GUI page Legal finished at frame 120\n");
    const size_t file = log.find("GUI file loaded: gui\\frontend.gix, pages 8\n");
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
    // The camera's views come from the level's own spline.
    EXPECT_NE(log.find("front end camera: CamSpline, 14 views\n"), std::string::npos) << log;
    // Nothing else takes the menu layer while the start screen waits.
    EXPECT_EQ(log.find("GUI layer 3 shows", startScreen + 1), std::string::npos) << log;

    // Faded in, the frame shows the light "Press START" below the middle.
    const int text = FrontEndBootTextPixels(qo_test::FramePath(run, start + kFrontEndBootLookAt));
    EXPECT_GT(text, 100) << "no text below the middle in " << run.frames;

    EXPECT_EQ(log.find("Sanitizer"), std::string::npos) << log;
    EXPECT_EQ(log.find("runtime error"), std::string::npos) << log;
    if (!HasFailure())
        qo_test::RemoveRun(run);
}

}  // namespace
