// Attack target selection: the best opponent in range with its side, state,
// protection, facing and reach rules, the nearest character ahead, and the
// choice an attack writes into the action block.
#include "game/characters/tests/charfight_fixture.h"
#include "game/gizmokinds/BlowUp.h"
#include "game/gizmos/gizmomanager.h"
#include "game/gizmos/tests/blowup_world.h"
#include "game/levels/leveldata.h"

#include <gtest/gtest.h>

namespace charfight_test {
namespace {

// Both helpers work on slot 0, so a test places its candidates in higher slots and must place slot
// 0 itself before it calls Find.
class CharAttackTargetTest : public CharFightFixture {
protected:
    // An AI attacker at the origin facing +z (baddie side) and the
    // candidates it may aim at placed by each test.
    GameObject& Attacker() {
        GameObject& a = Place(0, 0.0f, 0.0f);
        a.modeFlags = kModeFlagBaddie;
        return a;
    }
    // Passes 0 for the search flags, so the forced range test cannot be asked for through this
    // helper; a test that needs it calls Char_FindAttackTarget directly.
    GameObject* Find(float range = 10.0f, float reach = 0.0f, int32_t type = kAttackSearchPlain,
                     int32_t kind = 0) {
        return Char_FindAttackTarget(&F(0), range, reach, type, kind, 0);
    }
};

TEST_F(CharAttackTargetTest, EqualDistancesKeepTheArrayOrderAndANearerOneWins) {
    Attacker();
    Place(1, 1.0f, 2.0f);
    Place(2, -1.0f, 2.0f);
    // Both candidates give 1 + 4 = 5, a squared distance, so the lower slot wins the tie and a
    // later one has to be strictly nearer to replace it. Moving slot 2 to z 1.5 gives 1 + 2.25 =
    // 3.25, and it takes over.
    EXPECT_EQ(Find(), &F(1));
    EXPECT_FLOAT_EQ(lastTargetDistance, 5.0f);
    F(2).pos.z = 1.5f;
    EXPECT_EQ(Find(), &F(2));
}

TEST_F(CharAttackTargetTest, AnAIAttackerWithAnAITargetConsidersOnlyIt) {
    GameObject& a = Attacker();
    Place(1, 0.0f, 1.0f);  // nearer
    GameObject& target = Place(2, 0.0f, 30.0f);
    // The link goes to the opponent's embedded ai member, while the search hands back the
    // GameObject that owns it.
    a.ai.opponent = &target.ai;
    // The AI measured its own opponent: no range test without the force flag.
    EXPECT_EQ(Find(), &target);
    // With the force flag, 30 exceeds the range of 10. The result is null and not the character at
    // distance 1, because an AI target that is set shuts out the others even when it is refused
    // itself.
    EXPECT_EQ(Char_FindAttackTarget(&a, 10.0f, 0.0f, 0, 0, kAttackSearchForceRange), nullptr);
    a.ai.opponent = nullptr;
    EXPECT_EQ(Find(), &F(1));
}

TEST_F(CharAttackTargetTest, APlayerPunchesAnEnemyBehindOnlyWithTheBackwardPunch) {
    Give({kPunchBehind});
    const struct {
        const char* what;
        bool anim;
        uint32_t fightWord;
        bool found;
    } cases[] = {
        {"no backward punch", false, 0, false},
        {"model has punch_behind", true, 0, true},
        {"fight flag", false, 0x20000000, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject& a = PlacePlayer(0, 0, 0.0f, 0.0f);
        // The animation and the fight flag are switched separately, since either one alone has to
        // open the search behind.
        a.model = c.anim ? &model : nullptr;
        a.fightWord = c.fightWord;
        pad.stickMag = 1.0f;
        pad.stickAngle = 0;  // pushed toward +z, away from the enemy
        GameObject& enemy = Place(1, 0.0f, -2.0f);
        enemy.modeFlags = kModeFlagBaddie;
        EXPECT_EQ(Find(10.0f, 0.0f, kAttackSearchPunch, kAttackTargetsNonPlayers),
                  c.found ? &enemy : nullptr);
        // The search reports a choice behind through this global as well as through its result, so
        // it is read before the plain search below runs.
        EXPECT_EQ(lastTargetBehind, c.found ? 1 : 0);
        // A plain search never takes a candidate behind.
        EXPECT_EQ(Find(), nullptr);
    }
}

TEST_F(CharAttackTargetTest, TheReachTestAddsBothRadiiOnlyWhenReachIsPositive) {
    // With reach 0 the range of 10 is the limit, so 9 is accepted. With reach 0.5 the limit falls
    // between 1.49 and 1.51, which means the two radii together add about 1.0.
    const struct {
        float reach;
        float distance;
        bool found;
    } cases[] = {
        {0.0f, 9.0f, true},
        {0.5f, 1.49f, true},
        {0.5f, 1.51f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.reach << " at " << c.distance);
        Attacker();
        Place(1, 0.0f, c.distance);
        EXPECT_EQ(Find(10.0f, c.reach) != nullptr, c.found);
    }
}

TEST_F(CharAttackTargetTest, SidesStatesAndProtectionDecideWhoIsATarget) {
    enum Search { kPlain, kStrike };
    // The attacker carries the baddie flag, so a candidate with modeFlags 0 is on the other side.
    // State -1 means no context. The two stunned rows differ in the search type alone: the plain
    // search accepts the candidate and the strike search refuses it.
    const struct {
        const char* what;
        uint32_t modeFlags;
        int32_t state;
        Search search;
        // Runs after the flags and the state are set, and may be null. The lambdas capture
        // nothing, which is what lets them convert to a plain function pointer.
        void (*adjust)(GameObject&);
        bool found;
    } cases[] = {
        {"same side", kModeFlagBaddie, -1, kPlain, nullptr, false},
        {"other side", 0, -1, kPlain, nullptr, true},
        {"same side, fights everyone", kModeFlagBaddie | kModeFlagHittable, -1, kPlain, nullptr,
         true},
        {"never a target", 0, -1, kPlain, [](GameObject& p) { p.fightWord = 0x8000; }, false},
        {"inactive", 0, -1, kPlain, [](GameObject& p) { p.inactive = 1; }, false},
        {"above the attacker", 0, -1, kPlain, [](GameObject& p) { p.boxMin.y = 1.5f; }, false},
        {"eaten", 0, CharContextId_Eaten, kPlain, nullptr, false},
        {"dying (an untouchable row)", 0, CharContextId_DieGround, kPlain, nullptr, false},
        {"stunned, plain search", 0, CharContextId_Stunned, kPlain, nullptr, true},
        {"stunned, AI attacker", 0, CharContextId_Stunned, kStrike, nullptr, false},
        {"flickering", 0, -1, kStrike, [](GameObject& p) { p.flickerTime = 0.5f; }, false},
        {"protected", 0, -1, kStrike, [](GameObject& p) { p.protectTime = 1.0f; }, false},
        {"immune by mask", 0, -1, kStrike, [](GameObject& p) { p.statusFlags = 0x10000000; },
         false},
        {"immune, but the mask lets it land", 0, -1, kStrike,
         [](GameObject& p) {
             // Bit 0x8000 of hitMask overrides the immunity bit 0x10000000. The next row adds bit
             // 0x2 to statusFlags, and the same hitMask no longer helps.
             p.statusFlags = 0x10000000;
             p.hitMask = 0x8000;
         },
         true},
        {"immune by the small mask", 0, -1, kStrike,
         [](GameObject& p) {
             p.statusFlags = 0x10000002;
             p.hitMask = 0x8000;
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Attacker();
        // The rows rely on getting a fresh character here: the plain search for a stunned one
        // would find nothing if the inactive flag of an earlier row survived.
        GameObject& p = Place(1, 0.0f, 2.0f);
        p.modeFlags = c.modeFlags;
        p.ctx.contextId = int16_t(c.state);
        if (c.adjust)
            c.adjust(p);
        EXPECT_EQ(Find(10.0f, 0.0f, c.search == kStrike ? kAttackSearchStrike : 0) != nullptr,
                  c.found);
    }
}

TEST_F(CharAttackTargetTest, NoFightingZoneLeavesOnlyDestructiblesAndTheCharacterAhead) {
    BlowUpTestWorld blowUps;

    GameObject& player = PlacePlayer(0, 0, 0.0f, 0.0f);
    player.modeFlags = 0;
    GameObject& enemy = Place(1, 0.0f, 2.0f);
    enemy.modeFlags = kModeFlagBaddie;
    GameObject& bystander = Place(2, 1.0f, 3.0f);  // 18 degrees off the facing
    // The AI link and its stored distance are filled in by hand. The first selection takes the
    // enemy because 2 lies within the range of 5.
    player.ai.opponent = &enemy.ai;
    player.ai.opponentDistance = 2.0f;

    EXPECT_EQ(Char_SelectAttackTarget(&player, 5.0f, 0, 0), kAttackChoseCharacter);
    EXPECT_EQ(player.ctx.ctxTarget, &enemy);

    // A shiny object ahead of the player (the player's search takes shiny,
    // sonar and fire objects that cannot be punched), and a punchable one
    // ahead of the AI below.
    BlowUp* shiny = blowUps.Add({0.0f, 0.0f, 1.5f}, kBlowUpShiny);
    BlowUp* punchable = blowUps.Add({0.0f, 0.0f, -4.0f}, kBlowUpPunch);
    ASSERT_TRUE(shiny && punchable);
    FightZone_NoFighting = 1;
    // The enemy is still 2 ahead and in range, so the null result comes from the zone flag alone.
    EXPECT_EQ(Char_FindAttackTarget(&player, 5.0f, 0.0f, 0, 0, 0), nullptr);
    EXPECT_EQ(Char_SelectAttackTarget(&player, 5.0f, 0, 0), kAttackChoseGizmo);
    EXPECT_EQ(player.actionGizmo, shiny);
    EXPECT_EQ(player.ctx.ctxTarget, nullptr);
    // For a destructible this is the plain distance, 1.5 and not its square 2.25, while the
    // character ahead further down reports a squared one. Code that reads the value has to know
    // which kind of choice was made.
    EXPECT_FLOAT_EQ(lastTargetDistance, 1.5f);

    // A blown object stops being a target, so the selection falls through to the character ahead.
    shiny->state |= kBlowUpStateBlown;
    EXPECT_EQ(Char_SelectAttackTarget(&player, 5.0f, 0, 0), kAttackChoseInFront);
    // The enemy is nearer, at squared distance 4, yet it is passed over in this zone. The
    // bystander is taken at 1 + 9 = 10, and the gizmo left from the previous choice is cleared.
    EXPECT_EQ(player.ctx.ctxTarget, &bystander);
    EXPECT_EQ(player.actionGizmo, nullptr);
    EXPECT_FLOAT_EQ(lastTargetDistance, 10.0f);

    // An AI character searches destructibles only with its frame flag, the
    // masks swapped: the punchable object.
    shiny->state = 0;
    // From z -5 the object at -4 is 1 away, and the one at 1.5 is 6.5 away, past the range of 5.
    GameObject& ai = Place(3, 0.0f, -5.0f);
    EXPECT_EQ(Char_SelectAttackTarget(&ai, 5.0f, 0, 0), kAttackChoseNothing);
    ai.frameFlags = 0x1000;
    EXPECT_EQ(Char_SelectAttackTarget(&ai, 5.0f, 0, 0), kAttackChoseGizmo);
    EXPECT_EQ(ai.actionGizmo, punchable);
}

TEST_F(CharAttackTargetTest, AnAIOpponentCountsOnlyWithinRange) {
    GameObject& a = Attacker();
    GameObject& enemy = Place(1, 0.0f, 3.0f);
    a.ai.opponent = &enemy.ai;
    // The selection compares this stored distance with the range: 3 passes a range of 4 and fails
    // a range of 2. The failed call also clears the target that the successful one had set.
    a.ai.opponentDistance = 3.0f;
    EXPECT_EQ(Char_SelectAttackTarget(&a, 4.0f, 0, 0), kAttackChoseCharacter);
    EXPECT_EQ(a.ctx.ctxTarget, &enemy);
    EXPECT_FLOAT_EQ(lastTargetDistance, 3.0f);
    EXPECT_EQ(Char_SelectAttackTarget(&a, 2.0f, 0, 0), kAttackChoseNothing);
    EXPECT_EQ(a.ctx.ctxTarget, nullptr);
}

TEST_F(CharAttackTargetTest, WithNothingFoundAPlayerTurnsToTheStickUnlessItsFacingIsHeld) {
    const struct {
        const char* what;
        uint32_t followFlags;
        uint32_t modeFlags;
        bool turns;
    } cases[] = {
        {"stick valid", kCharFollowStickValid, 0, true},
        {"stick not valid", 0, 0, false},
        {"facing held", kCharFollowStickValid, kModeFlagHeadingLocked, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject& p = PlacePlayer(0, 0, 0.0f, 0.0f);
        p.followFlags = c.followFlags;
        p.modeFlags = c.modeFlags;
        // Angles are 16-bit with 0x10000 to a full turn, so 0x3000 is 67.5 degrees. When the turn
        // is refused, targetHeading stays at 0.
        p.stickHeading = 0x3000;
        pad.stickMag = 1.0f;
        EXPECT_EQ(Char_SelectAttackTarget(&p, 5.0f, 1, 0), kAttackChoseNothing);
        EXPECT_EQ(p.targetHeading, c.turns ? 0x3000 : 0);
    }
}

TEST_F(CharAttackTargetTest, TheCharacterAheadLiesWithinTheHalfAngle) {
    // A half angle of 0x2000 is 45 degrees to either side of the facing, which separates 27 from
    // 63. A half angle of 0 switches the angle test off, so even a character straight behind is
    // found.
    const struct {
        float x, z;
        int32_t halfAngle;
        bool found;
    } cases[] = {
        {1.0f, 2.0f, 0x2000, true},   // about 27 degrees
        {2.0f, 1.0f, 0x2000, false},  // about 63 degrees
        {0.0f, -2.0f, 0, true},       // behind: no stick, no angle
        {0.0f, -2.0f, 0x2000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.z);
        GameObject& a = Place(0, 0.0f, 0.0f);
        Place(1, c.x, c.z);
        EXPECT_EQ(Char_FindNearestInFront(&a, 5.0f, c.halfAngle) != nullptr, c.found);
        // The distance is squared, so (1, 2) gives 5. A search that finds nobody leaves the large
        // value 1e8, which a reader must not take for a real distance.
        EXPECT_FLOAT_EQ(nearestInFrontDistance, c.found ? c.x * c.x + c.z * c.z : 1e8f);
    }
}

}  // namespace
}  // namespace charfight_test
