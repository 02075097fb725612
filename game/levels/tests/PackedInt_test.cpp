#include "game/levels/PackedInt.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

PackedIntReader PackedReaderOver(const char* text, size_t size) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text);
    return {bytes, bytes + size};
}

}  // namespace

TEST(PackedIntTest, KnownFormsOfZeroAndOfTheThirdByte) {
    char buffer[8] = {};
    EXPECT_EQ(PackedInt_Write(buffer, sizeof buffer, 0), 1);
    EXPECT_EQ(std::string(buffer), "\x0f");
    buffer[0] = 0;
    EXPECT_EQ(PackedInt_Write(buffer, sizeof buffer, 0x00010000u), 2);
    EXPECT_EQ(std::string(buffer), "\x14\x01");
    EXPECT_EQ(buffer[2], 0);
}

TEST(PackedIntTest, ATableOfValuesRoundTripsInOneText) {
    const uint32_t values[] = {0,          1,          0xFF,       0x100,      0x1234,
                               0x00FF00FF, 0x01000000, 0x7FFFFFFF, 0x80000001, 0xFFFFFFFF,
                               0x00010000, 0x0000FF00, 42};
    char text[80] = {};
    size_t expectedLength = 0;
    for (uint32_t v : values) {
        const int32_t added = PackedInt_Write(text, sizeof text, v);
        ASSERT_GT(added, 0) << v;
        expectedLength += size_t(added);
        ASSERT_EQ(std::strlen(text), expectedLength) << "the text stays zero-terminated";
    }
    PackedIntReader reader = PackedReaderOver(text, sizeof text);
    for (uint32_t v : values)
        EXPECT_EQ(PackedInt_Read(&reader), v);
    // At the terminator the reader answers 0 and stays.
    const uint8_t* end = reader.cursor;
    EXPECT_EQ(PackedInt_Read(&reader), 0u);
    EXPECT_EQ(reader.cursor, end);
}

TEST(PackedIntTest, AWriteThatDoesNotFitLeavesTheTextAlone) {
    char text[4] = {'a', 0, 0, 0};
    EXPECT_EQ(PackedInt_Write(text, sizeof text, 0x0101), 0);  // 3 bytes + terminator after "a"
    EXPECT_STREQ(text, "a");
    EXPECT_EQ(PackedInt_Write(text, sizeof text, 0x01), 2);
    EXPECT_STREQ(text, "a\x11\x01");
    char full[2] = {'x', 'y'};  // no terminator within its capacity
    EXPECT_EQ(PackedInt_Write(full, sizeof full, 1), 0);
    EXPECT_EQ(PackedInt_Write(nullptr, 8, 1), 0);
}

TEST(PackedIntTest, LeadBytesThatPromiseMoreNeverReadPastTheTextOrItsEnd) {
    struct Case {
        const char* bytes;
        size_t size;  // what the reader may see
        uint32_t value;
        size_t consumed;
    };
    const Case cases[] = {
        // Count 4 but only one byte before the terminator.
        {"\x4f\x07\0\x09", 4, 0x07, 2},
        // Count 3, mask of two bytes: the extra byte is taken and dropped.
        {"\x33\x01\x02\x03", 4, 0x0201, 4},
        // Count 1, mask of three bytes: the other two read as zero.
        {"\x17\x05\x06", 3, 0x05, 2},
        // Count 15 with the buffer ending after two value bytes.
        {"\xf3\x0a\x0b\x0c\x0d", 3, 0x0b0a, 3},
        // Count 0 with a mask: no value bytes.
        {"\x03\x44", 2, 0, 1},
        // The lead byte is the last byte of the buffer.
        {"\x11", 1, 0, 1},
    };
    for (const Case& c : cases) {
        PackedIntReader reader = PackedReaderOver(c.bytes, c.size);
        const uint8_t* start = reader.cursor;
        EXPECT_EQ(PackedInt_Read(&reader), c.value) << int(uint8_t(c.bytes[0]));
        EXPECT_EQ(size_t(reader.cursor - start), c.consumed) << int(uint8_t(c.bytes[0]));
    }
    PackedIntReader empty = PackedReaderOver("\x11", 0);
    EXPECT_EQ(PackedInt_Read(&empty), 0u);
    EXPECT_EQ(PackedInt_Read(nullptr), 0u);
}
