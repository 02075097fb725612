// The sight sweep and its single test: who sees whom, targets that commit
// only after an unchanged sweep, the 0.5 hysteresis, stunned candidates,
// the per-frame budget, the disguise, alerts and the sight reset.
#include "game/characters/CharSight.h"

#include "davade/qocore/qoseams.h"
#include "dovidaz/ai/AISys.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharMotionSeams.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/characters/tests/tickkit.h"
#include "game/flow/gameflow.h"
#include "game/levels/ZoneVisibilitySeams.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Enemy and Hero build characters in numbered slots of the kit and give them equal senses, so the
// tests differ only in places, flags and who is listed. Several tests call SetUp again inside a
// loop; that resets the shared sight and zone state but not the kit's characters, which are
// rebuilt by calling the two builders again.
class SightSweepTest : public ::testing::Test {
protected:
    void SetUp() override {
        CharSightResetForTests();
        ZoneVisibilityResetForTests();
        // Alerts run down by this time on each sweep, so it must be more than 0 for them ever to
        // end.
        GameFrameTime = TickKit::kDt;
    }
    void TearDown() override {
        CharSightResetForTests();
        ZoneVisibilityResetForTests();
    }

    // A creature at (x, z) facing +z that sees 20 and can be seen from 20.
    GameObject* Enemy(int32_t index, float x, float z) {
        kit.Fresh(index);
        GameObject* c = kit.Creature(index, x, z);
        Senses(c);
        return c;
    }
    // A party character in `slot`, player-controlled, facing +z.
    GameObject* Hero(int32_t index, int32_t slot, float x, float z) {
        kit.Fresh(index);
        GameObject* c = kit.Party(index, slot, true);
        c->pos = c->centre = {x, 0.0f, z};
        c->modeFlags |= kCharKindPlayersSide;
        // Only the first two slots have a current player; characters in later slots are just party
        // members.
        if (slot < 2)
            CurrentPlayerChar[slot] = c;
        Senses(c);
        return c;
    }
    static void Senses(GameObject* c) {
        // Targets are stored as AI records, and this link leads from a record back to its
        // character.
        c->ai.character = c;
        c->ai.bodyRecord.viewDistance = 20.0f;
        c->sightRange = 20.0f;
        c->facingVector = {0.0f, 0.0f, 1.0f};
        // With -1 there is no team filter, so characters of any set may be targeted.
        c->teamFilter = -1;
        c->opponentCandidateDist = c->nearestCandidateDist = kSightNone;
    }
    // Everyone faces +z, so of two characters standing in line one has the other behind it. The
    // flag takes facing out of the question where a test is about something else.
    static void SeeAllRound(std::initializer_list<GameObject*> cs) {
        for (GameObject* c : cs)
            c->charFlags |= kCharFlagSeesAllAround;
    }

    TickKit kit;
    AISys ai;
};

// ---- Char_CanSee ----

TEST_F(SightSweepTest, CanSeeRules) {
    GameObject* w = Enemy(0, 0.0f, 0.0f);
    GameObject* o = Hero(1, 0, 0.0f, 5.0f);
    // A copy of the kit's data with its own flag word, so that only a watcher given this type
    // counts as a critter.
    CharTypeData critterData = kit.data;
    critterData.flagWords[2] = 1u << 10;  // "critter"
    CharTypeInfo critterType = kit.type;
    critterType.gameData = &critterData;
    // The offset and the distance are handed to the test function directly, so a case can put the
    // other character behind the watcher without moving it. The mask holds the low bits of those
    // already seen; the hero has index 1, so its bit is 1 << 1.
    struct Case {
        const char* what;
        bool disguised;
        void (*setUp)(GameObject* w, GameObject* o, CharTypeInfo* critter);
        float dx, dz, distance;
        uint32_t seenLo;
        int32_t sees;
    };
    // The watcher faces (0, 0, 1), so an offset of (5, 0) gives a dot product of 0 and still
    // counts as in front, while (0, -5) gives -5 and is behind.
    const Case cases[] = {
        {"in front", false, nullptr, 0, 5, 5, 0, 1},
        {"side on counts as in front", false, nullptr, 5, 0, 5, 0, 1},
        {"behind", false, nullptr, 0, -5, 5, 0, 0},
        {"behind, sees all round", false,
         [](GameObject* w, GameObject*, CharTypeInfo*) { w->charFlags |= kCharFlagSeesAllAround; },
         0, -5, 5, 0, 1},
        {"behind, heard making noise", false,
         [](GameObject* w, GameObject* o, CharTypeInfo*) {
             // Hearing reaches 6 and the noise is 5 away, so it is heard although it comes from
             // behind.
             w->ai.bodyRecord.hearDistance = 6.0f;
             o->frameFlags |= kCharFrameNoise;
         },
         0, -5, 5, 0, 1},
        {"behind, noisy but beyond hearing", false,
         [](GameObject* w, GameObject* o, CharTypeInfo*) {
             // Hearing that reaches exactly as far as the noise is not enough: 5 against 5 fails.
             w->ai.bodyRecord.hearDistance = 5.0f;
             o->frameFlags |= kCharFrameNoise;
         },
         0, -5, 5, 0, 0},
        {"behind, already seen by the side", false, nullptr, 0, -5, 5, 1u << 1, 1},
        {"zones hide it", false,
         [](GameObject* w, GameObject* o, CharTypeInfo*) {
             // The row belongs to the watcher and the bit to the one being looked at, here row 0
             // and bit 1.
             Zones_SightBlocked[w->index] = uint64_t{1} << o->index;
         },
         0, 5, 5, 0, 0},
        {"disguised", true, nullptr, 0, 5, 5, 0, 0},
        {"disguised, seen mask does not help", true, nullptr, 0, 5, 5, 1u << 1, 0},
        {"disguised, but the watcher is a critter", true,
         [](GameObject* w, GameObject*, CharTypeInfo* critter) { w->type = critter; }, 0, 5, 5, 0,
         1},
        {"disguised, but the party character cannot die", true,
         [](GameObject*, GameObject* o, CharTypeInfo*) { o->statusFlags |= kCharStatusCannotDie; },
         0, 5, 5, 0, 1},
        {"disguised, but both are AI-driven", true,
         [](GameObject*, GameObject* o, CharTypeInfo*) { o->modeFlags |= kCharKindAIDriven; }, 0, 5,
         5, 0, 1},
    };
    for (const Case& c : cases) {
        // The cases change flags, senses and types on both characters, so the two are copied first
        // and put back after each check.
        const GameObject savedW = *w, savedO = *o;
        // The blocked rows lie outside the two characters, so restoring the copies would not clear
        // them.
        ZoneVisibilityResetForTests();
        CharSight.disguised = c.disguised;
        if (c.setUp)
            c.setUp(w, o, &critterType);
        EXPECT_EQ(Char_CanSee(w, o, c.distance, c.seenLo, 0, c.dx, c.dz), c.sees) << c.what;
        *w = savedW;
        *o = savedO;
    }
}

// ---- The sweep ----

TEST_F(SightSweepTest, TargetsCommitOnlyAfterAnUnchangedSweep) {
    GameObject* e = Enemy(0, 0.0f, 0.0f);
    GameObject* s = Hero(1, 0, 0.0f, 4.0f);
    SeeAllRound({e, s});
    // The pairs to test are made of one list against the other: enemies here, players' side below.
    // The subjects are the characters whose targets are to be settled.
    GameObject* others[] = {e};
    GameObject* side[] = {s};
    GameObject* subjects[] = {e, s};
    // First sweep: the pair is tested, candidates change: nothing commits.
    Chars_SightPass(&ai, 2, subjects, 1, others, 1, side, 0, 0);
    EXPECT_NE(e->sees & CharSight_Bit(s), 0u);
    EXPECT_NE(s->sees & CharSight_Bit(e), 0u);
    // The choice is already made after one sweep but is held only as a candidate.
    EXPECT_EQ(s->opponentCandidate, e);
    EXPECT_EQ(e->opponentCandidate, s);
    EXPECT_EQ(Char_Opponent(e), nullptr);
    EXPECT_EQ(Char_Opponent(s), nullptr);
    // Second sweep: unchanged, so it commits.
    Chars_SightPass(&ai, 2, subjects, 1, others, 1, side, 0, 0);
    EXPECT_EQ(Char_Opponent(e), s);
    EXPECT_EQ(Char_Opponent(s), e);
    // The enemy is at z 0 and the hero at z 4, so the distance stored with the target is 4.
    EXPECT_FLOAT_EQ(e->ai.opponentDistance, 4.0f);
    EXPECT_EQ(Char_Nearest(e), s);
    // Committing empties the candidate, so the next sweep chooses from nothing again.
    EXPECT_EQ(e->opponentCandidate, nullptr);
    EXPECT_EQ(e->opponentCandidateDist, kSightNone);
    // Each was offered the other, so each targets one that targets it back;
    // both are seen; the sightings of player 1 are counted.
    EXPECT_NE(e->ai.aiFlags & kAISightTargetsBack, 0u);
    EXPECT_NE(s->ai.aiFlags & kAISightSeen, 0u);
    EXPECT_NE(e->seenConfirmed & CharSight_Bit(s), 0u);
    EXPECT_EQ(CharSight.sightings[0], 1);
    EXPECT_EQ(CharSight.sightings[2], 1);
}

TEST_F(SightSweepTest, HysteresisAndStunnedCandidates) {
    struct Case {
        const char* what;
        float oldDist, newDist;
        bool oldStunned, newStunned;
        bool switches;
    };
    // A newcomer must be more than 0.5 nearer. With the target at 5.0, a newcomer at 4.5 is
    // exactly 0.5 nearer and loses, while 4.4 wins. Being stunned outweighs distance: an unstunned
    // newcomer at 15 beats a stunned target at 2.
    const Case cases[] = {
        {"newcomer 0.4 nearer: the target stays", 5.0f, 4.6f, false, false, false},
        {"newcomer exactly 0.5 nearer: the target stays", 5.0f, 4.5f, false, false, false},
        {"newcomer 0.6 nearer: it takes over", 5.0f, 4.4f, false, false, true},
        {"stunned target: an unstunned newcomer far away wins", 2.0f, 15.0f, true, false, true},
        {"stunned newcomer never beats an unstunned target", 8.0f, 1.0f, false, true, false},
    };
    for (const Case& c : cases) {
        // Clears what the previous case left in the shared sight state; the characters themselves
        // are rebuilt just below.
        SetUp();
        GameObject* e = Enemy(0, 0.0f, 0.0f);
        // The two heroes stand on different axes, so the distance of each is simply the number
        // from its case.
        GameObject* oldT = Hero(1, 0, 0.0f, c.oldDist);
        GameObject* newT = Hero(2, 1, c.newDist, 0.0f);
        SeeAllRound({e, oldT, newT});
        // Only e's choice matters: the two heroes ignore it.
        oldT->ignores = newT->ignores = CharSight_Bit(e);
        // Sets the old target directly, so the sweep starts with something to defend.
        e->ai.opponent = &oldT->ai;
        if (c.oldStunned)
            oldT->ctx.contextId = int16_t(CharContextId_Stunned);
        if (c.newStunned)
            newT->ctx.contextId = int16_t(CharContextId_Stunned);
        GameObject* others[] = {e};
        GameObject* side[] = {oldT, newT};
        GameObject* subjects[] = {e};
        // One pass settles the target here, because the heroes ignore the enemy. Where both sides
        // choose each other it takes two, as in the test of unchanged sweeps.
        Chars_SightPass(&ai, 1, subjects, 1, others, 2, side, 0, 0);
        ASSERT_EQ(Char_Opponent(e), c.switches ? newT : oldT) << c.what;
        // Set again so that the second pass runs under the same condition as the first.
        oldT->ignores = newT->ignores = CharSight_Bit(e);
        Chars_SightPass(&ai, 1, subjects, 1, others, 2, side, 0, 0);
        // The result must hold: after a switch the old target may not win back its place on the
        // next sweep.
        EXPECT_EQ(Char_Opponent(e), c.switches ? newT : oldT) << c.what << " (a second sweep)";
    }
}

TEST_F(SightSweepTest, SideMemberPicksTheNearestEnemyAndIgnoresByTeamAndKind) {
    GameObject* near = Enemy(0, 0.0f, 3.0f);
    GameObject* far = Enemy(1, 0.0f, 9.0f);
    GameObject* s = Hero(2, 0, 0.0f, 0.0f);
    SeeAllRound({near, far, s});
    // The far enemy is listed first, so the near one can only win by distance and not by its place
    // in the list.
    GameObject* others[] = {far, near};
    GameObject* side[] = {s};
    GameObject* subjects[] = {far, near, s};
    // One pass more than the two that a new target needs before it commits.
    for (int32_t i = 0; i < 3; ++i)
        Chars_SightPass(&ai, 3, subjects, 2, others, 1, side, 0, 0);
    EXPECT_EQ(Char_Opponent(s), near);
    // With a team filter the side member only targets characters of its set.
    s->teamFilter = 7;
    // Only the enemy 9 away belongs to set 7, so the filter must win over the nearer one at 3.
    far->setNumber = 7;
    for (int32_t i = 0; i < 4; ++i)
        Chars_SightPass(&ai, 3, subjects, 2, others, 1, side, 0, 0);
    EXPECT_EQ(Char_Opponent(s), far);
    // A hidden side member is not seen by the enemies.
    s->statusFlags |= kCharStatusHidden;
    for (int32_t i = 0; i < 4; ++i)
        Chars_SightPass(&ai, 3, subjects, 2, others, 1, side, 0, 0);
    // Hiding has to undo both the sight bit and the target that was already committed.
    EXPECT_EQ(near->sees & CharSight_Bit(s), 0u);
    EXPECT_EQ(Char_Opponent(near), nullptr);
}

TEST_F(SightSweepTest, AtMostThirtyTwoSightTestsAFrameAndTheSweepStillEnds) {
    std::vector<GameObject*> side, others, subjects;
    for (int32_t i = 0; i < 4; ++i)
        side.push_back(Hero(i, i, float(i), 0.0f));
    // Sixty enemies in six rows of ten, from z 3 to z 8. For example i = 37 takes slot 41 and
    // stands at (7, 6). The longest distance to a hero is from (9, 8) to (0, 0), about 12, so the
    // sight range of 20 leaves no pair out.
    for (int32_t i = 0; i < 60; ++i)
        others.push_back(Enemy(4 + i, float(i % 10), 3.0f + float(i / 10)));
    subjects = others;
    subjects.insert(subjects.end(), side.begin(), side.end());
    int32_t frames = 0;
    bool targeted = false;
    // The limit of 200 only ends the loop if no target is ever chosen, and the check after the
    // loop then fails.
    for (; frames < 200 && !targeted; ++frames) {
        Chars_SightPass(&ai, int32_t(subjects.size()), subjects.data(), int32_t(others.size()),
                        others.data(), int32_t(side.size()), side.data(), 0, 0);
        // Checked after each pass, since the count covers a single frame and a later pass would
        // hide an excess.
        EXPECT_LE(CharSight.testsThisFrame, kSightTestsPerFrame) << "frame " << frames;
        targeted = Char_Opponent(side[0]) != nullptr;
    }
    EXPECT_TRUE(targeted);
    // 240 pairs, two sight tests each the first time round: more than one
    // frame, and no target before a whole sweep.
    EXPECT_GT(frames, 240 * 2 / kSightTestsPerFrame);
}

TEST_F(SightSweepTest, DisguisedPartyIsNotSeenUnlessCritterOrCannotDie) {
    GameObject* e = Enemy(0, 0.0f, 0.0f);
    GameObject* s = Hero(1, 0, 0.0f, 4.0f);
    // The hero takes no interest in the enemy, so only what the enemy sees and chooses is under
    // test.
    s->ignores = CharSight_Bit(e);
    // Set by hand, without going through Chars_UpdateDisguise, so no area or character type has to
    // be arranged.
    CharSight.disguised = true;
    GameObject* others[] = {e};
    GameObject* side[] = {s};
    GameObject* subjects[] = {e};
    for (int32_t i = 0; i < 3; ++i)
        Chars_SightPass(&ai, 1, subjects, 1, others, 1, side, 0, 0);
    EXPECT_EQ(e->sees & CharSight_Bit(s), 0u);
    EXPECT_EQ(Char_Opponent(e), nullptr);
    // The disguise stays on; this one flag is enough to make the hero visible and a target.
    s->statusFlags |= kCharStatusCannotDie;
    for (int32_t i = 0; i < 3; ++i)
        Chars_SightPass(&ai, 1, subjects, 1, others, 1, side, 0, 0);
    EXPECT_EQ(Char_Opponent(e), s);
}

TEST_F(SightSweepTest, ScriptTargetOverridesTheSweep) {
    GameObject* e = Enemy(0, 0.0f, 0.0f);
    GameObject* s = Hero(1, 0, 0.0f, 4.0f);
    // Behind the enemy, 30 away where sight reaches 20, and not in the side list: the sweep could
    // never choose this character by itself.
    GameObject* scripted = Hero(2, 1, 0.0f, -30.0f);
    SeeAllRound({e, s});
    e->targetCharacter = scripted;
    // The scripted character targets the enemy in turn, which is what the targets-back flag is
    // expected to report.
    scripted->ai.opponent = &e->ai;
    GameObject* others[] = {e};
    GameObject* side[] = {s};
    GameObject* subjects[] = {e};
    for (int32_t i = 0; i < 3; ++i)
        Chars_SightPass(&ai, 1, subjects, 1, others, 1, side, 0, 0);
    EXPECT_EQ(Char_Opponent(e), scripted);
    // The distance is worked out for a scripted target as well and is not limited to the sight
    // range.
    EXPECT_FLOAT_EQ(e->ai.opponentDistance, 30.0f);
    EXPECT_NE(e->ai.aiFlags & kAISightTargetsBack, 0u);
}

// ---- Alerts ----

TEST_F(SightSweepTest, RaiseAlert) {
    GameObject* enemy = Enemy(0, 1.0f, 2.0f);
    GameObject* hero = Hero(1, 0, 0.0f, 0.0f);
    // This slot was never built, unlike the ones filled by Enemy and Hero.
    GameObject* gone = &kit.chars[2];  // not present
    CharTypeData ghostData = kit.data;
    // Replaces the abilities in a copy, so the other characters keep the kit's own data.
    ghostData.abilities = kCharAbilityGhost;
    CharTypeInfo ghostType = kit.type;
    ghostType.gameData = &ghostData;
    GameObject* ghost = Enemy(3, 0.0f, 0.0f);
    ghost->type = &ghostType;
    // Differs from the enemy's place at (1, 0, 2), so an x of 5 in the stored alert proves that
    // the given point is kept and not the source's position.
    const QoVec at = {5.0f, 0.0f, 5.0f};
    struct Case {
        const char* what;
        GameObject* source;
        int32_t extra;
        bool extraSet, mainSet;
    };
    const Case cases[] = {
        {"enemy, main only", enemy, 0, false, true},
        {"enemy, extra too", enemy, 1, true, true},
        {"players' side: extra only", hero, 1, true, false},
        {"players' side, no extra: nothing", hero, 0, false, false},
        {"not present: nothing", gone, 1, false, false},
        {"ghost: nothing", ghost, 1, false, false},
        {"no source: main, at the point", nullptr, 1, false, true},
    };
    for (const Case& c : cases) {
        // Removes the alert of the previous case, whose time would otherwise still be running.
        CharSightResetForTests();
        // The source comes back in all the cases, even where no alert is raised, so the result
        // does not tell whether one was.
        EXPECT_EQ(Char_RaiseAlert(c.source, &at, c.extra), c.source) << c.what;
        // The remaining time is what marks an alert as running. The source pointer cannot, since a
        // main alert raised without a source has a null one.
        EXPECT_EQ(CharSight.extraAlertTime > 0.0f, c.extraSet) << c.what;
        EXPECT_EQ(CharSight.mainAlertTime > 0.0f, c.mainSet) << c.what;
        if (c.mainSet) {
            EXPECT_EQ(CharSight.mainAlert, c.source) << c.what;
            EXPECT_FLOAT_EQ(CharSight.mainAlertPoint.x, 5.0f) << c.what;
        }
    }
}

TEST_F(SightSweepTest, ExtraAlertTurnsASideMemberThatSeesItAndRunsOut) {
    // Left out of the list of enemies below, so the hero can come to see it only through the
    // alert.
    GameObject* alerter = Enemy(0, 0.0f, 10.0f);
    GameObject* s = Hero(1, 0, 0.0f, 0.0f);
    // About 70 units away, well beyond the sight range of 20, so the one ordinary pair has no
    // influence on the result.
    GameObject* enemy = Enemy(2, 50.0f, 50.0f);
    Char_RaiseAlert(alerter, &alerter->centre, 1);
    GameObject* others[] = {enemy};
    GameObject* side[] = {s};
    // No subjects are given: the alert must be handled even when there are no targets to settle.
    Chars_SightPass(&ai, 0, nullptr, 1, others, 1, side, 0, 0);
    EXPECT_EQ(s->alertSource, alerter);
    EXPECT_NE(s->sees & CharSight_Bit(alerter), 0u);
    // The alert counts down with the frame time and is then dropped.
    for (int32_t i = 0; i < 100 && CharSight.extraAlert; ++i)
        Chars_SightPass(&ai, 0, nullptr, 1, others, 1, side, 0, 0);
    EXPECT_EQ(CharSight.extraAlert, nullptr);
}

// ---- Reset, counts, swimming ----

TEST_F(SightSweepTest, ResetSightClearsUnlessOnlyIfUnseenAndSomeoneSeesAnEnemy) {
    GameObject* e = Enemy(0, 0.0f, 0.0f);
    GameObject* s = Hero(1, 0, 0.0f, 4.0f);
    SeeAllRound({e, s});
    GameObject* others[] = {e};
    GameObject* side[] = {s};
    GameObject* subjects[] = {e, s};
    // Two sweeps, because the first only finds the candidates and the second commits them.
    for (int32_t i = 0; i < 2; ++i)
        Chars_SightPass(&ai, 2, subjects, 1, others, 1, side, 0, 0);
    ASSERT_EQ(Char_Opponent(e), s);
    // Planted by hand so that the full reset has an alert source to clear.
    e->alertSource = s;
    // With 1 the reset happens only if nobody on the players' side sees an enemy. The hero's sight
    // bit is still set, so this call must change nothing.
    Chars_ResetSight(1);
    EXPECT_EQ(Char_Opponent(e), s) << "the hero sees the enemy: nothing is reset";
    // Taking away the hero's sight fulfils the condition, and the same call now resets everyone.
    s->sees = 0;
    Chars_ResetSight(1);
    EXPECT_EQ(Char_Opponent(e), nullptr);
    EXPECT_EQ(Char_Opponent(s), nullptr);
    // No target is stored as kSightNone; a distance of 0 would read as a target standing very
    // close.
    EXPECT_EQ(e->ai.opponentDistance, kSightNone);
    EXPECT_EQ(e->sees, 0u);
    EXPECT_EQ(e->seenConfirmed, 0u);
    EXPECT_EQ(e->alertSource, nullptr);
    EXPECT_EQ(e->ai.aiFlags & (kAISightTargetsBack | kAISightSeen), 0u);
}

TEST_F(SightSweepTest, CountBySetAndSwimming) {
    Enemy(0, 0, 0)->setNumber = 3;
    Enemy(1, 0, 0)->setNumber = 3;
    GameObject* dead = Enemy(2, 0, 0);
    dead->setNumber = 3;
    // Three characters carry set 3, but this one is dead and is not counted, which leaves 2.
    dead->deadKind = 1;
    // Set 32 still has a counter; the 40 below has none and must be passed over without writing
    // anywhere.
    Enemy(3, 0, 0)->setNumber = 32;
    Enemy(4, 0, 0)->setNumber = 40;  // no such set
    Chars_CountBySet();
    EXPECT_EQ(CharSight.setCounts[3], 2);
    EXPECT_EQ(CharSight.setCounts[32], 1);
    EXPECT_EQ(CharSight.setCounts[1], 0);

    GameObject* c = Enemy(5, 0, 0);
    // Everything is zero except the one flag, so swimming can depend on nothing else in the type.
    CharTypeData swimmer = {};
    swimmer.flagWords[1] = 1u << 30;  // "swimmer"
    CharTypeInfo type = {};
    type.gameData = &swimmer;
    const CharTypeInfo* own = c->type;
    EXPECT_FALSE(Char_IsSwimming(nullptr));
    // Swimming needs both a slow time above 0 and the flag in the type. The checks take away first
    // the one and then the other.
    c->slowTime = 0.5f;
    EXPECT_FALSE(Char_IsSwimming(c)) << "slowed in water but unable to swim";
    c->type = &type;
    EXPECT_TRUE(Char_IsSwimming(c));
    c->slowTime = 0.0f;
    EXPECT_FALSE(Char_IsSwimming(c));
    // The borrowed type is a local of this test, so the character gets its own back before the
    // end.
    c->type = own;
}

}  // namespace

namespace {

TEST_F(SightSweepTest, PartyDisguiseByAreaTypeAndStealth) {
    struct Case {
        const char* what;
        bool disguisesOff;
        uint32_t areaFlags;  // 0x40 hub, 0x4000 hero area
        uint32_t typeKinds;
        bool partner;
        bool disguised;
    };
    // In a hub, the hero area disguises a type with the 0x200 bit, while without the hero area a
    // type is disguised if it lacks the 0x4 bit. A stealthy party is disguised outside a hub too,
    // and the off switch wins over everything.
    const Case cases[] = {
        {"outside a hub, no AI party", false, 0x4000, 0x200, false, false},
        {"hub, hero area, hero type", false, 0x40 | 0x4000, 0x200, false, true},
        {"hub, hero area, plain type", false, 0x40 | 0x4000, 0x0, false, false},
        {"hub, other area, villain type", false, 0x40, 0x4, false, false},
        {"hub, other area, plain type", false, 0x40, 0x0, false, true},
        {"hub, hero type with a partner", false, 0x40 | 0x4000, 0x4, true, false},
        {"every party character stealthy", false, 0x0, kCharTypeKindStealthy, false, true},
        {"disguises switched off", true, 0x40 | 0x4000, kCharTypeKindStealthy | 0x200, false,
         false},
    };
    for (const Case& c : cases) {
        SetUp();
        GameObject* h = Hero(1, 0, 0.0f, 0.0f);
        GameObject other{};
        h->partner = c.partner ? &other : nullptr;
        // Written to the type shared by the kit's characters, so the hero just built has these
        // kinds as well.
        kit.type.kindFlags = c.typeKinds;
        kit.area.flags = c.areaFlags;
        // Has to come after SetUp, whose reset would clear it again.
        CharSight.disguisesOff = c.disguisesOff;
        Chars_UpdateDisguise();
        EXPECT_EQ(CharSight.disguised, c.disguised) << c.what;
    }
    kit.type.kindFlags = 0;
    kit.area.flags = 0;
}

}  // namespace
