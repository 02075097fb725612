/*
 * Runs the file layer against real folders: each fixture test gets its own tree below /tmp,
 * changes it through the layer or directly on the host, and compares the two views. Going around
 * the layer matters in both directions, since it shows the true case of names on disk and makes
 * changes the folder cache was not told about. The tree holds two folders that differ only in
 * case, so the tests need a case-sensitive file system below /tmp. The two date tests use no
 * files.
 */
#include "platform/os_file.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

namespace os = plat::os;

namespace {

// A scratch folder with a small mixed-case tree:
//   Data/Levels/City/Map.txt   "city"
//   Data/levels/                (a second folder that differs only in case)
//   Data/Stuff/readme          "x"
struct TempTree : ::testing::Test {
    // The tree's host path, without a final '/'.
    std::string root;

    void SetUp() override {
        // An array and not a pointer to a literal, because mkdtemp writes the chosen name over the
        // X's.
        char tmpl[] = "/tmp/osfileXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root = tmpl;
        // Parents come before children: mkdir makes one level at a time.
        mk("Data");
        mk("Data/Levels");
        mk("Data/Levels/City");
        mk("Data/levels");
        mk("Data/Stuff");
        put("Data/Levels/City/Map.txt", "city");
        put("Data/Stuff/readme", "x");
    }
    // Also removes whatever the test itself added, so tests need not clean up.
    void TearDown() override { std::system(("rm -rf '" + root + "'").c_str()); }

    void mk(const std::string& rel) { ASSERT_EQ(mkdir((root + "/" + rel).c_str(), 0755), 0); }
    // Writes past the file layer. The stream is a temporary, so the file is flushed and closed
    // when the statement ends.
    void put(const std::string& rel, const std::string& text) {
        std::ofstream(root + "/" + rel) << text;
    }
    // Turns every '/' into '\', those of the root included, so the whole name has the engine's
    // form.
    std::string win(const std::string& rel) {
        std::string s = root + "\\" + rel;
        for (char& c : s)
            if (c == '/')
                c = '\\';
        return s;
    }
    // Makes one read of at most 64 bytes, enough for the short texts used here. "<missing>" tells
    // a failed open from an empty file, which gives "".
    std::string slurp(const std::string& name) {
        int fd = os::fileOpen(name.c_str(), os::kFileRead);
        if (fd < 0)
            return "<missing>";
        char buf[64];
        int64_t n = os::fileRead(fd, buf, sizeof buf);
        os::fileClose(fd);
        return std::string(buf, size_t(n > 0 ? n : 0));
    }
};

}  // namespace

TEST_F(TempTree, UpperCaseBackslashNamesFindMixedCaseFiles) {
    EXPECT_EQ(slurp(win("DATA\\LEVELS\\CITY\\MAP.TXT")), "city");
    EXPECT_EQ(slurp(win("data/levels/city/map.txt")), "city");
    EXPECT_EQ(slurp(win("Data\\Stuff\\README")), "x");
    // The folders all resolve here and only the last component is missing.
    EXPECT_EQ(slurp(win("DATA\\LEVELS\\CITY\\NONE.TXT")), "<missing>");
}

TEST_F(TempTree, ExactMatchWinsThenFirstInSortedOrder) {
    // "levels" exists exactly; it is empty, so the map is not found through it.
    EXPECT_EQ(os::resolvePath((root + "/Data/levels").c_str()), root + "/Data/levels");
    // No exact "LEVELS": the first case-blind match in sorted order ("Levels" < "levels").
    EXPECT_EQ(os::resolvePath((root + "/Data/LEVELS/city").c_str()), root + "/Data/Levels/City");
}

TEST_F(TempTree, ResolutionNormalisesFirstAndStaysLinear) {
    // Twin holds "a" and "A"; only "A" holds the file.
    mk("Twin");
    mk("Twin/a");
    mk("Twin/A");
    put("Twin/A/Deep.txt", "deep");
    // "TWIN" has no exact match, so the wrong case has to be resolved on the way as well.
    std::string name = root + "/TWIN/";
    // Each "a/../" cancels itself, so normalising must leave just TWIN/a/... before any folder is
    // looked at. Otherwise every "a" would offer two folders to try.
    for (int i = 0; i < 12; ++i)
        name += "a/../";
    // The exact "a" is tried first but holds no deep.txt, so the search goes on to "A".
    EXPECT_EQ(os::resolvePath((name + "a/deep.txt").c_str()), root + "/Twin/A/Deep.txt");
    // A missing name tries no more than a few look-ups per component, not 2^13.
    const uint64_t before = os::folderLookupCount();
    // With no candidate holding the file, the exact "a" stays and the last component keeps the
    // given case.
    EXPECT_EQ(os::resolvePath((name + "a/none.txt").c_str()), root + "/Twin/a/none.txt");
    // The counter runs on from earlier look-ups, so only the difference is bounded.
    EXPECT_LE(os::folderLookupCount() - before, 16u);

    // The exact name first, then the case-blind ones, the first under which the
    // rest exists winning; a missing name follows the first candidates.
    EXPECT_EQ(slurp(win("Data\\levels\\City\\Map.txt")), "city");
    EXPECT_EQ(os::resolvePath((root + "/DATA/LEVELS/NEW.TXT").c_str()),
              root + "/Data/Levels/NEW.TXT");
    // Names holding ':', "." or "//", starting with a separator, are normalised
    // too.
    EXPECT_EQ(slurp(win("DATA\\X:\\..\\STUFF\\.\\\\README")), "x");
    // "x:" exists nowhere on disk, so ".." must remove it as text; asking the host would fail. The
    // final '/' is kept.
    EXPECT_EQ(os::resolvePath((root + "/data/./x:/../stuff/").c_str()), root + "/Data/Stuff/");
}

TEST_F(TempTree, NewFilesKeepGivenCaseUnlessTheNameExists) {
    // Only the last component is new: DATA and STUFF must still resolve to the existing Data and
    // Stuff.
    int fd = os::fileOpen(win("DATA\\STUFF\\NEW.SAV").c_str(), os::kFileWrite);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(os::fileWrite(fd, "abc", 3), 3);
    os::fileClose(fd);
    struct stat st;
    // Plain stat minds the case, so this proves the name on disk is exactly the one given.
    EXPECT_EQ(stat((root + "/Data/Stuff/NEW.SAV").c_str(), &st), 0);
    // The cache saw the new file: a case-blind open finds it at once.
    EXPECT_EQ(slurp(win("data\\stuff\\new.sav")), "abc");
    // Writing an existing name in another case rewrites that file, no twin appears.
    fd = os::fileOpen(win("DATA\\STUFF\\README").c_str(), os::kFileWrite);
    ASSERT_GE(fd, 0);
    os::fileWrite(fd, "yz", 2);
    os::fileClose(fd);
    // Asked of the host directly, since the layer would find "readme" under this name and hide a
    // twin.
    EXPECT_NE(stat((root + "/Data/Stuff/README").c_str(), &st), 0);
    EXPECT_EQ(slurp(root + "/Data/Stuff/readme"), "yz");
}

TEST_F(TempTree, ListingCacheNoticesChangesMadeBehindItsBack) {
    // This miss matters: it leaves a listing of Stuff without the file in the cache, and the next
    // lookup has to notice that the folder changed.
    EXPECT_EQ(slurp(win("DATA\\STUFF\\LATER.TXT")), "<missing>");
    put("Data/Stuff/Later.txt", "late");
    EXPECT_EQ(slurp(win("DATA\\STUFF\\LATER.TXT")), "late");
}

TEST_F(TempTree, AppendSeekTellAndStat) {
    std::string name = win("DATA\\STUFF\\README");
    int fd = os::fileOpen(name.c_str(), os::kFileAppend);
    ASSERT_GE(fd, 0);
    // The file holds the single byte "x", so its end is position 1; two more bytes then bring the
    // position to 3.
    EXPECT_EQ(os::fileSeek(fd, 0, 2), 1);
    EXPECT_EQ(os::fileWrite(fd, "yz", 2), 2);
    EXPECT_EQ(os::fileTell(fd), 3);
    EXPECT_EQ(os::fileSeek(fd, 0, 0), 0);
    EXPECT_EQ(os::fileLength(fd), 3);  // the length, whatever the position
    // 7 is not one of the origins 0 to 2.
    EXPECT_EQ(os::fileSeek(fd, 0, 7), -1);
    os::fileClose(fd);
    // The descriptor is closed by now, so the call must report an error.
    EXPECT_EQ(os::fileLength(fd), -1);

    os::FileStat fs{};
    ASSERT_TRUE(os::fileStat(name.c_str(), &fs));
    EXPECT_EQ(fs.size, 3u);
    EXPECT_FALSE(fs.isDirectory);
    EXPECT_FALSE(fs.readOnly);
    EXPECT_FALSE(fs.writeProtected);
    // Creation: the birth time where kept, else the write time.
    EXPECT_GT(fs.birthTime, 0);
    // The two are equal where the file system keeps no creation time.
    EXPECT_LE(fs.birthTime, fs.writeTime);
    ASSERT_TRUE(os::fileStat(win("data\\LEVELS").c_str(), &fs));
    EXPECT_TRUE(fs.isDirectory);
    EXPECT_FALSE(os::fileStat(win("DATA\\NOPE").c_str(), &fs));
    // Folders cannot be opened as files.
    EXPECT_EQ(os::fileOpen(win("DATA\\STUFF").c_str(), os::kFileRead), -1);
}

TEST(OsFile, LocalDateTimeFollowsTheTimeZone) {
    const char* kept = std::getenv("TZ");
    // Copied, because setenv may invalidate the text getenv returned. The pointer itself is used
    // later only to tell whether TZ was set.
    const std::string saved = kept ? kept : "";
    setenv("TZ", "ZZZ-2", 1);  // two hours east of UTC
    // Makes the C library read TZ again, which a change of the variable alone does not guarantee.
    tzset();
    // 01:02:03 UTC on 29 February 2000, as 3723 is 3600 + 2 * 60 + 3. Two hours east makes it
    // 03:02:03.
    os::DateTime t = os::toLocalDateTime(951782400 + 3723);
    EXPECT_EQ(t.day, 29);
    EXPECT_EQ(t.hour, 3);
    EXPECT_EQ(t.minute, 2);
    // The sign in TZ counts hours west of UTC, so "+1" gives 00:02:03, still on the 29th.
    setenv("TZ", "ZZZ+1", 1);
    tzset();
    t = os::toLocalDateTime(951782400 + 3723);
    EXPECT_EQ(t.day, 29);
    EXPECT_EQ(t.hour, 0);
    // Puts the zone back for later tests in this process, keeping apart an unset TZ and an empty
    // one.
    if (kept)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST(OsFile, DateTimeIsUtc) {
    // A leap day, which exists in 2000 because the year divides by 400.
    os::DateTime t = os::toDateTime(951782400 + 3723);  // 2000-02-29 01:02:03
    EXPECT_EQ(t.year, 2000);
    EXPECT_EQ(t.month, 2);
    EXPECT_EQ(t.day, 29);
    EXPECT_EQ(t.hour, 1);
    EXPECT_EQ(t.minute, 2);
    EXPECT_EQ(t.second, 3);
}

TEST_F(TempTree, SearchMatchesWildcardsWithoutCaseInSortedOrder) {
    // Created out of order, so a sorted result cannot come from the order of creation. c.dat and
    // readme must not match.
    put("Data/Stuff/b.TXT", "");
    put("Data/Stuff/a.txt", "");
    put("Data/Stuff/c.dat", "");
    os::DirSearch* s = os::findFirst(win("DATA\\STUFF\\*.TXT").c_str());
    ASSERT_NE(s, nullptr);
    std::vector<std::string> names;
    std::string n;
    // Starts as true so that the check in the loop shows findNext really stores the flag.
    bool dir = true;
    while (os::findNext(s, &n, &dir)) {
        names.push_back(n);
        EXPECT_FALSE(dir);
    }
    os::findClose(s);
    EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "b.TXT"}));

    // "*.*" must list names without a dot too, as none of these folders has one. The order is by
    // byte value, which puts the capitals before "levels".
    s = os::findFirst(win("data\\*.*").c_str());
    ASSERT_NE(s, nullptr);
    names.clear();
    while (os::findNext(s, &n, &dir))
        names.push_back(n + (dir ? "/" : ""));
    os::findClose(s);
    EXPECT_EQ(names, (std::vector<std::string>{"Levels/", "Stuff/", "levels/"}));
    // A missing folder gives null, so there is no search to close.
    EXPECT_EQ(os::findFirst(win("NOWHERE\\*").c_str()), nullptr);
}

TEST_F(TempTree, DeleteMakeDirectoryAndCurrentFolder) {
    EXPECT_TRUE(os::makeDirectory(win("DATA\\STUFF\\Saves").c_str()));
    EXPECT_TRUE(os::fileDelete(win("DATA\\STUFF\\README").c_str()));
    // The first call removed the file, so the same name must now fail.
    EXPECT_FALSE(os::fileDelete(win("DATA\\STUFF\\README").c_str()));
    // A rename replaces the file it lands on.
    put("Data/Stuff/new", "new");
    put("Data/Stuff/old", "old");
    EXPECT_TRUE(os::fileRename(win("DATA\\STUFF\\NEW").c_str(), win("DATA\\STUFF\\old").c_str()));
    EXPECT_EQ(slurp(win("DATA\\STUFF\\OLD")), "new");
    EXPECT_EQ(slurp(win("DATA\\STUFF\\NEW")), "<missing>");
    // The source is gone after the first rename, and the failure must be reported.
    EXPECT_FALSE(os::fileRename(win("DATA\\STUFF\\NEW").c_str(), win("DATA\\STUFF\\OLD").c_str()));
    // The current folder belongs to the whole process, so it is restored at the end for the tests
    // that follow.
    std::string before = os::currentDirectory();
    ASSERT_TRUE(os::setCurrentDirectory(win("DATA\\LEVELS").c_str()));
    // A relative name is resolved from the new folder. EXPECT instead of ASSERT lets the restore
    // below run even if this fails.
    EXPECT_EQ(slurp("CITY\\MAP.TXT"), "city");
    ASSERT_TRUE(os::setCurrentDirectory(before.c_str()));
}

TEST_F(TempTree, TemporaryFilesAreNewEachTime) {
    std::string a, b;
    const int fa = os::createTempFile(win("Data/Stuff").c_str(), "out", &a);
    // The same folder and prefix again, while the first file still exists and is open.
    const int fb = os::createTempFile(win("Data/Stuff").c_str(), "out", &b);
    ASSERT_GE(fa, 0);
    ASSERT_GE(fb, 0);
    EXPECT_NE(a, b);
    // rfind with position 0 tests for a prefix: the host path must begin with the real folder and
    // the given "out".
    EXPECT_EQ(a.rfind(root + "/Data/Stuff/out", 0), 0u) << a;
    struct stat st;
    ASSERT_EQ(stat(a.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 0);
    EXPECT_EQ(os::fileWrite(fa, "abc", 3), 3);
    // The write left the position at 3, so reading back through the same descriptor has to start
    // over.
    EXPECT_EQ(os::fileSeek(fa, 0, 0), 0);
    // Four zero bytes for three read, which leaves the terminator EXPECT_STREQ needs.
    char back[4] = {};
    EXPECT_EQ(os::fileRead(fa, back, 3), 3);
    EXPECT_STREQ(back, "abc");
    os::fileClose(fa);
    os::fileClose(fb);
    // The host path handed back must also work as a name for the layer.
    EXPECT_TRUE(os::fileDelete(a.c_str()));
    // A missing folder is an error and is not created.
    EXPECT_EQ(os::createTempFile(win("Data/Missing").c_str(), "out", &a), -1);
}
