/*
 * Writes save containers into a scratch user folder, then checks their bytes, the slot scan,
 * deletion and reading back. A container is a header of 8232 bytes, an optional thumbnail, the
 * data and a four-byte trailer, whose value the scan puts in QoSaveSlots. The save code keeps its
 * state in globals, so the fixture resets them before and after a test.
 */
#include "davade/qofile/qosavegame.h"

#include "davade/pc/pcsettings.h"
#include "davade/pc/qoappnames.h"
#include "davade/pc/qoentry.h"
#include "platform/os.h"
#include "platform/os_text.h"
#include "platform/os_user.h"
#include "platform/tests/scoped_env.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <dirent.h>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Assembles a little-endian word byte by byte, which works at any offset and on any host.
uint32_t Word(const Bytes& b, size_t at) {
    return uint32_t(b[at]) | (uint32_t(b[at + 1]) << 8) | (uint32_t(b[at + 2]) << 16) |
           (uint32_t(b[at + 3]) << 24);
}

// The UTF-16 text of a 2048-byte header field, up to its 0 unit.
std::u16string SaveGameText(const Bytes& b, size_t at) {
    // The loop is bounded by the field size because a text that fills its field has no 0 unit to
    // stop at.
    std::u16string s;
    for (size_t i = 0; i < kQoSaveTextUnits; ++i) {
        const char16_t unit = char16_t(b[at + 2 * i] | (b[at + 2 * i + 1] << 8));
        if (!unit)
            break;
        s += unit;
    }
    return s;
}

std::u16string SaveGameUtf16(const std::string& text) {
    // One extra unit leaves room for the terminator. The text is then cut at its first 0 unit,
    // since the converted text may have fewer units than the source has bytes.
    std::u16string s(text.size() + 1, u'\0');
    plat::os::codePageToUtf16(text.c_str(), s.data(), s.size());
    s.resize(std::char_traits<char16_t>::length(s.c_str()));
    return s;
}

struct SaveTest : ::testing::Test {
    ScratchFolder scratch;
    ScopedEnv env;
    std::string saves;  // the host path of the save folder

    void SetUp() override {
        env.set("QO_USER_ROOT", scratch.path().c_str());
        ResetAll();
        saves = scratch / "Documents/Orbisk/GameTitle/SavedGames/";
    }
    void TearDown() override { ResetAll(); }

    static void ResetAll() {
        QoSaveResetForTests();
        QoAppNamesResetForTests();
        PCSettingsResetForTests();
        // The thumbnail pointer may still refer to an array local to a finished test, so it must
        // not survive into the next one.
        QoSaveThumbnail = nullptr;
        QoSaveThumbnailSize = 0;
    }

    Bytes Read(const std::string& name) const {
        // A file that can't be opened gives an empty vector, not an error.
        std::ifstream in(saves + name, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    void Put(const std::string& name, const Bytes& bytes) const {
        // Replaces the whole file. The temporary stream closes at the end of the statement, so the
        // bytes are written out before the next call reads them.
        std::ofstream(saves + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // The order of the names is whatever readdir gives, so the tests compare lists of at most one
    // file.
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        if (DIR* d = opendir(saves.c_str())) {
            while (dirent* e = readdir(d))
                if (e->d_name[0] != '.')
                    names.push_back(e->d_name);
            closedir(d);
        }
        return names;
    }
};

TEST_F(SaveTest, NamesAreTheSaveFolderAndTheSlotFiles) {
    // The save functions give paths with backslashes below the root, while the fixture's own path
    // uses forward slashes for direct file access.
    const std::string folder = scratch.path() + "/Documents\\Orbisk\\GameTitle\\SavedGames";
    EXPECT_EQ(std::string(QoSaveFolder()), folder);
    EXPECT_EQ(std::string(QoSavePath(0, 0)), folder + "\\Slot00.sav");
    // Slots run from 0 to 50; a number outside that range gives an empty path.
    EXPECT_EQ(std::string(QoSavePath(50, 1)), folder + "\\Slot50.sav");
    EXPECT_EQ(std::string(QoSavePath(51, 0)), "");
    EXPECT_EQ(std::string(QoSavePath(-1, 0)), "");
    EXPECT_EQ(std::string(QoSaveCodePath()), folder + "\\code.bin");

    // Without a user folder there is nowhere to save.
    env.set("QO_USER_ROOT", nullptr);
    env.set("HOME", nullptr);
    env.set("XDG_DATA_HOME", nullptr);
    env.set("XDG_DOCUMENTS_DIR", nullptr);
    EXPECT_EQ(std::string(QoSavePath(0, 0)), "");
    EXPECT_EQ(QoSaveWrite("Slot00.sav", "x", 1, 1), 0);
    EXPECT_EQ(QoSaveScan(), 0);
}

TEST_F(SaveTest, TheContainerLayoutRoundTrips) {
    QoWindowTitle = "Zübo";
    const uint32_t id[4] = {0x11223344, 2, 3, 0xA0B0C0D0};
    std::memcpy(QoSavedGameId, id, sizeof id);
    Bytes data(100);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t(i * 7);
    // The container stores the time of saving. The clock may pass into a new minute during the
    // call, so the text of either moment is accepted.
    const std::time_t before = std::time(nullptr);
    ASSERT_EQ(QoSaveWrite("Slot03.sav", data.data(), uint32_t(data.size()), 0xCAFEF00D), 1);
    const std::time_t after = std::time(nullptr);

    const Bytes b = Read("Slot03.sav");
    // The header is 40 bytes of words and four text fields of 2048 bytes: 40 + 4 * 2048 = 8232.
    // The fields therefore start at 40, 2088, 4136 and 6184.
    ASSERT_EQ(b.size(), 8232u + 100 + 4);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "HMGR");
    EXPECT_EQ(Word(b, 4), 1u);
    EXPECT_EQ(Word(b, 8), 8232u);
    EXPECT_EQ(Word(b, 12), 0u);
    EXPECT_EQ(Word(b, 16), 0u);
    EXPECT_EQ(Word(b, 20), 0u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Word(b, 24 + 4 * size_t(i)), id[i]);
    EXPECT_EQ(SaveGameText(b, 40), u"Z\u00FCbo");
    EXPECT_EQ(SaveGameText(b, 2088), u"Slot03.sav");
    EXPECT_EQ(SaveGameText(b, 4136), u"");
    const std::u16string when = SaveGameText(b, 6184);
    EXPECT_TRUE(
        when == SaveGameUtf16(plat::os::shortDateText(before) + " " + plat::os::timeText(before)) ||
        when == SaveGameUtf16(plat::os::shortDateText(after) + " " + plat::os::timeText(after)));
    EXPECT_TRUE(std::equal(data.begin(), data.end(), b.begin() + 8232));
    EXPECT_EQ(Word(b, b.size() - 4), 0xCAFEF00Du);
    EXPECT_EQ(Files(), std::vector<std::string>{"Slot03.sav"});  // nothing left behind

    EXPECT_EQ(QoSaveScan(), 1);
    EXPECT_EQ(QoSaveSlots.exists[3], 1);
    EXPECT_EQ(QoSaveSlots.value[3], 0xCAFEF00Du);

    // The thumbnail goes between the header and the data.
    uint8_t thumb[16] = {9, 8, 7};
    QoSaveThumbnail = thumb;
    QoSaveThumbnailSize = sizeof thumb;
    ASSERT_EQ(QoSaveWrite("Slot03.sav", data.data(), uint32_t(data.size()), 5), 1);
    const Bytes t = Read("Slot03.sav");
    ASSERT_EQ(t.size(), 8232u + 16 + 100 + 4);
    // The word at 20 holds the thumbnail size. The data moves back by that much, so its second
    // byte, 1 * 7 = 7, is at 8232 + 16 + 1.
    EXPECT_EQ(Word(t, 20), 16u);
    EXPECT_EQ(t[8232], 9);
    EXPECT_EQ(t[8232 + 16 + 1], 7);
    QoSaveThumbnail = nullptr;
}

TEST_F(SaveTest, TextsLongerThanTheirFieldAreCut) {
    const std::string title(1500, 't');
    QoWindowTitle = title.c_str();
    ASSERT_EQ(QoSaveWrite("Slot01.sav", "d", 1, 1), 1);
    const Bytes b = Read("Slot01.sav");
    EXPECT_EQ(SaveGameText(b, 40), std::u16string(1024, u't'));  // no terminator: the field is full
    // The next field is intact, so the long title didn't spill over its end.
    EXPECT_EQ(SaveGameText(b, 2088), u"Slot01.sav");
}

TEST_F(SaveTest, TheScanFindsTheSlotsAndReadsOnlyWithinEachFile) {
    // Slots 0 and 50 are the two ends of the range, which catches a scan that stops one short.
    ASSERT_EQ(QoSaveWrite("Slot00.sav", "a", 1, 100), 1);
    ASSERT_EQ(QoSaveWrite("Slot50.sav", "b", 1, 150), 1);
    EXPECT_EQ(QoSaveScan(), 2);
    EXPECT_EQ(QoSaveSlots.value[0], 100u);
    EXPECT_EQ(QoSaveSlots.value[50], 150u);
    EXPECT_EQ(QoSaveSlots.anySaveExists, 1);
    for (int slot = 1; slot < 50; ++slot)
        EXPECT_EQ(QoSaveSlots.exists[slot], 0) << slot;
    EXPECT_EQ(QoSaveCount(), 2);

    Put("Slot07.sav", {1, 2});  // shorter than a trailer
    // A stale value is planted to show that the scan clears it. The two-byte file still counts as
    // an existing save.
    QoSaveSlots.value[7] = 77;
    EXPECT_EQ(QoSaveScan(), 3);
    EXPECT_EQ(QoSaveSlots.exists[7], 1);
    EXPECT_EQ(QoSaveSlots.value[7], 0u);
}

TEST_F(SaveTest, AScanAskedForRunsAfterASecond) {
    // The test clock counts in nanoseconds, while the stamp is in milliseconds. After exactly one
    // second the tick does nothing; one more millisecond makes the scan run.
    plat::os::setTestClock(true, 5'000'000'000ull);
    ASSERT_EQ(QoSaveWrite("Slot02.sav", "a", 1, 2), 1);
    QoSaveSlots.rescanPending = 1;
    QoSaveSlots.rescanStamp = plat::os::tickCountMs();
    plat::os::advanceTestClock(1'000'000'000ull);
    QoSaveScanTick();
    EXPECT_EQ(QoSaveSlots.exists[2], 0);
    EXPECT_EQ(QoSaveSlots.scanned, 0);
    plat::os::advanceTestClock(1'000'000ull);
    QoSaveScanTick();
    EXPECT_EQ(QoSaveSlots.exists[2], 1);
    EXPECT_EQ(QoSaveSlots.rescanPending, 0);
    EXPECT_EQ(QoSaveSlots.scanned, 1);
    plat::os::setTestClock(false);
}

TEST_F(SaveTest, DeletingTheCurrentSlotForgetsIt) {
    ASSERT_EQ(QoSaveWrite("Slot04.sav", "a", 1, 2), 1);
    ASSERT_EQ(QoSaveWrite("Slot05.sav", "a", 1, 2), 1);
    QoSaveSlots.currentSlot = 4;
    // Slot 5 isn't the current one, so both fields keep their values. Deleting slot 4 below
    // records its number and sets the current slot to -1.
    EXPECT_EQ(QoSaveDelete(5, 0), 1);
    EXPECT_EQ(QoSaveSlots.lastDeletedSlot, -1);
    EXPECT_EQ(QoSaveSlots.currentSlot, 4);
    EXPECT_EQ(QoSaveDelete(4, 1), 1);
    EXPECT_EQ(QoSaveSlots.lastDeletedSlot, 4);
    EXPECT_EQ(QoSaveSlots.currentSlot, -1);
    EXPECT_EQ(QoSaveDelete(4, 1), 0);  // already gone
    EXPECT_EQ(QoSaveCount(), 0);
}

// A save that cannot be written whole leaves the one before it as it was.
TEST_F(SaveTest, AFailedSaveKeepsThePreviousOne) {
    ASSERT_EQ(QoSaveWrite("Slot06.sav", "old", 3, 6), 1);
    const Bytes previous = Read("Slot06.sav");
    // Files may not grow past 8 KB: the new container cannot be written.
    auto writeTooMuch = [&] {
        // Going past the file size limit raises SIGXFSZ, which ends the process by default. With
        // the signal ignored the write fails instead, and QoSaveWrite can report it.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        // The limit of 8192 is less than the 8232-byte header, so no container fits.
        limit.rlim_cur = limit.rlim_max = 8192;
        setrlimit(RLIMIT_FSIZE, &limit);
        // Three things must hold: the call reports failure, the old bytes are unchanged and no
        // partial file remains beside them.
        const bool kept = QoSaveWrite("Slot06.sav", "new data", 8, 7) == 0 &&
                          Read("Slot06.sav") == previous &&
                          Files() == std::vector<std::string>{"Slot06.sav"};
        std::exit(kept ? 0 : 1);
    };
    // EXPECT_EXIT runs the lambda in a child process, so the file size limit and the ignored
    // signal don't affect the tests that follow.
    EXPECT_EXIT(writeTooMuch(), testing::ExitedWithCode(0), "");

    // The same failure without a folder to land in.
    EXPECT_EQ(QoSaveWrite("Missing\\Slot06.sav", "new", 3, 7), 0);
    EXPECT_EQ(Read("Slot06.sav"), previous);
    EXPECT_EQ(Files(), std::vector<std::string>{"Slot06.sav"});
}

}  // namespace

TEST_F(SaveTest, ReadingASlotGivesTheDataAndTrailerAfterTheHeaderAndThumbnail) {
    uint8_t thumb[8] = {1, 2, 3};
    QoSaveThumbnail = thumb;
    QoSaveThumbnailSize = sizeof thumb;
    ASSERT_EQ(QoSaveWrite("Slot02.sav", "abcdef", 6, 0x01020304), 1);
    QoSaveThumbnail = nullptr;
    uint8_t out[16] = {};
    EXPECT_EQ(QoSaveRead(2, out, sizeof out), 10);  // six data bytes and the trailer
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 6), "abcdef");
    // The trailer is little-endian, so 0x01020304 is stored as 4, 3, 2, 1.
    EXPECT_EQ(out[6], 4);
    EXPECT_EQ(out[9], 1);
    uint8_t small[3] = {};
    // The result is the length available, not the length copied. A caller must compare it with its
    // buffer size to notice that the data was cut.
    EXPECT_EQ(QoSaveRead(2, small, sizeof small), 10);  // only three bytes taken
    EXPECT_EQ(small[2], 'c');

    // Files that are not whole containers.
    const Bytes good = Read("Slot02.sav");
    struct Case {
        const char* what;
        Bytes bytes;
    };
    Bytes badMagic = good;
    badMagic[0] = 'X';
    Bytes badVersion = good;
    badVersion[4] = 2;
    // An extra size of 0xFFFFFFFF added to 8232 in 32 bits wraps to 8231, which lies inside this
    // 8250-byte file. The check must therefore not rely on a wrapping sum.
    Bytes hugeExtra = good;
    hugeExtra[20] = 0xFF;
    hugeExtra[21] = 0xFF;
    hugeExtra[22] = 0xFF;
    hugeExtra[23] = 0xFF;
    const std::vector<Case> cases = {
        {"empty", {}},
        {"cut in the header", Bytes(good.begin(), good.begin() + 100)},
        {"magic", badMagic},
        {"version", badVersion},
        {"extra block past the end", hugeExtra},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Put("Slot02.sav", c.bytes);
        EXPECT_EQ(QoSaveRead(2, out, sizeof out), -1);
    }
    EXPECT_EQ(QoSaveRead(7, out, sizeof out), -1);   // no file
    EXPECT_EQ(QoSaveRead(51, out, sizeof out), -1);  // no such slot
}

TEST_F(SaveTest, AFileOfTheSaveFolderReadsByItsName) {
    ASSERT_EQ(QoSaveWrite("UserLevel03.lvl", "level", 5, 7), 1);
    uint8_t out[16] = {};
    // The five data bytes and the four-byte trailer make 9, as when reading by slot.
    EXPECT_EQ(QoSaveReadNamed("UserLevel03.lvl", out, sizeof out), 9);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 5), "level");
    EXPECT_EQ(QoSaveReadNamed("UserLevel04.lvl", out, sizeof out), -1);
    EXPECT_EQ(QoSaveReadNamed("", out, sizeof out), -1);
    EXPECT_EQ(QoSaveReadNamed(nullptr, out, sizeof out), -1);
}
