// The pause menu's way out as a player meets it in the running game:
// `zubo` in the yard with a scripted keyboard pauses (F2), goes down to the
// pause menu's last entry (leave) and takes it, which opens the quit-level
// question (page 7, "yes" and "no" without a return target); back backs
// out of it to the pause menu, and its first entry resumes. The pages on
// top are followed through the menu probe's trace (QO_MENU_TRACE). The
// start-up settings' line shows the store set up. Runs headless from the
// build tree's data folder.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tools/testsupport/qo_game_run.h"
#include "tools/testsupport/qo_test_paths.h"

namespace {

constexpr auto kPauseQuitGiveUp = std::chrono::seconds(300);

// Key codes: F2 (start), the down and up arrows; the keyboard's accept and
// back are the left and right mouse buttons.
constexpr char kPauseQuitScript[] =
    "60 key 60 down\n62 key 60 up\n"      // pause: page 2
    "70 key 208 down\n72 key 208 up\n"    // options
    "76 key 208 down\n78 key 208 up\n"    // change character
    "82 key 208 down\n84 key 208 up\n"    // leave
    "90 mouse 0 down\n92 mouse 0 up\n"    // the quit question
    "104 mouse 1 down\n106 mouse 1 up\n"  // backed out of it
    "114 key 200 down\n116 key 200 up\n"  // up to resume
    "120 key 200 down\n122 key 200 up\n"
    "126 key 200 down\n128 key 200 up\n"
    "134 mouse 0 down\n136 mouse 0 up\n";  // resumed

// The trace line of a page coming on top.
std::string PauseQuitOnTop(int page) {
    return "menu probe: page " + std::to_string(page) + " on top at level frame ";
}

TEST(PauseQuitIsolated, LeaveOpensTheQuitQuestionAndBackingOutReturnsToThePauseMenu) {
    const std::string build = qo_test::ProgramDir() + "..";
    ASSERT_EQ(access((build + "/zubo").c_str(), X_OK), 0);
    char folder[] = "/tmp/qo-pause-quit-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string scriptPath = std::string(folder) + "/keys.txt";
    ASSERT_TRUE(qo_test::WriteText(scriptPath, kPauseQuitScript));
    qo_test::GameRun run;
    ASSERT_TRUE(qo_test::StartGame(
        &run, build, 160, 120, 1000,
        {{"QO_INPUT_SCRIPT", scriptPath}, {"QO_FRAME_TIME", "0.0333"}, {"QO_MENU_TRACE", "1"}},
        {"skipfrontend", "nosound"}));
    // Resumed: the stack is empty again after the quit page was on top.
    const auto done = [](const std::string& log) {
        const size_t quit = log.find(PauseQuitOnTop(7));
        return quit != std::string::npos && log.find(PauseQuitOnTop(-1), quit) != std::string::npos;
    };
    const auto giveUp = std::chrono::steady_clock::now() + kPauseQuitGiveUp;
    bool seen = false, ended = false;
    int status = 0;
    while (std::chrono::steady_clock::now() < giveUp) {
        if (qo_test::GameEnded(run, &status)) {
            ended = true;
            break;
        }
        if (done(qo_test::ReadText(run.log))) {
            seen = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    if (!ended)
        qo_test::StopGame(run, seen ? SIGTERM : SIGKILL);
    const std::string log = qo_test::ReadText(run.log);
    ASSERT_TRUE(seen) << log;
    EXPECT_NE(log.find("start-up settings: 4 engine handles, save store set up, character "
                       "tests set\n"),
              std::string::npos)
        << log;
    const size_t pause = log.find(PauseQuitOnTop(2));
    const size_t pauseEntries = log.find("menu probe: page 2 drew 4 entries\n");
    const size_t quit = log.find(PauseQuitOnTop(7));
    const size_t quitEntries = log.find("menu probe: page 7 drew 2 entries\n");
    const size_t back = log.find(PauseQuitOnTop(2), quit);
    const size_t resumed = log.find(PauseQuitOnTop(-1), quit);
    EXPECT_LT(pause, pauseEntries) << log;
    EXPECT_LT(pauseEntries, quit) << "one player: resume, options, change, leave\n" << log;
    EXPECT_LT(quit, quitEntries) << log;
    EXPECT_LT(quitEntries, back) << log;
    EXPECT_LT(back, resumed) << log;
    EXPECT_EQ(log.find("Sanitizer"), std::string::npos) << log;
    EXPECT_EQ(log.find("runtime error"), std::string::npos) << log;
    qo_test::RemoveRun(run);
    unlink(scriptPath.c_str());
    rmdir(folder);
}

}  // namespace
