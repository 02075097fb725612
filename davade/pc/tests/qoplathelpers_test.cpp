#include "davade/pc/qoplathelpers.h"

#include "davade/pc/qoframetime.h"
#include "davade/pc/qoinput.h"
#include "davade/pc/qopad.h"
#include "davade/pc/qowindow.h"
#include "platform/os_system.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace {

namespace os = plat::os;

struct PlatHelpersFakeNvCpl {
    std::string display;
    std::vector<int32_t> infoWords;
    std::vector<uint32_t> asked;
};
// Global because the exports are plain function pointers, which have no other way to hand their
// calls back to a test.
PlatHelpersFakeNvCpl g_platNv;

int32_t PlatHelpersNvInfo(const char* display, void* info) {
    g_platNv.display = display;
    int32_t words[3];
    std::memcpy(words, info, sizeof words);
    g_platNv.infoWords.assign(words, words + 3);
    return 1;
}
// Ids 3 and 4 fail; the others answer 10 x id.
int32_t PlatHelpersNvGet(uint32_t id, int32_t* value) {
    // Logged before the failure check, so ids that fail still appear in the asked order.
    g_platNv.asked.push_back(id);
    if (id == 3 || id == 4) {
        *value = 77;  // a failing query may still scribble
        return 0;
    }
    *value = int32_t(id) * 10;
    return 1;
}

struct PlatHelpersTest : ::testing::Test {
    void SetUp() override { ResetAll(); }
    void TearDown() override { ResetAll(); }
    static void ResetAll() {
        os::resetLibrariesForTests();
        QoPlatHelpersResetForTests();
        QoPadResetForTests();
        QoFrameTime = 0.0f;
        g_platNv = PlatHelpersFakeNvCpl{};
    }
};

TEST_F(PlatHelpersTest, ChooseFileIsAlwaysCancelled) {
    // The filter is a list of NUL-ended strings; the literal's own terminator supplies the extra
    // NUL that closes it.
    EXPECT_EQ(QoChooseFile("levels", "Levels\0*.txt\0"), nullptr);
    const QoChooseFileRequest& r = QoChooseFileDialog;
    EXPECT_EQ(r.owner, static_cast<void*>(QoAppWindow));
    EXPECT_STREQ(r.initialFolder, "levels");
    EXPECT_EQ(r.filterIndex, 1);
    EXPECT_EQ(r.flags, 0x1800u);
    ASSERT_NE(r.file, nullptr);
    EXPECT_EQ(r.fileMax, 260);
    EXPECT_EQ(r.file[0], '\0');
}

TEST_F(PlatHelpersTest, NvCplProbeQueryAndFree) {
    EXPECT_FALSE(QoNvCplProbe());  // no "NVCPL.dll"
    EXPECT_EQ(QoNvCplLibrary, nullptr);

    const os::LibrarySymbol full[] = {
        {"NvGetDisplayInfo", reinterpret_cast<void*>(&PlatHelpersNvInfo)},
        {"NvCplGetDataInt", reinterpret_cast<void*>(&PlatHelpersNvGet)}};
    os::registerLibrary("NVCPL.dll", full, 2);
    ASSERT_TRUE(QoNvCplProbe());
    EXPECT_EQ(g_platNv.display, "0");
    EXPECT_EQ(g_platNv.infoWords, (std::vector<int32_t>{2316, -1, -1}));
    // Registered in upper case and counted in lower case, so library names match whatever their
    // case.
    EXPECT_EQ(os::libraryLoadCount("nvcpl.dll"), 1);  // kept until freed

    QoNvCplRecord record;
    ASSERT_TRUE(QoNvCplQuery(QoNvCplLibrary, &record));
    EXPECT_EQ(g_platNv.asked, (std::vector<uint32_t>{1, 3, 5, 2, 4, 6, 7, 8, 9}));
    // In id order 1, 3, 5, 2, 4, 6, 7, 8, 9; ids 3 and 4 failed.
    const int32_t want[9] = {10, -1, 50, 20, 0, 60, 70, 80, 90};
    // Slots follow query order, not id: slot 3 holds 20, from id 2. A failed query stores a
    // default instead of the scribbled 77, and the defaults differ: -1 for id 3, 0 for id 4.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(record.values[i], want[i]) << i;
    QoNvCplFree();
    EXPECT_EQ(QoNvCplLibrary, nullptr);
    EXPECT_EQ(os::libraryLoadCount("nvcpl.dll"), 0);

    // A library without the data export: the probe succeeds, the query does not.
    g_platNv = PlatHelpersFakeNvCpl{};
    // Registering the name again replaces the earlier exports with none. The probe needs only the
    // library to load and skips the display call when that export is absent.
    os::registerLibrary("NVCPL.dll", nullptr, 0);
    ASSERT_TRUE(QoNvCplProbe());
    EXPECT_TRUE(g_platNv.display.empty());
    EXPECT_FALSE(QoNvCplQuery(QoNvCplLibrary, &record));
    QoNvCplFree();
    EXPECT_EQ(os::libraryLoadCount("nvcpl.dll"), 0);
}

TEST_F(PlatHelpersTest, Smoothing) {
    // The expected values fit 1 - 0.5^(second / first): 2.0 / 1.0 gives 1 - 0.25 = 0.75, and a
    // zero second argument gives no movement.
    EXPECT_FLOAT_EQ(QoSmoothFactor(0.25f, 0.25f), 0.5f);
    EXPECT_FLOAT_EQ(QoSmoothFactor(1.0f, 2.0f), 0.75f);
    EXPECT_FLOAT_EQ(QoSmoothFactor(1.0f, 0.0f), 0.0f);

    // The result is value + (target - value) * factor, and the factor is not clamped: 5 + 95 * 2 =
    // 195 overshoots the target of 100.
    struct IntCase {
        int32_t value, target;
        float factor;
        int32_t want;
    } ints[] = {
        {0, 10, 0.5f, 5},
        {0, 3, 0.5f, 1},    // 1.5 truncated
        {0, -3, 0.5f, -1},  // -1.5 truncated towards zero
        {7, 7, 0.9f, 7},
        {INT32_MIN, INT32_MAX, 1.0f, INT32_MAX},  // no overflow on the way
        {INT32_MAX, INT32_MIN, 1.0f, INT32_MIN},
        {5, 100, 2.0f, 195},
    };
    for (const IntCase& c : ints) {
        int32_t v = c.value;
        QoSmoothInt(&v, c.target, c.factor);
        EXPECT_EQ(v, c.want) << c.value << " -> " << c.target;
    }
    float f = 1.0f;
    QoSmoothFloat(&f, 3.0f, 0.25f);
    EXPECT_FLOAT_EQ(f, 1.5f);

    QoFrameTime = 0.25f;
    // The frame factor is stored, so it follows QoFrameTime only once this update runs.
    QoSmoothUpdateFrameFactor();
    EXPECT_FLOAT_EQ(QoSmoothFrameFactor, 0.5f);
}

TEST_F(PlatHelpersTest, PadRecordHelpersAndCopy) {
    QoPad* pad = QoPadCreate(0);
    ASSERT_NE(pad, nullptr);
    // Starting with other bits set shows that only 0x04 changes: 0x11 becomes 0x15 and then 0x11
    // again.
    pad->flags = 0x11;
    QoPadSetConnected(pad);
    EXPECT_EQ(pad->flags, 0x15u);
    QoPadClearConnected(pad);
    EXPECT_EQ(pad->flags, 0x11u);
    QoPadSetConnected(pad);
    EXPECT_EQ(QoPadReadRecord(pad), 0);  // nobody assigned: no device, flag cleared
    EXPECT_EQ(pad->flags, 0x11u);
    // A null pad is ignored by both calls; returning at all is the check.
    QoPadSetConnected(nullptr);
    QoPadClearConnected(nullptr);

    // The x filling exposes a missing terminator, since the comparison would then run on into the
    // leftover characters.
    char out[16] = "xxxxxxxxxxxxxxx";
    QoStringCopyCaret("^caret", out);
    EXPECT_STREQ(out, "^caret");
    QoStringCopyCaret("", out);
    EXPECT_STREQ(out, "");
}

}  // namespace
