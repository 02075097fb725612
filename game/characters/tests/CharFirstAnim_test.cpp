// The anim a character starts with when its type is set.
#include "game/characters/CharTypeAssign.h"
#include "game/characters/tests/charanim_fixture.h"

#include <gtest/gtest.h>

namespace {

int32_t CharFirstAnimTest_idOfName(const char*) { return -1; }

class CharFirstAnimTest : public CharAnimFixture {
protected:
    CharFirstAnimTest() : CharAnimFixture("first anim tests", CharFirstAnimTest_idOfName) {}
};

TEST_F(CharFirstAnimTest, TheIdleAnimElseTheFirstAnimTheModelHas) {
    AddEntry(2, 0);  // an entry without an animation does not count
    AddEntry(4, 9);
    AddEntry(7, 9);
    fixture->def.BuildAnimTable();
    EXPECT_EQ(CharModel_FirstAnim(&model, 7), 7);
    EXPECT_EQ(CharModel_FirstAnim(&model, 2), 4);
    EXPECT_EQ(CharModel_FirstAnim(&model, 50), 4);
    AddEntry(0, 9);
    fixture->def.BuildAnimTable();
    EXPECT_EQ(CharModel_FirstAnim(&model, 50), 0);  // idle missing, anim 0 present
    EXPECT_EQ(CharModel_FirstAnim(&model, -1), 0);
    EXPECT_EQ(CharModel_FirstAnim(nullptr, 4), -1);
}

}  // namespace
