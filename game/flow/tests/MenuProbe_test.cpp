/*
 * Checks that MenuProbe_Parse turns comma-separated frame:page text into an array of pushes and
 * returns their count, or -1 for text it refuses.
 */
#include "game/flow/MenuProbe.h"

#include <gtest/gtest.h>

namespace {

TEST(MenuProbe, ThePagesAreFramePagePairsInFrameOrder) {
    const struct {
        const char* text;
        // Empty text expects -1 rather than 0, while one trailing comma is accepted.
        int32_t count;
    } cases[] = {
        {"30:1000", 1},
        {"30:1000,300:1012", 2},
        {"5:1,5:2", 2},  // two pages in one frame
        {"", -1},
        {"30", -1},
        {"30:", -1},
        {":1000", -1},
        {"30:1000,", 1},
        {"300:1012,30:1000", -1},  // frames never go back
        {"30:1000;300:1012", -1},
        {"-1:1000", -1},
        {"1:1,2:2,3:3,4:4,5:5,6:6,7:7,8:8", 8},
        {"1:1,2:2,3:3,4:4,5:5,6:6,7:7,8:8,9:9", -1},  // at most eight
    };
    for (const auto& c : cases) {
        MenuProbePush pushes[kMenuProbePagesMax];
        EXPECT_EQ(MenuProbe_Parse(c.text, pushes), c.count) << c.text;
    }
    MenuProbePush pushes[kMenuProbePagesMax];
    // The table compares counts only; the assertion stops the test before pushes[1] is read
    // unfilled.
    ASSERT_EQ(MenuProbe_Parse("30:1000,300:1012", pushes), 2);
    EXPECT_EQ(pushes[1].frame, 300);
    EXPECT_EQ(pushes[1].page, 1012);
    EXPECT_EQ(MenuProbe_Parse(nullptr, pushes), -1);
}

}  // namespace
