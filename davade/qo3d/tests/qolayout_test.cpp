// Texture level pitches and layouts of a record, and the free render-target
// image areas.
#include "davade/qo3d/qolayout.h"
#include "davade/qo3d/qotex.h"

#include <gtest/gtest.h>

namespace {

TEST(Layout, LevelPitchesByFormat) {
    const struct {
        int32_t width, height, format, level;
        // The unit argument is both input and output. This is the value passed in, and it matters
        // for format 114 alone, where the result keeps the caller's 3 bytes; the other rows pass 0
        // and get the unit from the format.
        uint32_t unitIn;
        uint32_t unit, rows, pitch, size;
    } cases[] = {
        {256, 128, 6, 2, 0, 16, 8, 256, 2048},  // blocks
        {256, 128, 6, 7, 0, 16, 1, 16, 16},     // 2 x 1: at least one block
        {64, 64, 1, 0, 0, 8, 16, 128, 2048},
        {64, 32, 7, 1, 0, 4, 16, 128, 2048},  // texels
        {64, 32, 9, 0, 0, 16, 32, 1024, 32768},
        {64, 32, 114, 0, 3, 3, 32, 192, 6144},  // the caller's unit
        {64, 32, 7, 40, 0, 4, 0, 0, 0},         // no such level
    };
    // In the first row level 2 of 256 x 128 is 64 x 32 texels, or 16 x 8 blocks of 16 bytes: a
    // pitch of 256 and a size of 256 * 8 = 2048. With format 7 at level 1, 32 texels of 4 bytes
    // give 128, times 16 rows.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.format << " level " << c.level);
        QoTexture t{};
        t.width = c.width;
        t.height = c.height;
        t.format = c.format;
        // The outputs start at 9 so that the zeros expected for level 40 prove that they were
        // written.
        uint32_t unit = c.unitIn, rows = 9, pitch = 9, again = 9, size = 9;
        QoTexLevelPitch(&t, c.level, &unit, &rows, &pitch, &again, &size);
        EXPECT_EQ(unit, c.unit);
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(pitch, c.pitch);
        EXPECT_EQ(again, c.pitch);
        EXPECT_EQ(size, c.size);
    }
}

TEST(Layout, ARecordsLevelsAreLaidOutFromItsOwnSize) {
    QoTexture t{};
    t.width = 8;
    t.height = 8;
    t.format = 7;
    t.levelCount = 4;
    uint32_t offset = 0, size = 0, unit = 0;
    // At 4 bytes a texel the levels take 256, 64, 16 and 4 bytes, so level 2 starts at 320. The
    // face index of 1 has no effect until the cube flag is set below, when a full chain of 340
    // bytes goes in front.
    ASSERT_TRUE(QoTexLevelLayoutOf(&t, 2, 1, &offset, &size, &unit));
    EXPECT_EQ(offset, 256u + 64u);  // faces before count only for cubes
    EXPECT_EQ(size, 16u);
    t.kindFlags = kQoTexKindCube;
    ASSERT_TRUE(QoTexLevelLayoutOf(&t, 2, 1, &offset, &size, &unit));
    EXPECT_EQ(offset, 256u + 64u + (256u + 64u + 16u + 4u));
    // Level 4 is the first one past the record's four levels, numbered 0 to 3.
    EXPECT_FALSE(QoTexLevelLayoutOf(&t, 4, 0, &offset, &size, &unit));
}

TEST(Layout, TheNearestFreeAreaIsTaken) {
    // The free list is global and links areas that live on this test's stack, so it is emptied at
    // both ends of the test.
    QoRtAreaResetForTests();
    EXPECT_EQ(QoRtAreaTakeNearest(64, 64), nullptr);
    QoRtArea small{nullptr, nullptr, 64, 64, 0, 0, 0.5f, 0.5f};
    QoRtArea big{nullptr, nullptr, 128, 128, 0, 0, 1, 1};
    QoRtArea twin{nullptr, nullptr, 128, 128, 0.5f, 0, 1, 1};
    QoRtAreaAdd(&small);
    QoRtAreaAdd(&big);
    QoRtAreaAdd(&twin);
    EXPECT_EQ(QoRtAreaFree.count, 3);
    // A side of 100 is 36 away from 64 and 28 away from 128, which leaves big and twin tied.
    EXPECT_EQ(QoRtAreaTakeNearest(100, 100), &twin);  // equal distances: the later one
    // Taking an area unlinks it fully: its own link is cleared, and the tail moves back to the
    // area before it.
    EXPECT_EQ(twin.prev, nullptr);
    EXPECT_EQ(QoRtAreaFree.tail, &big);
    EXPECT_EQ(QoRtAreaTakeNearest(64, 64), &small);  // exact: at once
    EXPECT_EQ(QoRtAreaFree.head, &big);
    EXPECT_EQ(QoRtAreaFree.count, 1);
    // There is no limit on the distance. Even a senseless size gets the last free area, so a null
    // result means an empty list and not a poor match.
    EXPECT_EQ(QoRtAreaTakeNearest(-5, 100000), &big);
    EXPECT_EQ(QoRtAreaFree.head, nullptr);
    EXPECT_EQ(QoRtAreaFree.count, 0);
    QoRtAreaResetForTests();
}

}  // namespace
