// The title menu's new game as a player meets it in the running game: the
// menu test driver (QO_MENU_PAGES) opens the title menu (page 1) in the
// yard, and the keyboard's accept (the left mouse button) takes its first
// row once the menu has faded in. The new-game page closes at once, the
// next update starts the story, and the game loads the new-game level, the
// title level: it starts once, and the yard's pages are gone. Runs
// headless from the build tree's data folder.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "tools/testsupport/qo_game_run.h"
#include "tools/testsupport/qo_test_paths.h"

namespace {

constexpr auto kTitleNewGameGiveUp = std::chrono::seconds(300);
// The menu takes input from the fourth second of the level clock.
constexpr char kTitleNewGameScript[] = "150 mouse 0 down\n152 mouse 0 up\n";
constexpr char kTitleNewGameStarts[] = "level play starts: levels\\frontend\\Titles: ";

size_t TitleNewGameCount(const std::string& log, const std::string& line) {
    size_t n = 0;
    for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1))
        ++n;
    return n;
}

TEST(TitleNewGameIsolated, TheTitleMenusNewGameLoadsTheNewGameLevelOnce) {
    const std::string build = qo_test::ProgramDir() + "..";
    ASSERT_EQ(access((build + "/zubo").c_str(), X_OK), 0);
    char folder[] = "/tmp/qo-title-new-game-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string scriptPath = std::string(folder) + "/keys.txt";
    ASSERT_TRUE(qo_test::WriteText(scriptPath, kTitleNewGameScript));
    qo_test::GameRun run;
    ASSERT_TRUE(qo_test::StartGame(&run, build, 160, 120, 1000,
                                   {{"QO_INPUT_SCRIPT", scriptPath},
                                    {"QO_FRAME_TIME", "0.0333"},
                                    {"QO_MENU_PAGES", "10:1"},
                                    {"QO_MENU_TRACE", "1"}},
                                   {"skipfrontend", "nosound"}));
    // Done: the title level plays and the menu stack has emptied.
    const auto done = [](const std::string& log) {
        const size_t starts = log.find(kTitleNewGameStarts);
        return starts != std::string::npos &&
               log.find("menu probe: page -1 on top", starts) != std::string::npos;
    };
    const auto giveUp = std::chrono::steady_clock::now() + kTitleNewGameGiveUp;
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
    // A few more frames: a second load would follow at once.
    if (seen)
        std::this_thread::sleep_for(std::chrono::seconds(3));
    if (!ended)
        qo_test::StopGame(run, seen ? SIGTERM : SIGKILL);
    const std::string log = qo_test::ReadText(run.log);
    ASSERT_TRUE(seen) << log;
    const size_t yard = log.find("level play starts: levels\\yard\\Yard: ");
    const size_t menu = log.find("menu probe: page 1 drew 4 entries\n");
    const size_t titles = log.find(kTitleNewGameStarts);
    EXPECT_LT(yard, menu) << log;
    EXPECT_LT(menu, titles) << log;
    EXPECT_EQ(TitleNewGameCount(log, kTitleNewGameStarts), 1u) << log;
    EXPECT_EQ(TitleNewGameCount(log, "level play starts: "), 2u) << log;
    EXPECT_EQ(log.find("Sanitizer"), std::string::npos) << log;
    EXPECT_EQ(log.find("runtime error"), std::string::npos) << log;
    if (!HasFailure()) {
        qo_test::RemoveRun(run);
        unlink(scriptPath.c_str());
        rmdir(folder);
    }
}

}  // namespace
