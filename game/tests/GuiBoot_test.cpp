// The GUI as the game boots: `zubo` of this build tree runs headless from
// the tree's data folder until the yard's play starts, and is then stopped
// with SIGTERM. Its log names each GUI file read with its page count, each
// page a play engine layer shows and each page that finishes; the legal
// screen waits for its page's clip, which the game thing hears of.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "tools/testsupport/qo_game_run.h"
#include "tools/testsupport/qo_test_paths.h"

namespace {

// A guard against a game that never gets there (the boot on two slow
// cores); no speed is measured.
constexpr auto kGuiBootGiveUpAfter = std::chrono::seconds(180);

}  // namespace

TEST(GuiBootIsolated, TheBootShowsTheBootPageBesideTheEnginesOwnPages) {
    const std::string build = qo_test::ProgramDir() + "..";
    ASSERT_EQ(access((build + "/zubo").c_str(), X_OK), 0) << build;
    ASSERT_EQ(access((build + "/data/gui/boot.gix").c_str(), R_OK), 0)
        << "the data set holds no boot pages";
    qo_test::GameRun run;
    ASSERT_TRUE(qo_test::StartGame(&run, build, 320, 240, 1000, {}));

    const std::string framework =
        "GUI file loaded: framework-data\\GUI\\GameFramework.gix, pages 6";
    std::string log;
    int status = 0;
    bool ended = false;
    const auto giveUp = std::chrono::steady_clock::now() + kGuiBootGiveUpAfter;
    while (std::chrono::steady_clock::now() < giveUp) {
        if ((ended = qo_test::GameEnded(run, &status)))
            break;
        log = qo_test::ReadText(run.log);
        if (log.find("level play starts:") != std::string::npos)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (!ended)
        status = qo_test::StopGame(run, SIGTERM);
    log = qo_test::ReadText(run.log);
    ASSERT_FALSE(ended) << "the game ended on its own:\n" << log;

    // The engine's own pages from the start, then the boot file and its
    // first page on layer 0, then the framework's file.
    const size_t system = log.find("GUI layer 16 shows SystemPage\n");
    const size_t fade = log.find("GUI layer 17 shows FadePage\n");
    const size_t bootFile = log.find("GUI file loaded: gui\\boot.gix, pages 1\n");
    const size_t bootPage = log.find("GUI layer 0 shows Boot\n");
    const size_t frameworkFile = log.find(framework + "\n");
    EXPECT_NE(system, std::string::npos) << log;
    EXPECT_NE(fade, std::string::npos) << log;
    EXPECT_NE(bootFile, std::string::npos) << log;
    EXPECT_NE(bootPage, std::string::npos) << log;
    EXPECT_NE(frameworkFile, std::string::npos) << log;
    EXPECT_LT(fade, bootFile) << log;
    EXPECT_LT(bootFile, bootPage) << log;
    EXPECT_LT(bootPage, frameworkFile) << log;
    // The legal page follows on layer 0 and plays its 120 frames; the game
    // thing hears its clip finish, the legal screen goes on and the yard
    // loads.
    const size_t legalFile = log.find("GUI file loaded: gui\\legal.gix, pages 1\n");
    const size_t legalPage = log.find("GUI layer 0 shows Legal\n");
    const size_t legalEnd = log.find("GUI page Legal finished at frame 120\n");
    const size_t heard = log.find("game thing: the GUI clip Legal finished\n");
    const size_t waited = log.find("legal screen: the legal page played ");
    const size_t yard = log.find("level play starts:");
    EXPECT_LT(legalFile, legalPage) << log;
    EXPECT_LT(legalPage, legalEnd) << log;
    EXPECT_LT(legalEnd, heard) << log;
    EXPECT_LT(heard, waited) << log;
    EXPECT_LT(waited, yard) << log;
    if (waited != std::string::npos) {
        // A tick moves a clip at most 4 of its frames: 120 frames take at
        // least 30 game frames, however short the frames are.
        const int frames = std::atoi(log.c_str() + waited + 36);
        EXPECT_GE(frames, 30) << log;
    }
    size_t other = log.find("GUI layer 0 shows", bootPage + 1);
    EXPECT_EQ(other, legalPage) << log;
    EXPECT_EQ(log.find("GUI layer 0 shows", legalPage + 1), std::string::npos)
        << "nothing else took layer 0:\n"
        << log;

    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status << "\n"
                                                               << log;
    EXPECT_EQ(log.find("Sanitizer"), std::string::npos) << log;
    EXPECT_EQ(log.find("runtime error"), std::string::npos) << log;
    if (!HasFailure())
        qo_test::RemoveRun(run);
}
