// The whip strike: the crack chooser's rows and sides, the start, strike and
// impact phases, the break-out, the whip reaching a character (hurt, or
// tied up from aiming), the obstacle pull with its finishing anim, and the
// impact effect's point.

#include "game/characters/WhipStrike.h"

#include "davade/qocore/qoseams.h"
#include "dovidaz/Effects/CharEffectSeams.h"
#include "dovidaz/charsys/CharInst.h"
#include "game/characters/BlastApplySeams.h"
#include "game/characters/CharAnimTable.h"
#include "game/characters/CharHits.h"
#include "game/characters/CharStun.h"
#include "game/characters/SuperCarry.h"
#include "game/characters/WhipTether.h"
#include "game/characters/WhipTieSeams.h"
#include "game/characters/WhipUse.h"
#include "game/characters/tests/charfight_fixture.h"
#include "game/creatures/AttackFlags.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/BlowUp.h"
#include "game/gizmokinds/CourseObstacles.h"
#include "game/gizmokinds/WhipUseSeams.h"
#include "game/gizmokinds/tests/grapple_world.h"
#include "game/gizmos/LevelProp.h"
#include "game/gizmos/WareGizmo.h"
#include "game/hud/HintSystem.h"
#include "game/levels/GameConfig.h"
#include "game/levels/LevelPhysics.h"
#include "game/progress/WhipUseSeams.h"
#include "physics/dynamics/pholmworld.h"
#include "physics/pholmpool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>

namespace {

using charfight_test::CharFightFixture;

// Free anim ids for the whip's names, in slot order.
constexpr int16_t kWhipStrikeAnimBase = 740;
// Maps a whip slot to the id this fixture registers for it: slot 0 is 740 and slot 29, the last
// name in the table, is 769.
int16_t WhipStrikeId(int32_t slot) { return int16_t(kWhipStrikeAnimBase + slot); }

// Registers a name for each named whip slot, while the model starts without these animations, so a
// test chooses what its character can play. Leaving animations out is how the fallbacks are
// reached.
class WhipStrikeTest : public CharFightFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(CharFightFixture::SetUp());
        // The order must match the whip's slot constants, because a slot number is used as an
        // index into this list. A name in the wrong place would give the right slot the wrong
        // animation.
        static const char* const kNames[] = {
            "whip_start",       "whip_start_left",     "whip_start_right",
            "whip_crack",       "whip_crack_up",       "whip_crack_down",
            "whip_crack_left",  "whip_crack_left_up",  "whip_crack_left_down",
            "whip_crack_right", "whip_crack_right_up", "whip_crack_right_down",
            "whip_crack_run",   "whip_crack_jump",     "whip_break",
            "whip_bash",        "whip_swing_start",    "whip_swing_swing",
            "whip_swing_jump",  "whip_target",         "whip_pull_start",
            "whip_pull_pull",   "whip_pull_end",       "whip_hang_start",
            "whip_hang_hang",   "whip_hang_end",       "whip_spin",
            "whip_spin_idle",   "whip_start_boss",     "whip_crack_boss"};
        for (int32_t i = 0; i < int32_t(std::size(kNames)); ++i)
            names[size_t(kWhipStrikeAnimBase + i)] = kNames[i];
        CharAnimNames_Set(names.data(), nullptr);
        // The look-up stores the ids once, so it has to come after the names are set.
        WhipAnims_Lookup();
        GameFrameTime = charleap_test::kDt;
    }
    void TearDown() override {
        WhipStrikeResetForTests();
        // Ropes outlive the characters they tie, so they are freed here before the base fixture
        // goes.
        Tether_FreeAll();
        HintSystemResetForTests();
        WhipGizmoSearchResetForTests();
        WhipItemSeamsResetForTests();
        WhipTieSeamsResetForTests();
        GameConfigResetForTests();
        CharEffectSeamsResetForTests();
        BlastApplySeamsResetForTests();
        AttackFlagsResetForTests();
        CharStunResetForTests();
        CharHitsResetForTests();
        CourseObstaclesResetForTests();
        CharFightFixture::TearDown();
    }
    // The model has these whip slots.
    void GiveSlots(std::initializer_list<int32_t> slots) {
        // Entries add up over a test: a second call extends the model and cannot take an animation
        // away. Tests that compare having one with not having it must run the case without it
        // first.
        for (int32_t s : slots)
            AddEntry(WhipStrikeId(s), 9);
        fixture->def.BuildAnimTable();
    }
    // A player's whipper at the origin whose blows deal damage this frame.
    GameObject& Whipper() {
        GameObject& w = PlacePlayer(0, 0, 0.0f, 0.0f);
        w.frameFlags |= 0x80;
        return w;
    }
    // Every named slot but `missing` (-1: all).
    void GiveAllBut(int32_t missing) {
        // Stops before the grab crack slot, because that slot shares its name, and so its id, with
        // an earlier one.
        for (int32_t s = 0; s < kWhipAnimGrabCrack; ++s)
            if (s != missing)
                AddEntry(WhipStrikeId(s), 9);
        fixture->def.BuildAnimTable();
    }
    // The crack chosen for a character showing the start slot, toward a
    // target one unit ahead and `height` above its centre.
    std::string Choose(GameObject& w, int32_t start, float height) {
        // The context's animation is both input and result: the chooser reads the side from the
        // start animation shown and then writes the crack over it.
        w.ctx.ctxAnim = WhipStrikeId(start);
        const QoVec target = {0.0f, w.centre.y + height, 1.0f};
        if (!Whip_ChooseCrackAnim(&target, &w))
            return "(none)";
        return AnimName(w.ctx.ctxAnim);
    }
    std::string AnimName(int32_t id) const {
        return id >= 0 && names[size_t(id)] ? names[size_t(id)] : "(none)";
    }
    // Frames of the whip until it leaves "Whip" (at most n); the anim's frame
    // counter runs at 30 per second.
    int32_t Run(GameObject& c, int32_t n) {
        int32_t i = 0;
        for (; i < n && In(c, CharContextId_Whip); ++i) {
            // The counter is moved before the update, so the update sees the new frame. Nothing
            // else advances it here, and the return value tells how many frames ran before the
            // whip ended.
            c.anim.frame += 1.0f;
            Whip_StrikeUpdate(&c);
        }
        return i;
    }
};

// Places fighter 0 at the origin showing the start slot and asks the
// chooser for a target one unit ahead and `height` above its centre.
TEST_F(WhipStrikeTest, CrackChooserPicksTheRowByPitchAndKeepsTheStartSide) {
    GiveAllBut(-1);
    // The target is one unit ahead, so its height is the tangent of the pitch. 0.2 is about 11
    // degrees and stays level, 1.0 is 45 degrees and leaves the level row, and 0.41 is about 22.3
    // degrees, just under the limit. The left side has no boss crack, so a big character aiming
    // down there gets the level one.
    const struct {
        const char* what;
        int32_t start;  // slot of the start anim the action shows
        float targetY;  // the target's height above the centre, 1 unit ahead
        bool big;
        const char* expected;
    } cases[] = {
        {"level target, straight", kWhipAnimStart, 0.2f, false, "whip_crack"},
        {"above, straight", kWhipAnimStart, 1.0f, false, "whip_crack_up"},
        {"below, straight", kWhipAnimStart, -1.0f, false, "whip_crack_down"},
        {"below, straight, big", kWhipAnimStart, -1.0f, true, "whip_crack_boss"},
        {"above, left start keeps left", kWhipAnimStartLeft, 1.0f, false, "whip_crack_left_up"},
        {"below, left, big: no left boss column", kWhipAnimStartLeft, -1.0f, true,
         "whip_crack_left"},
        {"level, right start", kWhipAnimStartRight, 0.0f, false, "whip_crack_right"},
        {"below, right start", kWhipAnimStartRight, -1.0f, false, "whip_crack_right_down"},
        {"just under 22.5 degrees stays level", kWhipAnimStart, 0.41f, false, "whip_crack"},
    };
    for (const auto& c : cases) {
        GameObject& w = Place(0, 0.0f, 0.0f);
        if (c.big)
            w.statusFlags |= kWhipBigCharacter;
        EXPECT_EQ(Choose(w, c.start, c.targetY), c.expected) << c.what;
    }
}

TEST_F(WhipStrikeTest, CrackChooserFallsBackToTheLevelRowOfItsSide) {
    // Taking out one crack checks that the fallback keeps the side: up on the left becomes level
    // left, not straight up, and the right side still finds its own upward crack.
    GiveAllBut(kWhipAnimCrackLeftUp);
    GameObject& w = Place(0, 0.0f, 0.0f);
    EXPECT_EQ(Choose(w, kWhipAnimStartLeft, 1.0f), "whip_crack_left");
    EXPECT_EQ(Choose(w, kWhipAnimStartRight, 1.0f), "whip_crack_right_up");
}

TEST_F(WhipStrikeTest, CrackChooserWithoutAStartAnimPicksALevelCrackTheModelHas) {
    GiveSlots({kWhipAnimCrackRight});
    GameObject& w = Place(0, 0.0f, 0.0f);
    w.ctx.ctxAnim = -1;
    // With no target and no start animation there is neither a pitch nor a side, so the chooser
    // takes a level crack that the model owns, here the right one.
    EXPECT_EQ(Whip_ChooseCrackAnim(nullptr, &w), 1);
    EXPECT_EQ(AnimName(w.ctx.ctxAnim), "whip_crack_right");

    GameObject& bare = Place(1, 5.0f, 0.0f);
    // Without a model no crack can be chosen: the result is 0 and the animation field keeps its
    // value.
    bare.model = nullptr;
    bare.ctx.ctxAnim = -1;
    EXPECT_EQ(Whip_ChooseCrackAnim(nullptr, &bare), 0);
    EXPECT_EQ(bare.ctx.ctxAnim, -1);
}

// The whip reaching a character hurts the victim, not the whipper.
TEST_F(WhipStrikeTest, HitCharacterTakesAHitPointFromTheVictim) {
    GameObject& w = Whipper();
    GameObject& v = Place(1, 0.0f, 0.8f);
    v.modeFlags |= kModeFlagBaddie;
    // Keeps the whipper's health, so a swap of the two arguments inside the hit would show up as a
    // loss on the wrong side.
    const uint8_t whipperHealth = w.health;
    Whip_HitCharacter(&w, &v);
    EXPECT_EQ(v.health, 3);
    EXPECT_EQ(w.health, whipperHealth);
    EXPECT_TRUE(v.actionFlags & kCharActionWhipped);
}

TEST_F(WhipStrikeTest, HitFromAimingKnocksOutForTheTieTimeAndTethersOrSparks) {
    const struct {
        const char* what;
        bool playerVictim;
        int32_t levelTime;
        int32_t tetherRule;
        int32_t tieAnswer;
        // -1 marks rows where the tie took hold, and the timer check is skipped for them.
        float knockOut;  // the victim's knock-out timer, read when the tie failed
        bool tethered;   // a rope holds the victim and both ends are linked
        int32_t sparks;  // impact effects fired
    } cases[] = {
        {"AI victim: the level's time", false, 45, 0, 0, 45.0f, false, 1},
        {"player's character: 30 s", true, 45, 0, 0, 30.0f, false, 1},
        {"tie took, rule on: a rope", false, 30, 1, 1, -1.0f, true, 0},
        {"tie took, rule off: a spark", false, 30, 0, 1, -1.0f, false, 1},
        {"tie failed, rule on: no rope", false, 30, 1, 0, 30.0f, false, 1},
    };
    // The rope is a body of the level's physics world.
    PholmPool_ResetForTests();
    // The rope needs a real physics world, so this one is handed out as the current level's for
    // the whole test. The pool is reset before it is built and again after it is gone.
    std::unique_ptr<PholmWorld> physics(new PholmWorld(64));
    WorldInfo level = {};
    WorldInfo* const savedLevel = WorldInfo_Current;
    WorldInfo_Current = &level;
    WorldInfo_PhysicsWorldAnswer = physics.get();
    for (const auto& c : cases) {
        Tether_FreeAll();
        // Adds no whip slot and just rebuilds the table; the victim's tied-up animation is added
        // right after, because these cases end in that state.
        GiveSlots({});
        AddEntry(kAnimDeactivated, 9);
        fixture->def.BuildAnimTable();
        QoSeamsResetForTests();
        CharEffectSeamsResetForTests();
        GameObject& w = Whipper();
        GameObject& v = c.playerVictim ? PlacePlayer(1, 1, 0.0f, 0.8f) : Place(1, 0.0f, 0.8f);
        // This bit marks a strike that came from aiming. It turns the blow from damage into a
        // knock-out, which is why the victim's health must still be 4 at the end.
        w.ctx.ctxBits2 |= kWhipBit2FromAim;
        Whip_LevelTieTime = c.levelTime;
        GameRules.whipTetherOnTieUp = c.tetherRule;
        WhipTie_Record.answer = c.tieAnswer;
        Whip_HitCharacter(&w, &v);
        EXPECT_TRUE(In(v, CharContextId_Deactivated)) << c.what;
        if (c.knockOut >= 0.0f) {
            EXPECT_FLOAT_EQ(v.ctx.ctxTimer, c.knockOut) << c.what;
        }
        // The rope is checked from three sides: its slot, the victim's flag and the whipper's
        // partner link. In these rows a victim gets either a rope or a spark, and a rope needs
        // both the rule and a successful tie.
        EXPECT_EQ(Tether_FindSlot(&v) >= 0, c.tethered) << c.what;
        EXPECT_EQ((v.tetherFlags & kTetherFlagTethered) != 0, c.tethered) << c.what;
        EXPECT_EQ(w.tetherPartner == &v, c.tethered) << c.what;
        EXPECT_EQ(CharEffectSeams_Record.effects, c.sparks) << c.what;
        EXPECT_EQ(v.health, 4) << c.what;
        // The links on both characters are cleared by hand, so the next case does not begin with a
        // pair that is already tied.
        w.tetherFlags = v.tetherFlags = 0;
        w.tetherPartner = v.tetherPartner = nullptr;
    }
    // The ropes are bodies in this world and must go before it is destroyed. The global pointers
    // to the world and to the level on this stack are put back before that too.
    Tether_FreeAll();
    WorldInfo_PhysicsWorldAnswer = nullptr;
    WorldInfo_Current = savedLevel;
    physics.reset();
    PholmPool_ResetForTests();
}

// Start anim, strike, impact at the hit key frame, end.
TEST_F(WhipStrikeTest, CharacterCrackHitsAtTheKeyFrameAndEnds) {
    GiveSlots({kWhipAnimStart, kWhipAnimCrack});
    SetStrikeFrame(WhipStrikeId(kWhipAnimCrack), 5);
    GameObject& w = Whipper();
    GameObject& v = Place(1, 0.0f, 0.8f);
    v.modeFlags |= kModeFlagBaddie;
    Whip_Start(&w, kWhipModeCharacterCrack, WhipAnim(kWhipAnimStart));
    // The target is written after the start call and before the strike; the strike takes it from
    // the context once the start animation has run out.
    w.ctx.ctxTarget = &v;
    ASSERT_TRUE(In(w, CharContextId_Whip));
    EXPECT_EQ(AnimName(w.ctx.ctxAnim), "whip_start");
    // The kind stays 0 during the start animation and takes the mode's value when the strike
    // begins, so it tells the two phases apart.
    EXPECT_EQ(w.actionKind, 0);

    // The start anim lasts 0.3 s.
    Run(w, 9);
    // Nine frames at 30 per second use up the 0.3 s of the start animation, and the crack has
    // begun but has not hit yet.
    ASSERT_EQ(w.actionKind, kWhipModeCharacterCrack);
    EXPECT_EQ(AnimName(w.ctx.ctxAnim), "whip_crack");
    EXPECT_EQ(v.health, 4);
    // Frames 2, 3, 4: not yet.
    Run(w, 3);
    EXPECT_EQ(v.health, 4);
    // The next frame is number 5, the key frame set above, and the victim drops from 4 to 3.
    Run(w, 1);
    EXPECT_EQ(v.health, 3);
    EXPECT_EQ(Sfx_PlayRecord.byId[kWhipSfxHit], 2);  // the hit's and the strike's
    EXPECT_LE(Run(w, 20), 7);                        // to the anim's end, then out of "Whip"
    EXPECT_FALSE(In(w, CharContextId_Whip));
    // The frames after the impact must not hit again, so the health is still 3 when the whip ends.
    EXPECT_EQ(v.health, 3);
}

TEST_F(WhipStrikeTest, AStrikeWithoutKeyFrameHitsAtTheEndAndADroppedTargetMisses) {
    GiveSlots({kWhipAnimCrack});
    GameObject& w = Whipper();
    GameObject& v = Place(1, 0.0f, 0.8f);
    v.modeFlags |= kModeFlagBaddie;
    Whip_Start(&w, kWhipModeCharacterCrack, WhipAnim(kWhipAnimStart));
    Whip_BeginStrike(&w, &v, nullptr);  // no "whip_start": the strike begins at once
    // Without a key frame the blow waits for the animation's end: eight frames in, the victim is
    // still unhurt.
    Run(w, 8);
    EXPECT_EQ(v.health, 4);
    Run(w, 20);
    EXPECT_EQ(v.health, 3);
    EXPECT_FALSE(In(w, CharContextId_Whip));

    GameObject& gone = Place(2, 0.0f, 0.8f);
    Whip_Start(&w, kWhipModeCharacterCrack, WhipAnim(kWhipAnimStart));
    Whip_BeginStrike(&w, &gone, nullptr);
    // The victim dies after the strike has taken it as target. The strike has to notice this at
    // the impact: no health is lost and the miss sound plays.
    gone.deadKind = 2;
    Run(w, 20);
    EXPECT_EQ(gone.health, 4);
    EXPECT_EQ(Sfx_PlayRecord.byId[kWhipSfxMiss], 1);
}

TEST_F(WhipStrikeTest, StickFarFromTheHeadingBreaksOutOnlyWithTheRule) {
    const struct {
        const char* what;
        int32_t rule;
        // A full turn is 0x10000, so 0x638E is 140 degrees and 0x5C72 is 130. The limit lies
        // between them, measured from a heading of 0.
        uint16_t stick;  // the stick's world yaw; the heading is 0
        bool cancelled;
    } cases[] = {
        {"behind, rule on", 1, 0x8000, true},
        {"140 degrees, rule on", 1, 0x638E, true},
        {"130 degrees, rule on", 1, 0x5C72, false},
        {"behind, rule off", 0, 0x8000, false},
    };
    for (const auto& c : cases) {
        GiveSlots({kWhipAnimCrack});
        GameRules.whipBreakoutMoving = c.rule;
        GameObject& w = Whipper();
        GameObject& v = Place(1, 0.0f, 0.8f);
        Whip_Start(&w, kWhipModeCharacterCrack, WhipAnim(kWhipAnimStart));
        Whip_BeginStrike(&w, &v, nullptr);
        pad.stickMag = 1.0f;
        pad.stickAngle = c.stick;
        Run(w, 1);
        EXPECT_EQ(!In(w, CharContextId_Whip), c.cancelled) << c.what;
        // Clears the stick so that its direction does not reach the next case's start and strike.
        pad = {};
    }
}

TEST_F(WhipStrikeTest, BreakOutIsAllowedByModeAndPhase) {
    GameRules.whipBreakoutMoves = 1;
    // Kind 0 is the start phase, where the character crack and the item grab can still be left.
    // The item grab stays open until its impact is done, while the air crack can be left even
    // afterwards. The super carry grab, the obstacle pull and the special move refuse in the
    // phases listed.
    const struct {
        uint8_t mode;
        uint8_t kind;
        bool impactDone;
        int32_t expected;
    } cases[] = {
        {kWhipModeAirCrack, 1, true, 1},
        {kWhipModeCharacterCrack, 0, false, 1},
        {kWhipModeItemGrab, 0, false, 1},
        {kWhipModeItemGrab, kWhipModeItemGrab, false, 1},
        {kWhipModeItemGrab, kWhipModeItemGrab, true, 0},
        {kWhipModeSuperCarryGrab, kWhipModeAirCrack, false, 0},
        {kWhipModeObstaclePull, 0, false, 0},
        {kWhipModeSpecialMove, kWhipModeSpecialMove, false, 0},
    };
    GameObject& w = Place(0, 0.0f, 0.0f);
    for (const auto& c : cases) {
        w.whipMode = c.mode;
        w.actionKind = c.kind;
        w.ctx.ctxBits = c.impactDone ? kWhipBitImpactDone : 0u;
        EXPECT_EQ(Whip_CanBreakOut(&w, 0), c.expected) << int(c.mode) << "/" << int(c.kind);
        // The second argument asks for the break-out by moving the stick, which depends on a
        // separate rule, so no row may allow it here.
        EXPECT_EQ(Whip_CanBreakOut(&w, 1), 0);  // "whip_breakout_moving" is off
    }
}

TEST_F(WhipStrikeTest, ObstaclePullPlaysTheObstacleAtTheImpactAndFinishesWithAGrunt) {
    GiveSlots({kWhipAnimPullStart, kWhipAnimPullPull, kWhipAnimPullEnd});
    // The key frame is 4, so the three frames run after the start phase (2, 3 and 4) end exactly
    // on the impact.
    SetStrikeFrame(WhipStrikeId(kWhipAnimPullPull), 4);
    CourseObstacle* o = Obstacles_Add("gate", nullptr);
    ASSERT_NE(o, nullptr);
    o->active = o->visible = 1;
    GameObject& w = Whipper();
    Whip_Start(&w, kWhipModeObstaclePull, WhipAnim(kWhipAnimPullStart));
    w.ctx.ctxObject = o;
    w.ctx.ctxBits |= kWhipBitDrives;
    Run(w, 9);
    ASSERT_EQ(w.actionKind, kWhipModeObstaclePull);
    EXPECT_EQ(Sfx_PlayRecord.byId[kWhipSfxHit], 1);  // the pull's crack
    // The crack's sound belongs to the start of the strike, but the obstacle must not move before
    // the impact.
    EXPECT_EQ(o->forwardCalls, 0);
    Run(w, 3);
    EXPECT_EQ(o->forwardCalls, 1);
    EXPECT_TRUE(o->pullFlags & kObstacleWhipPulled);
    // Steps one frame at a time and stops when the finishing animation appears, so the checks
    // below see the moment of the change.
    for (int32_t i = 0; i < 20 && AnimName(w.ctx.ctxAnim) != "whip_pull_end"; ++i)
        Run(w, 1);
    ASSERT_TRUE(In(w, CharContextId_Whip));
    EXPECT_EQ(AnimName(w.ctx.ctxAnim), "whip_pull_end");
    EXPECT_TRUE(w.ctx.ctxBits & kWhipBitFinishing);
    EXPECT_EQ(CharSfx_Record.grunts, 1);
    // The finishing animation is nine frames long, so the whip must end within ten. The obstacle
    // has still been played once, so finishing does not trigger it again.
    EXPECT_LE(Run(w, 20), 10);
    EXPECT_FALSE(In(w, CharContextId_Whip));
    EXPECT_EQ(o->forwardCalls, 1);
}

TEST_F(WhipStrikeTest, ObstaclePullLoopsItsPullAnimOnlyWithoutAFinishingAnim) {
    const struct {
        bool hasEnd;
        // The model cannot lose an animation once it has it, so the case without the finishing one
        // must run first.
        bool loops;
    } cases[] = {{false, true}, {true, false}};  // the model only gains anims
    // A pull anim that does not cycle by itself.
    AddEntry(WhipStrikeId(kWhipAnimPullPull), 9)->flags &= uint8_t(~kCharAnimEntryCycle);
    fixture->def.BuildAnimTable();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hasEnd ? "with whip_pull_end" : "without whip_pull_end");
        if (c.hasEnd)
            GiveSlots({kWhipAnimPullEnd});
        CourseObstacle* o = Obstacles_Add(c.hasEnd ? "gate" : "door", nullptr);
        ASSERT_NE(o, nullptr);
        o->active = o->visible = 1;
        GameObject& w = Whipper();
        // The loop flag lives in the animation instance, so this test needs a real one attached to
        // the whipper. The other strike tests move the frame counter by hand instead.
        CharInst* inst = CharSysAllocInstance();
        ASSERT_NE(inst, nullptr);
        w.anim.instance = inst->Init(&fixture->def, &w);
        Whip_Start(&w, kWhipModeObstaclePull, -1);
        Whip_BeginStrike(&w, nullptr, o);
        EXPECT_EQ(AnimName(w.ctx.ctxAnim), "whip_pull_pull");
        EXPECT_EQ(inst->GetBaseAnimState()->cycle != 0, c.loops);
        // Detached before it is freed, so the whipper does not keep a pointer to a released
        // instance.
        w.anim.instance = nullptr;
        inst->Free();
        CharSysFreeInstance(inst);
    }
}

TEST_F(WhipStrikeTest, ImpactsOnObjectsByMode) {
    GiveSlots({kWhipAnimCrack, kWhipAnimCrackRun});
    const struct {
        const char* what;
        uint8_t mode;
        // The crack takes one hit. With 1 left the destructible breaks and the pad rumbles; with 3
        // left it holds, and the hit sound still plays because the whip did land.
        int32_t hitsToBreak;  // the destructible's; 0: an item is the target
        int32_t grabAnswer;
        bool broken;
        bool whippedMark;
        int32_t weakRumbles;
        int32_t hitSounds;   // game sound 116
        int32_t missSounds;  // 117
    } cases[] = {
        {"destructible broken: marked whipped", kWhipModeDestructibleHit, 1, 0, true, true, 1, 1,
         0},
        {"destructible holds", kWhipModeDestructibleHit, 3, 0, false, false, 0, 1, 0},
        {"running crack breaks it unmarked", kWhipModeRunCrack, 1, 0, true, false, 1, 1, 0},
        {"item grabbed", kWhipModeItemGrab, 0, 1, false, false, 0, 1, 0},
        {"item grab fails: a miss", kWhipModeItemGrab, 0, 0, false, false, 0, 0, 1},
    };
    for (const auto& c : cases) {
        // The expected counts are per case, so the sounds and rumbles of the case before are
        // cleared first.
        Sfx_PlayRecord = {};
        BlastApplySeamsResetForTests();
        WhipItem_Record.grabAnswer = c.grabAnswer;
        BlowUp b;
        b.hitsLeft = int8_t(c.hitsToBreak);
        GizItem item;
        // The strike takes its object as an untyped pointer and reads it by mode, so a case has to
        // pass the kind of object that its mode expects.
        void* object = c.hitsToBreak ? static_cast<void*>(&b) : static_cast<void*>(&item);
        GameObject& w = Whipper();
        Whip_Start(&w, c.mode, WhipAnim(kWhipAnimStart));
        Whip_BeginStrike(&w, nullptr, object);
        ASSERT_EQ(w.actionKind, c.mode) << c.what;
        Run(w, 20);
        EXPECT_FALSE(In(w, CharContextId_Whip)) << c.what;
        EXPECT_EQ(b.IsBlownUp(), c.broken) << c.what;
        EXPECT_EQ((b.state & kBlowUpStatePunched) != 0, c.whippedMark) << c.what;
        EXPECT_EQ(Rumble_Record.weakCalls, c.weakRumbles) << c.what;
        EXPECT_EQ(Sfx_PlayRecord.byId[kWhipSfxHit], c.hitSounds) << c.what;
        EXPECT_EQ(Sfx_PlayRecord.byId[kWhipSfxMiss], c.missSounds) << c.what;
    }
}

TEST_F(WhipStrikeTest, SuperCarryGrabReadiesTheItemAtTheImpactAndFliesItToTheHands) {
    GiveSlots({kWhipAnimCrack});
    SetStrikeFrame(WhipStrikeId(kWhipAnimCrack), 4);
    QoSeamsResetForTests();
    ZuboSpecial special;
    GizItem item;
    item.object = &special;
    QoMtxSetIdentity(&item.matrix);
    // Row 3 of the matrix holds the position, so the item starts two units ahead of the whipper.
    item.matrix.m[3][2] = 2.0f;
    GameObject& w = Whipper();
    Whip_Start(&w, kWhipModeSuperCarryGrab, WhipAnim(kWhipAnimStart));
    Whip_BeginStrike(&w, nullptr, &item);
    Run(w, 2);
    EXPECT_EQ(item.holder, nullptr);
    Run(w, 1);
    EXPECT_EQ(item.holder, &w);
    // The flight is timed from the impact and not from the start of the strike, so the timer's
    // value at that moment is stored as its starting point.
    EXPECT_FLOAT_EQ(w.actionPhase, w.ctx.ctxTimer);  // the item's flight starts here
    EXPECT_EQ(Hint_ShowRecord.calls, 1);
    EXPECT_EQ(Hint_ShowRecord.hint, kWhipGrabHint);
    EXPECT_EQ(Sfx_PlayRecord.byId[kWhipSfxHit], 1);
    // After the impact the item flies toward the whipper standing at the origin.
    EXPECT_FLOAT_EQ(item.matrix.m[3][2], 2.0f);
    // The impact frame itself leaves the item in place; the frames after it bring it closer than
    // 2.0.
    Run(w, 2);
    EXPECT_LT(item.matrix.m[3][2], 2.0f);
}

TEST_F(WhipStrikeTest, SuperCarryGrabTakesTheFaceTheItemTurnsTowardAtTheImpact) {
    GiveSlots({kWhipAnimCrack});
    SetStrikeFrame(WhipStrikeId(kWhipAnimCrack), 4);
    const struct {
        // The whipper faces yaw 0. An item at 0x8000 is turned half round, so its far face is
        // taken and the stored side becomes 0x8000; with side grabbing off, the same item gives 0.
        uint16_t itemYaw;
        uint8_t sideGrab;
        uint16_t side;
    } cases[] = {
        {0x0000, 1, 0x0000},  // facing the same way: the near face
        {0x8000, 1, 0x8000},  // facing the whipper: the far face
        {0x8000, 0, 0x0000},  // no side grabbing: no turn
    };
    for (const auto& c : cases) {
        SuperCarry_Settings.sideGrab = c.sideGrab;
        ZuboSpecial special;
        GizItem item;
        item.object = &special;
        QoMtxSetRotY(&item.matrix, c.itemYaw);
        item.matrix.m[3][2] = 2.0f;
        GameObject& w = Whipper();
        // Starts from an unrelated side, so the rows that expect 0 prove that the value is written
        // at the impact and not just left alone.
        SuperCarry_Block(&w)->carrySide = 0x4000;  // left from before
        Whip_Start(&w, kWhipModeSuperCarryGrab, WhipAnim(kWhipAnimStart));
        Whip_BeginStrike(&w, nullptr, &item);
        Run(w, 3);
        ASSERT_EQ(item.holder, &w);
        EXPECT_EQ(SuperCarry_Block(&w)->carrySide, c.side) << std::hex << c.itemYaw;
    }
    // The settings are global and were changed by each case, so the defaults are put back for
    // later tests.
    SuperCarry_Settings = SuperCarrySettings{};
}

TEST_F(WhipStrikeTest, FailedTargetsTurnIntoAnAirCrack) {
    // The pull animation is given on purpose: with it present, a turn into an air crack comes from
    // the target and not from a missing animation.
    GiveSlots({kWhipAnimCrack, kWhipAnimPullPull});
    CourseObstacle* pulled = Obstacles_Add("pulled", nullptr);
    pulled->active = pulled->visible = 1;
    pulled->pullFlags = kObstaclePulled;
    BlowUp hidden;
    hidden.SetVisible(0);
    WorldInfo level{};
    GrappleTestSet grapples(level);
    GizmoGrapple* off = grapples.Add({0.0f, 3.0f, 0.0f});
    ASSERT_NE(off, nullptr);
    off->SetActive(0);
    // Each row has a target that its mode must refuse when the strike begins: one already used,
    // hidden, switched off, of another kind, or none. The mode and the phase both have to change,
    // otherwise the impact would still treat the object by the old mode.
    const struct {
        const char* what;
        uint8_t mode;
        void* object;
    } cases[] = {
        {"obstacle already pulled", kWhipModeObstaclePull, pulled},
        {"destructible not shown", kWhipModeDestructibleHit, &hidden},
        {"grapple no longer usable", kWhipModeGrappleSwing, off},
        {"grapple swing at no grapple", kWhipModeGrappleSwing, &hidden},
        {"character crack without a character", kWhipModeCharacterCrack, nullptr},
    };
    for (const auto& c : cases) {
        GameObject& w = Whipper();
        Whip_Start(&w, c.mode, WhipAnim(kWhipAnimStart));
        Whip_BeginStrike(&w, nullptr, c.object);
        EXPECT_EQ(w.whipMode, kWhipModeAirCrack) << c.what;
        EXPECT_EQ(w.actionKind, kWhipModeAirCrack) << c.what;
        EXPECT_EQ(AnimName(w.ctx.ctxAnim), "whip_crack") << c.what;
    }
    // A refused target must stay untouched, so the obstacle was not played and the hook counts no
    // user.
    EXPECT_EQ(pulled->forwardCalls, 0);
    EXPECT_EQ(GizmoGrapple_CountUsers(nullptr, off, nullptr, nullptr), 0);
}

TEST_F(WhipStrikeTest, TheGrappleSwingLatchesOntoTheGrapple) {
    GiveSlots({kWhipAnimCrack});
    WorldInfo level{};
    GrappleTestSet grapples(level);
    GizmoGrapple* g = grapples.Add({0.0f, 3.0f, 0.0f});
    ASSERT_NE(g, nullptr);
    GameObject& w = Whipper();
    Whip_Start(&w, kWhipModeGrappleSwing, WhipAnim(kWhipAnimStart));
    Whip_BeginStrike(&w, nullptr, g);
    // The strike hands over to the grapple context at once, without playing a crack, and the hook
    // counts the whipper as a user.
    EXPECT_EQ(w.ctx.contextId, CharContextId_Grapple);
    EXPECT_EQ(w.ctx.ctxObject, g);
    EXPECT_EQ(GizmoGrapple_CountUsers(nullptr, g, nullptr, nullptr), 1);
}

TEST_F(WhipStrikeTest, BigAirCrackTiesTheNearestCharacterInA50DegreeCone) {
    GiveSlots({kWhipAnimCrackBoss});
    AddEntry(kAnimDeactivated, 9);
    fixture->def.BuildAnimTable();
    SetStrikeFrame(WhipStrikeId(kWhipAnimCrackBoss), 2);
    GameObject& boss = Place(0, 0.0f, 0.0f);
    boss.statusFlags |= kWhipBigCharacter;
    // The angle from straight ahead comes from x over z: 1/0.9 is 48 degrees and 1/0.6 is 59. The
    // one outside the cone is also the closer of the two (about 1.17 against 1.35), so picking the
    // nearest before checking the cone would tie nobody.
    GameObject& wide = Place(1, 1.0f, 0.9f);     // 48 degrees off: in
    GameObject& outside = Place(2, 1.0f, 0.6f);  // 59 degrees off: out
    GameObject& far = Place(3, 0.0f, 1.9f);      // beyond 1.8
    Whip_Start(&boss, kWhipModeAirCrack, WhipAnim(kWhipAnimStart));
    Whip_BeginStrike(&boss, nullptr, nullptr);
    EXPECT_EQ(AnimName(boss.ctx.ctxAnim), "whip_crack_boss");
    Run(boss, 2);
    EXPECT_TRUE(In(wide, CharContextId_Deactivated));
    EXPECT_EQ(WhipTie_Record.tied, &wide);
    EXPECT_FALSE(In(outside, CharContextId_Deactivated));
    EXPECT_FALSE(In(far, CharContextId_Deactivated));
    // No player holds the boss: no pad rumbles.
    EXPECT_EQ(Rumble_Record.tickCalls, 0);
    EXPECT_EQ(Rumble_Record.padCalls, 0);
}

TEST_F(WhipStrikeTest, ImpactEffectLiesNearTheTargetOnTheWhippersSide) {
    const QoVec from = {0.0f, 0.0f, 0.0f};
    const QoVec to = {0.0f, 0.0f, 10.0f};
    // The point is drawn at random, so the bounds are checked over 50 draws. The target is first
    // shifted by -0.05 to 0.1 and then scaled by 0.7 to 0.8, which puts z between 0.7 * 9.95 =
    // 6.965 and 0.8 * 10.1 = 8.08, and x within 0.8 * 0.1 = 0.08.
    for (int32_t i = 0; i < 50; ++i) {
        Whip_SpawnImpact(&from, &to);
        const QoVec p = CharEffectSeams_Record.lastPos;
        // t in [0.7, 0.8], the target offset in [-0.05, 0.1].
        EXPECT_GE(p.z, 0.7f * 9.95f - 1e-4f);
        EXPECT_LE(p.z, 0.8f * 10.1f + 1e-4f);
        EXPECT_LE(std::fabs(p.x), 0.08f + 1e-4f);
    }
    // Without a starting point there is no line to move back along, so the effect sits on the
    // target itself.
    Whip_SpawnImpact(nullptr, &to);
    EXPECT_FLOAT_EQ(CharEffectSeams_Record.lastPos.z, 10.0f);
    EXPECT_EQ(CharEffectSeams_Record.lastType, Whip_EffectType);
}

TEST_F(WhipStrikeTest, AnimSlotsAreLookedUpOnceAndMissingNamesAreAbsent) {
    EXPECT_EQ(WhipAnim(kWhipAnimCrackBoss), WhipStrikeId(kWhipAnimCrackBoss));
    // Two slots share a name with an earlier slot and so resolve to the same id.
    EXPECT_EQ(WhipAnim(kWhipAnimGrabCrack), WhipStrikeId(kWhipAnimCrack));
    EXPECT_EQ(WhipAnim(kWhipAnimSwingStart2), WhipStrikeId(kWhipAnimSwingStart));
    // Slots outside the range give -1, the same answer as a missing animation, so callers need one
    // check for both.
    EXPECT_EQ(WhipAnim(-1), -1);
    EXPECT_EQ(WhipAnim(kWhipAnimSlotCount), -1);
    // Removing the name changes nothing until the look-up runs again, which shows that slots are
    // read from the stored ids and not from the table.
    names[size_t(WhipStrikeId(kWhipAnimBash))] = nullptr;
    CharAnimNames_Set(names.data(), nullptr);
    EXPECT_EQ(WhipAnim(kWhipAnimBash), WhipStrikeId(kWhipAnimBash));  // kept from the look-up
    WhipAnims_Lookup();
    EXPECT_EQ(WhipAnim(kWhipAnimBash), -1);
    // A character whose model lacks the bash cracks instead.
    GiveSlots({kWhipAnimCrack});
    GameObject& w = Whipper();
    GameObject& v = Place(1, 0.0f, 0.3f);
    Whip_Start(&w, kWhipModeCharacterCrack, WhipAnim(kWhipAnimStart));
    // The near bit asks for the bash, which has just become absent, so the strike falls back to
    // the plain crack.
    w.ctx.ctxBits |= kWhipBitNear;
    Whip_BeginStrike(&w, &v, nullptr);
    EXPECT_EQ(AnimName(w.ctx.ctxAnim), "whip_crack");
}

}  // namespace
