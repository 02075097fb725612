// The running game's boss attack driver: the values it takes.
#include "game/bosses/BossAttackProbe.h"

#include <gtest/gtest.h>

namespace {

TEST(BossAttackProbe, TakesOnlyAWholeFrameNumber) {
    struct Case {
        const char* text;
        int32_t frame;
    } cases[] = {{"450", 450}, {"0", 0},    {"100000", 100000}, {"100001", -1},
                 {"-1", -1},   {"45o", -1}, {"", -1},           {nullptr, -1}};
    for (const Case& k : cases)
        EXPECT_EQ(BossAttackProbe_ParseFrame(k.text), k.frame) << (k.text ? k.text : "null");
}

}  // namespace
