/*
 * Checks three steps of taking an item from a distance: the launch velocity of a lob, the search
 * for the nearest item a character may take, and the pull that sends the item flying to the
 * character. The lob is plain arithmetic tested on its own, and the velocities expected of the
 * pull follow from the same sums. The search returns an item and leaves two more results in
 * globals, Reach_NeedsTurn and Reach_ChosenDistSqr, so these are read right after the search they
 * belong to. The level's items and the flying parts are global as well, which is why the fixture
 * resets state around each test.
 */
#include "game/characters/GrabArc.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/GripSeams.h"
#include "game/characters/ItemFlightParts.h"
#include "game/characters/gameobject.h"
#include "game/characters/tests/charanim_fixture.h"
#include "game/gizmos/GizUsables.h"
#include "game/gizmos/WareGizmo.h"
#include "game/gizmos/WareTote.h"
#include "game/gizmos/Wares.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace grabarc_test {

// ---- Lob_ComputeVelocity ---------------------------------------------------------------

TEST(GrabArcLob, TheArcCarriesTheBodyToThePoint) {
    // The speed across is fixed at 1.5 a second, so the distance across sets the time, and the
    // upward speed is height / time + 2.5 x time. The third case goes 0.9 and 1.2 across, which is
    // 1.5 in all and takes 1 s, and climbs 2: 2 / 1 + 2.5 = 4.5. The last case is 0.015 across,
    // just far enough to count as a lob.
    struct Case {
        QoVec from, to;
        QoVec velocity;  // worked out by hand
        float seconds;
    } cases[] = {
        // 3 across at 1.5 a second: 2 s; rising 2.5 x 2 to come down again.
        {{0, 0, 0}, {3, 0, 0}, {1.5f, 5.0f, 0}, 2.0f},
        {{0, 1, 0}, {0, 0, -3}, {0, 4.5f, -1.5f}, 2.0f},
        {{1, 0, 1}, {1.9f, 2, 2.2f}, {0.9f, 4.5f, 1.2f}, 1.0f},
        {{5, 3, 5}, {5.015f, 3, 5}, {1.5f, 0.025f, 0}, 0.01f},
    };
    for (const Case& c : cases) {
        QoVec v = {};
        ASSERT_TRUE(Lob_ComputeVelocity(&c.from, &c.to, &v));
        EXPECT_NEAR(v.x, c.velocity.x, 1e-4f);
        EXPECT_NEAR(v.y, c.velocity.y, 1e-4f);
        EXPECT_NEAR(v.z, c.velocity.z, 1e-4f);
        // Flown for its time under the lob's gravity, the body arrives.
        const float t = c.seconds;
        EXPECT_NEAR(c.from.x + v.x * t, c.to.x, 1e-4f);
        // The first case gives 0 + 5 x 2 - 0.5 x g x 4 = 0, so the gravity that fits these numbers
        // is 5, and half of it is the 2.5 in the upward speed.
        EXPECT_NEAR(c.from.y + v.y * t - 0.5f * kLobGravity * t * t, c.to.y, 1e-3f);
        EXPECT_NEAR(c.from.z + v.z * t, c.to.z, 1e-4f);
    }
}

TEST(GrabArcLob, PointsTooCloseAcrossGiveNoLob) {
    const QoVec from = {1, 0, 1};
    // The first two are 0.005 and 0.008 across, under the limit that 0.015 passes above. The last
    // two differ in height alone, which does not count: with no distance across there is no flight
    // time to divide by.
    const QoVec tos[] = {{1.005f, 0, 1}, {1, 0, 1.008f}, {1, 5, 1}, {1, -2, 1}};
    for (const QoVec& to : tos) {
        // A mark that would be overwritten if the function stored anything before refusing.
        QoVec v = {7, 7, 7};
        EXPECT_FALSE(Lob_ComputeVelocity(&from, &to, &v)) << to.x << " " << to.y << " " << to.z;
        EXPECT_EQ(v.x, 7.0f);  // untouched
    }
    QoVec v;
    // A missing point or a missing result is refused as well.
    EXPECT_FALSE(Lob_ComputeVelocity(nullptr, &from, &v));
    EXPECT_FALSE(Lob_ComputeVelocity(&from, &tos[0], nullptr));
}

// ---- Char_FindNearestItem and Char_PullItem ------------------------------------------

enum : int16_t { kTurnAnim = 820 };

// Knows no name, so an anim these tests need is added by its number, as kTurnAnim is.
int32_t IdOfName(const char*) { return -1; }

// Puts one character among three items whose distances from its centre are 2, 1 and about 4.6,
// with the nearest one behind it. A wrong rule about facing or distance therefore picks a
// different item.
class GrabArcTest : public CharAnimFixture {
protected:
    GrabArcTest() : CharAnimFixture("reach tests", IdOfName) {}

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(CharAnimFixture::SetUp());
        FlyingPartsResetForTests();
        ItemFlightPartsResetForTests();
        ch.charFlags = kCharFlagInUse | kCharFlagActive;
        ch.model = &model;
        ch.type = &types[0];
        types[0].gameData = &data;
        // Every byte is 255, which names no locator, so a test has to set the entry of the kind it
        // pulls.
        std::memset(data.locatorTable, 255, sizeof data.locatorTable);
        // At the origin facing +z, 2 tall, centre at 1.
        ch.heading = 0;
        ch.centre = {0, 1, 0};
        ch.boxMin = {-0.5f, 0, -0.5f};
        ch.boxMax = {0.5f, 2, 0.5f};
        ch.collisionRadius = 0.5f;
        type.flightValue = 0.7f;
        // The three share one type and one object, so a change to either in a test reaches all of
        // them.
        for (UsableItem& item : items) {
            item.stateFlags = kUsableVisible | kUsableActive;
            item.usableFlags = kUsableUsable;
            item.radius = 0.25f;
            item.type = &type;
            item.object = &object;
        }
        items[0].point = {0, 1, 2};     // in front
        items[1].point = {0, 1, -1};    // behind, nearer
        items[2].point = {3, 1, 3.5f};  // in front, far
        // The search reads this global, which points into the fixture, so it must not be used once
        // the fixture is gone.
        Usables_Level = {items, 3};
    }
    void TearDown() override {
        FlyingPartsResetForTests();
        ItemFlightPartsResetForTests();
        GizUsablesResetForTests();
        GrabArcResetForTests();
        GripSeamsResetForTests();
        CharAnimFixture::TearDown();
    }
    // The last argument is null, so the search goes through Usables_Level. The masks and the heavy
    // switch are 0, which turns those filters off, and a reach or gap of 0 likewise sets no limit.
    UsableItem* Find(int32_t kind, float radius = 10.0f, float reach = 0.0f, float gap = 0.0f) {
        return Char_FindNearestItem(&ch, radius, reach, gap, kind, 0, 0, 0, 0, 0, nullptr);
    }

    CharTypeData data = {};
    GameObject ch = {};
    UsableType type = {};
    UsableObject object = {};
    UsableItem items[3] = {};
};

// The nearest kind takes an item behind without asking for a turn. Kinds 0 and kReachLevel pass
// over it. kReachTurn takes it and asks for a turn, which needs both Reach_TurnAnim and that anim
// on the model.
TEST_F(GrabArcTest, EachKindTakesItemsBehindByItsOwnRule) {
    EXPECT_EQ(Find(kReachNearest), &items[1]);
    EXPECT_EQ(Reach_NeedsTurn, 0);
    EXPECT_FLOAT_EQ(Reach_ChosenDistSqr, 1.0f);
    EXPECT_EQ(Find(kReachLevel), &items[0]);
    EXPECT_EQ(Find(0), &items[0]);
    EXPECT_EQ(Find(kReachTurn), &items[0]);  // the model has no turn anim
    Reach_TurnAnim = kTurnAnim;
    EXPECT_EQ(Find(kReachTurn), &items[0]);  // still not
    AddEntry(kTurnAnim, 9);
    fixture->def.BuildAnimTable();
    EXPECT_EQ(Find(kReachTurn), &items[1]);
    EXPECT_EQ(Reach_NeedsTurn, 1);
    EXPECT_EQ(Find(kReachLevel), &items[0]);  // the turn is kind 4's alone
    EXPECT_EQ(Reach_NeedsTurn, 0);
    // The squared distance to items[0], 2 x 2.
    EXPECT_FLOAT_EQ(Reach_ChosenDistSqr, 4.0f);

    // Turned half round, the character faces the other item.
    ch.heading = 0x8000;
    // Headings are 16 bits to a full turn, so 0x8000 faces -z and items[1] is now in front.
    EXPECT_EQ(Find(kReachLevel), &items[1]);
    // Nothing inside the radius.
    EXPECT_EQ(Find(kReachLevel, 0.9f), nullptr);
    // The item is 1 away: outside a radius of 0.9, inside one of 1.01.
    EXPECT_EQ(Find(kReachNearest, 1.01f), &items[1]);
}

// 0x4000 is a quarter turn, to +x, and 0xC000 three quarters, to -x. In the first case the nearer
// item lies behind, so the answer must come from the heading, and a swapped sign would pick the
// wrong item.
TEST_F(GrabArcTest, TheFacingRuleFollowsTheHeadingAcross) {
    items[0].point = {2, 1, 0};   // on +x
    items[1].point = {-1, 1, 0};  // on -x, nearer
    Usables_Level = {items, 2};
    const struct {
        uint16_t heading;
        int32_t found;
    } cases[] = {{0x4000, 0}, {0xC000, 1}};  // facing +x, facing -x
    for (const auto& c : cases) {
        ch.heading = c.heading;
        EXPECT_EQ(Find(kReachLevel), &items[c.found]) << c.heading;
    }
}

// An item counts when its distance is less than reach + 0.75 and not less than gap + 0.75. At a
// distance of 2, reach 1.25 makes 2.0 and fails because that limit itself is outside, while gap
// 1.25 makes 2.0 and passes because there the limit is inside. A reach of 2 with a gap of 1 gives
// the band from 1.75 to 2.75.
TEST_F(GrabArcTest, TheDistanceBandsCountBothSizes) {
    // items[0] lies 2 away; the sizes add 0.5 + 0.25.
    struct Case {
        float reach, gap;
        bool found;
    } cases[] = {
        {1.3f, 0, true}, {1.25f, 0, false}, {0, 1.25f, true}, {0, 1.3f, false}, {2, 1, true},
    };
    ch.heading = 0;
    // Hidden, so items[0] is the one item in front that the bands can let through.
    items[2].stateFlags = 0;
    for (const Case& c : cases) {
        EXPECT_EQ(Find(0, 10.0f, c.reach, c.gap) == &items[0], c.found) << c.reach << " " << c.gap;
        // The nearest kind ignores the bands.
        EXPECT_NE(Find(kReachNearest, 10.0f, c.reach, c.gap), nullptr);
    }
}

// Each case starts from an item that would be found, may alter it, its type or the character, and
// states whether it is still found. The not-for-players flag counts for kReachLevel and not for
// kind 0, so the kind is part of the case.
TEST_F(GrabArcTest, ItemsThatMayNotBeReachedArePassedBy) {
    struct Case {
        const char* what;
        void (*change)(UsableItem& item, UsableType& type, GameObject& ch);
        int32_t kind;
        // typeMaskA is matched with the type's maskA and usableMaskA with its maskB. One shared
        // bit in either pair is enough, and with both masks 0 nothing is asked. A bit shared
        // between excludeA and maskA, or excludeB and maskB, refuses the item.
        uint32_t typeMaskA, usableMaskA, excludeA, excludeB;
        // When 1, heavy items are refused, whether the type says so by a bit of maskA or by its
        // flags.
        int32_t heavy;
        bool found;
    } cases[] = {
        {"plain", [](UsableItem&, UsableType&, GameObject&) {}, 0, 0, 0, 0, 0, 0, true},
        {"hidden", [](UsableItem& i, UsableType&, GameObject&) { i.stateFlags = kUsableActive; }, 0,
         0, 0, 0, 0, 0, false},
        {"inactive", [](UsableItem& i, UsableType&, GameObject&) { i.stateFlags = kUsableVisible; },
         0, 0, 0, 0, 0, 0, false},
        {"not usable", [](UsableItem& i, UsableType&, GameObject&) { i.usableFlags = 0; }, 0, 0, 0,
         0, 0, 0, false},
        {"blocked", [](UsableItem& i, UsableType&, GameObject&) { i.usableFlags |= 0x1; }, 0, 0, 0,
         0, 0, 0, false},
        {"blocked too", [](UsableItem& i, UsableType&, GameObject&) { i.usableFlags |= 0x8; }, 0, 0,
         0, 0, 0, 0, false},
        {"flying", [](UsableItem& i, UsableType&, GameObject&) { i.flightFlags = 0x1; }, 0, 0, 0, 0,
         0, 0, false},
        {"not for players, a player",
         [](UsableItem&, UsableType& t, GameObject& c) {
             t.flags = kUsableTypeNotForPlayers;
             c.charFlags |= kCharFlagPlayerControlled;
         },
         kReachLevel, 0, 0, 0, 0, 0, false},
        {"not for players, no player",
         [](UsableItem&, UsableType& t, GameObject&) { t.flags = kUsableTypeNotForPlayers; },
         kReachLevel, 0, 0, 0, 0, 0, true},
        {"not for players, another kind",
         [](UsableItem&, UsableType& t, GameObject& c) {
             t.flags = kUsableTypeNotForPlayers;
             c.charFlags |= kCharFlagPlayerControlled;
         },
         0, 0, 0, 0, 0, 0, true},
        {"never reached",
         [](UsableItem&, UsableType& t, GameObject&) { t.flags = kUsableTypeNeverReached; },
         kReachLevel, 0, 0, 0, 0, 0, false},
        {"heavy by mask", [](UsableItem&, UsableType& t, GameObject&) { t.maskA = 0x04000000; }, 0,
         0, 0, 0, 0, 1, false},
        {"heavy by flag", [](UsableItem&, UsableType& t, GameObject&) { t.flags = 1; }, 0, 0, 0, 0,
         0, 1, false},
        {"heavy allowed", [](UsableItem&, UsableType& t, GameObject&) { t.flags = 1; }, 0, 0, 0, 0,
         0, 0, true},
        {"type mask shared", [](UsableItem&, UsableType& t, GameObject&) { t.maskA = 0x12; }, 0,
         0x2, 0x100, 0, 0, 0, true},
        {"usable mask shared", [](UsableItem&, UsableType& t, GameObject&) { t.maskB = 0x100; }, 0,
         0x2, 0x100, 0, 0, 0, true},
        {"no mask shared",
         [](UsableItem&, UsableType& t, GameObject&) {
             // Both wanted bits are present, but each in the other mask, so a search that mixed up
             // the two would find the item.
             t.maskA = 0x100;
             t.maskB = 0x2;
         },
         0, 0x2, 0x100, 0, 0, 0, false},
        {"excluded by type bits", [](UsableItem&, UsableType& t, GameObject&) { t.maskA = 0x12; },
         0, 0, 0, 0x10, 0, 0, false},
        {"excluded by usable bits", [](UsableItem&, UsableType& t, GameObject&) { t.maskB = 0x4; },
         0, 0, 0, 0, 0x4, 0, false},
        {"bottom above the box", [](UsableItem& i, UsableType&, GameObject&) { i.point.y = 2.3f; },
         kReachNearest, 0, 0, 0, 0, 0, false},
        {"top below the box, kind 5",
         [](UsableItem& i, UsableType&, GameObject&) { i.point.y = -0.3f; }, kReachLevel, 0, 0, 0,
         0, 0, false},
        {"top below the box, kind 0",
         [](UsableItem& i, UsableType&, GameObject&) { i.point.y = -0.3f; }, 0, 0, 0, 0, 0, 0,
         true},
    };
    // The height cases follow from the item's radius of 0.25 and a box from 0 to 2. At 2.3 the
    // item's lowest point is 2.05, above the box. At -0.3 its highest is -0.05, below the box,
    // which kind 0 accepts.
    for (const Case& c : cases) {
        // The item and its type are fresh copies in each case. The character is shared, so its
        // flags are saved and put back after the search.
        UsableItem item = items[0];
        UsableType t = {};
        item.type = &t;
        const uint32_t flags = ch.charFlags;
        c.change(item, t, ch);
        // The item is handed in directly, and the check is for that very pointer, not for just any
        // result.
        UsableItem* found =
            Char_FindNearestItem(&ch, 10.0f, 0, 0, c.kind, c.typeMaskA, c.usableMaskA, c.excludeA,
                                 c.excludeB, c.heavy, &item);
        EXPECT_EQ(found == &item, c.found) << c.what;
        ch.charFlags = flags;
    }
}

// The item is 1 across and 0.8 above the centre. Kind 5 leaves the height out and reports 1, while
// kind 0 counts it and reports 1 + 0.64 = 1.64.
TEST_F(GrabArcTest, Kind5MeasuresAcross) {
    UsableItem item = items[0];
    item.point = {0, 1.8f, 1};
    ASSERT_EQ(Char_FindNearestItem(&ch, 10.0f, 0, 0, kReachLevel, 0, 0, 0, 0, 0, &item), &item);
    EXPECT_FLOAT_EQ(Reach_ChosenDistSqr, 1.0f);
    ASSERT_EQ(Char_FindNearestItem(&ch, 10.0f, 0, 0, 0, 0, 0, 0, 0, 0, &item), &item);
    EXPECT_FLOAT_EQ(Reach_ChosenDistSqr, 1.0f + 0.8f * 0.8f);
    EXPECT_EQ(Char_FindNearestItem(nullptr, 10.0f, 0, 0, 0, 0, 0, 0, 0, 0, &item), nullptr);
}

// Follows one item through a pull that starts a flight, a pull while it is flying, and pulls that
// fail and must leave it fit for another. The steps build on each other, since the flags, the
// flight and the counts in Usable_Record carry over.
TEST_F(GrabArcTest, APulledItemFliesToTheLocatorOfItsKind) {
    UsableItem& item = items[2];
    item.point = {0, 0, 3};
    // Set as if an earlier flight had ended; the pull must replace this flag, not add to it.
    item.flightFlags = kUsableFlightLanded;
    // The kind indexes the character's locatorTable, so entry 1 decides where the item flies.
    type.usableKind = 1;
    GizItemType carriedType = {};
    GizItem carried;
    carried.type = &carriedType;
    carried.radius = 0.2f;
    carried.flagsB = kGizItemAvailable;
    item.item = &carried;
    object.visible = 1;
    // A value to recognise: the flying part must start from the object's matrix.
    object.matrix.m[3][0] = 9.0f;

    // Locator 2 is the model's: the item flies to it, as a flying part.
    data.locatorTable[1] = 2;
    // Locator 2 sits 1.5 above the origin. From (0, 0, 3) that is 3 across, so 2 s, which gives -3
    // / 2 = -1.5 along z and 1.5 / 2 + 5 = 5.75 upwards.
    ch.locators[2].m[3][0] = 0.0f;
    ch.locators[2].m[3][1] = 1.5f;
    ch.locators[2].m[3][2] = 0.0f;
    EXPECT_EQ(Char_PullItem(&ch, &item), 1);
    FlyingPart* part = ItemFlight_PartOf(&carried);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(item.flight, part);
    EXPECT_NEAR(part->velocity.x, 0.0f, 1e-5f);
    EXPECT_NEAR(part->velocity.y, 5.0f + 1.5f / 2.0f, 1e-5f);
    EXPECT_NEAR(part->velocity.z, -1.5f, 1e-5f);
    EXPECT_EQ(part->matrix.m[3][0], 9.0f);
    EXPECT_FLOAT_EQ(part->gravity, -kLobGravity);  // the pull the lob assumes
    EXPECT_FLOAT_EQ(ItemFlight_LifeLeft(part), 0.7f);
    EXPECT_EQ(item.flightFlags, uint32_t(kUsableInFlight));
    EXPECT_EQ(item.flightValues[0], 0.5f);
    EXPECT_EQ(item.flightValues[1], 0.7f);
    EXPECT_EQ(object.visible, 0);
    EXPECT_EQ(Usable_Record.attaches, 1);
    EXPECT_EQ(Usable_Record.usedType, &type);

    // Already flying: the flight is seated at her hand (her place, without
    // a throw locator) and she takes the item.
    Char_ResetCarry(&ch);
    data.singleLocators[kCharLocThrow] = -1;
    ch.pos = {0.5f, 0.0f, 0.25f};
    EXPECT_EQ(Char_PullItem(&ch, &item), 1);
    EXPECT_FLOAT_EQ(part->matrix.m[3][0], 0.5f);
    EXPECT_TRUE(ItemFlight_Of(part)->itemFlags & kItemFlightAtHand);
    ASSERT_NE(Char_FirstCarried(&ch), nullptr);
    EXPECT_EQ(Char_FirstCarried(&ch)->item, &carried);
    Char_ResetCarry(&ch);
    // carried is local to this test, so its flight is detached and not left to outlive it.
    ItemFlight_Detach(part);

    // A locator the model lacks: to the centre; a character that holds the
    // kind is not attached again; no carryable item behind it, so no flight:
    // 0, and the item lies shown and not flying, so the next pull starts a
    // flight afresh.
    item.flightFlags = kUsableFlightLanded;
    item.flight = nullptr;
    // Without a GizItem no flight can start, which is the failure the next two pulls go through.
    item.item = nullptr;
    object.visible = 1;
    data.locatorTable[1] = 5;
    Usable_Record.holdsKindAnswer = 1;
    EXPECT_EQ(Char_PullItem(&ch, &item), 0);
    EXPECT_EQ(Usable_Record.attaches, 1);
    EXPECT_EQ(Usable_Record.typeUses, 1);
    EXPECT_EQ(item.flightFlags, uint32_t(kUsableFlightLanded));
    EXPECT_EQ(object.visible, 1);
    // This pull attached nothing, so it has nothing to release.
    EXPECT_EQ(Usable_Record.releases, 0);
    // Attached for the flight that did not start: put down again.
    Usable_Record.holdsKindAnswer = 0;
    EXPECT_EQ(Char_PullItem(&ch, &item), 0);
    EXPECT_EQ(Usable_Record.attaches, 2);
    EXPECT_EQ(Usable_Record.releases, 1);
    EXPECT_EQ(Usable_Record.released, &item);
    EXPECT_EQ(item.flightFlags, uint32_t(kUsableFlightLanded));
    EXPECT_EQ(object.visible, 1);
    EXPECT_EQ(item.flight, nullptr);
    // With the item back, the pull flies it again, to her centre.
    item.item = &carried;
    EXPECT_EQ(Char_PullItem(&ch, &item), 1);
    ASSERT_NE(item.flight, nullptr);
    // The centre is at height 1, so the upward speed is 1 / 2 + 5 = 5.5.
    EXPECT_NEAR(item.flight->velocity.y, 5.0f + 1.0f / 2.0f, 1e-5f);
    ItemFlight_Detach(item.flight);
}

// A refused pull must leave no trace: the flags and the flight pointer stay clear and no part is
// live at the end.
TEST_F(GrabArcTest, NothingIsPulledWithoutAnArc) {
    UsableItem& item = items[0];
    // 4 up but 0 across, so the lob gives no velocity.
    item.point = {0, 5, 0};  // straight above the centre
    EXPECT_EQ(Char_PullItem(&ch, &item), 0);
    EXPECT_EQ(item.flightFlags, 0u);
    EXPECT_EQ(item.flight, nullptr);
    item.object = nullptr;
    // 3 across, so an arc would be possible again, but the item now has no object.
    item.point = {0, 0, 3};
    EXPECT_EQ(Char_PullItem(&ch, &item), 0);
    EXPECT_EQ(Char_PullItem(&ch, nullptr), 0);
    EXPECT_EQ(Parts_CountLive(), 0);
}

}  // namespace grabarc_test
