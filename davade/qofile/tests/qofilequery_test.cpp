/*
 * Tests QoFileQuerySize, which answers a file's size plus one, so that 0 is left to mean no such
 * file and an empty file still answers 1. The fixture puts files on the host device, or a test
 * makes a copied device of another kind the default. A memory file is then written until its
 * buffer is full.
 */
#include "davade/qofile/qofile.h"

#include "davade/qofile/tests/qofile_fixture.h"

#include <string>

namespace {

using QuerySizeTest = FileLayerTest;

TEST_F(QuerySizeTest, SizePlusOneOrZeroOnTheHostDevice) {
    mk("Data");
    put("Data/Level.TXT", "12345");
    put("Data/empty.bin", "");
    EXPECT_EQ(QoFileQuerySize("DATA\\LEVEL.TXT"), 6);
    EXPECT_EQ(QoFileQuerySize("data\\empty.bin"), 1);
    EXPECT_EQ(QoFileQuerySize("data\\missing.txt"), 0);
    EXPECT_EQ(QoFileQuerySize("data"), 0);  // a folder is no file
    EXPECT_EQ(QoFileQuerySize(nullptr), 0);
}

TEST_F(QuerySizeTest, ArchivesAreNotAsked) {
    // Only the device answers: a name no disk file carries has no size even
    // when an archive could hold it.
    put("a.txt", "abc");
    EXPECT_EQ(QoFileQuerySize("a.txt"), 4);
    EXPECT_EQ(QoFileQuerySize("b.txt"), 0);
}

TEST_F(QuerySizeTest, DeviceKinds) {
    put("disc.bin;1", "xy");
    put("disc.bin", "longer");
    QoFileDevice disc = g_qoHostDevice;
    disc.kind = kQoFileDeviceSuffix;
    QoFileSetDefaultDevice(&disc);
    EXPECT_EQ(QoFileQuerySize("disc.bin"), 3);  // the ";1" name is measured

    QoFileDevice null = g_qoHostDevice;
    null.kind = kQoFileDeviceNull;
    QoFileSetDefaultDevice(&null);
    // The name was never put; this device kind answers 4096 without a file behind it.
    EXPECT_EQ(QoFileQuerySize("anything.bin"), 4096);
    // Both devices are locals passed by address, so the default is set back before they go out of
    // scope.
    QoFileSetDefaultDevice(nullptr);
}

TEST_F(QuerySizeTest, MemoryFileWritesWhatFitsAndReportsCursorAndCapacity) {
    uint8_t data[8] = {};
    const int32_t h = QoMemFileOpen(data, 8, 1);
    ASSERT_NE(h, 0);
    EXPECT_EQ(QoMemFileGetCapacity(h), 8);
    EXPECT_EQ(QoMemFileWrite(h, "abcd", 4), 4);
    EXPECT_EQ(QoMemFileGetCursor(h), data + 4);
    EXPECT_EQ(QoMemFileWrite(h, "0123456789", 10), 4);  // 4 bytes were left
    EXPECT_EQ(QoMemFileGetCursor(h), data + 8);
    EXPECT_EQ(QoMemFileWrite(h, "z", 1), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), 8), "abcd0123");
    QoMemFileClose(h);
    EXPECT_EQ(QoMemFileGetCursor(h), nullptr);
    EXPECT_EQ(QoMemFileGetCapacity(h), 0);
}

}  // namespace
