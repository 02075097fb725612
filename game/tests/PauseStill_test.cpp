// The paused yard as a player sees it: `zubo` in the yard with a scripted
// keyboard pauses (F2); the pause grabs the frame, and while the pause menu
// is up the screen behind its text is that still picture of the yard, not a
// black screen. Every frame is dumped; the paused frames are compared with
// the live frames before them. Runs headless from the build tree's data
// folder.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/gfx/image_codec.h"
#include "tools/testsupport/qo_game_run.h"
#include "tools/testsupport/qo_test_paths.h"

namespace {

constexpr auto kPauseStillGiveUp = std::chrono::seconds(300);
// Frames dumped after the pause is seen before the run stops.
constexpr int kPauseStillPausedFrames = 40;
// F2 (start) pauses: the pause menu, page 2.
constexpr char kPauseStillScript[] = "60 key 60 down\n62 key 60 up\n";
// A pixel counts as close within this much on each channel: the picture is
// the grabbed frame, though the view's post effects lie over it once more.
constexpr int kPauseStillClose = 24;

struct PauseStillImage {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // 0xAARRGGBB
};

bool PauseStillLoad(const std::string& path, PauseStillImage* image) {
    const std::string bytes = qo_test::ReadText(path);
    plat::gfx::BgraImage decoded;
    if (bytes.empty() ||
        plat::failed(plat::gfx::decodePng(reinterpret_cast<const uint8_t*>(bytes.data()),
                                          bytes.size(), &decoded)))
        return false;
    image->width = int(decoded.width);
    image->height = int(decoded.height);
    image->pixels = decoded.pixels;
    return image->width > 0 && image->height > 0;
}

int PauseStillChannel(uint32_t p, int shift) { return int(p >> shift & 0xFF); }

// The largest channel difference of two pixels.
int PauseStillDistance(uint32_t a, uint32_t b) {
    int most = 0;
    for (int shift : {16, 8, 0})
        most = std::max(most, std::abs(PauseStillChannel(a, shift) - PauseStillChannel(b, shift)));
    return most;
}

// The share of pixels of a that are close to those of b (0 for images of
// different sizes).
double PauseStillCloseShare(const PauseStillImage& a, const PauseStillImage& b) {
    if (a.width != b.width || a.height != b.height)
        return 0.0;
    size_t close = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i)
        close += PauseStillDistance(a.pixels[i], b.pixels[i]) <= kPauseStillClose ? 1 : 0;
    return double(close) / double(a.pixels.size());
}

// The share of pixels outside the menu's middle band (the entries' text
// fades in there) that are nearly equal in a and b: the same picture.
double PauseStillSameShare(const PauseStillImage& a, const PauseStillImage& b) {
    if (a.width != b.width || a.height != b.height)
        return 0.0;
    size_t same = 0, counted = 0;
    for (int y = 0; y < a.height; ++y) {
        if (y >= a.height * 2 / 5 && y < a.height * 3 / 5)
            continue;
        for (int x = 0; x < a.width; ++x) {
            const size_t i = size_t(y) * a.width + x;
            same += PauseStillDistance(a.pixels[i], b.pixels[i]) <= 8 ? 1 : 0;
            ++counted;
        }
    }
    return counted ? double(same) / double(counted) : 0.0;
}

// The share of nearly black pixels.
double PauseStillDarkShare(const PauseStillImage& image) {
    size_t dark = 0;
    for (uint32_t p : image.pixels)
        dark += PauseStillChannel(p, 16) + PauseStillChannel(p, 8) + PauseStillChannel(p, 0) < 30;
    return double(dark) / double(image.pixels.size());
}

// The summed channels of b over those of a.
double PauseStillBrightness(const PauseStillImage& a, const PauseStillImage& b) {
    double sa = 0.0, sb = 0.0;
    for (size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i)
        for (int shift : {16, 8, 0}) {
            sa += PauseStillChannel(a.pixels[i], shift);
            sb += PauseStillChannel(b.pixels[i], shift);
        }
    return sa > 0.0 ? sb / sa : 0.0;
}

// Pixels of the menu's middle band (the entries' text) far from the same
// pixels of the picture under it.
size_t PauseStillTextPixels(const PauseStillImage& picture, const PauseStillImage& paused) {
    size_t text = 0;
    for (int y = paused.height * 2 / 5; y < paused.height * 3 / 5; ++y)
        for (int x = paused.width * 3 / 10; x < paused.width * 7 / 10; ++x) {
            const size_t i = size_t(y) * paused.width + x;
            text += PauseStillDistance(picture.pixels[i], paused.pixels[i]) > 64 ? 1 : 0;
        }
    return text;
}

int PauseStillLastFrame(const qo_test::GameRun& run) {
    const std::map<int, double> frames = qo_test::DumpedFrames(run.frames);
    return frames.empty() ? -1 : frames.rbegin()->first;
}

TEST(PauseStillIsolated, ThePausedYardShowsItsStillPictureBehindTheMenu) {
    const std::string build = qo_test::ProgramDir() + "..";
    ASSERT_EQ(access((build + "/zubo").c_str(), X_OK), 0);
    char folder[] = "/tmp/qo-pause-still-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string scriptPath = std::string(folder) + "/keys.txt";
    ASSERT_TRUE(qo_test::WriteText(scriptPath, kPauseStillScript));
    qo_test::GameRun run;
    ASSERT_TRUE(qo_test::StartGame(&run, build, 160, 120, 1,
                                   {{"QO_INPUT_SCRIPT", scriptPath}, {"QO_FRAME_TIME", "0.0333"}},
                                   {"skipfrontend", "nosound"}));
    const auto giveUp = std::chrono::steady_clock::now() + kPauseStillGiveUp;
    int pausedAt = -1, last = -1, status = 0;
    bool ended = false;
    while (std::chrono::steady_clock::now() < giveUp) {
        if (qo_test::GameEnded(run, &status)) {
            ended = true;
            break;
        }
        last = PauseStillLastFrame(run);
        if (pausedAt < 0 &&
            qo_test::ReadText(run.log).find("game paused: menu page 2\n") != std::string::npos)
            pausedAt = last;
        if (pausedAt >= 0 && last >= pausedAt + kPauseStillPausedFrames)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    if (!ended)
        qo_test::StopGame(run, SIGTERM);
    const std::string log = qo_test::ReadText(run.log);
    ASSERT_GE(pausedAt, 0) << log;
    ASSERT_GE(last, pausedAt + kPauseStillPausedFrames) << log;

    // The last paused frame (the still under the menu's text faded in).
    const int shown = pausedAt + kPauseStillPausedFrames;
    PauseStillImage paused;
    ASSERT_TRUE(PauseStillLoad(qo_test::FramePath(run, shown), &paused));
    EXPECT_LT(PauseStillDarkShare(paused), 0.1) << "the paused screen is black";
    // The live frame it shows: the last one before the run of frames that
    // match the paused one outside the menu's band (the grab takes the frame
    // the pause turned on in).
    int source = -1;
    PauseStillImage picture;
    for (int k = shown - 1; k >= 0 && k >= pausedAt - 60; --k) {
        PauseStillImage frame;
        ASSERT_TRUE(PauseStillLoad(qo_test::FramePath(run, k), &frame)) << k;
        if (PauseStillSameShare(frame, paused) < 0.98) {
            source = k;
            picture = frame;
            break;
        }
    }
    ASSERT_GE(source, 0);
    EXPECT_GT(PauseStillCloseShare(picture, paused), 0.5)
        << "the paused screen is not the yard's picture (frame " << source << ")";
    const double brightness = PauseStillBrightness(picture, paused);
    EXPECT_GT(brightness, 0.8) << "the picture is drawn dimmed";
    EXPECT_LT(brightness, 1.25);
    EXPECT_LT(PauseStillDarkShare(picture), 0.1) << "the grabbed frame is black";
    // The menu's entries over it.
    EXPECT_GT(PauseStillTextPixels(picture, paused), size_t(paused.width * paused.height / 200));
    // Every frame from the grabbed one on shows the picture: none goes black
    // in between.
    EXPECT_LT(shown - source, kPauseStillPausedFrames + 10) << "the picture came late";
    int black = 0, firstBlack = -1;
    for (int k = source; k <= shown; ++k) {
        PauseStillImage frame;
        ASSERT_TRUE(PauseStillLoad(qo_test::FramePath(run, k), &frame)) << k;
        if (PauseStillDarkShare(frame) >= 0.1 && black++ == 0)
            firstBlack = k;
    }
    EXPECT_EQ(black, 0) << "black from frame " << firstBlack << " (the picture from " << source
                        << ")";
    EXPECT_EQ(log.find("Sanitizer"), std::string::npos) << log;
    EXPECT_EQ(log.find("runtime error"), std::string::npos) << log;
    qo_test::RemoveRun(run);
    unlink(scriptPath.c_str());
    rmdir(folder);
}

}  // namespace
