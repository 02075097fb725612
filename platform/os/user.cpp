/*
 * Chooses the host folders for user data and drive letters from environment variables, and creates
 * folders, files and temporary files there. Names passed to the file calls go through resolvePath
 * first, and an operation that may have added something then calls flushPathCache. The folder
 * choices build on each other: drive names map below driveRoot, which falls back to the
 * application data folder and that in turn to HOME.
 */
#include "platform/os.h"
#include "platform/os/hostdirs.h"
#include "platform/os_file.h"
#include "platform/os_user.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace plat::os {
namespace {

// An environment value, or "" when unset.
std::string userEnv(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// An XDG value counts only as an absolute path.
std::string userAbsoluteEnv(const char* name) {
    std::string v = userEnv(name);
    return (!v.empty() && v[0] == '/') ? v : std::string();
}

std::string userTrimSlashes(std::string s) {
    // Stops at one character so that the root folder "/" survives.
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    return s;
}

bool userIsFolder(const std::string& path) {
    struct stat st;
    // stat follows symbolic links, so a link to a folder counts as one.
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

namespace detail {

bool makeHostDirectories(const std::string& path) {
    std::string p = userTrimSlashes(path);
    if (p.empty())
        return false;
    if (userIsFolder(p))
        return true;
    // Create each level in turn; a level that appears meanwhile is fine.
    for (size_t pos = (p[0] == '/') ? 1 : 0; pos <= p.size(); ++pos) {
        // Acts at each slash and at the end: "/a/b" tries "/a", then "/a/b".
        if (pos != p.size() && p[pos] != '/')
            continue;
        std::string level = p.substr(0, pos);
        // Doubled slashes would repeat a level: "a//b" yields "a/" here, which is skipped.
        if (level.empty() || level.back() == '/')
            continue;
        if (mkdir(level.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
    }
    // EEXIST is also what a plain file of that name gives, so the final check decides the result.
    return userIsFolder(p);
}

}  // namespace detail

std::string userFolder(UserFolder which) {
    std::string root = userEnv("QO_USER_ROOT");
    // This override comes before the XDG variables and HOME and, unlike them, may be a relative
    // path.
    if (!root.empty())
        return userTrimSlashes(root) + (which == UserFolder::Documents ? "/Documents" : "/AppData");
    std::string xdg =
        userAbsoluteEnv(which == UserFolder::Documents ? "XDG_DOCUMENTS_DIR" : "XDG_DATA_HOME");
    if (!xdg.empty())
        return userTrimSlashes(xdg);
    std::string home = userAbsoluteEnv("HOME");
    if (home.empty())
        return std::string();
    home = userTrimSlashes(home);
    // Avoids a double slash: a HOME of "/" gives "/Documents".
    if (home == "/")
        home.clear();
    return home + (which == UserFolder::Documents ? "/Documents" : "/.local/share");
}

std::string driveRoot() {
    std::string root = userEnv("QO_DRIVE_ROOT");
    if (!root.empty())
        return userTrimSlashes(root);
    std::string appData = userFolder(UserFolder::AppData);
    if (!appData.empty())
        return appData + "/drives";
    // Last resort, relative to the current folder.
    return "drives";
}

std::string hostName(const char* name) {
    std::string s(name ? name : "");
    for (char& c : s)
        if (c == '\\')
            c = '/';
    const bool letter =
        s.size() >= 2 && ((s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= 'a' && s[0] <= 'z'));
    // The colon must be followed by a slash or the end. "C:\Data\a.txt" becomes driveRoot() +
    // "/c/Data/a.txt", while "C:a.txt" keeps its drive prefix.
    if (letter && s[1] == ':' && (s.size() == 2 || s[2] == '/')) {
        char drive = char(s[0] | 0x20);
        std::string rest = s.substr(2);
        return driveRoot() + "/" + drive + rest;
    }
    return s;
}

bool makeDirectoryAll(const char* name) {
    if (!name || !*name)
        return false;
    bool ok = detail::makeHostDirectories(resolvePath(name));
    // Done on failure too, since some upper levels may have been created before the error.
    flushPathCache();
    return ok;
}

FILE* fopenHost(const char* name, const char* mode) {
    if (!name || !*name || !mode || !*mode)
        return nullptr;
    // 'e': close on exec, so child processes never inherit the file.
    std::string m(mode);
    m += 'e';
    FILE* f = std::fopen(resolvePath(name).c_str(), m.c_str());
    if (!f)
        return nullptr;
    struct stat st;
    // Opening a folder for reading succeeds on Linux, so it has to be caught here.
    if (fstat(fileno(f), &st) != 0 || S_ISDIR(st.st_mode)) {
        std::fclose(f);
        return nullptr;
    }
    if (m.find_first_of("wa+") != std::string::npos)
        flushPathCache();
    return f;
}

std::string makeTempFile(const char* folder) {
    std::string dir = (folder && *folder) ? resolvePath(folder) : std::string(".");
    dir = userTrimSlashes(dir);
    // mkostemp replaces the six X's in place, so pattern then holds the real name.
    std::string pattern = (dir == "/" ? std::string() : dir) + "/qo_tmp_XXXXXX";
    // mkstemp opens with O_EXCL and mode 0600.
    int fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0)
        return std::string();
    // The empty file stays on disk; the caller gets only its name and has to delete it.
    close(fd);
    flushPathCache();
    return pattern;
}

// The cast wraps at 2^32, so compare ticks by unsigned subtraction: 0x10 - 0xFFFFFFF0 gives 32.
uint32_t tickCountMs() { return uint32_t(clockNow() / 1000000u); }

}  // namespace plat::os
