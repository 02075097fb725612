// The game as a player starts it: the program `zubo` of this build tree runs
// from the tree's data folder with the headless backend and no sound, skips
// the front end into the first level (the yard), plays 300 frames of it and
// is stopped with SIGTERM. The test reads the game's log and its frame dumps.
// A second run loads another level in the background while the yard plays.
//
// The drawing test compares the last frame with the kept image
// fixtures/firstlevel_yard.png; with QO_UPDATE_KEPT_IMAGES=1 in the
// environment it rewrites that image from its run instead (look at it before
// committing it).
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/gfx/image_codec.h"
#include "tools/testsupport/qo_game_run.h"
#include "tools/testsupport/qo_test_paths.h"

namespace {

// Frames of the level the game plays before it is stopped.
constexpr int kLevelFrames = 300;
// The boot run's frames: the yard's script puts on its show first.
constexpr int kBrambleWalkFrames = 400;
// Every this many frames is dumped.
constexpr int kDumpEvery = 10;
// The compared image: the dumped frame averaged down to this size.
constexpr int kKeptWidth = 320;
constexpr int kKeptHeight = 240;
// The screen the game is given (asked for without "UseHires", which holds
// the device to 800 x 600 and more; qo_game_run.h).
constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
// Wren's position lies this far above her feet (her definition's "miny"),
// and her feet may be this far off the floor (metres).
constexpr float kWrenMiddleAboveFeet = 0.5f;
constexpr float kFloorTolerance = 0.05f;
// Bramble's, the yard's AI character: its middle above its feet, how far
// below the floor its feet may sink (its settling), and how high above it
// they may stand (metres). Its way runs among things it may step onto: the
// gate race's bobbing start bar and touch marker by its way north, and the
// loose crates, which the physics can topple onto its way (the stack is
// 1.6 m high). Falling through the floor or being thrown over the yard's
// things fails.
constexpr float kBrambleMiddleAboveFeet = 0.45f;
constexpr float kBrambleBelowFloor = 0.15f;
constexpr float kBrambleHighestStep = 1.7f;
// Its way: the north post's z (the yard's locator "north"), how near the post
// counts as there (its script's arrival range), how far back toward the south
// post counts as walking back (it gets there, waits its moment and has
// walked this far back within the boot run's kBrambleWalkFrames frames).
constexpr float kBrambleNorthPostZ = 4.0f;
constexpr float kBrambleAtPost = 0.7f;
constexpr float kBrambleWalkedBack = 2.0f;
constexpr float kBrambleFarAway = 1e9f;
// The yard's AI graph leaves a gap between the posts' ground across the
// middle line (z -1 to 1) but for a passage at its west end (x -5.5 to -4):
// while Bramble crosses the gap's middle it keeps west of this x (a straight
// walk between the posts keeps x -3). Its steering cuts the passage's
// corners by a few tenths of a metre as it turns out of it.
constexpr float kBrambleGapHalfDepth = 0.9f;
constexpr float kBramblePassageEastX = -3.5f;
// The camera records (one a frame) within which she stands on the floor
// after the level start.
constexpr int kLevelStartSettleRecords = 30;
// Tolerance against the kept image. The drawing test's run steps its frames
// by a fixed time, with every frame drawn, and compares the frame of the
// level's 300th frame: the same picture however loaded the machine (its
// rain included). Another compiler or build may draw it a little apart, so
// the match allows:
//  - a mean absolute difference of at most 6 (of 255) in each channel, and
//  - at most 5% of the pixels differing by more than 48 in any channel (the
//    lit yard's runs differed in 3 to 4% of them while its frame followed
//    the clock: Bramble's wander and the rain on the bright floor).
constexpr double kMaxMeanDifference = 6.0;
constexpr int kPixelDifference = 48;
constexpr double kMaxDifferingShare = 0.05;
// A guard against a game that never gets there: the test gives up (and
// kills the game) after this long. No speed is measured: the game runs of
// this file may share two slow cores, where the boot and 300 frames of the
// software renderer take close to 110 s, so the guard leaves room for that;
// under the thread sanitizer the game runs several times slower still.
#if defined(__SANITIZE_THREAD__)
constexpr auto kGiveUpAfter = std::chrono::seconds(1500);
#else
constexpr auto kGiveUpAfter = std::chrono::seconds(240);
#endif

struct Rgb {
    int r, g, b;
};

struct Image {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;
};

bool LoadPng(const std::string& path, Image* image) {
    const std::string bytes = qo_test::ReadText(path);
    plat::gfx::BgraImage decoded;
    if (bytes.empty() ||
        plat::failed(plat::gfx::decodePng(reinterpret_cast<const uint8_t*>(bytes.data()),
                                          bytes.size(), &decoded)))
        return false;
    image->width = int(decoded.width);
    image->height = int(decoded.height);
    image->pixels.resize(decoded.pixels.size());
    for (size_t i = 0; i < decoded.pixels.size(); ++i) {
        const uint32_t p = decoded.pixels[i];
        image->pixels[i] = {int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF)};
    }
    return true;
}

bool SavePng(const std::string& path, const Image& image) {
    std::vector<uint32_t> words(image.pixels.size());
    for (size_t i = 0; i < words.size(); ++i) {
        const Rgb& c = image.pixels[i];
        words[i] = 0xFF000000u | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | uint32_t(c.b);
    }
    std::vector<uint8_t> png;
    return plat::gfx::encodePng(reinterpret_cast<const uint8_t*>(words.data()),
                                uint32_t(image.width), uint32_t(image.height),
                                size_t(image.width) * 4, false, false, &png) &&
           qo_test::WriteText(path, std::string(png.begin(), png.end()));
}

// The image averaged down: each pixel of the result is the mean of the
// source pixels whose index range it covers.
Image Shrink(const Image& source, int width, int height) {
    Image out;
    out.width = width;
    out.height = height;
    out.pixels.resize(size_t(width) * height);
    for (int y = 0; y < height; ++y) {
        const int y0 = y * source.height / height;
        const int y1 = std::max(y0 + 1, (y + 1) * source.height / height);
        for (int x = 0; x < width; ++x) {
            const int x0 = x * source.width / width;
            const int x1 = std::max(x0 + 1, (x + 1) * source.width / width);
            long r = 0, g = 0, b = 0;
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx) {
                    const Rgb& c = source.pixels[size_t(sy) * source.width + sx];
                    r += c.r;
                    g += c.g;
                    b += c.b;
                }
            const long n = long(y1 - y0) * (x1 - x0);
            out.pixels[size_t(y) * width + x] = {int((r + n / 2) / n), int((g + n / 2) / n),
                                                 int((b + n / 2) / n)};
        }
    }
    return out;
}

struct Difference {
    double mean[3] = {};
    double differingShare = 0.0;
};

// A rain drop's colour: bluish (the drops' colour, 215 225 245, times the
// grey particle texture); the yard's floor is never bluish.
bool LooksLikeADrop(const Rgb& c) {
    constexpr int kDropBlueOverRed = 8;
    constexpr int kDropLeastBlue = 100;
    return c.b >= c.r + kDropBlueOverRed && c.g >= c.r && c.b >= kDropLeastBlue;
}

// The run's image a against the kept image b. The rain falls at random, so a
// pixel where a shows a drop and b none is left out.
Difference Compare(const Image& a, const Image& b) {
    Difference d;
    long sums[3] = {};
    long differing = 0;
    long compared = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) {
        if (LooksLikeADrop(a.pixels[i]) && !LooksLikeADrop(b.pixels[i]))
            continue;
        ++compared;
        const int dr = std::abs(a.pixels[i].r - b.pixels[i].r);
        const int dg = std::abs(a.pixels[i].g - b.pixels[i].g);
        const int db = std::abs(a.pixels[i].b - b.pixels[i].b);
        sums[0] += dr;
        sums[1] += dg;
        sums[2] += db;
        if (std::max(dr, std::max(dg, db)) > kPixelDifference)
            ++differing;
    }
    const double n = double(compared > 0 ? compared : 1);
    for (int c = 0; c < 3; ++c)
        d.mean[c] = double(sums[c]) / n;
    d.differingShare = double(differing) / n;
    return d;
}
// Where the camera records put the player, frame by frame.
struct PlayerSample {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    std::string anim;
    std::string record;
};
struct PlayerTrack {
    std::vector<PlayerSample> samples;
    size_t beforeJump = 0;  // how many of them come before the jump was pressed
};

// The camera records of the log from `from` on; those written before the log
// position `jumpAt` count as before the jump.
PlayerTrack ReadPlayerTrack(const std::string& log, size_t from, size_t jumpAt) {
    PlayerTrack track;
    for (; (from = log.find("camera record:", from)) != std::string::npos; ++from) {
        PlayerSample s;
        s.record = log.substr(from, log.find('\n', from) - from);
        const size_t player = s.record.find(" player ");
        char anim[64] = "";
        if (player == std::string::npos ||
            std::sscanf(s.record.c_str() + player, " player %f %f %f anim %63s", &s.x, &s.y, &s.z,
                        anim) != 4) {
            ADD_FAILURE() << "no player in " << s.record;
            continue;
        }
        s.anim = anim;
        if (from < jumpAt)
            track.beforeJump = track.samples.size() + 1;
        track.samples.push_back(std::move(s));
    }
    return track;
}

// One run of the game into the yard: 300 frames of the level, then SIGTERM.
struct YardRun {
    qo_test::GameRun run;
    std::string log;
    int status = 0;
    int lastFrame = -1;        // the first frame dumped 300 or more frames into the level
    int levelStartFrame = -1;  // the level's first frame (its dump's number)
};

// What a run may change: the folder holding `zubo` and `data` (this build
// tree when empty), the game's environment, a line the log must show (that
// many times) before the run is stopped, the frames the run plays from
// the first level start on and how often a frame is dumped.
struct YardRunSetup {
    std::string build;
    std::vector<std::pair<std::string, std::string>> env;
    std::string awaitedLine;
    int awaitedTimes = 1;
    int levelFrames = kLevelFrames;
    int dumpEvery = kDumpEvery;
};

// The number of the level's first frame among the frames presented, which
// the level start's line ends with; -1 before that line.
int LevelStartFrame(const std::string& log) {
    const size_t at = log.find("level play starts:");
    const size_t end = at == std::string::npos ? at : log.find('\n', at);
    const size_t frame = end == std::string::npos ? end : log.rfind(", frame ", end);
    return frame != std::string::npos && frame > at ? std::atoi(log.c_str() + frame + 8) : -1;
}

// How many times the line occurs in the log.
int CountLines(const std::string& log, const std::string& line) {
    int n = 0;
    for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1))
        ++n;
    return n;
}

void PlayTheYard(YardRun* out, const YardRunSetup& setup = {}) {
    const std::string build = setup.build.empty() ? qo_test::ProgramDir() + ".." : setup.build;
    const std::string game = build + "/zubo";
    const std::string data = build + "/data";
    ASSERT_EQ(access(game.c_str(), X_OK), 0) << game;
    ASSERT_EQ(access((data + "/levels/levels.txt").c_str(), R_OK), 0)
        << data << " holds no data set";
    qo_test::GameRun& run = out->run;
    ASSERT_TRUE(
        qo_test::StartGame(&run, build, kScreenWidth, kScreenHeight, setup.dumpEvery, setup.env));

    // Wait for the level to start, then for 300 frames of it.
    const auto giveUp = std::chrono::steady_clock::now() + kGiveUpAfter;
    int& levelStartFrame = out->levelStartFrame;
    bool exited = false;
    while (std::chrono::steady_clock::now() < giveUp) {
        if (qo_test::GameEnded(run, &out->status)) {
            exited = true;
            break;
        }
        const std::map<int, double> dumped = qo_test::DumpedFrames(run.frames);
        const int newest = dumped.empty() ? 0 : dumped.rbegin()->first;
        if (levelStartFrame < 0) {
            levelStartFrame = LevelStartFrame(qo_test::ReadText(run.log));
        } else if (newest >= levelStartFrame + setup.levelFrames &&
                   (setup.awaitedLine.empty() ||
                    CountLines(qo_test::ReadText(run.log), setup.awaitedLine) >=
                        setup.awaitedTimes)) {
            out->lastFrame = dumped.lower_bound(levelStartFrame + setup.levelFrames)->first;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // Asked to stop as a desktop asks; a game that got nowhere is killed.
    if (!exited)
        out->status = qo_test::StopGame(run, out->lastFrame >= 0 ? SIGTERM : SIGKILL);
    out->log = qo_test::ReadText(run.log);
    ASSERT_FALSE(exited) << "the game ended on its own:\n" << out->log;
    ASSERT_GE(out->lastFrame, 0) << "no " << setup.levelFrames << " frames of the level in time"
                                 << (setup.awaitedLine.empty()
                                         ? std::string()
                                         : " (or no \"" + setup.awaitedLine + "\" logged)")
                                 << ":\n"
                                 << out->log;
}

// SIGTERM ended the game normally, and the sanitizers found nothing.
void ExpectACleanRun(const YardRun& yard) {
    EXPECT_TRUE(WIFEXITED(yard.status) && WEXITSTATUS(yard.status) == 0)
        << "status " << yard.status << "\n"
        << yard.log;
    EXPECT_EQ(yard.log.find("Sanitizer"), std::string::npos) << yard.log;
    EXPECT_EQ(yard.log.find("runtime error"), std::string::npos) << yard.log;
}

}  // namespace

TEST(FirstLevelIsolated, TheGameBootsIntoTheYardPlaysItAndStopsCleanly) {
    // The player is scripted (fixtures/firstlevel_keys.txt): W, then the
    // left mouse button.
    YardRun yard;
    const std::string script = std::string(QO_TEST_FIXTURES) + "/firstlevel_keys.txt";
    YardRunSetup setup;
    setup.env = {{"QO_INPUT_SCRIPT", script}, {"QO_FRAME_TIME", "0.0333"}};
    // Long enough for Bramble's show, brawl, hurt and race before its walk.
    setup.levelFrames = kBrambleWalkFrames;
    PlayTheYard(&yard, setup);
    if (HasFatalFailure())
        return;
    const std::string& log = yard.log;

    ExpectACleanRun(yard);
    // The boot made both streak materials: their texture was found.
    EXPECT_EQ(log.find("streak texture"), std::string::npos) << log;

    // The yard has "camera_rain": its start sets the rain going, and the
    // global effects thing's update keeps one emitter of 640 slots filled.
    EXPECT_EQ(CountLines(log, "rain: an emitter of 640 slots in 20 blocks"), 1) << log;
    // The yard's library places the pit's dust column: the level start
    // activates the library's slot and its one record starts.
    EXPECT_EQ(CountLines(log, "placed emitters: slot 1, 1 running of 1"), 1) << log;
    // The permanent part file's spark carrier and the vehicles' three grey
    // bits draw no model.
    EXPECT_EQ(CountLines(log,
                         "part file stuff\\general.par: set 0, 4 definitions, 0 "
                         "instances not found, 0 spawners"),
              1)
        << log;
    // The yard's part file: the pebble definition finds its model in the
    // level scene, and its spawner on the pit's rim takes a row.
    EXPECT_EQ(CountLines(log,
                         "part file levels\\yard\\Yard.par: set 1, 1 definitions, 0 "
                         "instances not found, 1 spawners"),
              1)
        << log;

    // The boot reads the start-up lists: the data set's six collection
    // entries (four of them counted for the total), its nine locator names
    // and its ten effect roles, each naming a particle type of the library.
    EXPECT_EQ(CountLines(log, "collection: 6 entries, 4 counted for the total"), 1) << log;
    EXPECT_EQ(CountLines(log, "defined locators: 9 names"), 1) << log;
    EXPECT_EQ(CountLines(log, "effect roles: 10 bound, 10 with a particle type"), 1) << log;

    // The boot loads the data every vehicle shares: the vehicle scene (the
    // kart's wheel) and the physics vehicle scene (its chassis); the yard's
    // option caches the kart's set-up.
    EXPECT_EQ(CountLines(log, "vehicle data: loaded (scene yes, physics yes)"), 1) << log;
    EXPECT_LT(log.find("vehicle data: loaded"), log.find("level play starts:")) << log;
    EXPECT_EQ(CountLines(log, "vehicle set-up Kart: 4 wheels"), 1) << log;
    // In the level the kart character's first update makes its record, once.
    EXPECT_EQ(CountLines(log, "vehicle Kart: made"), 1) << log;
    EXPECT_LT(log.find("level play starts:"), log.find("vehicle Kart: made")) << log;
    EXPECT_EQ(CountLines(log, "vehicle Kart2: made"), 1) << log;  // the parked kart

    // The rope bridge over the pit: drawn, it hangs and sags between its
    // fixed ends.
    EXPECT_EQ(CountLines(log, "plank chains: 1 made"), 1) << log;
    EXPECT_EQ(CountLines(log,
                         "plank chain 0 after 90 frames: 8 of 8 inner planks below the line "
                         "between its ends"),
              1)
        << log;

    // The yard's emitter animations: the rail track's marker carries an
    // emitter of sparks, which runs 0.2 m above it wherever the marker has
    // gone round its loop (the marker takes 12 s for its 128 m).
    EXPECT_EQ(CountLines(log, "emitter anims levels\\yard\\Yard.anm: slot 0, 1 records"), 1) << log;
    {
        const std::string sparks =
            "emitter anim rail_track after 90 frames: 1 of 1 emitters running, the first ";
        const size_t at = log.find(sparks);
        float off = -1.0f, moved = -1.0f;
        EXPECT_TRUE(at != std::string::npos &&
                    std::sscanf(log.c_str() + at + sparks.size(),
                                "%f m from it, which moved %f m since frame 30", &off, &moved) == 2)
            << log;
        const std::string shown = at == std::string::npos ? std::string() : log.substr(at, 200);
        EXPECT_NEAR(off, 0.2f, 0.05f) << shown;
        // Unpaced frames may be short, yet 60 of them take it some way.
        EXPECT_GT(moved, 0.1f) << shown;
    }

    // The level loaded: the game's own line at the level start names what of
    // it is in place. Only the yard starts, and only once.
    const std::string line =
        "level play starts: levels\\yard\\Yard: scene loaded, camera scene loaded";
    const size_t at = log.find(line);
    EXPECT_NE(at, std::string::npos) << log;
    EXPECT_EQ(log.find("level play starts:", at + 1), std::string::npos) << log;
    // Its physics is on: the yard's terrain, its three crates, its lift's
    // platform, its two party characters (Wren, and Wren again for the second player, as the
    // yard names one player) and its Bramble are bodies of the level's
    // physics world; its player character's model and Bramble's are loaded;
    // one player steers; its terrain section gave it its own surface rows;
    // its flow-box file gave it its eighteen boxes (the clock's look at the
    // crates, the lever's two, the coin order's two, the light panel's two,
    // the light beam receiver's two and the pot socket's two among them); its AI data its three AI
    // areas; its "_ai_graph" layer file the twenty-two nodes of its AI
    // graph (ten of them the race ring's round the pit, three the way to the
    // lever, one the guards' floor by the north wall, one the walker's by the west
    // wall), which
    // the AI manager finalised on entering the level, and the sixteen areas
    // its ledges added to the graph; its gizmo file its
    // seven pickups.
    // Its push block's crate carries one body more, and its handcart one
    // more (a third character model), its pool's water one more; its party
    // is Wren and Wren_Rain (a fourth model); its kart one more (a fifth);
    // its walker, a second Bramble, one body more.
    if (at != std::string::npos) {
        const std::string started = log.substr(at, log.find('\n', at) - at);
        EXPECT_NE(started.find(", physics on, bodies 14, character models 6, party 2,"),
                  std::string::npos)
            << started;
        EXPECT_NE(started.find(", terrain rows own,"), std::string::npos) << started;
        EXPECT_NE(started.find(", flow boxes 18, ai areas 3, ai graph nodes 38,"),
                  std::string::npos)
            << started;
        EXPECT_NE(started.find(", pickups 7"), std::string::npos) << started;
        // Its scene's sun and lamp are mirrored into the dynamic lights.
        EXPECT_NE(started.find(", dynamic lights 2"), std::string::npos) << started;
    }
    // After it the level start counts the level's gizmos by kind: the gizmo
    // file's two blow-ups (the barrel and the urn) among them, its six
    // obstacles (five gates and the exit's plate), the lever and the winch,
    // the light panel and the level text's coin-order hack, the dig spot and
    // the hatchway.
    if (at != std::string::npos) {
        const size_t gizmos = log.find("gizmos: ", at);
        ASSERT_NE(gizmos, std::string::npos) << log.substr(at, 400);
        const std::string counts = log.substr(gizmos, log.find('\n', gizmos) - gizmos);
        EXPECT_NE(counts.find(" Blowup 2"), std::string::npos) << counts;
        for (const char* kind :
             {" GizObstacle 6", " GizSwitch 1", " Winch (Techno) 1", " GizPuzzle 1", " GizHack 1"})
            EXPECT_NE(counts.find(kind), std::string::npos) << kind << " in " << counts;
        EXPECT_NE(counts.find(" Door 1"), std::string::npos) << counts;  // the door to the shed
        // The buried chest and the hatchway in the north-west corner.
        for (const char* kind : {" GizDig 1,", " SecurityDoor 1,"})
            EXPECT_NE(counts.find(kind), std::string::npos) << kind << " in " << counts;
        // The ten ledges along the 1.4 m block, the six along the 2 m one
        // and the ladder up the landing; the lift and the platform by the 1.4 m block, the access
        // hatches in the south wall.
        for (const char* kind : {" Ledge 16,", " Ladder 1,", " Platform 1,", " Lift 1,",
                                 " Small Access (Teleport) 2,"})
            EXPECT_NE(counts.find(kind), std::string::npos) << kind << " in " << counts;
        // The yard's push block (under the kind's shown name).
        EXPECT_NE(counts.find(" Pushblocks 1"), std::string::npos) << counts;
        // The grapple point over the pit and the plain hook in the south-west
        // corner.
        EXPECT_NE(counts.find(" Grapple 2,"), std::string::npos) << counts;
        // The pot's socket.
        EXPECT_NE(counts.find(" Plug 1,"), std::string::npos) << counts;
    }
    // The ladder gave the AI graph its two points, at its foot and over the
    // landing, and linked them.
    EXPECT_EQ(
        CountLines(log, "ladder ai points: yard_ladder_a and yard_ladder_b, linked both ways"), 1)
        << log;
    // Each of the ten ledges along the 1.4 m block linked its area to the
    // ground below it at least (both ways: the drop of 1.4 m is within 2.2 link heights).
    const std::string ledgeLinks = "ledge ai links: 16 ledges, ";
    const size_t linksAt = log.find(ledgeLinks);
    ASSERT_NE(linksAt, std::string::npos) << log;
    EXPECT_GE(std::atoi(log.c_str() + linksAt + ledgeLinks.size()), 20) << log.substr(linksAt, 60);
    // The plain hook in the south-west corner linked the two floors under it
    // both ways; the rope over the pit has no graph below it.
    EXPECT_EQ(CountLines(log, "grapple ai links: 2 grapples, 2 links"), 1) << log;
    // The level text's magic sound block was read; this game has no magic
    // objects, so it named none and found no manager.
    EXPECT_EQ(CountLines(log, "magic sound block read: 0 objects named, no magic manager"), 1)
        << log;
    // The boot installed the AI link traversal of this game (its fourteen
    // link flags) on graph paths, the yard's start again on routes (its
    // level flag word has bit 14).
    EXPECT_EQ(CountLines(log, "ai link rules: variant 2, route kind 0, 14 flags"), 1) << log;
    EXPECT_EQ(CountLines(log, "ai link rules: variant 2, route kind 1, 14 flags"), 1) << log;

    // The boot read the game's sound table (the audio configuration first,
    // also without sound).
    EXPECT_NE(log.find("game sounds: 5 ids from audio\\sfx.txt"), std::string::npos) << log;
    // The permanent data holds the shared things scene, whose models the
    // markers and the shop find by name.
    EXPECT_NE(log.find("things scene: stuff\\things.gsc, 4 specials"), std::string::npos) << log;
    // The yard's load cached the kart's vehicle set-up.
    EXPECT_NE(log.find("vehicle set-up Kart: 4 wheels"), std::string::npos) << log;

    // The scripted keys reached player 0's pad record: S pulls the stick down
    // (0x4000), the left mouse button is the jump button (0x40).
    const std::string padRecord = "pad record: player 0 held ";
    EXPECT_NE(log.find(padRecord + "0x0 stick 0x4000"), std::string::npos) << log;
    const size_t jumpPressed = log.find(padRecord + "0x40 stick 0x0");
    EXPECT_NE(jumpPressed, std::string::npos) << log;
    // The jump is heard (game sound 0, the audio configuration's "thud_soft",
    // sample 2, at full volume for the player), then the landing (game sound
    // 7, "thud", sample 1).
    const size_t jumpSound = log.find("sound record: sample 2 volume 1.00 mask 0x1", jumpPressed);
    EXPECT_NE(jumpSound, std::string::npos) << log;
    EXPECT_NE(log.find("sound record: sample 1 volume 1.00 mask 0x1", jumpSound), std::string::npos)
        << log;

    // The start-up made the post-processing filters of its option word, the
    // main filter among them.
    const size_t post = log.find("post effects 0x");
    EXPECT_NE(post, std::string::npos) << log;
    if (post != std::string::npos) {
        const std::string made = log.substr(post, log.find('\n', post) - post);
        EXPECT_NE(made.find(": main"), std::string::npos) << made;
    }
    // The settings' defaults request bloom, exposure control and colour
    // processing, and the main filter runs with them.
    EXPECT_NE(log.find("main filter: bloom 1, exposure 1, colour 1"), std::string::npos) << log;

    // From the level start on, every camera record names where the player is
    // (her middle, half a metre above her feet) and the anim she shows.
    PlayerTrack track =
        ReadPlayerTrack(log, at == std::string::npos ? log.size() : at, jumpPressed);
    ASSERT_GE(int(track.samples.size()), kLevelFrames / kDumpEvery)
        << "camera records of the level";
    const PlayerSample& first = track.samples.front();
    const PlayerSample& last = track.samples.back();
    // The level start puts her on the floor (the start's snap holds her a
    // little above it, and she settles within her first frames); from then
    // until the jump she runs over the flat floor, at least 2 m from where
    // she started.
    size_t settled = 0;
    while (settled < track.beforeJump &&
           std::fabs(track.samples[settled].y - kWrenMiddleAboveFeet) > kFloorTolerance)
        ++settled;
    EXPECT_LT(settled, size_t(kLevelStartSettleRecords)) << first.record;
    float farthest = 0.0f;
    for (size_t i = settled; i < track.beforeJump; ++i) {
        const PlayerSample& s = track.samples[i];
        EXPECT_LE(std::fabs(s.y - kWrenMiddleAboveFeet), kFloorTolerance) << s.record;
        farthest = std::max(farthest, std::hypot(s.x - first.x, s.z - first.z));
    }
    EXPECT_GE(farthest, 2.0f) << "she never ran 2 m; last record: " << last.record;
    // The jump lifts her at least 0.3 m, and she lands on the floor again.
    float highest = -1e9f;
    for (size_t i = track.beforeJump; i < track.samples.size(); ++i)
        highest = std::max(highest, track.samples[i].y);
    EXPECT_GE(highest - kWrenMiddleAboveFeet, 0.3f) << "the jump never lifted her";
    EXPECT_LE(std::fabs(last.y - kWrenMiddleAboveFeet), kFloorTolerance) << last.record;
    // Her anim goes from the idle to a walk or a run and back to the idle
    // before the jump.
    int phase = 0;  // 0 before the first idle, 1 idle seen, 2 walk or run seen, 3 idle again
    for (size_t i = 0; i < track.beforeJump && phase < 3; ++i) {
        const std::string& anim = track.samples[i].anim;
        const bool moving = anim == "walk" || anim == "run";
        if ((phase == 0 && anim == "idle") || (phase == 1 && moving) ||
            (phase == 2 && anim == "idle"))
            ++phase;
    }
    EXPECT_EQ(phase, 3) << "idle, then walk or run, then idle again; last record: " << last.record;

    // The yard's Bramble, spawned at the south post, walks along the open
    // ground to the north post and back on its script, on the AI's frames:
    // at least 4 m of its way, then it reaches the north post, waits there
    // and turns round to walk back toward the south post, alive all the
    // while, never sunk into the floor (its middle 0.45 m above its feet),
    // thrown above the yard's things or out of the yard. Its way
    // is routed over the yard's AI graph: it crosses the middle line by the
    // graph's passage, not straight.
    float brambleFarthest = 0.0f;
    float brambleStartX = 0.0f, brambleStartZ = 0.0f;
    float brambleNorthmost = -kBrambleFarAway;
    float brambleBackSouth = 0.0f;  // the farthest it walked back from there
    int brambleSamples = 0;
    int brambleInGap = 0;
    for (const PlayerSample& s : track.samples) {
        const size_t ai = s.record.find(" ai ");
        float x = 0.0f, y = 0.0f, z = 0.0f;
        if (ai == std::string::npos ||
            std::sscanf(s.record.c_str() + ai, " ai %f %f %f", &x, &y, &z) != 3) {
            ADD_FAILURE() << "no AI character in " << s.record;
            continue;
        }
        if (brambleSamples++ == 0)
            brambleStartX = x, brambleStartZ = z;
        brambleFarthest =
            std::max(brambleFarthest, std::hypot(x - brambleStartX, z - brambleStartZ));
        brambleNorthmost = std::max(brambleNorthmost, z);
        brambleBackSouth = std::max(brambleBackSouth, brambleNorthmost - z);
        if (std::fabs(z) < kBrambleGapHalfDepth) {
            ++brambleInGap;
            EXPECT_LE(x, kBramblePassageEastX)
                << "Bramble crossed the gap off the graph: " << s.record;
        }
        EXPECT_GE(y - kBrambleMiddleAboveFeet, -kBrambleBelowFloor) << s.record;
        EXPECT_LE(y - kBrambleMiddleAboveFeet, kBrambleHighestStep) << s.record;
        EXPECT_LE(std::fabs(x), 20.0f) << s.record;
        EXPECT_LE(std::fabs(z), 20.0f) << s.record;
    }
    EXPECT_NEAR(brambleStartX, -3.0f, 0.1f);
    EXPECT_NEAR(brambleStartZ, -4.0f, 0.1f);
    EXPECT_GE(brambleFarthest, 4.0f) << "Bramble never walked 4 m; last record: " << last.record;
    EXPECT_GE(brambleNorthmost, kBrambleNorthPostZ - kBrambleAtPost)
        << "Bramble never reached the north post; last record: " << last.record;
    EXPECT_GE(brambleBackSouth, kBrambleWalkedBack)
        << "Bramble never walked back from the north post; last record: " << last.record;
    EXPECT_GT(brambleInGap, 0) << "Bramble never crossed the middle line";
    // Its script starts in "Start", whose actions put it into set 1 and keep
    // the player a goodie, and once they have finished moves on to "Ready",
    // once, before its walk.
    {
        const size_t started = log.find("AI script yard: state Start");
        const size_t ready = log.find("AI script yard: state Ready");
        EXPECT_NE(started, std::string::npos) << log;
        EXPECT_EQ(CountLines(log, "AI script yard: state Ready"), 1) << log;
        EXPECT_LT(started, ready);
        EXPECT_LT(ready, log.find("AI script yard: state ToNorth"));
        // "Ready" goes on only once "SetSide" made Bramble a goodie-baddie,
        // and "Sided" only once "SetSide default" gave it back its type's
        // side.
        const size_t sided = log.find("AI script yard: state Sided");
        const size_t toNorth = log.find("AI script yard: state ToNorth");
        EXPECT_EQ(CountLines(log, "AI script yard: state Sided"), 1) << log;
        EXPECT_LT(ready, sided);
        EXPECT_LT(sided, toNorth);
        EXPECT_NE(toNorth, std::string::npos) << log;
        // Between them "Tough" toughens the player, once.
        const size_t tough = log.find("AI script yard: state Tough");
        EXPECT_EQ(CountLines(log, "AI script yard: state Tough"), 1) << log;
        EXPECT_LT(ready, tough);
        EXPECT_LT(tough, sided);
        // Before "Start" its "Crowd" state, once, puts two guards by the
        // north wall: both start their patrol on their own script.
        const size_t crowd = log.find("AI script yard: state Crowd");
        EXPECT_EQ(CountLines(log, "AI script yard: state Crowd"), 1) << log;
        EXPECT_LT(crowd, started);
        EXPECT_GE(CountLines(log, "AI script bramble: state Patrol"), 2) << log;
    }

    // The boot reads the pivot list: Wren's "run" turns about a locator.
    EXPECT_EQ(CountLines(log, "pivots: 1"), 1) << log;

    // The frames are dumped at the screen's size.
    Image frame;
    const std::string framePath = qo_test::FramePath(yard.run, yard.lastFrame);
    ASSERT_TRUE(LoadPng(framePath, &frame)) << framePath;
    EXPECT_EQ(frame.width, kScreenWidth);
    EXPECT_EQ(frame.height, kScreenHeight);
    if (!HasFailure())
        qo_test::RemoveRun(yard.run);
}

// Wren picks up the crate the yard's gizmo file places in front of her,
// carries it a few steps east and throws it (fixtures/firstlevel_crate.txt):
// the grab, then the use button. While carried, the crate is drawn at her
// hand; it flies as a flying part, bounces and comes to rest on the floor at
// least 2 m from where it stood, once, after the throw.
TEST(FirstLevelIsolated, WrenPicksUpAndThrowsTheCrate) {
    YardRun yard;
    YardRunSetup setup;
    setup.env = {{"QO_INPUT_SCRIPT", std::string(QO_TEST_FIXTURES) + "/firstlevel_crate.txt"},
                 {"QO_FRAME_TIME", "0.0333"}};
    setup.awaitedLine = "item rests: yard_crate at";
    setup.levelFrames = 200;
    PlayTheYard(&yard, setup);
    if (HasFatalFailure())
        return;
    const std::string& log = yard.log;
    ExpectACleanRun(yard);
    // The grab (0x20), then the use (0x80) reached player 0's pad.
    const std::string padRecord = "pad record: player 0 held ";
    const size_t grab = log.find(padRecord + "0x20 stick 0x0");
    const size_t use = log.find(padRecord + "0x80 stick 0x0");
    ASSERT_NE(grab, std::string::npos) << log;
    ASSERT_NE(use, std::string::npos) << log;
    EXPECT_LT(grab, use);
    // It rests once, after the throw, on the floor and 2 m or more from its
    // place (0, 0.3, 0.3: tools/content/data/yarditems.txt).
    const std::string rests = "item rests: yard_crate at";
    const size_t at = log.find(rests);
    ASSERT_NE(at, std::string::npos) << log;
    EXPECT_GT(at, use) << log;
    EXPECT_EQ(log.find(rests, at + 1), std::string::npos) << log;
    float x = 0.0f, y = 0.0f, z = 0.0f;
    ASSERT_EQ(std::sscanf(log.c_str() + at + rests.size(), " %f %f %f", &x, &y, &z), 3)
        << log.substr(at, log.find('\n', at) - at);
    EXPECT_NEAR(y, 0.0f, kFloorTolerance);
    EXPECT_GE(std::hypot(x - 0.0f, z - 0.3f), 2.0f) << x << " " << z;
    // While she carries it, it is drawn at her hand (her right hand,
    // locator 1): beside her, by her middle; never once it flies.
    const std::string drawn = "held item drawn: yard_crate at";
    int drawnCount = 0;
    for (size_t d = log.find(drawn); d != std::string::npos; d = log.find(drawn, d + 1)) {
        ++drawnCount;
        const std::string line = log.substr(d, log.find('\n', d) - d);
        EXPECT_GT(d, grab) << line;
        EXPECT_LT(d, at) << line;
        float hx = 0.0f, hy = 0.0f, hz = 0.0f;
        int locator = -1;
        ASSERT_EQ(std::sscanf(line.c_str() + drawn.size(), " %f %f %f locator %d", &hx, &hy, &hz,
                              &locator),
                  4)
            << line;
        EXPECT_EQ(locator, 1) << line;
        // Her place in the camera record before it.
        const size_t record = log.rfind("camera record:", d);
        ASSERT_NE(record, std::string::npos) << line;
        const size_t player = log.find(" player ", record);
        float px = 0.0f, py = 0.0f, pz = 0.0f;
        ASSERT_EQ(std::sscanf(log.c_str() + player, " player %f %f %f", &px, &py, &pz), 3) << line;
        EXPECT_LE(std::hypot(hx - px, hz - pz), 0.5f) << line;
        EXPECT_LE(std::fabs(hy - py), 0.5f) << line;
    }
    EXPECT_GT(drawnCount, 0) << "the carried crate was never drawn in her hand";
    if (!HasFailure())
        qo_test::RemoveRun(yard.run);
}

// Wren picks up the pot the yard's gizmo file places behind the start camera
// (fixtures/yardpot_keys.txt), turns south and throws it: it leaves her
// hand once, after the use press, rises well above the height it left at,
// falls back to the floor further on (an arc, not a drop or a slide), and
// comes to rest on the floor at least 3 m from where it stood, once.
TEST(FirstLevelIsolated, WrenPicksUpThePotAndThrowsItInAnArc) {
    YardRun yard;
    YardRunSetup setup;
    setup.env = {{"QO_INPUT_SCRIPT", std::string(QO_TEST_FIXTURES) + "/yardpot_keys.txt"},
                 {"QO_FRAME_TIME", "0.0333"}};
    setup.awaitedLine = "item rests: yard_pot at";
    setup.levelFrames = 300;
    PlayTheYard(&yard, setup);
    if (HasFatalFailure())
        return;
    const std::string& log = yard.log;
    ExpectACleanRun(yard);
    const std::string padRecord = "pad record: player 0 held ";
    const size_t grab = log.find(padRecord + "0x20 stick 0x0");
    const size_t use = log.find(padRecord + "0x80 stick 0x0");
    ASSERT_NE(grab, std::string::npos) << log;
    ASSERT_NE(use, std::string::npos) << log;
    EXPECT_LT(grab, use);
    // Carried between the grab and the throw, drawn at her hand.
    const size_t drawn = log.find("held item drawn: yard_pot at");
    ASSERT_NE(drawn, std::string::npos) << log;
    EXPECT_GT(drawn, grab);
    // One throw, after the use press; the crate stays where it is.
    const std::string thrown = "item thrown: yard_pot from";
    const size_t launch = log.find(thrown);
    ASSERT_NE(launch, std::string::npos) << log;
    EXPECT_GT(launch, use);
    EXPECT_EQ(CountLines(log, "item thrown: yard_pot"), 1) << log;
    EXPECT_EQ(log.find("held item drawn: yard_pot at", launch), std::string::npos)
        << "drawn in her hand after the throw";
    float lx = 0.0f, ly = 0.0f, lz = 0.0f;
    ASSERT_EQ(std::sscanf(log.c_str() + launch + thrown.size(), " %f %f %f", &lx, &ly, &lz), 3);
    const std::string rests = "item rests: yard_pot at";
    const size_t at = log.find(rests);
    ASSERT_NE(at, std::string::npos) << log;
    EXPECT_GT(at, launch);
    EXPECT_EQ(CountLines(log, rests), 1) << log;
    // The flight's first arc: from the launch up to its top and down to the
    // floor (the first point no higher than the pot's resting middle, 0.3).
    struct FlightPoint {
        float x, y, z;
    };
    std::vector<FlightPoint> flight;
    const std::string flies = "item flies: yard_pot at";
    for (size_t f = log.find(flies, launch); f != std::string::npos && f < at;
         f = log.find(flies, f + 1)) {
        FlightPoint pt{};
        ASSERT_EQ(std::sscanf(log.c_str() + f + flies.size(), " %f %f %f", &pt.x, &pt.y, &pt.z), 3);
        flight.push_back(pt);
    }
    ASSERT_GT(flight.size(), 10u) << log;
    size_t top = 0, down = flight.size();
    for (size_t i = 0; i < flight.size() && down == flight.size(); ++i) {
        if (flight[i].y > flight[top].y)
            top = i;
        if (i > top && flight[i].y <= 0.3f + kFloorTolerance)
            down = i;
    }
    ASSERT_LT(down, flight.size()) << "it never came down";
    EXPECT_GT(top, 2u) << "it rose for a while";
    EXPECT_GT(flight[top].y, ly + 0.3f) << "the top of its arc";
    EXPECT_GT(down, top + 2) << "and fell for a while";
    // Ever further from her over the arc.
    float far = 0.0f;
    for (size_t i = 0; i <= down; ++i) {
        const float d = std::hypot(flight[i].x - lx, flight[i].z - lz);
        EXPECT_GT(d, far) << i;
        far = d;
    }
    EXPECT_GE(far, 2.0f);
    // At rest on the floor, 3 m or more from its place (-2.45, -10.15:
    // tools/content/data/yarditems.txt).
    float x = 0.0f, y = 0.0f, z = 0.0f;
    ASSERT_EQ(std::sscanf(log.c_str() + at + rests.size(), " %f %f %f", &x, &y, &z), 3);
    EXPECT_NEAR(y, 0.0f, kFloorTolerance);
    EXPECT_GE(std::hypot(x + 2.45f, z + 10.15f), 3.0f) << x << " " << z;
    if (!HasFailure())
        qo_test::RemoveRun(yard.run);
}

// Wren builds the pile of slabs in the pit (fixtures/yardbuild_keys.txt):
// she runs east, then north into the pit's north-east corner, where the
// pile lies, and holds the action button there. The three slabs fly to
// their places in a small wall along the pit's north side, the pile reports
// it is finished once, and its reward of 100 coins is paid once.
TEST(FirstLevelIsolated, WrenBuildsThePileOfSlabsInThePit) {
    YardRun yard;
    YardRunSetup setup;
    // At a fixed frame time her run ends in the same place on any machine.
    setup.env = {{"QO_INPUT_SCRIPT", std::string(QO_TEST_FIXTURES) + "/yardbuild_keys.txt"},
                 {"QO_FRAME_TIME", "0.0333"}};
    setup.awaitedLine = "build-it reward: yard_pile";
    // The reward comes some 150 frames in; the frames after it would show a
    // second finish or payment.
    setup.levelFrames = 200;
    PlayTheYard(&yard, setup);
    if (HasFatalFailure())
        return;
    const std::string& log = yard.log;
    ExpectACleanRun(yard);
    const size_t held = log.find("pad record: player 0 held 0x20 stick 0x0");
    const size_t finished = log.find("build-it finished: yard_pile, 3 pieces");
    ASSERT_NE(held, std::string::npos) << log;
    ASSERT_NE(finished, std::string::npos) << log;
    EXPECT_LT(held, finished);
    EXPECT_EQ(CountLines(log, "build-it finished: yard_pile"), 1) << log;
    // Each slab where its loop puts it built (tools/content/data/yard.txt):
    // one above the other at 6.5, 5.8 on the pit's floor (y -2).
    for (int i = 0; i < 3; ++i) {
        const std::string piece = "build-it piece: yard_pile " + std::to_string(i) + " at";
        const size_t at = log.find(piece, finished);
        ASSERT_NE(at, std::string::npos) << piece << "\n" << log;
        float x = 0.0f, y = 0.0f, z = 0.0f;
        ASSERT_EQ(std::sscanf(log.c_str() + at + piece.size(), " %f %f %f", &x, &y, &z), 3);
        EXPECT_NEAR(x, 6.5f, 0.01f) << i;
        EXPECT_NEAR(y, -2.0f + 0.2f * float(i), 0.01f) << i;
        EXPECT_NEAR(z, 5.8f, 0.01f) << i;
    }
    EXPECT_NE(log.find("build-it reward: yard_pile pays 100 coins", finished), std::string::npos)
        << log;
    EXPECT_EQ(CountLines(log, "build-it reward: yard_pile"), 1) << log;
    // The floor probe under Wren (her camera records' floor): the yard's
    // floor (y 0) at her start in the yard's middle, the pit's (y -2) once
    // she runs about in it.
    const PlayerTrack track = ReadPlayerTrack(log, log.find("level play starts:"), 0);
    ASSERT_FALSE(track.samples.empty()) << log;
    const auto floorOf = [](const PlayerSample& s) {
        const size_t at = s.record.find(" floor ");
        float y = 1e9f;
        return at != std::string::npos && std::sscanf(s.record.c_str() + at, " floor %f", &y) == 1
                   ? y
                   : 1e9f;
    };
    EXPECT_NEAR(track.samples.front().x, 0.0f, 0.01f) << track.samples.front().record;
    EXPECT_NEAR(track.samples.front().z, 0.0f, 0.01f) << track.samples.front().record;
    EXPECT_NEAR(floorOf(track.samples.front()), 0.0f, 0.01f) << track.samples.front().record;
    const auto inPit = std::find_if(track.samples.begin(), track.samples.end(), [&](auto& s) {
        return s.y < -1.0f && std::fabs(floorOf(s) + 2.0f) < 0.01f;
    });
    EXPECT_NE(inPit, track.samples.end()) << log;
    if (!HasFailure())
        qo_test::RemoveRun(yard.run);
}

// The yard's lift (yarditems.txt: height 8, south of the 1.4 m block) rises
// to its top and comes down again while the level runs, and Wren, whose
// type may use hatches, walks south to the hatch in the south wall straight
// in front of her start, presses the special button and crawls through:
// in at the one, out of the other 8 m west after the 2 s out of sight.
TEST(FirstLevelIsolated, TheLiftCyclesAndWrenCrawlsThroughTheHatchPair) {
    YardRun yard;
    YardRunSetup setup;
    setup.env = {{"QO_INPUT_SCRIPT", std::string(QO_TEST_FIXTURES) + "/yardhatch_keys.txt"},
                 {"QO_FRAME_TIME", "0.0333"}};
    setup.awaitedLine = "teleport: Wren out of";
    setup.levelFrames = 330;
    PlayTheYard(&yard, setup);
    if (HasFatalFailure())
        return;
    const std::string& log = yard.log;
    ExpectACleanRun(yard);
    // The lift's platform part: 0.0305 over the lift's foot, and 8 units of
    // 0.09144 higher at the top.
    const std::string top = "lift: yard_lift at the top, ";
    const size_t up = log.find(top);
    ASSERT_NE(up, std::string::npos) << log;
    float offset = 0.0f, platform = 0.0f;
    ASSERT_EQ(
        std::sscanf(log.c_str() + up + top.size(), "%f m up, platform at %f", &offset, &platform),
        2);
    EXPECT_NEAR(offset, 8 * 0.09144f, 1e-3f);
    // The record is written once the parts stand at the top (the lift's
    // foot lies 0.09 below the floor, its platform level with it).
    EXPECT_NEAR(platform, -0.09f + 0.0305f + 8 * 0.09144f, 0.01f);
    EXPECT_NE(log.find("lift: yard_lift at the bottom", up), std::string::npos) << log;
    // In at the hatch south of her start, out of its pair.
    const size_t in = log.find("teleport: Wren into yard_hatch_a, bound for yard_hatch_b");
    const std::string outLine = "teleport: Wren out of yard_hatch_b at";
    const size_t out = log.find(outLine);
    ASSERT_NE(in, std::string::npos) << log;
    ASSERT_NE(out, std::string::npos) << log;
    EXPECT_LT(in, out);
    EXPECT_EQ(CountLines(log, "teleport: Wren into"), 1) << log;
    float x = 0.0f, y = 0.0f, z = 0.0f;
    ASSERT_EQ(std::sscanf(log.c_str() + out + outLine.size(), " %f %f %f", &x, &y, &z), 3);
    // The far hatch's near point: 0.3 m into the yard from the wall's face.
    EXPECT_NEAR(x, -8.0f, 0.1f);
    EXPECT_NEAR(z, -19.7f, 0.15f);
    EXPECT_NEAR(y, 0.0f, 0.1f);
    if (!HasFailure())
        qo_test::RemoveRun(yard.run);
}

// Wren rides the yard's lift (yarditems.txt: against the 1.4 m block's south
// face, under the ledges, its platform level with the floor at the bottom;
// its platform's body is the yard's lift special's, yard.txt), steered there
// by player 0's pad (fixtures/yardlift_keys.txt). Standing, her hands reach
// just over the ledges, yet a player on the ground never catches a ledge:
// it is the lift lifting her that makes her catch the ledge above it. When
// she steps on in the lift's cycle decides whether the still rising
// platform then lifts her off the ledge again and carries her to its top,
// or she stays hanging as it lowers: the run's frame pacing picks one, so
// the test asks for the lift and the catch, not for the ride's end.
// Half the yard's lift platform's width along x (yard.txt), and how far she
// rises on it at least before she catches the ledge (more than any step).
constexpr float kLiftPlatformHalfWidth = 1.0f;
constexpr float kLiftRiseBeforeCatch = 0.3f;

TEST(FirstLevelIsolated, TheLiftLiftsWrenUpToTheLedgeAboveIt) {
    YardRun yard;
    YardRunSetup setup;
    // The lift cycles by itself: at a fixed frame time Wren comes to it at
    // the same point of its cycle however fast the machine draws.
    setup.env = {{"QO_INPUT_SCRIPT", std::string(QO_TEST_FIXTURES) + "/yardlift_keys.txt"},
                 {"QO_FRAME_TIME", "0.0333"}};
    setup.awaitedLine = "ledge grab: yard_ledge";
    setup.levelFrames = 30;
    PlayTheYard(&yard, setup);
    if (HasFatalFailure())
        return;
    const std::string& log = yard.log;
    ExpectACleanRun(yard);
    const std::string grab = "ledge grab: ";
    const size_t at = log.find(grab);
    ASSERT_NE(at, std::string::npos) << log;
    char ledge[32] = "";
    float x = 0.0f, y = 0.0f, z = 0.0f;
    ASSERT_EQ(std::sscanf(log.c_str() + at + grab.size(), "%31s at %f %f %f", ledge, &x, &y, &z),
              4);
    // Her hands on the ledge line (the block's top, its south face), over
    // the lift's platform (2 m wide about x 13).
    EXPECT_NEAR(y, 1.4f, 1e-3f);
    EXPECT_NEAR(z, 10.5f, 1e-3f);
    EXPECT_NEAR(x, 13.0f, kLiftPlatformHalfWidth + 0.01f);
    // Before it she stood on the platform as it rose: lifted off the floor
    // right there, well above her standing height.
    float highest = 0.0f;
    for (size_t r = log.find("camera record:"); r != std::string::npos && r < at;
         r = log.find("camera record:", r + 1)) {
        const size_t player = log.find(" player ", r);
        float px = 0.0f, py = 0.0f, pz = 0.0f;
        if (player != std::string::npos &&
            std::sscanf(log.c_str() + player, " player %f %f %f", &px, &py, &pz) == 3 &&
            std::fabs(px - 13.0f) < kLiftPlatformHalfWidth && pz > 9.5f)
            highest = std::max(highest, py);
    }
    EXPECT_GE(highest - kWrenMiddleAboveFeet, kLiftRiseBeforeCatch) << log;
    if (!HasFailure())
        qo_test::RemoveRun(yard.run);
}

// Wren walks into the north face of the push block south-east of her start
// and, once she leans on it, pushes it south along the floor until it clicks
// onto the end point of its special's path, 3 m south of its place, and
// stays there: on the floor and in its column.
TEST(FirstLevelIsolated, WrenPushesTheYardBlockSouthAlongTheFloor) {
    YardRun yard;
    YardRunSetup setup;
    // At a fixed frame time the pushed block moves alike however fast the
    // machine draws.
    setup.env = {{"QO_INPUT_SCRIPT", std::string(QO_TEST_FIXTURES) + "/yardpush_keys.txt"},
                 {"QO_FRAME_TIME", "0.0333"}};
    setup.awaitedLine = "push block rest: yard_block";
    setup.levelFrames = 30;
    PlayTheYard(&yard, setup);
    if (HasFatalFailure())
        return;
    const std::string& log = yard.log;
    ExpectACleanRun(yard);
    const std::string rest = "push block rest: yard_block at ";
    const size_t at = log.find(rest);
    ASSERT_NE(at, std::string::npos) << log;
    float x = 0.0f, y = 0.0f, z = 0.0f;
    ASSERT_EQ(std::sscanf(log.c_str() + at + rest.size(), "%f %f %f", &x, &y, &z), 3);
    // It stood at 3 0 -8; pushed along z only, on the floor.
    EXPECT_FLOAT_EQ(x, 3.0f);
    EXPECT_NEAR(y, 0.0f, 1e-3f);
    EXPECT_LT(z, -10.0f) << log;
    EXPECT_GT(z, -12.0f) << log;
    // It glided onto its end point once, before it came to rest there; the
    // path's other two points lie off its way.
    const std::string click = "push block click: yard_block at 3.000 0.000 -11.000";
    const size_t clicked = log.find(click);
    EXPECT_NE(clicked, std::string::npos) << log;
    EXPECT_LT(clicked, at);
    EXPECT_EQ(log.find("push block click", clicked + 1), std::string::npos);
    EXPECT_NEAR(z, -11.0f, 1e-3f);
    if (!HasFailure())
        qo_test::RemoveRun(yard.run);
}

namespace {

// A ledge's or a ladder's record line of the log: where it is (npos when
// there is none), the gizmo's name and the point it gives.
struct ClimbLine {
    size_t at = std::string::npos;
    std::string gizmo;
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

// The first "ledge <what>" line at or after `from`, with the hands' point.
ClimbLine FindLedgeLine(const std::string& log, const std::string& what, size_t from) {
    ClimbLine line;
    const std::string head = "ledge " + what + ": ";
    const size_t at = log.find(head, from);
    char ledge[32] = "";
    if (at == std::string::npos || std::sscanf(log.c_str() + at + head.size(), "%31s at %f %f %f",
                                               ledge, &line.x, &line.y, &line.z) != 4)
        return line;
    line.at = at;
    line.gizmo = ledge;
    return line;
}

// The highest player position of the camera records between two places of
// the log.
float HighestPlayerBetween(const std::string& log, size_t from, size_t to) {
    float highest = -1e9f;
    for (size_t r = log.find("camera record:", from); r != std::string::npos && r < to;
         r = log.find("camera record:", r + 1)) {
        const size_t player = log.find(" player ", r);
        float px = 0.0f, py = 0.0f, pz = 0.0f;
        if (player != std::string::npos &&
            std::sscanf(log.c_str() + player, " player %f %f %f", &px, &py, &pz) == 3)
            highest = std::max(highest, py);
    }
    return highest;
}

// The first "ladder <what>" line of the yard's ladder at or after `from`,
// with the climber's position.
ClimbLine FindLadderLine(const std::string& log, const std::string& what, size_t from) {
    ClimbLine line;
    const std::string head = "ladder " + what + ": yard_ladder at ";
    const size_t at = log.find(head, from);
    if (at == std::string::npos ||
        std::sscanf(log.c_str() + at + head.size(), "%f %f %f", &line.x, &line.y, &line.z) != 3)
        return line;
    line.at = at;
    line.gizmo = "yard_ladder";
    return line;
}

}  // namespace

// Wren jumps at the yard's 2 m block (yarditems.txt: six ledges along the
// top of its south face, out of reach standing), steered there by player
// 0's pad (fixtures/yardledge_keys.txt): she catches a ledge as she falls
// back past it, shuffles west with the stick onto the next ledge and climbs
// up with the jump button, which lifts her soles over the block's top.
// The yard's top of the block and its south face; how far her soles rise
// over it at least on the climb (the climb aims for 0.2).
constexpr float kHighLedgeTop = 2.0f;
constexpr float kHighLedgeFaceZ = 9.0f;
constexpr float kClimbClearsTheTop = 0.15f;

TEST(FirstLevelIsolated, WrenJumpsToAHighLedgeShufflesAlongItAndClimbsUp) {
    YardRun yard;
    YardRunSetup setup;
    setup.env = {{"QO_INPUT_SCRIPT", std::string(QO_TEST_FIXTURES) + "/yardledge_keys.txt"},
                 {"QO_FRAME_TIME", "0.0333"}};
    setup.awaitedLine = "ledge climb up: yard_high";
    PlayTheYard(&yard, setup);
    if (HasFatalFailure())
        return;
    const std::string& log = yard.log;
    ExpectACleanRun(yard);
    const ClimbLine grab = FindLedgeLine(log, "grab", 0);
    ASSERT_NE(grab.at, std::string::npos) << log;
    EXPECT_EQ(grab.gizmo.rfind("yard_high", 0), 0u) << grab.gizmo;
    EXPECT_NEAR(grab.y, kHighLedgeTop, 1e-3f);
    EXPECT_NEAR(grab.z, kHighLedgeFaceZ, 1e-3f);
    // She caught it coming down from her jump: her soles were higher than
    // the ledge before it.
    EXPECT_GT(HighestPlayerBetween(log, 0, grab.at) - kWrenMiddleAboveFeet, kHighLedgeTop) << log;
    // West along the face onto another of the six, her hands on its line.
    const ClimbLine shuffle = FindLedgeLine(log, "shuffle onto", grab.at);
    ASSERT_NE(shuffle.at, std::string::npos) << log;
    EXPECT_EQ(shuffle.gizmo.rfind("yard_high", 0), 0u) << shuffle.gizmo;
    EXPECT_NE(shuffle.gizmo, grab.gizmo);
    EXPECT_LT(shuffle.x, grab.x);
    EXPECT_NEAR(shuffle.y, kHighLedgeTop, 1e-3f);
    EXPECT_NEAR(shuffle.z, kHighLedgeFaceZ, 1e-3f);
    // Still hanging as the script asked (x below -4), she climbs up.
    const ClimbLine climb = FindLedgeLine(log, "climb up", shuffle.at);
    ASSERT_NE(climb.at, std::string::npos) << log;
    EXPECT_EQ(climb.gizmo, shuffle.gizmo);
    EXPECT_LT(climb.x, -4.0f);
    EXPECT_NEAR(climb.y, kHighLedgeTop, 1e-3f);
    const size_t nextGrab = log.find("ledge grab:", climb.at);
    EXPECT_GE(HighestPlayerBetween(log, climb.at, nextGrab) - kWrenMiddleAboveFeet,
              kHighLedgeTop + kClimbClearsTheTop)
        << log.substr(climb.at, 4000);
    if (!HasFailure())
        qo_test::RemoveRun(yard.run);
}

// Wren walks north along the east side of the yard's steps into the ladder
// up the landing's east face (yarditems.txt), steered by player 0's pad
// (fixtures/yardladder_keys.txt): the ladder takes her from the ground and
// she climbs, the stick held forward, until her hands pass its top, where
// she jumps off it upward, her soles over the landing. Nothing carries her
// across onto the landing in the air, so she falls back onto the ladder,
// which holds her, and the stick climbs her to the top again.
// The ladder's line (its foot's x and z) and how far in front of it a
// climber stands at most; how far she climbs at least before the top exit
// and rises after it; the landing's top (yard.txt).
constexpr float kLadderX = 8.55f;
constexpr float kLadderZ = 15.5f;
constexpr float kLadderStandOff = 0.5f;
constexpr float kLadderClimbed = 0.9f;
constexpr float kTopExitRise = 0.15f;
constexpr float kLandingTop = 1.5f;

TEST(FirstLevelIsolated, WrenClimbsTheLadderToItsTopAndJumpsOff) {
    YardRun yard;
    YardRunSetup setup;
    setup.env = {{"QO_INPUT_SCRIPT", std::string(QO_TEST_FIXTURES) + "/yardladder_keys.txt"},
                 {"QO_FRAME_TIME", "0.0333"}};
    setup.awaitedLine = "ladder top exit: yard_ladder";
    setup.awaitedTimes = 2;
    setup.levelFrames = 30;
    PlayTheYard(&yard, setup);
    if (HasFatalFailure())
        return;
    const std::string& log = yard.log;
    ExpectACleanRun(yard);
    // Taken from the ground (her position half a metre over her soles).
    const ClimbLine grab = FindLadderLine(log, "grab", 0);
    ASSERT_NE(grab.at, std::string::npos) << log;
    EXPECT_NEAR(grab.y, kWrenMiddleAboveFeet, kFloorTolerance);
    EXPECT_NEAR(grab.x, kLadderX, kLadderStandOff + 0.5f);
    // Up the ladder, in front of its line, to the top.
    const ClimbLine exit = FindLadderLine(log, "top exit", grab.at);
    ASSERT_NE(exit.at, std::string::npos) << log;
    EXPECT_GE(exit.y - grab.y, kLadderClimbed);
    EXPECT_GT(exit.x, kLadderX);
    EXPECT_LT(exit.x, kLadderX + kLadderStandOff);
    EXPECT_NEAR(exit.z, kLadderZ, 0.05f);
    // The jump off lifts her over the place she left, her soles over the
    // landing.
    const ClimbLine again = FindLadderLine(log, "grab", exit.at);
    ASSERT_NE(again.at, std::string::npos) << log;
    const float highest = HighestPlayerBetween(log, exit.at, again.at);
    EXPECT_GE(highest, exit.y + kTopExitRise) << log.substr(exit.at, 4000);
    EXPECT_GT(highest - kWrenMiddleAboveFeet, kLandingTop) << log.substr(exit.at, 4000);
    // Caught again in the air, high on the ladder, and climbed by the stick
    // to the top once more.
    EXPECT_GT(again.y, grab.y + kLadderClimbed - 0.1f);
    const ClimbLine second = FindLadderLine(log, "top exit", again.at);
    ASSERT_NE(second.at, std::string::npos) << log;
    EXPECT_NEAR(second.y, exit.y, 0.05f);
    if (!HasFailure())
        qo_test::RemoveRun(yard.run);
}

namespace {

// The last frame of the run, shrunk: not one colour and, unless the kept
// image is being rewritten (the run's image is returned for that), like the
// kept image.
Image CheckTheYardIsDrawn(const YardRun& yard) {
    Image frame;
    const std::string framePath = qo_test::FramePath(yard.run, yard.lastFrame);
    EXPECT_TRUE(LoadPng(framePath, &frame)) << framePath;
    if (frame.pixels.empty())
        return frame;
    const Image shrunk = Shrink(frame, kKeptWidth, kKeptHeight);
    std::set<int> colours;
    for (const Rgb& c : shrunk.pixels)
        colours.insert(c.r << 16 | c.g << 8 | c.b);
    EXPECT_GT(colours.size(), 1u) << "the frame is one colour";
    const char* update = std::getenv("QO_UPDATE_KEPT_IMAGES");
    if (update && std::strcmp(update, "1") == 0)
        return shrunk;
    const std::string kept = std::string(QO_TEST_FIXTURES) + "/firstlevel_yard.png";
    Image expected;
    EXPECT_TRUE(LoadPng(kept, &expected))
        << kept << " cannot be read (QO_UPDATE_KEPT_IMAGES=1 writes it)";
    if (expected.width != kKeptWidth || expected.height != kKeptHeight) {
        ADD_FAILURE() << kept << " is not " << kKeptWidth << " x " << kKeptHeight;
        return shrunk;
    }
    const Difference d = Compare(shrunk, expected);
    const std::string seen = yard.run.folder + "/seen.png";
    SavePng(seen, shrunk);
    for (int c = 0; c < 3; ++c)
        EXPECT_LE(d.mean[c], kMaxMeanDifference)
            << "channel " << c << "; this run's image: " << seen;
    EXPECT_LE(d.differingShare, kMaxDifferingShare) << "this run's image: " << seen;
    return shrunk;
}

// The yard rains ("camera_rain"): from 60 frames into the level on, drops
// fall through the lower half of the frame, where the start camera sees only
// the yard's floor. A drop pixel looks like a drop and is changed by the
// frame 10 frames later (drops fall 15 m a second). The first frame
// pair that shows drops passes (the yard's clock plays its mini-cut, whose
// shots look elsewhere, only 45 s into the level).
void CheckTheRainFalls(const YardRun& yard) {
    constexpr int kRainFramesIn = 60;
    constexpr int kDropChange = 60;
    constexpr int kLeastDropPixels = 100;
    const std::map<int, double> dumped = qo_test::DumpedFrames(yard.run.frames);
    int best = 0, bestFrame = -1;
    for (auto at = dumped.lower_bound(yard.levelStartFrame + kRainFramesIn);
         at != dumped.end() && best < kLeastDropPixels;
         at = dumped.lower_bound(at->first + kDumpEvery)) {
        Image frame, next;
        if (!dumped.count(at->first + kDumpEvery) ||
            !LoadPng(qo_test::FramePath(yard.run, at->first), &frame) ||
            !LoadPng(qo_test::FramePath(yard.run, at->first + kDumpEvery), &next) ||
            frame.pixels.size() != next.pixels.size())
            continue;
        int drops = 0;
        for (int y = frame.height / 2; y < frame.height; ++y)
            for (int x = 0; x < frame.width; ++x) {
                const size_t i = size_t(y) * frame.width + x;
                const Rgb& c = frame.pixels[i];
                const Rgb& n = next.pixels[i];
                const int change = std::abs(c.r - n.r) + std::abs(c.g - n.g) + std::abs(c.b - n.b);
                drops += LooksLikeADrop(c) && change > kDropChange;
            }
        if (drops > best)
            best = drops, bestFrame = at->first;
    }
    EXPECT_GE(best, kLeastDropPixels) << "best frame " << bestFrame << " of " << yard.run.frames;
}

// The yard's script puts on its show as the level starts: a camera cut to
// the pit (mode 2 in the camera records) for two seconds, then the game
// camera back. A frame of the cut, 40 frames in, is unlike the kept image
// (the last frame is like it again).
void CheckTheShowCutsToThePit(const YardRun& yard) {
    const size_t show = yard.log.find("AI script yard: state Show");
    ASSERT_NE(show, std::string::npos) << yard.log;
    const size_t cut = yard.log.find("camera record: mode 2 ", show);
    ASSERT_NE(cut, std::string::npos) << yard.log;
    EXPECT_NE(yard.log.find("target 6.000 -1.000 4.000", cut), std::string::npos);
    EXPECT_NE(yard.log.find("AI script yard: state Brawl", cut), std::string::npos);
    Image frame, kept;
    ASSERT_TRUE(LoadPng(qo_test::FramePath(yard.run, yard.levelStartFrame + 40), &frame));
    ASSERT_TRUE(LoadPng(std::string(QO_TEST_FIXTURES) + "/firstlevel_yard.png", &kept));
    const Difference d = Compare(Shrink(frame, kKeptWidth, kKeptHeight), kept);
    EXPECT_TRUE(d.differingShare > kMaxDifferingShare || d.mean[0] > kMaxMeanDifference ||
                d.mean[1] > kMaxMeanDifference || d.mean[2] > kMaxMeanDifference)
        << "the cut's frame differs in " << d.differingShare << " of its pixels";
}

}  // namespace

// The yard as drawn: the last frame is not one colour and looks like the kept
// image; earlier frames show its rain and the show's cut.
TEST(FirstLevelIsolated, TheYardIsDrawnLikeTheKeptImage) {
    YardRun yard;
    YardRunSetup setup;
    // At a fixed frame time, every frame dumped, the compared frame is the
    // level's 300th on any machine.
    setup.env = {{"QO_FRAME_TIME", "0.0333"}};
    setup.dumpEvery = 1;
    PlayTheYard(&yard, setup);
    if (HasFatalFailure())
        return;
    CheckTheRainFalls(yard);
    CheckTheShowCutsToThePit(yard);
    const Image shrunk = CheckTheYardIsDrawn(yard);
    // The yard's characters are skinned on the processor by the deformation
    // jobs (the first such mesh is logged once), and still look as kept.
    EXPECT_EQ(CountLines(yard.log, "skinned on the processor: "), 1) << yard.log;
    const char* update = std::getenv("QO_UPDATE_KEPT_IMAGES");
    if (update && std::strcmp(update, "1") == 0) {
        const std::string kept = std::string(QO_TEST_FIXTURES) + "/firstlevel_yard.png";
        ASSERT_TRUE(SavePng(kept, shrunk)) << kept;
        std::printf("kept image rewritten: %s\n", kept.c_str());
    }
    if (!HasFailure())
        qo_test::RemoveRun(yard.run);  // else the run folder stays for a look
}

// The legal page's panels and text object draw while the page plays: some
// dumped frame of the boot holds the panel's blue (40, 60, 160) over its
// rectangle (1.2 by 0.3 GUI units around (0, 0.45): columns 128 to 512, rows
// 96 to 168 of 480), the bitmap panel's yellow and green checker over its
// square (0.2 GUI units around (0, 0.75): columns 288 to 352, rows 36 to 84)
// and is dark but for glyph pixels of the text inside its block (centred,
// below the middle: GUI y -0.2 is row 288).
TEST(FirstLevelIsolated, TheLegalPageShowsItsPanelAndText) {
    YardRun yard;
    YardRunSetup setup;
    // At a fixed frame time the boot's pages play as many frames, each one
    // drawn, on any machine.
    setup.env = {{"QO_FRAME_TIME", "0.0333"}};
    setup.levelFrames = kDumpEvery;
    PlayTheYard(&yard, setup);
    if (HasFatalFailure())
        return;
    ExpectACleanRun(yard);
    constexpr int kBlockLeft = 120, kBlockRight = 520, kBlockTop = 250, kBlockBottom = 330;
    constexpr int kPanelLeft = 136, kPanelRight = 504, kPanelTop = 104, kPanelBottom = 160;
    constexpr Rgb kPanel = {40, 60, 160};
    constexpr int kPanelTolerance = 24;
    constexpr int kMarkLeft = 292, kMarkRight = 348, kMarkTop = 40, kMarkBottom = 80;
    int bestInside = 0, bestFrame = -1;
    double bestPanelShare = 0.0;
    bool markSeen = false;
    for (const auto& [number, time] : qo_test::DumpedFrames(yard.run.frames)) {
        Image image;
        if (!LoadPng(qo_test::FramePath(yard.run, number), &image) || image.width != kScreenWidth ||
            image.height != kScreenHeight)
            continue;
        int inside = 0, outside = 0, panel = 0, yellow = 0, green = 0;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                const Rgb& c = image.pixels[size_t(y) * image.width + x];
                if (x >= kMarkLeft && x < kMarkRight && y >= kMarkTop && y < kMarkBottom) {
                    yellow += c.r > 150 && c.g > 150 && c.b < 100;
                    green += c.r < 100 && c.g > 120 && c.b < 120;
                    continue;
                }
                if (x >= kPanelLeft && x < kPanelRight && y >= kPanelTop && y < kPanelBottom) {
                    panel += std::abs(c.r - kPanel.r) <= kPanelTolerance &&
                             std::abs(c.g - kPanel.g) <= kPanelTolerance &&
                             std::abs(c.b - kPanel.b) <= kPanelTolerance;
                    continue;
                }
                if (std::min(c.r, std::min(c.g, c.b)) < 64)
                    continue;
                const bool in =
                    x >= kBlockLeft && x < kBlockRight && y >= kBlockTop && y < kBlockBottom;
                ++(in ? inside : outside);
            }
        const double panelShare =
            double(panel) / double((kPanelRight - kPanelLeft) * (kPanelBottom - kPanelTop));
        const int markArea = (kMarkRight - kMarkLeft) * (kMarkBottom - kMarkTop);
        markSeen = markSeen || (yellow * 4 > markArea && green * 4 > markArea);
        if (outside < 20 && panelShare > 0.95 && inside > bestInside) {
            bestInside = inside;
            bestFrame = number;
            bestPanelShare = panelShare;
        }
    }
    // Two lines of some thirty glyphs, a few dozen lit pixels each.
    EXPECT_GE(bestInside, 400) << "best frame " << bestFrame << " (panel share " << bestPanelShare
                               << ")\n"
                               << yard.log;
    EXPECT_TRUE(markSeen) << "no frame shows the bitmap panel's checker";
    if (!HasFailure())
        qo_test::RemoveRun(yard.run);
}

// The boot page's movie ("BootMovie", 0.4 GUI units square around (0, 0.5):
// columns 256 to 384, rows 72 to 168 of 480) plays the content tool's grey
// gradient: some dumped frame of the boot shows, inside that square, grey
// columns alike from top to bottom that brighten from left to right. The
// same movie shows on a model ("BootMovieModel" draws the box "BootScreen",
// columns 491 to 607, rows 225 to 377): the movie's frame stands in for the
// box's red and blue checker, grey rows alike from left to right that
// brighten from the bottom up.
TEST(FirstLevelIsolated, TheBootPagePlaysItsMovie) {
    YardRun yard;
    YardRunSetup setup;
    // At a fixed frame time the boot's pages play as many frames, each one
    // drawn, on any machine.
    setup.env = {{"QO_FRAME_TIME", "0.0333"}};
    setup.levelFrames = kDumpEvery;
    PlayTheYard(&yard, setup);
    if (HasFatalFailure())
        return;
    ExpectACleanRun(yard);
    constexpr int kGreyTolerance = 6;
    constexpr int kLeastRise = 24;
    // Inside the rectangle by a few pixels, away from its filtered edges:
    // how far the grey brightens along the lines (columns, or rows from the
    // bottom up) when each line is one grey and no line is darker than the
    // one before; 0 otherwise.
    struct Area {
        const char* name;
        int left, right, top, bottom;
        bool columns;
    };
    auto rise = [](const Image& image, const Area& a) {
        const int lines = a.columns ? a.right - a.left : a.bottom - a.top;
        const int along = a.columns ? a.bottom - a.top : a.right - a.left;
        int previous = -1, first = -1;
        for (int i = 0; i < lines; ++i) {
            auto at = [&](int j) -> const Rgb& {
                const int x = a.columns ? a.left + i : a.left + j;
                const int y = a.columns ? a.top + j : a.bottom - 1 - i;
                return image.pixels[size_t(y) * image.width + x];
            };
            const Rgb& start = at(0);
            for (int j = 0; j < along; ++j) {
                const Rgb& c = at(j);
                if (std::abs(c.r - c.g) > kGreyTolerance || std::abs(c.g - c.b) > kGreyTolerance ||
                    std::abs(c.g - start.g) > kGreyTolerance)
                    return 0;
            }
            if (start.g + kGreyTolerance < previous)
                return 0;
            previous = start.g;
            if (first < 0)
                first = start.g;
        }
        return previous - first;
    };
    const Area areas[] = {
        {"the quad", 262, 378, 78, 162, true},
        {"the model", 500, 598, 235, 368, false},
    };
    for (const Area& area : areas) {
        int bestRise = 0, bestFrame = -1;
        for (const auto& [number, time] : qo_test::DumpedFrames(yard.run.frames)) {
            Image image;
            if (!LoadPng(qo_test::FramePath(yard.run, number), &image) ||
                image.width != kScreenWidth || image.height != kScreenHeight)
                continue;
            if (const int r = rise(image, area); r > bestRise) {
                bestRise = r;
                bestFrame = number;
            }
        }
        EXPECT_GE(bestRise, kLeastRise) << area.name << ": best frame " << bestFrame << "\n"
                                        << yard.log;
    }
    if (!HasFailure())
        qo_test::RemoveRun(yard.run);
}

// A script with a bad line stops the game before it starts, naming the line.
TEST(FirstLevelIsolated, ABadInputScriptStopsTheGameBeforeItStarts) {
    const std::string build = qo_test::ProgramDir() + "..";
    const std::string script = std::string(QO_TEST_FIXTURES) + "/firstlevel_badkeys.txt";
    qo_test::GameRun run;
    ASSERT_TRUE(qo_test::StartGame(&run, build, kScreenWidth, kScreenHeight, kDumpEvery,
                                   {{"QO_INPUT_SCRIPT", script}}));
    int status = 0;
    const auto giveUp = std::chrono::steady_clock::now() + kGiveUpAfter;
    bool ended = false;
    while (!ended && std::chrono::steady_clock::now() < giveUp) {
        ended = qo_test::GameEnded(run, &status);
        if (!ended)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!ended)
        status = qo_test::StopGame(run, SIGKILL);
    const std::string log = qo_test::ReadText(run.log);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << "status " << status << "\n"
                                                               << log;
    EXPECT_NE(log.find(script + ":3: unknown word 'jump' (key, mouse, pad or until)"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("level play starts:"), std::string::npos) << log;
    if (!HasFailure())
        qo_test::RemoveRun(run);
}

// A second level loads on the background runner while the yard plays: the
// run's data set puts the yard and the workshop in one area, and the game is
// told to stream the workshop (QO_STREAM_LEVEL). The workshop loads beside
// the yard, which plays on, drawn as before; the game stops cleanly and the
// sanitizers (the thread sanitizer in its test tree) find nothing.
namespace {

// A folder for one run: this tree's `zubo` and a copy of its data set, the
// area record (if any) added to the area list.
void MakeRunFolder(const char* pattern, const char* area, std::filesystem::path* build) {
    namespace fs = std::filesystem;
    std::string folder = pattern;
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    *build = folder;
    const fs::path tree = fs::path(qo_test::ProgramDir()) / "..";
    std::error_code ec;
    fs::create_symlink(fs::canonical(tree / "zubo"), *build / "zubo", ec);
    ASSERT_FALSE(ec) << ec.message();
    fs::copy(tree / "data", *build / "data", fs::copy_options::recursive, ec);
    ASSERT_FALSE(ec) << ec.message();
    if (area) {
        std::FILE* areas = std::fopen((*build / "data/levels/areas.txt").c_str(), "ab");
        ASSERT_NE(areas, nullptr);
        std::fputs(area, areas);
        std::fclose(areas);
    }
}

// The area record that puts the yard and the workshop in one area.
constexpr const char* kYardWorkshopArea =
    "\narea_start\n dir workshop\n file YardStream\n level Yard\n"
    " level Workshop\narea_end\n";

}  // namespace

TEST(FirstLevelIsolated, TheYardPlaysOnWhileASecondLevelLoadsBesideIt) {
    namespace fs = std::filesystem;
    fs::path build;
    MakeRunFolder("/tmp/qo-game-stream-XXXXXX", kYardWorkshopArea, &build);
    if (HasFatalFailure())
        return;
    std::error_code ec;
    YardRunSetup setup;
    setup.build = build.string();
    // The yard is drawn like the kept image: its 300th frame, at a fixed
    // frame time, as the drawing test takes it.
    setup.env = {{"QO_STREAM_LEVEL", "Workshop"}, {"QO_FRAME_TIME", "0.0333"}};
    setup.dumpEvery = 1;
    setup.awaitedLine = "level streamed: Workshop:";
    YardRun yard;
    PlayTheYard(&yard, setup);
    if (!HasFatalFailure()) {
        const std::string& log = yard.log;
        ExpectACleanRun(yard);
        EXPECT_NE(log.find("level streamed: Workshop: loaded"), std::string::npos) << log;
        // The yard started once and was never left.
        const size_t at = log.find("level play starts: levels\\yard\\Yard:");
        EXPECT_NE(at, std::string::npos) << log;
        EXPECT_EQ(log.find("level play starts:", at + 1), std::string::npos) << log;
        CheckTheYardIsDrawn(yard);
        if (!HasFailure())
            qo_test::RemoveRun(yard.run);
    }
    fs::remove_all(build, ec);
}

// The level changes while frames run: the run is told (QO_CHANGE_LEVEL) to
// change from the yard to the workshop after 30 frames of the yard, and back
// to the yard after 30 frames of the workshop. Each level loads and starts
// in turn, the yard comes back with what it had (its physics bodies, its
// character models and its party), and the game stops cleanly with nothing
// for the sanitizers to report.
TEST(FirstLevelIsolated, TheYardChangesToTheWorkshopAndBackWhileFramesRun) {
    namespace fs = std::filesystem;
    fs::path build;
    MakeRunFolder("/tmp/qo-game-change-XXXXXX", nullptr, &build);
    if (HasFatalFailure())
        return;
    std::error_code ec;
    const std::string yardStarts = "level play starts: levels\\yard\\Yard:";
    YardRunSetup setup;
    setup.build = build.string();
    setup.env = {{"QO_CHANGE_LEVEL", "30:Workshop,30:Yard"}};
    setup.awaitedLine = yardStarts;
    setup.awaitedTimes = 2;
    setup.levelFrames = 60;
    YardRun yard;
    PlayTheYard(&yard, setup);
    if (!HasFatalFailure()) {
        const std::string& log = yard.log;
        ExpectACleanRun(yard);
        EXPECT_EQ(log.find("QO_CHANGE_LEVEL:"), std::string::npos) << log;
        // The yard, the workshop, the yard again, and nothing else.
        const size_t first = log.find("level play starts:");
        const size_t workshop = log.find("level play starts:", first + 1);
        const size_t again = log.find("level play starts:", workshop + 1);
        ASSERT_NE(again, std::string::npos) << log;
        EXPECT_EQ(log.find("level play starts:", again + 1), std::string::npos) << log;
        EXPECT_EQ(log.compare(first, yardStarts.size(), yardStarts), 0) << log;
        const std::string workshopStarts = "level play starts: levels\\workshop\\Workshop:";
        EXPECT_EQ(log.compare(workshop, workshopStarts.size(), workshopStarts), 0) << log;
        // The yard's line is the same the second time but for its frame's
        // number: nothing of it went.
        const auto lineAt = [&log](size_t at) {
            const std::string line = log.substr(at, log.find('\n', at) - at);
            return line.substr(0, line.rfind(", frame "));
        };
        EXPECT_EQ(lineAt(again), lineAt(first));
        EXPECT_NE(lineAt(again).find(", physics on, bodies 14, character models 6, party 2,"),
                  std::string::npos)
            << lineAt(again);
        // The yard is of no area: each visit starts with a fresh record.
        EXPECT_NE(lineAt(again).find(", progress new"), std::string::npos) << lineAt(again);
        if (!HasFailure())
            qo_test::RemoveRun(yard.run);
    }
    fs::remove_all(build, ec);
}

// The workshop's mirror in the running game: the run changes from the yard
// to the workshop after 30 frames and back after 90 frames of the workshop.
// Every frame of the workshop showed the mirror's quad and ran its view
// once, and the frames the render side drew drew that view into the
// mirror's target; the workshop's level end reports the counts.
TEST(FirstLevelIsolated, TheWorkshopMirrorDrawsItsViewEveryFrame) {
    YardRunSetup setup;
    setup.env = {{"QO_CHANGE_LEVEL", "30:Workshop,90:Yard"}};
    setup.awaitedLine = "painting workshop_mirror:";
    setup.levelFrames = 60;
    YardRun yard;
    PlayTheYard(&yard, setup);
    if (HasFatalFailure())
        return;
    ExpectACleanRun(yard);
    const std::string& log = yard.log;
    EXPECT_NE(log.find("gizmos: Painting 1"), std::string::npos) << log;
    const size_t at = log.find(setup.awaitedLine);
    ASSERT_NE(at, std::string::npos) << log;
    unsigned shown = 0, views = 0, drawn = 0;
    ASSERT_EQ(std::sscanf(log.c_str() + at,
                          "painting workshop_mirror: %u frames shown, %u views drawn, %u drawn "
                          "into its target",
                          &shown, &views, &drawn),
              3)
        << log.substr(at, 120);
    EXPECT_GE(shown, 85u);
    EXPECT_LE(shown, 95u);
    EXPECT_LE(views > shown ? views - shown : shown - views, 1u) << "one view a frame";
    // The render side draws the newest frame handed to it (it may skip
    // some): each drawn frame drew the view into the target.
    EXPECT_GE(drawn, 1u);
    EXPECT_LE(drawn, views);
    if (!HasFailure())
        qo_test::RemoveRun(yard.run);
}

// A user folder of its own under the template path (made in place): the
// game's settings folder in it with a small screen's configuration.
namespace {
void FirstLevel_MakeUserFolder(std::string* shared, std::string* settings) {
    ASSERT_NE(mkdtemp(shared->data()), nullptr);
    *settings = *shared + "/" + qo_test::kGameUserFolder;
    ASSERT_TRUE(qo_test::MakeFolders(*settings));
    ASSERT_TRUE(qo_test::WriteText(*settings + "/pcconfig.txt",
                                   "FileVersion 3\nScreenWidth 640\nScreenHeight 480\n"
                                   "UseHires 0\nUseHiresPending 0\n"));
}
}  // namespace

// The yard's door: Wren is walked east (fixtures/yarddoor_keys.txt) through
// the invisible doorway near the east wall; the shed loads, with its own
// door counted, and nothing of the level's completion runs (no save is
// written: a door is no exit).
TEST(FirstLevelIsolated, WalkingThroughTheYardsDoorLoadsTheShed) {
    namespace fs = std::filesystem;
    std::string shared = "/tmp/qo-game-door-XXXXXX";
    std::string settings;
    FirstLevel_MakeUserFolder(&shared, &settings);
    if (HasFatalFailure())
        return;
    const std::string shedStarts = "level play starts: levels\\shed\\Shed:";
    YardRunSetup setup;
    setup.env = {{"QO_INPUT_SCRIPT", std::string(QO_TEST_FIXTURES) + "/yarddoor_keys.txt"},
                 {"XDG_DATA_HOME", shared},
                 {"QO_FRAME_TIME", "0.0333"}};
    setup.awaitedLine = shedStarts;
    setup.levelFrames = 30;
    YardRun walk;
    PlayTheYard(&walk, setup);
    std::error_code ec;
    if (!HasFatalFailure()) {
        ExpectACleanRun(walk);
        const std::string& log = walk.log;
        const size_t shed = log.find(shedStarts);
        ASSERT_NE(shed, std::string::npos) << log;
        const size_t gizmos = log.find("gizmos: ", shed);
        ASSERT_NE(gizmos, std::string::npos) << log.substr(shed, 400);
        EXPECT_EQ(log.compare(gizmos, 15, "gizmos: Door 1\n"), 0) << log.substr(gizmos, 80);
        EXPECT_FALSE(fs::exists(settings + "/SavedGames/Slot00.sav"));
        if (!HasFailure())
            qo_test::RemoveRun(walk.run);
    }
    fs::remove_all(shared, ec);
}

// And back: Wren walks onto the yard's exit pad (the shed loads at its own
// start), then is walked (fixtures/shedback_keys.txt) through the shed's
// door, which leads back to the yard.
TEST(FirstLevelIsolated, TheShedsDoorLeadsBackToTheYard) {
    namespace fs = std::filesystem;
    std::string shared = "/tmp/qo-game-back-XXXXXX";
    std::string settings;
    FirstLevel_MakeUserFolder(&shared, &settings);
    if (HasFatalFailure())
        return;
    const std::string yardStarts = "level play starts: levels\\yard\\Yard:";
    const std::string shedStarts = "level play starts: levels\\shed\\Shed:";
    YardRunSetup setup;
    setup.env = {{"QO_INPUT_SCRIPT", std::string(QO_TEST_FIXTURES) + "/shedback_keys.txt"},
                 {"XDG_DATA_HOME", shared},
                 {"QO_FRAME_TIME", "0.0333"}};
    setup.awaitedLine = yardStarts;
    setup.awaitedTimes = 2;
    setup.levelFrames = 10;
    YardRun walk;
    PlayTheYard(&walk, setup);
    std::error_code ec;
    if (!HasFatalFailure()) {
        const std::string& log = walk.log;
        const size_t first = log.find(yardStarts);
        const size_t shed = log.find(shedStarts, first);
        ASSERT_NE(shed, std::string::npos) << log;
        EXPECT_NE(log.find(yardStarts, shed), std::string::npos) << log;
        if (!HasFailure())
            qo_test::RemoveRun(walk.run);
    }
    fs::remove_all(shared, ec);
}

// The level flow end to end: Wren is walked (fixtures/yardexit_keys.txt) onto
// the yard's exit pad; the yard completes with the shed as its next level,
// the shed loads and the game saves on the way. A fresh start of the game
// (the same user folder, nothing else kept) loads that save: the coin total
// and the party it shows are those the first run left.
TEST(FirstLevelIsolated, TheYardsExitLeadsToTheShedAndAFreshStartLoadsTheSave) {
    namespace fs = std::filesystem;
    std::string shared = "/tmp/qo-game-save-XXXXXX";
    std::string settings;
    FirstLevel_MakeUserFolder(&shared, &settings);
    if (HasFatalFailure())
        return;
    std::error_code ec;
    const std::string yardStarts = "level play starts: levels\\yard\\Yard:";
    const std::string shedStarts = "level play starts: levels\\shed\\Shed:";
    const auto lineAt = [](const std::string& log, size_t at) {
        return at == std::string::npos ? std::string() : log.substr(at, log.find('\n', at) - at);
    };
    // What the level line says of the party and the coins (from ", party").
    const auto partyAndCoins = [](const std::string& line) {
        const size_t party = line.find(", party ");
        const size_t rows = line.find(", terrain rows");
        const size_t coins = line.find(", coins ");
        const size_t pickups = line.find(", pickups ");
        return party == std::string::npos || rows == std::string::npos ||
                       coins == std::string::npos || pickups == std::string::npos
                   ? std::string()
                   : line.substr(party, rows - party) + line.substr(coins, pickups - coins);
    };

    YardRunSetup first;
    first.env = {{"QO_INPUT_SCRIPT", std::string(QO_TEST_FIXTURES) + "/yardexit_keys.txt"},
                 {"XDG_DATA_HOME", shared},
                 {"QO_FRAME_TIME", "0.0333"}};
    first.awaitedLine = shedStarts;
    // The exit's autosave is armed for a second, then written: frames to
    // spare after the walk's 200.
    first.levelFrames = 300;
    YardRun walk;
    PlayTheYard(&walk, first);
    std::string shedLine;
    if (!HasFatalFailure()) {
        ExpectACleanRun(walk);
        const std::string& log = walk.log;
        const size_t yard = log.find(yardStarts);
        const size_t shed = log.find(shedStarts);
        ASSERT_NE(yard, std::string::npos) << log;
        ASSERT_NE(shed, std::string::npos) << log;
        EXPECT_LT(yard, shed);
        // A new profile: no slot was there to load.
        EXPECT_EQ(log.find("save slot 0 loaded"), std::string::npos) << log;
        shedLine = lineAt(log, shed);
        // The yard's party (Wren and Wren_Rain) goes on into the shed.
        EXPECT_NE(shedLine.find(", party 2,"), std::string::npos) << shedLine;
        qo_test::RemoveRun(walk.run);
    }
    const std::string slot = settings + "/SavedGames/Slot00.sav";
    ASSERT_TRUE(fs::exists(slot)) << "the completed yard left no save";
    // Written whole through a temporary file: nothing else is left beside it.
    for (const auto& entry : fs::directory_iterator(settings + "/SavedGames"))
        EXPECT_EQ(entry.path().filename(), "Slot00.sav") << entry.path();

    YardRunSetup again;
    again.env = {{"XDG_DATA_HOME", shared}};
    again.awaitedLine = yardStarts;
    again.levelFrames = 30;
    YardRun fresh;
    PlayTheYard(&fresh, again);
    if (!HasFatalFailure()) {
        ExpectACleanRun(fresh);
        const std::string& log = fresh.log;
        const size_t loaded = log.find("save slot 0 loaded: coins ");
        ASSERT_NE(loaded, std::string::npos) << log;
        EXPECT_LT(loaded, log.find(yardStarts)) << log;
        EXPECT_EQ(log.find("SaveGame:"), std::string::npos) << log;  // nothing refused or mended
        // The party and the coins the first run ended with.
        const std::string yardLine = lineAt(log, log.find(yardStarts));
        EXPECT_FALSE(partyAndCoins(shedLine).empty()) << shedLine;
        EXPECT_EQ(partyAndCoins(yardLine), partyAndCoins(shedLine)) << yardLine;
        // Standing still, she stays in the yard.
        EXPECT_EQ(log.find(shedStarts), std::string::npos) << log;
        if (!HasFailure())
            qo_test::RemoveRun(fresh.run);
    }
    fs::remove_all(shared, ec);
}

// The light beams by the yard's east wall: the emitter's beam reaches the
// mirror (its chain's first segment) and is turned to the receiver (the
// second), whose "Got Beam" fires the flow box that plays "thud_soft"
// (sample 2); the beam is drawn as ribbons in 3-D batches of vertex format
// 0x25. Wren runs east (fixtures/yardbeam_keys.txt) so that the dumped
// frames show the ribbons beside her.
TEST(FirstLevelIsolated, TheYardsLightBeamReachesItsReceiverThroughTheMirror) {
    YardRunSetup setup;
    setup.env = {{"QO_INPUT_SCRIPT", std::string(QO_TEST_FIXTURES) + "/yardbeam_keys.txt"},
                 {"QO_FRAME_TIME", "0.0333"}};
    setup.levelFrames = 120;
    YardRun yard;
    PlayTheYard(&yard, setup);
    if (HasFatalFailure())
        return;
    ExpectACleanRun(yard);
    const std::string& log = yard.log;
    const size_t at = log.find("level play starts: levels\\yard\\Yard:");
    ASSERT_NE(at, std::string::npos) << log;
    const size_t gizmos = log.find("gizmos: ", at);
    ASSERT_NE(gizmos, std::string::npos) << log.substr(at, 400);
    const std::string counts = log.substr(gizmos, log.find('\n', gizmos) - gizmos);
    EXPECT_NE(counts.find(" LightBeam 3,"), std::string::npos) << counts;
    const size_t mirror =
        log.find("light beam: yard_beam_mirror lit by yard_beam_emitter at segment 1", at);
    EXPECT_NE(mirror, std::string::npos) << log;
    const size_t receiver =
        log.find("light beam: yard_beam_receiver lit by yard_beam_emitter at segment 2", at);
    ASSERT_NE(receiver, std::string::npos) << log;
    EXPECT_EQ(CountLines(log, "light beam: yard_beam_receiver lit"), 1) << log;
    EXPECT_NE(log.find("sound record: sample 2 volume 1.00", receiver), std::string::npos)
        << "the receiver's box plays thud_soft";
    EXPECT_NE(log.find(" ribbons in 3-D batches of format 0x25", at), std::string::npos) << log;
    if (!HasFailure())
        qo_test::RemoveRun(yard.run);
}

// The hatchway and the buried chest in the yard's north-east corner
// (yarditems.txt): Wren runs into the corner (fixtures/yarddig_keys.txt),
// where the hatch opens as she comes near; at the use button the hatchway,
// whose type she has access to, lets her by and ends finished and opened,
// and her spade's three strokes raise the chest, which spills its 100 coins
// once. The run ends as soon as the chest is up.
TEST(FirstLevelIsolated, WrenOpensTheHatchwayAndDigsUpTheChest) {
    YardRunSetup setup;
    setup.env = {{"QO_INPUT_SCRIPT", std::string(QO_TEST_FIXTURES) + "/yarddig_keys.txt"},
                 {"QO_FRAME_TIME", "0.0333"}};
    setup.awaitedLine = "dig spot: yard_dig uncovered";
    setup.levelFrames = 30;
    YardRun yard;
    PlayTheYard(&yard, setup);
    if (HasFatalFailure())
        return;
    ExpectACleanRun(yard);
    const std::string& log = yard.log;
    const size_t opening = log.find("security door: yard_hatch hatch opening");
    const size_t open = log.find("security door: yard_hatch hatch open\n");
    const size_t finished = log.find("security door: yard_hatch finished, user Wren, opened");
    ASSERT_NE(opening, std::string::npos) << log;
    ASSERT_NE(open, std::string::npos) << log;
    ASSERT_NE(finished, std::string::npos) << log;
    EXPECT_LT(opening, open);
    EXPECT_LT(open, finished);
    EXPECT_EQ(CountLines(log, "security door: yard_hatch finished"), 1) << log;
    EXPECT_EQ(CountLines(log, "security door: yard_hatch refused"), 0) << log;
    size_t stroke = 0;
    for (int i = 1; i <= 3; ++i) {
        const std::string line = "dig spot: yard_dig stroke " + std::to_string(i) + " of 3 by Wren";
        stroke = log.find(line, stroke);
        ASSERT_NE(stroke, std::string::npos) << line << "\n" << log;
    }
    const size_t up = log.find("dig spot: yard_dig uncovered after 3 strokes, 100 coins", stroke);
    EXPECT_NE(up, std::string::npos) << log;
    EXPECT_EQ(CountLines(log, "dig spot: yard_dig uncovered"), 1) << log;
    EXPECT_EQ(CountLines(log, "dig spot: yard_dig stroke"), 3) << log;
    if (!HasFailure())
        qo_test::RemoveRun(yard.run);
}

// The stage as the start level: its level text names two cutscenes, whose
// text files and animation data load into the level's list.
TEST(FirstLevelIsolated, TheStageStartsWithItsTwoCutscenesLoaded) {
    const std::string tree = qo_test::ProgramDir() + "..";
    std::string build;
    ASSERT_TRUE(qo_test::CopyBuildStartingAt(tree, "Stage", &build)) << build;
    YardRunSetup setup;
    setup.build = build;
    setup.levelFrames = 30;
    YardRun stage;
    PlayTheYard(&stage, setup);
    if (!HasFatalFailure()) {
        const std::string& log = stage.log;
        ExpectACleanRun(stage);
        const size_t at = log.find("level play starts: levels\\stage\\Stage:");
        ASSERT_NE(at, std::string::npos) << log;
        const std::string line = log.substr(at, log.find('\n', at) - at);
        EXPECT_NE(line.find(", cutscenes 2"), std::string::npos) << line;
        if (!HasFailure())
            qo_test::RemoveRun(stage.run);
    }
    qo_test::RemoveBuildCopy(build);
}

// Wren presses the tag button once (fixtures/yardtag_keys.txt): the first
// player's control goes to the other character of the yard's party,
// Wren_Rain (the tag mode of a level no script has set: the next party
// character), once; Wren_Rain takes the player's slot and the camera follows
// her from the next frame.
TEST(FirstLevelIsolated, TheTagButtonHandsThePlayerToAnotherCharacter) {
    YardRunSetup setup;
    setup.env = {{"QO_INPUT_SCRIPT", std::string(QO_TEST_FIXTURES) + "/yardtag_keys.txt"},
                 {"QO_FRAME_TIME", "0.0333"}};
    setup.awaitedLine = "tag: player 0 steers";
    setup.levelFrames = 90;
    YardRun yard;
    PlayTheYard(&yard, setup);
    if (HasFatalFailure())
        return;
    ExpectACleanRun(yard);
    const std::string& log = yard.log;
    const size_t press = log.find("pad record: player 0 held 0x10 stick 0x0");
    ASSERT_NE(press, std::string::npos) << log;
    const std::string tag = "tag: player 0 steers slot 0, type ";
    const size_t at = log.find(tag);
    ASSERT_NE(at, std::string::npos) << log;
    EXPECT_GT(at, press);
    EXPECT_EQ(CountLines(log, "tag: player"), 1) << log;
    int type = -1;
    ASSERT_EQ(std::sscanf(log.c_str() + at + tag.size(), "%d", &type), 1);
    EXPECT_EQ(type, 1) << "Wren_Rain (chars.txt's second type)";
    // The camera's player point: Wren's start before, Wren_Rain's after (the
    // party's second place, 0.8 m east of the first).
    const std::string player = " player ";
    auto playerPoint = [&](size_t from, bool before) {
        const std::string record = "camera record:";
        const size_t r = before ? log.rfind(record, from) : log.find(record, from);
        EXPECT_NE(r, std::string::npos);
        const size_t p = r == std::string::npos ? r : log.find(player, r);
        float x = 0.0f, y = 0.0f, z = 0.0f;
        if (p != std::string::npos) {
            EXPECT_EQ(std::sscanf(log.c_str() + p + player.size(), "%f %f %f", &x, &y, &z), 3);
        }
        return std::array<float, 3>{x, y, z};
    };
    const std::array<float, 3> was = playerPoint(at, true), now = playerPoint(at, false);
    EXPECT_NEAR(now[0] - was[0], 0.8f, 0.05f)
        << was[0] << " " << was[2] << " -> " << now[0] << " " << now[2];
    EXPECT_NEAR(now[2], was[2], 0.05f);
    if (!HasFailure())
        qo_test::RemoveRun(yard.run);
}

// Wren walks south to the yard's handcart (fixtures/yardcart_keys.txt), and
// the fourth button makes her leap onto it: the player then steers the cart
// (the camera follows it, not her); the same button a second later makes
// her jump off, up and clear of it, and the camera follows her again.
TEST(FirstLevelIsolated, WrenTakesOverTheHandcartAndJumpsOffItAgain) {
    YardRunSetup setup;
    setup.env = {{"QO_INPUT_SCRIPT", std::string(QO_TEST_FIXTURES) + "/yardcart_keys.txt"},
                 {"QO_FRAME_TIME", "0.0333"}};
    // She gets off some 165 frames into the level (the walk takes most of
    // them); the run goes on for a second and more after that, to see her
    // jump.
    setup.awaitedLine = "take-over: type 0 leaves type ";
    setup.levelFrames = 220;
    YardRun yard;
    PlayTheYard(&yard, setup);
    if (HasFatalFailure())
        return;
    ExpectACleanRun(yard);
    const std::string& log = yard.log;
    const std::string rides = "take-over: type 0 rides type ";
    const size_t on = log.find(rides);
    const size_t off = log.find("take-over: type 0 leaves type ");
    ASSERT_NE(on, std::string::npos) << log;
    ASSERT_NE(off, std::string::npos) << log;
    EXPECT_LT(on, off);
    EXPECT_EQ(CountLines(log, "take-over: "), 2) << log;
    int type = -1;
    float cx = 0.0f, cy = 0.0f, cz = 0.0f;
    ASSERT_EQ(std::sscanf(log.c_str() + on + rides.size(), "%d at %f %f %f", &type, &cx, &cy, &cz),
              4);
    EXPECT_NE(type, 0) << "the cart, not another Wren";
    // Where the yard's data stands the cart.
    EXPECT_NEAR(cx, 0.0f, 0.05f);
    EXPECT_NEAR(cz, -11.0f, 0.05f);
    // The camera's player point of each frame.
    struct Point {
        size_t at;
        float x, y, z;
    };
    std::vector<Point> points;
    for (size_t r = log.find("camera record:"); r != std::string::npos;
         r = log.find("camera record:", r + 1)) {
        const size_t p = log.find(" player ", r);
        Point pt{r, 0.0f, 0.0f, 0.0f};
        if (p != std::string::npos &&
            std::sscanf(log.c_str() + p, " player %f %f %f", &pt.x, &pt.y, &pt.z) == 3)
            points.push_back(pt);
    }
    // Before the press that starts the leap Wren stood short of the cart;
    // while riding the view follows the cart itself; after the jump off she
    // rises above it.
    const size_t press = log.find("pad record: player 0 held 0x10");
    ASSERT_LT(press, on) << log;
    int before = 0, riding = 0;
    float highestAfter = -1.0f;
    for (const Point& pt : points) {
        if (pt.at < press) {
            EXPECT_GT(pt.z, cz + 1.0f);
            ++before;
        } else if (pt.at > on + 1 && pt.at < off) {
            EXPECT_NEAR(pt.x, cx, 0.01f);
            EXPECT_NEAR(pt.z, cz, 0.01f);
            EXPECT_NEAR(pt.y, cy, 0.01f);
            ++riding;
        } else if (pt.at > off) {
            highestAfter = std::max(highestAfter, pt.y);
        }
    }
    EXPECT_GT(before, 0);
    EXPECT_GT(riding, 10) << "a second on the cart";
    EXPECT_GT(highestAfter, cy + 1.0f) << log;
    if (!HasFailure())
        qo_test::RemoveRun(yard.run);
}

// Wren walks into the yard's pool (fixtures/yardpool_keys.txt): down its
// ramp into the water, where she floats (held up at the surface, 0.2 m
// below the rim, not standing on the floor 1.4 m down) and swims on; back up
// the ramp she leaves the water and walks out onto the rim.
TEST(FirstLevelIsolated, WrenWalksIntoThePoolSwimsAndWalksOutAgain) {
    YardRunSetup setup;
    setup.env = {{"QO_INPUT_SCRIPT", std::string(QO_TEST_FIXTURES) + "/yardpool_keys.txt"},
                 {"QO_FRAME_TIME", "0.0333"}};
    // She leaves the water some 145 frames into the level and is out on the
    // rim some 20 frames later.
    setup.awaitedLine = "water: type 0 leaves the water at ";
    setup.levelFrames = 220;
    YardRun yard;
    PlayTheYard(&yard, setup);
    if (HasFatalFailure())
        return;
    ExpectACleanRun(yard);
    const std::string& log = yard.log;
    const std::string floats = "water: type 0 floats at ";
    const std::string leaves = "water: type 0 leaves the water at ";
    const size_t in = log.find(floats);
    const size_t out = log.find(leaves);
    ASSERT_NE(in, std::string::npos) << log;
    ASSERT_NE(out, std::string::npos) << log;
    EXPECT_LT(in, out);
    EXPECT_EQ(CountLines(log, "water: "), 2) << log;
    // Where the yard's data puts the pool (x -9.5 to -6.5, z -13.5 to
    // -10.5) and its surface.
    struct At {
        float x, y, z, surface;
    };
    auto at = [&log](size_t from, const std::string& what) {
        At a{0.0f, 0.0f, 0.0f, 0.0f};
        EXPECT_EQ(std::sscanf(log.c_str() + from + what.size(), "%f %f %f, surface %f", &a.x, &a.y,
                              &a.z, &a.surface),
                  4);
        return a;
    };
    for (const At& a : {at(in, floats), at(out, leaves)}) {
        EXPECT_NEAR(a.surface, -0.2f, 0.01f);
        EXPECT_GT(a.x, -9.5f);
        EXPECT_LT(a.x, -6.5f);
        EXPECT_GT(a.z, -13.5f);
        EXPECT_LT(a.z, -10.5f);
    }
    // The camera's player point (her middle, 0.5 above her soles) of each
    // frame while she floats, and after.
    float lowest = 1.0f, lastFloating = 0.0f, lastAfter = -2.0f, firstX = 0.0f, firstZ = 0.0f,
          swum = 0.0f;
    int floating = 0;
    bool outside = false;
    for (size_t r = log.find("camera record:"); r != std::string::npos;
         r = log.find("camera record:", r + 1)) {
        const size_t p = log.find(" player ", r);
        float x = 0.0f, y = 0.0f, z = 0.0f;
        if (p == std::string::npos ||
            std::sscanf(log.c_str() + p, " player %f %f %f", &x, &y, &z) != 3)
            continue;
        if (r > in && r < out) {
            if (floating++ == 0)
                firstX = x, firstZ = z;
            swum = std::max(swum, std::hypot(x - firstX, z - firstZ));
            lowest = std::min(lowest, y);
            lastFloating = y;
        } else if (r > out) {
            lastAfter = y;
            outside = outside || x < -9.5f || z > -10.5f;
        }
    }
    EXPECT_GT(floating, 20) << "more than half a second in the water";
    EXPECT_GT(lowest, -1.4f + 0.5f + 0.1f) << "held up by the water, not on the pool's floor";
    EXPECT_NEAR(lastFloating, -0.3f, 0.1f) << "at the surface";
    EXPECT_GT(swum, 1.0f) << "she swam";
    EXPECT_NEAR(lastAfter, 0.5f, 0.05f) << "out on the floor";
    EXPECT_TRUE(outside) << log;
    if (!HasFailure())
        qo_test::RemoveRun(yard.run);
}

// The yard's part file puts a pebble spawner on the pit's rim: each burst
// throws pebbles that hop on the floor or drop into the pit, bounce and
// settle (they end at rest). The frame time is fixed so that the part clock
// runs alike on any machine.
TEST(FirstLevelIsolated, PebblesHopOffThePitsRimAndSettle) {
    YardRun yard;
    YardRunSetup setup;
    setup.env = {{"QO_FRAME_TIME", "0.0333"}};
    setup.awaitedLine = "flying parts after 300 frames:";
    setup.levelFrames = 30;
    PlayTheYard(&yard, setup);
    if (HasFatalFailure())
        return;
    const std::string& log = yard.log;
    ExpectACleanRun(yard);
    const std::string report = "flying parts after 300 frames: ";
    const size_t at = log.find(report);
    ASSERT_NE(at, std::string::npos) << log;
    int made = 0, bounces = 0, rests = 0, live = 0, spawners = 0;
    ASSERT_EQ(std::sscanf(log.c_str() + at + report.size(),
                          "%d made, %d bounces, %d came to rest, %d live, %d spawners", &made,
                          &bounces, &rests, &live, &spawners),
              5)
        << log;
    // Ten seconds of the part clock: a burst of about three pebbles every
    // three seconds.
    EXPECT_GE(made, 6) << log;
    EXPECT_LE(made, 16) << log;
    // Each pebble bounces before it settles; all but the newest have settled
    // and gone (a pebble dies at rest).
    EXPECT_GE(bounces, made) << log;
    EXPECT_GE(rests, made - 4) << log;
    EXPECT_LE(rests, made) << log;
    EXPECT_LE(live, made - rests) << log;
    EXPECT_EQ(spawners, 1) << log;
    if (!HasFailure())
        qo_test::RemoveRun(yard.run);
}

// Wren jumps at the rope of the yard's grapple point over the pit's west
// edge (yarditems.txt: yard_hook), steered by player 0's pad
// (fixtures/yardgrapple_keys.txt): the rope takes her in the air, the stick
// lowers her down it and swings her east and west across the hook's line,
// and the jump button lets her go, up off the rope. The hook's x and its
// height (the level's start puts it 0.023 lower) and how far she swings
// either way at least.
constexpr float kHookX = 3.6f;
constexpr float kHookY = 2.577f;
constexpr float kSwingReach = 0.25f;

TEST(FirstLevelIsolated, WrenLatchesOntoTheYardsRopeSwingsAndLetsGo) {
    YardRun yard;
    YardRunSetup setup;
    setup.env = {{"QO_INPUT_SCRIPT", std::string(QO_TEST_FIXTURES) + "/yardgrapple_keys.txt"},
                 {"QO_FRAME_TIME", "0.0333"}};
    // Its script lets go at its frame 200, near frame 290 of level play
    // (its legs hold its clock): a second more shows her off the rope.
    setup.awaitedLine = "grapple let go: yard_hook";
    setup.levelFrames = 330;
    PlayTheYard(&yard, setup);
    if (HasFatalFailure())
        return;
    const std::string& log = yard.log;
    ExpectACleanRun(yard);
    const size_t latch = log.find("grapple latch: yard_hook at ");
    ASSERT_NE(latch, std::string::npos) << log;
    float lx = 0.0f, ly = 0.0f, lz = 0.0f;
    ASSERT_EQ(std::sscanf(log.c_str() + latch + 28, "%f %f %f", &lx, &ly, &lz), 3);
    // She was in the air under the hook, near its line.
    EXPECT_NEAR(lx, kHookX, 0.6f);
    EXPECT_GT(ly, 0.2f) << "off the ground";
    EXPECT_LT(ly, kHookY);
    const size_t letGo = log.find("grapple let go: yard_hook at ", latch);
    ASSERT_NE(letGo, std::string::npos) << log.substr(latch, 4000);
    // On the rope she hung below the hook and swung to both sides of it.
    float lowest = 1e9f, west = 1e9f, east = -1e9f;
    for (size_t r = log.find("camera record:", latch); r != std::string::npos && r < letGo;
         r = log.find("camera record:", r + 1)) {
        const size_t player = log.find(" player ", r);
        float px = 0.0f, py = 0.0f, pz = 0.0f;
        if (player == std::string::npos ||
            std::sscanf(log.c_str() + player, " player %f %f %f", &px, &py, &pz) != 3)
            continue;
        lowest = std::min(lowest, py);
        west = std::min(west, px);
        east = std::max(east, px);
    }
    EXPECT_LT(lowest, ly - 0.5f) << "the stick lowered her down the rope";
    EXPECT_LT(west, kHookX - kSwingReach) << log.substr(latch, 4000);
    EXPECT_GT(east, kHookX + kSwingReach) << log.substr(latch, 4000);
    // Letting go jumps her up off the rope.
    float gy = 0.0f, gx = 0.0f, gz = 0.0f;
    ASSERT_EQ(std::sscanf(log.c_str() + letGo + 29, "%f %f %f", &gx, &gy, &gz), 3);
    EXPECT_GT(HighestPlayerBetween(log, letGo, std::string::npos), gy + 1.0f)
        << log.substr(letGo, 4000);
    if (!HasFailure())
        qo_test::RemoveRun(yard.run);
}

// Wren leans on the yard's south wall until she turns her back to it,
// sidles east along it and lets go.
TEST(FirstLevelIsolated, WrenSidlesAlongTheSouthWall) {
    YardRun yard;
    YardRunSetup setup;
    setup.env = {{"QO_INPUT_SCRIPT", std::string(QO_TEST_FIXTURES) + "/yardshuffle_keys.txt"},
                 {"QO_FRAME_TIME", "0.0333"}};
    setup.awaitedLine = "wall shuffle end: player 0";
    setup.levelFrames = 30;
    PlayTheYard(&yard, setup);
    if (HasFatalFailure())
        return;
    const std::string& log = yard.log;
    ExpectACleanRun(yard);
    const std::string startLine = "wall shuffle start: player 0 at ";
    const std::string endLine = "wall shuffle end: player 0 at ";
    const size_t start = log.find(startLine);
    ASSERT_NE(start, std::string::npos) << log;
    const size_t end = log.find(endLine, start);
    ASSERT_NE(end, std::string::npos) << log.substr(start, 4000);
    EXPECT_EQ(log.find(endLine), end) << "no end before the start";
    EXPECT_EQ(CountLines(log.substr(0, end), "wall shuffle start"), 1) << "one shuffle";
    float sx = 0.0f, sy = 0.0f, sz = 0.0f, ex = 0.0f, ey = 0.0f, ez = 0.0f;
    ASSERT_EQ(std::sscanf(log.c_str() + start + startLine.size(), "%f %f %f", &sx, &sy, &sz), 3);
    ASSERT_EQ(std::sscanf(log.c_str() + end + endLine.size(), "%f %f %f", &ex, &ey, &ez), 3);
    // Against the wall (its face at z -20) both times, half a metre and
    // more east at the end, sidling with her left anim.
    EXPECT_LT(sz, -19.3f);
    EXPECT_NEAR(ez, sz, 0.05f);
    EXPECT_LT(sx, 0.5f);
    EXPECT_GT(ex, 1.4f);
    const std::string between = log.substr(start, end - start);
    EXPECT_NE(between.find("anim wallshuffle_left"), std::string::npos) << between;
    EXPECT_NE(between.find("anim wallshuffle_idle"), std::string::npos) << between;
    if (!HasFailure())
        qo_test::RemoveRun(yard.run);
}

// Wren carries the pot to its socket (fixtures/yardsocket_keys.txt): she
// picks it up as in the throw above, walks east with it to the socket on
// the floor behind the start camera and puts it in with the grab. The
// socket takes it once, by its identity 1, and its "Plugged" output fires
// the flow box that raises the fourth gate; the pot is no longer drawn in
// her hand, and nothing throws it.
TEST(FirstLevelIsolated, WrenPutsThePotIntoItsSocketAndTheFourthGateRises) {
    YardRun yard;
    YardRunSetup setup;
    setup.env = {{"QO_INPUT_SCRIPT", std::string(QO_TEST_FIXTURES) + "/yardsocket_keys.txt"},
                 {"QO_FRAME_TIME", "0.0333"}};
    setup.awaitedLine = "flow box fires: yard_socket_plugged";
    setup.levelFrames = 300;
    PlayTheYard(&yard, setup);
    if (HasFatalFailure())
        return;
    const std::string& log = yard.log;
    ExpectACleanRun(yard);
    const size_t drawn = log.find("held item drawn: yard_pot at");
    ASSERT_NE(drawn, std::string::npos) << "she never carried the pot";
    const std::string plugged = "plug: yard_socket takes yard_pot, plugged 0x1";
    const size_t in = log.find(plugged);
    ASSERT_NE(in, std::string::npos) << log;
    EXPECT_GT(in, drawn);
    EXPECT_EQ(CountLines(log, "plug: "), 1) << log;
    const size_t fired = log.find("flow box fires: yard_socket_plugged");
    ASSERT_NE(fired, std::string::npos) << log;
    EXPECT_GT(fired, in);
    EXPECT_EQ(CountLines(log, "flow box fires: yard_socket_plugged"), 1) << log;
    EXPECT_EQ(log.find("held item drawn: yard_pot at", in), std::string::npos)
        << "drawn in her hand after it went in";
    EXPECT_EQ(log.find("item thrown: yard_pot"), std::string::npos) << log;
    if (!HasFailure())
        qo_test::RemoveRun(yard.run);
}

// A ground decal laid in the middle of the yard's floor by the effects test
// driver (QO_GROUND_DECAL, game/flow/EffectsProbe.h) through the level's
// decal manager: it collects the floor's triangles under it, and the
// manager's draw puts them in the frame's draw list.
TEST(FirstLevelIsolated, AGroundDecalInTheYardsMiddleIsLaidAndDrawn) {
    YardRunSetup setup;
    setup.env = {{"QO_GROUND_DECAL", "0 0 0 1.5"}, {"QO_FRAME_TIME", "0.0333"}};
    setup.awaitedLine = "decal probe: 1 decals drawn";
    setup.levelFrames = 30;
    YardRun yard;
    PlayTheYard(&yard, setup);
    if (HasFatalFailure())
        return;
    ExpectACleanRun(yard);
    const std::string& log = yard.log;
    const std::string laid = "decal probe: ground decal at (0.00, 0.00, 0.00) size 1.50 laid, ";
    const size_t at = log.find(laid);
    ASSERT_NE(at, std::string::npos) << log;
    int triangles = 0;
    ASSERT_EQ(std::sscanf(log.c_str() + at + laid.size(), "%d triangles", &triangles), 1);
    EXPECT_GT(triangles, 0);
    EXPECT_LE(triangles, 169);
    const std::string drawn = "decal probe: 1 decals drawn, ";
    const size_t shown = log.find(drawn, at);
    ASSERT_NE(shown, std::string::npos) << log;
    int drawnTriangles = 0, listed = 0;
    ASSERT_EQ(std::sscanf(log.c_str() + shown + drawn.size(), "%d triangles, %d of them",
                          &drawnTriangles, &listed),
              2)
        << log.substr(shown, 120);
    EXPECT_EQ(drawnTriangles, triangles);
    EXPECT_EQ(listed, triangles);
    if (!HasFailure())
        qo_test::RemoveRun(yard.run);
}

// The "yardarc" beam of the VFX data file started across the yard's pulse
// beam (yard.txt: zapbeam runs along +z from (-6, 0.6, -8)) by the effects
// test driver (QO_VFX_BEAM, game/flow/EffectsProbe.h), kept alive every
// level frame through the level's VFX player: its 3 m are split into jagged
// sections no shorter than its minimum of 0.3 m.
TEST(FirstLevelIsolated, TheYardarcBeamAcrossThePulseBeamIsSplitIntoSections) {
    YardRunSetup setup;
    setup.env = {{"QO_VFX_BEAM", "yardarc -7.5 0.6 -6 -4.5 0.6 -6"}, {"QO_FRAME_TIME", "0.0333"}};
    setup.awaitedLine = "beam probe: yardarc";
    setup.levelFrames = 30;
    YardRun yard;
    PlayTheYard(&yard, setup);
    if (HasFatalFailure())
        return;
    ExpectACleanRun(yard);
    const std::string& log = yard.log;
    const std::string report = "beam probe: yardarc id ";
    const size_t at = log.find(report);
    ASSERT_NE(at, std::string::npos) << log;
    int id = -1, sections = 0;
    float length = 0.0f, alpha = 0.0f;
    ASSERT_EQ(std::sscanf(log.c_str() + at + report.size(), "%d, %d sections, %f m long, alpha %f",
                          &id, &sections, &length, &alpha),
              4)
        << log.substr(at, 120);
    EXPECT_EQ(id, 0);  // the one beam, kept by its handle
    EXPECT_NEAR(length, 3.0f, 0.01f);
    // At least split once each way; never below 0.3 m a section, so at most
    // 2 x 3 / 0.3.
    EXPECT_GE(sections, 4);
    EXPECT_LE(sections, 20);
    EXPECT_GT(alpha, 0.0f);
    if (!HasFailure())
        qo_test::RemoveRun(yard.run);
}

// The yard's placed glow by the pulse beam: the VFX library loads with its
// three definitions (the glow, and the bosses' shock wave and crack) and
// its beam, the level's placement file gives one placement, which starts
// once the point ahead of the start camera is within range of it, and
// plays as one live instance with its sparks' emitter and its light blob's
// special.
TEST(FirstLevelIsolated, TheYardGlowPlaysByThePulseBeamWhileTheCameraIsNear) {
    YardRun yard;
    YardRunSetup setup;
    setup.env = {{"QO_FRAME_TIME", "0.0333"}};
    setup.awaitedLine = "vfx live: ";
    setup.levelFrames = 30;
    PlayTheYard(&yard, setup);
    if (HasFatalFailure())
        return;
    const std::string& log = yard.log;
    ExpectACleanRun(yard);
    EXPECT_EQ(CountLines(log, "vfx library: stuff\\vfx\\vfx.cfg, 5 definitions, 1 beams"), 1)
        << log;
    EXPECT_EQ(CountLines(log, "vfx placements: levels\\yard\\VFX_Placed.cfg, read, 1 placed"), 1)
        << log;
    const size_t placed = log.find("vfx placed: yardglow starts at -6.00 0.60 -6.00, id ");
    ASSERT_NE(placed, std::string::npos) << log;
    // Its first step: one instance, the sparks running and the blob fading in.
    const size_t live = log.find("vfx live: ", placed);
    ASSERT_NE(live, std::string::npos) << log;
    const std::string first = "vfx live: 1 instances, 1 emitters, 1 specials\n";
    EXPECT_EQ(log.compare(live, first.size(), first), 0) << log.substr(live, 80);
    if (!HasFailure())
        qo_test::RemoveRun(yard.run);
}

// With LANG naming a language the game lacks, the boot stops on the language
// page; the scripted pad moves "LSMenu" down twice and accepts: the third
// listed language is chosen, and only then does the boot go on into the yard.
TEST(FirstLevelIsolated, TheLanguagePageTakesThePadsChoiceAndTheBootGoesOn) {
    YardRun yard;
    YardRunSetup setup;
    setup.env = {{"QO_INPUT_SCRIPT", std::string(QO_TEST_FIXTURES) + "/langpage_keys.txt"},
                 {"QO_FRAME_TIME", "0.0333"},
                 {"LANG", "ja_JP.UTF-8"},
                 {"LC_ALL", "ja_JP.UTF-8"}};
    setup.levelFrames = 30;
    PlayTheYard(&yard, setup);
    if (HasFatalFailure())
        return;
    const std::string& log = yard.log;
    ExpectACleanRun(yard);
    const size_t page = log.find("GUI layer 0 shows LanguageSelect");
    const size_t chosen = log.find("language page: entry ");
    const size_t boot = log.find("GUI layer 0 shows Boot");
    const size_t level = log.find("level play starts: levels\\yard\\Yard");
    ASSERT_NE(page, std::string::npos) << log;
    ASSERT_NE(chosen, std::string::npos) << log;
    EXPECT_EQ(log.compare(chosen, 39, "language page: entry 2 chooses Deutsch\n"), 0)
        << log.substr(chosen, 80);
    EXPECT_EQ(CountLines(log, "language page: entry "), 1);
    EXPECT_LT(page, chosen);
    EXPECT_LT(chosen, boot) << "the boot pages wait for the choice";
    EXPECT_LT(boot, level);
    if (!HasFailure())
        qo_test::RemoveRun(yard.run);
}

// The follow camera evaluates the yard's two socks: at the start place Wren
// stands in the south sock, the eye on its camera path's end (0, 7, -7);
// once she has walked into the north half the eye keeps to the north sock's
// camera path (x -9, 9 up).
TEST(FirstLevelIsolated, TheFollowCameraEvaluatesTheYardsTwoSocks) {
    YardRun yard;
    YardRunSetup setup;
    setup.env = {{"QO_INPUT_SCRIPT", std::string(QO_TEST_FIXTURES) + "/yardlift_keys.txt"},
                 {"QO_FRAME_TIME", "0.0333"}};
    setup.awaitedLine = "ledge grab: yard_ledge";
    setup.levelFrames = 30;
    PlayTheYard(&yard, setup);
    if (HasFatalFailure())
        return;
    const std::string& log = yard.log;
    ExpectACleanRun(yard);
    const std::string record = "camera record: mode ";
    int mode = 0, sock = -2;
    float ex = 0, ey = 0, ez = 0;
    const size_t first = log.find(record);
    ASSERT_NE(first, std::string::npos) << log;
    ASSERT_EQ(std::sscanf(log.c_str() + first + record.size(), "%d sock %d eye %f %f %f", &mode,
                          &sock, &ex, &ey, &ez),
              5);
    EXPECT_EQ(sock, 0);
    EXPECT_NEAR(ex, 0.0f, 1e-3f);
    EXPECT_NEAR(ey, 7.0f, 1e-3f);
    EXPECT_NEAR(ez, -7.0f, 0.02f);
    bool north = false;
    for (size_t r = log.find(record); r != std::string::npos; r = log.find(record, r + 1)) {
        if (std::sscanf(log.c_str() + r + record.size(), "%d sock %d eye %f %f %f", &mode, &sock,
                        &ex, &ey, &ez) == 5 &&
            sock == 1 && std::fabs(ex + 9.0f) < 1e-3f && std::fabs(ey - 9.0f) < 1e-3f)
            north = true;
    }
    EXPECT_TRUE(north) << "no eye on the north sock's camera path";
    if (!HasFailure())
        qo_test::RemoveRun(yard.run);
}

// Tagged to Wren_Rain (fixtures/yardmagic_keys.txt), the player walks her
// round to the south-west of Wren, lifts Wren with her magic, lets the
// lift turn to the aim at the yard's barrel, spins her up and hurls her at
// it: the barrel breaks.
TEST(FirstLevelIsolated, WrenRainLiftsWrenAndHurlsHerAtTheBarrel) {
    YardRun yard;
    YardRunSetup setup;
    setup.env = {{"QO_INPUT_SCRIPT", std::string(QO_TEST_FIXTURES) + "/yardmagic_keys.txt"},
                 {"QO_FRAME_TIME", "0.0333"}};
    setup.awaitedLine = "magic strike: ";
    setup.levelFrames = 30;
    PlayTheYard(&yard, setup);
    if (HasFatalFailure())
        return;
    const std::string& log = yard.log;
    ExpectACleanRun(yard);
    const size_t lift = log.find("magic lift: Wren_Rain Wren at ");
    const size_t thrown = log.find("magic throw: Wren thrown at ");
    const size_t strike = log.find("magic strike: Wren yard_barrel at 3.500 0.000 4.000");
    ASSERT_NE(lift, std::string::npos) << log;
    ASSERT_NE(thrown, std::string::npos) << log;
    ASSERT_NE(strike, std::string::npos) << log;
    EXPECT_LT(lift, thrown);
    EXPECT_LT(thrown, strike);
    if (!HasFailure())
        qo_test::RemoveRun(yard.run);
}

// Wren takes over the yard's kart and drives it (fixtures/yardkart_keys.txt):
// she walks up to it and leaps on; W held for 3 s drives it on, then A
// turns it. The vehicle lines of the log (its place once a second) show it
// made once, more than 5 m on while W is held and turned once A is.
TEST(FirstLevelIsolated, WrenDrivesTheKartOnAndTurnsIt) {
    YardRunSetup setup;
    setup.env = {{"QO_INPUT_SCRIPT", std::string(QO_TEST_FIXTURES) + "/yardkart_keys.txt"},
                 {"QO_FRAME_TIME", "0.0333"}};
    // The walk takes some 200 frames; two places after the turn are enough.
    setup.awaitedLine = "vehicle Kart: at ";
    setup.awaitedTimes = 15;
    setup.levelFrames = 330;
    YardRun yard;
    PlayTheYard(&yard, setup);
    if (HasFatalFailure())
        return;
    ExpectACleanRun(yard);
    const std::string& log = yard.log;
    EXPECT_EQ(CountLines(log, "vehicle Kart: made"), 1) << log;
    const size_t on = log.find("take-over: type 0 rides type ");
    ASSERT_NE(on, std::string::npos) << log;
    const size_t drive = log.find("pad record: player 0 held 0x0 stick 0x1000", on);
    const size_t turn = log.find("pad record: player 0 held 0x0 stick 0x8000", on);
    ASSERT_NE(drive, std::string::npos) << log;
    ASSERT_NE(turn, std::string::npos) << log;
    struct Place {
        size_t at;
        float x, z;
        int heading;
    };
    std::vector<Place> places;
    const std::string line = "vehicle Kart: at ";
    for (size_t r = log.find(line); r != std::string::npos; r = log.find(line, r + 1)) {
        Place p{r, 0.0f, 0.0f, 0};
        float y = 0.0f;
        if (std::sscanf(log.c_str() + r + line.size(), "%f %f %f heading %d", &p.x, &y, &p.z,
                        &p.heading) == 4)
            places.push_back(p);
    }
    // The place before the drive, the last one while W is held and the
    // first one after A.
    const Place* start = nullptr;
    const Place* driven = nullptr;
    const Place* turned = nullptr;
    for (const Place& p : places) {
        if (p.at < drive)
            start = &p;
        else if (p.at < turn)
            driven = &p;
        else if (!turned)
            turned = &p;
    }
    ASSERT_TRUE(start && driven && turned) << log;
    EXPECT_NEAR(start->x, 14.0f, 0.05f);
    EXPECT_NEAR(start->z, -17.0f, 0.05f);
    EXPECT_GT(std::hypot(driven->x - start->x, driven->z - start->z), 5.0f) << log;
    const int swing = ((turned->heading - driven->heading + 0x8000) & 0xFFFF) - 0x8000;
    EXPECT_LT(swing, -0x0E00) << "turned left by more than 20 degrees\n" << log;
    if (!HasFailure())
        qo_test::RemoveRun(yard.run);
}

// The yard's post-effect regions (tools/content/data/yardlights.txt): the
// yard's own fog wherever the camera goes, and a thick dark fog on the north
// camera's rail level with the pit. Wren runs into the pit
// (fixtures/yardbuild_keys.txt); the effects records show the fog the
// effects manager gave the renderer each frame: the yard's at the start
// camera, the pit's blended in once the camera looks into the pit.
TEST(FirstLevelIsolated, TheFogOverThePitDiffersFromTheYardsOwn) {
    YardRun yard;
    YardRunSetup setup;
    setup.env = {{"QO_INPUT_SCRIPT", std::string(QO_TEST_FIXTURES) + "/yardbuild_keys.txt"},
                 {"QO_FRAME_TIME", "0.0333"}};
    setup.awaitedLine = "build-it reward: yard_pile";
    setup.levelFrames = 30;
    PlayTheYard(&yard, setup);
    if (HasFatalFailure())
        return;
    const std::string& log = yard.log;
    ExpectACleanRun(yard);
    struct FogSample {
        float eye[3];
        float fogNear, fogFar, density;
        unsigned colour;
    };
    std::vector<FogSample> samples;
    const std::string line = "effects record: eye ";
    for (size_t r = log.find(line, log.find("level play starts:")); r != std::string::npos;
         r = log.find(line, r + 1)) {
        FogSample s{};
        if (std::sscanf(log.c_str() + r + line.size(), "%f %f %f fog %f %f 0x%x %f", &s.eye[0],
                        &s.eye[1], &s.eye[2], &s.fogNear, &s.fogFar, &s.colour, &s.density) == 7)
            samples.push_back(s);
    }
    ASSERT_GT(samples.size(), 30u) << log;
    const auto fromRail = [](const FogSample& s) {
        return std::hypot(s.eye[0] + 9.0f, s.eye[1] - 9.0f, s.eye[2] - 4.0f);
    };
    // At the start camera, far from the rail: the yard's fog alone.
    const FogSample& start = samples.front();
    ASSERT_GT(fromRail(start), 7.0f) << log;
    EXPECT_NEAR(start.fogNear, 20.0f, 1e-3f);
    EXPECT_NEAR(start.fogFar, 90.0f, 1e-3f);
    EXPECT_NEAR(start.density, 0.02f, 1e-4f);
    EXPECT_EQ(start.colour, 0xFFDCD2C8u);
    // Within the pit region's inner radius both regions count fully: their
    // fog half and half, the density kept below one (summed over two).
    const auto inPit = std::find_if(samples.begin(), samples.end(),
                                    [&](const FogSample& s) { return fromRail(s) < 3.5f; });
    ASSERT_NE(inPit, samples.end()) << log;
    EXPECT_NEAR(inPit->fogNear, 11.0f, 0.5f) << log;
    EXPECT_NEAR(inPit->fogFar, 57.5f, 1.0f) << log;
    EXPECT_GT(inPit->density, 0.1f) << log;
    EXPECT_NE(inPit->colour, start.colour);
    if (!HasFailure())
        qo_test::RemoveRun(yard.run);
}

// The yard's scatter file lays 320 grass tufts in three patches over the
// floor in front of the start camera: built on the level's first tick,
// swayed by the wind each tick (the mean bend of the copies changes between
// the reports after 30 and 90 ticks) and drawn, so that a frame of the still
// start camera shows grass, and some of it moves ten frames on. The frames
// are taken once the show's cut to the pit and its blend back are over.
TEST(FirstLevelIsolated, GrassTuftsCoverTheYardsFloorAndSway) {
    YardRun yard;
    YardRunSetup setup;
    setup.env = {{"QO_FRAME_TIME", "0.0333"}};
    setup.awaitedLine = "scatter sway after 90 ticks";
    setup.levelFrames = 140;
    PlayTheYard(&yard, setup);
    if (HasFatalFailure())
        return;
    ExpectACleanRun(yard);
    const std::string& log = yard.log;
    EXPECT_EQ(CountLines(log, "scatter levels\\yard\\Yard.sct: slot 0, 320 copies"), 1) << log;
    float bends[2][2] = {};
    int drawn[2] = {};
    for (int i = 0; i < 2; ++i) {
        const std::string report =
            std::string("scatter sway after ") + (i ? "90" : "30") + " ticks: ";
        const size_t at = log.find(report);
        ASSERT_NE(at, std::string::npos) << log;
        int groups = 0, copies = 0;
        ASSERT_EQ(std::sscanf(log.c_str() + at + report.size(),
                              "%d of %d groups drawn, %d copies, mean bend %f %f", &drawn[i],
                              &groups, &copies, &bends[i][0], &bends[i][1]),
                  5)
            << log.substr(at, 120);
        EXPECT_EQ(groups, 3);
        EXPECT_EQ(copies, 320);
    }
    EXPECT_GE(drawn[0], 2) << "the start camera sees at least two patches";
    const float moved = std::fabs(bends[1][0] - bends[0][0]) + std::fabs(bends[1][1] - bends[0][1]);
    EXPECT_GT(moved, 0.01f) << "the wind turns the tufts";
    // Two dumped frames ten apart, with the start camera still.
    const std::map<int, double> dumped = qo_test::DumpedFrames(yard.run.frames);
    const auto first = dumped.lower_bound(yard.levelStartFrame + 120);
    ASSERT_NE(first, dumped.end());
    const auto second = dumped.lower_bound(first->first + 10);
    ASSERT_NE(second, dumped.end());
    Image a, b;
    ASSERT_TRUE(LoadPng(qo_test::FramePath(yard.run, first->first), &a));
    ASSERT_TRUE(LoadPng(qo_test::FramePath(yard.run, second->first), &b));
    ASSERT_EQ(a.pixels.size(), b.pixels.size());
    const auto grass = [](const Rgb& c) { return c.g > c.r + 40 && c.g > c.b + 40; };
    int green = 0, swaying = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const size_t i = size_t(y) * a.width + x;
            const Rgb& p = a.pixels[i];
            const Rgb& q = b.pixels[i];
            green += grass(p);
            const int change = std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b);
            swaying += (grass(p) || grass(q)) && change > 60;
        }
    EXPECT_GT(green, a.width * a.height / 100) << "grass covers the floor";
    EXPECT_GT(swaying, green / 20) << "of " << green << " grass pixels";
    if (!HasFailure())
        qo_test::RemoveRun(yard.run);
}

// The yard's bloom zones (levels/yard/Yard.bur): round the start camera a
// zone of threshold 0.6, factor 1.1 and third value 0.3; elsewhere the base
// 0.8, 0.4, 0.1. The view's bloom record holds the zone's values while the
// camera stands in it and the base's once the player (fixtures/
// yardlift_keys.txt) has walked north and the north sock's camera (x -9,
// 9 m up) has taken over.
TEST(FirstLevelIsolated, TheViewsBloomRecordFollowsTheYardsZone) {
    YardRun yard;
    YardRunSetup setup;
    setup.env = {{"QO_INPUT_SCRIPT", std::string(QO_TEST_FIXTURES) + "/yardlift_keys.txt"},
                 {"QO_FRAME_TIME", "0.0333"}};
    setup.awaitedLine = "scatter sway after 90 ticks";
    setup.levelFrames = 120;
    PlayTheYard(&yard, setup);
    if (HasFatalFailure())
        return;
    ExpectACleanRun(yard);
    const std::string& log = yard.log;
    const std::string record = "view bloom ";
    bool inZone = false, outside = false;
    int lines = 0;
    for (size_t at = log.find(record); at != std::string::npos; at = log.find(record, at + 1)) {
        int view = -1;
        float threshold = 0, factor = 0, third = 0, x = 0, y = 0, z = 0;
        if (std::sscanf(log.c_str() + at + record.size(), "%d: %f %f %f at %f %f %f", &view,
                        &threshold, &factor, &third, &x, &y, &z) != 7)
            continue;
        ++lines;
        const float dx = x, dy = y - 7.0f, dz = z + 8.0f;
        const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
        if (d < 5.0f && std::fabs(threshold - 0.6f) < 1e-3f && std::fabs(factor - 1.1f) < 1e-3f &&
            std::fabs(third - 0.3f) < 1e-3f)
            inZone = true;
        if (d > 8.0f && std::fabs(x + 9.0f) < 0.1f && std::fabs(threshold - 0.8f) < 1e-3f &&
            std::fabs(factor - 0.4f) < 1e-3f && std::fabs(third - 0.1f) < 1e-3f)
            outside = true;
    }
    EXPECT_GE(lines, 2) << log;
    EXPECT_TRUE(inZone) << "no record of the zone's values at the start camera\n" << log;
    EXPECT_TRUE(outside) << "no record of the base values at the north camera\n" << log;
    if (!HasFailure())
        qo_test::RemoveRun(yard.run);
}

// The video settings page of the text-menu layer, pushed in the yard by the
// menu test driver (QO_MENU_PAGES, game/flow/MenuProbe.h), draws its nine
// entries: the software device's one display mode and the settings of the
// run's fresh settings file, Back while nothing changed, Reset To Defaults.
TEST(FirstLevelIsolated, TheVideoSettingsPageListsItsEntriesInTheYard) {
    YardRunSetup setup;
    setup.env = {{"QO_MENU_PAGES", "10:1026"}, {"QO_FRAME_TIME", "0.0333"}};
    setup.awaitedLine = "menu probe: page 1026 drew ";
    setup.levelFrames = 30;
    YardRun yard;
    PlayTheYard(&yard, setup);
    if (HasFatalFailure())
        return;
    ExpectACleanRun(yard);
    const std::string& log = yard.log;
    EXPECT_NE(log.find("menu probe: page 1026 drew 9 entries\n"), std::string::npos) << log;
    const char* const starts[] = {
        "Screen Resolution: ", "Refresh Rate: ",      "Vertical Sync: ", "Aspect Ratio: ",
        "Texture Quality: ",   "Enhanced Graphics: ", nullptr,           "Back",
        "Reset To Defaults"};
    for (int entry = 0; entry < 9; ++entry) {
        const std::string line = "menu probe: page 1026 entry " + std::to_string(entry) + ": ";
        const size_t at = log.find(line);
        ASSERT_NE(at, std::string::npos) << line << "\n" << log;
        const std::string text =
            log.substr(at + line.size(), log.find('\n', at) - at - line.size());
        if (starts[entry]) {
            EXPECT_EQ(text.rfind(starts[entry], 0), 0u) << text;
        }
    }
    const std::string resolution = "menu probe: page 1026 entry 0: Screen Resolution: ";
    const size_t mode = log.find(resolution);
    int width = 0, height = 0;
    ASSERT_EQ(std::sscanf(log.c_str() + mode + resolution.size(), "%d x %d", &width, &height), 2);
    EXPECT_GT(width, 0);
    EXPECT_GT(height, 0);
    if (!HasFailure())
        qo_test::RemoveRun(yard.run);
}

// The save pages in the running game: page 1000 opens in the yard
// (QO_MENU_PAGES) and the scripted pad (fixtures/yardsave_keys.txt) saves to
// the first, free slot; "Slot00.sav" then holds the save buffer and its
// checksum. Page 1012 loads it back, and the flow reads the same checksum.
TEST(FirstLevelIsolated, TheSavePageWritesTheFirstSlotAndTheLoadPageReadsItBack) {
    namespace fs = std::filesystem;
    std::string shared = "/tmp/qo-game-pages-XXXXXX";
    std::string settings;
    FirstLevel_MakeUserFolder(&shared, &settings);
    if (HasFatalFailure())
        return;
    YardRunSetup setup;
    setup.env = {{"QO_INPUT_SCRIPT", std::string(QO_TEST_FIXTURES) + "/yardsave_keys.txt"},
                 {"QO_MENU_PAGES", "20:1000,190:1012"},
                 {"XDG_DATA_HOME", shared},
                 {"QO_FRAME_TIME", "0.0333"}};
    setup.awaitedLine = "save slot 0 read: checksum ";
    setup.levelFrames = 30;
    YardRun run;
    PlayTheYard(&run, setup);
    std::error_code ec;
    if (!HasFatalFailure()) {
        ExpectACleanRun(run);
        const std::string& log = run.log;
        const size_t saved = log.find("save slot 0 written: checksum ");
        const size_t read = log.find("save slot 0 read: checksum ");
        ASSERT_NE(saved, std::string::npos) << log;
        EXPECT_LT(log.find("menu probe: page 1000 opened"), saved) << log;
        EXPECT_LT(saved, log.find("menu probe: page 1012 opened")) << log;
        // The file: the container's header, the buffer and its checksum.
        std::ifstream in(settings + "/SavedGames/Slot00.sav", std::ios::binary);
        const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), {}};
        constexpr size_t kHeader = 8232, kBuffer = 529360;
        ASSERT_EQ(file.size(), kHeader + kBuffer + 4);
        uint32_t sum = 0x7A5E0B17u;
        for (size_t i = kHeader; i < kHeader + kBuffer; i += 4)
            sum += uint32_t(file[i]) | uint32_t(file[i + 1]) << 8 | uint32_t(file[i + 2]) << 16 |
                   uint32_t(file[i + 3]) << 24;
        const uint32_t stored = uint32_t(file[kHeader + kBuffer]) |
                                uint32_t(file[kHeader + kBuffer + 1]) << 8 |
                                uint32_t(file[kHeader + kBuffer + 2]) << 16 |
                                uint32_t(file[kHeader + kBuffer + 3]) << 24;
        EXPECT_EQ(stored, sum);
        char expected[16];
        std::snprintf(expected, sizeof expected, "%08x", unsigned(stored));
        EXPECT_EQ(log.compare(saved + 30, 8, expected), 0) << log.substr(saved, 60);
        EXPECT_EQ(log.compare(read + 27, 8, expected), 0) << log.substr(read, 60);
        if (!HasFailure())
            qo_test::RemoveRun(run.run);
    }
    fs::remove_all(shared, ec);
}
