/*
 * Keeps the registry as the raw lines of its text file in one shared store, so that lines it
 * cannot parse survive a rewrite. The calls that touch the store take its lock, make sure the file
 * is loaded, and then search the lines afresh. The helpers between them take no lock and rely on
 * the caller holding it. A change is made on a copy of the lines, written out through a temporary
 * file, and put into the store only when that write succeeded, so memory and file stay in step.
 */
#include "platform/reg.h"

#include "platform/os.h"
#include "platform/os/hostdirs.h"
#include "platform/ui.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string_view>
#include <vector>

namespace plat::reg {

// A handle holds the key's name and not a line index. Inserted lines move the sections, and a
// reset empties the store, so each call looks the section up again. For that reason a handle also
// stays usable after resetForTests.
struct KeyObject {
    Root root;
    std::string path;
    uint32_t access;
};

namespace {

constexpr size_t kRegMaxBytes = size_t(1) << 20;

// The file's lines as they stand (without their '\n') and whether changes
// may be written back.
struct RegStore {
    // Guards the fields below. It is not recursive, so nothing called with it held may enter the
    // public functions again.
    std::mutex lock;
    // Also true after a failed load: the file is not tried again until resetForTests.
    bool loaded = false;
    bool writable = false;
    std::string path;
    std::vector<std::string> lines;
};

// Built at the first call, which the language makes thread-safe.
RegStore& regStore() {
    static RegStore s;
    return s;
}

// Folds ASCII letters only, whatever the locale. Other bytes, such as those of UTF-8 text, must
// match exactly.
char regUpper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; }

bool regSameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (regUpper(a[i]) != regUpper(b[i]))
            return false;
    return true;
}

// Returns a view into the caller's text, valid only as long as that text. Dropping '\r' at the end
// lets files with CRLF line ends parse, although the stored lines keep it.
std::string_view regTrim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

const char* regRootName(Root root) { return root == Root::CurrentUser ? "HKCU" : "HKLM"; }

bool regIsHeader(std::string_view line) {
    line = regTrim(line);
    return line.size() >= 2 && line.front() == '[' && line.back() == ']';
}

// A section header naming a key: "[HKCU\path]" or "[HKLM\path]".
bool regParseHeader(std::string_view line, Root* root, std::string_view* path) {
    if (!regIsHeader(line))
        return false;
    line = regTrim(line);
    // For "[HKCU\A\B]" this is "HKCU\A\B". The root is the part before the first '\', and the path
    // starts at index 5, giving "A\B". A bare "[HKCU]" has no '\', so its path is empty.
    std::string_view inside = line.substr(1, line.size() - 2);
    std::string_view rootName = inside.substr(0, inside.find('\\'));
    if (regSameText(rootName, "HKCU"))
        *root = Root::CurrentUser;
    else if (regSameText(rootName, "HKLM"))
        *root = Root::LocalMachine;
    else
        return false;
    *path =
        rootName.size() < inside.size() ? inside.substr(rootName.size() + 1) : std::string_view();
    return true;
}

// Index of the first header of the key, or -1.
long regFindSection(const RegStore& s, Root root, std::string_view path) {
    // When the file holds the same key twice, only the first section is used, for reading as well
    // as for changes.
    for (size_t i = 0; i < s.lines.size(); ++i) {
        Root r;
        std::string_view p;
        if (regParseHeader(s.lines[i], &r, &p) && r == root && regSameText(p, path))
            return long(i);
    }
    return -1;
}

// A key exists when its own section or the section of a key below it does.
bool regKeyExists(const RegStore& s, Root root, std::string_view path) {
    // The empty path is the root itself, which exists even in an empty file.
    if (path.empty())
        return true;
    for (const std::string& line : s.lines) {
        Root r;
        std::string_view p;
        if (!regParseHeader(line, &r, &p) || r != root)
            continue;
        // The '\' test keeps a key from matching a longer name that merely begins the same. "SOFT"
        // does not match "SOFTWARE\A", because the character at index 4 is 'W', while "SOFTWARE"
        // does match, because index 8 holds '\'.
        if (regSameText(p, path) || (p.size() > path.size() && p[path.size()] == '\\' &&
                                     regSameText(p.substr(0, path.size()), path)))
            return true;
    }
    return false;
}

// A value line "name=value": false for anything else.
bool regParseValue(std::string_view line, std::string_view* name, std::string_view* value) {
    line = regTrim(line);
    size_t eq = line.find('=');
    // Lines starting with ';' or '#' are comments, even when they hold a '='.
    if (line.empty() || line[0] == ';' || line[0] == '#' || eq == std::string_view::npos)
        return false;
    *name = regTrim(line.substr(0, eq));
    *value = regTrim(line.substr(eq + 1));
    return !name->empty();
}

// "dword:" and exactly eight hex digits.
bool regParseDword(std::string_view text, uint32_t* out) {
    constexpr std::string_view prefix = "dword:";
    // The exact length, 6 + 8 = 14, is what keeps the shifts below within 32 bits.
    if (text.size() != prefix.size() + 8 || !regSameText(text.substr(0, prefix.size()), prefix))
        return false;
    uint32_t v = 0;
    for (char c : text.substr(prefix.size())) {
        uint32_t d;
        if (c >= '0' && c <= '9')
            d = uint32_t(c - '0');
        else if (c >= 'a' && c <= 'f')
            d = uint32_t(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            d = uint32_t(c - 'A' + 10);
        else
            return false;
        // Each digit moves the earlier ones up by four bits: "0000001F" goes through 1 to (1 << 4)
        // | 15 = 31.
        v = (v << 4) | d;
    }
    *out = v;
    return true;
}

// The end (exclusive) of the section whose header is at `header`.
size_t regSectionEnd(const RegStore& s, size_t header) {
    size_t i = header + 1;
    // Any bracketed line ends the section, even one with an unknown root, so values below a
    // foreign header are never taken for this key's.
    while (i < s.lines.size() && !regIsHeader(s.lines[i]))
        ++i;
    return i;
}

// Index of the first line of the value in the section, or -1.
long regFindValue(const RegStore& s, size_t header, std::string_view name) {
    size_t end = regSectionEnd(s, header);
    for (size_t i = header + 1; i < end; ++i) {
        std::string_view n, v;
        if (regParseValue(s.lines[i], &n, &v) && regSameText(n, name))
            return long(i);
    }
    return -1;
}

// The override is used as it stands, relative or not, whereas the two folder variables count only
// when absolute. An empty result means there is no place for the store.
std::string regChoosePath() {
    const char* file = std::getenv("QO_REGISTRY_FILE");
    if (file && *file)
        return file;
    std::string base;
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    if (config && config[0] == '/')
        base = config;
    else if (home && home[0] == '/')
        base = std::string(home) + "/.config";
    else
        return std::string();
    std::string program = os::modulePath();
    // With no '/' in the path, find_last_of gives npos, npos + 1 wraps to 0, and the whole text is
    // the name.
    program = program.substr(program.find_last_of('/') + 1);
    if (program.empty())
        return std::string();
    return base + "/" + program + "/registry.ini";
}

// Runs with the store's lock held, so the debug output must not use the registry.
void regRefuse(const std::string& path, const char* why) {
    std::string text = "registry: " + path + ": " + why + "; settings are not kept\n";
    ui::debugOutput(text.c_str());
}

// Reads the file once. A missing file gives an empty store that may be
// written; a file that cannot be read or is too large gives an empty store
// that is never written.
void regLoad(RegStore& s) {
    if (s.loaded)
        return;
    s.loaded = true;
    // Stays false on every early return below except the one for a missing file, so no path can
    // overwrite a file whose content was not taken in.
    s.writable = false;
    s.lines.clear();
    s.path = regChoosePath();
    if (s.path.empty())
        return;
    int fd = ::open(s.path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // ENOENT also covers a missing folder, which regWrite creates. errno has to be read here,
        // before another call can change it.
        s.writable = errno == ENOENT;
        if (!s.writable)
            regRefuse(s.path, "cannot be read");
        return;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || size_t(st.st_size) > kRegMaxBytes) {
        ::close(fd);
        regRefuse(s.path, "not a file of at most 1 MiB");
        return;
    }
    // One byte more than the limit. The file may grow after fstat, and filling this extra byte is
    // how the loop shows that it did.
    std::string text(kRegMaxBytes + 1, '\0');
    size_t got = 0;
    while (got < text.size()) {
        ssize_t n = ::read(fd, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            regRefuse(s.path, "cannot be read");
            return;
        }
        if (n == 0)
            break;
        got += size_t(n);
    }
    ::close(fd);
    if (got > kRegMaxBytes) {
        regRefuse(s.path, "not a file of at most 1 MiB");
        return;
    }
    text.resize(got);
    size_t pos = 0;
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        // The last line may lack its '\n'. Both "a\nb" and "a\nb\n" give two lines, and regWrite
        // ends each with '\n'.
        if (nl == std::string::npos)
            nl = text.size();
        s.lines.push_back(text.substr(pos, nl - pos));
        pos = nl + 1;
    }
    s.writable = true;
}

// Writes `lines` as the whole file through a temporary file in the same
// folder, renamed into place.
bool regWrite(const RegStore& s, const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) {
        text += l;
        text += '\n';
    }
    // The limit regLoad applies: a larger file would be refused at the next start, and its
    // settings with it.
    if (text.size() > kRegMaxBytes)
        return false;
    size_t slash = s.path.find_last_of('/');
    // Nothing needs creating for a bare file name or for a file directly below "/".
    if (slash != std::string::npos && slash > 0 &&
        !os::detail::makeHostDirectories(s.path.substr(0, slash)))
        return false;
    // Next to the target, because rename replaces a file in one step only within one file system.
    // mkostemp puts the chosen name into this string.
    std::string temp = s.path + ".XXXXXX";
    int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    size_t done = 0;
    bool ok = true;
    while (ok && done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A write of zero bytes counts as a failure, otherwise the loop could run forever.
        ok = n > 0;
        if (ok)
            done += size_t(n);
    }
    // The data must reach the disk before the rename, or a crash could leave the final name on an
    // incomplete file.
    ok = ok && fsync(fd) == 0;
    // close stands first in the expression so that the descriptor is released even after an
    // earlier failure.
    ok = (::close(fd) == 0) && ok;
    ok = ok && std::rename(temp.c_str(), s.path.c_str()) == 0;
    if (!ok)
        unlink(temp.c_str());
    return ok;
}

// A path becomes part of one "[...]" line, so a bracket or line break in it would spoil the header
// when it is read back.
bool regValidPath(const char* path) {
    if (!path)
        return false;
    for (const char* p = path; *p; ++p)
        if (*p == '[' || *p == ']' || *p == '\n' || *p == '\r')
            return false;
    return true;
}

// Accepts only names that regParseValue would return unchanged. A leading ';' or '#' would read
// back as a comment, a '=' would cut the name short, and blanks at either end would be trimmed
// away.
bool regValidName(const char* name) {
    if (!name || !*name || *name == '[' || *name == ';' || *name == '#')
        return false;
    for (const char* p = name; *p; ++p)
        if (*p == '=' || *p == '\n' || *p == '\r')
            return false;
    std::string_view n(name);
    return regTrim(n).size() == n.size();
}

}  // namespace

bool open(Root root, const char* path, uint32_t access, Key* key) {
    if (!key)
        return false;
    *key = nullptr;
    if (!regValidPath(path))
        return false;
    // Refused before the store is touched, whether or not the key exists.
    if ((access & kAccessSet) && root == Root::LocalMachine)
        return false;
    RegStore& s = regStore();
    std::lock_guard<std::mutex> guard(s.lock);
    regLoad(s);
    if (!regKeyExists(s, root, path))
        return false;
    *key = new KeyObject{root, path, access};
    return true;
}

// The handle needs query access: one opened with kAccessSet alone cannot read. `value` is written
// only on success.
bool query(Key key, const char* name, uint32_t* value) {
    if (!key || !name || !value || !(key->access & kAccessQuery))
        return false;
    RegStore& s = regStore();
    std::lock_guard<std::mutex> guard(s.lock);
    regLoad(s);
    long header = regFindSection(s, key->root, key->path);
    if (header < 0)
        return false;
    long line = regFindValue(s, size_t(header), name);
    if (line < 0)
        return false;
    std::string_view n, v;
    // The result needs no check, since regFindValue returns only lines that parse.
    regParseValue(s.lines[size_t(line)], &n, &v);
    return regParseDword(v, value);
}

bool set(Key key, const char* name, uint32_t value) {
    if (!key || !(key->access & kAccessSet) || key->root != Root::CurrentUser ||
        !regValidName(name))
        return false;
    RegStore& s = regStore();
    std::lock_guard<std::mutex> guard(s.lock);
    regLoad(s);
    if (!s.writable)
        return false;
    long header = regFindSection(s, key->root, key->path);
    if (header < 0)
        return false;
    char text[16];
    // Six characters, eight digits and the terminator take 15 of the 16 bytes.
    std::snprintf(text, sizeof text, "dword:%08x", value);
    std::vector<std::string> lines = s.lines;
    long at = regFindValue(s, size_t(header), name);
    if (at >= 0) {
        // The views point into s.lines, not into the copy, so they stay valid while the copy's
        // line is replaced. The name keeps the spelling it has in the file.
        std::string_view n, v;
        regParseValue(s.lines[size_t(at)], &n, &v);
        lines[size_t(at)] = std::string(n) + "=" + text;
    } else {
        // After the section's last line that is not blank.
        size_t end = regSectionEnd(s, size_t(header));
        // Keeps the blank line before the next header in place. With the header at 0, a value at
        // 1, a blank at 2 and the next header at 3, end goes from 3 to 2. An empty section stops
        // at header + 1.
        while (end > size_t(header) + 1 && regTrim(s.lines[end - 1]).empty())
            --end;
        lines.insert(lines.begin() + long(end), std::string(name) + "=" + text);
    }
    if (!regWrite(s, lines))
        return false;
    s.lines = std::move(lines);
    return true;
}

// Needs no lock, as only the handle is touched. The handle must not be used afterwards.
bool close(Key key) {
    if (!key)
        return false;
    delete key;
    return true;
}

bool createKey(Root root, const char* path) {
    if (!regValidPath(path) || !*path)
        return false;
    RegStore& s = regStore();
    std::lock_guard<std::mutex> guard(s.lock);
    regLoad(s);
    // Looks for the key's own section, not regKeyExists: a key known only through one below it
    // still gets a header here, which set needs.
    if (regFindSection(s, root, path) >= 0)
        return true;
    if (!s.writable)
        return false;
    std::vector<std::string> lines = s.lines;
    // Sets the new section off with a blank line, unless the file is empty or already ends with
    // one.
    if (!lines.empty() && !regTrim(lines.back()).empty())
        lines.emplace_back();
    lines.push_back(std::string("[") + regRootName(root) + "\\" + path + "]");
    if (!regWrite(s, lines))
        return false;
    s.lines = std::move(lines);
    return true;
}

// Loads the store if needed, because loading is what chooses the path. Later changes to the
// environment show only after resetForTests.
std::string storePath() {
    RegStore& s = regStore();
    std::lock_guard<std::mutex> guard(s.lock);
    regLoad(s);
    return s.path;
}

// Drops only what is in memory; the file stays as it is.
void resetForTests() {
    RegStore& s = regStore();
    std::lock_guard<std::mutex> guard(s.lock);
    s.loaded = false;
    s.writable = false;
    s.path.clear();
    s.lines.clear();
}

}  // namespace plat::reg
