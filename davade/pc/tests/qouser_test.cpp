/*
 * Checks the per-user save folder, the files kept in it, some stored names and words, and the
 * placing of the mouse. Each test runs on the UserTest fixture, which points QO_USER_ROOT at a
 * scratch folder and resets the global state on both sides of the test. Engine paths are written
 * with backslashes, and the tests look for the same folders on disk with forward slashes.
 */
#include "davade/pc/qouser.h"

#include "davade/pc/pcsettings.h"
#include "davade/pc/qoappnames.h"
#include "davade/pc/qowindow.h"
#include "davade/pc/tests/pc_scratch.h"
#include "davade/qo3d/qodevice.h"
#include "platform/gfx/device.h"
#include "platform/ui_headless.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>

namespace {

namespace ui = plat::ui;

bool IsFolder(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

struct UserTest : ::testing::Test {
    PcScratch scratch;
    ScopedEnv env;

    void SetUp() override {
        env.set("QO_USER_ROOT", scratch.path().c_str());
        ResetAll();
    }
    void TearDown() override { ResetAll(); }

    // The code under test keeps its state in globals such as g_pcSettings, QoWindowTitle and
    // QoDevice, so a reset left out here would let one test's values reach the next.
    static void ResetAll() {
        ui::resetWindowingForTests("headless");
        QoAppNamesResetForTests();
        QoWindowResetForTests();
        QoUserResetForTests();
        QoDeviceResetForTests();
        PCSettingsResetForTests();
    }

    // The per-user folder made, with its final '\'.
    std::string MakeUserFolder() const {
        char folder[kQoUserPathMax];
        // EXPECT rather than ASSERT, since a fatal assertion returns void and does not compile in
        // a function that returns a string.
        EXPECT_EQ(QoGetSaveFolder(folder, kQoUserPathMax), 1);
        return folder;
    }
};

TEST_F(UserTest, TheSaveFolderIsMadeInOneCallUnderTheChosenBase) {
    char folder[kQoUserPathMax];
    ASSERT_EQ(QoGetSaveFolder(folder, kQoUserPathMax), 1);
    EXPECT_EQ(std::string(folder), scratch.path() + "Documents\\Orbisk\\GameTitle\\");
    EXPECT_TRUE(IsFolder(scratch / "Documents/Orbisk/GameTitle"));

    QoSetAppNames("Maker", "Game", "A Title", 0);
    EXPECT_EQ(QoFolderNamesSet, 1);
    EXPECT_STREQ(QoWindowTitle, "A Title");
    g_pcSettings.settingsDisabled = 1;  // the path, but nothing made
    // This runs before any call that may create the folder; the other way round, the check that
    // AppData is absent would fail.
    ASSERT_EQ(QoGetSaveFolder(folder, kQoUserPathMax), 1);
    EXPECT_EQ(std::string(folder), scratch.path() + "AppData\\Maker\\Game\\");
    EXPECT_FALSE(IsFolder(scratch / "AppData"));
    g_pcSettings.settingsDisabled = 0;
    ASSERT_EQ(QoGetSaveFolder(folder, kQoUserPathMax), 1);
    EXPECT_TRUE(IsFolder(scratch / "AppData/Maker/Game"));

    // The settings file lives there once the entry names the folder.
    PCSettingsSetFolderSource(QoUserFolderSource);
    PCSettingsHandOver(nullptr, 0, 0);
    EXPECT_EQ(std::string(g_pcSettings.settingsPath),
              scratch.path() + "AppData\\Maker\\Game\\pcconfig.txt");

    // A buffer too small, or no known base folder: nothing.
    EXPECT_EQ(QoGetSaveFolder(folder, 8), 0);
    // Failure empties the buffer, so the AppData path from the earlier call does not linger in it.
    EXPECT_STREQ(folder, "");
    env.set("QO_USER_ROOT", nullptr);
    env.set("XDG_DATA_HOME", nullptr);
    env.set("HOME", nullptr);
    EXPECT_EQ(QoGetSaveFolder(folder, kQoUserPathMax), 0);
    EXPECT_STREQ(folder, "");
}

TEST_F(UserTest, UserFilesMoveWholeBlocksOnly) {
    MakeUserFolder();
    ASSERT_EQ(mkdir((scratch / "Documents/Orbisk/GameTitle/Sub").c_str(), 0755), 0);
    EXPECT_EQ(QoWriteUserFile("data.bin", "Sub\\", 1, "abcd", 4), 1);
    EXPECT_EQ(scratch.Read("Documents/Orbisk/GameTitle/Sub/data.bin"), "abcd");

    char buffer[8] = {};
    EXPECT_EQ(QoReadUserFile("data.bin", "Sub\\", 1, buffer, 4), 1);
    EXPECT_STREQ(buffer, "abcd");
    EXPECT_EQ(QoReadUserFile("data.bin", "Sub\\", 1, buffer, 8), 0);  // a short read
    EXPECT_EQ(QoReadUserFile("none.bin", "Sub\\", 1, buffer, 4), 0);
    // Writing does not make a missing subfolder, unlike QoOpenUserFile, which makes one level.
    EXPECT_EQ(QoWriteUserFile("data.bin", "Missing\\", 1, "abcd", 4), 0);

    // Without the switch the folder is taken as it is.
    const std::string own = scratch.path() + "own\\";
    ASSERT_EQ(mkdir((scratch / "own").c_str(), 0755), 0);
    EXPECT_EQ(QoWriteUserFile("x.bin", own.c_str(), 0, "xy", 2), 1);
    EXPECT_EQ(scratch.Read("own/x.bin"), "xy");

    // A path past the limit is refused, never cut.
    const std::string longName(kQoUserPathMax, 'n');
    // The name alone has kQoUserPathMax characters, which leaves no room for the ending null in a
    // buffer of that size, even with an empty folder.
    EXPECT_EQ(QoWriteUserFile(longName.c_str(), "", 1, "xy", 2), 0);
    EXPECT_EQ(QoReadUserFile(longName.c_str(), "", 1, buffer, 2), 0);
    EXPECT_EQ(QoOpenUserFile(longName.c_str(), "", 1, "wb"), nullptr);
}

TEST_F(UserTest, OpeningMakesOneMissingFolderLevel) {
    // The game folder itself is missing: its subfolder cannot be made.
    EXPECT_EQ(QoOpenUserFile("f.txt", "Sub\\", 1, "wb"), nullptr);
    EXPECT_FALSE(IsFolder(scratch / "Documents/Orbisk/GameTitle/Sub"));

    MakeUserFolder();
    FILE* file = QoOpenUserFile("f.txt", "Sub\\", 1, "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("hello", file);
    // Closing flushes the buffered text, which Read might otherwise not find on disk.
    std::fclose(file);
    EXPECT_EQ(scratch.Read("Documents/Orbisk/GameTitle/Sub/f.txt"), "hello");
    file = QoOpenUserFile("f.txt", "Sub\\", 1, "rb");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
}

int g_userCallbacks = 0;
void CountCallback() { ++g_userCallbacks; }

TEST_F(UserTest, NamesWordsAndCallbackAreKept) {
    QoSetTitle("Game");
    EXPECT_STREQ(QoWindowTitle, "Game");
    const uint32_t id[4] = {1, 2, 3, 4};
    QoSetSaveGameId(id);
    // A null id leaves the stored words alone, so the last one is still 4.
    QoSetSaveGameId(nullptr);
    EXPECT_EQ(QoSavedGameId[3], 4u);

    g_userCallbacks = 0;
    // No callback is set yet, so this call does nothing and the count ends at 1, not 2.
    QoCallUserCallback();
    QoSetUserCallback(CountCallback);
    QoCallUserCallback();
    EXPECT_EQ(g_userCallbacks, 1);

    QoSetEngineWord(9);
    EXPECT_EQ(QoEngineWord, 9);
    // 63 is the last valid index. Writes at 64 and -1 are dropped, and a read at 64 gives 0
    // instead of the 6 passed for it.
    QoSetEngineTableWord(63, 5);
    QoSetEngineTableWord(64, 6);
    QoSetEngineTableWord(-1, 6);
    EXPECT_EQ(QoGetEngineTableWord(63), 5);
    EXPECT_EQ(QoGetEngineTableWord(64), 0);
    EXPECT_EQ(QoReturnOne(), 1);
    EXPECT_TRUE(QoIsVistaOrLater());
}

TEST_F(UserTest, TheMouseIsPlacedInTheClientArea) {
    QoWindowX = 100;
    QoWindowY = 50;
    QoClientWidth = 640;
    QoClientHeight = 480;
    namespace gfx = plat::gfx;
    QoDeviceRecord.d3d = gfx::createObject(gfx::kSdkVersion);
    gfx::PresentParameters pp;
    pp.windowed = false;
    pp.backBufferWidth = pp.backBufferHeight = 8;
    pp.backBufferFormat = gfx::kFormatX8R8G8B8;
    ASSERT_EQ(QoDeviceRecord.d3d->createDevice(0, 1, nullptr, gfx::kCreateHardwareVertexProcessing,
                                               &pp, &QoDeviceRecord.device),
              plat::kOk);
    QoDevice = &QoDeviceRecord;

    // No window is made; the origin and size set above are enough. Half of 640 from 100 is 420,
    // and half of 480 from 50 is 290.
    QoSetMousePosition(0.5f, 0.5f);
    EXPECT_EQ(ui::headless::cursor().x, 420);
    EXPECT_EQ(ui::headless::cursor().y, 290);
    EXPECT_EQ(ui::headless::cursor().deviceX, 420);
    EXPECT_EQ(ui::headless::cursor().deviceY, 290);
    float x = 0, y = 0;
    QoGetMousePosition(&x, &y);
    EXPECT_EQ(x, 0.5f);
    EXPECT_EQ(y, 0.5f);
    // Converting a float that far out of range to int is undefined in C++, so the position has to
    // be clamped before the conversion.
    QoSetMousePosition(1e30f, -1e30f);  // far outside: the edge of the int range
    EXPECT_EQ(ui::headless::cursor().x, INT32_MAX);

    // The result is the visibility before the call: 1 when hiding a visible cursor, 0 when showing
    // a hidden one.
    EXPECT_EQ(QoShowCursor(0), 1);
    EXPECT_FALSE(ui::headless::cursor().visible);
    EXPECT_EQ(QoShowCursor(1), 0);
    EXPECT_TRUE(ui::headless::cursor().visible);
}

}  // namespace
