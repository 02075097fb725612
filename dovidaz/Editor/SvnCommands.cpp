/*
 * Runs the svn client as a child process for the editor: file commands such as add, lock and
 * commit, and status queries whose XML output becomes a word of flag bits per file. The commands
 * end in SvnRunCommandArgs, which logs a readable line but runs a separate argument vector. Status
 * queries share one word list and one parser, SvnParseStatusEntry, which steps through the output
 * by a cursor that SvnTagScan moves forward. A single file is queried through a fixed buffer, a
 * list of files through a temporary file. Commands given no files count as done, and status
 * queries that fail report 0.
 */
#include "dovidaz/Editor/SvnCommands.h"

#include "davade/pc/qoreport.h"
#include "davade/qocore/qostr.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qoruncapture.h"
#include "platform/os_file.h"
#include "platform/os_system.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

// The item words of svn's XML status with the bits each one sets. SvnItemBits takes the first
// match, so each word must stand here once.
constinit const SvnStatusFlag SvnStatusFlagTable[11] = {
    {"unversioned", kSvnUnversioned}, {"none", kSvnNone},
    {"normal", kSvnNormal},           {"added", kSvnAdded},
    {"modified", kSvnModified},       {"deleted", kSvnDeleted},
    {"conflicted", kSvnConflicted},   {"merged", kSvnMerged},
    {"incomplete", kSvnIncomplete},   {"obstructed", kSvnObstructed},
    {"missing", kSvnMissing},
};

namespace {

// The command's words: split at spaces and tabs, double quotes grouping.
std::vector<std::string> SvnSplitWords(const char* command) {
    // Quotes are dropped and may open in the middle of a word: a "b c"d gives the two words a and
    // b cd. An empty pair of quotes still gives an empty word, and a quote left open runs to the
    // end of the text.
    std::vector<std::string> words;
    const char* p = command;
    for (;;) {
        while (*p == ' ' || *p == '\t')
            ++p;
        if (!*p)
            break;
        std::string word;
        bool quoted = false;
        for (; *p && (quoted || (*p != ' ' && *p != '\t')); ++p) {
            if (*p == '"')
                quoted = !quoted;
            else
                word += *p;
        }
        words.push_back(std::move(word));
    }
    return words;
}

// Runs words + files as one argument vector in the folder, standard output
// going where `out` says.
int SvnRunWords(const std::vector<std::string>& words, const char* const* files, int32_t count,
                plat::os::ChildOutput* out, const char* folder) {
    if (words.empty())
        return -1;
    // The vector holds pointers into words and files, so both must outlive the call. The closing
    // null ends the argument list.
    std::vector<const char*> argv;
    for (const std::string& w : words)
        argv.push_back(w.c_str());
    for (int32_t i = 0; i < count; ++i)
        argv.push_back(files[i] ? files[i] : "");
    argv.push_back(nullptr);
    return plat::os::runProcess(argv.data(), folder, out, nullptr);
}

// The "item" value inside an attribute text, or false.
bool SvnItemOf(const char* attributes, char* item) {
    // A local cursor, so the caller's pointer stays at the start of the attributes.
    const char* c = attributes;
    return SvnTagScan(&c, "item=\"", "\"", item, kSvnItemChars);
}

uint32_t SvnItemBits(const char* item) {
    for (const SvnStatusFlag& f : SvnStatusFlagTable)
        if (QoStrICmp(item, f.item) == 0)
            return f.bits;
    // A word the table lacks adds no bits, so the caller can OR the result in unconditionally.
    return 0;
}

std::vector<std::string> SvnStatusWords(bool askRepository) {
    // With -v the client also lists unchanged files, which it would otherwise leave out. With -u
    // it contacts the repository, which is what produces the repos-status elements read in
    // SvnParseStatusEntry.
    std::vector<std::string> words = {"svn", "status", "--xml", "-v"};
    if (askRepository)
        words.emplace_back("-u");
    return words;
}

// Decodes XML character data in place: the five predefined entities and
// decimal or hexadecimal character references (written as UTF-8). A reference
// that names no character, or one cut short, is kept as it stands. The text
// never grows: each reference is longer than what it stands for.
void SvnDecodeXmlText(char* text) {
    // The names include their semicolon, so "&amp" without one does not match and stays as it is.
    static const struct {
        const char* name;
        char c;
    } kEntities[] = {{"amp;", '&'}, {"lt;", '<'}, {"gt;", '>'}, {"quot;", '"'}, {"apos;", '\''}};
    // out never overtakes in, which is what makes decoding in place work. Decoded characters are
    // not looked at again: "&amp;lt;" becomes the text "&lt;", not "<".
    char* out = text;
    for (const char* in = text; *in;) {
        if (*in != '&') {
            *out++ = *in++;
            continue;
        }
        const char* name = in + 1;
        bool done = false;
        for (const auto& e : kEntities) {
            const size_t n = std::strlen(e.name);
            if (std::strncmp(name, e.name, n) == 0) {
                *out++ = e.c;
                in = name + n;
                done = true;
                break;
            }
        }
        if (!done && name[0] == '#') {
            const bool hex = name[1] == 'x' || name[1] == 'X';
            const char* digit = name + (hex ? 2 : 1);
            uint32_t code = 0;
            int32_t digits = 0;
            // Eight digits at most keep code within 32 bits, even for eight hexadecimal ones. A
            // longer number then fails the semicolon test below and is kept as text.
            for (; digits < 8; ++digits, ++digit) {
                const char d = *digit;
                uint32_t v;
                if (d >= '0' && d <= '9')
                    v = uint32_t(d - '0');
                else if (hex && d >= 'a' && d <= 'f')
                    v = uint32_t(d - 'a' + 10);
                else if (hex && d >= 'A' && d <= 'F')
                    v = uint32_t(d - 'A' + 10);
                else
                    break;
                code = code * (hex ? 16 : 10) + v;
            }
            // Zero would end the string early, and 0xD800 to 0xDFFF are surrogates, which are not
            // characters and have no UTF-8 form.
            const bool valid = digits > 0 && *digit == ';' && code != 0 && code <= 0x10FFFF &&
                               (code < 0xD800 || code > 0xDFFF);
            if (valid) {
                // One to four bytes by the size of the code. For "&#233;" the code is 0xE9, giving
                // 0xC3 0xA9: six characters become two bytes.
                if (code < 0x80) {
                    *out++ = char(code);
                } else if (code < 0x800) {
                    *out++ = char(0xC0 | (code >> 6));
                    *out++ = char(0x80 | (code & 0x3F));
                } else if (code < 0x10000) {
                    *out++ = char(0xE0 | (code >> 12));
                    *out++ = char(0x80 | ((code >> 6) & 0x3F));
                    *out++ = char(0x80 | (code & 0x3F));
                } else {
                    *out++ = char(0xF0 | (code >> 18));
                    *out++ = char(0x80 | ((code >> 12) & 0x3F));
                    *out++ = char(0x80 | ((code >> 6) & 0x3F));
                    *out++ = char(0x80 | (code & 0x3F));
                }
                in = digit + 1;
                done = true;
            }
        }
        if (!done)
            *out++ = *in++;
    }
    *out = '\0';
}

}  // namespace

// Joins the command and the names with single spaces, without quoting, so the line is for display
// rather than for splitting again. The caller owns the result and frees it with delete[]; it is
// null without a command or without memory.
char* SvnBuildCommandLine(const char* command, const char* const* files, int32_t count) {
    if (!command)
        return nullptr;
    // The command and its terminator, then a space and the name for each file. "svn add" with
    // a.txt and b.txt takes 8 + 6 + 6 = 20 bytes. A null name still takes its space, and the
    // copying loop below must follow the same count.
    size_t size = std::strlen(command) + 1;
    for (int32_t i = 0; i < count; ++i)
        size += 1 + (files && files[i] ? std::strlen(files[i]) : 0);
    char* line = new (std::nothrow) char[size];
    if (!line)
        return nullptr;
    char* p = line;
    const size_t commandLength = std::strlen(command);
    std::memcpy(p, command, commandLength);
    p += commandLength;
    for (int32_t i = 0; i < count; ++i) {
        *p++ = ' ';
        if (files && files[i]) {
            const size_t n = std::strlen(files[i]);
            std::memcpy(p, files[i], n);
            p += n;
        }
    }
    *p = '\0';
    return line;
}

// The words are passed on as separate arguments, so spaces and quotes in them need no escaping;
// display affects the log only.
bool SvnRunCommandArgs(const char* const* words, int32_t wordCount, const char* display,
                       const char* const* files, int32_t count, char* errorText,
                       int32_t errorSize) {
    if (count < 1)
        return true;
    if (!words || wordCount < 1 || !words[0] || !files)
        return false;
    // Without memory for the line only the program name is logged, and the command still runs.
    std::unique_ptr<char[]> line(SvnBuildCommandLine(display ? display : words[0], files, count));
    QoDebugMsg("%s\n", line ? line.get() : words[0]);
    // A name such as "-r5.txt" would read as an option: "./-r5.txt" is the
    // same file.
    std::vector<std::string> guarded(static_cast<size_t>(count));
    // words[0] is passed to QoRunCapture separately as the program, so the arguments start at the
    // second word.
    std::vector<const char*> argv;
    for (int32_t i = 1; i < wordCount; ++i)
        argv.push_back(words[i] ? words[i] : "");
    for (int32_t i = 0; i < count; ++i) {
        const char* name = files[i] ? files[i] : "";
        if (name[0] == '-') {
            // guarded has its full size from the start and never grows, so the c_str pointers
            // stored in argv stay valid until the run.
            guarded[size_t(i)] = std::string("./") + name;
            name = guarded[size_t(i)].c_str();
        }
        argv.push_back(name);
    }
    argv.push_back(nullptr);
    char output[kSvnOutputChars];
    const int32_t result =
        QoRunCapture(words[0], argv.data(), output, kSvnOutputChars, errorText, errorSize);
    // An exit code of zero is not enough when the caller supplies an error buffer: any text in it
    // also makes the command fail.
    return result == 0 && (!errorText || errorSize <= 0 || errorText[0] == '\0');
}

bool SvnRunCommand(const char* command, const char* const* files, int32_t count, char* errorText,
                   int32_t errorSize) {
    if (count < 1)
        return true;
    if (!command || !files)
        return false;
    // These strings back the pointers in argv and must live until the call below returns.
    const std::vector<std::string> words = SvnSplitWords(command);
    if (words.empty())
        return false;
    std::vector<const char*> argv;
    for (const std::string& w : words)
        argv.push_back(w.c_str());
    return SvnRunCommandArgs(argv.data(), int32_t(argv.size()), command, files, count, errorText,
                             errorSize);
}

namespace {

// A command without a message.
bool SvnRunPlain(const char* subcommand, const char* display, const char* const* files,
                 int32_t count, char* errorText, int32_t errorSize) {
    const char* words[] = {"svn", subcommand};
    return SvnRunCommandArgs(words, 2, display, files, count, errorText, errorSize);
}

// A command with " -m " and the quoted message. The displayed text is
// allocated at its exact size: the base, the message, the six characters of
// ' -m ""' and the terminator. The message itself goes to the client as one
// argument.
bool SvnRunWithMessage(const char* const* baseWords, int32_t baseCount, const char* base,
                       const char* message, const char* const* files, int32_t count,
                       char* errorText, int32_t errorSize) {
    // Tested before the allocation, so that an empty list succeeds here as it does in
    // SvnRunCommandArgs.
    if (count < 1)
        return true;
    if (!message)
        message = "";
    // For "svn lock" and the message fix this is 8 + 3 + 6 + 1 = 18: seventeen characters and the
    // terminator.
    const size_t size = std::strlen(base) + std::strlen(message) + 6 + 1;
    std::unique_ptr<char[]> display(new (std::nothrow) char[size]);
    if (!display)
        return false;
    QoSNPrintf(display.get(), size, "%s -m \"%s\"", base, message);
    // Room for six base words besides -m and the message; the callers pass two or three.
    const char* words[8];
    int32_t n = 0;
    for (; n < baseCount; ++n)
        words[n] = baseWords[n];
    words[n++] = "-m";
    words[n++] = message;
    return SvnRunCommandArgs(words, n, display.get(), files, count, errorText, errorSize);
}

}  // namespace

bool SvnAdd(const char* const* files, int32_t count, char* errorText, int32_t errorSize) {
    return SvnRunPlain("add", "svn add", files, count, errorText, errorSize);
}

bool SvnUpdate(const char* const* files, int32_t count, char* errorText, int32_t errorSize) {
    return SvnRunPlain("update", "svn update", files, count, errorText, errorSize);
}

// A null message is sent as an empty one.
bool SvnLock(const char* const* files, int32_t count, const char* message, char* errorText,
             int32_t errorSize) {
    const char* words[] = {"svn", "lock"};
    return SvnRunWithMessage(words, 2, "svn lock", message, files, count, errorText, errorSize);
}

bool SvnUnlock(const char* const* files, int32_t count, char* errorText, int32_t errorSize) {
    return SvnRunPlain("unlock", "svn unlock", files, count, errorText, errorSize);
}

bool SvnCommit(const char* const* files, int32_t count, const char* message, bool keepLocks,
               char* errorText, int32_t errorSize) {
    // svn releases the locks of committed files by default; --no-unlock keeps them.
    if (keepLocks) {
        const char* words[] = {"svn", "commit", "--no-unlock"};
        return SvnRunWithMessage(words, 3, "svn commit --no-unlock", message, files, count,
                                 errorText, errorSize);
    }
    const char* words[] = {"svn", "commit"};
    return SvnRunWithMessage(words, 2, "svn commit", message, files, count, errorText, errorSize);
}

// Reverting discards the local changes of the files.
bool SvnRevert(const char* const* files, int32_t count, char* errorText, int32_t errorSize) {
    return SvnRunPlain("revert", "svn revert", files, count, errorText, errorSize);
}

// 0 means that the path was null, the client failed or its output held no target; the caller
// cannot tell these apart.
uint32_t SvnStatusOfFile(const char* path, bool askRepository) {
    if (!path)
        return 0;
    std::vector<std::string> words = SvnStatusWords(askRepository);
    words.emplace_back(path);
    std::vector<const char*> argv;
    for (const std::string& w : words)
        argv.push_back(w.c_str());
    argv.push_back(nullptr);
    char output[kSvnOutputChars];
    if (QoRunCapture(argv[0], argv.data() + 1, output, kSvnOutputChars, nullptr, 0) != 0)
        return 0;
    // The parser refuses to work without a path buffer, so one is supplied although its text is
    // not used. The parser's result can be ignored too, as it sets flags to 0 before anything can
    // fail.
    std::vector<char> found(std::strlen(path) + 1);
    const char* cursor = output;
    uint32_t flags = 0;
    SvnParseStatusEntry(&cursor, found.data(), int32_t(found.size()), &flags);
    return flags;
}

void SvnStatusOfFiles(const char* const* files, int32_t count, uint32_t* flags,
                      bool askRepository) {
    if (count < 1 || !files || !flags)
        return;
    // Cleared first, so that every later failure leaves zeros rather than old values.
    for (int32_t i = 0; i < count; ++i)
        flags[i] = 0;
    std::string tempName;
    const int fd = plat::os::createTempFile(".", "svnstatus", &tempName);
    if (fd < 0) {
        QoWarning("Cannot create a temporary file for the status output\n");
        return;
    }
    // The client writes to the temporary file, whose length then sets the buffer size, so the
    // output of a long list is not bound by kSvnOutputChars.
    plat::os::ChildOutput out;
    out.fd = fd;
    const int result = SvnRunWords(SvnStatusWords(askRepository), files, count, &out, ".");
    if (result == 0) {
        const int64_t length = plat::os::fileLength(fd);
        std::unique_ptr<char[]> text;
        if (length >= 0 && length < INT32_MAX)
            text.reset(new (std::nothrow) char[size_t(length) + 1]);
        // The descriptor was used for writing by the child, so reading has to start again from the
        // beginning.
        if (text && plat::os::fileSeek(fd, 0, 0) == 0) {
            int64_t got = 0;
            // A read may return less than asked for. An error or an early end stops the loop, and
            // the text is terminated after what did arrive.
            while (got < length) {
                const int64_t n = plat::os::fileRead(fd, text.get() + got, size_t(length - got));
                if (n <= 0)
                    break;
                got += n;
            }
            text[size_t(got)] = '\0';
            const char* cursor = text.get();
            char path[kSvnEntryChars];
            uint32_t word = 0;
            while (SvnParseStatusEntry(&cursor, path, kSvnEntryChars, &word)) {
                // Targets are matched by name, ignoring case, rather than by position. A target
                // that matches no file is passed over.
                for (int32_t i = 0; i < count; ++i) {
                    if (files[i] && QoStrICmp(files[i], path) == 0) {
                        flags[i] = word;
                        break;
                    }
                }
            }
        }
    }
    // Reached after a failed run or read as well, so the temporary file does not stay behind.
    plat::os::fileClose(fd);
    plat::os::fileDelete(tempName.c_str());
}

// Finds open and then close, ignoring case, and copies the text between them. With item=" and " as
// the marks, item="normal"> gives normal and leaves the cursor at the >. The cursor moves only on
// success, so after a failure the next scan starts from the same place. A null out skips the text.
bool SvnTagScan(const char** cursor, const char* open, const char* close, char* out,
                int32_t outSize) {
    if (!cursor || !*cursor || !open || !close)
        return false;
    const char* start = QoStrIStr(*cursor, open);
    if (!start)
        return false;
    start += std::strlen(open);
    const char* end = QoStrIStr(start, close);
    if (!end)
        return false;
    if (out && outSize > 0) {
        // Text too long for the buffer is cut, but the cursor still moves past the whole of it.
        size_t n = size_t(end - start);
        if (n > size_t(outSize - 1))
            n = size_t(outSize - 1);
        std::memcpy(out, start, n);
        out[n] = '\0';
    }
    *cursor = end + std::strlen(close);
    return true;
}

// Reads one target element and moves the cursor behind it, so repeated calls walk the output until
// one returns false. A target without a path returns false as well, and so ends such a loop.
bool SvnParseStatusEntry(const char** cursor, char* path, int32_t pathSize, uint32_t* flags) {
    uint32_t word = 0;
    if (flags)
        *flags = 0;
    if (path && pathSize > 0)
        path[0] = '\0';
    if (!path || pathSize <= 0)
        return false;
    char entry[kSvnEntryChars];
    if (!SvnTagScan(cursor, "<target", "</target>", entry, kSvnEntryChars))
        return false;
    // The path is XML attribute text: decoded before it is compared or tested
    // as a file name ("b&amp;c.txt" is the file b&c.txt).
    const char* c = entry;
    char raw[kSvnEntryChars];
    if (!SvnTagScan(&c, "path=\"", "\"", raw, kSvnEntryChars))
        return false;
    SvnDecodeXmlText(raw);
    const size_t n = std::min(std::strlen(raw), size_t(pathSize - 1));
    std::memcpy(path, raw, n);
    path[n] = '\0';
    if (QoFileExists(path))
        word |= kSvnExists;
    // The scans below share c and run in the order path, wc-status, repos-status, lock; each
    // starts where the last successful one ended. An existing file with the item modified gives
    // kSvnExists | kSvnModified.
    char attributes[kSvnAttributeChars];
    char item[kSvnItemChars];
    if (SvnTagScan(&c, "<wc-status", ">", attributes, kSvnAttributeChars) &&
        SvnItemOf(attributes, item))
        word |= SvnItemBits(item);
    // The item none means that the repository has no change for the file; any other item sets the
    // bit.
    if (SvnTagScan(&c, "<repos-status", ">", attributes, kSvnAttributeChars) &&
        SvnItemOf(attributes, item) && QoStrICmp(item, "none") != 0)
        word |= kSvnReposNewer;
    char lock[kSvnLockChars];
    // Only the presence of a lock element counts, not its contents. The file on disk then selects
    // the bit, and a file whose information cannot be read counts as read-only.
    if (SvnTagScan(&c, "<lock>", "</lock>", lock, kSvnLockChars)) {
        QoFileInfo info;
        const bool writable = QoFileGetInfo(path, &info) && (info.mode & kQoFileInfoWritable);
        word |= writable ? kSvnLockedWritable : kSvnLockedReadOnly;
    }
    if (flags)
        *flags = word;
    return true;
}
