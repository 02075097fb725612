// The binary stream's source setters: what they set is what the next open
// reads from.
#include "dovidaz/Serialise/BinFileSlots.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(BinFileSlots, TheSettersChooseTheSourceOfTheNextStream) {
    BinFileResetForTests();
    EXPECT_EQ(BinFileSetNextSource(kBinFileSourceMemory), kBinFileSourceMemory);
    uint8_t memory[8] = {};
    BinFileSetMemory(memory, -4);  // a negative size holds nothing
    EXPECT_EQ(g_binFileSource.memoryLeft, 0);
    BinFileSetMemory(memory, int64_t(sizeof memory));
    ASSERT_EQ(BinFileOpen("", kBinFileWrite), 1);
    BinFileWriteInt(0x01020304);
    ASSERT_EQ(BinFileClose(), 1);
    EXPECT_EQ(BinFileGetMemory(), memory + 4);
    EXPECT_EQ(memory[0], 0x04);
    EXPECT_EQ(memory[3], 0x01);

    int32_t directory = 0;
    BinFileSetPakDir(&directory);
    EXPECT_EQ(g_binFileSource.pakDir, &directory);
    BinFileSourceResetForTests();
    EXPECT_EQ(g_binFileSource.kind, kBinFileSourceNone);
    EXPECT_EQ(g_binFileSource.pakDir, nullptr);
    BinFileResetForTests();
}

}  // namespace
