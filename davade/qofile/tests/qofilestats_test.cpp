// The file statistics: what the file layer counts while they are on, by kind
// of file, and the kinds beyond the record.
#include "davade/qofile/qofilestats.h"

#include "davade/qocore/qothread.h"
#include "davade/qofile/qotimer.h"
#include "davade/qofile/tests/qofile_fixture.h"
#include "platform/os.h"

#include <string>

namespace {

struct FileStatsTest : FileLayerTest {
    void SetUp() override {
        FileLayerTest::SetUp();
        QoFileStatsResetForTests();
        plat::os::setTestClock(true, 1000);
        QoTimerInit();
    }
    void TearDown() override {
        QoFileStatsResetForTests();
        plat::os::setTestClock(false);
        QoTimerResetForTests();
        FileLayerTest::TearDown();
    }
    static QoFileStats Get() {
        QoFileStats st;
        QoFileStatsGet(&st);
        return st;
    }
};

TEST_F(FileStatsTest, NothingIsCountedWhileOff) {
    put("a.txt", "abc");
    QoFileClose(QoFileOpen("a.txt", kQoFileModeRead));
    QoFileExists("a.txt");
    QoFileSize("a.txt");
    const QoFileStats st = Get();
    EXPECT_EQ(st.on, 0);
    EXPECT_EQ(st.openCount + st.existsCount + st.sizeCount + st.kindCount, 0);
}

// Each outermost operation counts once: an existence check or a size query
// that opens the file is not also an open.
TEST_F(FileStatsTest, OpensChecksAndSizesCountByKind) {
    put("a.txt", "abc");
    put("b.TXT", "abc");
    put("c.dat", "abc");
    QoFileStatsSetOn(true);
    QoFileClose(QoFileOpen("a.txt", kQoFileModeRead));
    QoFileClose(QoFileOpen("b.TXT", kQoFileModeRead));
    EXPECT_EQ(QoFileOpen("missing.txt", kQoFileModeRead), 0);
    EXPECT_EQ(QoFileExists("c.dat"), 1);
    EXPECT_EQ(QoFileExists(""), 0);  // no name: not counted
    EXPECT_EQ(QoFileSize("c.dat"), 3);
    const QoFileStats st = Get();
    EXPECT_EQ(st.on, 1);
    EXPECT_EQ(st.openCount, 2);
    EXPECT_EQ(st.existsCount, 1);
    EXPECT_EQ(st.sizeCount, 1);
    ASSERT_EQ(st.kindCount, 2);
    EXPECT_STREQ(st.kinds[0].tag, "txt");
    EXPECT_EQ(st.kinds[0].count, 3);  // the failed open is timed under its kind
    EXPECT_STREQ(st.kinds[1].tag, "dat");
    EXPECT_EQ(st.kinds[1].count, 2);
    EXPECT_GE(st.totalTime, 0.0f);
}

// Kinds are the name's extension, cut to four characters and lower-cased, "-"
// without one; beyond 64 kinds only the totals count.
TEST_F(FileStatsTest, KindTagsAndKindsBeyondTheRecord) {
    QoFileStatsSetOn(true);
    const struct {
        const char* name;
        const char* tag;
    } cases[] = {
        {"x.TEXTURE", "text"}, {"dir.d/file", "-"}, {"dir\\y.Ab", "ab"},
        {"end.", "-"},         {"none", "-"},
    };
    for (const auto& c : cases) {
        QoFileStatsClear();
        QoFileStatsAdd(kQoFileStatOpen, c.name, 2000000);  // 2 ms
        const QoFileStats st = Get();
        ASSERT_EQ(st.kindCount, 1) << c.name;
        EXPECT_STREQ(st.kinds[0].tag, c.tag) << c.name;
        EXPECT_FLOAT_EQ(st.kinds[0].time, 0.002f);
    }
    QoFileStatsClear();
    for (int k = 0; k < 70; ++k)
        QoFileStatsAdd(kQoFileStatSize, ("f." + std::to_string(k)).c_str(), 1000000);
    const QoFileStats st = Get();
    EXPECT_EQ(st.kindCount, kQoFileStatsKinds);
    EXPECT_EQ(st.sizeCount, 70);
    EXPECT_NEAR(st.totalTime, 0.07f, 1e-5f);
    EXPECT_STREQ(st.kinds[63].tag, "63");
}

}  // namespace
