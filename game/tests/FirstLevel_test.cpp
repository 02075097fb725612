// The game as a player starts it: the program `zubo` of this build tree runs
// from the tree's data folder with the headless backend and no sound, skips
// the front end into the first level (the yard), plays 300 frames of it and
// is stopped with SIGTERM. The test reads the game's log and its frame dumps.
//
// The kept image fixtures/firstlevel_yard.png is rewritten from this run
// when the environment holds QO_UPDATE_KEPT_IMAGES=1 (look at it before
// committing it).
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/gfx/image_codec.h"
#include "tools/testsupport/qo_test_paths.h"

namespace {

// Frames of the level the game plays before it is stopped.
constexpr int kLevelFrames = 300;
// Every this many frames is dumped.
constexpr int kDumpEvery = 10;
// The compared image: the dumped frame averaged down to this size.
constexpr int kKeptWidth = 320;
constexpr int kKeptHeight = 240;
// The screen the game is given: the smallest its device starts with the
// default shadow and light settings.
constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;
// Tolerance against the kept image. The frame differs a little from run to
// run (the level starts after background loads whose length varies, and the
// game's frame time follows the clock), so the match allows:
//  - a mean absolute difference of at most 6 (of 255) in each channel, and
//  - at most 3% of the pixels differing by more than 48 in any channel.
constexpr double kMaxMeanDifference = 6.0;
constexpr int kPixelDifference = 48;
constexpr double kMaxDifferingShare = 0.03;
// A guard against a game that never gets there: the test gives up (and
// kills the game) after this long. No speed is measured.
constexpr auto kGiveUpAfter = std::chrono::seconds(110);

const char kProductFolder[] = "DavAde/ZUBO Velmora Prall 2";

struct Rgb {
    int r, g, b;
};

struct Image {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;
};

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    return bool(out);
}

bool Exists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

bool MakeFolders(const std::string& path) {
    for (size_t at = 1; at <= path.size(); ++at) {
        if (at != path.size() && path[at] != '/')
            continue;
        const std::string part = path.substr(0, at);
        if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

// The numbers of the frames dumped so far ("frame_%06d.png").
std::set<int> DumpedFrames(const std::string& folder) {
    std::set<int> numbers;
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return numbers;
    while (const dirent* entry = readdir(dir)) {
        int number = 0;
        char tail[8] = {};
        if (std::sscanf(entry->d_name, "frame_%d.%4s", &number, tail) == 2 &&
            std::strcmp(tail, "png") == 0)
            numbers.insert(number);
    }
    closedir(dir);
    return numbers;
}

bool LoadPng(const std::string& path, Image* image) {
    const std::string bytes = ReadFile(path);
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
           WriteFile(path, std::string(png.begin(), png.end()));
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

Difference Compare(const Image& a, const Image& b) {
    Difference d;
    long sums[3] = {};
    long differing = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) {
        const int dr = std::abs(a.pixels[i].r - b.pixels[i].r);
        const int dg = std::abs(a.pixels[i].g - b.pixels[i].g);
        const int db = std::abs(a.pixels[i].b - b.pixels[i].b);
        sums[0] += dr;
        sums[1] += dg;
        sums[2] += db;
        if (std::max(dr, std::max(dg, db)) > kPixelDifference)
            ++differing;
    }
    const double n = double(a.pixels.size());
    for (int c = 0; c < 3; ++c)
        d.mean[c] = double(sums[c]) / n;
    d.differingShare = double(differing) / n;
    return d;
}

// A private folder for the run: the game's user folders (settings, shader
// cache, saves), its frame dumps and its log.
std::string MakeRunFolder() {
    std::string pattern = "/tmp/qo-firstlevel-XXXXXX";
    if (!mkdtemp(pattern.data()))
        return std::string();
    return pattern;
}

void RemoveFolder(const std::string& path) {
    if (path.rfind("/tmp/qo-firstlevel-", 0) != 0)
        return;
    const std::string command = "rm -rf '" + path + "'";
    if (std::system(command.c_str()) != 0)
        std::fprintf(stderr, "could not remove %s\n", path.c_str());
}

// Starts the game in `dataFolder`; its output goes to `logPath`.
pid_t StartGame(const std::string& game, const std::string& dataFolder, const std::string& run,
                const std::string& logPath) {
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    // The child: nothing here may return into the test.
    const std::string home = run + "/home";
    const std::string share = run + "/share";
    const std::string config = run + "/config";
    const std::string frames = run + "/frames:" + std::to_string(kDumpEvery);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_DATA_HOME", share.c_str(), 1);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    setenv("QO_BACKEND", "headless", 1);
    setenv("QO_DUMP_FRAMES", frames.c_str(), 1);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("QO_REGISTRY_FILE");
    FILE* log = std::fopen(logPath.c_str(), "wb");
    if (!log || chdir(dataFolder.c_str()) != 0)
        _exit(126);
    dup2(fileno(log), 1);
    dup2(fileno(log), 2);
    execl(game.c_str(), "zubo", "skipfrontend", "nosound", static_cast<char*>(nullptr));
    _exit(127);
}

}  // namespace

TEST(FirstLevelIsolated, TheGameBootsIntoTheYardPlaysItAndStopsCleanly) {
    const std::string build = qo_test::ProgramDir() + "..";
    const std::string game = build + "/zubo";
    const std::string data = build + "/data";
    ASSERT_TRUE(Exists(game)) << game;
    ASSERT_TRUE(Exists(data + "/levels/levels.txt")) << data << " holds no data set";

    const std::string run = MakeRunFolder();
    ASSERT_FALSE(run.empty());
    const std::string settings = run + "/share/" + kProductFolder;
    ASSERT_TRUE(MakeFolders(settings) && MakeFolders(run + "/home") &&
                MakeFolders(run + "/config"));
    ASSERT_TRUE(WriteFile(settings + "/pcconfig.txt",
                          "FileVersion 3\nScreenWidth " + std::to_string(kScreenWidth) +
                              "\nScreenHeight " + std::to_string(kScreenHeight) + "\n"));
    const std::string logPath = run + "/game.log";
    const std::string frames = run + "/frames";

    const pid_t pid = StartGame(game, data, run, logPath);
    ASSERT_GT(pid, 0);

    // Wait for the level to start, then for 300 frames of it.
    const auto giveUp = std::chrono::steady_clock::now() + kGiveUpAfter;
    int levelStartFrame = -1;  // the last frame dumped before the level start was seen
    int lastFrame = -1;
    bool exited = false;
    int status = 0;
    while (std::chrono::steady_clock::now() < giveUp) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
            exited = true;
            break;
        }
        const std::set<int> dumped = DumpedFrames(frames);
        if (levelStartFrame < 0) {
            if (ReadFile(logPath).find("level play starts:") != std::string::npos)
                levelStartFrame = dumped.empty() ? 0 : *dumped.rbegin();
        } else if (!dumped.empty() && *dumped.rbegin() >= levelStartFrame + kLevelFrames) {
            lastFrame = *dumped.rbegin();
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (!exited) {
        // Asked to stop as a desktop asks; a game that got nowhere is killed.
        kill(pid, lastFrame >= 0 ? SIGTERM : SIGKILL);
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
    }
    const std::string log = ReadFile(logPath);
    ASSERT_FALSE(exited) << "the game ended on its own:\n" << log;
    ASSERT_GE(lastFrame, 0) << "no 300 frames of the level in time:\n" << log;

    // SIGTERM ends the game normally, and the sanitizers found nothing.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status << "\n"
                                                               << log;
    EXPECT_EQ(log.find("Sanitizer"), std::string::npos) << log;
    EXPECT_EQ(log.find("runtime error"), std::string::npos) << log;

    // The level loaded: the game's own line at the level start names what of
    // it is in place.
    EXPECT_NE(log.find("level play starts: levels\\yard\\Yard: scene loaded"), std::string::npos)
        << log;

    // The frame: not one colour, and like the kept image.
    Image frame;
    char name[32];
    std::snprintf(name, sizeof name, "/frame_%06d.png", lastFrame);
    const std::string framePath = frames + name;
    ASSERT_TRUE(LoadPng(framePath, &frame)) << framePath;
    EXPECT_EQ(frame.width, kScreenWidth);
    EXPECT_EQ(frame.height, kScreenHeight);
    const Image shrunk = Shrink(frame, kKeptWidth, kKeptHeight);
    std::set<int> colours;
    for (const Rgb& c : shrunk.pixels)
        colours.insert(c.r << 16 | c.g << 8 | c.b);
    EXPECT_GT(colours.size(), 1u) << "the frame is one colour";

    const std::string kept = std::string(QO_TEST_FIXTURES) + "/firstlevel_yard.png";
    const char* update = std::getenv("QO_UPDATE_KEPT_IMAGES");
    if (update && std::strcmp(update, "1") == 0) {
        ASSERT_TRUE(SavePng(kept, shrunk)) << kept;
        std::printf("kept image rewritten: %s\n", kept.c_str());
    } else {
        Image expected;
        ASSERT_TRUE(LoadPng(kept, &expected))
            << kept << " cannot be read (QO_UPDATE_KEPT_IMAGES=1 writes it)";
        ASSERT_EQ(expected.width, kKeptWidth);
        ASSERT_EQ(expected.height, kKeptHeight);
        const Difference d = Compare(shrunk, expected);
        const std::string seen = run + "/seen.png";
        SavePng(seen, shrunk);
        for (int c = 0; c < 3; ++c)
            EXPECT_LE(d.mean[c], kMaxMeanDifference)
                << "channel " << c << "; this run's image: " << seen;
        EXPECT_LE(d.differingShare, kMaxDifferingShare) << "this run's image: " << seen;
        if (HasFailure())
            return;  // the run folder stays for a look
    }
    RemoveFolder(run);
}
