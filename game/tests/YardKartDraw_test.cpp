// The kart drawn in the running game: the program `zubo` of this build tree
// plays the yard with the scripted pad of fixtures/yardkart_keys.txt, in
// which Wren leaps onto the yard's kart and drives it on and round. Once a
// second the vehicle draw logs what it drew of the kart (its wheels, axles
// and shocks), how far its first wheel has turned and how many effects the
// kart's draw asked for (its exhaust and the wheels' dust). The frames are
// dumped as the run goes.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tools/testsupport/qo_game_run.h"
#include "tools/testsupport/qo_test_paths.h"

namespace {

constexpr int kYardKartDrawWidth = 320;
constexpr int kYardKartDrawHeight = 240;
constexpr int kYardKartDrawDumpEvery = 30;
#if defined(__SANITIZE_THREAD__)
constexpr auto kYardKartDrawGiveUpAfter = std::chrono::seconds(1500);
#else
constexpr auto kYardKartDrawGiveUpAfter = std::chrono::seconds(400);
#endif

struct YardKartDrawLine {
    size_t at;
    int wheels, parts;
    float turn;
    int effects, total;
};

std::vector<YardKartDrawLine> YardKartDrawLines(const std::string& log) {
    std::vector<YardKartDrawLine> out;
    const std::string line = "vehicle Kart: drew ";
    for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) {
        YardKartDrawLine l{at, 0, 0, 0.0f, 0, 0};
        if (std::sscanf(log.c_str() + at + line.size(),
                        "%d wheels %d parts, wheel turn %f, effects %d of %d", &l.wheels, &l.parts,
                        &l.turn, &l.effects, &l.total) == 5)
            out.push_back(l);
    }
    return out;
}

// Plays until the kart has been drawn `lines` times after the take-over (or
// the game gives up or ends), then stops it as a desktop does.
bool YardKartDrawPlay(qo_test::GameRun* run, int lines, std::string* log, int* status) {
    const std::string build = qo_test::ProgramDir() + "..";
    if (access((build + "/zubo").c_str(), X_OK) != 0)
        return false;
    const std::vector<std::pair<std::string, std::string>> env = {
        {"QO_INPUT_SCRIPT", std::string(QO_TEST_FIXTURES) + "/yardkart_keys.txt"},
        {"QO_FRAME_TIME", "0.0333"}};
    if (!qo_test::StartGame(run, build, kYardKartDrawWidth, kYardKartDrawHeight,
                            kYardKartDrawDumpEvery, env))
        return false;
    const auto giveUp = std::chrono::steady_clock::now() + kYardKartDrawGiveUpAfter;
    bool seen = false, ended = false;
    while (std::chrono::steady_clock::now() < giveUp) {
        if (qo_test::GameEnded(*run, status)) {
            ended = true;
            break;
        }
        const std::string text = qo_test::ReadText(run->log);
        const size_t on = text.find("take-over: type 0 rides type ");
        if (on != std::string::npos) {
            int after = 0;
            for (const YardKartDrawLine& l : YardKartDrawLines(text))
                after += l.at > on ? 1 : 0;
            if (after >= lines) {
                seen = true;
                break;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    if (!ended)
        *status = qo_test::StopGame(*run, seen ? SIGTERM : SIGKILL);
    *log = qo_test::ReadText(run->log);
    return seen;
}

}  // namespace

// Wren drives the kart (W held for 3 s, then A): the draw shows its four
// wheels and eight parts (an axle and a shock per wheel) in most seconds,
// the first wheel turns on while it drives, and the draw asks for effects
// (exhaust puffs and dust) on the way.
TEST(FirstLevelIsolated, TheDrivenKartShowsTurningWheelsAndDust) {
    qo_test::GameRun run;
    std::string log;
    int status = 0;
    const bool done = YardKartDrawPlay(&run, 6, &log, &status);
    ASSERT_TRUE(done) << "the kart was not drawn six times after the take-over:\n" << log;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status << "\n"
                                                               << log;
    EXPECT_EQ(log.find("Sanitizer"), std::string::npos) << log;
    EXPECT_EQ(log.find("runtime error"), std::string::npos) << log;
    const size_t on = log.find("take-over: type 0 rides type ");
    std::vector<YardKartDrawLine> after;
    for (const YardKartDrawLine& l : YardKartDrawLines(log))
        if (l.at > on)
            after.push_back(l);
    ASSERT_GE(after.size(), 6u) << log;
    // A second in which the camera does not see the kart draws less.
    int whole = 0;
    for (const YardKartDrawLine& l : after) {
        EXPECT_LE(l.wheels, 4) << log.substr(l.at, 80);
        whole += l.wheels == 4 && l.parts == 8 ? 1 : 0;
    }
    EXPECT_GE(whole, 4) << log;
    EXPECT_GT(after.back().turn - after.front().turn, 6.0f) << "a turn of the wheel at least\n"
                                                            << log;
    EXPECT_GT(after.back().total, after.front().total) << log;
    EXPECT_GT(qo_test::DumpedFrames(run.frames).size(), 5u);
    if (!HasFailure())
        qo_test::RemoveRun(run);
}
