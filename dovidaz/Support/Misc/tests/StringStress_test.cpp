/*
 * Checks that the stress bodies, which repeat one operation on a string, keep a fixed string
 * within its capacity and that the searches leave the text unchanged.
 */
#include "dovidaz/Support/Misc/StringStress.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(StringStress, EditingBodiesRepeatAndStayInTheCapacity) {
    InlineFixedString<512> s;
    EXPECT_TRUE(StringStress_Append(s, "ab"));
    // 200 repeats of two characters.
    EXPECT_EQ(s.GetLength(), 400);
    EXPECT_TRUE(StringStress_Prepend(s, "xyz"));
    // 400 + 37 * 3 = 511, which with the terminator fills all 512.
    EXPECT_EQ(s.GetLength(), 511);  // the 38th "xyz" would reach the capacity
    EXPECT_EQ(s.Count("xyz"), 37);
    EXPECT_TRUE(StringStress_Remove(s, "xyz"));  // the repeats past the last one change nothing
    EXPECT_EQ(s.GetLength(), 400);
    EXPECT_EQ(s.Count("ab"), 200);

    InlineFixedString<16> small;
    EXPECT_TRUE(StringStress_Append(small, "abc"));
    // Five times "abc" makes 15 characters, and the terminator takes the last place.
    EXPECT_EQ(small.GetLength(), 15);
}

TEST(StringStress, SearchBodies) {
    InlineFixedString<64> s("Test string 1 (24 chars)");
    EXPECT_TRUE(StringStress_Contains(s, "24 chars"));
    EXPECT_FALSE(StringStress_Contains(s, "25 chars"));
    EXPECT_TRUE(StringStress_IndexOf(s, "s"));
    EXPECT_TRUE(StringStress_RIndexOf(s, "s"));
    EXPECT_TRUE(StringStress_Count(s, "s"));
    EXPECT_STREQ(s.CStr(), "Test string 1 (24 chars)");
}

}  // namespace
