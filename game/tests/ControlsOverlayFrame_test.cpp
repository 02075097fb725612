// The controller set-up overlay in a dumped frame of the running game:
// `zubo noskipfrontend` with a scripted keyboard goes from the start screen
// to the options menu and opens the overlay on "Controls" (frame 440). The
// frame dumped before that shows the options menu; one dumped after the
// overlay has faded in shows its title and the first player's header, which the
// menu frame does not have there. Runs headless from the build tree's data
// folder.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/gfx/image_codec.h"
#include "tools/testsupport/qo_game_run.h"
#include "tools/testsupport/qo_test_paths.h"

namespace {

constexpr auto kControlsOverlayFrameGiveUp = std::chrono::seconds(300);
// F2 on the start screen, down twice to "Options", Enter, down three times to
// "Controls", Enter.
constexpr char kControlsOverlayFrameScript[] =
    "300 key 60 down\n302 key 60 up\n"
    "340 key 208 down\n342 key 208 up\n"
    "350 key 208 down\n352 key 208 up\n"
    "370 key 28 down\n372 key 28 up\n"
    "400 key 208 down\n402 key 208 up\n"
    "410 key 208 down\n412 key 208 up\n"
    "420 key 208 down\n422 key 208 up\n"
    "440 key 28 down\n442 key 28 up\n";
constexpr int kControlsOverlayFrameEvery = 10;
constexpr int kControlsOverlayFrameMenu = 431;     // the options menu, before the Enter at 440
constexpr int kControlsOverlayFrameOverlay = 501;  // after the one-second fade-in
// A pixel differs when one channel moves by at least this much.
constexpr int kControlsOverlayFrameStep = 40;

bool ControlsOverlayFrameLoad(const std::string& path, plat::gfx::BgraImage* image) {
    const std::string bytes = qo_test::ReadText(path);
    return !bytes.empty() &&
           !plat::failed(plat::gfx::decodePng(reinterpret_cast<const uint8_t*>(bytes.data()),
                                              bytes.size(), image));
}

// The share of pixels in the box (fractions of the frame) that differ.
double ControlsOverlayFrameDiffering(const plat::gfx::BgraImage& a, const plat::gfx::BgraImage& b,
                                     double x0, double y0, double x1, double y1) {
    const int w = int(a.width), h = int(a.height);
    const int left = int(x0 * w), right = int(x1 * w), top = int(y0 * h), bottom = int(y1 * h);
    int differing = 0, all = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x, ++all) {
            const uint32_t p = a.pixels[size_t(y) * size_t(w) + size_t(x)];
            const uint32_t q = b.pixels[size_t(y) * size_t(w) + size_t(x)];
            int most = 0;
            for (int shift : {0, 8, 16})
                most = std::max(most, std::abs(int(p >> shift & 0xFF) - int(q >> shift & 0xFF)));
            differing += most >= kControlsOverlayFrameStep;
        }
    return all > 0 ? double(differing) / double(all) : 0.0;
}

TEST(ControlsOverlayFrameIsolated, ADumpedFrameShowsTheOverlaysTitleAndFirstHeaderOverTheMenu) {
    const std::string build = qo_test::ProgramDir() + "..";
    ASSERT_EQ(access((build + "/zubo").c_str(), X_OK), 0) << build;
    char folder[] = "/tmp/qo-controls-frame-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string script = std::string(folder) + "/keys.txt";
    ASSERT_TRUE(qo_test::WriteText(script, kControlsOverlayFrameScript));
    qo_test::GameRun run;
    ASSERT_TRUE(qo_test::StartGame(&run, build, 160, 120, kControlsOverlayFrameEvery,
                                   {{"QO_INPUT_SCRIPT", script}, {"QO_FRAME_TIME", "0.0333"}},
                                   {"noskipfrontend", "nosound"}));
    // The overlay's frame is whole once the next one is being written.
    const int after = kControlsOverlayFrameOverlay + kControlsOverlayFrameEvery;
    const auto giveUp = std::chrono::steady_clock::now() + kControlsOverlayFrameGiveUp;
    bool dumped = false;
    int status = 0;
    while (!dumped && std::chrono::steady_clock::now() < giveUp &&
           !qo_test::GameEnded(run, &status)) {
        const auto frames = qo_test::DumpedFrames(run.frames);
        dumped = !frames.empty() && frames.rbegin()->first >= after;
        if (!dumped)
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    qo_test::StopGame(run, dumped ? SIGTERM : SIGKILL);
    const std::string log = qo_test::ReadText(run.log);
    ASSERT_TRUE(dumped) << "frame " << after << " was not dumped in time:\n" << log;
    ASSERT_NE(log.find("GUI layer 3 shows MenuOptions\n"), std::string::npos) << log;
    ASSERT_NE(log.find("options: the controller set-up opens\n"), std::string::npos) << log;

    plat::gfx::BgraImage menu, overlay;
    ASSERT_TRUE(
        ControlsOverlayFrameLoad(qo_test::FramePath(run, kControlsOverlayFrameMenu), &menu));
    ASSERT_TRUE(
        ControlsOverlayFrameLoad(qo_test::FramePath(run, kControlsOverlayFrameOverlay), &overlay));
    ASSERT_EQ(menu.width, overlay.width);
    ASSERT_EQ(menu.height, overlay.height);
    // The title at the top centre and the first player's header at the upper
    // left, where the menu frame shows only the sky.
    struct Area {
        const char* what;
        double x0, y0, x1, y1;
    };
    for (const Area& a :
         {Area{"title", 0.35, 0.0, 0.65, 0.08}, Area{"player 1 header", 0.05, 0.15, 0.3, 0.25}})
        EXPECT_GT(ControlsOverlayFrameDiffering(menu, overlay, a.x0, a.y0, a.x1, a.y1), 0.02)
            << a.what;
    // Beside the title nothing is drawn: the two frames agree there.
    EXPECT_LT(ControlsOverlayFrameDiffering(menu, overlay, 0.0, 0.0, 0.25, 0.08), 0.002);
    EXPECT_EQ(log.find("Sanitizer"), std::string::npos) << log;
    EXPECT_EQ(log.find("runtime error"), std::string::npos) << log;
    if (!HasFailure()) {
        qo_test::RemoveRun(run);
        unlink(script.c_str());
        rmdir(folder);
    }
}

}  // namespace
