// The statue fight on a small fixture: the statue, its rider and the
// companion are plain records found by name; their anims are a table (one
// second each at 30 frames, key frames 10, 20 and 25) stepped by the test,
// their locators points on the character; the access target is a blow-up of
// the test's own.
#include "game/bosses/QuennaStatueBoss.h"
#include "davade/qomath/qorand.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/tests/arena_pool.h"
#include "game/ai/AIGameHooks.h"
#include "game/bosses/BigBossManager.h"
#include "game/bosses/BossBeam.h"
#include "game/bosses/BossSeams.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharTypes.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/characters/tests/namedchars.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/BlowUp.h"
#include "physics/dynamics/rigidbody.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// One step is one anim frame at 30 frames a second, so frame counts and key frames can be compared
// directly.
constexpr float kQsDt = 1.0f / 30.0f;

float QsDuration(GameObject*, int32_t) { return 1.0f; }
// The timer counts down from one second: 0.5 left is frame 15. An anim that is not playing answers
// -1, which no key frame can match.
float QsFrame(GameObject* ch, int32_t anim) {
    if (!ch || ch->ctx.ctxAnim != anim)
        return -1.0f;
    return (1.0f - ch->ctx.ctxTimer) * 30.0f;
}
float QsKeyFrame(GameObject*, int32_t, int32_t key) {
    // A key frame of 0 means that there is none; QsKeyPassed does not report it.
    constexpr float kKeys[4] = {10.0f, 20.0f, 25.0f, 0.0f};
    return key >= 0 && key < 4 ? kKeys[key] : 0.0f;
}
bool QsKeyPassed(GameObject* ch, int32_t anim, int32_t key) {
    const float f = QsFrame(ch, anim);
    const float k = QsKeyFrame(ch, anim, key);
    // True only in the step that crosses the key: for key 10 at frame 10 but not at 11. This
    // relies on the timer moving one frame a step.
    return f >= 0.0f && k > 0.0f && f - 1.0f < k && k <= f;
}
float QsFrameCount(GameObject*, int32_t) { return 30.0f; }
// Locator n: the character's position raised by n / 100.
bool QsLocator(GameObject* ch, int32_t n, QoMtx* out) {
    *out = ch->world;
    out->m[3][0] = ch->pos.x;
    // Locator 30 is 0.30 above the character, so a test can tell from the height which locator was
    // used.
    out->m[3][1] = ch->pos.y + float(n) * 0.01f;
    out->m[3][2] = ch->pos.z;
    out->m[3][3] = 1.0f;
    return true;
}

// Each test builds its boss with Make() and drives the state machines directly with Step(). The
// manager holds the attacks that the boss starts but is not stepped by the fixture.
struct QuennaStatueTest : ::testing::Test {
    void SetUp() override {
        BossSeamsResetForTests();
        CharContextIds_SetAll();
        g_frameworkPool = &arena.pool;
        Game_Pool = &arena.pool;
        GameFrameTime = kQsDt;
        BossFrameTime = kQsDt;
        Players_ClearSlots();
        chars.reset(new GameObject[4]());
        for (int32_t i = 0; i < 4; ++i) {
            GameObject& c = chars[size_t(i)];
            c.index = i;
            // -1 stands for no context and no anim, so frame queries answer -1 until the boss
            // starts one.
            c.ctx.contextId = -1;
            c.ctx.ctxAnim = -1;
            c.scale = 1.0f;
            c.world.m[0][0] = c.world.m[1][1] = c.world.m[2][2] = c.world.m[3][3] = 1.0f;
        }
        statue = &chars[1];
        wren = &chars[0];
        wren->charFlags = kCharFlagInUse | kCharFlagActive | kCharFlagPlayerControlled;
        PlayerCharacters[0] = wren;
        TestNamedChars::Install();
        // The boss finds its characters by name when it is constructed, so a test that needs the
        // companion or the rider has to fill rows 1 and 2 before Make().
        TestNamedChars::rows[0] = {"QuennaStatue", statue};
        // Installed for every test, so a test may replace single entries without affecting the
        // next.
        QuennaStatueBoss_AnimOps = {QsDuration, QsKeyPassed,  QsKeyFrame,
                                    QsFrame,    QsFrameCount, QsLocator};
        manager = std::make_unique<BigBossManager>();
        target.data = &targetData;
        targetData.respawnTime = 6.0f;
    }
    void TearDown() override {
        // The manager's pointer is cleared first, then the boss goes, then the manager it was
        // built with, then the characters. The arena is checked after that, and the pool pointers
        // are cleared last, as the destructors may still give memory back.
        manager->boss = nullptr;
        boss.reset();
        manager.reset();
        Players_ClearSlots();
        chars.reset();
        EXPECT_TRUE(arena.AllReturned());
        AIGameHooksResetForTests();
        BossSeamsResetForTests();
        CharContextIdsResetForTests();
        g_frameworkPool = nullptr;
        Game_Pool = nullptr;
    }
    QuennaStatueBoss* Make() {
        statue->ctx.contextId = -1;
        statue->ctx.ctxAnim = -1;
        statue->ctx.ctxTimer = 0.0f;
        statue->heading = 0;
        // The new boss is constructed before reset() destroys the old one, so for a moment both
        // exist. The statue's anim and heading are put back first, because the same record serves
        // each boss.
        boss.reset(new QuennaStatueBoss(manager.get()));
        boss->accessTarget = &target;
        // The statue stands at the origin too, so by default the target is at distance 0 and the
        // first frame of movement starts an attack.
        boss->walkTarget = {0.0f, 0.0f, 0.0f, 1.0f};
        return boss.get();
    }
    // One frame of the statue: its machine, then its anims run on.
    void Step(int32_t frames = 1) {
        for (int32_t i = 0; i < frames; ++i) {
            boss->UpdateStatue();
            if (boss->vashtor)
                boss->UpdateVashtor();
            if (boss->tamsk)
                boss->UpdateTamsk();
            // The timers run down after the machines, so an anim started in this step is seen at
            // frame 1 in the next. They are not stopped at zero.
            for (int32_t c = 0; c < 4; ++c)
                chars[size_t(c)].ctx.ctxTimer -= kQsDt;
        }
    }
    // Steps until the statue is in the state; false after `limit` frames.
    bool StepUntil(int32_t state, int32_t limit = 300) {
        // The state is checked before stepping, so a state already reached costs no frame; the
        // check after the loop covers the last step.
        for (int32_t i = 0; i < limit; ++i) {
            if (boss->statueState == state)
                return true;
            Step();
        }
        return boss->statueState == state;
    }

    // Declared before the members that take memory from it, so it is destroyed after them.
    TestArenaPool arena{"statue tests", 1 << 20};
    std::unique_ptr<GameObject[]> chars;
    GameObject* statue = nullptr;
    GameObject* wren = nullptr;
    std::unique_ptr<BigBossManager> manager;
    std::unique_ptr<QuennaStatueBoss> boss;
    // The target belongs to the fixture and not to the boss: a blown state stays set across Make()
    // until a test or the frozen state clears it.
    BlowUpData targetData = {};
    BlowUp target;
};

TEST_F(QuennaStatueTest, TheStatueAttacksWhenTheWalkTargetIsCloseEnoughForItsPhase) {
    struct Case {
        int32_t phase;
        float distance;
        int32_t state;  // after the first frame
    };
    // The reach lies between 0.69 and 0.71 for the slams of phases 0 and 1 and between 1.39 and
    // 1.41 for the sword in phase 2. In phase 4 even 0.1 does not start an attack.
    const Case cases[] = {
        {0, 0.69f, kQuennaSlamAttackAnimPlaying},
        {0, 0.71f, kQuennaMovement},
        {1, 0.69f, kQuennaSlamAttackAnimPlaying},
        {2, 1.39f, kQuennaSwordAttackAnimPlaying},
        {2, 1.41f, kQuennaMovement},
        {4, 0.1f, kQuennaMovement},
    };
    for (const Case& c : cases) {
        Make();
        boss->phase = c.phase;
        boss->walkTarget = {c.distance, 0.0f, 0.0f, 1.0f};
        boss->fireTimer = 10.0f;
        Step();
        EXPECT_EQ(boss->statueState, c.state) << c.phase << " " << c.distance;
        if (c.state == kQuennaSlamAttackAnimPlaying) {
            // Phase 0 punches with anim 816 and phase 1 stamps with 825, both under the same slam
            // state.
            EXPECT_EQ(statue->ctx.ctxAnim, c.phase == 0 ? 816 : 825);
        }
    }
}

TEST_F(QuennaStatueTest, APunchHitsOnceAndAttacksStartAtLeastASecondApart) {
    Make();
    Step();
    ASSERT_EQ(boss->statueState, kQuennaSlamAttackAnimPlaying);
    ASSERT_TRUE(StepUntil(kQuennaSlamAttackFinish));
    EXPECT_EQ(manager->attacks.Count(), 2);  // the fire beam and one shock wave
    ASSERT_TRUE(StepUntil(kQuennaMovement));
    EXPECT_EQ(boss->slamCount, 1);
    // The cooldown counts only in movement: from the punch's start, 1 s.
    int32_t frames = 0;
    while (boss->statueState == kQuennaMovement && frames < 100) {
        Step();
        ++frames;
    }
    EXPECT_TRUE(boss->statueState == kQuennaSlamAttack ||
                boss->statueState == kQuennaSlamAttackAnimPlaying);
    // One second is 30 steps; one either way is allowed for the rounding of the summed frame
    // times.
    EXPECT_GE(frames, 29);
    EXPECT_LE(frames, 31);
}

TEST_F(QuennaStatueTest, InTheFourthStageSwordAttacksAlternateTripleAndStab) {
    Make();
    // Phases count from 0, so 3 is the fourth stage.
    boss->phase = 3;
    wren->pos = {0.0f, 0.0f, -3.0f};  // straight ahead of the statue
    int32_t anims[4];
    int32_t cracks[4];
    for (int32_t i = 0; i < 4; ++i) {
        ASSERT_TRUE(StepUntil(kQuennaSwordAttackAnimPlaying));
        anims[i] = boss->attackAnim;
        ASSERT_TRUE(StepUntil(kQuennaMovement));
        // The cracks are counted in the manager's list, which is not stepped here, so they pile
        // up. After the triple there are 3; the stab adds five for each of the three key frames,
        // which makes 18.
        cracks[i] = 0;
        for (CSListLinkBase* l = manager->attacks.head; l; l = l->next)
            cracks[i] += BossAttack_ListOps.getType(BossAttack_ListOps.fromLink(l)) ==
                         kBossAttackGroundCrack;
    }
    // A triple slam cracks once a key frame; a stab fans five cracks out.
    EXPECT_EQ(cracks[0], 3);
    EXPECT_EQ(cracks[1], 3 + 15);
    EXPECT_EQ(anims[0], 822);
    EXPECT_EQ(anims[1], 826);
    EXPECT_EQ(anims[2], 822);
    EXPECT_EQ(anims[3], 826);
    EXPECT_EQ(boss->swordCount, 4);
}

TEST_F(QuennaStatueTest, TheStampTurnsAtMostAnEighthTowardThePlayerAndBack) {
    // Angles are 16 bits with 65536 to the full turn, so an eighth is 8192. The cast to int16_t
    // shows a turn the other way as negative: 57344 reads as -8192.
    Make();
    boss->startYaw = 0;
    wren->pos = {-5.0f, 0.0f, 0.1f};  // a quarter turn away
    for (float frame : {0.0f, 9.0f, 17.999f, 40.0f, 74.0f}) {
        boss->TurnTowardsPlayer(frame);
        EXPECT_LE(int16_t(statue->heading), 0) << frame;
        EXPECT_GE(int16_t(statue->heading), -8192) << frame;
        // Between frames 17 and 41 the turn is complete and held, give or take two units of
        // rounding; by frame 80 the statue is back at startYaw.
        if (frame > 17.0f && frame < 41.0f) {
            EXPECT_LE(int16_t(statue->heading), -8190) << frame;
        }
    }
    boss->TurnTowardsPlayer(80.0f);
    EXPECT_EQ(statue->heading, 0);
}

TEST_F(QuennaStatueTest, TheAccessTargetFreezesThePunchOnlyBeforeItsHitAndNeverTheStamp) {
    struct Case {
        int32_t phase;
        int32_t hitAtFrame;
        bool freezes;
    };
    // The punch has its first key at frame 10, so a hit at frame 3 comes before it and one at 15
    // after. The stamp is hit just as early and still plays on.
    const Case cases[] = {{0, 3, true}, {0, 15, false}, {1, 3, false}};
    for (const Case& c : cases) {
        Make();
        boss->phase = c.phase;
        target.state = 0;
        Step(c.hitAtFrame);
        target.state = kBlowUpStateBlown;
        Step();
        EXPECT_EQ(boss->statueState == kQuennaFreeze, c.freezes) << c.phase << " " << c.hitAtFrame;
    }
    // In movement a hit always freezes, with the target's hold time.
    Make();
    // 3 away is beyond the statue's reach, so it stays in movement and no attack gets in before
    // the freeze.
    boss->walkTarget = {3.0f, 0.0f, 0.0f, 1.0f};
    target.state = kBlowUpStateBlown;
    Step();
    EXPECT_EQ(boss->statueState, kQuennaFreeze);
    // The hold time is the respawnTime of 6 s that SetUp() gave the target.
    EXPECT_NEAR(boss->freezeTimer, 6.0f, 1e-4f);
    EXPECT_EQ(statue->ctx.ctxAnim, 839);
}

TEST_F(QuennaStatueTest, AloneTheStatueThawsAfterItsFreezeAndAnUnpulledSwitchRepeatsTheStage) {
    Make();
    boss->walkTarget = {3.0f, 0.0f, 0.0f, 1.0f};
    target.state = kBlowUpStateBlown;
    Step();
    ASSERT_EQ(boss->statueState, kQuennaFreeze);
    Step();
    // In movement a blown target freezes the statue, so a flag left set would freeze it again as
    // soon as it thawed.
    EXPECT_EQ(target.state & kBlowUpStateBlown, 0);  // cleared by the frozen state
    // The 6 s freeze takes 180 steps, within the limit of 200.
    EXPECT_TRUE(StepUntil(kQuennaMovement, 200));
    EXPECT_GE(QuennaStatue_Record.transitions, 3);

    // Stunned with a whip window of 15 s and no pull: back to movement in
    // the same phase.
    Make();
    // The fight up to here is skipped by setting the state directly. With the anim timer at 0 the
    // stun anim counts as over, and one step opens the window.
    boss->statueState = kQuennaStunned;
    statue->ctx.ctxTimer = 0.0f;
    Step();
    ASSERT_EQ(boss->statueState, kQuennaWhipSwitchVulnerable);
    EXPECT_FLOAT_EQ(boss->whipWindow, 15.0f);
    EXPECT_TRUE(StepUntil(kQuennaWaitClimbOn, 15 * 30 + 2));
    EXPECT_TRUE(StepUntil(kQuennaMovement, 100));
    EXPECT_EQ(boss->phase, 0);
    // Pulled: the phase grows on recovery.
    Make();
    boss->statueState = kQuennaStunned;
    Step();
    // The pull is set by hand for the switch of phase 0; it is the only difference from the run
    // before.
    boss->whipSwitchDone[0] = 1;
    EXPECT_TRUE(StepUntil(kQuennaMovement, 200));
    EXPECT_EQ(boss->phase, 1);
}

TEST_F(QuennaStatueTest, TheCompanionPeeksTwiceThenComesStraightOutAndALatePressFails) {
    GameObject* tamsk = &chars[2];
    GameObject* vashtor = &chars[3];
    TestNamedChars::rows[1] = {"Tamsk", tamsk};
    TestNamedChars::rows[2] = {"VashtorAI", vashtor};
    PadInput pad = {};
    tamsk->input = &pad;
    Make();
    ASSERT_EQ(boss->tamsk, tamsk);
    // The third climb uses its own anim without a peek. The choice depends on how often the
    // companion has climbed, so all three climbs run on one boss.
    const int32_t expected[3] = {810, 811, 800};
    for (int32_t climb = 0; climb < 3; ++climb) {
        boss->tamskState = 0;
        tamsk->ctx.contextId = int16_t(CharContextId_Teleport);
        tamsk->ctx.ctxStage = 1;
        boss->UpdateTamsk();
        boss->UpdateTamsk();
        // Ending the teleport context by hand stands for the arrival; the next update then picks
        // the anim.
        tamsk->ctx.contextId = -1;
        boss->UpdateTamsk();
        EXPECT_EQ(tamsk->ctx.ctxAnim, expected[climb]) << climb;
    }
    // Ready: a press within 2 s attacks; after 2 s it is too late.
    struct Case {
        int32_t pressFrame;
        int32_t state;
    };
    // 30 updates use up one of the two seconds. 61 is one past the 60 that make 2 s, so rounding
    // in the summed time cannot decide the case.
    for (const Case& c : {Case{30, 7}, Case{61, 9}}) {
        boss->tamskState = 6;
        boss->tamskTimer = 2.0f;
        int32_t f = 0;
        // The loop also stops when the wait ends by itself; the press after it must then leave the
        // failed state as it is.
        for (; f < c.pressFrame && boss->tamskState == 6; ++f) {
            pad.pressed = 0;
            boss->UpdateTamsk();
        }
        pad.pressed = 0x80;
        boss->UpdateTamsk();
        EXPECT_EQ(boss->tamskState, c.state) << c.pressFrame;
    }
}

TEST_F(QuennaStatueTest, AnAttackAnimTheModelLacksDoesNotHoldTheCompanion) {
    GameObject* tamsk = &chars[2];
    TestNamedChars::rows[1] = {"Tamsk", tamsk};
    Make();
    // Length 0 and key frame 0 describe an anim the model does not have. No timer is stepped here,
    // so the companion can only move on by noticing that.
    QuennaStatueBoss_AnimOps.duration = [](GameObject*, int32_t) { return 0.0f; };
    QuennaStatueBoss_AnimOps.keyFrame = [](GameObject*, int32_t, int32_t) { return 0.0f; };
    boss->tamskState = 7;
    boss->UpdateTamsk();  // the attack anim is placed
    boss->UpdateTamsk();
    EXPECT_EQ(boss->tamskState, 8);
}

TEST_F(QuennaStatueTest, TheRiderIsKnockedOffThroughItsVariantsWithItsJumpRestored) {
    GameObject* vashtor = &chars[3];
    TestNamedChars::rows[2] = {"VashtorAI", vashtor};
    CharTypeData data = {};
    // The jump speed sits in the type's data and not in the character, so a value changed for the
    // knock-off has to be put back before the update returns.
    data.jumpSpeed = 7.0f;
    CharTypeInfo type = {};
    type.gameData = &data;
    vashtor->type = &type;
    Make();
    boss->vashtorSpotPos = {4.0f, 0.0f, 4.0f, 1.0f};
    // The variant goes round after three, playing anims 778, 779, 780 and then 778 again.
    const int32_t variants[4] = {0, 1, 2, 0};
    for (int32_t v : variants) {
        EXPECT_EQ(boss->knockOffVariant, v);
        boss->vashtorState = 5;
        // The companion's state 8, reached after its attack anim, is what knocks a rider in state
        // 5 off.
        boss->tamskState = 8;
        boss->UpdateVashtor();
        EXPECT_EQ(vashtor->animOverride[1], 778 + v);
        EXPECT_EQ(boss->vashtorState, 9);
        EXPECT_FLOAT_EQ(data.jumpSpeed, 7.0f);
        vashtor->ctx.contextId = -1;  // landed
        boss->UpdateVashtor();
        EXPECT_EQ(boss->vashtorState, 10);
    }
    // In the last stage the rider climbs back to locator 30.
    boss->phase = 4;
    boss->vashtorState = 13;
    // No blend time is left, so the rider must already be at the end of the blend, 30 * 0.01 =
    // 0.30 above the statue.
    boss->vashtorBlendTimer = 0.0f;
    boss->vashtorBlendFrom = statue->world;
    boss->UpdateVashtor();
    EXPECT_NEAR(vashtor->pos.y, statue->pos.y + 0.30f, 1e-4f);
}

TEST_F(QuennaStatueTest, EverySwitchCostsAHeartAndAnArmPieceLandsOnce) {
    Make();
    statue->health = 5;
    EXPECT_NE(statue->layerMask & (1u << 1), 0u);  // whole arms shown, broken ones hidden
    EXPECT_NE(statue->hiddenLayers & (1u << 5), 0u);
    // Arm 0 uses layer 1 for the whole arm and layer 5 for the broken one; removing it swaps the
    // two and costs one health.
    boss->RemoveArm(0);
    EXPECT_EQ(statue->health, 4);
    EXPECT_EQ(statue->layerMask & (1u << 1), 0u);
    EXPECT_NE(statue->layerMask & (1u << 5), 0u);
    boss->RemoveArm(4);  // the head: a heart, no arm
    EXPECT_EQ(statue->health, 3);

    RigidBody piece(nullptr, nullptr);
    boss->armBody[0][0] = &piece;
    piece.stateFlags |= kPholmBodyKinematic;  // still held: no landing
    boss->OnCollision(&piece, nullptr);
    EXPECT_EQ(boss->armLanded[0][0], 0);
    // The ~ widens the flag to int, so the mask is cast back to the width of the flags.
    piece.stateFlags &= uint8_t(~kPholmBodyKinematic);
    boss->OnCollision(&piece, nullptr);
    boss->OnCollision(&piece, nullptr);
    // All three collisions are recorded, but the landing stays at 1: the held contact does not
    // count and the second free one adds nothing.
    EXPECT_EQ(boss->armLanded[0][0], 1);
    EXPECT_EQ(BossSeams_Record.collisions, 3);
    // Every piece of the arm has landed: the broken arm goes.
    boss->DropLandedArms();
    // Only one piece was set for this arm, so its landing is enough. The pointer is cleared as
    // well, so the boss keeps no reference to the local body.
    EXPECT_EQ(boss->armBody[0][0], nullptr);
    EXPECT_EQ(statue->layerMask & (1u << 5), 0u);
}

TEST_F(QuennaStatueTest, TheMakerFreesABossWhoseBeamCannotBeMade) {
    TestArenaPool tiny{"statue beam", 64};
    // 64 bytes are too few for the beam, so the maker has to free the half-made boss and answer
    // null. The global goes back to the large arena before `tiny` leaves scope.
    g_frameworkPool = &tiny.pool;
    EXPECT_EQ(QuennaStatueBoss_Make(manager.get(), 1), nullptr);
    g_frameworkPool = &arena.pool;
    EXPECT_TRUE(tiny.AllReturned());
    BigBoss* made = QuennaStatueBoss_Make(manager.get(), 1);
    ASSERT_NE(made, nullptr);
    auto* statueBoss = made->AsQuennaStatueBoss();
    ASSERT_NE(statueBoss, nullptr);
    EXPECT_NE(statueBoss->fireLauncher, nullptr);
    EXPECT_EQ(statueBoss->fireLauncher->noDecals, 1);
    EXPECT_EQ(statueBoss->fireLauncher->noCharacterTest, 1);
    EXPECT_EQ(statueBoss->bossCharacter, statue);
    // Without a sound system every sound keeps the not-found index, and
    // playing them is harmless.
    for (int32_t s : statueBoss->sound)
        EXPECT_EQ(s, -1);
    delete made;
    // The maker's boss belongs to the caller; deleting it also has to take its beam out of the
    // manager's list.
    EXPECT_EQ(manager->attacks.Count(), 0);
}

TEST_F(QuennaStatueTest, PausedNothingRunsAndTheGlowFlickersWithinItsRange) {
    Make();
    // The walk target is at distance 0, so a single running frame would start an attack; staying
    // in movement shows that nothing ran.
    boss->LateUpdate(true);
    EXPECT_EQ(boss->statueState, kQuennaMovement);
    EXPECT_EQ(QuennaStatue_Record.transitions, 0);
    QoRand15SetSeed(1);
    for (int32_t i = 0; i < 2000; ++i) {
        // Setting the current glow to its target makes each update choose a new target, so 2000
        // rounds sample the range, repeatably because the seed is fixed.
        boss->glowCurrent = boss->glowTarget;
        boss->UpdateHeat();
        EXPECT_GE(boss->glowTarget, 0.7f);
        EXPECT_LE(boss->glowTarget, 1.0f);
    }
}

}  // namespace
