// Picking characters: the nearest in range, the nearest by filters and the
// aim target in a cone, over a small array of hand-placed records.
#include "game/characters/CharPick.h"

#include "game/characters/CharContextIds.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharCreate.h"
#include "game/characters/CharTypes.h"
#include "game/characters/GameObjects.h"
#include "game/characters/gameobject.h"
#include "game/levels/GameConfig.h"
#include "game/progress/GameplayLookups.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int32_t kCharPickTestCount = 8;
// Context rows the tests give the contexts they use.
constexpr int32_t kCharPickTestTakenOver = 40;
constexpr int32_t kCharPickTestDeactivated = 41;
constexpr int32_t kCharPickTestStunned = 42;
constexpr int32_t kCharPickTestNoSearchRow = 43;

class CharPickTest : public ::testing::Test {
protected:
    void SetUp() override {
        records.reset(new GameObject[kCharPickTestCount]());
        GameObjects = records.get();
        NumGameObjects = kCharPickTestCount;
        for (int32_t i = 0; i < kCharPickTestCount; ++i) {
            GameObject& c = records[i];
            c.index = i;
            c.spawnSlot = uint8_t(i);
            c.ctx.contextId = -1;
            c.playerIndex = -1;
        }
        CharContextId_BeenTakenOver = kCharPickTestTakenOver;
        CharContextId_Deactivated = kCharPickTestDeactivated;
        CharContextId_Stunned = kCharPickTestStunned;
        CharContext_Row(kCharPickTestNoSearchRow)->ctxFlags |= kCtxFlagNoSearch;
    }
    void TearDown() override {
        GameObjectsResetForTests();
        CharContextIdsResetForTests();
        CharContextsResetForTests();
        CharPickResetForTests();
        GameplayLookupsResetForTests();
        GameRules.punchAlwaysStun = 0;
        Players_Count = 0;
    }

    // Record i in use, active and targetable, its centre (and feet) at p.
    GameObject* Place(int32_t i, QoVec p) {
        GameObject& c = records[i];
        c.charFlags |= kCharFlagInUse | kCharFlagActive;
        c.targetableBit = 1;
        c.targetableByte = 1;
        c.pos = c.centre = p;
        c.radius = 0.5f;
        return &c;
    }

    std::unique_ptr<GameObject[]> records;
};

TEST_F(CharPickTest, NothingInUseFindsNothing) {
    const QoVec origin = {0, 0, 0};
    EXPECT_EQ(Char_FindNearestInRange(&origin, 100.0f, nullptr), nullptr);
    EXPECT_EQ(Char_FindNearest(&origin, nullptr, 0, 0.0f, 0.0f, -1, -1, -1, nullptr, 0, nullptr),
              nullptr);
    GameObject* searcher = &records[0];
    EXPECT_EQ(Char_FindAimTarget(searcher, &origin, nullptr, 100.0f, 1e6f, 0, 0, 0, -1, 0.0f,
                                 nullptr, 1, 0x2000),
              nullptr);
}

TEST_F(CharPickTest, NearestInRangeSkipsTheUnpickableAndKeepsTheEarlierOfATie) {
    const QoVec origin = {0, 0, 0};
    // Each of the nearest ones is ruled out in its own way.
    Place(0, {0.5f, 9.0f, 0})->status |= kCharStatusNoTarget;
    Place(1, {0.6f, 0, 0})->targetableBit = 0;
    Place(2, {0.7f, 0, 0})->inactive = 1;
    Place(3, {0.8f, 0, 0})->ctx.contextId = kCharPickTestNoSearchRow;
    GameObject* skipped = Place(4, {0.9f, 0, 0});
    GameObject* first = Place(5, {0, 50.0f, 1.5f});  // height does not count
    Place(6, {1.5f, 0, 0});
    EXPECT_EQ(Char_FindNearestInRange(&origin, 2.0f, skipped), first);
    EXPECT_EQ(Char_FindNearestInRange(&origin, 1.5f, skipped), nullptr);  // strictly below
    EXPECT_EQ(Char_FindNearestInRange(&origin, 2.0f, nullptr), skipped);
}

TEST_F(CharPickTest, NearestByPlayerFilter) {
    Players_Count = 2;
    const QoVec origin = {0, 0, 0};
    GameObject* npc = Place(0, {1, 0, 0});
    GameObject* p1 = Place(1, {2, 0, 0});
    p1->charFlags |= kCharFlagPlayerControlled;
    p1->playerIndex = 0;
    GameObject* p2 = Place(2, {3, 0, 0});
    p2->charFlags |= kCharFlagPlayerControlled;
    p2->playerIndex = 1;
    struct Case {
        int32_t filter;
        GameObject* expected;
    } cases[] = {
        {-1, npc}, {0, p1}, {1, p2}, {kCharFindAnyPlayer, p1}, {kCharFindNoPlayer, npc},
        {5, npc},  // not a player number and not a filter: no filtering
    };
    for (const Case& c : cases)
        EXPECT_EQ(Char_FindNearest(&origin, nullptr, 0, 0.0f, 0.0f, -1, -1, c.filter, nullptr, 0,
                                   nullptr),
                  c.expected)
            << c.filter;
    // Filter 100 never gives a player character, even with no one else.
    npc->charFlags = 0;
    EXPECT_EQ(Char_FindNearest(&origin, nullptr, 0, 0.0f, 0.0f, -1, -1, kCharFindNoPlayer, nullptr,
                               0, nullptr),
              nullptr);
}

int32_t CharPickTest_rejectIndex1(GameObject* c) { return c->index != 1; }

TEST_F(CharPickTest, NearestFiltersAndDistances) {
    CharTypeInfo typeA = {};
    typeA.kindFlags = 0x30;
    CharTypeInfo typeB = {};
    typeB.kindFlags = 0x10;
    const QoVec origin = {0, 0, 0};
    GameObject* a = Place(0, {0, 3.0f, 1.0f});
    a->type = &typeA;
    a->typeIndex = 7;
    GameObject* b = Place(1, {0, 0, 1.5f});
    b->type = &typeB;
    b->typeIndex = 8;

    float dist = -1.0f;
    // All of the mask is needed.
    EXPECT_EQ(Char_FindNearest(&origin, nullptr, 0x30, 0.0f, 0.0f, -1, -1, -1, &dist, 0, nullptr),
              a);
    EXPECT_FLOAT_EQ(dist, 10.0f);
    // Horizontal only: b's 1.5 beats a's 1.0 only with height.
    EXPECT_EQ(Char_FindNearest(&origin, nullptr, 0, 0.0f, 0.0f, -1, -1, -1, &dist, 0, nullptr), b);
    EXPECT_EQ(Char_FindNearest(&origin, nullptr, 0, 0.0f, 0.0f, -1, -1, -1, &dist, 1, nullptr), a);
    EXPECT_FLOAT_EQ(dist, 1.0f);
    // The type id, the test function and the radius.
    EXPECT_EQ(Char_FindNearest(&origin, nullptr, 0, 0.0f, 0.0f, -1, 7, -1, nullptr, 0, nullptr), a);
    EXPECT_EQ(Char_FindNearest(&origin, nullptr, 0, 0.0f, 0.0f, -1, -1, -1, nullptr, 0,
                               CharPickTest_rejectIndex1),
              a);
    dist = -1.0f;
    EXPECT_EQ(Char_FindNearest(&origin, nullptr, 0, 1.0f, 0.0f, -1, -1, -1, &dist, 1, nullptr),
              nullptr);
    EXPECT_FLOAT_EQ(dist, -1.0f);  // untouched when nothing was found
    // With a character to skip the candidates must touch it within the gap:
    // b at 1.5 needs radii 0.5 + 0.5 plus a gap above 0.5.
    GameObject* self = Place(2, {0, 0, 0});
    EXPECT_EQ(Char_FindNearest(&origin, self, 0, 0.0f, 0.4f, -1, 8, -1, nullptr, 0, nullptr),
              nullptr);
    EXPECT_EQ(Char_FindNearest(&origin, self, 0, 0.0f, 0.6f, -1, 8, -1, nullptr, 0, nullptr), b);
}

// The aim search as a player uses it: from the origin along +z.
class CharAimTest : public CharPickTest {
protected:
    void SetUp() override {
        CharPickTest::SetUp();
        searcher = Place(0, {0, 0, 0});
        searcher->charFlags |= kCharFlagPlayerControlled;
        Char_HostilityMasks[0] = ~uint64_t(0);
    }
    GameObject* Aim(int32_t noSideTest = 0, GameObject* single = nullptr, int32_t boltType = -1,
                    int32_t useDir = 1) {
        const QoVec origin = {0, 0, 0};
        const QoVec forward = {0, 0, 1};
        return Char_FindAimTarget(searcher, &origin, &forward, 20.0f, 400.0f, 0, useDir, 0,
                                  boltType, 0.0f, single, noSideTest, 0x1000);
    }
    GameObject* searcher = nullptr;
};

TEST_F(CharAimTest, TheConeNarrowsWithDistance) {
    // Close in (d < 6.25) the caller's near angle holds, then 0x2000 (45
    // degrees) to 100, then 0x1555 (30 degrees).
    struct Case {
        QoVec at;
        bool passes;
    } cases[] = {
        {{0.3f, 0, 1.0f}, true},    // 17 degrees, inside the 22.5 degree near cone
        {{0.6f, 0, 1.0f}, false},   // 31 degrees
        {{3.0f, 0, 4.0f}, true},    // 37 degrees at 5: the mid cone
        {{4.0f, 0, 3.0f}, false},   // 53 degrees
        {{6.0f, 0, 11.0f}, true},   // 29 degrees at 12.5: the far cone
        {{7.0f, 0, 10.0f}, false},  // 35 degrees
        {{0, 0, -3.0f}, false},     // behind
    };
    for (const Case& c : cases) {
        GameObject* target = Place(1, c.at);
        EXPECT_EQ(Aim(), c.passes ? target : nullptr) << c.at.x << ", " << c.at.z;
    }
    // Without the direction only the elevation counts, against the mid cone.
    Place(1, {-3.0f, 1.0f, -3.0f});
    EXPECT_EQ(Aim(0, nullptr, -1, 0), &records[1]);
    Place(1, {-1.0f, 3.0f, -1.0f});
    EXPECT_EQ(Aim(0, nullptr, -1, 0), nullptr);
}

TEST_F(CharAimTest, TheCurrentTargetIsOnlyTheFallBack) {
    GameObject* current = Place(1, {0, 0, 2.0f});
    searcher->currentTarget = current;
    EXPECT_EQ(Aim(), current);
    GameObject* other = Place(2, {0, 0, 5.0f});  // farther, yet preferred
    EXPECT_EQ(Aim(), other);
    // With a single candidate given only that one is tested.
    EXPECT_EQ(Aim(0, current), current);
    Place(3, {0, 0, 3.0f});
    EXPECT_EQ(Aim(), &records[3]);
}

TEST_F(CharAimTest, TheBoxAndTheDistanceBoundsLimitTheSearch) {
    const QoVec origin = {0, 0, 0};
    const QoVec forward = {0, 0, 1};
    GameObject* target = Place(1, {0, 0, 3.0f});  // 9 away squared
    struct Case {
        float box, minSqr, maxSqr;
        bool found;
    } cases[] = {
        {3.0f, 0.0f, 400.0f, true},   {2.9f, 0.0f, 400.0f, false},  // the box
        {20.0f, 9.5f, 400.0f, false}, {20.0f, 8.5f, 400.0f, true},  // the minimum
        {20.0f, 0.0f, 9.0f, false},   {20.0f, 0.0f, 9.5f, true},    // the maximum
    };
    for (const Case& c : cases)
        EXPECT_EQ(Char_FindAimTarget(searcher, &origin, &forward, c.box, c.maxSqr, 0, 1, 0, -1,
                                     c.minSqr, nullptr, 0, 0x1000),
                  c.found ? target : nullptr)
            << c.box << " " << c.minSqr << " " << c.maxSqr;
}

TEST_F(CharAimTest, TargetingOffLooksAtNoOne) {
    Place(1, {0, 0, 2.0f});
    Char_TargetingOff = 1;
    Char_PunchSearch = 1;
    EXPECT_EQ(Aim(), nullptr);
    EXPECT_EQ(Char_PunchSearch, 0);  // still cleared on entry
}

TEST_F(CharAimTest, SidesHostilityPartnersAndContexts) {
    GameObject* target = Place(1, {0, 0, 2.0f});
    // Sharing a side bit: skipped unless the side test is off.
    searcher->modeFlags = 0x2;
    target->modeFlags = 0x3;
    EXPECT_EQ(Aim(), nullptr);
    EXPECT_EQ(Aim(1), target);
    target->modeFlags = 0x1;
    EXPECT_EQ(Aim(), target);
    // The searcher's slot must be hostile to the candidate's slot.
    Char_HostilityMasks[0] = ~(uint64_t(1) << 1);
    EXPECT_EQ(Aim(), nullptr);
    target->frameFlags |= kCharFrameAlwaysHostile;
    EXPECT_EQ(Aim(), target);
    Char_HostilityMasks[0] = ~uint64_t(0);
    // Pair partners, either way, in modes 1 and 2 only.
    target->partner = searcher;
    for (int32_t mode : {1, 2}) {
        target->pairMode = mode;
        EXPECT_EQ(Aim(), nullptr) << mode;
    }
    target->pairMode = 3;
    EXPECT_EQ(Aim(), target);
    target->partner = nullptr;
    // Hidden and taken-over characters are no targets.
    target->frameFlags |= kCharFrameHidden;
    EXPECT_EQ(Aim(), nullptr);
    target->frameFlags &= ~kCharFrameHidden;
    target->ctx.contextId = kCharPickTestTakenOver;
    EXPECT_EQ(Aim(), nullptr);
}

TEST_F(CharAimTest, PunchRulesHoldForOneSearch) {
    GameObject* target = Place(1, {0, 0, 2.0f});
    target->ctx.contextId = kCharPickTestDeactivated;
    target->ctx.ctxKind = 3;  // whip-tethered
    searcher->targetableBit = 0;
    Char_PunchSearch = 1;
    EXPECT_EQ(Aim(), nullptr);
    EXPECT_EQ(Char_PunchSearch, 0);
    EXPECT_EQ(Aim(), target);  // the next search is no punch
    Char_PunchSearch = 1;
    searcher->targetableBit = 1;
    EXPECT_EQ(Aim(), target);
    target->ctx.contextId = kCharPickTestStunned;
    GameRules.punchAlwaysStun = 1;
    Char_PunchSearch = 1;
    EXPECT_EQ(Aim(), nullptr);
}

TEST_F(CharAimTest, ABoltTypeGivesTheConeAndItsRules) {
    const BoltTypeRecord bolts[] = {
        // A wide near cone out to 4, then nothing passes (angle 0).
        {16.0f, 16.0f, 0x3000, 0, 0, kBoltTypeNeedsTargetable},
        // Flat aim: heights do not count.
        {6.25f, 100.0f, 0x1000, 0x1000, 0x1000, kBoltTypeFlatAim},
    };
    BoltType_Records = bolts;
    BoltType_RecordCount = 2;
    GameObject* target = Place(1, {2.0f, 0, 2.0f});  // 45 degrees at 2.8
    EXPECT_EQ(Aim(0, nullptr, 0), target);
    target->targetableBit = 0;
    EXPECT_EQ(Aim(0, nullptr, 0), nullptr);
    target->targetableBit = 1;
    Place(1, {0.5f, 0, 4.5f});  // 6 degrees, but at 20.5 outside both ranges
    EXPECT_EQ(Aim(0, nullptr, 0), nullptr);
    // Straight ahead but high above: only the flat-aiming bolt sees it.
    Place(1, {0, 6.0f, 2.0f});
    EXPECT_EQ(Aim(0, nullptr, 1), target);
    EXPECT_EQ(Aim(), nullptr);
}

}  // namespace
