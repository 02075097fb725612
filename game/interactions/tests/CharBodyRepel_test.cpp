// Body repel: the repel bytes, the states that stop it, the definition's
// locators the model has, and who is left out of the pushes.
#include "game/interactions/CharBodyRepel.h"

#include "dovidaz/Framework/WorldQuery.h"
#include "game/characters/CharModels.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/gameobject.h"
#include "game/characters/tests/charmodel_fixture.h"
#include "game/interactions/CharInteractHelpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace char_body_repel_test {
namespace {

// Fixture for one character of type index 2, whose row in CharRepel_Defs the tests fill slot by
// slot. Its model has locators 3 and 5 only, posed at (2, 0, 0) and (0, 0, -1), so each expected
// point can be told from the other.
class CharBodyRepelTest : public ::testing::Test {
protected:
    void SetUp() override {
        CharBodyRepelResetForTests();
        // Fills the row's locator slots with 255, which is neither 3 nor 5, so a slot that a test
        // leaves alone yields no point.
        std::memset(CharRepel_Defs[2].locators, 255, sizeof CharRepel_Defs[2].locators);
        type.gameData = &data;
        model.definition = &def.def;
        ch = std::make_unique<GameObject>();
        ch->type = &type;
        ch->typeIndex = 2;
        ch->model = &model;
        ch->locatorsPosed = 1;
        ch->repelBytes[0] = ch->repelBytes[1] = 1;
        // Row 3 of a locator's matrix holds its position; the rest stays zero, so both points are
        // at height 0.
        ch->locators[3].m[3][0] = 2.0f;
        ch->locators[5].m[3][2] = -1.0f;
        Chars_RepelRecord = RepelRecord{};
    }
    void TearDown() override {
        Chars_RepelRecord = RepelRecord{};
        // The definition table is global, and without this reset a row written by one test would
        // reach the next.
        CharBodyRepelResetForTests();
    }
    void Locator(int32_t slot, uint8_t locator, int8_t kind, float radius) {
        CharRepel_Defs[2].locators[slot] = locator;
        CharRepel_Defs[2].kinds[slot] = kind;
        CharRepel_Defs[2].radii[slot] = radius;
    }

    CharModelFixtureDef def{true, {3, 5}};
    CharModel model{};
    CharTypeInfo type{};
    CharTypeData data{};
    std::unique_ptr<GameObject> ch;
};

TEST_F(CharBodyRepelTest, TheDefinitionsLocatorsOnTheModelAreThePoints) {
    Locator(0, 3, 0, 0.5f);  // kind 0 counts as 3
    Locator(1, 7, 2, 0.5f);  // not on the model
    Locator(2, 5, 4, 0.25f);
    Locator(3, 3, 1, 0.0f);  // no radius: none
    int32_t locators[4], kinds[4];
    float radii[4];
    // Four slots are filled but two qualify, and the results are packed: slot 2 lands at output
    // index 1, not 2.
    ASSERT_EQ(Char_GetRepelLocators(ch.get(), locators, kinds, radii, 4), 2);
    EXPECT_EQ(locators[0], 3);
    EXPECT_EQ(kinds[0], 3);
    EXPECT_EQ(locators[1], 5);
    EXPECT_EQ(kinds[1], 4);
    EXPECT_FLOAT_EQ(radii[1], 0.25f);
    EXPECT_EQ(Char_GetRepelLocators(ch.get(), locators, kinds, radii, 1), 1) << "at most max";

    // The return value counts the points pushed from, and the record holds the number of calls but
    // only the last call's values.
    EXPECT_EQ(Char_RepelFromBody(ch.get(), 0, 0, 0), 2);
    EXPECT_EQ(Chars_RepelRecord.calls, 2);
    EXPECT_FLOAT_EQ(Chars_RepelRecord.point.z, -1.0f) << "the last point: locator 5";
    EXPECT_FLOAT_EQ(Chars_RepelRecord.radius, 0.25f);
    EXPECT_FLOAT_EQ(Chars_RepelRecord.strength, kCharRepelStrength);
}

TEST_F(CharBodyRepelTest, NothingWithoutBothBytesInAnAttackOrUnposed) {
    Locator(0, 3, 1, 0.5f);
    const struct {
        const char* what;
        void (*set)(GameObject&);
    } cases[] = {
        {"no first byte", [](GameObject& c) { c.repelBytes[0] = 0; }},
        {"no second byte", [](GameObject& c) { c.repelBytes[1] = 0; }},
        {"locators not posed", [](GameObject& c) { c.locatorsPosed = 0; }},
    };
    for (const auto& k : cases) {
        // Run again for each case to get a new character with both bytes and the posed flag set,
        // or the field cleared by one case would still be clear in the next. It also wipes the
        // definition row, so the locator has to be set again after it.
        SetUp();
        Locator(0, 3, 1, 0.5f);
        k.set(*ch);
        EXPECT_EQ(Char_RepelFromBody(ch.get(), 0, 0, 0), 0) << k.what;
        EXPECT_EQ(Chars_RepelRecord.calls, 0) << k.what;
    }
    EXPECT_EQ(Char_RepelFromBody(ch.get(), 0, 1, 0), 0) << "an attack";
    EXPECT_EQ(Char_RepelFromBody(nullptr, 0, 0, 0), 0);
}

TEST_F(CharBodyRepelTest, APlayersPointsAreSweptFromItWithoutAWorldNothingIsHit) {
    Locator(0, 3, 1, 0.5f);  // a sphere, the point 2 m off
    Locator(1, 5, 4, 0.5f);  // a ray at the point's height
    // Starts without ground, so that the ground height holds back neither sweep until the last
    // step.
    ch->groundY = kGameObjectNoGround;
    // The ray cast count keeps running, so the checks compare it with this starting value.
    const uint32_t before = WorldRayCast_GetCount();
    EXPECT_EQ(Char_RepelFromBody(ch.get(), 0, 0, 0), 2);
    EXPECT_EQ(WorldRayCast_GetCount(), before) << "not a player";
    ch->charFlags |= kCharFlagPlayerControlled;
    // Cleared so that the count of 2 below belongs to the player's call alone.
    Chars_RepelRecord = RepelRecord{};
    EXPECT_EQ(Char_RepelFromBody(ch.get(), 0, 0, 0), 2);
    EXPECT_EQ(WorldRayCast_GetCount(), before + 2);
    EXPECT_EQ(Chars_RepelRecord.calls, 2) << "no hit pushes it back";
    // Ground above the sphere's point keeps that sweep back.
    ch->groundY = 1.0f;
    Char_RepelFromBody(ch.get(), 0, 0, 0);
    // The player's first call added two casts, one for each point. With the ground at 1 and the
    // sphere's point at height 0, this call adds only the ray's, which makes 2 + 1 = 3.
    EXPECT_EQ(WorldRayCast_GetCount(), before + 3);
}

}  // namespace
}  // namespace char_body_repel_test
