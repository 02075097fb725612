// The level text's plank chain lines: the counts of a line read as numbers
// (sections, post interval), however large or small the file writes them.
#include "game/levels/LevelChains.h"

#include "davade/pc/qoreport.h"
#include "dovidaz/Effects/PlankChains.h"
#include "game/flow/gameflow.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

struct LevelChainsTest : ::testing::Test {
    void SetUp() override {
        PlankChainsResetForTests();
        QoSetWarningHook([](const char*) {});
    }
    void TearDown() override {
        PlankChainsResetForTests();
        QoReportResetForTests();
    }
    // A level text of one chain line: two names, then the fifteen numbers
    // with the section count and the post interval given.
    int32_t Load(const char* sections, const char* postInterval) {
        text = std::string("<plankchains>\nplank post 3 0.3 4 9 0.3 4 1.2 ") + sections +
               " 0.2 0.1 -0.004 2 0.55 0.8 " + postInterval + "\n</plankchains>\n";
        world.levelTextLength = int32_t(text.size());
        return PlankChains_Load(&world, text.c_str());
    }

    WorldInfo world{};
    std::string text;
};

TEST_F(LevelChainsTest, CountsOutsideAWholeNumbersRangeAreHeldToTheirLimits) {
    const struct {
        const char* sections;
        const char* postInterval;
        int32_t made;
        int32_t sectionCount, posts;
    } kCases[] = {
        {"10", "3", 1, 10, 3},
        {"1e30", "3", 1, kPlankChainSections, 3},  // the most sections a chain has
        {"-1e30", "3", 0, 0, 0},                   // fewer than two: refused
        {"10", "1e30", 1, 10, 255},
        {"10", "-1e30", 1, 10, 0},
        {"3.9", "2.5", 1, 3, 2},  // cut to whole numbers
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string(c.sections) + " " + c.postInterval);
        PlankChainsResetForTests();
        EXPECT_EQ(Load(c.sections, c.postInterval), c.made);
        if (c.made) {
            EXPECT_EQ(PlankChainTable[0].sectionCount, c.sectionCount);
            EXPECT_EQ(PlankChainTable[0].postInterval, c.posts);
        }
    }
}

}  // namespace
