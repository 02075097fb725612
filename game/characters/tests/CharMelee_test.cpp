/*
 * Checks the melee code of a character: how punches, combos and swipes start and chain, and what
 * the blade does to victims, flying parts, objects and trails. Tests set up a character by hand,
 * call one entry point such as Char_Punch, Combo_Update or Blade_Step, then read the state it
 * left. The fixtures build on one another: the base gives a character and counts impacts, the
 * combo one adds seven moves, and the blade one adds two victims. Much of the state is global, so
 * tables of cases call TearDown and SetUp between rows where earlier results would leak into the
 * next.
 */
#include "game/characters/CharMelee.h"

#include "davade/pc/qoframetime.h"
#include "dovidaz/Effects/CharEffectSeams.h"
#include "dovidaz/Effects/FlyingParts.h"
#include "dovidaz/Effects/PartDefs.h"
#include "game/characters/Boomerang.h"
#include "game/characters/CharDefLookups.h"
#include "game/characters/CharMeleeImpact.h"
#include "game/characters/CharStrikeSeams.h"
#include "game/characters/GameObjects.h"
#include "game/characters/tests/charleap_fixture.h"
#include "game/characters/tests/trail_probe.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/BlowUp.h"
#include "game/gizmos/gizmomanager.h"
#include "game/levels/CharWorldHookSeams.h"
#include "game/maths/gamemaths.h"

#include "game/gizmos/WareGizmo.h"
#include "game/gizmos/WareTote.h"
#include "game/gizmos/Wares.h"
#include "game/gizmos/tests/blowup_world.h"

#include <gtest/gtest.h>
#include <cstring>
#include <functional>

using namespace charleap_test;

namespace {

TEST(CharMeleePick, ARandomOtherAnimIsNeverTheCurrentOneNorPastTheSet) {
    // The set has three anims, but a row may pass a smaller count. With count 2 and current 86 the
    // one valid answer is 82, and 87 would mean the pick read past the count.
    const int16_t set[] = {82, 86, 87};
    const struct {
        int32_t count;
        int32_t current;
        // True where no other anim exists: an empty set, or a set of one that is already current.
        // A current of -1 excludes nothing, so with three anims a pick must still come back.
        bool none;
    } cases[] = {{3, 82, false}, {3, -1, false}, {1, 82, true}, {0, -1, true}, {2, 86, false}};
    for (const auto& c : cases)
        for (int32_t i = 0; i < 200; ++i) {
            // The pick is random, so a single call proves little; 200 draws per row make a rare
            // wrong value likely to show.
            const int32_t got = CharMelee_PickOther(set, c.count, c.current);
            if (c.none) {
                ASSERT_EQ(got, -1) << c.count;
                continue;
            }
            ASSERT_NE(got, c.current);
            bool inSet = false;
            // Looks only through the first c.count entries, so an anim that is in the array but
            // beyond the count still fails.
            for (int32_t k = 0; k < c.count; ++k)
                inSet |= set[k] == got;
            ASSERT_TRUE(inSet) << got;
        }
}

// The impacts of blows, counted through the result hook, which may also put
// the attacker in another state as an impact can (-2: unchanged).
int32_t g_impacts = 0;
int16_t g_stateAfterImpact = -2;
// Installed as MeleeImpact_Hooks.result. It writes the context directly, so the code that caused
// the impact finds the attacker in another state when the hook returns.
void CountImpact(GameObject* attacker, const QoVec*) {
    ++g_impacts;
    if (g_stateAfterImpact != -2)
        attacker->ctx.contextId = g_stateAfterImpact;
}

// Base for the melee tests. SetUp and TearDown must stay repeatable in pairs, because many tests
// call both by hand inside one test body to give each row a fresh character, and the test
// framework still runs the final TearDown afterwards.
class CharMeleeTest : public CharLeapFixture {
protected:
    void SetUp() override {
        // The base fixture runs first because it prepares the character that the lines below
        // change. A fatal failure there leaves this SetUp at once, so nothing is built on a
        // half-made fixture.
        ASSERT_NO_FATAL_FAILURE(CharLeapFixture::SetUp());
        g_impacts = 0;
        g_stateAfterImpact = -2;
        MeleeImpact_Hooks.result = CountImpact;
        // Kind 0 may punch, unlike kind 7, which the tests below show starting no punch at all.
        ch.punchKind = 0;
        ch.active = 1;
        // Restarts the random sequence so that anim picks and timers repeat from run to run,
        // whatever tests ran before.
        GameRandom_Reset();
    }
    void TearDown() override {
        // The module globals are reset before the base fixture is torn down, the reverse of the
        // order in SetUp. A new global used by these tests needs its reset added here, or its
        // value carries into the next row.
        CharMeleeResetForTests();
        CharMeleeBladeResetForTests();
        FlyingPartsResetForTests();
        CharMeleeImpactResetForTests();
        CharStrikeSeamsResetForTests();
        CharLeapFixture::TearDown();
    }
    // Runs one punch update for the fixture's character. A press of 0 still updates a running
    // punch, so the same call serves to start, chain and end blows.
    void Punch(uint32_t press) { Char_Punch(&ch, press, &ch, 1, 0, 1.0f, 0); }
};

// Combo anims win over the plain punch: each row gives the model kAnimPunch1_1 as well, yet the
// combo rows must start with kAnimCombo1 or kAnimCombo2.
TEST_F(CharMeleeTest, APressStartsTheFirstBlowOfTheSetTheModelHas) {
    const struct {
        std::initializer_list<int16_t> anims;
        int16_t first;
        // A plain punch lasts kAnimLength; a combo blow gets 0.2 s more, the time in which a
        // further press can chain the next blow.
        float timer;  // the anim's length plus the chain window of a combo set
    } cases[] = {
        {{kAnimPunch1_1, kAnimPunch1_2}, kAnimPunch1_1, kAnimLength},
        {{kAnimPunch1_1, kAnimCombo1, kAnimCombo1 + 1}, kAnimCombo1, kAnimLength + 0.2f},
        {{kAnimPunch1_1, kAnimCombo2}, kAnimCombo2, kAnimLength + 0.2f},
    };
    for (const auto& c : cases) {
        // Without a fresh character the anims given for an earlier row would still be there, and
        // the second row's combo set would decide the third.
        TearDown();
        SetUp();
        Give(c.anims);
        Punch(1);
        ASSERT_TRUE(InCtx(CharContextId_Punch)) << c.first;
        EXPECT_EQ(ch.ctx.ctxAnim, c.first);
        EXPECT_NEAR(ch.ctx.ctxTimer, c.timer, 1e-4f);
        // The combo bit must agree with the kind of set chosen: clear for kAnimPunch1_1, set for
        // both combo rows.
        EXPECT_EQ((ch.ctx.ctxBits & kMeleeFlagComboSet) != 0, c.first != kAnimPunch1_1);
    }
}

// The model also has a plain punch and an unflagged anim, 802. Neither may be picked, since only
// 800 and 801 carry the flag that makes an anim part of the model's own set.
TEST_F(CharMeleeTest, AModelWithItsOwnPunchSetPunchesWithAnAnimOfIt) {
    constexpr int16_t kSetA = 800, kSetB = 801, kOther = 802;
    Give({kAnimPunch1_1, kSetA, kSetB, kOther});
    for (CharAnimEntry* e = set->entries.Head(); e; e = e->Next())
        if (e->actionId == kSetA || e->actionId == kSetB)
            Data(e)->flags = kAttackAnimSetPunch;
    for (int32_t i = 0; i < 8; ++i) {
        // Puts the character back in no state, so that each of the eight presses is a new start
        // with a new pick and not a press during a running punch.
        ch.ctx.contextId = -1;
        Punch(1);
        ASSERT_TRUE(InCtx(CharContextId_Punch));
        EXPECT_EQ(ch.ctx.ctxKind, kMeleeModeSetPunch);
        EXPECT_TRUE(ch.ctx.ctxAnim == kSetA || ch.ctx.ctxAnim == kSetB) << ch.ctx.ctxAnim;
    }
}

TEST_F(CharMeleeTest, NoPunchWithoutPressOrAnimOrInTheAirOrForKindSeven) {
    Give({kAnimPunch1_1});
    // Each row breaks exactly one condition and keeps the others good: no press, not on the
    // ground, then kind 7. A punch in any row therefore points to the one check that failed.
    const struct {
        uint32_t press;
        uint8_t onGround;
        uint8_t kind;
    } cases[] = {{0, 1, 0}, {1, 0, 0}, {1, 1, 7}};
    for (const auto& c : cases) {
        ch.ctx.contextId = -1;
        ch.onGround = c.onGround;
        ch.punchKind = c.kind;
        Punch(c.press);
        EXPECT_FALSE(InCtx(CharContextId_Punch)) << c.press << c.onGround << int(c.kind);
    }
}

TEST_F(CharMeleeTest, AnAIInShooterModeFivePunchesWithoutTargetOrPress) {
    Give({kAnimPunch1_1});
    // Clearing the player bit makes the character an AI. The first call shows that an AI without a
    // press stays idle, so the punch after the mode change can only come from shooterMode 5.
    ch.charFlags &= ~kCharFlagPlayerControlled;
    Punch(0);
    EXPECT_FALSE(InCtx(CharContextId_Punch));
    ch.shooterMode = 5;
    Punch(0);
    EXPECT_TRUE(InCtx(CharContextId_Punch));
}

TEST_F(CharMeleeTest, APressInTheLastWindowQueuesAStrongBlowThatFallsBackToTheSetsOwnMoves) {
    // The set lacks combo index 6 ("combo1_3d"): after the strong second
    // blow the third falls back to 5.
    Give({kAnimCombo1, kAnimCombo1 + 2, kAnimCombo1 + 5});
    Punch(1);
    ASSERT_TRUE(InCtx(CharContextId_Punch));
    // The anim player is put on the current blow's anim by hand, so what is shown agrees with
    // ctxAnim when the next press arrives.
    CharAnimPlayer_SetAnim(&ch.anim, ch.ctx.ctxAnim);
    ch.ctx.ctxTimer = 0.1f;  // inside the 0.2 s window
    Punch(1);
    // The press is queued and used within the same call: with 0.1 s left the next blow starts at
    // once, so the queue is already empty and the index has moved to 2.
    EXPECT_EQ(ch.ctx.meleeQueued, 0);
    ASSERT_TRUE(InCtx(CharContextId_Punch));
    EXPECT_EQ(ch.ctx.ctxAnim, kAnimCombo1 + 2);
    EXPECT_EQ(ch.comboIndex, 2);
    // The new blow set its own timer, so it is wound down into the window again before the third
    // press.
    ch.ctx.ctxTimer = 0.1f;
    Punch(1);
    ASSERT_TRUE(InCtx(CharContextId_Punch));
    EXPECT_EQ(ch.ctx.ctxAnim, kAnimCombo1 + 5);
    EXPECT_EQ(ch.comboIndex, 5);
}

// With no combo anim the start returns 0 and leaves the state alone, so a caller can try something
// else. With one it also raises beamLevel to 1, the level Blade_Step needs before it does
// anything, and sets the strong bit that later picks the stronger follow-up moves.
TEST_F(CharMeleeTest, ComboStartTakesTheFirstBlowOrLeavesWithoutOne) {
    EXPECT_EQ(Combo_Start(&ch), 0);
    EXPECT_FALSE(InCtx(CharContextId_Combo));
    Give({kAnimCombo2});
    EXPECT_EQ(Combo_Start(&ch), 1);
    EXPECT_TRUE(InCtx(CharContextId_Combo));
    EXPECT_EQ(ch.ctx.ctxAnim, kAnimCombo2);
    EXPECT_EQ(ch.beamLevel, 1.0f);
    EXPECT_TRUE(ch.followFlags & kCharFollowStrongCombo);
}

TEST_F(CharMeleeTest, ASwipeStartsOnlyAgainstATargetBehind) {
    Give({kAnimWeaponBack});
    // The player's AI side measured an opponent within the swipe's reach.
    GameObject target = {};
    // The opponent is held as a pointer to its AI part, so that part needs the link back to its
    // character for the swipe to find the target's position.
    target.ai.character = &target;
    ch.ai.opponent = &target.ai;
    // The distance is given directly and stays 0.5 in both rows, so only the side on which the
    // target stands can change the outcome.
    ch.ai.opponentDistance = 0.5f;
    const struct {
        float z;  // the target's offset along the facing
        bool starts;
    } cases[] = {{-1.0f, true}, {1.0f, false}};
    for (const auto& c : cases) {
        target.pos = {0.0f, 0.0f, c.z};
        bool started = false;
        // A swipe need not start on the first call, so a target behind gets up to 64 tries. For a
        // target in front all 64 must fail, which makes the negative row the stricter one.
        for (int32_t i = 0; i < 64 && !started; ++i) {
            ch.ctx.contextId = -1;
            Swipe_Update(&ch, 1, 1, 0);
            started = InCtx(CharContextId_Swipe);
        }
        EXPECT_EQ(started, c.starts) << c.z;
    }
}

TEST_F(CharMeleeTest, TheBladeDoesNothingBelowFullLevel) {
    ch.beamLevel = 0.5f;
    ch.glowOn = kGlowFrame;
    // The 3 is a marker. It must survive the step at level 0.5 and be overwritten with -1 at level
    // 1, which shows whether the step got past its level check.
    ch.bladeColour[0] = 3;
    Blade_Step(&ch, 0, 1);
    EXPECT_EQ(ch.bladeColour[0], 3);
    ch.beamLevel = 1.0f;
    Blade_Step(&ch, 0, 1);
    EXPECT_EQ(ch.bladeColour[0], -1);
    Blade_Step(&ch, 4, 1);  // out of range: nothing
}

// The combo with every move of the first set (combo1_1 .. combo1_3d), each
// 30 frames long with hit frame 3.
class CharComboTest : public CharMeleeTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(CharMeleeTest::SetUp());
        // The order matters: entries first, then the table built from them, then the hit frames,
        // and last Combo_Start, which needs to find the first move.
        for (int16_t i = 0; i <= 6; ++i)
            AddEntry(int16_t(kAnimCombo1 + i), 30);
        fixture->def.BuildAnimTable();
        for (int16_t i = 0; i <= 6; ++i)
            SetStrikeFrame(int16_t(kAnimCombo1 + i), 3);
        ASSERT_EQ(Combo_Start(&ch), 1);
        ASSERT_EQ(ch.ctx.ctxAnim, kAnimCombo1);
        // Drops whatever the start itself recorded, so the tests count only the rumble of
        // Combo_Update.
        Rumble_Record = {};
    }
    // Shows move `index` at `frame`, still blending in or not.
    void Show(uint8_t index, float frame, bool blending) {
        // The combo index, the context's anim and the anim player must name the same move. Setting
        // only some of them would give the update a state in which the shown anim is not the
        // current blow.
        ch.comboIndex = index;
        ch.ctx.ctxAnim = int16_t(kAnimCombo1 + index);
        CharAnimPlayer_SetAnim(&ch.anim, ch.ctx.ctxAnim);
        ch.anim.blending = blending ? 1 : 0;
        ch.anim.targetAnim = ch.ctx.ctxAnim;
        // Both the current and the target frame are set, so the update sees the same frame whether
        // it reads the blending anim or the settled one.
        ch.anim.frame = ch.anim.targetFrame = frame;
        // Cleared so that an amount read afterwards must have been stored by the arming.
        ch.hitTakenAmount = 0.0f;
    }
};

// Frame 2 lies before hit frame 3 and must not arm; frame 4 must. The settled rows arm with a
// rumble and leave the strike to later, while the blending rows strike at once through the impact
// hook and give no rumble.
TEST_F(CharComboTest, TheMoveArmsPastItsHitFrameOnceWithItsAmountAndRumble) {
    const struct {
        uint8_t index;
        bool blending;
        float amount;
        float rumble;  // 0: none
        int32_t strikes;
    } cases[] = {
        {1, false, 1.0f, 0.35f, 0},
        {6, false, 3.0f, 0.7f, 0},
        {2, true, 2.0f, 0.0f, 1},  // still blending in: armed and struck at once
        {3, true, 1.0f, 0.0f, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.index));
        TearDown();
        SetUp();
        Show(c.index, 2.0f, c.blending);
        Combo_Update(&ch, 0, 0, 0);
        EXPECT_FALSE(ch.ctx.ctxBits & kMeleeFlagArmed) << "before the hit frame";
        // The second pass at the same frame would double the rumble count or the impacts if the
        // armed bit did not stop it.
        for (int32_t frame = 0; frame < 2; ++frame) {  // armed once only
            ch.anim.frame = ch.anim.targetFrame = 4.0f;
            Combo_Update(&ch, 0, 0, 0);
        }
        EXPECT_TRUE(ch.ctx.ctxBits & kMeleeFlagArmed);
        EXPECT_FLOAT_EQ(ch.hitTakenAmount, c.amount);
        EXPECT_EQ(Rumble_Record.padCalls, c.rumble > 0.0f ? 1 : 0);
        if (c.rumble > 0.0f) {
            EXPECT_FLOAT_EQ(Rumble_Record.strength, c.rumble);
        }
        EXPECT_EQ(g_impacts, c.strikes);
    }
}

TEST_F(CharComboTest, AQueuedMoveFollowsTheStrongBitWithItsRumble) {
    // After 0 moves a plain press leads to index 1 and a strong one to 2. After one move the
    // current index counts too: strong from 2 gives 6, strong from 1 gives 4, and plain from 2
    // gives 5. Where index 6 is absent, strong from 2 gives 5 instead and its 0.6 rumble goes with
    // it.
    const struct {
        const char* what;
        int32_t hits;  // moves made
        uint8_t from;  // the current combo index
        bool strong;
        bool sixth;  // the model has combo1_3d
        uint8_t index;
        float rumble;  // 0: none
    } cases[] = {
        {"first, plain", 0, 1, false, true, 1, 0.35f},
        {"first, strong", 0, 1, true, true, 2, 0.5f},
        {"third after 2, strong", 1, 2, true, true, 6, 0.6f},
        {"third after 2, strong, no combo1_3d", 1, 2, true, false, 5, 0.0f},
        {"third after 2, plain", 1, 2, false, true, 5, 0.0f},
        {"third after 1, strong", 1, 1, true, true, 4, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        // The move is taken away by giving its entry an unused id. The lookup table must be
        // rebuilt after that, or the old id would still be found.
        if (!c.sixth)
            for (CharAnimEntry* e = set->entries.Head(); e; e = e->Next())
                if (e->actionId == kAnimCombo1 + 6)
                    e->actionId = 999;
        fixture->def.BuildAnimTable();
        Show(c.from, 9.0f, false);
        ch.ctx.meleeHits = uint8_t(c.hits);
        ch.ctx.meleeQueued = 1;
        // A queued press alone is not enough for the next move; the current blow is marked as over
        // too, and the update then uses up the queue.
        ch.ctx.ctxBits |= kMeleeFlagBlowOver;
        // Assigned and not just added, because Combo_Start in SetUp has already set the strong bit
        // and the plain rows need it clear.
        ch.followFlags = c.strong ? uint32_t(kCharFollowStrongCombo) : 0u;
        Combo_Update(&ch, 0, 0, 0);
        EXPECT_EQ(ch.comboIndex, c.index);
        EXPECT_EQ(ch.ctx.ctxAnim, kAnimCombo1 + c.index);
        EXPECT_EQ(ch.ctx.meleeQueued, 0);
        EXPECT_EQ(Rumble_Record.padCalls, c.rumble > 0.0f ? 1 : 0);
        if (c.rumble > 0.0f) {
            EXPECT_FLOAT_EQ(Rumble_Record.strength, c.rumble);
        }
    }
}

// An AI attacker whose blade runs from (0, 1, 0) to (0, 1, 1) along its
// facing, and two victims: one the blade passes through, one far away.
class CharBladeTest : public CharMeleeTest {
protected:
    // Sets every field the blade checks on a victim to a value that lets it be touched, so a test
    // can spoil one field and know that it alone made the difference.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(CharMeleeTest::SetUp());
        CharEffectSeamsResetForTests();
        Ai(ch);
        CharMelee_Switches.bladeTrail = 1;  // else the frame's test bit is cleared
        // Below full level Blade_Step does nothing and every test here would see an untouched
        // victim.
        ch.beamLevel = 1.0f;
        ch.centre = ch.pos = {0.0f, 1.0f, 0.0f};
        SetLocator(ch, 0, {0.0f, 1.0f, 0.0f});
        SetLocator(ch, 1, {0.0f, 1.0f, 1.0f});
        for (GameObject& v : victims) {
            v = GameObject{};
            v.type = &types[0];
            v.charFlags = kCharFlagInUse | kCharFlagActive;
            v.active = 1;
            // A value of 1 counts as just spawned and would keep the blade off, so the victims
            // start at 2.
            v.framesSinceEvent = 2;
            v.playerIndex = -1;
            v.ctx.contextId = -1;
            v.radius = 0.4f;
            v.halfHeight = 0.5f;
            v.health = v.maxHealth = 10;
            v.healthLevel = 4;
        }
        Place(victims[0], 1.5f);
        Place(victims[1], 20.0f);
        // The game's global object list points into this fixture, so TearDown must clear it before
        // the fixture is destroyed.
        GameObjects = victims;
        NumGameObjects = 2;
    }
    void TearDown() override {
        GameObjects = nullptr;
        NumGameObjects = 0;
        CharEffectSeamsResetForTests();
        CharMeleeTest::TearDown();
    }
    // Replaces the whole flag word, which also removes the player bit if it was set. The victims
    // keep the same pair of flags.
    static void Ai(GameObject& c) {
        c.charFlags = kCharFlagInUse | kCharFlagActive;
        c.playerIndex = -1;
    }
    static void Player(GameObject& c, int8_t slot) {
        c.charFlags = kCharFlagInUse | kCharFlagActive | kCharFlagPlayerControlled;
        c.playerIndex = slot;
    }
    // Writes only the translation row of the locator's matrix; the rest stays as it was.
    static void SetLocator(GameObject& c, int32_t i, const QoVec& p) {
        c.locators[i].m[3][0] = p.x;
        c.locators[i].m[3][1] = p.y;
        c.locators[i].m[3][2] = p.z;
    }
    // Moves the centre, the position and the box together, so that checks on distance and on the
    // box agree. At z 1.5 the box spans 1.1 to 1.9, and its height of 0.5 to 1.5 has the blade's
    // height of 1 in the middle.
    static void Place(GameObject& v, float z) {
        v.centre = v.pos = {0.0f, 1.0f, z};
        v.boxMin = {-0.4f, 0.5f, z - 0.4f};
        v.boxMax = {0.4f, 1.5f, z + 0.4f};
    }
    // A blade step with the glow bits of the frame.
    void Step(GameObject& a, uint8_t glow) {
        a.glowOn = glow;
        Blade_Step(&a, 0, 7);
    }

    GameObject victims[2];
};

TEST_F(CharBladeTest, TheBladeShovesOnlyTheVictimsItMayTouch) {
    using Arrange = std::function<void(GameObject & a, GameObject & v)>;
    const struct {
        const char* what;
        Arrange arrange;
        bool touched;
    } cases[] = {
        {"a victim in reach", [](GameObject&, GameObject&) {}, true},
        {"not taking part", [](GameObject&, GameObject& v) { v.active = 0; }, false},
        {"deactivated", [](GameObject&, GameObject& v) { v.inactive = 1; }, false},
        {"just spawned", [](GameObject&, GameObject& v) { v.framesSinceEvent = 1; }, false},
        {"dying", [](GameObject&, GameObject& v) { v.deadKind = 1; }, false},
        {"being eaten",
         [](GameObject&, GameObject& v) { v.ctx.contextId = int16_t(CharContextId_Eaten); }, false},
        {"its box elsewhere",
         [](GameObject&, GameObject& v) {
             // Only the box is lifted, to 5 to 6, while the centre stays in reach at height 1. The
             // miss shows that the box is checked as well as the distance.
             v.boxMin.y = 5.0f;
             v.boxMax.y = 6.0f;
         },
         false},
        {"a spared party character struck by a player",
         [](GameObject& a, GameObject& v) {
             Player(a, 0);
             Player(v, 1);
             // Bit 0x20000 marks the victim as spared. It protects only from a player without that
             // bit, and only while friendly fire is off; the next two rows lift one of these
             // conditions each.
             v.scheduleFlags = 0x20000;
         },
         false},
        {"the same with friendly fire on",
         [](GameObject& a, GameObject& v) {
             Player(a, 0);
             Player(v, 1);
             v.scheduleFlags = 0x20000;
             CharMelee_Switches.friendlyFire = 1;
         },
         true},
        {"a spared party character struck by another spared one",
         [](GameObject& a, GameObject& v) {
             Player(a, 0);
             Player(v, 1);
             v.scheduleFlags = a.scheduleFlags = 0x20000;
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        c.arrange(ch, victims[0]);
        Step(ch, kGlowFrame);
        EXPECT_EQ(victims[0].forcedMove.z != 0.0f, c.touched);
        // The far victim is checked in every row, so a shove applied to the whole object list
        // would not pass.
        EXPECT_EQ(victims[1].forcedMove.z, 0.0f);
    }
}

// The first velocity is sideways, so the two parts stay apart: x keeps the victim's 1 and z is the
// walk speed. The second, 10 along the shove, takes the sum above the run speed, and the cap then
// leaves exactly the run speed on z.
TEST_F(CharBladeTest, TheShoveIsTheWalkSpeedAwayPlusTheVictimsSpeedCappedAtItsRunSpeed) {
    victims[0].vel = {1.0f, 0.0f, 0.0f};
    Step(ch, kGlowFrame);
    EXPECT_FLOAT_EQ(victims[0].forcedMove.x, 1.0f);
    EXPECT_FLOAT_EQ(victims[0].forcedMove.z, data.walkSpeed);
    victims[0].vel = {0.0f, 0.0f, 10.0f};
    Step(ch, kGlowFrame);
    EXPECT_FLOAT_EQ(victims[0].forcedMove.z, data.runSpeed);
}

TEST_F(CharBladeTest, OneClashTimerOfThreeToSixTenthsOfASecondServesEveryBlade) {
    // A copy taken before the first step, so both attackers have the same blade in the same place
    // and differ only in being separate objects.
    GameObject other = ch;  // a second attacker with the same blade
    Step(ch, kGlowFrame);
    EXPECT_EQ(Sfx_PlayRecord.byId[90], 1);
    Step(other, kGlowFrame);
    EXPECT_EQ(Sfx_PlayRecord.byId[90], 1) << "the timer is shared";
    // 0.3 s of frames with both blades stepping: still no clash.
    int32_t frames = 0;
    for (; frames < 8; ++frames) {
        // The frame counter is advanced once for both steps. The shared timer must run down by
        // frames, not by the number of blades stepped, or two attackers would make it end early.
        ++QoFrameCount;
        Step(ch, kGlowFrame);
        Step(other, kGlowFrame);
    }
    EXPECT_EQ(Sfx_PlayRecord.byId[90], 1);
    // The limit of 30 frames makes a timer that does not run out fail the check below instead of
    // looping without end.
    while (Sfx_PlayRecord.byId[90] == 1 && frames < 30) {
        ++QoFrameCount;
        ++frames;
        Step(ch, kGlowFrame);
    }
    EXPECT_EQ(Sfx_PlayRecord.byId[90], 2);
    EXPECT_GE(float(frames) * kDt, 0.3f - 1e-4f);
    // The clash can only come on a whole frame, so it may be up to one frame later than the
    // longest timer; the 1e-4 covers rounding.
    EXPECT_LE(float(frames) * kDt, 0.6f + kDt + 1e-4f);
}

TEST_F(CharBladeTest, NoClashWhileEitherSideFightsOrBlocks) {
    const int32_t states[] = {CharContextId_Combo, CharContextId_Swipe, CharContextId_LandLunge,
                              CharContextId_LandSlam};
    // Each state is tried on the attacker and then on the victim. The restart in between matters
    // because the clash timer is shared, and one still running would hide a clash that should have
    // failed the test.
    for (int32_t state : states)
        for (int32_t who = 0; who < 2; ++who) {
            TearDown();
            SetUp();
            (who ? victims[0] : ch).ctx.contextId = int16_t(state);
            Step(ch, kGlowFrame);
            EXPECT_EQ(Sfx_PlayRecord.byId[90], 0) << state << " " << who;
        }
}

// The armed blow (its ends 0.2 and 0.5 ahead of the centre) on a victim
// standing 0.6 ahead, with 2 stored by the arming.
TEST_F(CharBladeTest, TheArmedBlowTakesTheItemsDamageByteOrTheStoredAmount) {
    // One blow on a victim with 10 health. The stored 2 leaves 8, an item byte of 3 leaves 7, and
    // the same byte against a player counts 1 and leaves 9. Between players a power-up doubles the
    // stored 2 to 4 and leaves 6, but against an AI it stays 2.
    struct Row {
        const char* what;
        bool itemDamage;  // capability B 0x8000
        int32_t item;     // 0 none held, 1 a held record without an item, 2 an item
        uint8_t damage;   // the item type's damage byte
        bool playerVictim;
        bool playerAttacker;  // with a running power-up when powerUp
        bool powerUp;
        uint8_t health;  // the victim's health afterwards
    } rows[] = {
        {"no item damage: the stored amount", false, 2, 5, false, false, false, 8},
        {"the item's byte against an AI victim", true, 2, 3, false, false, false, 7},
        {"a held record without an item: the stored amount", true, 1, 3, false, false, false, 8},
        {"nothing held: the stored amount", true, 0, 3, false, false, false, 8},
        {"a byte against a player counts 1", true, 2, 3, true, true, false, 9},
        {"a zero byte against a player counts 0", true, 2, 0, true, true, false, 10},
        {"between players", false, 0, 0, true, true, false, 8},
        {"between players with a power-up: doubled", false, 0, 0, true, true, true, 6},
        {"a power-up against an AI victim", false, 0, 0, false, true, true, 8},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        TearDown();
        SetUp();
        // The box now reaches from z 0.2 to 1.0, which covers the armed blade's 0.2 to 0.5.
        Place(victims[0], 0.6f);
        ch.frameFlags = 0x80;
        ch.hitTakenAmount = 2.0f;
        ch.capabilityMask2 = r.itemDamage ? 0x8000 : 0;
        GizItemType type{};
        type.damage = r.damage;
        GizItem item;
        item.type = &type;
        CarriedItem record{};
        record.item = r.item == 2 ? &item : nullptr;
        // Three cases come out of the item number: no record, a record whose item is null, and a
        // full one. The first two must fall back to the stored amount without reading a damage
        // byte.
        ch.carryCurrent = r.item ? &record : nullptr;
        if (r.playerVictim)
            Player(victims[0], 1);
        if (r.playerAttacker)
            Player(ch, 0);
        ch.powerUpTime = r.powerUp ? 5.0f : 0.0f;
        Step(ch, kGlowArmed);
        // The effect comes once even in the row where the damage is 0, so it follows from the
        // contact and not from lost health.
        EXPECT_EQ(CharEffectSeams_Record.effects, 1);
        EXPECT_EQ(victims[0].health, r.health);
        // The item, its type and the record are locals of this pass, so the pointer is cleared
        // before they go out of scope.
        ch.carryCurrent = nullptr;
    }
}

// Normally one trail point is added per step, joining the two locators. In water of known height a
// second, mirrored point follows in slot 4: with the surface at 1.5 and the blade at 1.0, the
// mirrored height is 2 * 1.5 - 1.0 = 2.0.
TEST_F(CharBladeTest, TheTrailJoinsTheBladesLocatorPairAndMirrorsItInWater) {
    TrailProbe trails;
    const struct {
        const char* what;
        std::function<void(GameObject&, CharTypeData&)> arrange;
        int32_t points;
        int32_t slot;  // of the last point, from the trail key
        float ay, bz;  // the last point's first end's height, second end's z
    } cases[] = {
        {"locators 0 and 1", [](GameObject&, CharTypeData&) {}, 1, 0, 1.0f, 1.0f},
        {"the type's pair for the blade",
         [](GameObject& a, CharTypeData& d) {
             // A pair set in the type replaces locators 0 and 1. The new ends are at height 2 and
             // z 3, values the default pair cannot give. In the next row both ends name locator 2,
             // which makes no line, so the default pair is used again.
             d.streakLocators[0][0] = 2;
             d.streakLocators[0][1] = 3;
             SetLocator(a, 2, {0.0f, 2.0f, 0.0f});
             SetLocator(a, 3, {0.0f, 2.0f, 3.0f});
         },
         1, 0, 2.0f, 3.0f},
        {"a pair of one locator: 0 and 1",
         [](GameObject&, CharTypeData& d) { d.streakLocators[0][0] = d.streakLocators[0][1] = 2; },
         1, 0, 1.0f, 1.0f},
        {"in water: mirrored about its surface",
         [](GameObject& a, CharTypeData&) {
             a.underWater = 1;
             a.waterHeight = 1.5f;
         },
         2, 4, 2.0f, 1.0f},
        {"water of unknown height",
         [](GameObject& a, CharTypeData&) {
             a.underWater = 1;
             a.waterHeight = kGameObjectNoGround;
         },
         1, 0, 1.0f, 1.0f},
        {"off screen", [](GameObject& a, CharTypeData&) { a.onScreen = 0; }, 0, 0, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        // Fills the table with 0xFF bytes, meaning that the type names no pair of its own; a row
        // that wants one writes it in its arrange step.
        std::memset(data.streakLocators, 0xFF, sizeof data.streakLocators);
        ch.onScreen = 1;
        ch.trailSlot = 40;
        ch.waterHeight = kGameObjectNoGround;
        c.arrange(ch, data);
        // Cleared after the arranging and right before the step, so the points seen can come only
        // from this one step.
        TrailProbe::Clear(ch);
        Step(ch, kGlowSwing);
        const TrailSeen seen = TrailProbe::Seen(ch);
        EXPECT_EQ(seen.points, c.points);
        // Without a point there is no last one whose slot, ends and life could be compared.
        if (!c.points)
            continue;
        EXPECT_EQ(seen.slot, c.slot);
        EXPECT_FLOAT_EQ(seen.a.y, c.ay);
        EXPECT_FLOAT_EQ(seen.b.z, c.bz);
        EXPECT_FLOAT_EQ(seen.life, 0.18f);
    }
}

// Armed, the blade runs 0.2 to 0.5 ahead of the centre along the facing
// (behind it in "Swipe"), wherever the locators are.
TEST_F(CharBladeTest, TheArmedBladeLiesAlongTheFacing) {
    // Heading is a 16-bit angle in which 0 faces +z and 0x8000, half a turn, faces -z. The swipe
    // reverses the blade once more, so a swipe at 0x8000 reaches a victim at +0.6 again, and one
    // at 0 reaches -0.6.
    const struct {
        uint16_t heading;
        bool swipe;
        float victimZ;
        bool hit;
    } cases[] = {
        {0, false, 0.6f, true}, {0, false, -0.6f, false},   {0x8000, false, -0.6f, true},
        {0, true, -0.6f, true}, {0x8000, true, 0.6f, true}, {0, true, 0.6f, false},
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        // At x 5 the locators are far outside the victim's box, which ends at x 0.4. A hit
        // therefore proves that the armed blade was placed from the centre and the heading.
        SetLocator(ch, 0, {5.0f, 1.0f, 0.0f});  // far to the side
        SetLocator(ch, 1, {5.0f, 1.0f, 1.0f});
        ch.heading = c.heading;
        if (c.swipe)
            ch.ctx.contextId = int16_t(CharContextId_Swipe);
        Place(victims[0], c.victimZ);
        ch.frameFlags = 0x80;
        ch.hitTakenAmount = 1.0f;
        Step(ch, kGlowArmed);
        EXPECT_EQ(victims[0].health < 10, c.hit) << c.heading << " " << c.swipe << " " << c.victimZ;
    }
}

TEST_F(CharBladeTest, AFlyingPartTheBladeMeetsEndsUnlessItHurtsOrStays) {
    constexpr uint32_t kBreakable = 0x8000000;  // the blade's other kind bit
    // A swinging blade is met at its locators, so the part flies at z 1.0, the blade's end. An
    // armed one lies along the facing from 0.2 to 0.5, so there the part is put at 0.6.
    const struct {
        const char* what;
        uint32_t flagsA;
        uint8_t flagsB;
        uint8_t glow;
        bool own;  // the blade's own character threw it
        QoVec at;  // where the part flies
        int32_t kills;
    } cases[] = {
        {"breakable, swinging", kBreakable, 0, kGlowSwing, false, {0.0f, 1.0f, 1.0f}, 1},
        {"breakable, armed (facing)", kBreakable, 0, kGlowArmed, false, {0.0f, 1.0f, 0.6f}, 1},
        {"hurts", kPartHurts, 0, kGlowSwing, false, {0.0f, 1.0f, 1.0f}, 0},
        {"stays", kBreakable, kPartStayAlive, kGlowSwing, false, {0.0f, 1.0f, 1.0f}, 0},
        {"no kind the blade meets", kPartCollectable, 0, kGlowSwing, false, {0.0f, 1.0f, 1.0f}, 0},
        {"its own", kBreakable, 0, kGlowSwing, true, {0.0f, 1.0f, 1.0f}, 0},
        {"out of reach", kBreakable, 0, kGlowSwing, false, {0.0f, 1.0f, 6.0f}, 0},
        {"only a swinging or armed blade", kBreakable, 0, kGlowFrame, false, {0.0f, 1.0f, 1.0f}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        Place(victims[0], 20.0f);  // no victim in reach
        PartSpawnDescriptor q = Parts_DefaultDescriptor;
        q.position = &c.at;
        q.instance = kPartInstanceNull;
        // A part from the blade's own character is spared. The other rows need some other owner,
        // and the far victim serves for that.
        q.owner = c.own ? &ch : &victims[1];
        FlyingPart* part = Parts_Spawn(&q, 0);
        ASSERT_NE(part, nullptr);
        // The flags are written after the spawn, so they replace whatever the default descriptor
        // gave the part and the row alone decides its kind.
        part->flagsA = c.flagsA;
        part->flagsB = c.flagsB;
        Step(ch, c.glow);
        EXPECT_EQ(Parts_Counts.kills, c.kills);
        // The kill count and the part's own live bit must agree, so a kill that was counted but
        // left the part flying would fail.
        EXPECT_EQ((part->state & kFlyingPartLive) == 0, c.kills == 1);
    }
}

TEST_F(CharMeleeTest, APunchDropsAnObjectTargetWhoseKindKeepsPunchesOff) {
    Give({kAnimPunch1_1});
    // The level's destructibles answer the player's search with the object
    // just ahead of it; a fire object keeps punches off.
    const struct {
        uint64_t kindFlags;
        bool kept;
    } cases[] = {{kBlowUpPunch, true}, {kBlowUpPunch | kBlowUpFire, false}};
    for (const auto& c : cases) {
        BlowUpTestWorld level;
        // The object stands 0.8 ahead and 0.5 up, within the reach of the target search, in both
        // rows. Only its kind flags differ.
        BlowUp* object = level.Add({ch.pos.x, ch.pos.y + 0.5f, ch.pos.z + 0.8f}, c.kindFlags);
        ASSERT_NE(object, nullptr);
        ch.ctx.contextId = -1;
        // Cleared because the world of the previous row is gone, and a pointer left from it could
        // be taken for a target found now.
        ch.ctx.ctxObject = nullptr;
        Punch(1);
        // The punch starts in both rows; an object that keeps punches off costs the punch its
        // target, not the blow itself.
        EXPECT_TRUE(InCtx(CharContextId_Punch)) << c.kindFlags;
        EXPECT_EQ(ch.ctx.ctxObject, c.kept ? object : nullptr) << c.kindFlags;
    }
}

TEST_F(CharBladeTest, AnAIOffScreenHitsItsChosenObjectAtOnce) {
    // Three things must hold together: the attacker is an AI, it is off screen, and frame bit
    // 0x1000 is set. The other rows drop one or more of these and the object keeps all its hits.
    const struct {
        const char* what;
        bool player;
        uint8_t onScreen;
        uint32_t frameFlags;
        int32_t hits;
    } cases[] = {
        {"an AI that breaks objects, off screen", false, 0, 0x1000, 1},
        {"the same on screen", false, 1, 0x1000, 0},
        {"an AI that does not break objects", false, 0, 0, 0},
        {"a player off screen", true, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        Place(victims[0], 20.0f);  // no victim in reach
        BlowUp object;
        // Hides the fixture's type data of the same name inside this loop; here the name means the
        // object's data.
        BlowUpData data = {};
        data.soundSample = -1;
        object.data = &data;
        object.hitsLeft = 5;
        if (c.player)
            Player(ch, 0);
        ch.onScreen = c.onScreen;
        ch.frameFlags = c.frameFlags;
        ch.actionGizmo = &object;
        Step(ch, kGlowArmed);
        EXPECT_EQ(5 - object.hitsLeft, c.hits);
        // The object lives only for this pass, so the character must not keep pointing at it when
        // the next row tears down.
        ch.actionGizmo = nullptr;
    }
}

// The punch's time runs out and its impact (scripted) sets the state: a
// player back to none with analogue control, holding its boomerang while
// moving on screen, starts aiming it. The record's flag byte shows whether
// the aim start ran (it clears the byte); the type's boomerang flag decides
// whether aiming starts.
TEST_F(CharMeleeTest, AnImpactThatEndsThePunchMayLeadToTheBoomerangAim) {
    using Arrange = std::function<void(GameObject&)>;
    const struct {
        const char* what;
        Arrange arrange;
        // The state the impact hook writes: -1 for none, or a guard, which must stand and must not
        // be replaced by aiming.
        int16_t stateAfter;
        bool canAim;
        // Asked means that the aim start was called, aimBit that it succeeded. The second row
        // separates the two: the record's flag is cleared, but without the ability no aiming
        // begins.
        bool asked;
        bool aimBit;
    } cases[] = {
        {"every condition, aiming starts", [](GameObject&) {}, -1, true, true, true},
        {"every condition, no aim", [](GameObject&) {}, -1, false, true, false},
        {"analogue control off", [](GameObject&) { CharMelee_Switches.analogue = 0; }, -1, true,
         false, false},
        {"the boomerang is away", [](GameObject&) { CharWorldHook_Record.holdsBoomerang = false; },
         -1, true, false, false},
        {"not moving", [](GameObject& c) { c.areaFlags = 0; }, -1, true, false, false},
        {"behind the camera", [](GameObject& c) { c.screenPos.z = 0.0f; }, -1, true, false, false},
        {"an AI", [](GameObject& c) { c.charFlags &= ~kCharFlagPlayerControlled; }, -1, true, false,
         false},
        {"the impact began a guard", [](GameObject&) {}, int16_t(CharContextId_Hold), true, false,
         false},
    };
    BoomerangType boomerang{};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        Give({kAnimPunch1_1});
        BoomerangRecord record{};
        record.flag = 1;
        ch.boomerangRecord = &record;
        data.boomerang = &boomerang;
        // The bit is set or cleared explicitly in every row, so the answer does not depend on what
        // the type data held before.
        data.abilities = c.canAim ? data.abilities | 0x20000000u : data.abilities & ~0x20000000u;
        // From here every condition for the aim is made true; the row's arrange step then takes
        // one away. A new condition in the code needs a line here, or the first row stops passing.
        CharMelee_Switches.analogue = 1;
        CharWorldHook_Record.holdsBoomerang = true;
        ch.followFlags = 0;
        ch.framesSinceEvent = 1;
        ch.onScreen = 1;
        ch.screenPos.z = 0.5f;
        Punch(1);
        ASSERT_TRUE(InCtx(CharContextId_Punch));
        ch.areaFlags = 0x80;  // moving
        c.arrange(ch);
        g_stateAfterImpact = c.stateAfter;
        // With 0.01 s left and no press, the next call runs the punch out. That call gives the
        // impact, the hook writes the scripted state, and the check for the boomerang follows on
        // that state.
        ch.ctx.ctxTimer = 0.01f;
        Char_Punch(&ch, 0, &ch, 1, 0, 1.0f, 0);
        EXPECT_EQ(record.flag == 0, c.asked);
        EXPECT_EQ((ch.followFlags & kCharFollowBoomerangAim) != 0, c.aimBit);
        // On success the aim start sets its own state, Boomerang. In all other rows the context
        // must still be what the hook wrote.
        EXPECT_EQ(ch.ctx.contextId, c.aimBit ? CharContextId_Boomerang : c.stateAfter)
            << "the state stands unless aiming starts";
        // The record is a local of this pass and the boomerang type a local of the test, so both
        // pointers are cleared before either can be used after its end.
        data.boomerang = nullptr;
        ch.boomerangRecord = nullptr;
        CharWorldHookSeamsResetForTests();
    }
}

TEST_F(CharMeleeTest, APunchOutOfAPushBlendsTheCameraOverHalfASecond) {
    Give({kAnimPunch1_1});
    const struct {
        int32_t state;
        float blend;
    } cases[] = {{-1, 0.0f}, {CharContextId_PushObstacle, 0.5f}};
    for (const auto& c : cases) {
        // The camera is global, so it is reset for each row; a blend left over from an earlier
        // punch could otherwise be read as this one's.
        GameCameraResetForTests();
        GameCam_Main.mode = CAM_FOLLOW;
        // The start replaces this state with Punch, so the code has to look at the old state
        // before it switches. Coming from no state gives a blend of 0, coming from the push gives
        // 0.5.
        ch.ctx.contextId = int16_t(c.state);
        Punch(1);
        ASSERT_TRUE(InCtx(CharContextId_Punch)) << c.state;
        EXPECT_FLOAT_EQ(GameCam_Main.blendDuration, c.blend) << c.state;
    }
}

}  // namespace
