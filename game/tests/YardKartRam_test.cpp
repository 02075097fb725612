// A kart rams another in the running game: the program `zubo` of this build
// tree plays the yard with the scripted pad of fixtures/yardram_keys.txt, in
// which Wren leaps onto the yard's kart and drives it due north into the
// second kart, parked across the way. The log's vehicle lines show the
// parked kart's place once a second and every impact hit a vehicle takes;
// the frames are dumped as the run goes.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/gfx/image_codec.h"
#include "tools/testsupport/qo_game_run.h"
#include "tools/testsupport/qo_test_paths.h"

namespace {

constexpr int kYardKartRamWidth = 320;
constexpr int kYardKartRamHeight = 240;
constexpr int kYardKartRamDumpEvery = 5;
// Places of the parked kart logged after its first impact before the run stops.
constexpr int kYardKartRamPlacesAfter = 3;
#if defined(__SANITIZE_THREAD__)
constexpr auto kYardKartRamGiveUpAfter = std::chrono::seconds(1500);
#else
constexpr auto kYardKartRamGiveUpAfter = std::chrono::seconds(400);
#endif

const std::string kYardKartRamPlace = "vehicle Kart2: at ";
const std::string kYardKartRamImpact = "vehicle Kart2: impact by Kart, ";

struct YardKartRamPlace {
    size_t at;
    float x, z;
};

std::vector<YardKartRamPlace> YardKartRamPlaces(const std::string& log) {
    std::vector<YardKartRamPlace> out;
    for (size_t at = log.find(kYardKartRamPlace); at != std::string::npos;
         at = log.find(kYardKartRamPlace, at + 1)) {
        YardKartRamPlace p{at, 0.0f, 0.0f};
        float y = 0.0f;
        if (std::sscanf(log.c_str() + at + kYardKartRamPlace.size(), "%f %f %f", &p.x, &y, &p.z) ==
            3)
            out.push_back(p);
    }
    return out;
}

int YardKartRamCount(const std::string& log, const std::string& line) {
    int n = 0;
    for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1))
        ++n;
    return n;
}

// The first kart's places after the take-over: x, z and the height of its
// up axis (below 0 on its roof).
struct YardKartRamPose {
    size_t at;
    float x, z, up;
};

std::vector<YardKartRamPose> YardKartRamPoses(const std::string& log, size_t from) {
    std::vector<YardKartRamPose> out;
    const std::string line = "vehicle Kart: at ";
    for (size_t at = log.find(line, from); at != std::string::npos; at = log.find(line, at + 1)) {
        YardKartRamPose p{at, 0.0f, 0.0f, 0.0f};
        float y = 0.0f;
        int heading = 0;
        if (std::sscanf(log.c_str() + at + line.size(), "%f %f %f heading %d up %f", &p.x, &y, &p.z,
                        &heading, &p.up) == 5)
            out.push_back(p);
    }
    return out;
}

// The first upright place (up above 0.9) after the kart lay on its roof, and
// the first place of that spell off its wheels (since it was last more or
// less upright, up above 0.5); each null when none.
void YardKartRamRoofAndBack(const std::vector<YardKartRamPose>& poses, const YardKartRamPose** roof,
                            const YardKartRamPose** back) {
    *roof = *back = nullptr;
    const YardKartRamPose* spell = nullptr;
    bool onRoof = false;
    for (const YardKartRamPose& p : poses) {
        if (p.up > 0.5f) {
            if (onRoof && p.up > 0.9f) {
                *roof = spell;
                *back = &p;
                return;
            }
            spell = nullptr;
            onRoof = false;
            continue;
        }
        if (!spell)
            spell = &p;
        onRoof = onRoof || p.up < -0.5f;
    }
}

// Has the run seen what the test waits for?
bool YardKartRamRammed(const std::string& text) {
    const size_t hit = text.find(kYardKartRamImpact);
    if (hit == std::string::npos)
        return false;
    int after = 0;
    for (const YardKartRamPlace& p : YardKartRamPlaces(text))
        after += p.at > hit ? 1 : 0;
    return after >= kYardKartRamPlacesAfter;
}

bool YardKartRamBackUp(const std::string& text) {
    const size_t on = text.find("take-over: type 0 rides type ");
    if (on == std::string::npos)
        return false;
    const std::vector<YardKartRamPose> poses = YardKartRamPoses(text, on);
    const YardKartRamPose *roof = nullptr, *back = nullptr;
    YardKartRamRoofAndBack(poses, &roof, &back);
    return back != nullptr;
}

// Plays the yard on the scripted pad until `seen` holds for the log (or the
// game gives up or ends), then stops it as a desktop does.
bool YardKartRamPlay(qo_test::GameRun* run, const char* keys, bool (*seen)(const std::string&),
                     std::string* log, int* status) {
    const std::string build = qo_test::ProgramDir() + "..";
    if (access((build + "/zubo").c_str(), X_OK) != 0)
        return false;
    const std::vector<std::pair<std::string, std::string>> env = {
        {"QO_INPUT_SCRIPT", std::string(QO_TEST_FIXTURES) + "/" + keys},
        {"QO_FRAME_TIME", "0.0333"}};
    if (!qo_test::StartGame(run, build, kYardKartRamWidth, kYardKartRamHeight,
                            kYardKartRamDumpEvery, env))
        return false;
    const auto giveUp = std::chrono::steady_clock::now() + kYardKartRamGiveUpAfter;
    bool done = false, ended = false;
    while (std::chrono::steady_clock::now() < giveUp) {
        if (qo_test::GameEnded(*run, status)) {
            ended = true;
            break;
        }
        if (seen(qo_test::ReadText(run->log))) {
            done = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    if (!ended)
        *status = qo_test::StopGame(*run, done ? SIGTERM : SIGKILL);
    *log = qo_test::ReadText(run->log);
    return done;
}

bool YardKartRamLoad(const qo_test::GameRun& run, int number, plat::gfx::BgraImage* image) {
    const std::string bytes = qo_test::ReadText(qo_test::FramePath(run, number));
    return !bytes.empty() &&
           !plat::failed(plat::gfx::decodePng(reinterpret_cast<const uint8_t*>(bytes.data()),
                                              bytes.size(), image)) &&
           !image->pixels.empty();
}

// The share of pixels that differ clearly between two frames.
double YardKartRamChanged(const plat::gfx::BgraImage& a, const plat::gfx::BgraImage& b) {
    size_t changed = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) {
        int gap = 0;
        for (int shift : {0, 8, 16})
            gap += std::abs(int(a.pixels[i] >> shift & 0xFF) - int(b.pixels[i] >> shift & 0xFF));
        changed += gap > 24 ? 1 : 0;
    }
    return double(changed) / double(a.pixels.size());
}

// The frame a place of the log belongs to: the level's first frame (from its
// start line) and one camera record a frame after it; -1 before the start.
int YardKartRamFrameAt(const std::string& log, size_t at) {
    const size_t startLine = log.find("level play starts:");
    const size_t end = startLine == std::string::npos ? startLine : log.find('\n', startLine);
    const size_t frame = end == std::string::npos ? end : log.rfind(", frame ", end);
    if (frame == std::string::npos || frame < startLine || at < end)
        return -1;
    int n = std::atoi(log.c_str() + frame + 8);
    const std::string record = "camera record: ";
    for (size_t r = log.find(record, end); r != std::string::npos && r < at;
         r = log.find(record, r + 1))
        ++n;
    return n;
}

struct YardKartRamDraw {
    float turn;
    int total;
};

// The first kart's draw lines after the place: the turn of its first wheel
// and the effects its draw has asked for so far.
std::vector<YardKartRamDraw> YardKartRamDraws(const std::string& log, size_t from) {
    std::vector<YardKartRamDraw> out;
    const std::string line = "vehicle Kart: drew ";
    for (size_t at = log.find(line, from); at != std::string::npos; at = log.find(line, at + 1)) {
        int wheels = 0, parts = 0, effects = 0;
        YardKartRamDraw d{0.0f, 0};
        if (std::sscanf(log.c_str() + at + line.size(),
                        "%d wheels %d parts, wheel turn %f, effects %d of %d", &wheels, &parts,
                        &d.turn, &effects, &d.total) == 5)
            out.push_back(d);
    }
    return out;
}

}  // namespace

// Wren drives the kart (the stick held for 3 s) into the parked one: the parked kart
// loses one of its three hit points to the ram and is pushed on from where it
// stood; the log counts the impacts; the kart's wheels turn and its draw
// asks for dust, and the frames of the drive change from one dumped frame to
// the next.
TEST(FirstLevelIsolated, WrensKartRamsTheParkedKartAndTakesAHitPoint) {
    qo_test::GameRun run;
    std::string log;
    int status = 0;
    const bool done = YardKartRamPlay(&run, "yardram_keys.txt", YardKartRamRammed, &log, &status);
    ASSERT_TRUE(done) << "the parked kart was not rammed:\n" << log;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status << "\n"
                                                               << log;
    EXPECT_EQ(log.find("Sanitizer"), std::string::npos) << log;
    EXPECT_EQ(log.find("runtime error"), std::string::npos) << log;
    EXPECT_EQ(YardKartRamCount(log, "vehicle Kart2: made"), 1) << log;

    const size_t on = log.find("take-over: type 0 rides type ");
    const size_t hit = log.find(kYardKartRamImpact);
    ASSERT_NE(on, std::string::npos) << log;
    ASSERT_LT(on, hit) << log;
    int result = 0, left = 0;
    ASSERT_EQ(std::sscanf(log.c_str() + hit + kYardKartRamImpact.size(), "result %d, hit points %d",
                          &result, &left),
              2)
        << log.substr(hit, 80);
    EXPECT_EQ(result, 1);  // hurt
    EXPECT_EQ(left, 2);
    // The log counts the impacts: the first hit costs one point, and no hit
    // points are lost without an impact line.
    const int impacts = YardKartRamCount(log, "vehicle Kart2: impact by ");
    EXPECT_GE(impacts, 1) << log;
    EXPECT_LE(impacts, 2) << log;  // three points: the parked kart is not knocked out

    const std::vector<YardKartRamPlace> places = YardKartRamPlaces(log);
    const YardKartRamPlace* before = nullptr;
    const YardKartRamPlace* last = nullptr;
    for (const YardKartRamPlace& p : places) {
        if (p.at < on)
            before = &p;
        last = &p;
    }
    ASSERT_TRUE(before && last && last->at > hit) << log;
    EXPECT_NEAR(before->x, 14.0f, 0.05f);
    EXPECT_NEAR(before->z, -3.0f, 0.05f);
    EXPECT_GT(std::hypot(last->x - before->x, last->z - before->z), 0.5f) << "pushed\n" << log;

    // The drive draws turning wheels and asks for effects (the exhaust and
    // the wheels' dust) on the way.
    const std::vector<YardKartRamDraw> draws = YardKartRamDraws(log, on);
    ASSERT_GE(draws.size(), 3u) << log;
    EXPECT_GT(draws.back().turn - draws.front().turn, 6.0f) << "a turn of the wheel at least";
    EXPECT_GT(draws.back().total, draws.front().total);

    // The frames dumped while the stick is held (from some 40 frames after
    // the take-over for 90 frames): most neighbours differ in more than a few
    // pixels, as the kart, its wheels and its dust move.
    const int taken = YardKartRamFrameAt(log, on);
    ASSERT_GT(taken, 0) << log;
    int pairs = 0, moving = 0;
    plat::gfx::BgraImage previous, frame;
    bool havePrevious = false;
    for (const auto& [number, when] : qo_test::DumpedFrames(run.frames)) {
        (void)when;
        if (number < taken + 45 || number > taken + 130)
            continue;
        const bool loaded = YardKartRamLoad(run, number, &frame);
        if (loaded && havePrevious && previous.pixels.size() == frame.pixels.size()) {
            ++pairs;
            moving += YardKartRamChanged(previous, frame) > 0.002 ? 1 : 0;
        }
        havePrevious = loaded;
        if (loaded)
            std::swap(previous, frame);
    }
    ASSERT_GE(pairs, 10) << "too few frames dumped";
    EXPECT_GT(moving, pairs / 2) << moving << " of " << pairs;
    if (!HasFailure())
        qo_test::RemoveRun(run);
}

// Wren drives on past the parked kart into the north wall at full speed
// (fixtures/yardflip_keys.txt): the kart tips over onto its roof; once it
// lies still, the automatic jump press starts the flip reset and it hops
// back onto its wheels where it lay, within a few seconds of landing on its
// roof.
TEST(FirstLevelIsolated, TheKartTippedOntoItsRoofHopsBackOntoItsWheels) {
    qo_test::GameRun run;
    std::string log;
    int status = 0;
    const bool done = YardKartRamPlay(&run, "yardflip_keys.txt", YardKartRamBackUp, &log, &status);
    ASSERT_TRUE(done) << "the kart did not land on its roof and come back:\n" << log;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status << "\n"
                                                               << log;
    EXPECT_EQ(log.find("Sanitizer"), std::string::npos) << log;
    EXPECT_EQ(log.find("runtime error"), std::string::npos) << log;
    const size_t on = log.find("take-over: type 0 rides type ");
    ASSERT_NE(on, std::string::npos) << log;
    const std::vector<YardKartRamPose> poses = YardKartRamPoses(log, on);
    const YardKartRamPose *roof = nullptr, *back = nullptr;
    YardKartRamRoofAndBack(poses, &roof, &back);
    ASSERT_TRUE(roof && back) << log;
    // Places are logged once a second: the wheels spin down, the car lies
    // still for a second and the hop takes 0.75 s.
    EXPECT_LE(back - roof, 5) << "seconds on its roof";
    EXPECT_LT(std::hypot(back->x - roof->x, back->z - roof->z), 3.0f) << "hopped where it lay";
    if (!HasFailure())
        qo_test::RemoveRun(run);
}
