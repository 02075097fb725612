// Attack turns on a level built in code: queue members fighting party
// characters, the turns handed to the nearest, former holders keeping
// theirs, the waiting delays, the setters' clamps and the party-in-the-way
// test.
#include "game/ai/AttackTurns.h"

#include <gtest/gtest.h>

#include <memory>

#include "game/characters/GameObjects.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"

namespace {

constexpr int32_t kTurnChars = 32;

class AttackTurnsTest : public ::testing::Test {
protected:
    void SetUp() override {
        chars.reset(new GameObject[kTurnChars]());
        GameObjects = chars.get();
        NumGameObjects = kTurnChars;
        Players_ClearSlots();
        AttackTurns_Settings = AttackTurnSettings{};
        AttackTurns_LevelReset();
    }
    void TearDown() override {
        GameObjects = nullptr;
        NumGameObjects = 0;
        Players_ClearSlots();
        AttackTurns_Settings = AttackTurnSettings{};
        AttackTurns_LevelReset();
    }

    // A character in play at (x, 0, z), holding no turn.
    GameObject* At(int32_t i, float x, float z) {
        GameObject* c = &chars[size_t(i)];
        c->charFlags = kCharFlagInUse | kCharFlagActive;
        c->index = i;
        c->centre = {x, 0.0f, z};
        c->ai.character = c;
        c->attackTurn = kAttackTurnNone;
        return c;
    }
    GameObject* Party(int32_t i, int32_t slot, float x, float z) {
        GameObject* c = At(i, x, z);
        PlayerCharacters[slot] = c;
        return c;
    }
    // A queue member at distance d (along x) from the target.
    GameObject* Member(int32_t i, GameObject* target, float d) {
        GameObject* c = At(i, target->centre.x + d, target->centre.z);
        c->scheduleFlags = kCharScheduleAttackQueue;
        c->ai.opponent = &target->ai;
        return c;
    }

    std::unique_ptr<GameObject[]> chars;
};

TEST_F(AttackTurnsTest, SettersClamp) {
    const struct {
        int32_t n;
        float secs;
        int32_t max, group;
        float stored;
    } cases[] = {
        {7, 1.5f, 4, 7, 1.5f},
        {-2, -1.0f, 0, 0, 0.0f},
        {3, 0.0f, 3, 3, 0.0f},
        {0, 0.25f, 0, 0, 0.25f},
    };
    for (const auto& c : cases) {
        AIGame_SetMaxAttackers(c.n);
        AIGame_SetAttackGroupSize(c.n);
        AIGame_SetAttackDelayStep(c.secs);
        AIGame_SetAttackDelayBase(c.secs);
        EXPECT_EQ(AttackTurns_Settings.maxAttackers, c.max) << c.n;
        EXPECT_EQ(AttackTurns_Settings.groupSize, c.group) << c.n;
        EXPECT_EQ(AttackTurns_Settings.delayStep, c.stored) << c.secs;
        EXPECT_EQ(AttackTurns_Settings.delayBase, c.stored) << c.secs;
    }
    AttackTurns_LevelReset();
    EXPECT_EQ(AttackTurns_Settings.maxAttackers, 1);
}

TEST_F(AttackTurnsTest, TheNearestMembersGetTheTurns) {
    GameObject* hero = Party(0, 3, 0.0f, 0.0f);
    // Listed far to near: the nearest must win whatever the array order.
    GameObject* a = Member(1, hero, 10.0f);
    GameObject* b = Member(2, hero, 9.0f);
    GameObject* c = Member(3, hero, 8.0f);
    GameObject* d = Member(4, hero, 7.5f);
    const struct {
        int32_t max;
        bool turns[4];  // a, b, c, d
    } cases[] = {
        {0, {false, false, false, false}},
        {1, {false, false, false, true}},
        {2, {false, false, true, true}},
        {4, {true, true, true, true}},
    };
    GameObject* members[] = {a, b, c, d};
    for (const auto& k : cases) {
        for (GameObject* m : members)
            m->attackTurn = kAttackTurnNone;  // no former holders
        AIGame_SetMaxAttackers(k.max);
        AIGame_AssignAttackTurns();
        for (int32_t i = 0; i < 4; ++i) {
            EXPECT_EQ(members[i]->attackTurn, k.turns[i] ? 3 : kAttackTurnNone) << k.max << i;
            EXPECT_EQ(AIGame_IsMyTurnToAttack(members[i], hero), k.turns[i] ? 1 : 0) << k.max;
        }
    }
    // The list is sorted and ends with its mark.
    const AttackTurnEntry* list = AttackTurns_Lists[3];
    EXPECT_EQ(list[0].attacker, d);
    EXPECT_FLOAT_EQ(list[0].distance, 7.5f * 7.5f);
    EXPECT_EQ(list[3].attacker, a);
    EXPECT_EQ(list[4].attacker, nullptr);
    EXPECT_EQ(list[4].distance, 1e9f);
}

TEST_F(AttackTurnsTest, AFormerHolderKeepsItsTurnAgainstASlightlyNearerNewcomer) {
    const struct {
        float newcomer;
        bool holderKeeps;
    } cases[] = {{9.0f, true}, {8.5f, false}, {10.5f, true}};
    for (const auto& c : cases) {
        SetUp();
        GameObject* hero = Party(0, 0, 0.0f, 0.0f);
        GameObject* holder = Member(2, hero, 10.0f);
        AIGame_AssignAttackTurns();
        ASSERT_EQ(holder->attackTurn, 0);
        // The newcomer comes first in the character array.
        GameObject* newcomer = Member(1, hero, c.newcomer);
        AIGame_AssignAttackTurns();
        EXPECT_EQ(holder->attackTurn, c.holderKeeps ? 0 : kAttackTurnNone) << c.newcomer;
        EXPECT_EQ(newcomer->attackTurn, c.holderKeeps ? kAttackTurnNone : 0) << c.newcomer;
        // One frame's favour only: 100 x 0.75 once.
        const AttackTurnEntry* list = AttackTurns_Lists[0];
        const AttackTurnEntry& held = list[0].attacker == holder ? list[0] : list[1];
        EXPECT_FLOAT_EQ(held.distance, 75.0f) << c.newcomer;
    }
}

TEST_F(AttackTurnsTest, OnlyQueueMembersAreListedAndAtMostSixteenPerTarget) {
    GameObject* hero = Party(0, 1, 0.0f, 0.0f);
    GameObject* outsider = At(1, 1.0f, 0.0f);  // no opponent
    outsider->scheduleFlags = kCharScheduleAttackQueue;
    GameObject* unqueued = Member(2, hero, 1.0f);
    unqueued->scheduleFlags = 0;
    GameObject* gone = Member(3, hero, 1.0f);
    gone->charFlags = kCharFlagInUse;  // not active
    GameObject* creature = At(4, 50.0f, 0.0f);
    GameObject* notParty = Member(5, creature, 1.0f);  // its opponent has no player slot
    for (int32_t i = 0; i < 18; ++i)
        Member(10 + i, hero, 2.0f + float(i));
    AIGame_SetMaxAttackers(4);
    AIGame_AssignAttackTurns();

    const AttackTurnEntry* list = AttackTurns_Lists[1];
    for (int32_t e = 0; e < kAttackTurnListed; ++e)
        EXPECT_EQ(list[e].attacker, &chars[size_t(10 + e)]) << e;
    EXPECT_EQ(list[kAttackTurnListed].attacker, nullptr);
    EXPECT_EQ(chars[26].attackTurn, kAttackTurnNone);  // not listed
    for (GameObject* c : {outsider, unqueued, gone, notParty})
        EXPECT_EQ(c->attackTurn, kAttackTurnNone);

    // Outside the queue, or against a target without a player slot, a
    // character may always attack; without a character never.
    EXPECT_EQ(AIGame_IsMyTurnToAttack(unqueued, hero), 1);
    EXPECT_EQ(AIGame_IsMyTurnToAttack(notParty, creature), 1);
    EXPECT_EQ(AIGame_IsMyTurnToAttack(&chars[10], hero), 1);
    EXPECT_EQ(AIGame_IsMyTurnToAttack(&chars[14], hero), 0);
    EXPECT_EQ(AIGame_IsMyTurnToAttack(nullptr, hero), 0);
}

TEST_F(AttackTurnsTest, DelayGrowsWithFullGroupsOfWaitersAhead) {
    GameObject* hero = Party(0, 2, 0.0f, 0.0f);
    GameObject* members[6];
    for (int32_t i = 0; i < 6; ++i)
        members[i] = Member(1 + i, hero, 1.0f + float(i));
    AIGame_SetAttackDelayBase(1.0f);
    AIGame_SetAttackDelayStep(0.5f);
    const struct {
        int32_t max, group, place;
        float delay;
    } cases[] = {
        {0, 2, 4, 2.0f},  // fifth behind four waiting: two full groups
        {0, 2, 3, 1.5f},  {0, 1, 2, 2.0f}, {0, 0, 2, 2.0f},  // a group size of 0 counts as 1
        {2, 2, 4, 1.5f},  // the two turn holders ahead do not wait
        {0, 32, 5, 1.0f},
    };
    for (const auto& c : cases) {
        AIGame_SetMaxAttackers(c.max);
        AIGame_SetAttackGroupSize(c.group);
        AIGame_AssignAttackTurns();
        EXPECT_FLOAT_EQ(AIGame_AttackDelay(members[c.place]), c.delay)
            << "max " << c.max << " group " << c.group << " place " << c.place;
    }
    // A character missing from the list waits the base; one whose opponent
    // is no party character 0.75 whatever the base.
    AIGame_SetAttackDelayBase(3.0f);
    GameObject* late = Member(20, hero, 0.5f);
    EXPECT_FLOAT_EQ(AIGame_AttackDelay(late), 3.0f);
    late->ai.opponent = &members[0]->ai;
    EXPECT_FLOAT_EQ(AIGame_AttackDelay(late), 0.75f);
    late->ai.opponent = nullptr;
    EXPECT_FLOAT_EQ(AIGame_AttackDelay(late), 0.75f);
}

TEST_F(AttackTurnsTest, PartyMemberOnTheLineToTheTargetIsInTheWay) {
    const struct {
        const char* what;
        float x, z;
        uint32_t attackerSide;
        bool inPlay;
        int32_t inWay;
    } cases[] = {
        {"just beside the line", 0.3f, 5.0f, 0, true, 1},
        {"beyond its radius + 0.125", 0.4f, 5.0f, 0, true, 0},
        {"behind the attacker", 0.0f, -2.0f, 0, true, 0},
        {"beyond the target", 0.0f, 12.0f, 0, true, 0},
        {"a baddy attacker", 0.0f, 5.0f, kModeFlagBaddie, true, 0},
        {"a neutral attacker", 0.0f, 5.0f, kModeFlagNeutral, true, 0},
        {"not in play", 0.0f, 5.0f, 0, false, 0},
    };
    for (const auto& c : cases) {
        SetUp();
        GameObject* attacker = Party(0, 0, 0.0f, 0.0f);
        attacker->modeFlags = c.attackerSide;
        GameObject* target = At(1, 0.0f, 10.0f);
        GameObject* mate = Party(2, 1, c.x, c.z);
        mate->collisionRadius = 0.2f;
        if (!c.inPlay)
            mate->charFlags = kCharFlagInUse;
        EXPECT_EQ(AIGame_IsPartyInWay(attacker, target), c.inWay) << c.what;
    }
    // The attacker and the target themselves are never in the way.
    SetUp();
    GameObject* attacker = Party(0, 0, 0.0f, 0.0f);
    GameObject* target = Party(1, 1, 0.0f, 10.0f);
    EXPECT_EQ(AIGame_IsPartyInWay(attacker, target), 0);
    EXPECT_EQ(AIGame_IsPartyInWay(attacker, attacker), 0);
}

}  // namespace
