// The character interaction helpers: losing hearts, the invulnerability
// test and the reach.
#include "game/interactions/CharInteractHelpers.h"

#include <gtest/gtest.h>

#include "game/characters/CharTickSeams.h"
#include "game/characters/gameobject.h"

#include <memory>

namespace {

class CharInteractHelpersTest : public ::testing::Test {
protected:
    // The seam record is global, so it is reset on both sides of each test; the ability mask set
    // in one would otherwise protect characters in the next.
    void SetUp() override { CharTickSeamsResetForTests(); }
    void TearDown() override { CharTickSeamsResetForTests(); }
};

TEST_F(CharInteractHelpersTest, HeartsGoOneAtATimeWhileAnyAreLeft) {
    // Health is a byte, so 3 hearts off 2 must stop at 0 instead of wrapping to 255. A loss of 0
    // or -2 takes nothing and adds nothing.
    const struct {
        int hearts;
        int lose;
        int left;
    } cases[] = {{2, 3, 0}, {4, 1, 3}, {4, 0, 4}, {4, -2, 4}, {0, 1, 0}, {255, 255, 0}};
    auto c = std::make_unique<GameObject>();
    for (const auto& k : cases) {
        c->health = uint8_t(k.hearts);
        Char_LoseHearts(c.get(), k.lose);
        EXPECT_EQ(c->health, k.left) << k.hearts << " less " << k.lose;
    }
    Char_LoseHearts(nullptr, 1);
}

TEST_F(CharInteractHelpersTest, InvulnerableWhileProtectedOrByThePartysAbility) {
    auto c = std::make_unique<GameObject>();
    c->protectTime = 0.0f;
    EXPECT_EQ(Char_IsInvulnerable(c.get()), 0) << "a protection time of 0";
    c->protectTime = 0.5f;
    EXPECT_EQ(Char_IsInvulnerable(c.get()), 1);
    c->protectTime = 0.0f;
    // The time is back at 0, so the 1 below can only come from the mask. The mask is still set for
    // the null character, which gets 0 all the same.
    CharTickSeams_Record.abilityMask = kCharInvulnerableAbility;
    EXPECT_EQ(Char_IsInvulnerable(c.get()), 1);
    EXPECT_EQ(Char_IsInvulnerable(nullptr), 0);
    c->radius = 0.4f;
    EXPECT_FLOAT_EQ(Char_ReachRadius(c.get()), 1.9f);
}

}  // namespace
