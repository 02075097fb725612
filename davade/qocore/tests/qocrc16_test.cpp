#include "davade/qocore/qocrc16.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(QoCrc16Table, CheckValueAndRows) {
    // The check value of "123456789" from 0xFFFF, most significant bit first.
    const char* text = "123456789";
    uint16_t value = 0xFFFF;
    for (size_t i = 0; i < std::strlen(text); ++i)
        value = uint16_t(QoCrc16Table[((value >> 8) ^ uint8_t(text[i])) & 0xFF] ^ (value << 8));
    EXPECT_EQ(value, 0x29B1);
    EXPECT_EQ(QoCrc16Table[0], 0x0000);
    EXPECT_EQ(QoCrc16Table[1], 0x1021);
    EXPECT_EQ(QoCrc16Table[255], 0x1EF0);
}

}  // namespace
