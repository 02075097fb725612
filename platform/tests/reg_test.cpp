/*
 * Checks a registry kept as a text file of key headers and dword values. The fixture points the
 * store at a file in its own scratch folder and resets it around each test, so nothing carries
 * over. Tests place raw text with put, go through the store with read and write, and compare the
 * resulting bytes with slurp. Much of the checking is about what must stay unchanged: foreign
 * lines, machine keys, and the old file after a failure.
 */
#include "platform/reg.h"

#include "scoped_env.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

namespace reg = plat::reg;

namespace {

struct RegStoreTest : ::testing::Test {
    ScratchFolder dir;
    ScopedEnv env;
    std::string file;

    void SetUp() override {
        ASSERT_FALSE(dir.path().empty());
        // The cfg folder does not exist yet, so a test that starts without put also checks that
        // the store makes it.
        file = dir / "cfg/registry.ini";
        env.set("QO_REGISTRY_FILE", file.c_str());
        // Comes after the variable is set, so the next access loads from the new path.
        reg::resetForTests();
    }
    void TearDown() override { reg::resetForTests(); }

    // Tests call this before they first touch the store. A failing mkdir is ignored, as the folder
    // may exist.
    void put(const std::string& text) {
        mkdir((dir / "cfg").c_str(), 0755);
        std::ofstream(file, std::ios::binary) << text;
    }
    std::string slurp() {
        std::ifstream in(file, std::ios::binary);
        // A missing file is told apart from an empty one.
        if (!in)
            return "<missing>";
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // The value, or -1 when it cannot be read.
    int64_t read(reg::Root root, const char* path, const char* name) {
        reg::Key key = nullptr;
        if (!reg::open(root, path, reg::kAccessQuery, &key))
            return -1;
        uint32_t v = 0;
        bool ok = reg::query(key, name, &v);
        reg::close(key);
        return ok ? int64_t(v) : -1;
    }
    // False both when the key cannot be opened and when the store refuses the value.
    bool write(const char* path, const char* name, uint32_t value) {
        reg::Key key = nullptr;
        if (!reg::open(reg::Root::CurrentUser, path, reg::kAccessQuery | reg::kAccessSet, &key))
            return false;
        bool ok = reg::set(key, name, value);
        reg::close(key);
        return ok;
    }
};

}  // namespace

TEST_F(RegStoreTest, AbsentKeyReadsNothingAndWritesNothing) {
    EXPECT_EQ(reg::storePath(), file);
    // Not null on entry, so the null checked below must have been set by the failed open.
    reg::Key key = reinterpret_cast<reg::Key>(1);
    EXPECT_FALSE(reg::open(reg::Root::CurrentUser, "SOFTWARE\\OrbiskKey", reg::kAccessQuery, &key));
    EXPECT_EQ(key, nullptr);
    EXPECT_FALSE(write("SOFTWARE\\OrbiskKey", "Hires", 1));  // opening never creates
    EXPECT_EQ(slurp(), "<missing>");
}

TEST_F(RegStoreTest, SetThenFreshLoadWithoutCase) {
    ASSERT_TRUE(reg::createKey(reg::Root::CurrentUser, "SOFTWARE\\OrbiskKey"));
    EXPECT_EQ(read(reg::Root::CurrentUser, "SOFTWARE\\OrbiskKey", "Hires"), -1);
    ASSERT_TRUE(write("SOFTWARE\\OrbiskKey", "Hires", 1));
    // Names match without regard to case, so this replaces the value 1 in place and adds no second
    // line.
    ASSERT_TRUE(write("software\\orbiskkey", "HIRES", 0xBEEF));  // same value, its name kept
    ASSERT_TRUE(write("SOFTWARE\\OrbiskKey", "Other", 7));
    EXPECT_EQ(slurp(), "[HKCU\\SOFTWARE\\OrbiskKey]\nHires=dword:0000beef\nOther=dword:00000007\n");

    // Forgets what is in memory, so the reads below prove what reached the file.
    reg::resetForTests();
    EXPECT_EQ(read(reg::Root::CurrentUser, "Software\\ORBISKKEY", "hires"), 0xBEEF);
    EXPECT_EQ(read(reg::Root::CurrentUser, "SOFTWARE", "Hires"), -1);  // the parent exists, empty
    EXPECT_EQ(read(reg::Root::LocalMachine, "SOFTWARE\\OrbiskKey", "Hires"), -1);
}

TEST_F(RegStoreTest, MachineKeysAreReadOnly) {
    put("[HKLM\\SOFTWARE\\OrbiskKey]\nLanguageVal=dword:00000C07\n");
    EXPECT_EQ(read(reg::Root::LocalMachine, "SOFTWARE\\OrbiskKey", "LanguageVal"), 0x0C07);
    reg::Key key = nullptr;
    // Set access to a machine key is refused at open; a key opened for query alone then refuses
    // the set itself.
    EXPECT_FALSE(reg::open(reg::Root::LocalMachine, "SOFTWARE\\OrbiskKey", reg::kAccessSet, &key));
    ASSERT_TRUE(reg::open(reg::Root::LocalMachine, "SOFTWARE\\OrbiskKey", reg::kAccessQuery, &key));
    EXPECT_FALSE(reg::set(key, "LanguageVal", 1));  // opened without set access
    reg::close(key);
    EXPECT_EQ(slurp(), "[HKLM\\SOFTWARE\\OrbiskKey]\nLanguageVal=dword:00000C07\n");
}

TEST_F(RegStoreTest, MalformedLinesAreKeptAndIgnored) {
    // Nearly every line breaks one rule: an unknown root, 3 or 9 digits where 8 are due, a digit
    // that is not hex, another type, an empty name, no equals sign. The header ending in CR LF
    // still counts as a key, and the last line is read although no newline ends it.
    const std::string text =
        "stray line before any key\n"
        "[HKXX\\SOFTWARE\\OrbiskKey]\n"
        "Hires=dword:00000001\n"
        "[HKCU\\SOFTWARE\\OrbiskKey]\r\n"
        "; a comment\n"
        "Short=dword:123\n"
        "Long=dword:000000001\n"
        "NotHex=dword:0000000G\n"
        "Text=sz:hello\n"
        "=dword:00000001\n"
        "garbage without equals\n"
        "\n"
        "[HKCU\\SOFTWARE\\Next]\n"
        "Good=dword:0000002a";
    put(text);
    for (const char* name : {"Hires", "Short", "Long", "NotHex", "Text", ""})
        EXPECT_EQ(read(reg::Root::CurrentUser, "SOFTWARE\\OrbiskKey", name), -1) << name;
    EXPECT_EQ(read(reg::Root::CurrentUser, "SOFTWARE\\Next", "Good"), 42);
    // A change rewrites only its own line; the rest stands as it was.
    ASSERT_TRUE(write("SOFTWARE\\OrbiskKey", "Hires", 1));
    ASSERT_TRUE(write("SOFTWARE\\OrbiskKey", "Text", 2));
    // Saving ends the last line with a newline.
    std::string expected = text + "\n";
    // 13 is the length of the old line's text. The unreadable value is replaced where it stands,
    // not added again.
    expected.replace(expected.find("Text=sz:hello"), 13, "Text=dword:00000002");
    // 23 is the length of the garbage line with its newline. A new value goes after the last line
    // of its section that is not blank, ahead of the blank one.
    expected.replace(expected.find("garbage without equals\n") + 23, 0, "Hires=dword:00000001\n");
    EXPECT_EQ(slurp(), expected);
}

TEST_F(RegStoreTest, OversizeFileIsRefusedAndNeverOverwritten) {
    std::string big = "[HKCU\\SOFTWARE\\OrbiskKey]\nHires=dword:00000001\n";
    // Semicolons start a comment, so the size alone, just over 1 MB, makes this text unacceptable.
    big.append((1u << 20), ';');
    put(big);
    EXPECT_EQ(read(reg::Root::CurrentUser, "SOFTWARE\\OrbiskKey", "Hires"), -1);
    // Saving a store that could not load its file would replace the content with almost nothing.
    EXPECT_FALSE(reg::createKey(reg::Root::CurrentUser, "SOFTWARE\\Other"));
    EXPECT_EQ(slurp(), big);
}

TEST_F(RegStoreTest, FailedWriteLeavesTheOldFileWhole) {
    const std::string text = "[HKCU\\SOFTWARE\\OrbiskKey]\nHires=dword:00000001\n";
    put(text);
    // Writes beyond a few bytes fail (and raise no signal) for this test.
    struct sigaction ignore {
    }, old{};
    // By default this signal ends the process; once ignored, a write past the limit returns an
    // error that the store can handle.
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &old);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    // Only the soft limit is lowered, so it can be raised again without special rights.
    small.rlim_cur = 8;
    setrlimit(RLIMIT_FSIZE, &small);
    bool written = write("SOFTWARE\\OrbiskKey", "Hires", 0);
    // Restored before any check, because the limit holds for every file this process writes, a
    // test report included.
    setrlimit(RLIMIT_FSIZE, &saved);
    sigaction(SIGXFSZ, &old, nullptr);

    EXPECT_FALSE(written);
    EXPECT_EQ(slurp(), text);
    // The value in memory must not run ahead of the file when saving fails.
    EXPECT_EQ(read(reg::Root::CurrentUser, "SOFTWARE\\OrbiskKey", "Hires"), 1);
    // No temporary file is left beside it.
    int entries = 0;
    DIR* d = opendir((dir / "cfg").c_str());
    ASSERT_NE(d, nullptr);
    while (dirent* e = readdir(d))
        entries += e->d_name[0] != '.';
    closedir(d);
    EXPECT_EQ(entries, 1);
}

TEST_F(RegStoreTest, NamesThatCannotBeStoredAreRefused) {
    ASSERT_TRUE(reg::createKey(reg::Root::CurrentUser, "SOFTWARE\\OrbiskKey"));
    // Written out, these would not read back as the same name: a bracket starts a key header, an
    // equals sign ends the name, and a newline splits the line.
    for (const char* name : {"", "[x", "a=b", "a\nb", " padded"})
        EXPECT_FALSE(write("SOFTWARE\\OrbiskKey", name, 1)) << name;
    // Stored as it stands, this path would put a second header into the file and create a machine
    // key.
    EXPECT_FALSE(reg::createKey(reg::Root::CurrentUser, "A]\n[HKLM\\B"));
    EXPECT_EQ(slurp(), "[HKCU\\SOFTWARE\\OrbiskKey]\n");
}
