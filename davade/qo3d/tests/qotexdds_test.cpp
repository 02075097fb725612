// The least DDS loader: header checks against the bytes, textures in the
// texture table from memory and from files, and the arena loader without a
// hook.
#include "davade/qo3d/tests/dds_writer.h"
#include "davade/qo3d/tests/devlayer_fixture.h"

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qotex.h"
#include "davade/qo3d/qotexd3d.h"
#include "davade/qo3d/qotexpool.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qofiledevice.h"

#include <stdlib.h>

#include <fstream>
#include <string>

namespace {

using dds_test::ArgbDds;
using dds_test::Put32;

// Warnings are off because many cases feed damaged files on purpose. TearDown drops the DDS
// textures first, while the device layer that made them still stands.
class TexDds : public devlayer_test::DevLayerTest {
protected:
    void SetUp() override {
        DevLayerTest::SetUp();
        QoSetWarningsOff(1);
    }
    void TearDown() override {
        QoTexDDSResetForTests();
        QoSetWarningsOff(0);
        DevLayerTest::TearDown();
    }
};

TEST_F(TexDds, HeadersAreCheckedAgainstTheBytes) {
    const std::vector<uint8_t> good = ArgbDds(8, 4, 3);
    QoTexDDSInfo info;
    ASSERT_TRUE(QoTexDDSCheck(good.data(), good.size(), &info));
    EXPECT_EQ(info.width, 8);
    EXPECT_EQ(info.height, 4);
    EXPECT_EQ(info.format, kQoTexFormatArgb);
    EXPECT_EQ(info.levels, 3);
    // The levels are 8 x 4, 4 x 2 and 2 x 1 texels of 4 bytes: 168 bytes of data, and 296 with the
    // 128-byte header.
    EXPECT_EQ(info.dataBytes, (32u + 8u + 2u) * 4u);
    EXPECT_EQ(info.fileBytes, 128u + info.dataBytes);
    // Every cut short of the last level's bytes is refused.
    for (size_t n = 0; n < good.size(); ++n)
        EXPECT_FALSE(QoTexDDSCheck(good.data(), n, &info)) << n;
    // Each case changes one 32-bit word of the good header and nothing else. An 8 x 4 chain ends
    // after 4 levels, so 5 is one too many; a row is 8 * 4 = 32 bytes, so a stated pitch of 33
    // contradicts the width.
    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
    } cases[] = {
        {"magic", 0, 0x20534444u + 1},    {"header size", 4, 128},
        {"pixel format size", 76, 24},    {"width 0", 16, 0},
        {"width 4097", 16, 4097},         {"height 5000", 12, 5000},
        {"levels past the chain", 28, 5}, {"non-square cube", 112, 0x200 | 0xFC00},
        {"volume", 112, 0x200000},        {"depth flag", 8, 0x800000 | 0x1007},
        {"stated pitch", 20, 33},         {"16-bit colour", 88, 16},
        {"no alpha mask", 104, 0},        {"unknown code", 80, 0x4},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = good;
        Put32(bad, c.at, c.value);
        EXPECT_FALSE(QoTexDDSCheck(bad.data(), bad.size(), &info)) << c.what;
        // The same info goes through all checks, so a refusal has to clear the size itself and not
        // leave one from an earlier file.
        EXPECT_EQ(info.fileBytes, 0u) << c.what;
    }
    // A block format: its linear size must be level 0's when stated.
    std::vector<uint8_t> dxt(128 + 8 * 4, 0);
    // 8 x 8 in DXT1 is 2 x 2 blocks of 8 bytes, so level 0 takes 32 bytes. The size stated at
    // offset 20 must be the same; 64 is refused further down.
    std::memcpy(dxt.data(), "DDS ", 4);
    Put32(dxt, 4, 124);
    Put32(dxt, 8, 0x1007 | 0x80000);
    Put32(dxt, 12, 8);
    Put32(dxt, 16, 8);
    Put32(dxt, 20, 32);
    Put32(dxt, 76, 32);
    Put32(dxt, 80, 0x4);
    std::memcpy(&dxt[84], "DXT1", 4);
    ASSERT_TRUE(QoTexDDSCheck(dxt.data(), dxt.size(), &info));
    EXPECT_EQ(info.format, kQoTexFormatDxt1);
    Put32(dxt, 20, 64);
    EXPECT_FALSE(QoTexDDSCheck(dxt.data(), dxt.size(), &info));
}

TEST_F(TexDds, TexturesGoIntoTheTableAndBack) {
    MakeDevice(16, 16);
    std::vector<uint8_t> two = ArgbDds(4, 2, 2);
    const std::vector<uint8_t> next = ArgbDds(2, 2);
    const size_t first = two.size();
    // Two files lie back to back, so the cursor left by the first load must be exactly where the
    // second file starts.
    two.insert(two.end(), next.begin(), next.end());
    const int64_t memory = QoRndrMemoryTotal;
    const uint8_t* cursor = two.data();
    const int32_t a = QoTexLoadDDS(nullptr, &cursor, two.data() + two.size());
    ASSERT_GT(a, 0);
    EXPECT_EQ(cursor, two.data() + first);  // past the first file only
    const int32_t b = QoTexLoadDDS(nullptr, &cursor, two.data() + two.size());
    ASSERT_GT(b, 0);
    EXPECT_EQ(cursor, two.data() + two.size());
    EXPECT_EQ(QoTexWidth(a), 4);
    EXPECT_EQ(QoTexHeight(a), 2);
    EXPECT_EQ(QoTexRefCount(a), 1);
    const QoTexture* t = QoTexTableEntryOf(a)->texture;
    EXPECT_EQ(t->levelCount, 2);
    EXPECT_EQ(t->format, kQoTexFormatArgb);
    EXPECT_NE(t->d3dTexture, nullptr);
    // Counted sizes, not exact ones: the first texture has two levels, so its 32 bytes of level 0
    // count as 48, and the single level of the second adds 16.
    EXPECT_EQ(QoRndrMemoryTotal - memory, int64_t(8 * 4 * 3 / 2 + 4 * 4));
    // A damaged file: 0 and the cursor stays.
    cursor = two.data() + 1;
    EXPECT_EQ(QoTexLoadDDS(nullptr, &cursor, two.data() + two.size()), 0);
    EXPECT_EQ(cursor, two.data() + 1);
    QoTexReleaseDDS(a);
    // The handle held the one reference, so its release empties the slot, and a width asked of an
    // empty slot is 0.
    EXPECT_EQ(QoTexWidth(a), 0);
    EXPECT_EQ(QoTexTableEntryOf(a), nullptr);
    QoTexReleaseDDS(b);
    EXPECT_EQ(QoRndrMemoryTotal, memory);
}

// From files: QoTexLoadDDSFile, and QoTexLoadToArena without a hook moving
// the loaded record to the cursor.
TEST_F(TexDds, FilesByName) {
    MakeDevice(16, 16);
    char tmpl[] = "/tmp/qotexddsXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string root = std::string(tmpl) + "/";
    QoFileResetForTests();
    QoFileInitEx(nullptr, nullptr, 0, 0, 0);
    // The root is written after QoFileInitEx, so that the set-up cannot replace it.
    std::strcpy(g_qoHostDevice.root, root.c_str());
    const std::vector<uint8_t> file = ArgbDds(4, 4);
    std::ofstream(root + "glyphs.tex", std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    const int32_t h = QoTexLoadDDSFile("glyphs.tex");
    EXPECT_EQ(QoTexWidth(h), 4);
    EXPECT_EQ(QoTexLoadDDSFile("missing.tex"), 0);
    QoTexSetHooks(nullptr);
    alignas(16) static uint8_t arena[1024];
    // The cursor starts one byte past a 16-byte boundary, so the record has to go to the next one,
    // at arena + 16, and the cursor ends right behind it.
    uintptr_t cursor = reinterpret_cast<uintptr_t>(arena) + 1;
    uintptr_t end = reinterpret_cast<uintptr_t>(arena) + sizeof arena;
    QoTexture* t = QoTexLoadToArena("glyphs.tex", &cursor, &end);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(t), reinterpret_cast<uintptr_t>(arena) + 16);
    EXPECT_EQ(cursor, reinterpret_cast<uintptr_t>(t) + sizeof(QoTexture));
    EXPECT_EQ(t->width, 4);
    EXPECT_NE(t->d3dTexture, nullptr);
    EXPECT_EQ(QoTexTableEntryOf(h + 1), nullptr);  // the record is not in the table
    QoTexReleaseD3D(t);
    // QoTexReleaseD3D leaves the memory total alone. With no table entry there is no
    // QoTexReleaseDDS to settle it, so the record's share is taken off by hand.
    QoRndrMemoryTotal -= t->memorySize;
    const uintptr_t before = cursor;
    // The end lies one byte short of a whole record after the cursor is rounded up: the tightest
    // arena that must still be refused, with the cursor left where it was.
    uintptr_t small = ((cursor + 15) & ~uintptr_t(15)) + sizeof(QoTexture) - 1;  // no room
    EXPECT_EQ(QoTexLoadToArena("glyphs.tex", &cursor, &small), nullptr);
    EXPECT_EQ(cursor, before);
    EXPECT_EQ(QoTexLoadToArena("missing.tex", &cursor, &end), nullptr);
    QoFileResetForTests();
    std::system(("rm -rf '" + root + "'").c_str());
}

}  // namespace
