#include "game/interactions/PushStates.h"

#include <gtest/gtest.h>

#include "game/characters/CharContexts.h"
#include "game/characters/gameobject.h"

// A pushing character walks along its facing at unit speed, whatever the
// stick says, and the control routine leaves its movement alone.
TEST(PushStatesTest, TheControlWalksAlongTheFacing) {
    const struct {
        uint16_t heading;
        float x, z;
    } cases[] = {{0x0000, 0.0f, 1.0f},
                 {0x4000, 1.0f, 0.0f},
                 {0x8000, 0.0f, -1.0f},
                 {0xC000, -1.0f, 0.0f},
                 {0x2000, 0.70710678f, 0.70710678f}};
    for (const auto& c : cases) {
        GameObject ch{};
        ch.heading = c.heading;
        ch.vel = {5.0f, -2.0f, 5.0f};
        ch.wantedVel = {5.0f, 3.0f, 5.0f};
        EXPECT_EQ(PushStates_Control(&ch, 0x8000, nullptr, 1.0f, nullptr), kCharContextMoved);
        EXPECT_NEAR(ch.wantedVel.x, c.x, 1e-5f) << c.heading;
        EXPECT_NEAR(ch.wantedVel.z, c.z, 1e-5f) << c.heading;
        EXPECT_NEAR(ch.vel.x, c.x, 1e-5f) << c.heading;
        EXPECT_NEAR(ch.vel.z, c.z, 1e-5f) << c.heading;
        EXPECT_EQ(ch.vel.y, -2.0f) << "the fall stays";
        EXPECT_EQ(ch.wantedVel.y, 3.0f);
    }
    EXPECT_EQ(PushStates_Control(nullptr, 0, nullptr, 0.0f, nullptr), 0);
}
