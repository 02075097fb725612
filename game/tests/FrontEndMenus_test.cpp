// The front end's first menus and the pause as a player meets them in the
// running game: `zubo noskipfrontend` with a scripted keyboard takes F2 on
// the start screen to the main menu, goes down to "Options" and into the
// options page, then down to "Controls", which opens the controller set-up
// overlay; in the yard the start key (F2) pauses the game behind the pause
// menu page 2. Runs headless from the build tree's data folder.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tools/testsupport/qo_game_run.h"
#include "tools/testsupport/qo_test_paths.h"

namespace {

constexpr auto kFrontEndMenusGiveUp = std::chrono::seconds(300);

// Key codes: F2 (start), the down arrow and Enter (select).
constexpr char kFrontEndMenusScript[] =
    "300 key 60 down\n302 key 60 up\n"    // start on the start screen
    "340 key 208 down\n342 key 208 up\n"  // load game
    "350 key 208 down\n352 key 208 up\n"  // options
    "370 key 28 down\n372 key 28 up\n"    // into the options page
    "400 key 208 down\n402 key 208 up\n"  // brightness
    "410 key 208 down\n412 key 208 up\n"  // music
    "420 key 208 down\n422 key 208 up\n"  // controls
    "440 key 28 down\n442 key 28 up\n";   // the overlay opens
constexpr char kFrontEndMenusPauseScript[] = "60 key 60 down\n62 key 60 up\n";

// Runs the game with the script until the log holds `awaited`; the log.
bool FrontEndMenusPlay(const std::string& script, const std::vector<std::string>& words,
                       const std::string& awaited, std::string* log) {
    const std::string build = qo_test::ProgramDir() + "..";
    if (access((build + "/zubo").c_str(), X_OK) != 0)
        return false;
    qo_test::GameRun run;
    char folder[] = "/tmp/qo-fe-menus-XXXXXX";
    if (!mkdtemp(folder))
        return false;
    const std::string scriptPath = std::string(folder) + "/keys.txt";
    if (!qo_test::WriteText(scriptPath, script))
        return false;
    if (!qo_test::StartGame(&run, build, 160, 120, 1000,
                            {{"QO_INPUT_SCRIPT", scriptPath}, {"QO_FRAME_TIME", "0.0333"}}, words))
        return false;
    const auto giveUp = std::chrono::steady_clock::now() + kFrontEndMenusGiveUp;
    bool seen = false, ended = false;
    int status = 0;
    while (std::chrono::steady_clock::now() < giveUp) {
        if (qo_test::GameEnded(run, &status)) {
            ended = true;
            break;
        }
        if (qo_test::ReadText(run.log).find(awaited) != std::string::npos) {
            seen = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (!ended)
        qo_test::StopGame(run, seen ? SIGTERM : SIGKILL);
    *log = qo_test::ReadText(run.log);
    if (seen) {
        qo_test::RemoveRun(run);
        unlink(scriptPath.c_str());
        rmdir(folder);
    }
    return seen;
}

TEST(FrontEndMenusIsolated, StartLeadsToTheMainMenuAndOptionsOpenTheControllerSetUp) {
    std::string log;
    ASSERT_TRUE(FrontEndMenusPlay(kFrontEndMenusScript, {"noskipfrontend", "nosound"},
                                  "options: the controller set-up opens\n", &log))
        << log;
    const size_t start = log.find("GUI layer 3 shows StartScreen\n");
    const size_t menu = log.find("GUI layer 3 shows MainMenuScreen\n");
    const size_t options = log.find("GUI layer 3 shows MenuOptions\n");
    const size_t overlay = log.find("options: the controller set-up opens\n");
    EXPECT_LT(start, menu) << log;
    EXPECT_LT(menu, options) << log;
    EXPECT_LT(options, overlay) << log;
    EXPECT_EQ(log.find("Sanitizer"), std::string::npos) << log;
    EXPECT_EQ(log.find("runtime error"), std::string::npos) << log;
}

TEST(FrontEndMenusIsolated, TheStartKeyInTheYardOpensThePauseMenuPage) {
    std::string log;
    ASSERT_TRUE(FrontEndMenusPlay(kFrontEndMenusPauseScript, {"skipfrontend", "nosound"},
                                  "game paused: menu page", &log))
        << log;
    EXPECT_NE(log.find("game paused: menu page 2\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("Sanitizer"), std::string::npos) << log;
    EXPECT_EQ(log.find("runtime error"), std::string::npos) << log;
}

}  // namespace
