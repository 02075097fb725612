// The yard opens through the configured transition (the game configuration's
// "fadetype_areachange", the eased black fade): the level's first frames
// are black, and the yard shows through within a second, brightening frame
// by frame, with no black frame after it.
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

// The level's frames looked at, one dumped per frame at a fixed frame time.
constexpr int kOpeningFrames = 45;
// The reveal takes 0.75 s: by one second (30 frames) it has ended.
constexpr int kOpenedBy = 30;
constexpr auto kOpeningGiveUp = std::chrono::seconds(240);

// The mean of the frame's red, green and blue over every pixel (0 to 255);
// -1 when the frame cannot be read.
double OpeningMeanBrightness(const std::string& path) {
    const std::string bytes = qo_test::ReadText(path);
    plat::gfx::BgraImage image;
    if (bytes.empty() ||
        plat::failed(plat::gfx::decodePng(reinterpret_cast<const uint8_t*>(bytes.data()),
                                          bytes.size(), &image)) ||
        image.pixels.empty())
        return -1.0;
    double sum = 0.0;
    for (uint32_t p : image.pixels)
        sum += double((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF)) / 3.0;
    return sum / double(image.pixels.size());
}

int OpeningLevelStartFrame(const std::string& log) {
    const size_t at = log.find("level play starts:");
    const size_t end = at == std::string::npos ? at : log.find('\n', at);
    const size_t frame = end == std::string::npos ? end : log.rfind(", frame ", end);
    return frame != std::string::npos && frame > at ? std::atoi(log.c_str() + frame + 8) : -1;
}

TEST(FirstLevelOpeningIsolated, TheYardOpensFromBlackWithinASecond) {
    const std::string build = qo_test::ProgramDir() + "..";
    ASSERT_EQ(access((build + "/zubo").c_str(), X_OK), 0) << build;
    qo_test::GameRun run;
    ASSERT_TRUE(qo_test::StartGame(&run, build, 640, 480, 1, {{"QO_FRAME_TIME", "0.0333"}}));
    const auto giveUp = std::chrono::steady_clock::now() + kOpeningGiveUp;
    int start = -1;
    bool ready = false;
    int status = 0;
    while (!ready && std::chrono::steady_clock::now() < giveUp &&
           !qo_test::GameEnded(run, &status)) {
        if (start < 0) {
            start = OpeningLevelStartFrame(qo_test::ReadText(run.log));
        } else {
            const std::map<int, double> dumped = qo_test::DumpedFrames(run.frames);
            ready = !dumped.empty() && dumped.rbegin()->first > start + kOpeningFrames;
        }
        if (!ready)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    qo_test::StopGame(run, ready ? SIGTERM : SIGKILL);
    const std::string log = qo_test::ReadText(run.log);
    ASSERT_TRUE(ready) << "no " << kOpeningFrames << " frames of the yard in time:\n" << log;

    std::map<int, double> brightness;
    for (int f = start + 1; f <= start + kOpeningFrames; ++f) {
        brightness[f] = OpeningMeanBrightness(qo_test::FramePath(run, f));
        ASSERT_GE(brightness[f], 0.0) << "frame " << f;
    }
    const double opened = brightness[start + kOpeningFrames];
    ASSERT_GT(opened, 40.0) << "the yard is drawn";
    // Black first: the level's first frame shows nothing of the yard.
    EXPECT_LT(brightness[start + 1], opened * 0.1) << log;
    // Brightening through the reveal (a little noise from the rain allowed),
    // the yard whole within a second, and no dark frame after it.
    for (int f = start + 2; f <= start + kOpenedBy; ++f)
        EXPECT_GE(brightness[f], brightness[f - 1] - 2.0) << "frame " << f;
    for (int f = start + kOpenedBy; f <= start + kOpeningFrames; ++f)
        EXPECT_GT(brightness[f], opened * 0.9) << "frame " << f;
    if (!HasFailure())
        qo_test::RemoveRun(run);
}

}  // namespace
