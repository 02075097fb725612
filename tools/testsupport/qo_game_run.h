// Runs the game program of a build tree as a player starts it, for the
// end-to-end test and the first-level benchmark: `<build>/zubo skipfrontend
// nosound` (or the words a test gives) in `<build>/data`, headless, with private user folders
// (settings, shader cache, saves) in a fresh folder below /tmp, its log in that folder and every
// n-th frame dumped there.
#pragma once

#include "tools/toolfiles.h"

#include <dirent.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace qo_test {

// The folder of the game's per-user files below the data home.
constexpr char kGameUserFolder[] = "DavAde/ZUBO Velmora Prall 2";

struct GameRun {
    std::string folder;  // the run's own folder
    std::string log;     // the game's standard output and error
    std::string frames;  // the frame dumps
    pid_t pid = -1;
};

inline std::string ReadText(const std::string& path) {
    std::string text;
    toolRead(path, &text);
    return text;
}

inline bool WriteText(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    return bool(out);
}

inline bool MakeFolders(const std::string& path) {
    for (size_t at = 1; at <= path.size(); ++at) {
        if (at != path.size() && path[at] != '/')
            continue;
        if (mkdir(path.substr(0, at).c_str(), 0755) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

// The frames dumped so far ("frame_%06d.png"), by number, with the time each
// file was last written (seconds).
inline std::map<int, double> DumpedFrames(const std::string& folder) {
    std::map<int, double> frames;
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return frames;
    while (const dirent* entry = readdir(dir)) {
        int number = 0;
        char tail[8] = {};
        if (std::sscanf(entry->d_name, "frame_%d.%4s", &number, tail) != 2 ||
            std::strcmp(tail, "png") != 0)
            continue;
        struct stat st {};
        if (stat((folder + "/" + entry->d_name).c_str(), &st) == 0)
            frames[number] = double(st.st_mtim.tv_sec) + double(st.st_mtim.tv_nsec) * 1e-9;
    }
    closedir(dir);
    return frames;
}

inline std::string FramePath(const GameRun& run, int number) {
    char name[32];
    std::snprintf(name, sizeof name, "/frame_%06d.png", number);
    return run.frames + name;
}

// Starts the game of `build` on a `width` x `height` screen, dumping every
// `dumpEvery`-th frame; `env` is set in the game's environment on top, and
// `words` are the command line's words.
inline bool StartGame(GameRun* run, const std::string& build, int width, int height, int dumpEvery,
                      const std::vector<std::pair<std::string, std::string>>& env,
                      const std::vector<std::string>& words = {"skipfrontend", "nosound"}) {
    std::string pattern = "/tmp/qo-game-run-XXXXXX";
    if (!mkdtemp(pattern.data()))
        return false;
    run->folder = pattern;
    run->log = run->folder + "/game.log";
    run->frames = run->folder + "/frames";
    const std::string settings = run->folder + "/share/" + kGameUserFolder;
    // With "UseHires" the device offers no mode below 800 x 600: a smaller
    // screen is asked for without it.
    const bool small = width < 800 || height < 600;
    const std::string config = "FileVersion 3\nScreenWidth " + std::to_string(width) +
                               "\nScreenHeight " + std::to_string(height) + "\n" +
                               (small ? "UseHires 0\nUseHiresPending 0\n" : "");
    if (!MakeFolders(settings) || !MakeFolders(run->folder + "/home") ||
        !MakeFolders(run->folder + "/config") || !WriteText(settings + "/pcconfig.txt", config))
        return false;
    const std::string game = build + "/zubo";
    const std::string data = build + "/data";
    const std::string dumps = run->frames + ":" + std::to_string(dumpEvery);
    const pid_t parent = getpid();
    run->pid = fork();
    if (run->pid != 0)
        return run->pid > 0;
    // The child: nothing here returns into the caller. It dies with the test
    // (also when the test was killed before it could stop the game).
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent)
        _exit(126);
    setenv("HOME", (run->folder + "/home").c_str(), 1);
    setenv("XDG_DATA_HOME", (run->folder + "/share").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (run->folder + "/config").c_str(), 1);
    setenv("QO_BACKEND", "headless", 1);
    setenv("QO_DUMP_FRAMES", dumps.c_str(), 1);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("QO_REGISTRY_FILE");
    // A language the game has, so that the boot does not stop on the
    // language page (a test's env may name another).
    setenv("LANG", "en_GB.UTF-8", 1);
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    for (const auto& [name, value] : env)
        setenv(name.c_str(), value.c_str(), 1);
    FILE* log = std::fopen(run->log.c_str(), "wb");
    if (!log || chdir(data.c_str()) != 0)
        _exit(126);
    dup2(fileno(log), 1);
    dup2(fileno(log), 2);
    std::vector<char*> argv = {const_cast<char*>("zubo")};
    for (const std::string& word : words)
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    execv(game.c_str(), argv.data());
    _exit(127);
}

// True (with the status) when the game has ended.
inline bool GameEnded(GameRun& run, int* status) {
    return run.pid > 0 && waitpid(run.pid, status, WNOHANG) == run.pid;
}

// Sends the signal and waits for the game's end; its wait status. A game
// still running after about thirty seconds is killed (a loaded machine can
// take many times the second a stop takes alone).
inline int StopGame(GameRun& run, int signal) {
    int status = 0;
    if (run.pid > 0) {
        kill(run.pid, signal);
        bool ended = false;
        for (int i = 0; i < 3000 && !ended; ++i) {
            const pid_t got = waitpid(run.pid, &status, WNOHANG);
            ended = got == run.pid || (got < 0 && errno != EINTR);
            if (!ended)
                usleep(10000);
        }
        if (!ended) {
            kill(run.pid, SIGKILL);
            while (waitpid(run.pid, &status, 0) < 0 && errno == EINTR) {
            }
        }
        run.pid = -1;
    }
    return status;
}

// Removes the run's folder.
inline void RemoveRun(const GameRun& run) {
    if (run.folder.rfind("/tmp/qo-game-run-", 0) != 0)
        return;
    const std::string command = "rm -rf '" + run.folder + "'";
    if (std::system(command.c_str()) != 0)
        std::fprintf(stderr, "could not remove %s\n", run.folder.c_str());
}

// Makes a folder below /tmp holding a link to the build's game and a copy of
// its data set whose levels.txt marks the level record of that file name
// (its "file" line) start_level instead of the one it marks; the folder in
// *folder, to pass as the build to run. False when the level has no record
// or the copy fails. RemoveBuildCopy removes it.
inline bool CopyBuildStartingAt(const std::string& build, const std::string& levelFile,
                                std::string* folder) {
    std::string pattern = "/tmp/qo-game-data-XXXXXX";
    if (!mkdtemp(pattern.data()))
        return false;
    *folder = pattern;
    const std::string copy = "cp -r '" + build + "/data' '" + pattern + "/data'";
    if (symlink((build + "/zubo").c_str(), (pattern + "/zubo").c_str()) != 0 ||
        std::system(copy.c_str()) != 0)
        return false;
    const std::string path = pattern + "/data/levels/levels.txt";
    const std::string text = ReadText(path);
    std::string out;
    bool marked = false;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end + 1;
        const std::string line = text.substr(at, end - at);
        at = end;
        std::string word, second;
        char first[64] = {}, value[128] = {};
        const int n = std::sscanf(line.c_str(), "%63s %127s", first, value);
        word = n >= 1 ? first : "";
        second = n >= 2 ? value : "";
        if (word == "start_level")
            continue;
        out += line;
        if (word == "file" && second == levelFile) {
            out += " start_level\n";
            marked = true;
        }
    }
    return marked && WriteText(path, out);
}

inline void RemoveBuildCopy(const std::string& folder) {
    if (folder.rfind("/tmp/qo-game-data-", 0) != 0)
        return;
    const std::string command = "rm -rf '" + folder + "'";
    if (std::system(command.c_str()) != 0)
        std::fprintf(stderr, "could not remove %s\n", folder.c_str());
}

}  // namespace qo_test
