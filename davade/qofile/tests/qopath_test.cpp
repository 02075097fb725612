/*
 * Checks the path functions: lexical normalising, the in-place file name conversion, mapping to
 * host paths, splitting into parts and the check on names from the player. The mapping tests share
 * g_qoHostDevice, which their fixture resets before and after a test and gives a fixed root.
 * Functions differ in what they do when the buffer is short: normalising and the data path cut the
 * text, the host mapping leaves the buffer untouched, and the part functions empty it.
 */
#include "davade/qofile/qopath.h"

#include "davade/qofile/qofile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::string normal(const char* path) {
    char out[kQoPathMax];
    EXPECT_TRUE(QoPathNormalise(out, sizeof out, path)) << path;
    return out;
}

struct HostDevice : ::testing::Test {
    void SetUp() override {
        QoFileResetForTests();
        // This root has 17 characters, and the length checks in the tests below count on that
        // number.
        std::strcpy(g_qoHostDevice.root, "/games/Zubo/data/");
    }
    void TearDown() override { QoFileResetForTests(); }

    std::string map(const char* name, int32_t capacity = kQoFileHostPathMax) {
        char out[kQoFileHostPathMax];
        // The marker shows whether a failed mapping wrote to the buffer: a clean failure reads
        // "<failed:<unchanged>>".
        std::strcpy(out, "<unchanged>");
        if (!QoHostMap(&g_qoHostDevice, out, name, capacity))
            return "<failed:" + std::string(out) + ">";
        return out;
    }
};

}  // namespace

TEST(PathNormalise, Table) {
    // A ".." removes the component before it. With nothing left to remove it stays in a relative
    // path and is dropped after a root: in "a/../../b" the first takes away "a" and the second
    // remains, giving "..\b", while "\..\x" becomes "\x". Repeated and trailing separators vanish,
    // except the leading pair of a server path.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"a/b/../c/./d", "a\\c\\d"},
        {"../x", "..\\x"},
        {"a/..", "."},
        {"", "."},
        {"a/../../b", "..\\b"},
        {"a/../../../b", "..\\..\\b"},
        {"..\\..\\a", "..\\..\\a"},
        {"\\..\\x", "\\x"},
        {"\\", "\\"},
        {"\\\\server\\share\\..\\b", "\\\\server\\b"},
        {"//x//y//", "\\\\x\\y"},
        {"C:/a/../..", "C:\\"},
        {"C:\\a\\.\\b", "C:\\a\\b"},
        {"c:..\\x", "c:..\\x"},  // a drive without '\' keeps what lies above it
        {"a\\\\b\\", "a\\b"},
        {"./.", "."},
        {"Levels\\City/Map.TXT", "Levels\\City\\Map.TXT"},
        {"1:x", "1:x"},  // not a drive
        // A drive-like component that a ".." brings to the front becomes the
        // drive at once, so that the result is its own normal form.
        {"a\\..\\x:.", "x:"},
        {".\\x:.\\a", "x:a"},
        {"a/../x:/b", "x:\\b"},
        {"a/../x:/../b", "b"},
        {"b/../c:../d", "c:..\\d"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(normal(c.in), c.out) << c.in;
        EXPECT_EQ(normal(c.out), c.out) << c.in;  // a normal form stays as it is
    }
    char out[8];
    // Null is accepted and gives the current folder.
    EXPECT_TRUE(QoPathNormalise(out, sizeof out, nullptr));
    EXPECT_STREQ(out, ".");
}

TEST(PathNormalise, OverlongPathsAndSmallBuffersAreCutAndReported) {
    const std::string longPath(300, 'a');
    char out[kQoPathMax];
    EXPECT_FALSE(QoPathNormalise(out, sizeof out, longPath.c_str()));
    EXPECT_EQ(std::strlen(out), size_t(kQoPathMax - 1));

    char small[6];
    std::memset(small, 'z', sizeof small);
    // The result "abc\def" needs 8 bytes. Six hold its first five characters and the terminator,
    // so the text is cut and the call reports false.
    EXPECT_FALSE(QoPathNormalise(small, sizeof small, "abc/def"));
    EXPECT_STREQ(small, "abc\\d");
    // The input has six characters and would not fit either, but its normal form is one character.
    // The capacity applies to the result, not to the input.
    EXPECT_TRUE(QoPathNormalise(small, sizeof small, "abc/.."));
    EXPECT_FALSE(QoPathNormalise(small, 0, "a"));
    // The longest path that fits the work buffer still normalises.
    const std::string fits(kQoPathMax - 1, 'b');
    EXPECT_TRUE(QoPathNormalise(out, sizeof out, fits.c_str()));
    EXPECT_EQ(std::string(out), fits);
}

TEST(FileNormalizePath, SeparatorsAndCase) {
    // The paths are arrays rather than literals because the function rewrites them in place.
    char path[] = "levels/City\\map_01.txt\xE9";
    QoFileNormalizePath(nullptr, path);
    EXPECT_STREQ(path, "LEVELS\\CITY\\MAP_01.TXT\xE9");  // bytes above 127 stay

    char kept[] = "levels/City\\map.txt";
    // The flag is global, so it is put back right after the call; otherwise later tests would see
    // names in mixed case.
    g_qoFileKeepCase = 1;
    QoFileNormalizePath(nullptr, kept);
    g_qoFileKeepCase = 0;
    EXPECT_STREQ(kept, "levels\\City\\map.txt");

    // A device brings its own separator, and both slash kinds turn into it. Without a device the
    // separator is a backslash.
    QoFileDevice slash = {};
    slash.separator = '/';
    char other[] = "a\\b/c";
    QoFileNormalizePath(&slash, other);
    EXPECT_STREQ(other, "A/B/C");

    char empty[] = "";
    QoFileNormalizePath(nullptr, empty);
    EXPECT_STREQ(empty, "");
    QoFileNormalizePath(nullptr, nullptr);
}

TEST_F(HostDevice, MapsRelativeNamesBelowTheRoot) {
    // The root is copied as it stands; upper case and backslashes apply to the part after it.
    EXPECT_EQ(map("stuff/text/badwords.txt"), "/games/Zubo/data/STUFF\\TEXT\\BADWORDS.TXT");
    EXPECT_EQ(map("a\\..\\b.txt"), "/games/Zubo/data/B.TXT");
    // The game's own data may climb above the root.
    EXPECT_EQ(map("..\\save.dat"), "/games/Zubo/data/..\\SAVE.DAT");
    // The current folder goes between the root and a relative name.
    std::strcpy(g_qoHostDevice.current, "levels\\");
    EXPECT_EQ(map("city\\map.txt"), "/games/Zubo/data/LEVELS\\CITY\\MAP.TXT");
    EXPECT_EQ(map(""), "/games/Zubo/data/LEVELS");
}

TEST_F(HostDevice, NamesWithADriveOrALeadingSeparatorStandAsTheyAre) {
    // Only the span past the root's length is rewritten.
    EXPECT_EQ(map("C:\\Games\\save.dat"), "C:\\Games\\save.dat");
    EXPECT_EQ(map("\\tmp\\x"), "\\tmp\\x");
    // The first 17 characters, "/somewhere/else/a", stay as they are and the rewriting starts at
    // the "n" of "and".
    EXPECT_EQ(map("/somewhere/else/and/much/further/file.txt"),
              "/somewhere/else/aND\\MUCH\\FURTHER\\FILE.TXT");
}

TEST_F(HostDevice, NamesThatDoNotFitFail) {
    EXPECT_EQ(map("stuff\\a.txt", 20), "<failed:<unchanged>>");
    // The root's 17 characters and the name's 11 make 28, and the terminator needs one more byte.
    // Capacity 28 therefore fails and 29 succeeds.
    EXPECT_EQ(map("stuff\\a.txt", 28), "<failed:<unchanged>>");  // 28 characters
    EXPECT_EQ(map("stuff\\a.txt", 29), "/games/Zubo/data/STUFF\\A.TXT");
    const std::string longName(300, 'n');
    EXPECT_EQ(map(longName.c_str()), "<failed:<unchanged>>");
}

TEST_F(HostDevice, PrefixedNames) {
    // The prefix is set on a copy, so the shared device keeps its own.
    QoFileDevice dev = g_qoHostDevice;
    std::strcpy(dev.prefix, "cd0");
    char out[kQoFileHostPathMax];
    // The prefix matches in either case and is removed before mapping.
    ASSERT_EQ(QoHostMap(&dev, out, "CD0level.txt", sizeof out), 1);
    EXPECT_STREQ(out, "/games/Zubo/data/LEVEL.TXT");
    // What follows the prefix here starts with a separator, so the name counts as absolute and is
    // kept whole, prefix included.
    ASSERT_EQ(QoHostMap(&dev, out, "cd0\\abs\\x", sizeof out), 1);
    EXPECT_STREQ(out, "cd0\\abs\\x");
    ASSERT_EQ(QoHostMap(&dev, out, "other.txt", sizeof out), 1);
    EXPECT_STREQ(out, "/games/Zubo/data/OTHER.TXT");
}

TEST_F(HostDevice, Folders) {
    QoHostSetSystemFolder("");
    EXPECT_STREQ(g_qoHostDevice.system, "SYS300\\");
    QoHostSetSystemFolder("boot/sys");
    EXPECT_STREQ(g_qoHostDevice.system, "BOOT\\SYS\\");
    // A system folder that is too long is cut to the field, with room kept for the terminator.
    const std::string longName(200, 's');
    QoHostSetSystemFolder(longName.c_str());
    EXPECT_EQ(std::strlen(g_qoHostDevice.system), sizeof g_qoHostDevice.system - 1);

    // Unlike the system folder, the data folder is stored as given apart from the added backslash.
    // Upper case comes in when QoHostDataPath builds the full path.
    QoHostSetDataFolder("Game/data");
    EXPECT_STREQ(g_qoHostDevice.data, "Game/data\\");
    char out[kQoFileHostPathMax];
    EXPECT_EQ(QoHostDataPath(out), 27);
    EXPECT_STREQ(out, "/games/Zubo/data/GAME\\DATA\\");
    // A short buffer receives as much as fits, and the result is the length written: 9 characters
    // for capacity 10.
    EXPECT_EQ(QoHostDataPath(out, 10), 9);
    EXPECT_STREQ(out, "/games/Zu");
    QoHostSetDataFolder("");
    EXPECT_STREQ(g_qoHostDevice.data, "");
}

TEST(PathFileName, LaterSeparatorWins) {
    char out[32];
    // The result is the length of the file name. Both separator kinds count and the last one
    // decides, so a search for one kind alone would give "city/map.txt" here.
    EXPECT_EQ(QoPathFileName(out, "levels\\city/map.txt"), 7);
    EXPECT_STREQ(out, "map.txt");
    EXPECT_EQ(QoPathFileName(out, "a/b\\c"), 1);
    EXPECT_STREQ(out, "c");
    EXPECT_EQ(QoPathFileName(out, "plain"), 5);
    EXPECT_STREQ(out, "plain");
    EXPECT_EQ(QoPathFileName(out, "dir\\"), 0);
    EXPECT_STREQ(out, "");
}

TEST(PathIsUserSafe, NamesFromThePlayerStayBelowTheirFolder) {
    // A ".." is accepted as long as the path doesn't climb above its start: "a/../b" passes, while
    // the second ".." of "a\..\..\x" goes too far. Leading separators and colons are refused
    // wherever they occur in these names.
    const struct {
        const char* name;
        bool safe;
    } cases[] = {
        {"slot1.sav", true},     {"levels\\mine\\level.txt", true},
        {"a/../b", true},        {"a\\..", true},
        {"./x", true},           {"..\\x", false},
        {"a\\..\\..\\x", false}, {"\\etc\\passwd", false},
        {"/etc/passwd", false},  {"C:\\x", false},
        {"name:stream", false},  {"", false},
        {nullptr, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QoPathIsUserSafe(c.name), c.safe) << (c.name ? c.name : "(null)");
    // The limit includes the terminator, so kQoPathMax - 1 characters pass and one more is
    // refused.
    EXPECT_TRUE(QoPathIsUserSafe(std::string(kQoPathMax - 1, 'x').c_str()));
    EXPECT_FALSE(QoPathIsUserSafe(std::string(kQoPathMax, 'x').c_str()));
}

namespace {

TEST(PathParts, FolderAndBaseName) {
    // The folder keeps its final separator as written, and the extension comes without its dot. A
    // dot counts only in the file name: "a.b\c" has no extension, and "name.tar.gz" splits at the
    // last dot.
    const struct {
        const char* path;
        const char* folder;
        const char* base;
        const char* extension;
    } cases[] = {
        {"LEVELS\\Castle\\castle.txt", "LEVELS\\Castle\\", "castle", "txt"},
        {"levels/castle", "levels/", "castle", ""},
        {"a.b\\c", "a.b\\", "c", ""},
        {"name.tar.gz", "", "name.tar", "gz"},
        {"folder\\", "folder\\", "", ""},
        {"", "", "", ""},
        {"chars/hero.CD", "chars/", "hero", "CD"},
    };
    for (const auto& c : cases) {
        char folder[128];
        char base[128];
        char extension[128];
        EXPECT_TRUE(QoPathGetFolder(folder, c.path, sizeof folder)) << c.path;
        EXPECT_TRUE(QoPathGetBaseName(base, c.path, sizeof base)) << c.path;
        EXPECT_TRUE(QoPathGetExtension(extension, c.path, sizeof extension)) << c.path;
        EXPECT_STREQ(folder, c.folder) << c.path;
        EXPECT_STREQ(base, c.base) << c.path;
        EXPECT_STREQ(extension, c.extension) << c.path;
    }
    // Four bytes hold three characters: "abc" fits, while "abcd\", "abcd" and "bcde" don't. A part
    // that doesn't fit gives an empty string rather than a shortened one.
    char small[4] = "xyz";
    EXPECT_FALSE(QoPathGetFolder(small, "abcd\\e", sizeof small));
    EXPECT_STREQ(small, "");
    EXPECT_FALSE(QoPathGetBaseName(small, "abcd.e", sizeof small));
    EXPECT_TRUE(QoPathGetBaseName(small, "abc.e", sizeof small));
    EXPECT_STREQ(small, "abc");
    EXPECT_FALSE(QoPathGetExtension(small, "a.bcde", sizeof small));
    EXPECT_STREQ(small, "");

    char mapped[8];
    // "hat.tx" takes 7 of the 8 bytes with its terminator; "hat.text" would take 9.
    EXPECT_TRUE(QoFileMapPlatformName(0, "hat", mapped, ".tx", sizeof mapped));
    EXPECT_STREQ(mapped, "hat.tx");
    EXPECT_FALSE(QoFileMapPlatformName(0, "hat", mapped, ".text", sizeof mapped));
    EXPECT_STREQ(mapped, "");
}

}  // namespace
