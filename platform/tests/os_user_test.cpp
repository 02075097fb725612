/*
 * Checks how folders, file names, language and date texts follow from environment variables, and
 * how files are made and found under names with drive letters. Tests set the variables through a
 * ScopedEnv, and a null value stands for an unset one. File tests point the drive root at a
 * scratch folder. Some tests change a variable between two calls and expect the second to follow
 * it, so results must not be kept from the first.
 */
#include "platform/os_user.h"
#include "platform/os.h"

#include "scoped_env.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

namespace os = plat::os;

TEST(OsUserFolder, ChosenFromTheEnvironment) {
    struct Case {
        const char* userRoot;
        const char* docs;
        const char* data;
        const char* home;
        const char* wantDocs;
        const char* wantData;
    };
    // QO_USER_ROOT wins over the rest, then the XDG variable, then HOME. An empty value counts as
    // unset, a relative XDG path is passed over, and a closing slash is dropped. The two folders
    // are decided apart: in the last row only Documents has an answer.
    const Case cases[] = {
        {"/r/", "/d", "/x", "/h", "/r/Documents", "/r/AppData"},
        {nullptr, "/d/docs/", "/x/share", "/h", "/d/docs", "/x/share"},
        {nullptr, nullptr, nullptr, "/home/u", "/home/u/Documents", "/home/u/.local/share"},
        {"", "relative", "relative", "/home/u/", "/home/u/Documents", "/home/u/.local/share"},
        {nullptr, nullptr, nullptr, nullptr, "", ""},
        {nullptr, "/d", nullptr, "", "/d", ""},
    };
    for (const Case& c : cases) {
        ScopedEnv env;
        env.set("QO_USER_ROOT", c.userRoot);
        env.set("XDG_DOCUMENTS_DIR", c.docs);
        env.set("XDG_DATA_HOME", c.data);
        env.set("HOME", c.home);
        EXPECT_EQ(os::userFolder(os::UserFolder::Documents), c.wantDocs) << c.wantDocs;
        EXPECT_EQ(os::userFolder(os::UserFolder::AppData), c.wantData) << c.wantData;
    }
}

TEST(OsUserFolder, DriveLettersMapBelowTheDriveRoot) {
    ScopedEnv env;
    env.set("QO_DRIVE_ROOT", "/drv");
    EXPECT_EQ(os::hostName("C:\\genShaders\\a.txt"), "/drv/c/genShaders/a.txt");
    EXPECT_EQ(os::hostName("d:"), "/drv/d");
    // Without a slash after the colon this is no path from the drive's root, so it stays as it is.
    EXPECT_EQ(os::hostName("C:relative"), "C:relative");
    EXPECT_EQ(os::hostName("stuff\\text\\x.txt"), "stuff/text/x.txt");
    env.set("QO_DRIVE_ROOT", nullptr);
    // With no drive root set, drives go below the AppData folder, here /u/AppData.
    env.set("QO_USER_ROOT", "/u");
    EXPECT_EQ(os::hostName("C:\\genShaders"), "/u/AppData/drives/c/genShaders");
    env.set("QO_USER_ROOT", nullptr);
    env.set("XDG_DATA_HOME", nullptr);
    env.set("HOME", nullptr);
    EXPECT_EQ(os::hostName("C:\\"), "drives/c/");  // never the real root
}

TEST(OsUserFiles, DirectoriesHostFilesAndTempFiles) {
    ScratchFolder dir;
    ScopedEnv env;
    env.set("QO_DRIVE_ROOT", dir.path().c_str());

    // All missing levels at once; an existing folder is fine; a file in the way is not.
    ASSERT_TRUE(os::makeDirectoryAll("C:\\genShaders\\Sub\\Deep"));
    // Another spelling of the same folders must find the existing ones.
    EXPECT_TRUE(os::makeDirectoryAll("c:\\GENSHADERS\\sub"));
    struct stat st;
    ASSERT_EQ(stat((dir / "c/genShaders/Sub/Deep").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));

    // The folders resolve to their existing spelling, while the new file keeps the name as given.
    FILE* f = os::fopenHost("C:\\GENSHADERS\\SUB\\a.txt", "wb");
    ASSERT_NE(f, nullptr);
    EXPECT_NE(fcntl(fileno(f), F_GETFD) & FD_CLOEXEC, 0);  // never inherited by children
    std::fputs("shader", f);
    std::fclose(f);
    EXPECT_EQ(stat((dir / "c/genShaders/Sub/a.txt").c_str(), &st), 0);
    f = os::fopenHost("c:\\genshaders\\sub\\A.TXT", "rb");
    ASSERT_NE(f, nullptr);
    char buf[16] = {};
    EXPECT_EQ(std::fread(buf, 1, sizeof buf, f), 6u);
    std::fclose(f);
    EXPECT_STREQ(buf, "shader");
    // On Linux a plain fopen can open a folder for reading, so fopenHost has to reject it itself.
    EXPECT_EQ(os::fopenHost("C:\\genShaders\\Sub", "rb"), nullptr);  // a folder
    EXPECT_EQ(os::fopenHost("C:\\genShaders\\none.txt", "rb"), nullptr);
    EXPECT_FALSE(os::makeDirectoryAll("C:\\genShaders\\Sub\\a.txt\\below"));

    // The file is created along with its name, which is why two calls differ and stat finds an
    // empty file that only its owner can read or write.
    std::string t1 = os::makeTempFile("C:\\genShaders");
    std::string t2 = os::makeTempFile("C:\\genShaders");
    ASSERT_FALSE(t1.empty());
    EXPECT_NE(t1, t2);
    ASSERT_EQ(stat(t1.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Searching back from position 0 matches at the start only, which makes this a prefix test.
    EXPECT_EQ(t1.rfind(dir / "c/genShaders/", 0), 0u);
    // The folder is not created on demand; an empty name reports the failure.
    EXPECT_EQ(os::makeTempFile("C:\\missing"), "");
}

TEST(OsLocale, LanguageAndNationFromTheEnvironment) {
    struct Case {
        const char* all;
        const char* messages;
        const char* lang;
        // A Windows language id: the low 10 bits hold the language, the bits above the
        // sub-language. 0x0C0C is language 0x0C with sub-language 3.
        uint16_t id;
        // -1 where no nation is reported, which can happen with a known language, as for en_GB.
        int32_t nation;
    };
    // Text after the dot or the at sign does not change the result. C, POSIX and an unset language
    // give US English but no nation, unlike en_US with 244.
    const Case cases[] = {
        {nullptr, nullptr, "en_US.UTF-8", 0x0409, 244},
        {nullptr, nullptr, "en_GB.UTF-8", 0x0809, -1},
        {nullptr, nullptr, "fr_CA.UTF-8", 0x0C0C, 39},
        {nullptr, nullptr, "es_MX", 0x080A, 166},
        {nullptr, nullptr, "pt_BR.UTF-8", 0x0416, -1},
        {nullptr, nullptr, "ja_JP.eucJP", 0x0411, 122},
        {nullptr, nullptr, "de_AT.UTF-8@euro", 0x0C07, -1},
        {nullptr, nullptr, "de_BE.UTF-8", 0x0407, -1},  // another territory: sub-language 1
        {nullptr, nullptr, "it", 0x0410, -1},
        {nullptr, nullptr, "tr_TR.UTF-8", 0x0400, -1},  // a language the game does not know
        {nullptr, nullptr, "C.UTF-8", 0x0409, -1},
        {nullptr, nullptr, "POSIX", 0x0409, -1},
        {nullptr, nullptr, nullptr, 0x0409, -1},
        {"sv_SE.UTF-8", "fr_FR.UTF-8", "en_US.UTF-8", 0x041D, -1},  // LC_ALL first
        {"", "fr_FR.UTF-8", "en_US.UTF-8", 0x040C, -1},             // then LC_MESSAGES
    };
    for (const Case& c : cases) {
        ScopedEnv env;
        env.set("LC_ALL", c.all);
        env.set("LC_MESSAGES", c.messages);
        env.set("LANG", c.lang);
        EXPECT_EQ(os::userLanguageId(), c.id) << (c.lang ? c.lang : "(unset)");
        EXPECT_EQ(os::userNation(), c.nation) << (c.lang ? c.lang : "(unset)");
    }
}

TEST(OsLocale, DateAndTimeTextsFollowLcTime) {
    ScopedEnv env;
    env.set("TZ", "UTC");
    env.set("LC_ALL", nullptr);
    env.set("LC_TIME", "C");
    // The C library need not reread TZ for each conversion, so every change of it here is followed
    // by tzset.
    tzset();
    // 3723 seconds are 1 h, 2 min and 3 s after midnight.
    const time_t t = 951782400 + 3723;  // 2000-02-29 01:02:03 UTC
    EXPECT_EQ(os::shortDateText(t), "02/29/00");
    EXPECT_EQ(os::timeText(t), "01:02:03");
    env.set("LC_TIME", "xx_NOWHERE.UTF-8");  // not installed: the C conventions
    EXPECT_EQ(os::shortDateText(t), "02/29/00");
    // POSIX zone strings count west as positive, so UTC-2 lies two hours ahead and 01 becomes 03.
    env.set("TZ", "UTC-2");
    tzset();
    EXPECT_EQ(os::timeText(t), "03:02:03");  // local time
    env.set("TZ", nullptr);
    tzset();
}

TEST(OsLocale, TickCountFollowsTheTestClockAndWraps) {
    os::setTestClock(true, 5000000000ull);
    EXPECT_EQ(os::tickCountMs(), 5000u);
    // The highest 32-bit millisecond count, given in nanoseconds. Two more milliseconds pass
    // through 0 and end at 1.
    os::setTestClock(true, 0xFFFFFFFFull * 1000000ull);
    EXPECT_EQ(os::tickCountMs(), 0xFFFFFFFFu);
    os::advanceTestClock(2000000);
    EXPECT_EQ(os::tickCountMs(), 1u);
    // Back to the real clock, which later tests in this process rely on.
    os::setTestClock(false);
}
