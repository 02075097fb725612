#include "game/flow/MenuProbe.h"

#include <gtest/gtest.h>

namespace {

TEST(MenuProbe, TheValueIsALevelFrameAndAPageId) {
    const struct {
        const char* text;
        bool ok;
        int32_t frame, page;
    } kCases[] = {
        {"10 1026", true, 10, 1026}, {"0 0 ", true, 0, 0},      {"10", false, 0, 0},
        {"10 1032", false, 0, 0},    {"-1 1026", false, 0, 0},  {"10 1026 x", false, 0, 0},
        {"", false, 0, 0},           {"100001 5", false, 0, 0},
    };
    for (const auto& c : kCases) {
        int32_t frame = -7, page = -7;
        EXPECT_EQ(MenuProbe_Parse(c.text, &frame, &page), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(frame, c.frame) << c.text;
            EXPECT_EQ(page, c.page) << c.text;
        }
    }
    EXPECT_FALSE(MenuProbe_Parse(nullptr, nullptr, nullptr));
}

}  // namespace
