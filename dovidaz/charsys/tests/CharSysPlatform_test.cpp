/*
 * Checks the platform look-up: -1 and 4 give 4, indices below kCharSysPlatformCount give their
 * table entry, and -2 or the count itself gives -1.
 */
#include "dovidaz/charsys/CharSysPlatform.h"

#include <gtest/gtest.h>

namespace {

TEST(CharSysPlatform, TheRunningPlatformIsFourAndOthersAreLookedUp) {
    EXPECT_EQ(CharSysPlatformEntry(-1), 4);
    EXPECT_EQ(CharSysPlatformEntry(4), 4);
    for (int32_t p = 0; p < kCharSysPlatformCount; ++p)
        EXPECT_EQ(CharSysPlatformEntry(p), CharSysPlatformTable[p]);
    EXPECT_EQ(CharSysPlatformEntry(kCharSysPlatformCount), -1);
    EXPECT_EQ(CharSysPlatformEntry(-2), -1);
}

}  // namespace
