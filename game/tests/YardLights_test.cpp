// The yard's dynamic lights in the running game: `zubo` of this build tree
// runs headless from the tree's data folder into the yard, plays it for a
// while and is stopped with SIGTERM. The yard's lighting layer
// (tools/content/data/yardlights.txt) holds a deferred light at the lamp;
// the frame records (deferred lights record) show the renderer's first
// deferred-light list as the camera writes its record each frame.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "tools/testsupport/qo_game_run.h"
#include "tools/testsupport/qo_test_paths.h"

namespace {

// A guard against a game that never gets there (the boot on two slow
// cores); no speed is measured.
constexpr auto kYardLightsGiveUpAfter = std::chrono::seconds(240);
// The level's frames the run waits for.
constexpr size_t kYardLightsRecords = 90;

// The deferred-lights records after the level's start, in order.
std::vector<std::string> YardLightsRecords(const std::string& log) {
    std::vector<std::string> records;
    const size_t start = log.find("level play starts:");
    if (start == std::string::npos)
        return records;
    const std::string line = "deferred lights record: ";
    for (size_t at = log.find(line, start); at != std::string::npos; at = log.find(line, at + 1)) {
        const size_t end = log.find('\n', at);
        if (end == std::string::npos)
            break;
        records.push_back(log.substr(at + line.size(), end - at - line.size()));
    }
    return records;
}

}  // namespace

TEST(YardLightsIsolated, TheLampsLightIsInTheDeferredListEveryFrame) {
    const std::string build = qo_test::ProgramDir() + "..";
    ASSERT_EQ(access((build + "/zubo").c_str(), X_OK), 0) << build;
    qo_test::GameRun run;
    ASSERT_TRUE(qo_test::StartGame(&run, build, 320, 240, 30,
                                   {{"QO_FRAME_TIME", "0.0333"}, {"LANG", "en_GB.UTF-8"}}));
    std::string log;
    int status = 0;
    bool ended = false;
    const auto giveUp = std::chrono::steady_clock::now() + kYardLightsGiveUpAfter;
    while (std::chrono::steady_clock::now() < giveUp) {
        if ((ended = qo_test::GameEnded(run, &status)))
            break;
        log = qo_test::ReadText(run.log);
        if (YardLightsRecords(log).size() >= kYardLightsRecords)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (!ended)
        status = qo_test::StopGame(run, SIGTERM);
    log = qo_test::ReadText(run.log);
    ASSERT_FALSE(ended) << "the game ended on its own:\n" << log;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status << "\n"
                                                               << log;
    EXPECT_EQ(log.find("Sanitizer"), std::string::npos) << log;
    const std::vector<std::string> records = YardLightsRecords(log);
    ASSERT_GE(records.size(), kYardLightsRecords) << log;
    // The level's first frames may come before the lights' first hand-over;
    // from then on every frame's list holds the lamp's light, in its place.
    const std::string lamp = "1, yard_lamp at 10.00 3.00 8.00";
    size_t first = 0;
    while (first < records.size() && records[first] != lamp)
        ++first;
    ASSERT_LT(first, 3u) << log;
    for (size_t i = 0; i < first; ++i)
        EXPECT_EQ(records[i], "0") << i;
    for (size_t i = first; i < records.size(); ++i)
        EXPECT_EQ(records[i], lamp) << "frame record " << i;
    if (!HasFailure())
        qo_test::RemoveRun(run);
}
