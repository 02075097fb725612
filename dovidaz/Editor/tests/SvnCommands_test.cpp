// The version-control commands against a fake `svn` first on PATH: a script
// that writes each argument it gets on a line of its own into a log and
// prints a prepared status text, error text and exit code.
#include "dovidaz/Editor/SvnCommands.h"

#include "davade/pc/qoreport.h"
#include "davade/qofile/qofile.h"
#include "platform/os_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The program name is not logged, so a run's list starts at the subcommand. A line of two dashes
// ends each run, which means no argument may be just that or hold a line break, or Runs would
// split it wrongly. Missing out and err files print nothing, and a missing code file means exit
// code 0.
constexpr const char* kSvnFakeScript =
    "#!/bin/sh\n"
    "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$SVN_FAKE_DIR/log\"; done\n"
    "printf -- '--\\n' >> \"$SVN_FAKE_DIR/log\"\n"
    "[ -f \"$SVN_FAKE_DIR/out\" ] && cat \"$SVN_FAKE_DIR/out\"\n"
    "[ -f \"$SVN_FAKE_DIR/err\" ] && cat \"$SVN_FAKE_DIR/err\" >&2\n"
    "exit $(cat \"$SVN_FAKE_DIR/code\" 2>/dev/null || echo 0)\n";

// Builds the XML for one file. The path goes in as it stands, so a caller whose name holds special
// characters must pass it already escaped. A null repos leaves the repository element out
// altogether, which is not the same as the status "none". The line breaks inside the tags make the
// parser cope with attributes that do not follow on the same line.
std::string SvnTarget(const std::string& path, const char* wc, const char* repos, bool lock) {
    std::string t = "<target\n   path=\"" + path + "\">\n<entry path=\"" + path +
                    "\">\n<wc-status props=\"none\" item=\"" + wc + "\" revision=\"4\">\n";
    t += "<commit revision=\"3\"><author>ann</author></commit>\n</wc-status>\n";
    if (repos)
        t += std::string("<repos-status props=\"none\" item=\"") + repos + "\">\n</repos-status>\n";
    if (lock)
        t += "<lock>\n<token>opaquelocktoken:1</token><owner>ann</owner>\n</lock>\n";
    return t + "</entry>\n</target>\n";
}

// Gives each test its own folder: bin holds the fake client, work is the current folder, and the
// log and the prepared answers lie beside them. Because the log is outside work, WorkFiles sees
// only what a test or a command put there.
class Svn : public ::testing::Test {
protected:
    void SetUp() override {
        QoFileResetForTests();
        // mkdtemp writes the real name over the X's, so this must be an array and not a pointer to
        // a literal.
        char pattern[] = "/tmp/svntestXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        ASSERT_EQ(mkdir((dir_ + "/bin").c_str(), 0700), 0);
        ASSERT_EQ(mkdir((dir_ + "/work").c_str(), 0700), 0);
        Write("bin/svn", kSvnFakeScript);
        // A file written through a stream is not executable, and the search through PATH would
        // pass it over.
        chmod((dir_ + "/bin/svn").c_str(), 0700);
        const char* path = std::getenv("PATH");
        oldPath_ = path ? path : "";
        // The old PATH stays behind the fake's folder because the script itself needs cat.
        setenv("PATH", (dir_ + "/bin:" + oldPath_).c_str(), 1);
        setenv("SVN_FAKE_DIR", dir_.c_str(), 1);
        char here[4096];
        ASSERT_NE(getcwd(here, sizeof here), nullptr);
        oldCwd_ = here;
        // Relative names in the tests, and anything a shell would create by mistake, now land in
        // work.
        ASSERT_EQ(chdir((dir_ + "/work").c_str()), 0);
        plat::os::flushPathCache();
    }
    void TearDown() override {
        // The order matters: the test leaves the folder before it is deleted, and PATH comes back
        // before the shell looks for rm, since some tests point PATH at a folder that does not
        // exist.
        EXPECT_EQ(chdir(oldCwd_.c_str()), 0);
        setenv("PATH", oldPath_.c_str(), 1);
        unsetenv("SVN_FAKE_DIR");
        std::system(("rm -rf '" + dir_ + "'").c_str());
        plat::os::flushPathCache();
        QoFileResetForTests();
    }

    void Write(const std::string& name, const std::string& text) {
        // Any earlier text is replaced. The stream is a temporary, so the file is closed, and
        // complete, by the end of this statement, before a command can read it.
        std::ofstream(dir_ + "/" + name) << text;
    }
    // The arguments of every run, one list per run.
    std::vector<std::vector<std::string>> Runs() {
        std::ifstream in(dir_ + "/log");
        // Starts with one open list, and each separator opens the next, so the last list is always
        // an empty one to drop. A log of "add", "a", "--" reads as {add, a} and {}, and leaves one
        // run. With no log file only the first empty list exists, and the result is no runs.
        std::vector<std::vector<std::string>> runs(1);
        for (std::string line; std::getline(in, line);) {
            if (line == "--")
                runs.emplace_back();
            else
                runs.back().push_back(line);
        }
        runs.pop_back();
        return runs;
    }
    // Names in the work folder.
    static std::vector<std::string> WorkFiles() {
        std::vector<std::string> names;
        // Files appear here through streams and the child process, behind the platform layer's
        // back, so its cache is dropped before each listing.
        plat::os::flushPathCache();
        plat::os::DirSearch* s = plat::os::findFirst("*");
        std::string name;
        bool folder = false;
        // A search that could not start gives an empty list, the same as an empty folder. Only a
        // search that did start is closed.
        while (s && plat::os::findNext(s, &name, &folder))
            names.push_back(name);
        if (s)
            plat::os::findClose(s);
        return names;
    }

    std::string dir_;
    std::string oldPath_;
    std::string oldCwd_;
};

TEST_F(Svn, CommandLineIsForDisplay) {
    const char* files[] = {"a b.txt", "c"};
    // The names are joined with bare spaces, so "a b.txt" looks like two of them. This text can be
    // shown but must not be split again to run anything. The caller frees it with delete[].
    char* line = SvnBuildCommandLine("svn add", files, 2);
    EXPECT_STREQ(line, "svn add a b.txt c");
    delete[] line;
    // With a count of 0 the list is not used, and no space is left at the end.
    line = SvnBuildCommandLine("svn update", files, 0);
    EXPECT_STREQ(line, "svn update");
    delete[] line;
}

TEST_F(Svn, RunCommandPassesEachNameAsOneArgument) {
    char error[64];
    // No names means success without starting the client. This comes first, while no log exists.
    EXPECT_TRUE(SvnRunCommand("svn add", nullptr, 0, error, 64));
    EXPECT_TRUE(Runs().empty());  // nothing ran

    // Each name would mean something to a shell: a space, a command substitution, a separator,
    // quotes and a wildcard. Had one run it, the substitution would have left a file called hacked
    // in the work folder.
    const char* files[] = {"x y.txt", "$(touch hacked).txt", "a;b", "'q\"*"};
    // The command text, unlike the names, is split into words with its quotes honoured: the
    // message arrives as one argument without them.
    EXPECT_TRUE(SvnRunCommand("svn commit -m \"two words\"", files, 4, error, 64));
    const std::vector<std::vector<std::string>> expected = {
        {"commit", "-m", "two words", "x y.txt", "$(touch hacked).txt", "a;b", "'q\"*"}};
    EXPECT_EQ(Runs(), expected);
    EXPECT_TRUE(WorkFiles().empty());  // nothing was touched

    // Error text, an exit code or a missing client is failure.
    Write("err", "svn: E155007: not a working copy\n");
    // The fake exits with 0 here, so the error text alone makes the run fail.
    EXPECT_FALSE(SvnRunCommand("svn lock", files, 1, error, 64));
    EXPECT_STREQ(error, "svn: E155007: not a working copy\n");
    // The text is removed before the exit code is set, so that each failure is tested by itself.
    std::remove((dir_ + "/err").c_str());
    Write("code", "1");
    EXPECT_FALSE(SvnRunCommand("svn unlock", files, 1, error, 64));
    std::remove((dir_ + "/code").c_str());
    setenv("PATH", "/nonexistent", 1);
    EXPECT_FALSE(SvnRunCommand("svn revert", files, 1, error, 64));
}

// The debug messages of the commands, without the reporter's prefix and
// line ends.
std::vector<std::string>& SvnDebugLines() {
    // The hook is a plain function with no context argument, so the lines are kept in a static.
    // They outlast a test, and each user clears them first.
    static std::vector<std::string> lines;
    return lines;
}
void SvnDebugHook(const char* line) {
    std::string text(line);
    // Only the prefix up to the first colon goes, and later colons stay. Without a colon, find
    // gives npos, and npos + 1 wraps to 0, so nothing is erased.
    text.erase(0, text.find(':') + 1);
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    SvnDebugLines().push_back(text);
}

TEST_F(Svn, WorkingCopyCommands) {
    SvnDebugLines().clear();
    QoSetDebugMsgHook(SvnDebugHook);
    char error[64];
    const char* two[] = {"a.txt", "b.txt"};
    const struct {
        const char* what;
        // One signature for every command: the lambdas capture nothing, so they convert to plain
        // function pointers, and they fill in the message and the lock choice where a command
        // takes them.
        bool (*run)(const char* const*, int32_t, char*, int32_t);
        const char* line;
        std::vector<std::string> args;
    } cases[] = {
        {"add",
         [](const char* const* f, int32_t n, char* e, int32_t s) { return SvnAdd(f, n, e, s); },
         "svn add a.txt b.txt",
         {"add", "a.txt", "b.txt"}},
        {"update",
         [](const char* const* f, int32_t n, char* e, int32_t s) { return SvnUpdate(f, n, e, s); },
         "svn update a.txt b.txt",
         {"update", "a.txt", "b.txt"}},
        {"unlock",
         [](const char* const* f, int32_t n, char* e, int32_t s) { return SvnUnlock(f, n, e, s); },
         "svn unlock a.txt b.txt",
         {"unlock", "a.txt", "b.txt"}},
        {"revert",
         [](const char* const* f, int32_t n, char* e, int32_t s) { return SvnRevert(f, n, e, s); },
         "svn revert a.txt b.txt",
         {"revert", "a.txt", "b.txt"}},
        {"commit keeping locks",
         [](const char* const* f, int32_t n, char* e, int32_t s) {
             // True keeps the locks, which shows as --no-unlock ahead of the message. The next
             // case passes false and must not have it.
             return SvnCommit(f, n, "fix", true, e, s);
         },
         "svn commit --no-unlock -m \"fix\" a.txt b.txt",
         {"commit", "--no-unlock", "-m", "fix", "a.txt", "b.txt"}},
        {"commit",
         [](const char* const* f, int32_t n, char* e, int32_t s) {
             return SvnCommit(f, n, "fix", false, e, s);
         },
         "svn commit -m \"fix\" a.txt b.txt",
         {"commit", "-m", "fix", "a.txt", "b.txt"}},
        {"lock with an empty message",
         [](const char* const* f, int32_t n, char* e, int32_t s) {
             return SvnLock(f, n, "", e, s);
         },
         "svn lock -m \"\" a.txt b.txt",
         {"lock", "-m", "", "a.txt", "b.txt"}},
        {"lock with a null message",
         [](const char* const* f, int32_t n, char* e, int32_t s) {
             // A null message must act like an empty one: -m is still passed, followed by an empty
             // argument, so the file names cannot be taken for the message.
             return SvnLock(f, n, nullptr, e, s);
         },
         "svn lock -m \"\" a.txt b.txt",
         {"lock", "-m", "", "a.txt", "b.txt"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The log only grows, so it is removed to leave this case's run alone in it.
        std::remove((dir_ + "/log").c_str());
        SvnDebugLines().clear();
        EXPECT_TRUE(c.run(two, 2, error, 64));
        EXPECT_EQ(Runs(), std::vector<std::vector<std::string>>{c.args});
        // The shown line has quotes round the message, while the argument that really ran has
        // none.
        EXPECT_EQ(SvnDebugLines(), std::vector<std::string>{c.line});

        // No files: nothing runs and the answer is true.
        std::remove((dir_ + "/log").c_str());
        SvnDebugLines().clear();
        EXPECT_TRUE(c.run(two, 0, error, 64));
        // With a count of 0 the list may even be null.
        EXPECT_TRUE(c.run(nullptr, 0, error, 64));
        EXPECT_TRUE(Runs().empty());
        EXPECT_TRUE(SvnDebugLines().empty());

        // The client's error text is failure, and reaches the caller.
        Write("err", "svn: E170013: no repository\n");
        // The exit code is still 0. The text comes back whole, with its line end, as it fits the
        // 64 characters.
        EXPECT_FALSE(c.run(two, 1, error, 64));
        EXPECT_STREQ(error, "svn: E170013: no repository\n");
        std::remove((dir_ + "/err").c_str());
    }
    QoSetDebugMsgHook(nullptr);
}

TEST_F(Svn, MessagesAndNamesStayOneArgumentEach) {
    SvnDebugLines().clear();
    QoSetDebugMsgHook(SvnDebugHook);
    char error[64];
    // A quote would end the quoted message early on a command line; here the
    // message is one argument as it stands, and only the shown line quotes it.
    const char* message = "say \"hi\" $(touch hacked); -m x";
    // Names that start with a dash would be read as options by the client, so they are passed with
    // ./ in front: "-r5.txt" becomes "./-r5.txt". "a b.txt" needs no such help and stays as it is.
    const char* files[] = {"-r5.txt", "--force", "a b.txt", "-"};
    EXPECT_TRUE(SvnCommit(files, 4, message, true, error, 64));
    // A message that looks like an option is harmless, because it is the argument right after -m.
    EXPECT_TRUE(SvnLock(files + 2, 1, "-F lock", error, 64));
    const std::vector<std::vector<std::string>> expected = {
        {"commit", "--no-unlock", "-m", message, "./-r5.txt", "./--force", "a b.txt", "./-"},
        {"lock", "-m", "-F lock", "a b.txt"}};
    EXPECT_EQ(Runs(), expected);
    EXPECT_TRUE(WorkFiles().empty());  // nothing ran through a shell
    // The shown line has the names without ./ and leaves the quotes inside the message unescaped,
    // so it cannot be turned back into the arguments.
    const std::vector<std::string> lines = {
        std::string("svn commit --no-unlock -m \"") + message + "\" -r5.txt --force a b.txt -",
        "svn lock -m \"-F lock\" a b.txt"};
    EXPECT_EQ(SvnDebugLines(), lines);
    QoSetDebugMsgHook(nullptr);

    // The argument-vector runner itself: each word as it stands.
    std::remove((dir_ + "/log").c_str());
    // The first word is the program, so it is missing from the logged run. The files follow the
    // words, and "shown" is not passed to the client at all.
    const char* words[] = {"svn", "propset", "x y", "\"q\""};
    EXPECT_TRUE(SvnRunCommandArgs(words, 4, "shown", files + 2, 1, error, 64));
    EXPECT_EQ(Runs(),
              (std::vector<std::vector<std::string>>{{"propset", "x y", "\"q\"", "a b.txt"}}));
    // Without words there is no program to run. That is a failure, unlike an empty file list,
    // which counts as success.
    EXPECT_FALSE(SvnRunCommandArgs(words, 0, "shown", files, 1, error, 64));
    EXPECT_FALSE(SvnRunCommandArgs(nullptr, 2, "shown", files, 1, error, 64));
}

TEST_F(Svn, StatusOfOneFile) {
    // Real files are needed because the answer depends on the disk as well as on the XML: the
    // locked cases differ in whether the file may be written, may only be read or is not there.
    Write("work/locked.txt", "x");
    Write("work/readonly.txt", "x");
    chmod((dir_ + "/work/readonly.txt").c_str(), 0400);
    // "missing" and "MISSING" give the same bits, so item words compare without case. An item the
    // table does not know adds nothing of its own, which leaves just the repository's part, and
    // output without a target gives 0.
    const struct {
        const char* what;
        std::string status;
        const char* path;
        bool ask;
        uint32_t flags;
    } cases[] = {
        {"modified both sides, locked, writable",
         SvnTarget("locked.txt", "modified", "modified", true), "locked.txt", true,
         0xB010 | 0x0800 | 0x10000 | 0x4000},
        {"locked, read-only", SvnTarget("readonly.txt", "normal", "none", true), "readonly.txt",
         false, 0x9004 | 0x0800 | 0x20000},
        {"locked, not on disk", SvnTarget("away.txt", "missing", "none", true), "away.txt", false,
         0xB400 | 0x20000},
        {"repository has nothing newer", SvnTarget("gone.txt", "MISSING", "none", false),
         "gone.txt", true, 0xB400},
        {"no repository status", SvnTarget("new.txt", "unversioned", nullptr, false), "new.txt",
         false, 0x2001},
        {"an item outside the table", SvnTarget("odd.txt", "external", "added", false), "odd.txt",
         true, 0x10000},
        {"no target element", "<status></status>", "x.txt", false, 0},
    };
    // The super-user may write any file: there the read-only file counts as
    // writable.
    const bool rootWrites = access((dir_ + "/work/readonly.txt").c_str(), W_OK) == 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (rootWrites && std::string(c.path) == "readonly.txt")
            continue;
        std::remove((dir_ + "/log").c_str());
        Write("out", "<?xml version=\"1.0\"?>\n<status>\n" + c.status + "</status>\n");
        EXPECT_EQ(SvnStatusOfFile(c.path, c.ask), c.flags);
        std::vector<std::string> args = {"status", "--xml", "-v"};
        // Asking the repository adds -u, and the path stays last.
        if (c.ask)
            args.push_back("-u");
        args.push_back(c.path);
        EXPECT_EQ(Runs(), std::vector<std::vector<std::string>>{args});
    }
    // A failed run and a missing client both answer 0, the same as a file with no entry, so a
    // caller cannot tell them apart by the flags.
    Write("code", "1");
    EXPECT_EQ(SvnStatusOfFile("locked.txt", false), 0u);
    std::remove((dir_ + "/code").c_str());
    setenv("PATH", "/nonexistent", 1);
    EXPECT_EQ(SvnStatusOfFile("locked.txt", false), 0u);
}

TEST_F(Svn, StatusOfManyFiles) {
    Write("work/a.txt", "x");
    // The entries come in another order than the files, and d.txt has none, so each must be
    // matched by name and not by position.
    Write("out", "<status>\n" + SvnTarget("C.TXT", "added", nullptr, false) +
                     SvnTarget("a.txt", "modified", "modified", false) +
                     SvnTarget("b b.txt", "deleted", "none", false) + "</status>\n");
    const char* files[] = {"a.txt", "b b.txt", "c.txt", "d.txt"};
    // The words start at 7 so that one left unwritten would show. d.txt must become 0.
    uint32_t flags[4] = {7, 7, 7, 7};
    SvnStatusOfFiles(files, 4, flags, true);
    EXPECT_EQ(flags[0], 0xB010u | 0x0800 | 0x10000);
    EXPECT_EQ(flags[1], 0xA020u);
    EXPECT_EQ(flags[2], 0x3008u);  // names compare without case
    EXPECT_EQ(flags[3], 0u);
    // One run serves all the files, with the names in the caller's order.
    const std::vector<std::vector<std::string>> expected = {
        {"status", "--xml", "-v", "-u", "a.txt", "b b.txt", "c.txt", "d.txt"}};
    EXPECT_EQ(Runs(), expected);
    EXPECT_EQ(WorkFiles(), std::vector<std::string>{"a.txt"});  // the temporary file is gone

    // A failed run leaves every word 0, and the temporary file goes too.
    Write("code", "2");
    // The prepared output is still the good one from above, so the zeros can only come from the
    // exit code.
    flags[0] = 7;
    SvnStatusOfFiles(files, 4, flags, false);
    EXPECT_EQ(flags[0], 0u);
    EXPECT_EQ(flags[2], 0u);
    EXPECT_EQ(WorkFiles(), std::vector<std::string>{"a.txt"});
    flags[0] = 7;
    // With no files the words are not even cleared, so the 7 stays.
    SvnStatusOfFiles(files, 0, flags, false);  // nothing at all
    EXPECT_EQ(flags[0], 7u);
}

TEST_F(Svn, StatusPathsAreDecodedFromXml) {
    // The client writes paths as XML attribute text; each entry must find its
    // file by the decoded name.
    const struct {
        // The name on disk, which is also what the caller asks for.
        const char* file;
        // The same name as the client sends it. In the accented one, &#233; and &#xE9; are a
        // single character in decimal and hex, two bytes in UTF-8, and &#32; and &#x41; are a
        // space and an A. The last name holds references that give no valid character: no digits,
        // bad hex, zero and a surrogate. They stay as written. Its &amp; is decoded once, and the
        // &bogus; that results is not decoded again.
        const char* sent;
    } names[] = {
        {"plain.txt", "plain.txt"},
        {"b&c.txt", "b&amp;c.txt"},
        {"<x>.txt", "&lt;x&gt;.txt"},
        {"q\"u'o.txt", "q&quot;u&apos;o.txt"},
        {"\xc3\xa9t\xc3\xa9 A.txt", "&#233;t&#xE9;&#32;&#x41;.txt"},
        {"&bogus;&#;&#xZ;&#0;&#55296;.txt", "&amp;bogus;&#;&#xZ;&#0;&#55296;.txt"},
    };
    std::string status = "<status>\n";
    std::vector<const char*> files;
    for (const auto& n : names) {
        // Every file exists and has the same status, so an entry that finds its file must give the
        // same word as the plain name.
        Write(std::string("work/") + n.file, "x");
        status += SvnTarget(n.sent, "modified", nullptr, false);
        files.push_back(n.file);
    }
    Write("out", status + "</status>\n");
    std::vector<uint32_t> flags(files.size(), 7);
    SvnStatusOfFiles(files.data(), int32_t(files.size()), flags.data(), false);
    // Guards the comparison below, which would also hold if every word were 0.
    EXPECT_NE(flags[0] & kSvnExists, 0u);
    for (size_t i = 1; i < files.size(); ++i) {
        SCOPED_TRACE(files[i]);
        EXPECT_EQ(flags[i], flags[0]);
    }

    // A path cut by the caller's buffer is cut after decoding.
    const std::string one = SvnTarget("a&amp;b&amp;c", "added", nullptr, false);
    const char* cursor = one.c_str();
    char path[4];
    uint32_t word = 0;
    // Three characters and the terminator fit. The decoded path is "a&b&c", cut to "a&b"; cutting
    // the raw text first would have left "a&a".
    ASSERT_TRUE(SvnParseStatusEntry(&cursor, path, 4, &word));
    EXPECT_STREQ(path, "a&b");
}

TEST(SvnScan, TagScan) {
    const struct {
        const char* text;
        const char* open;
        const char* close;
        // The size of the output buffer, counting the terminator: 5 leaves room for "a lo".
        int32_t size;
        bool found;
        const char* out;
        // After a match the cursor stands behind the closing tag, even when the text was cut: 3 +
        // 11 + 4 is 18 for the long one. Without a match it does not move, and a closing tag ahead
        // of the opening one is no match.
        int32_t advance;  // where the cursor ends, from the start
    } cases[] = {
        {"ab<X>mid</x>cd", "<x>", "</X>", 16, true, "mid", 12},
        {"<x></x>rest", "<x>", "</x>", 16, true, "", 7},
        {"<x>a long text</x>", "<x>", "</x>", 5, true, "a lo", 18},
        {"no tags", "<x>", "</x>", 16, false, "", 0},
        {"<x> no end", "<x>", "</x>", 16, false, "", 0},
        {"</x> then <x>", "<x>", "</x>", 16, false, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const char* cursor = c.text;
        char out[16] = "";
        EXPECT_EQ(SvnTagScan(&cursor, c.open, c.close, out, c.size), c.found);
        EXPECT_STREQ(out, c.out);
        EXPECT_EQ(cursor - c.text, c.advance);
    }
    // A cursor that points at no text is answered with false.
    const char* none = nullptr;
    char out[4];
    EXPECT_FALSE(SvnTagScan(&none, "<", ">", out, 4));
}

TEST(SvnScan, EntriesStayWithinTheirBuffers) {
    // A target far longer than an entry: its path is cut to the caller's
    // size, an attribute text too long for its buffer gives no bits, and the
    // scan goes on after the target.
    std::string huge = "<target path=\"" + std::string(1000, 'p') + "\">" + "<wc-status item=\"" +
                       std::string(700, 'i') + "\">" + std::string(4000, ' ') + "</target>";
    // Follows the first target directly, so it is found only if the scan resumes right behind that
    // target's end.
    huge += "<target path=\"next.txt\"><wc-status item=\"added\"></wc-status></target>";
    const char* cursor = huge.c_str();
    char path[32];
    uint32_t flags = 99;
    ASSERT_TRUE(SvnParseStatusEntry(&cursor, path, 32, &flags));
    // The buffer of 32 holds 31 characters and the terminator.
    EXPECT_EQ(std::string(path), std::string(31, 'p'));
    EXPECT_EQ(flags, 0u);
    // The first target runs to more than 5700 characters, so reaching this one shows that the
    // cursor moves to the real end of a target and not to the end of what was kept of it.
    ASSERT_TRUE(SvnParseStatusEntry(&cursor, path, 32, &flags));
    EXPECT_STREQ(path, "next.txt");
    EXPECT_EQ(flags, 0x3008u);
    // At the end of the text the flags are set to 0 as well, so nothing of the previous entry is
    // left in them.
    EXPECT_FALSE(SvnParseStatusEntry(&cursor, path, 32, &flags));
    EXPECT_EQ(flags, 0u);

    // No path, or one that does not end inside the entry's 2000 characters.
    for (const std::string& text : {std::string("<target name=\"x\"></target>"),
                                    "<target path=\"" + std::string(2500, 'p') + "\"></target>"}) {
        cursor = text.c_str();
        EXPECT_FALSE(SvnParseStatusEntry(&cursor, path, 32, &flags));
    }
}

}  // namespace
