/*
 * Gives access to files and folders by names that ignore ASCII case, on a system that may tell
 * case apart. Calls that take a name pass it, or its folder part, through resolvePath(), which
 * normalises it and, when the exact path does not exist, searches component by component with
 * resolveComponents() and candidates(). Folder listings live in one mutex-guarded PathCache and
 * are checked against the folder's identity and times at each use. Calls that create, remove or
 * rename entries drop the affected folders from it with forgetFolderOf().
 */
#include "platform/os_file.h"
#include "platform/os_user.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace plat::os {
namespace {

// Only ASCII letters fold ('a' 97 becomes 'A' 65); other bytes, including those of UTF-8
// sequences, stay as they are, whatever the locale.
char foldChar(char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; }

std::string folded(const std::string& s) {
    std::string out(s);
    for (char& c : out)
        c = foldChar(c);
    return out;
}

// One folder's names, sorted, with the first name of each case-blind form.
struct Listing {
    // Identity and times of the folder when it was listed; candidates() reads the folder again
    // when one of them differs.
    dev_t dev = 0;
    ino_t ino = 0;
    timespec mtime{};
    timespec ctime{};
    std::vector<std::string> names;
    // Twins such as "Data" and "DATA" share the key "DATA"; both indices are kept, so candidates()
    // can offer each of them.
    std::unordered_map<std::string, std::vector<size_t>> byFold;  // folded name -> sorted indices
};

struct PathCache {
    // Guards folders; candidates() holds it while it reads a listing, so a reference to a cached
    // Listing is valid only under it.
    std::mutex lock;
    std::unordered_map<std::string, Listing> folders;
};

PathCache& cache() {
    static PathCache c;
    return c;
}

bool sameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool readListing(const std::string& dir, const struct stat& st, Listing* out) {
    DIR* d = opendir(dir.c_str());
    if (!d)
        return false;
    Listing l;
    // These values come from a stat made before the names are read, so a change during the reading
    // can show up as newer times at the next look-up.
    l.dev = st.st_dev;
    l.ino = st.st_ino;
    l.mtime = st.st_mtim;
    l.ctime = st.st_ctim;
    while (dirent* e = readdir(d)) {
        std::string n(e->d_name);
        if (n == "." || n == "..")
            continue;
        l.names.push_back(std::move(n));
    }
    closedir(d);
    std::sort(l.names.begin(), l.names.end());
    for (size_t i = 0; i < l.names.size(); ++i)
        l.byFold[folded(l.names[i])].push_back(i);
    *out = std::move(l);
    return true;
}

// The names in `dir` that `component` may stand for: the exact name first when
// it exists, then every case-blind match in sorted order.
std::atomic<uint64_t> g_fileFolderLookups{0};

std::vector<std::string> candidates(const std::string& dir, const std::string& component) {
    g_fileFolderLookups.fetch_add(1, std::memory_order_relaxed);
    std::vector<std::string> out;
    struct stat st;
    const std::string key = dir.empty() ? "." : dir;
    if (stat(key.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return out;
    PathCache& c = cache();
    std::lock_guard<std::mutex> guard(c.lock);
    auto it = c.folders.find(key);
    // Device and inode matter as well as the times: a relative key such as "." names another
    // folder after setCurrentDirectory().
    if (it == c.folders.end() || it->second.dev != st.st_dev || it->second.ino != st.st_ino ||
        !sameTime(it->second.mtime, st.st_mtim) || !sameTime(it->second.ctime, st.st_ctim)) {
        Listing l;
        if (!readListing(key, st, &l))
            return out;
        it = c.folders.insert_or_assign(key, std::move(l)).first;
    }
    const Listing& l = it->second;
    if (std::binary_search(l.names.begin(), l.names.end(), component))
        out.push_back(component);
    auto f = l.byFold.find(folded(component));
    if (f != l.byFold.end()) {
        for (size_t i : f->second)
            if (l.names[i] != component)
                out.push_back(l.names[i]);
    }
    return out;
}

std::string joinPath(const std::string& dir, const std::string& name) {
    if (dir.empty())
        return name;
    if (dir.back() == '/')
        return dir + name;
    return dir + "/" + name;
}

// Prefixes of a name that resolution follows side by side at each component:
// enough for any real tree of case twins, and a bound on the work whatever
// the folders hold.
constexpr size_t kResolveBranches = 16;

// Resolves the components comps below dir (comps hold no "." or ".."). Each
// component may stand for its exact name or any case-blind match; of the
// paths so formed, the first that exists completely wins, taking exact
// matches before case-blind ones and those in sorted order, component by
// component from the left. The prefixes that still exist are followed level
// by level in that order (at most kResolveBranches of them, so every
// component costs a bounded number of folder look-ups and no folder is
// listed twice). When no path exists completely, the first candidates are
// followed as far as they go and the rest keeps the given names.
std::string resolveComponents(const std::string& dir, const std::vector<std::string>& comps) {
    // Example: "Data/A.TXT" with folders "DATA" and "data", where only "data" holds "a.txt". The
    // first level leaves both folders alive, the second finds nothing in "DATA" and one match in
    // "data", so "data/a.txt" wins. With no match in either, the result is "DATA/A.TXT".
    std::vector<std::string> alive{dir};
    std::string greedy = dir;  // the first candidates followed so far
    size_t greedyDepth = 0;    // components greedy has resolved
    for (size_t i = 0; i < comps.size() && !alive.empty(); ++i) {
        std::vector<std::string> next;
        for (size_t k = 0; k < alive.size() && next.size() < kResolveBranches; ++k) {
            const std::vector<std::string> names = candidates(alive[k], comps[i]);
            // alive[0] is the greedy path only while every earlier component was resolved on it;
            // once a step finds nothing there, greedy stays as it is.
            if (k == 0 && greedyDepth == i && !names.empty()) {
                greedy = joinPath(alive[0], names[0]);
                greedyDepth = i + 1;
            }
            for (size_t c = 0; c < names.size() && next.size() < kResolveBranches; ++c)
                next.push_back(joinPath(alive[k], names[c]));
        }
        alive = std::move(next);
    }
    if (!alive.empty())
        return alive[0];
    for (size_t i = greedyDepth; i < comps.size(); ++i)
        greedy = joinPath(greedy, comps[i]);
    return greedy;
}

// The folder name must be formed as candidates() forms its keys: "a/b" drops "a", "b" drops "."
// and "/b" drops "/". Changes close together may leave the same time stamp, so the times alone are
// not enough.
void forgetFolderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    PathCache& c = cache();
    std::lock_guard<std::mutex> guard(c.lock);
    c.folders.erase(dir);
}

// '\' becomes '/', and a drive letter maps below the drive root (os_user.h).
std::string slashed(const char* name) { return hostName(name); }

// Resolves a name with '/' separators: normalised first ("." and empty
// components go, ".." takes the component before it, and goes at the root),
// then resolved component by component.
std::string resolveSlashed(const std::string& s) {
    if (s.empty())
        return s;
    const bool absolute = s[0] == '/';
    // "a/./b//../c" leaves a and c. In "a/../../x" the first ".." removes a, while the second has
    // nothing to remove and is counted in ups, which gives "../x". For an absolute name it is
    // dropped, so "/../x" is "/x".
    std::vector<std::string> comps;
    size_t ups = 0;  // leading ".." of a relative name
    for (size_t pos = 0; pos < s.size();) {
        size_t end = s.find('/', pos);
        if (end == std::string::npos)
            end = s.size();
        const std::string comp = s.substr(pos, end - pos);
        if (comp == "..") {
            if (!comps.empty())
                comps.pop_back();
            else if (!absolute)
                ++ups;
        } else if (!comp.empty() && comp != ".") {
            comps.push_back(comp);
        }
        pos = end + 1;
    }
    // Leading ".." go into the base, not the components, because listings leave them out and would
    // never match them.
    std::string base = absolute ? "/" : "";
    for (size_t i = 0; i < ups; ++i)
        base = joinPath(base, "..");
    std::string normal = base;
    for (const std::string& comp : comps)
        normal = joinPath(normal, comp);
    std::string out;
    struct stat st;
    // A name that cancels out, such as "a/..", is the current folder. lstat() does not follow a
    // final link, so a link whose target is gone still counts as an exact match.
    if (normal.empty())
        out = ".";
    else if (lstat(normal.c_str(), &st) == 0)
        out = normal;  // exact path exists
    else
        out = resolveComponents(base, comps);
    if (s.back() == '/' && out.back() != '/')
        out += '/';
    return out;
}

// "a*c" against "abcc": the star first stands for nothing, then for "b", then for "bc", after
// which the last c matches. Going back to the latest star is enough, as a longer match for an
// earlier one could gain nothing.
bool wildMatch(const char* pat, const char* str) {
    // Iterative glob with one back-track point for '*'.
    const char* starP = nullptr;
    const char* starS = nullptr;
    while (*str) {
        if (*pat == '*') {
            starP = pat++;
            starS = str;
        } else if (*pat == '?' || (*pat && foldChar(*pat) == foldChar(*str))) {
            ++pat;
            ++str;
        } else if (starP) {
            pat = starP + 1;
            str = ++starS;
        } else {
            return false;
        }
    }
    while (*pat == '*')
        ++pat;
    return *pat == '\0';
}

}  // namespace

std::string resolvePath(const char* name) { return resolveSlashed(slashed(name)); }

int fileOpen(const char* name, int mode) {
    if (!name || !*name)
        return -1;
    // With only "save.dat" present, writing "SAVE.DAT" truncates that file and creates no second
    // one.
    std::string path = resolvePath(name);
    int flags = O_CLOEXEC;
    switch (mode) {
        case kFileRead:
        case kFileReadWait:
            flags |= O_RDONLY;
            break;
        case kFileWrite:
            flags |= O_WRONLY | O_CREAT | O_TRUNC;
            break;
        case kFileAppend:
            flags |= O_WRONLY | O_CREAT;
            break;
        default:
            return -1;
    }
    int fd;
    do {
        fd = open(path.c_str(), flags, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return -1;
    struct stat st;
    // Linux lets a folder be opened for reading, so it is turned away here.
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        close(fd);
        return -1;
    }
    if (flags & O_CREAT)
        forgetFolderOf(path);
    return fd;
}

// Reads until count bytes or the end of the file. An error after some bytes returns their number;
// -1 comes only when none were read.
int64_t fileRead(int fd, void* buffer, size_t count) {
    size_t done = 0;
    while (done < count) {
        ssize_t n = read(fd, static_cast<char*>(buffer) + done, count - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return done ? int64_t(done) : -1;
        }
        if (n == 0)
            break;
        done += size_t(n);
    }
    return int64_t(done);
}

// Goes on after short writes, so the result is count or -1; after -1 part of the data may already
// be written.
int64_t fileWrite(int fd, const void* buffer, size_t count) {
    size_t done = 0;
    while (done < count) {
        ssize_t n = write(fd, static_cast<const char*>(buffer) + done, count - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        done += size_t(n);
    }
    return int64_t(done);
}

int64_t fileSeek(int fd, int64_t offset, int origin) {
    int whence = origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : -1;
    if (whence < 0)
        return -1;
    off_t r = lseek(fd, off_t(offset), whence);
    return r < 0 ? -1 : int64_t(r);
}

int64_t fileTell(int fd) {
    off_t r = lseek(fd, 0, SEEK_CUR);
    return r < 0 ? -1 : int64_t(r);
}

int64_t fileLength(int fd) {
    struct stat st;
    return fstat(fd, &st) == 0 ? int64_t(st.st_size) : -1;
}

bool fileClose(int fd) { return fd >= 0 && close(fd) == 0; }

bool fileStat(const char* name, FileStat* out) {
    if (!name || !*name || !out)
        return false;
    std::string path = resolvePath(name);
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return false;
    out->size = uint64_t(st.st_size);
    out->isDirectory = S_ISDIR(st.st_mode);
    // readOnly asks whether this process may write, writeProtected looks at the mode bits alone.
    // For root, a file of mode 0444 can have the second without the first.
    out->readOnly = access(path.c_str(), W_OK) != 0;
    out->writeProtected = (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
    out->writeTime = int64_t(st.st_mtim.tv_sec);
    out->accessTime = int64_t(st.st_atim.tv_sec);
    // Kept when the file system records no birth time.
    out->birthTime = out->writeTime;
    struct statx sx {};
    if (statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME, &sx) == 0 && (sx.stx_mask & STATX_BTIME))
        out->birthTime = int64_t(sx.stx_btime.tv_sec);
    return true;
}

DateTime toDateTime(int64_t secondsSince1970) {
    time_t t = time_t(secondsSince1970);
    tm parts{};
    gmtime_r(&t, &parts);
    // tm counts years from 1900 and months from 0, so second 0 gives 1970, 1, 1 and 0:00:00.
    return DateTime{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
                    parts.tm_hour,        parts.tm_min,     parts.tm_sec};
}

DateTime toLocalDateTime(int64_t secondsSince1970) {
    time_t t = time_t(secondsSince1970);
    tm parts{};
    localtime_r(&t, &parts);
    return DateTime{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
                    parts.tm_hour,        parts.tm_min,     parts.tm_sec};
}

bool fileDelete(const char* name) {
    if (!name || !*name)
        return false;
    std::string path = resolvePath(name);
    bool ok = unlink(path.c_str()) == 0;
    forgetFolderOf(path);
    return ok;
}

int createTempFile(const char* folder, const char* prefix, std::string* name) {
    std::string path = resolvePath(folder && *folder ? folder : ".");
    if (path.empty() || path.back() != '/')
        path += '/';
    path += prefix && *prefix ? prefix : "tmp";
    path += "XXXXXX";
    // mkostemp() writes the unique name over the six X's, so it needs a writable, zero-terminated
    // copy.
    std::vector<char> pattern(path.begin(), path.end());
    pattern.push_back('\0');
    int fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0)
        return -1;
    forgetFolderOf(pattern.data());
    if (name)
        *name = pattern.data();
    return fd;
}

bool fileRename(const char* from, const char* to) {
    if (!from || !*from || !to || !*to)
        return false;
    std::string source = resolvePath(from);
    std::string dest = resolvePath(to);
    bool ok = rename(source.c_str(), dest.c_str()) == 0;
    forgetFolderOf(source);
    forgetFolderOf(dest);
    return ok;
}

bool makeDirectory(const char* name) {
    if (!name || !*name)
        return false;
    std::string path = resolvePath(name);
    // With the slash left on, forgetFolderOf("a/b/") would drop "a/b" and not the parent "a",
    // whose listing has changed.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    bool ok = mkdir(path.c_str(), 0755) == 0;
    forgetFolderOf(path);
    return ok;
}

struct DirSearch {
    // Name and whether it is a folder, collected in full by findFirst(), so later changes on disk
    // do not affect a running search.
    std::vector<std::pair<std::string, bool>> entries;
    size_t next = 0;
};

DirSearch* findFirst(const char* pattern) {
    std::string p = slashed(pattern);
    if (p.empty())
        return nullptr;
    size_t slash = p.find_last_of('/');
    std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : p.substr(0, slash));
    std::string mask = slash == std::string::npos ? p : p.substr(slash + 1);
    // wildMatch() takes the dot literally, so "*.*" unchanged would miss names without one.
    if (mask.empty() || mask == "*.*")
        mask = "*";
    std::string hostDir = resolvePath(dir.c_str());
    DIR* d = opendir(hostDir.c_str());
    if (!d)
        return nullptr;
    auto* search = new DirSearch();
    while (dirent* e = readdir(d)) {
        std::string n(e->d_name);
        if (n == "." || n == ".." || !wildMatch(mask.c_str(), n.c_str()))
            continue;
        bool isDir = e->d_type == DT_DIR;
        // Some file systems give no type, and a link counts as what it points to, so both need a
        // stat().
        if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) {
            struct stat st;
            isDir = stat((hostDir + "/" + n).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        }
        search->entries.emplace_back(std::move(n), isDir);
    }
    closedir(d);
    std::sort(search->entries.begin(), search->entries.end());
    return search;
}

bool findNext(DirSearch* search, std::string* name, bool* isDirectory) {
    if (!search || search->next >= search->entries.size())
        return false;
    const auto& e = search->entries[search->next++];
    if (name)
        *name = e.first;
    if (isDirectory)
        *isDirectory = e.second;
    return true;
}

void findClose(DirSearch* search) { delete search; }

std::string currentDirectory() {
    char buf[PATH_MAX];
    if (!getcwd(buf, sizeof buf))
        return std::string();
    return std::string(buf);
}

bool setCurrentDirectory(const char* name) {
    if (!name || !*name)
        return false;
    // Changes the folder for the whole process, and so the meaning of relative names in other
    // threads.
    return chdir(resolvePath(name).c_str()) == 0;
}

uint64_t folderLookupCount() { return g_fileFolderLookups.load(std::memory_order_relaxed); }

// Affects speed, not results: the next look-up of each folder lists it again.
void flushPathCache() {
    PathCache& c = cache();
    std::lock_guard<std::mutex> guard(c.lock);
    c.folders.clear();
}

}  // namespace plat::os
