// Guards, holds, the reach test, facing, action-target searches and the
// impact of blows, on characters of a synthetic model.
#include "game/characters/CharMeleeImpact.h"
#include "game/characters/CharLeap.h"

#include "game/characters/CharLeap.h"
#include "game/characters/tests/meleeimpact_fixture.h"
#include "game/gizmos/tests/blowup_world.h"

#include <cmath>

namespace meleeimpact_test {
namespace {

// A() strikes and V() is struck; data[0] is the attacker's type record and data[1] the victim's.
// To be able to block, a victim needs guard anims in its slots and the same anims on the model,
// hence the two helpers.
class CharMeleeImpactTest : public MeleeImpactFixture {
protected:
    // The victim's guard anims: the first `count` of the six.
    void Guards(GameObject& c, int32_t count) {
        // Slots from `count` on keep what they held before.
        for (int32_t g = 0; g < count; ++g)
            c.guardAnims[g] = int16_t(kGuard0 + g);
    }
    void GiveGuards() { Give({kGuard0, kGuard0 + 1, kGuard0 + 2, kGuard0 + 3}); }
};

TEST_F(CharMeleeImpactTest, ABlockNeverRepeatsTheGuardAnimItPlayedLast) {
    GiveGuards();
    const struct {
        const char* what;
        int16_t slots[kGuardAnimCount];
        // A slot counts only if the model has its anim, and two slots with the same anim count
        // once.
        int32_t distinct;  // guard anims the picks may use
    } cases[] = {
        {"three anims", {kGuard0, kGuard0 + 1, kGuard0 + 2, -1, -1, -1}, 3},
        {"two anims", {kGuard0, kGuard0 + 1, -1, -1, -1, -1}, 2},
        {"one the model lacks", {kGuard0, 999, kGuard0 + 1, -1, -1, -1}, 2},
        {"the same anim twice", {kGuard0 + 3, kGuard0 + 3, -1, -1, -1, -1}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::copy(std::begin(c.slots), std::end(c.slots), V().guardAnims);
        // No guard anim has been played yet, so the first pick is unrestricted.
        V().lastGuardAnim = -1;
        bool used[kGuardAnimCount] = {};
        int32_t previous = -1;
        // Enough picks for each usable anim to turn up at least once, which the count after the
        // loop requires.
        for (int32_t i = 0; i < 60; ++i) {
            ASSERT_EQ(Char_StartBlock(&V()), 1);
            const int32_t anim = V().ctx.ctxAnim;
            ASSERT_GE(anim, kGuard0);
            // The range check also guards the index into `used` below, which is why it is an
            // ASSERT.
            ASSERT_LT(anim, kGuard0 + kGuardAnimCount);
            // With a single usable anim there is nothing else to choose, so repeating it is
            // allowed.
            if (c.distinct > 1) {
                EXPECT_NE(anim, previous);
            }
            used[anim - kGuard0] = true;
            previous = anim;
        }
        EXPECT_EQ(std::count(std::begin(used), std::end(used), true), c.distinct);
        EXPECT_TRUE(InCtx(V(), CharContextId_Block));
    }
    // Without a guard anim on the model, or with the slots of a record not
    // given its guard anims (0: the walk anim, which the model has), the
    // block does not start.
    Give({kAnimWalk});
    V().guardAnims[0] = V().guardAnims[1] = 999;
    V().guardAnims[2] = kAnimWalk;
    // Starts in a hold, so that the empty state afterwards shows what a refused block does: it
    // ends the state the character was in.
    In(V(), CharContextId_Hold);
    EXPECT_EQ(Char_StartBlock(&V()), 0);
    EXPECT_EQ(V().ctx.contextId, kCharContextNone);
}

// The block anims step in only when no guard slot is filled. A filled slot whose anim the model
// lacks still keeps them out, and the result is no block.
TEST_F(CharMeleeImpactTest, WithoutGuardSlotsTheBlockAnimsServeAsGuards) {
    GiveGuards();
    const struct {
        const char* what;
        int16_t guard;      // guard slot 0 (the others empty)
        int16_t blocks[3];  // the three block anims
        int32_t anim;       // the guard anim shown, -1 no block
    } cases[] = {
        {"no guard slot: a block anim", -1, {999, kGuard0 + 2, -1}, kGuard0 + 2},
        {"a guard slot comes first", kGuard0 + 1, {kGuard0 + 2, -1, -1}, kGuard0 + 1},
        {"a guard slot the model lacks: no block", 999, {kGuard0 + 2, -1, -1}, -1},
        {"neither", -1, {-1, -1, 999}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Leaves the block of the previous case, so the state checked below can come only from
        // this call.
        In(V(), kCharContextNone);
        V().lastGuardAnim = -1;
        V().guardAnims[0] = c.guard;
        std::copy(std::begin(c.blocks), std::end(c.blocks), V().blockAnims);
        EXPECT_EQ(Char_StartBlock(&V()), c.anim >= 0 ? 1 : 0);
        EXPECT_EQ(InCtx(V(), CharContextId_Block), c.anim >= 0);
        if (c.anim >= 0) {
            EXPECT_EQ(V().ctx.ctxAnim, c.anim);
        }
    }
}

TEST_F(CharMeleeImpactTest, ABlockGuardsAgainstItsThreat) {
    GiveGuards();
    Guards(V(), 1);
    int32_t bolt = 0, danger = 0;
    // The order matters: the checks below use `>= kComboLate` for both combo threats and `>=
    // kPunch` for the threats that come from a character.
    enum Threat { kNothing, kBolt, kObject, kPunch, kItem, kWhip, kComboLate, kComboInTime };
    const struct {
        const char* what;
        Threat threat;
        uint16_t blockKinds;
        int32_t result;
        float timer;
        uint32_t controlBits;
        int32_t step;
    } cases[] = {
        {"nothing", kNothing, 0, 1, kAnimLength, 0, 0},
        {"a bolt", kBolt, 0, 1, kAnimLength, 0, 0},
        {"a dangerous object", kObject, 0, 1, kAnimLength, 0, 0},
        {"a punch", kPunch, 0, 1, kAnimLength, 0x1, 0x34},
        {"an item", kItem, 0, 1, kAnimLength, 0x1, 0x34},
        {"a whip", kWhip, 0, 1, kAnimLength, 0x2, 0x34},
        {"a combo about to land", kComboLate, 0, 0, 0.0f, 0, 0},
        {"a combo it can block", kComboInTime, kBlockKindsComboWeapons, 1, 0.1f, 0, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The threat pointers are all rewritten in each pass, so only the case's own threat is
        // present.
        V().blockObject = c.threat == kBolt ? &bolt : nullptr;
        V().threatObject = c.threat == kObject ? &danger : nullptr;
        V().threatPunch = c.threat == kPunch ? &A() : nullptr;
        V().threatItem = c.threat == kItem ? &A() : nullptr;
        V().threatWhip = c.threat == kWhip ? &A() : nullptr;
        V().threatCombo = c.threat >= kComboLate ? &A() : nullptr;
        V().blockKinds = c.blockKinds;
        V().heading = 0x8000;  // it faces the attacker
        V().controlFlags = 0;
        V().blockAttacker = nullptr;
        V().blockPartnerStep = 0;
        V().blockCooldown = 0.0f;
        // Preset to the opposite of the expected 0: the call clears it even when it refuses the
        // block.
        V().blockSettled = 1;
        V().guardedObject = V().guardedPart = nullptr;
        A().ctx.ctxAnim = 0x1234;
        A().ctx.ctxKind = 2;  // comboing
        // While the attacker is comboing, the awaited step is taken from this field, hence the 6
        // in the table.
        A().actionKind = 6;
        EXPECT_EQ(Char_StartBlock(&V()), c.result);
        EXPECT_FLOAT_EQ(V().ctx.ctxTimer, c.timer);
        EXPECT_EQ(V().controlFlags, c.controlBits);
        EXPECT_EQ(V().blockPartnerStep, c.step);
        EXPECT_EQ(V().blockSettled, 0);
        EXPECT_EQ(V().guardedObject, c.threat == kBolt ? &bolt : nullptr);
        EXPECT_EQ(V().guardedPart, c.threat == kObject ? &danger : nullptr);
        // The attacker is remembered only for a block against a character. Bolts and objects are
        // kept in their own fields, and a refused combo keeps nothing.
        const bool waits = c.threat >= kPunch && c.threat != kComboLate;
        EXPECT_EQ(V().blockAttacker, waits ? &A() : nullptr);
        // Refusing a combo that is about to land starts a cooldown of 0.5 s before the next try.
        EXPECT_FLOAT_EQ(V().blockCooldown, c.threat == kComboLate ? 0.5f : 0.0f);
    }
    // Outside the combo mode the awaited step is the third action byte + 1,
    // and a third byte of 2 is a blow about to land.
    A().ctx.ctxKind = 0;
    // The loop's last case left A() as the combo threat and the victim able to block combo
    // weapons, so this call succeeds and awaits step 1 + 1 = 2.
    A().ctx.ctxByte3 = 1;
    EXPECT_EQ(Char_StartBlock(&V()), 1);
    EXPECT_EQ(V().blockPartnerStep, 2);
    A().ctx.ctxByte3 = 2;
    V().blockKinds = 0;
    EXPECT_EQ(Char_StartBlock(&V()), 0);
}

TEST_F(CharMeleeImpactTest, TheReachTestKeepsToTheBlowsSide) {
    // The blow covers the half in front of the attacker, or the half behind it for a backward
    // blow. Exactly beside, at x = 1, still counts as in front.
    const struct {
        const char* what;
        QoVec target;
        uint32_t bits;
        bool partner;
        int32_t inReach;
    } cases[] = {
        {"ahead, near", {0.0f, 0.0f, 1.0f}, 0, true, 1},
        {"ahead, beyond radii and extra", {0.0f, 0.0f, 1.6f}, 0, true, 0},
        {"behind", {0.0f, 0.0f, -1.0f}, 0, true, 0},
        {"behind, a backward blow", {0.0f, 0.0f, -1.0f}, kMeleeImpactBackward, true, 1},
        {"ahead, a backward blow", {0.0f, 0.0f, 1.0f}, kMeleeImpactBackward, true, 0},
        {"beside", {1.0f, 0.0f, 0.0f}, 0, true, 1},
        {"no partner", {0.0f, 0.0f, 1.0f}, 0, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        V().pos = c.target;
        A().ctx.ctxBits = c.bits;
        // The partner must be set in the attacker's own state. Passing the victim as an argument
        // is not enough, as the last case shows.
        A().ctx.ctxTarget = c.partner ? &V() : nullptr;
        EXPECT_EQ(Char_InReach(&A(), &V(), 0.5f), c.inReach);
    }
}

TEST_F(CharMeleeImpactTest, TurningFacesThePointThePartnerOrTheObject) {
    BlowUp object;
    object.position = {-2.0f, 0.0f, 0.0f};
    // Heading 0 is +z and a full turn is 0x10000, so +x is 0x4000, -z is 0x8000 and -x is 0xC000.
    // Point, partner and object lie in three different directions, so the heading tells which one
    // was faced.
    const QoVec east = {3.0f, 0.0f, 0.0f};
    V().pos = {0.0f, 0.0f, -4.0f};
    A().ctx.ctxTarget = &V();
    A().actionGizmo = &object;
    // A given point comes before the partner and the object, although both are set.
    EXPECT_EQ(Char_TurnToFace(&A(), &east), 1);
    EXPECT_EQ(A().targetHeading, 0x4000);
    EXPECT_EQ(Char_TurnToFace(&A(), nullptr), 1);
    EXPECT_EQ(A().targetHeading, 0x8000);  // the partner
    V().deadKind = 2;
    EXPECT_EQ(Char_TurnToFace(&A(), nullptr), 1);
    EXPECT_EQ(A().targetHeading, 0xC000);  // a dead partner: the object
    A().actionGizmo = nullptr;
    // A marker value: the last check below finds it unchanged, so neither the call without a
    // target nor the one with a locked heading wrote to it.
    A().targetHeading = 0x1111;
    EXPECT_EQ(Char_TurnToFace(&A(), nullptr), 0);
    // A locked heading still returns 1. The result tells that there was something to face, not
    // that the character turns.
    A().modeFlags = kModeFlagHeadingLocked;
    EXPECT_EQ(Char_TurnToFace(&A(), &east), 1);
    EXPECT_EQ(A().targetHeading, 0x1111);
}

TEST_F(CharMeleeImpactTest, TheGuardPose) {
    const struct {
        const char* what;
        // A pointer, because the state ids are variables that are read when the case runs. Null
        // stands for no state.
        int32_t* state;
        int8_t mode;
        bool ghost;
        bool pose;
    } cases[] = {
        {"no state", nullptr, 0, false, false},
        {"a row with the guard flag", &CharContextId_Punch, 0, false, true},
        {"the lunge jump", &CharContextId_Jump, 3, false, true},
        {"another jump", &CharContextId_Jump, 2, false, false},
        {"a ghost's combo", &CharContextId_Combo, 0, true, true},
        {"a combo", &CharContextId_Combo, 0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The mode separates the lunge (3), which counts as a guard pose, from the other jump (2),
        // which does not.
        In(V(), c.state ? *c.state : kCharContextNone, c.mode);
        data[1].abilities = c.ghost ? kCharAbilityGhost : 0u;
        EXPECT_EQ(Char_IsInGuardPose(&V()), c.pose);
    }
}

// The hook is a plain function without a context argument, so its answer and its call count are
// kept in globals.
int32_t g_holdAnswer = 0;
int32_t g_holdCalls = 0;
// An answer of 0 lets the normal hold go on. With 2 the hook has taken the request over, and
// Char_StartHold does not enter the hold state.
int32_t HoldHook(GameObject*) {
    ++g_holdCalls;
    return g_holdAnswer;
}

TEST_F(CharMeleeImpactTest, AHoldStartsWithOrWithoutTheGamesHook) {
    GiveGuards();
    Guards(V(), 2);
    Player(V());
    PadInput pad = {};
    // The hold is kept up by the action button, so the victim must be a player with a pad of its
    // own.
    V().input = &pad;
    const struct {
        const char* what;
        bool hook;
        int32_t answer;
        bool holds;
    } cases[] = {
        {"no hook", false, 0, true},
        {"the hook lets it", true, 0, true},
        {"the hook takes it (2)", true, 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MeleeImpact_Hooks.hold = c.hook ? HoldHook : nullptr;
        g_holdAnswer = c.answer;
        g_holdCalls = 0;
        In(V(), kCharContextNone);
        // A value to watch: it survives a normal hold and is cleared when the hook takes over.
        V().whipHoldTimeAlt = 0.7f;
        data[1].sounds[kCharSoundPunch] = 42;
        Char_StartHold(&V());
        EXPECT_EQ(g_holdCalls, c.hook ? 1 : 0);
        EXPECT_EQ(InCtx(V(), CharContextId_Hold), c.holds);
        EXPECT_FLOAT_EQ(V().whipHoldTimeAlt, c.holds ? 0.7f : 0.0f);
        if (c.holds) {
            EXPECT_FLOAT_EQ(V().ctx.ctxTimer, 0.3f);
            EXPECT_GE(V().ctx.ctxAnim, kGuard0);
            EXPECT_EQ(Sfx_RawRecord.sound, 42);  // its strike sound
        }
    }
    // The hold lasts 0.3 s, then as long as the action button is held.
    MeleeImpact_Hooks.hold = nullptr;
    Char_StartHold(&V());
    // The button stays down for twelve updates, which is longer than the timed part. That is why
    // the single update after the release ends the hold at once.
    pad.held = 0x80;
    for (int32_t i = 0; i < 12; ++i)
        Hold_Update(&V());
    EXPECT_TRUE(InCtx(V(), CharContextId_Hold));
    pad.held = 0;
    Hold_Update(&V());
    EXPECT_EQ(V().ctx.contextId, kCharContextNone);
    // No guard anim: no hold.
    V().guardAnims[0] = V().guardAnims[1] = -1;
    // Starts from a block to show that a hold without a usable guard anim also ends the current
    // state.
    In(V(), CharContextId_Block);
    Char_StartHold(&V());
    EXPECT_EQ(V().ctx.contextId, kCharContextNone);
}

TEST_F(CharMeleeImpactTest, ARegisteredHitIsStoredDoubledForAPoweredPlayer) {
    // The doubling needs a player and running power-up time together: 2.0 becomes 4.0 only in the
    // last case, while an AI with the same power-up stores 2.0.
    const struct {
        const char* what;
        bool player;
        float powerUp;
        float stored;
    } cases[] = {
        {"an AI", false, 1.0f, 2.0f},
        {"a player", true, 0.0f, 2.0f},
        {"a powered player", true, 1.0f, 4.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The AI case uses another character, since Player() changes the one it is given.
        GameObject& ch = c.player ? A() : B();
        if (c.player)
            Player(ch);
        ch.powerUpTime = c.powerUp;
        // Starts with one bit set: the call adds 0x5 and keeps the 0x2, which makes 0x7.
        ch.glowOn = 0x2;
        Char_RegisterHitTaken(&ch, 2.0f);
        EXPECT_FLOAT_EQ(ch.hitTakenAmount, c.stored);
        EXPECT_EQ(ch.glowOn, 0x7);
        EXPECT_TRUE(ch.ctx.ctxBits & kMeleeImpactStruck);
    }
}

TEST_F(CharMeleeImpactTest, AnActionTargetSearchTriesCharactersThenDestructibles) {
    BlowUpTestWorld blowUps(&world);
    // A punchable crate just ahead of the attacker; a case without an
    // object has it broken already.
    BlowUp& crate = *blowUps.Add({0.0f, 0.5f, 1.2f}, kBlowUpPunch, 5);
    // Who stands ahead of the attacker: the first character pass finds an
    // enemy (no player slot, on the other side), only the second finds a
    // character with a player slot.
    enum Ahead { kNobody, kEnemy, kPlayerSlot };
    // The search runs in stages and stops at the first find: enemies, then destructibles (players
    // only), then characters with a player slot if the low flag bits are 1. A kept search leaves
    // characters out and looks at destructibles even for an AI.
    const struct {
        const char* what;
        bool player;
        int32_t keep;
        int32_t flags;
        Ahead ahead;
        BlowUp* object;
        int32_t objectSearches;
        bool foundCharacter;
        bool foundObject;
    } cases[] = {
        {"a character first", true, 0, 0x11, kEnemy, &crate, 0, true, false},
        {"then destructibles, then the second pass", true, 0, 0x11, kPlayerSlot, nullptr, 1, true,
         false},
        {"a destructible ends it", true, 0, 0x11, kPlayerSlot, &crate, 1, false, true},
        {"an AI skips destructibles", false, 0, 0x11, kPlayerSlot, &crate, 0, true, false},
        {"low bits not 1: no second pass", true, 0, 0x12, kPlayerSlot, nullptr, 1, false, false},
        {"nobody ahead, nothing to break", true, 0, 0x11, kNobody, nullptr, 1, false, false},
        {"a kept search", false, 1, 0x11, kEnemy, &crate, 1, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The crate stays in the world throughout. Marking it as blown is what takes it out of the
        // search.
        crate.state = c.object ? 0 : kBlowUpStateBlown;
        A().charFlags = kCharFlagInUse | kCharFlagActive |
                        (c.player ? uint32_t(kCharFlagPlayerControlled) : 0u);
        A().playerIndex = c.player ? 0 : -1;
        A().modeFlags = c.player ? 0 : 0x4;  // an AI attacker is on the other side
        // Without the in-use and active flags the victim is not a candidate, which stands for
        // nobody being there.
        V().charFlags = c.ahead == kNobody ? 0u : uint32_t(kCharFlagInUse | kCharFlagActive);
        V().playerIndex = c.ahead == kPlayerSlot ? 1 : -1;
        V().modeFlags = c.ahead == kEnemy ? 0x4 : 0;
        // Starts with a wrong character in it, so the cases that expect null prove that an old
        // result is cleared.
        CharActionTargets found = {&B(), nullptr, nullptr, nullptr};
        const int32_t result = Char_FindActionTarget(&A(), 2.0f, 0.6f, 1, c.keep, &found, c.flags);
        EXPECT_EQ(found.character, c.foundCharacter ? &V() : nullptr);
        EXPECT_EQ(found.destructible != nullptr, c.foundObject);
        EXPECT_EQ(result, c.foundCharacter || c.foundObject ? 1 : 0);
    }
    // Flag 0x4 forces the range test: an AI's own opponent beyond the range
    // is found only without it.
    A().charFlags = kCharFlagInUse | kCharFlagActive;
    A().playerIndex = -1;
    A().modeFlags = 0x4;
    V().charFlags = kCharFlagInUse | kCharFlagActive;
    V().playerIndex = -1;
    V().modeFlags = 0;
    // 30 units away against a range of 2, so only a search without the range test can return it.
    V().pos = {0.0f, 0.0f, 30.0f};
    V().ai.character = &V();
    // The opponent link goes from one AI record to the other, and the character is reached through
    // that record's back pointer, which is why it is set first.
    A().ai.opponent = &V().ai;
    // 0x8 is tried alone and together with 0x4 to show that it has no influence on the range test.
    for (int32_t flags : {0x0, 0x4, 0x8, 0xC}) {
        SCOPED_TRACE(flags);
        CharActionTargets found = {};
        Char_FindActionTarget(&A(), 2.0f, 0.0f, 1, 0, &found, flags);
        EXPECT_EQ(found.character, (flags & 0x4) ? nullptr : &V());
    }
    A().ai.opponent = nullptr;
}

// The hooks carry no context, so their calls are counted in globals, which the test clears before
// each pass.
int32_t g_guardCalls = 0;
void GuardHook(GameObject*, GameObject*) { ++g_guardCalls; }
int32_t g_resultCalls = 0;
const QoVec* g_resultPoint = nullptr;
void ResultHook(GameObject*, const QoVec* point) {
    ++g_resultCalls;
    g_resultPoint = point;
}

TEST_F(CharMeleeImpactTest, ABlowOnAHoldingGuardClashesWithOrWithoutTheHooks) {
    GiveGuards();
    Guards(V(), 2);
    // The clash itself must not depend on the hooks, so the same checks run with and without them.
    for (bool hooks : {false, true}) {
        SCOPED_TRACE(hooks ? "hooks" : "no hooks");
        MeleeImpact_Hooks.guard = hooks ? GuardHook : nullptr;
        MeleeImpact_Hooks.result = hooks ? ResultHook : nullptr;
        g_guardCalls = g_resultCalls = 0;
        // Clears the recorded sounds, so the count of one sword sound holds for this pass alone.
        CharStrikeSeamsResetForTests();
        In(V(), CharContextId_Hold);
        // Facing away from the attacker at first, so the guard has half a turn to make: from 0 to
        // 0x8000.
        V().heading = 0;
        // The result is the address of the victim's own centre, not a copy. It is returned
        // although the guard stops the damage, so a non-null point means contact and not a hurt.
        EXPECT_EQ(Char_MeleeHit(&A(), &V(), 0.0f, 0.0f), &V().centre);
        EXPECT_EQ(V().lastAttacker, nullptr);  // no hurt
        EXPECT_EQ(CharSfx_Record.swordSounds, 1);
        EXPECT_EQ(V().targetHeading, 0x8000);  // its guard turns to the blow
        EXPECT_EQ(g_guardCalls, hooks ? 1 : 0);
        EXPECT_EQ(g_resultCalls, hooks ? 1 : 0);
        EXPECT_TRUE(A().controlFlags & kMeleeControlBlowHit);
    }
}

// Being able to block combo weapons decides the outcome. With it, the blow makes the attacker the
// victim's combo threat and starts a block; without it, the victim is hurt. The contact point is
// returned in both cases.
TEST_F(CharMeleeImpactTest, AnArmedBlowHurtsOrStartsTheVictimsBlock) {
    GiveGuards();
    Guards(V(), 2);
    A().capabilityMask2 = 0x1000;  // an armed blow
    for (uint16_t blockKinds : {uint16_t(0), uint16_t(kBlockKindsComboWeapons)}) {
        SCOPED_TRACE(blockKinds);
        const bool blocks = blockKinds != 0;
        // State, last attacker and threat are cleared, so the checks cannot see what the previous
        // pass left.
        In(V(), kCharContextNone);
        V().lastAttacker = nullptr;
        V().threatCombo = nullptr;
        V().blockKinds = blockKinds;
        EXPECT_EQ(Char_MeleeHit(&A(), &V(), 0.0f, 0.0f), &V().centre);
        EXPECT_EQ(V().lastAttacker != nullptr, !blocks);
        EXPECT_EQ(V().threatCombo, blocks ? &A() : nullptr);
        EXPECT_EQ(InCtx(V(), CharContextId_Block), blocks);
    }
}

TEST_F(CharMeleeImpactTest, AComboBlowOnAGuardingVictimClashesInsteadOfHurting) {
    // The loop clears only Sfx_PlayRecord, so the case with the weapon's own sound, which goes to
    // Sfx_RawRecord, has to be the last.
    const struct {
        const char* what;
        bool guarding;
        int32_t weaponClash;
        int32_t clash85;
        int32_t ownClash;
    } cases[] = {
        {"not guarding: no clash", false, -1, 0, 0},
        {"guarding: the clash sound", true, -1, 1, 0},
        {"guarding: the weapon's own clash", true, 77, 0, 77},
    };
    GizItemType weapon{};
    // -1 means that the weapon has no such sound; a zeroed entry would be a sound id.
    for (int16_t& sound : weapon.sounds)
        sound = -1;
    GizItem item;
    item.type = &weapon;
    CarriedItem held{};
    held.item = &item;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Sfx_PlayRecord = {};
        V().controlFlags2 = c.guarding ? kCharControl2AlwaysBlocks : 0u;
        weapon.sounds[kGizItemSfxBlock] = int16_t(c.weaponClash);
        // The victim carries the weapon: the clash takes its sound from the guard's weapon, not
        // from the attacker's.
        V().carryCurrent = &held;
        A().ctx.ctxTarget = &V();
        // The clash is reached through the registering of the hit here, with no call to
        // Char_MeleeHit.
        Char_RegisterHitTaken(&A(), 1.0f);
        EXPECT_EQ(Sfx_PlayRecord.byId[kSfxGuardClash], c.clash85);
        EXPECT_EQ(Sfx_RawRecord.sound, c.ownClash);
        EXPECT_EQ(V().lastAttacker, nullptr);
    }
    // `held` and `item` are locals, so the character must not keep pointing at them.
    V().carryCurrent = nullptr;
}

TEST_F(CharMeleeImpactTest, AnArmedBlowDealsTheHeldWeaponsDamageByteOrTheStoredAmount) {
    A().capabilityMask2 = 0x1000;  // an armed blow
    A().hitTakenAmount = 2.0f;
    GizItemType weapon{};
    // Differs from the stored amount of 2.0, so the health left shows which was dealt: 4 - 2 = 2
    // or 4 - 3 = 1.
    weapon.damage = 3;
    GizItem item;
    CarriedItem held{};
    held.item = &item;
    // A full copy of the victim, written back before each case, so damage and reactions do not add
    // up over the loop.
    const GameObject unhurt = V();
    enum Held { kNothing, kWeapon, kNoType };
    const struct {
        const char* what;
        Held held;
        int32_t healthLeft;
    } cases[] = {
        {"no weapon: the stored amount", kNothing, 2},
        {"the weapon's damage byte", kWeapon, 1},
        {"a weapon without its type record: the stored amount", kNoType, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // An item can lack its type record. The damage byte is then out of reach and the stored
        // amount is used, as with empty hands.
        item.type = c.held == kWeapon ? &weapon : nullptr;
        A().carryCurrent = c.held == kNothing ? nullptr : &held;
        V() = unhurt;
        Char_MeleeHit(&A(), &V(), 0.0f, 0.0f);
        EXPECT_EQ(V().health, c.healthLeft);
    }
    A().carryCurrent = nullptr;
}

TEST_F(CharMeleeImpactTest, APlayersBlowOnAnAICountsAComboUnderTheComboRules) {
    A().ctx.ctxTarget = &V();
    Player(A());
    const GameObject fresh = V();
    // The best count is updated from the second hit on, so a first hit leaves it at 0. A protected
    // victim neither raises nor resets the counter. A flip jump resets it only while the rules are
    // off.
    const struct {
        const char* what;
        bool rules;
        bool flipJump;  // the attacker blows from a flip jump
        float protect;  // the victim's protection time
        uint8_t before, after, best;
    } cases[] = {
        {"rules off: no count", false, false, 0.0f, 3, 3, 0},
        {"rules off in a flip jump: the counter resets", false, true, 0.0f, 3, 0, 0},
        {"the first hit", true, false, 0.0f, 0, 1, 0},
        {"the second hit is the best yet", true, false, 0.0f, 1, 2, 2},
        {"a counted hit in a flip jump keeps counting", true, true, 0.0f, 1, 2, 2},
        {"a protected victim: no count", true, false, 1.0f, 1, 1, 0},
        {"the counter stops at 255", true, false, 0.0f, 255, 255, 255},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Restores the victim's health and state, so that every case strikes the same fresh
        // target.
        V() = fresh;
        V().protectTime = c.protect;
        Arcade_SeamRecord.comboRules = c.rules;
        if (c.flipJump)
            In(A(), CharContextId_Jump, int8_t(kJumpKindFlip));
        else
            In(A(), kCharContextNone);
        A().comboHits = c.before;
        A().bestComboHits = 0;
        // The counter is a single byte. At 255 another hit leaves it there, where a plain
        // increment would wrap to 0.
        Char_MeleeHit(&A(), &V(), 0.0f, 0.5f);  // in reach
        EXPECT_EQ(A().comboHits, c.after);
        EXPECT_EQ(A().bestComboHits, c.best);
    }
}

int32_t g_damageCalls = 0;
// Replaces the computed damage with 3.0 when installed; the counter proves that one blow asks for
// it once.
float DamageHook(GameObject*, GameObject*) {
    ++g_damageCalls;
    return 3.0f;
}

TEST_F(CharMeleeImpactTest, APunchHurtsParriesOrMisses) {
    A().ctx.ctxTarget = &V();
    data[0].sounds[kCharSoundPunchHit] = 55;
    data[1].runSpeed = 2.0f;
    const struct {
        const char* what;
        QoVec at;
        uint16_t blockKinds;
        bool knockedOut;
        bool bothPlayersPunching;
        bool damageHook;
        // The expected point depends on the characters, so each case computes it. The casts give
        // the lambdas the exact return type they need to convert to this function pointer.
        const QoVec* (*expected)(GameObject& a, GameObject& v);
        bool hurt;
        int32_t parrySounds;
    } cases[] = {
        {"cannot block punches",
         {0.0f, 0.0f, 1.0f},
         0,
         false,
         false,
         false,
         [](GameObject&, GameObject& v) { return static_cast<const QoVec*>(&v.centre); },
         true,
         0},
        {"the damage hook",
         {0.0f, 0.0f, 1.0f},
         0,
         false,
         false,
         true,
         [](GameObject&, GameObject& v) { return static_cast<const QoVec*>(&v.centre); },
         true,
         0},
        {"parries",
         {0.0f, 0.0f, 1.0f},
         kBlockKindsPunches,
         false,
         false,
         false,
         [](GameObject&, GameObject& v) { return static_cast<const QoVec*>(&v.centre); },
         false,
         2},
        {"knocked out: cannot parry",
         {0.0f, 0.0f, 1.0f},
         kBlockKindsPunches,
         true,
         false,
         false,
         [](GameObject&, GameObject& v) { return static_cast<const QoVec*>(&v.centre); },
         true,
         0},
        {"out of reach",
         {0.0f, 0.0f, 3.0f},
         0,
         false,
         false,
         false,
         [](GameObject&, GameObject&) { return static_cast<const QoVec*>(nullptr); },
         false,
         0},
        {"behind",
         {0.0f, 0.0f, -1.0f},
         0,
         false,
         false,
         false,
         [](GameObject&, GameObject&) { return static_cast<const QoVec*>(nullptr); },
         false,
         0},
        {"two players punching each other",
         {0.0f, 0.0f, 1.0f},
         0,
         false,
         true,
         false,
         [](GameObject&, GameObject&) { return static_cast<const QoVec*>(nullptr); },
         false,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the recorded sounds, so a parry's two sword sounds are not added to those of an
        // earlier case.
        CharStrikeSeamsResetForTests();
        MeleeImpact_Hooks.damage = c.damageHook ? DamageHook : nullptr;
        g_damageCalls = 0;
        V().pos = c.at;
        // The centre is set by hand along with the position, because no update runs here to derive
        // it.
        V().centre = {c.at.x, 0.5f, c.at.z};
        // At rest before the blow, so a positive z speed afterwards can come only from the push.
        V().vel = {};
        V().health = 4;
        V().lastAttacker = nullptr;
        V().blockKinds = c.blockKinds;
        // A knocked-out victim is hurt although it has the block kind for punches.
        V().koAmount = c.knockedOut ? 1.0f : 0.0f;
        V().heading = 0;
        V().targetHeading = 0;
        In(A(), c.bothPlayersPunching ? CharContextId_Punch : kCharContextNone);
        In(V(), c.bothPlayersPunching ? CharContextId_Punch : kCharContextNone);
        for (GameObject* ch : {&A(), &V()}) {
            ch->charFlags = kCharFlagInUse | kCharFlagActive |
                            (c.bothPlayersPunching ? kCharFlagPlayerControlled : 0u);
            // Two players need two different slots, and -1 marks both as AI in the other cases.
            ch->playerIndex = c.bothPlayersPunching ? int8_t(ch == &A() ? 0 : 1) : int8_t(-1);
        }
        const QoVec* point = Char_MeleeHit(&A(), &V(), 0.0f, 0.5f);
        EXPECT_EQ(point, c.expected(A(), V()));
        EXPECT_EQ(V().lastAttacker != nullptr, c.hurt);
        EXPECT_EQ(g_damageCalls, c.damageHook ? 1 : 0);
        if (c.hurt) {
            EXPECT_EQ(Sfx_RawRecord.sound, 55);  // the blow sound at the victim
            EXPECT_FLOAT_EQ(Sfx_RawRecord.position.z, V().centre.z);
        }
        EXPECT_EQ(CharSfx_Record.swordSounds, c.parrySounds);
        if (c.parrySounds) {
            EXPECT_EQ(V().targetHeading, 0x8000);  // it faces the attacker
        }
        // A parried punch gives a contact point and pushes the victim too; it only spares it the
        // damage.
        if (point) {
            EXPECT_GT(V().vel.z, 0.0f);  // pushed along the attacker's yaw
        } else if (!c.bothPlayersPunching) {
            EXPECT_EQ(Sfx_RawRecord.sound, 55);  // missed: at the attacker
            EXPECT_FLOAT_EQ(Sfx_RawRecord.position.z, A().centre.z);
        }
    }
}

TEST_F(CharMeleeImpactTest, ABlowWithoutAVictimBreaksTheDestructibleAimedAt) {
    BlowUpTestWorld blowUps(&world);
    BlowUp& crate = *blowUps.Add({0.0f, 0.5f, 1.0f}, kBlowUpPunch, 5, 0.5f);
    const struct {
        const char* what;
        float y;
        uint8_t blownUp;
        bool hit;
    } cases[] = {
        {"level with it", 0.5f, 0, true},
        {"above the attacker", 3.0f, 0, false},
        {"already broken", 0.0f, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        crate.position = {0.0f, c.y, 1.0f};
        // The bounds move with the position, as a box one unit high that starts at the crate's y.
        // Raised to 3.0, it is clear of the blow.
        crate.boundsMin = {-0.5f, c.y, 0.5f};
        crate.boundsMax = {0.5f, c.y + 1.0f, 1.5f};
        crate.state = c.blownUp ? kBlowUpStateBlown : 0;
        // Refilled for each case: a hit takes one away and leaves 4, a miss leaves the 5.
        crate.hitsLeft = 5;
        A().actionGizmo = &crate;
        // As with a victim, the result is the address of the position inside the object that was
        // struck.
        EXPECT_EQ(Char_MeleeHit(&A(), nullptr, 0.0f, 0.0f), c.hit ? &crate.position : nullptr);
        EXPECT_EQ(crate.hitsLeft, c.hit ? 4 : 5);
        EXPECT_EQ(crate.state & kBlowUpStatePunched, c.hit ? kBlowUpStatePunched : 0);
        EXPECT_TRUE(A().ctx.ctxBits & kMeleeImpactStruck);
    }
}

TEST_F(CharMeleeImpactTest, TheComboApproachSlowsAndBacksOffNearItsTarget) {
    Give({kSwing0});
    // The approach speed is scaled by the anim's own forward speed, here 2.0: at the inner reach
    // the attacker backs off at -2.0, and half way between the reaches it stands still.
    SetForwardSpeed(kSwing0, 2.0f);
    BlowUp target;
    // The same distance of 0.5 gives -2.0 in a combo but 0 in the lunge, whose narrower reaches
    // put it at the half-way point.
    const struct {
        const char* what;
        int32_t* state;
        int8_t mode;
        float distance;
        int32_t result;
        float speed;
    } cases[] = {
        {"not comboing", nullptr, 0, 0.5f, 0, 0.0f},
        {"beyond the outer reach", &CharContextId_Combo, 0, 1.2f, 0, 0.0f},
        {"inside the inner reach", &CharContextId_Combo, 0, 0.5f, 1, -2.0f},
        {"half way", &CharContextId_Combo, 0, 1.0f, 1, 0.0f},
        {"the lunge: narrower reaches", &CharContextId_Jump, 3, 0.5f, 1, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        In(A(), c.state ? *c.state : kCharContextNone, c.mode);
        A().ctx.ctxAnim = kSwing0;
        A().heading = 0;
        // A value that no case expects, so a result of 1 must have written both components. With
        // heading 0 the whole speed is in the second one.
        A().moveVelocity[0] = A().moveVelocity[1] = 9.0f;
        target.position = {0.0f, 0.0f, c.distance};
        A().actionGizmo = &target;
        EXPECT_EQ(Combo_ApproachSpeed(&A()), c.result);
        if (c.result) {
            EXPECT_NEAR(A().moveVelocity[0], 0.0f, 1e-5f);
            EXPECT_NEAR(A().moveVelocity[1], c.speed, 1e-5f);
        }
    }
}

TEST_F(CharMeleeImpactTest, TheNextAttackAnimsFollowTheTypesList) {
    Give({kSwing0, kSwing0 + 1, kSwing0 + 3});  // the model lacks kSwing0 + 2
    // The list names an anim the model lacks. It is skipped without ending the walk: after kSwing0
    // + 1 come kSwing0 + 3 and then, round the end, kSwing0. The current anim itself is left out.
    const int16_t list[] = {kSwing0, kSwing0 + 1, kSwing0 + 2, kSwing0 + 3};
    const struct {
        const char* what;
        int32_t current;
        bool single;
        std::vector<int16_t> next;
    } cases[] = {
        {"no current: every listed anim it has", -1, false, {kSwing0, kSwing0 + 1, kSwing0 + 3}},
        {"after the current, round the list", kSwing0 + 1, false, {kSwing0 + 3, kSwing0}},
        {"single: only the next", kSwing0 + 1, true, {kSwing0 + 3}},
        {"the last wraps round", kSwing0 + 3, true, {kSwing0}},
        {"not listed: the current as last resort", kSwing0 + 4, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // This type flag cuts the result down to the first anim that would follow.
        data[0].singleAttackAnim = c.single ? 1 : 0;
        int16_t out[15] = {};
        // The last argument is 0 and the result still holds up to three anims, so the maximum does
        // not limit a search that has a list.
        const int32_t n = Char_PickAttackAnim(&A(), c.current, list, 4, out, 0, 0);
        EXPECT_EQ(std::vector<int16_t>(out, out + n), c.next);
    }
    int16_t out[15] = {};
    // The current anim is the last resort and has to be on the model: kSwing0 is and is returned,
    // whereas the unlisted kSwing0 + 4 above is not and gives an empty result.
    EXPECT_EQ(Char_PickAttackAnim(&A(), kSwing0, list, 0, out, 0, 0), 1);  // no list
    EXPECT_EQ(out[0], kSwing0);
}

TEST_F(CharMeleeImpactTest, WithoutAListTheModelsOwnSetIsItsAnimsFlaggedForIt) {
    Give({kSwing0, kSwing0 + 1, kSwing0 + 2, kSwing0 + 3, kSwing0 + 4});
    SetAnimFlags(kSwing0 + 1, kAttackAnimSetPunch);
    SetAnimFlags(kSwing0 + 2, kAttackAnimSetItemCombo);
    // An additional flag bit does not take an anim out of the set; the set's own bit is what
    // counts.
    SetAnimFlags(kSwing0 + 3, kAttackAnimSetPunch | 0x1);
    // The search starts after the current anim, goes round the model's anims once and leaves the
    // current one out: from kSwing0 + 3 the punch set gives kSwing0 + 1 alone.
    const struct {
        const char* what;
        int32_t current;
        int32_t set;
        uint32_t most;
        std::vector<int16_t> next;
    } cases[] = {
        {"the punch set", -1, kAttackAnimSetPunch, 0xF, {kSwing0 + 1, kSwing0 + 3}},
        {"the item-combo set", -1, kAttackAnimSetItemCombo, 0xF, {kSwing0 + 2}},
        {"from the one after the current", kSwing0 + 1, kAttackAnimSetPunch, 0xF, {kSwing0 + 3}},
        {"round to the start", kSwing0 + 3, kAttackAnimSetPunch, 0xF, {kSwing0 + 1}},
        {"no more than asked", -1, kAttackAnimSetPunch, 1, {kSwing0 + 1}},
        {"no set asked: the current", kSwing0 + 4, 0, 0xF, {kSwing0 + 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Room for 15 anims, which matches the largest maximum the cases ask for, 0xF.
        int16_t out[15] = {};
        const int32_t n = Char_PickAttackAnim(&A(), c.current, nullptr, 0, out, c.set, c.most);
        EXPECT_EQ(std::vector<int16_t>(out, out + n), c.next);
    }
}

}  // namespace
}  // namespace meleeimpact_test
