#include "davade/qofile/qobinfile.h"

#include "davade/pc/qoreport.h"
#include "davade/qofile/qopakdir.h"
#include "qofile_fixture.h"
#include "qopak_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// The source record as the serialiser's setters fill it.
void BinTestSource(int32_t kind) { g_binFileSource.kind = kind; }
void BinTestMemory(void* memory, int64_t size) {
    g_binFileSource.memory = static_cast<uint8_t*>(memory);
    g_binFileSource.memoryLeft = memory && size > 0 ? size : 0;
}
void BinTestPakDir(const void* directory) { g_binFileSource.pakDir = directory; }

int g_binFileWarnings = 0;
void CountBinFileWarning(const char*) { ++g_binFileWarnings; }

struct BinFileTest : FileLayerTest {
    void SetUp() override {
        FileLayerTest::SetUp();
        BinFileResetForTests();
        QoReportResetForTests();
        g_binFileWarnings = 0;
        QoSetWarningHook(CountBinFileWarning);
    }
    void TearDown() override {
        BinFileResetForTests();
        QoReportResetForTests();
        FileLayerTest::TearDown();
    }
};

// Writes one of each value, then reads them back.
void WriteEveryKind() {
    const QoVec v = {1.5f, -2.0f, 3.25f};
    QoMtx m;
    for (int i = 0; i < 16; ++i)
        m.m[i / 4][i % 4] = float(i) + 0.5f;
    BinFileWriteInt(0x04030201);
    BinFileWriteUInt(0xF1F2F3F4u);
    BinFileWriteFloat(1.0f);  // 0x3F800000
    BinFileWriteShort(0x0201);
    BinFileWriteByte(0xAB);
    BinFileWriteChar(-2);
    BinFileWriteVec(&v);
    BinFileWriteMatrix(&m);
    BinFileWriteString("ab");
    BinFileWritePrintf("%d!", 42);
}

TEST_F(BinFileTest, TypedValuesSwapPerTheSwitchBothWays) {
    for (int32_t swap : {0, 1}) {
        SCOPED_TRACE(swap);
        Bytes memory(200, 0xEE);
        g_binFileSwap = swap;
        BinTestSource(kBinFileSourceMemory);
        BinTestMemory(memory.data(), int64_t(memory.size()));
        ASSERT_EQ(BinFileOpen(nullptr, kBinFileWrite), 1);
        WriteEveryKind();
        ASSERT_EQ(BinFileClose(), 1);
        const int32_t written = 4 + 4 + 4 + 2 + 1 + 1 + 12 + 64 + 2 + 3;
        EXPECT_EQ(g_binFileSource.memory, memory.data() + written);
        EXPECT_EQ(memory[written], 0xEE);

        const Bytes plain = {1, 2, 3,    4,    0xF4, 0xF3, 0xF2, 0xF1,
                             0, 0, 0x80, 0x3F, 1,    2,    0xAB, 0xFE};
        for (size_t i = 0; i < plain.size(); ++i) {
            // 2- and 4-byte values reverse; the two single bytes never do.
            size_t at = i;
            if (swap && i < 12)
                at = i / 4 * 4 + 3 - i % 4;
            else if (swap && i < 14)
                at = 12 + 13 - i;
            EXPECT_EQ(memory[at], plain[i]) << "byte " << i;
        }
        EXPECT_EQ(std::string(memory.begin() + written - 5, memory.begin() + written), "ab42!");

        BinTestMemory(memory.data(), int64_t(memory.size()));
        ASSERT_EQ(BinFileOpen(nullptr, kBinFileRead), 1);
        EXPECT_EQ(BinFileReadInt(), 0x04030201);
        EXPECT_EQ(BinFileReadUInt(), 0xF1F2F3F4u);
        EXPECT_EQ(BinFileReadFloat(), 1.0f);
        EXPECT_EQ(BinFileReadUShort(), 0x0201);
        EXPECT_EQ(BinFileReadByte(), 0xAB);
        EXPECT_EQ(BinFileReadChar(), -2);
        QoVec v;
        BinFileReadVec(&v);
        EXPECT_EQ(v.y, -2.0f);
        QoMtx m;
        BinFileReadMatrix(&m);
        EXPECT_EQ(m.m[3][3], 15.5f);
        char text[6] = {};
        EXPECT_EQ(BinFileRead(text, 5), 5);
        EXPECT_STREQ(text, "ab42!");
        EXPECT_EQ(BinFileClose(), 1);
    }
}

TEST_F(BinFileTest, AFullBufferFlushesAtOnce) {
    Bytes memory(kBinFileBufferSize + 16);
    Bytes block(kBinFileBufferSize, 7);
    BinTestSource(kBinFileSourceMemory);
    BinTestMemory(memory.data(), int64_t(memory.size()));
    ASSERT_EQ(BinFileOpen(nullptr, kBinFileWrite), 1);
    EXPECT_EQ(BinFileWrite(block.data(), kBinFileBufferSize), kBinFileBufferSize);
    EXPECT_EQ(g_binFileSource.memory, memory.data() + kBinFileBufferSize);
    EXPECT_EQ(BinFileFlush(), 0);  // nothing left in the buffer
    BinFileWriteByte(9);
    EXPECT_EQ(g_binFileSource.memory, memory.data() + kBinFileBufferSize);
    EXPECT_EQ(BinFileFlush(), 1);
    EXPECT_EQ(memory[kBinFileBufferSize], 9);
    BinFileWriteShort(3);
    BinFileReset();  // the buffered bytes are dropped
    EXPECT_EQ(BinFileFlush(), 0);
    EXPECT_EQ(BinFileClose(), 1);
    EXPECT_EQ(g_binFileSource.memory, memory.data() + kBinFileBufferSize + 1);
}

TEST_F(BinFileTest, FilesReadPastTheirEndAsZerosAndSurviveLargeRoundTrips) {
    put("ten.bin", "0123456789");
    BinTestSource(kBinFileSourceFile);
    ASSERT_EQ(BinFileOpen("TEN.BIN", kBinFileRead), 1);
    char got[16];
    std::memset(got, 'x', sizeof got);
    EXPECT_EQ(BinFileRead(got, 16), 16);
    EXPECT_EQ(std::string(got, 10), "0123456789");
    EXPECT_EQ(std::string(got + 10, 6), std::string(6, '\0'));
    EXPECT_EQ(BinFileReadInt(), 0);
    EXPECT_EQ(BinFileClose(), 1);
    EXPECT_EQ(g_binFileSource.kind, kBinFileSourceNone);  // a file stream's close clears it
    EXPECT_EQ(BinFileOpen("ten.bin", kBinFileRead), 0);

    // Pieces that straddle the buffer's edges, through a disk file.
    Bytes data(10000);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t(i * 7 + i / 256);
    BinTestSource(kBinFileSourceFile);
    ASSERT_EQ(BinFileOpen("big.bin", kBinFileWrite), 1);
    for (size_t at = 0; at < data.size(); at += 999)
        BinFileWrite(data.data() + at, int32_t(std::min<size_t>(999, data.size() - at)));
    ASSERT_EQ(BinFileClose(), 1);
    ASSERT_EQ(disk("BIG.BIN").size(), data.size());  // new files are named in upper case
    BinTestSource(kBinFileSourceFile);
    ASSERT_EQ(BinFileOpen("big.bin", kBinFileRead), 1);
    Bytes back(data.size());
    EXPECT_EQ(BinFileRead(back.data(), 4000), 4000);
    EXPECT_EQ(BinFileSkip(1000), 1000);
    EXPECT_EQ(BinFileRead(back.data() + 5000, 5000), 5000);
    EXPECT_TRUE(std::equal(back.begin(), back.begin() + 4000, data.begin()));
    EXPECT_TRUE(std::equal(back.begin() + 5000, back.end(), data.begin() + 5000));
    EXPECT_EQ(BinFileClose(), 1);
}

TEST_F(BinFileTest, BytesReadPastTheEndAreCountedPerOpen) {
    put("ten.bin", "0123456789");
    BinTestSource(kBinFileSourceFile);
    ASSERT_EQ(BinFileOpen("ten.bin", kBinFileRead), 1);
    char got[16];
    BinFileRead(got, 8);
    EXPECT_EQ(BinFileBytesPastEnd(), 0);
    BinFileRead(got, 4);
    EXPECT_EQ(BinFileBytesPastEnd(), 2);
    BinFileReadInt();
    EXPECT_EQ(BinFileBytesPastEnd(), 6);
    EXPECT_EQ(BinFileClose(), 1);

    // A memory stream across the buffer's edge: exactly its size reads clean.
    Bytes data(5000, 1);
    BinTestSource(kBinFileSourceMemory);
    BinTestMemory(data.data(), int64_t(data.size()));
    ASSERT_EQ(BinFileOpen(nullptr, kBinFileRead), 1);
    EXPECT_EQ(BinFileBytesPastEnd(), 0);
    EXPECT_EQ(BinFileSkip(4999), 4999);
    EXPECT_EQ(BinFileReadByte(), 1);
    EXPECT_EQ(BinFileBytesPastEnd(), 0);
    EXPECT_EQ(BinFileReadShort(), 0);
    EXPECT_EQ(BinFileBytesPastEnd(), 2);
    EXPECT_EQ(BinFileClose(), 1);
    BinTestMemory(data.data(), int64_t(data.size()));
    ASSERT_EQ(BinFileOpen(nullptr, kBinFileRead), 1);
    EXPECT_EQ(BinFileBytesPastEnd(), 0);  // a new open starts again
    EXPECT_EQ(BinFileClose(), 1);
}

// The position counts every byte read, skipped or written since the open,
// across the buffer's edges; the size is the source's at the open.
TEST_F(BinFileTest, ThePositionAndSizeFollowTheStream) {
    EXPECT_EQ(BinFileTell(), 0);
    EXPECT_EQ(BinFileSize(), -1);
    Bytes data(9000, 3);
    BinTestSource(kBinFileSourceFile);
    ASSERT_EQ(BinFileOpen("pos.bin", kBinFileWrite), 1);
    EXPECT_EQ(BinFileSize(), -1);  // not a reading stream
    BinFileWrite(data.data(), 4095);
    BinFileWriteInt(7);
    EXPECT_EQ(BinFileTell(), 4099);
    BinFileFlush();
    BinFileWrite(data.data(), 4901);
    EXPECT_EQ(BinFileTell(), 9000);
    ASSERT_EQ(BinFileClose(), 1);
    EXPECT_EQ(BinFileTell(), 0);

    BinTestSource(kBinFileSourceFile);
    ASSERT_EQ(BinFileOpen("pos.bin", kBinFileRead), 1);
    EXPECT_EQ(BinFileSize(), 9000);
    BinFileSkip(4094);
    BinFileReadInt();
    EXPECT_EQ(BinFileTell(), 4098);
    BinFileSkip(5000);
    EXPECT_EQ(BinFileTell(), 9098);  // past the end, the position goes on
    EXPECT_EQ(BinFileBytesPastEnd(), 98);
    EXPECT_EQ(BinFileClose(), 1);

    BinTestSource(kBinFileSourceMemory);
    BinTestMemory(data.data(), 100);
    ASSERT_EQ(BinFileOpen(nullptr, kBinFileRead), 1);
    EXPECT_EQ(BinFileSize(), 100);
    QoVec v;
    BinFileReadVec(&v);
    EXPECT_EQ(BinFileTell(), 12);
    EXPECT_EQ(BinFileClose(), 1);
}

TEST_F(BinFileTest, APakDirectoryMemberComesBeforeTheDisk) {
    put("door.dat", "disk");
    const Bytes image =
        pak_support::WriteLoaded(kQoPakDirMagic, {{"stuff\\door.dat", Bytes{'p', 'a', 'k', '!'}}});
    BinTestSource(kBinFileSourceFile);
    BinTestPakDir(image.data());
    ASSERT_EQ(BinFileOpen("STUFF/DOOR.DAT", kBinFileRead), 1);
    char got[5] = {};
    BinFileRead(got, 4);
    EXPECT_STREQ(got, "pak!");
    EXPECT_EQ(BinFileClose(), 1);
    EXPECT_EQ(g_binFileSource.pakDir, nullptr);

    // Not in the directory: the disk.
    BinTestSource(kBinFileSourceFile);
    BinTestPakDir(image.data());
    ASSERT_EQ(BinFileOpen("door.dat", kBinFileRead), 1);
    BinFileRead(got, 4);
    EXPECT_STREQ(got, "disk");
    EXPECT_EQ(BinFileClose(), 1);
}

TEST_F(BinFileTest, OpensAreRefusedWithoutASource) {
    int32_t dummy = 0;
    EXPECT_EQ(BinFileClose(), 0);
    EXPECT_EQ(BinFileFlush(), 0);
    EXPECT_EQ(BinFileOpen("x", kBinFileRead), 0);  // kind 0
    BinTestSource(2);
    EXPECT_EQ(BinFileOpen("x", kBinFileRead), 0);
    BinTestSource(kBinFileSourceMemory);
    EXPECT_EQ(BinFileOpen(nullptr, kBinFileRead), 0);  // no memory
    BinTestMemory(&dummy, sizeof dummy);
    EXPECT_EQ(BinFileOpen(nullptr, 2), 0);
    BinTestSource(kBinFileSourceFile);
    EXPECT_EQ(BinFileOpen("missing.bin", kBinFileRead), 0);
    BinTestSource(kBinFileSourceMemory);
    ASSERT_EQ(BinFileOpen(nullptr, kBinFileRead), 1);
    EXPECT_EQ(BinFileOpen(nullptr, kBinFileRead), 0);  // one stream at a time
    EXPECT_EQ(BinFileWriteInt(1), 0);                  // a reading stream takes no writes
    EXPECT_EQ(BinFileFlush(), 0);
    EXPECT_EQ(BinFileClose(), 1);
    EXPECT_EQ(g_binFileSource.kind, kBinFileSourceMemory);  // kept after a memory stream
}

TEST_F(BinFileTest, MemoryStreamsStayInsideTheirSize) {
    Bytes memory(24, 0xEE);
    for (uint8_t i = 0; i < 8; ++i)
        memory[8 + i] = uint8_t(i + 1);
    BinTestSource(kBinFileSourceMemory);
    BinTestMemory(memory.data() + 8, 8);
    ASSERT_EQ(BinFileOpen(nullptr, kBinFileRead), 1);
    EXPECT_EQ(BinFileReadInt(), 0x04030201);
    EXPECT_EQ(BinFileReadInt(), 0x08070605);
    EXPECT_EQ(BinFileReadInt(), 0);  // past the end
    BinFileSkip(5000);
    EXPECT_EQ(BinFileReadInt(), 0);
    EXPECT_EQ(BinFileClose(), 1);

    BinTestMemory(memory.data() + 8, 8);
    ASSERT_EQ(BinFileOpen(nullptr, kBinFileWrite), 1);
    Bytes many(5000, 0x55);
    BinFileWrite(many.data(), int32_t(many.size()));
    EXPECT_EQ(BinFileClose(), 0);  // most of it was lost
    EXPECT_GT(g_binFileWarnings, 0);
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(memory[size_t(i)], i >= 8 && i < 16 ? 0x55 : 0xEE) << i;
}

TEST_F(BinFileTest, PrintfAndCopy) {
    Bytes memory(2000);
    BinTestSource(kBinFileSourceMemory);
    BinTestMemory(memory.data(), int64_t(memory.size()));
    ASSERT_EQ(BinFileOpen(nullptr, kBinFileWrite), 1);
    EXPECT_EQ(BinFileWritePrintf("%s", std::string(1500, 'z').c_str()), kBinFilePrintfMax - 1);
    EXPECT_EQ(BinFileWriteString(""), 0);
    EXPECT_EQ(BinFileClose(), 1);

    std::string data(9000, '\0');
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = char('a' + i % 23);
    put("from.bin", data);
    EXPECT_EQ(BinFileCopyFile("from.bin", "to.bin"), 1);
    EXPECT_TRUE(disk("TO.BIN") == data);
    EXPECT_EQ(BinFileCopyFile("none.bin", "other.bin"), 0);
    EXPECT_FALSE(onDisk("OTHER.BIN"));
}

}  // namespace
