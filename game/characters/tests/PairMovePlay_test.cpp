// Special moves played frame by frame between two synthetic characters: the
// victim's struggle, button mashing, the end of a phased move, the throw,
// the victim's placement and height, the translation windows, the aiming
// windows and the target search. The moves are records of a test table; the
// characters are records of the level array put into the move's states as a
// started move leaves them, and the frames are driven with scripted presses.
#include "game/characters/PairMovePlay.h"

#include "davade/qomath/qoangle.h"
#include "game/characters/CharAnimTable.h"
#include "game/characters/CharChangeSeams.h"
#include "game/characters/CharCombatSeams.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/GameObjects.h"
#include "game/characters/PairMoveChoice.h"
#include "game/characters/PairMoves.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/characters/tests/charanim_fixture.h"
#include "game/characters/tests/pairmove_fixture.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/pickups/CoinSpawn.h"
#include "game/gizmokinds/pickups/PickupCollect.h"
#include "game/gizmos/TargetGizmoSeams.h"
#include "game/hud/GameMessages.h"
#include "game/hud/ScreenPointSeams.h"
#include "game/interactions/GameSfx.h"
#include "game/levels/GameConfig.h"
#include "game/levels/GamePause.h"
#include "game/maths/gamemaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

// Begin puts these ids in anim.currentAnim. SetUp adds an entry for the victim's id, together with
// the two fallback anims; the attacker's id gets none there.
constexpr int16_t kAttackerAction = 40;
constexpr int16_t kVictimAction = 41;
// 0.05 has no exact binary form, so sums of frames drift a little. The tests on this step use hold
// times that fall between frames (0.07, 0.08, 0.12) or allow a tolerance, so rounding can't shift
// an outcome by a frame.
constexpr float kFrame = 0.05f;  // seconds per game frame in these tests

// Gives a move in which nothing optional happens. The memset clears the record, and then the
// fields for which zero would be a real action, sound, phase or frame get their "none" value. A
// test switches on just the fields it studies, so a new optional field whose zero has a meaning
// needs its "none" value here too.
SpecialMoveDef PlainMove() {
    SpecialMoveDef m;
    std::memset(&m, 0, sizeof m);
    m.attackerAction = kAttackerAction;
    m.victimAction = kVictimAction;
    m.attackerMoveAction = m.victimMoveAction = m.victimThrowAction = -1;
    m.disarmVictimFrame = kSpecialMoveNoFrame;
    m.percentChance = 100;
    m.attackerTransXEnd = m.attackerTransZEnd = kSpecialMoveNoFrame;
    m.victimTransXEnd = m.victimTransZEnd = kSpecialMoveNoFrame;
    m.victimRotYEnd = m.attackerRotYEnd = kSpecialMoveNoFrame;
    m.sfx = -1;
    // Long compared with the few frames most tests play. The tests set the part's length through
    // Begin's hold time, not through this field.
    m.maxDuration = 8.0f;
    m.phase = -1;
    m.killVictimFrame = m.doomedSfx = m.throwVictimFrame = kSpecialMoveNoFrame;
    m.disarmMomentum = {0.0f, 1.0f, 0.0f};
    return m;
}

// The screen the tests' players see: world x and z over 10.
int32_t FlatScreen(const GameObject*, const QoVec* world, float out[2]) {
    // Height is dropped, so a target's y can't affect a cursor test. A character at (0, 0, 5)
    // lands at (0, 0.5).
    out[0] = world->x / 10.0f;
    out[1] = world->z / 10.0f;
    return 1;
}

// Finds no name at all: these tests add their anim entries by number and need no lookup by name.
int32_t SpecialMovePlayTest_idOfName(const char*) { return -1; }

// The victim is drawn with a model that has the knock-out anim, a stun anim
// and its (non-looping) move action.
class SpecialMovePlayTest : public CharAnimFixture {
protected:
    SpecialMovePlayTest()
        : CharAnimFixture("special move play tests", SpecialMovePlayTest_idOfName) {}

    // Order matters here. The anim entries must exist before the table is built, the object array
    // before a_ and v_ can point into it, and the move table before a test calls Begin.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(CharAnimFixture::SetUp());
        // Besides its own move action the victim needs the two anims an outcome can fall back on.
        // The casts give the list one element type, which a braced range needs.
        for (int16_t id : {int16_t(kAnimDeactivated), int16_t(kAnimStun), kVictimAction})
            AddEntry(id, 9)->flags = 0;
        // Builds from the entries present at this moment, so one added later would need another
        // build.
        fixture->def.BuildAnimTable();
        CharContextIds_SetAll();
        // The message table the struggle text goes to, as the game's start
        // sets it up (a test run alone has no earlier test to leave one).
        GameMessagesResetForTests();
        // Backing memory for the object array, zeroed again for each test. The extra 64 bytes
        // leave room beyond the records themselves.
        buffer_.assign(sizeof(GameObject) * kGameObjectCount + 64, 0);
        uintptr_t cursor = reinterpret_cast<uintptr_t>(buffer_.data());
        ASSERT_NE(GameObject_SysInit(&cursor, cursor + buffer_.size()), nullptr);
        // Records 0 and 1 are the pair; 2 and 3 serve as bystanders, targets or a substitute
        // partner.
        a_ = &GameObjects[0];
        v_ = &GameObjects[1];
        for (int32_t i = 0; i < 4; ++i)
            SpecialMoveTest_Ready(i);
        // The updates read the buttons through these pointers, so a test presses or holds a button
        // by writing to aPad_ or vPad_.
        a_->input = &aPad_;
        v_->input = &vPad_;
        v_->model = &model;
        // The others stand well away unless a test places them.
        v_->pos = {30.0f, 0.0f, 30.0f};
        // More than 50 units from the origin, against a search reach below 3 without a cursor, so
        // a bystander can't be picked by accident.
        GameObjects[2].pos = {40.0f, 0.0f, 40.0f};
        GameObjects[3].pos = {-40.0f, 0.0f, -40.0f};
        moves_.assign(1, PlainMove());
        UseTable();
        // Saved before it is overwritten. The frame time is a global shared with other tests, and
        // TearDown puts this value back.
        savedFrameTime_ = GameFrameTime;
        GameFrameTime = kFrame;
        GameRandom_Reset();
    }

    // Undoes the globals a test may have changed, whether or not it did. A test that sets another
    // global must add its reset here, or the value leaks into the next test. The base fixture goes
    // last, the reverse of SetUp.
    void TearDown() override {
        GameFrameTime = savedFrameTime_;
        Game_Paused = 0;
        GameRules.specialMovesForceStun = 0;
        Players_ClearSlots();
        GameObjectsResetForTests();
        CharContextIdsResetForTests();
        SpecialMovesResetForTests();
        SpecialMovePlayResetForTests();
        GameMessagesResetForTests();
        ScreenPointSeamsResetForTests();
        TargetGizmoSeamsResetForTests();
        CharChangeSeamsResetForTests();
        CharCombatSeamsResetForTests();
        GameSfxResetForTests();
        CharInteractionsResetForTests();
        CoinSpawnResetForTests();
        PickupCollectResetForTests();
        GameRandom_Reset();
        CharAnimFixture::TearDown();
    }

    // The table is a bare pointer into moves_. Editing a record in place is seen at once, but
    // adding records can move the vector's storage, and then this must be called again before the
    // next update.
    void UseTable() {
        SpecialMoves_Table = moves_.data();
        SpecialMoves_Count = int32_t(moves_.size());
    }

    // The two characters as SpecialMove_Start leaves them for move 0: both
    // in their states, partnered, their actions playing at frame 1, each
    // with `hold` seconds of its part.
    void Begin(float hold) {
        // The move's fields are read here, so flags, phase and actions belong in the record before
        // Begin. Begin itself writes no position, heading, velocity or smThrown: a test that loops
        // over cases sets or clears those itself.
        const SpecialMoveDef& m = moves_[0];
        // Both must be in their states first: the updates, the motion and the throw act on a
        // character according to its state.
        SpecialMove_EnterState(a_, CharContextId_SpecialMoveAttacker);
        SpecialMove_EnterState(v_, CharContextId_SpecialMoveVictim);
        for (GameObject* c : {a_, v_}) {
            c->specialMove = 0;
            c->specialPhase = m.phase;
            c->specialChain = 1;
            c->stateTimer = hold;
        }
        // The link runs both ways. The victim's update finds its attacker through it, and some
        // tests break one side on purpose.
        a_->specialPartner = v_;
        v_->specialPartner = a_;
        a_->specialAction = m.attackerAction;
        v_->specialAction = m.victimAction;
        // The move counts as started by the attack button. Tests of the special button overwrite
        // this after Begin.
        a_->specialFlags = kSpecialStateByAttack;
        v_->specialFlags = 0;
        // Struggle progress and pending timers are cleared so that a second Begin within one test
        // doesn't inherit them.
        v_->waggleMeter = 0.0f;
        v_->waggleCount = 0;
        v_->specialDisarmTimer = v_->specialThrowTimer = 0.0f;
        a_->smFollowUp = 0;
        Play(a_, m.attackerAction, 1.0f);
        Play(v_, m.victimAction, 1.0f);
        // Taken from the attacker's pose at this moment. A test that moves or turns the attacker
        // afterwards, and depends on the place, must compute it again.
        SpecialMove_VictimPlace(0, a_, &v_->specialVictimPlace);
    }

    // With blending off, the action set here is the one whose frame counts. The tests jump to a
    // moment of the move by writing anim.frame instead of playing up to it.
    static void Play(GameObject* c, int16_t action, float frame) {
        c->anim.currentAnim = action;
        c->anim.blending = 0;
        c->anim.frame = frame;
    }

    bool InState(const GameObject* c, int32_t state) const { return SpecialMove_InState(c, state); }

    // Must outlive every use of a_, v_ and GameObjects, which are set up over this memory.
    std::vector<unsigned char> buffer_;
    // Owns the records the game's table pointer refers to; move 0 is the one under test.
    std::vector<SpecialMoveDef> moves_;
    GameObject* a_ = nullptr;
    GameObject* v_ = nullptr;
    PadInput aPad_{};
    PadInput vPad_{};
    float savedFrameTime_ = 0.0f;
};

// ---- The victim's struggle ---------------------------------------------------

TEST_F(SpecialMovePlayTest, AStruggleEveryTenthOfASecondFreesOnTheNinthPressAndSlowerNever) {
    struct Case {
        const char* what;
        int32_t framesBetween;  // frames from one press to the next
        int32_t presses;
        bool freed;
        int32_t count;  // counted presses at the end (or when freed)
    };
    const Case cases[] = {
        {"every 0.1 s", 2, 9, true, 8},
        {"every 0.1 s, one press short", 2, 8, false, 7},
        {"every 0.5 s", 10, 20, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        moves_[0].flags = kSpecialMoveWaggleFree;
        UseTable();
        // A hold far longer than the longest case (200 frames, 10 s), so leaving the state can
        // only come from the struggle.
        Begin(100.0f);
        PlayerCharacters[1] = v_;  // a player's victim sees the count
        int32_t pressesMade = 0;
        int32_t freedAtPress = 0;
        // The second half of the condition plays out the interval after the last press. With 8
        // presses every 2 frames, the last falls on frame 14, frame 15 still runs, and the loop
        // stops at 16.
        for (int32_t frame = 0; pressesMade < c.presses || frame % c.framesBetween; ++frame) {
            const bool press = frame % c.framesBetween == 0 && pressesMade < c.presses;
            // The press lasts a single frame, as a fresh push of the button would. The attacker's
            // update is the one that handles the victim's pad.
            vPad_.pressed = press ? SpecialMove_Play.struggleButton : 0;
            pressesMade += press;
            SpecialMove_UpdateAttacker(nullptr, a_, 0, 0, 0.0f);
            if (!InState(a_, CharContextId_SpecialMoveAttacker)) {
                // Records which press freed the victim; 0 stands for never, which works because
                // the first press is already number 1.
                freedAtPress = pressesMade;
                break;
            }
        }
        EXPECT_EQ(freedAtPress != 0, c.freed);
        if (c.freed) {
            EXPECT_EQ(freedAtPress, 9);
        }
        EXPECT_EQ(v_->waggleCount, c.count);
        ASSERT_GT(GameMessagesActiveForTests(), 0);
        // The freeing press ends the move before a new text is shown, so the last text is from the
        // frame before. In the first case the count reaches 8 but the text still reads 7:8.
        EXPECT_EQ(std::string(GameMessages_Table[GameMessages_Cursor].text),
                  "WAGGLING " + std::to_string(c.freed ? c.count - 1 : c.count) + ":8");
        // Slots, messages and pad are cleared by hand because the cases share one SetUp. A text
        // left over from one case would satisfy the next one's check.
        Players_ClearSlots();
        GameMessagesResetForTests();
        vPad_ = {};
    }
}

TEST_F(SpecialMovePlayTest, TheStruggleTextFadesWithTheMeterAndOnlyPlayersSeeIt) {
    moves_[0].flags = kSpecialMoveWaggleFree;
    UseTable();
    Begin(100.0f);
    v_->waggleMeter = 0.5f;
    // A meter at half would be enough for a text, so its absence here comes from the missing
    // player slot alone.
    SpecialMove_UpdateAttacker(nullptr, a_, 0, 0, 0.0f);
    EXPECT_EQ(GameMessagesActiveForTests(), 0);  // no player slot: no text

    PlayerCharacters[3] = v_;
    v_->waggleMeter = 1.5f;  // clamped to full before it shows
    SpecialMove_UpdateAttacker(nullptr, a_, 0, 0, 0.0f);
    ASSERT_EQ(GameMessagesActiveForTests(), 1);
    EXPECT_EQ(GameMessages_Table[GameMessages_Cursor].red, 255);
    EXPECT_EQ(GameMessages_Table[GameMessages_Cursor].green, 0);
    EXPECT_EQ(GameMessages_Table[GameMessages_Cursor].blue, 0);
    // The meter is clamped from 1.5 to 1.0 and then drained by one frame, 2.15 * 0.05 = 0.1075,
    // leaving 0.8925. The text is still pure red, so its colour is taken from the full meter
    // before the drain.
    EXPECT_NEAR(v_->waggleMeter, 1.0f - 2.15f * kFrame, 1e-5f);
}

// ---- Mashing ------------------------------------------------------------------------

TEST_F(SpecialMovePlayTest, AMashMoveEndsFourTenthsOfASecondAfterTheLastPress) {
    moves_[0].flags = kSpecialMoveMash;
    UseTable();
    // The hold is only two frames long, so lasting beyond 0.1 s is entirely the work of the
    // presses.
    Begin(0.1f);
    a_->specialRecovery = 0.0f;
    // Presses for half a second, then none.
    float time = 0.0f, lastPress = 0.0f;
    // The limit of 5 s stops the loop if the move never ends; the assertion after it then fails
    // instead of the test hanging.
    while (InState(a_, CharContextId_SpecialMoveAttacker) && time < 5.0f) {
        const bool press = time < 0.5f;
        if (press)
            lastPress = time;
        // The last press time is noted just before the update that sees it, so both ends of the
        // measured gap are frame start times.
        SpecialMove_UpdateAttacker(nullptr, a_, press, 0, 2.5f);
        time += kFrame;
    }
    ASSERT_FALSE(InState(a_, CharContextId_SpecialMoveAttacker));
    // Time was already advanced once after the update that ended the move. The checks allow a
    // frame either way, since the hold of 0.4 s can run out on either side of a frame boundary.
    const float ended = time - kFrame;  // the frame it left in
    EXPECT_GE(ended - lastPress, 0.4f - kFrame);
    EXPECT_LE(ended - lastPress, 0.4f + kFrame);
    EXPECT_FLOAT_EQ(a_->specialRecovery, 2.5f);  // the saved recovery put back
}

TEST_F(SpecialMovePlayTest, AMashMoveStartedBySpecialCountsOnlySpecialPresses) {
    moves_[0].flags = kSpecialMoveMash;
    UseTable();
    // The wrong button leaves the normal countdown running, 0.1 - 0.05 = 0.05. The right one lifts
    // the timer to 0.4, and pressing again in the next frame leaves it at 0.4 instead of adding to
    // it, so fast mashing can't store up time.
    Begin(0.1f);
    a_->specialFlags = kSpecialStateBySpecial;
    SpecialMove_UpdateAttacker(nullptr, a_, 1, 0, 0.0f);  // the wrong button
    EXPECT_NEAR(a_->stateTimer, 0.05f, 1e-6f);
    SpecialMove_UpdateAttacker(nullptr, a_, 0, 1, 0.0f);
    EXPECT_FLOAT_EQ(a_->stateTimer, 0.4f);
    SpecialMove_UpdateAttacker(nullptr, a_, 0, 1, 0.0f);  // at least 0.4: no more
    EXPECT_FLOAT_EQ(a_->stateTimer, 0.4f);
}

// ---- The end of the attacker's part ----------------------------------------------

TEST_F(SpecialMovePlayTest, APhasedMoveWithNoEligibleNextPhaseEndsNormally) {
    // The table holds a single record, so there is no later phase to go on to, although this move
    // is marked as part of a chain.
    moves_[0].phase = 0;  // the first phase of a chain
    UseTable();
    Begin(0.12f);
    // The victim's hold outlasts the attacker's, so the end seen here is the attacker's own.
    v_->stateTimer = 10.0f;
    int32_t frames = 0;
    while (InState(a_, CharContextId_SpecialMoveAttacker) && frames < 100) {
        SpecialMove_UpdateAttacker(nullptr, a_, 0, 0, 1.5f);
        ++frames;
    }
    // The timer goes 0.12, 0.07, 0.02 and then below zero in the third update.
    EXPECT_EQ(frames, 3);  // 0.12 s of hold at 0.05 s a frame
    EXPECT_EQ(a_->ctx.contextId, -1);
    EXPECT_FLOAT_EQ(a_->specialRecovery, 1.5f);
    EXPECT_EQ(a_->specialMove, 0);  // no next phase was started
}

// Begin is not called, so the attacker is in no move. The recovery stops at exactly zero instead
// of going negative, and the 9.0 passed in is not stored, as that value matters only when a move
// ends.
TEST_F(SpecialMovePlayTest, APlayerOutsideAMoveCountsItsRecoveryDown) {
    a_->charFlags |= kCharFlagPlayerControlled;
    a_->specialRecovery = 0.07f;
    SpecialMove_UpdateAttacker(nullptr, a_, 0, 0, 9.0f);
    EXPECT_NEAR(a_->specialRecovery, 0.02f, 1e-6f);
    SpecialMove_UpdateAttacker(nullptr, a_, 0, 0, 9.0f);
    EXPECT_EQ(a_->specialRecovery, 0.0f);
}

TEST_F(SpecialMovePlayTest, FollowUpRequestsWaitForTheMinimumDuration) {
    // Action frames run at 30 a second, so 0.5 s is frame 15. Frame 10 is too early, and frame 15
    // itself already qualifies.
    moves_[0].minDuration = 0.5f;  // 15 frames of the action at speed 1
    UseTable();
    Begin(100.0f);
    a_->anim.frame = 10.0f;
    SpecialMove_UpdateAttacker(nullptr, a_, 1, 0, 0.0f);
    EXPECT_EQ(a_->smFollowUp, 0);
    a_->anim.frame = 15.0f;
    SpecialMove_UpdateAttacker(nullptr, a_, 0, 1, 0.0f);
    EXPECT_EQ(a_->smFollowUp, 2);
    SpecialMove_UpdateAttacker(nullptr, a_, 1, 0, 0.0f);  // the first request holds
    EXPECT_EQ(a_->smFollowUp, 2);
    // Three presses give one recorded request: the first came too early and the third found a
    // request already waiting.
    EXPECT_EQ(CharCombat_Record.followUps, 1);
    EXPECT_EQ(CharCombat_Record.followUpRequest, 2);
}

TEST_F(SpecialMovePlayTest, TheTurningWindowTurnsByTheDistanceAcrossItsFrames) {
    struct Case {
        const char* what;
        int32_t distance;
        uint16_t halfWay, atEnd;  // the heading half way and from the window's end
    };
    // Headings are 16-bit with 65536 units to a turn, and a positive distance lowers them. The
    // quarter turn from 0x1000 wraps below zero: 4096 - 8192 is 0xF000 half way and 4096 - 16384
    // is 0xD000 at the end. The 64-bit products keep the degree conversion from overflowing before
    // the division. In the last row the distance is 2^31 - 183, so its low 16 bits turn the
    // heading by +183; half of it is 2^30 - 91.5, and dropping the fraction gives +92.
    const Case cases[] = {
        {"a quarter turn", 16384, uint16_t(0x1000 - 8192), uint16_t(0x1000 - 16384)},
        // attacker_rot_dist_y -11796480 degrees: -2^31 units, whole turns.
        {"the file's lowest distance", int32_t(int64_t(-11796480) * 65536 / 360), 0x1000, 0x1000},
        // attacker_rot_dist_y 11796479 degrees: 2^31 - 183 units.
        {"near the file's highest distance", int32_t(int64_t(11796479) * 65536 / 360), 0x1000 + 92,
         0x1000 + 183},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        moves_[0].attackerRotDistY = c.distance;
        moves_[0].attackerRotYStart = 10;
        moves_[0].attackerRotYEnd = 20;
        UseTable();
        Begin(100.0f);
        // Set after Begin and before the first step, because the step at frame 5 is what takes
        // this heading as the start yaw.
        a_->heading = 0x1000;
        struct Step {
            float frame;
            uint16_t heading;
        };
        // The steps run in order on one started move. The later headings are counted from the
        // start yaw, not from the heading the step before left, so frame 40 repeats frame 20
        // without turning further.
        const Step steps[] = {
            {5.0f, 0x1000},      // before the window the start yaw follows
            {10.0f, 0x1000},     // at its start
            {15.0f, c.halfWay},  // half way
            {20.0f, c.atEnd},    // at its end
            {40.0f, c.atEnd},    // beyond it
        };
        for (const Step& s : steps) {
            a_->anim.frame = s.frame;
            SpecialMove_UpdateAttacker(nullptr, a_, 0, 0, 0.0f);
            EXPECT_EQ(a_->heading, s.heading) << s.frame;
        }
    }
}

// ---- The victim's update ------------------------------------------------------------

TEST_F(SpecialMovePlayTest, TheVictimsPartEndsWithItsOutcome) {
    struct Case {
        const char* what;
        uint32_t flags;
        int32_t forceStun;
        int32_t stunKind;  // -1: no stun
        int32_t stunAction;
        int32_t coins;  // coins the kill spawned, 0 none
        bool deactivated;
        bool whipTied;
        bool thrown;
    };
    const Case cases[] = {
        {"plain release", 0, 0, -1, -1, 0, false, false, false},
        {"stun", kSpecialMoveStunVictimAtEnd, 0, 13, -1, 0, false, false, false},
        {"stun under force_stun", kSpecialMoveStunVictimAtEnd, 1, 29, kVictimAction, 0, false,
         false, false},
        {"kill", kSpecialMoveKillVictimAtEnd, 0, -1, -1, 10, false, false, false},
        {"kill under force_stun", kSpecialMoveKillVictimAtEnd, 1, 29, kVictimAction, 0, false,
         false, false},
        {"deactivate", kSpecialMoveDeactivateVictimAtEnd, 0, -1, -1, 0, true, false, false},
        {"deactivate tied up", kSpecialMoveDeactivateVictimAtEnd | kSpecialMoveVictimTiedUp, 0, -1,
         -1, 0, true, true, false},
        {"throw", kSpecialMoveThrowVictimAtEnd, 0, -1, -1, 0, false, false, true},
        {"permanent hold of a non-looping action", kSpecialMovePermanentHold, 0, -1, -1, 0, false,
         false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The records of spawned coins and combat calls add up over calls, so they start fresh for
        // each case.
        CharChangeSeamsResetForTests();
        CharCombatSeamsResetForTests();
        CoinSpawnResetForTests();
        PickupCollectResetForTests();
        moves_[0].flags = c.flags;
        UseTable();
        GameRules.specialMovesForceStun = c.forceStun;
        // The timer goes 0.08, 0.03 and then below zero, so the first update keeps the state and
        // the second ends it.
        Begin(0.08f);
        // Begin doesn't clear this mark, and the row after the throw expects it to be unset.
        v_->smThrown = 0;
        // A push for the stun to cancel; it must not be zero or the check below would prove
        // nothing.
        v_->pushVelocity = {1.0f, 0.0f, 1.0f};
        SpecialMove_UpdateVictim(v_);
        EXPECT_TRUE(InState(v_, CharContextId_SpecialMoveVictim));  // 0.03 s left
        SpecialMove_UpdateVictim(v_);
        // Whatever the outcome, the victim's part is over: it is not met
        // again on the next frame.
        EXPECT_FALSE(InState(v_, CharContextId_SpecialMoveVictim));
        // A third update after the end must change nothing. It would show up as a second coin
        // spawn or a restarted outcome.
        SpecialMove_UpdateVictim(v_);
        // A stun needs an anim to show. Without forced stun it is the model's kAnimStun, which
        // SetUp added for this; with it, the victim's move action 41 is used.
        EXPECT_EQ(InState(v_, CharContextId_Stunned), c.stunKind != -1);
        if (c.stunKind != -1) {
            // The move's action when asked for, else the model's stun anim.
            EXPECT_EQ(v_->ctx.ctxAnim, c.stunAction != -1 ? c.stunAction : kAnimStun);
            EXPECT_FLOAT_EQ(v_->actionPhase, 5.0f);
        }
        if (c.flags & kSpecialMoveStunVictimAtEnd) {
            EXPECT_EQ(v_->pushVelocity.x, 0.0f);
        }
        // One spawn of 10 coins for a kill. The number of spawns is checked apart from the amount,
        // so a kill carried out twice would be caught.
        EXPECT_EQ(CoinSpawn_Record.coinSpawns, c.coins ? 1 : 0);
        EXPECT_EQ(CoinSpawn_Record.coinAmount, c.coins);
        EXPECT_EQ(InState(v_, CharContextId_Deactivated), c.deactivated);
        if (c.deactivated) {
            // Knocked out for 30 s; a tie holds for its own second.
            EXPECT_FLOAT_EQ(v_->ctx.ctxTimer, c.whipTied ? 1.0f : 30.0f);
            EXPECT_EQ(v_->ctx.ctxKind == 3, c.whipTied);
        }
        EXPECT_EQ(v_->smThrown != 0, c.thrown);
        EXPECT_EQ(InState(v_, CharContextId_DieTargeted), c.thrown);
    }
}

TEST_F(SpecialMovePlayTest, AKnockedOutPlayerLiesThirtySecondsAndOthersTheSetting) {
    struct Case {
        const char* what;
        bool playerSlot;
        float seconds;
    };
    const Case cases[] = {
        {"a victim with a player slot", true, 30.0f},
        {"a victim without one", false, 12.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CharCombatSeamsResetForTests();
        // The first case fills a slot, so without this the second would count as a player too.
        Players_ClearSlots();
        // Different from the player's fixed 30 s, so that the two sources of the time can be told
        // apart.
        SpecialMove_Play.knockOutTime = 12.0f;
        moves_[0].flags = kSpecialMoveDeactivateVictimAtEnd;
        UseTable();
        // Less than one frame of hold, so a single update reaches the outcome.
        Begin(0.01f);
        // The slot decides here, not the player-controlled flag, which this test never sets.
        if (c.playerSlot)
            PlayerCharacters[2] = v_;
        SpecialMove_UpdateVictim(v_);
        ASSERT_TRUE(InState(v_, CharContextId_Deactivated));
        EXPECT_FLOAT_EQ(v_->ctx.ctxTimer, c.seconds);
    }
}

TEST_F(SpecialMovePlayTest, TheDisarmTimerAndTheDoomedSoundComeOnce) {
    moves_[0].disarmVictimFrame = 5;
    moves_[0].doomedSfx = 3;
    UseTable();
    Begin(10.0f);
    // A victim seen this frame with a doomed voice of its own.
    CharTypeData voiceData{};
    // All sounds are set to -1, meaning none, so the doomed voice with id 9 is the one voice this
    // type can give.
    std::fill(std::begin(voiceData.sounds), std::end(voiceData.sounds), int16_t(-1));
    voiceData.sounds[kCharSoundDoomed] = 9;
    CharTypeInfo voiceType{};
    voiceType.gameData = &voiceData;
    v_->type = &voiceType;
    v_->drawnLastFrame = 1;
    // Begin zeroes this timer, so it is set afterwards. It goes 0.07, 0.02 and runs out in the
    // second of the four updates.
    v_->specialDisarmTimer = 0.07f;
    for (int32_t i = 0; i < 4; ++i) {
        // The frame counter is moved by hand over 2, 3, 4 and 5. The sound is due once frame 3 has
        // been passed, and the update at frame 5 must not play it again; the flag in specialFlags
        // marks it as done.
        v_->anim.frame = float(2 + i);  // passes frame 3 on the third update
        SpecialMove_UpdateVictim(v_);
    }
    EXPECT_NE(v_->specialFlags & kSpecialStateDisarmed, 0u);
    EXPECT_NE(v_->specialFlags & kSpecialStateDoomedSfx, 0u);
    EXPECT_EQ(CharSfx_Record.doomedSounds, 1);
    EXPECT_EQ(CharSfx_Record.attackShouts, 0);  // it had a doomed sound
    EXPECT_EQ(GameSfx_Log.engineId, 9);
    // The type is a local of this test. The pointer is cleared so that TearDown doesn't meet a
    // character that refers to a dead object.
    v_->type = nullptr;
}

TEST_F(SpecialMovePlayTest, TheThrowTimerThrowsTheVictimBeforeItsPartEnds) {
    Begin(10.0f);
    // The move has no throw flag and 10 s of hold, so the timer alone causes the throw: 0.02 s is
    // left after the first update and it runs out in the second.
    v_->specialThrowTimer = 0.07f;
    SpecialMove_UpdateVictim(v_);
    EXPECT_TRUE(InState(v_, CharContextId_SpecialMoveVictim));
    SpecialMove_UpdateVictim(v_);
    EXPECT_TRUE(InState(v_, CharContextId_DieTargeted));
    EXPECT_EQ(v_->smThrown, 1);
}

TEST_F(SpecialMovePlayTest, AVictimWithoutAPartnerLeavesAndATargetingMoveWaits) {
    Begin(0.01f);
    // The attacker still points at the victim; losing the victim's own side of the link is enough
    // to make it leave.
    v_->specialPartner = nullptr;
    SpecialMove_UpdateVictim(v_);
    EXPECT_EQ(v_->ctx.contextId, -1);

    moves_[0].flags = kSpecialMoveTargeting;
    UseTable();
    Begin(0.01f);
    // The hold of 0.01 s would end an ordinary part in the first of these updates. In a targeting
    // move the victim's timer stands still, as the attacker's aiming decides when the victim is
    // let go.
    SpecialMove_UpdateVictim(v_);
    SpecialMove_UpdateVictim(v_);
    EXPECT_TRUE(InState(v_, CharContextId_SpecialMoveVictim));
    EXPECT_FLOAT_EQ(v_->stateTimer, 0.01f);  // nothing counts for it here
}

// ---- The throw ------------------------------------------------------------------------

TEST_F(SpecialMovePlayTest, AThrowLandsThreeAheadOrTowardItsTarget) {
    GameObject* target = &GameObjects[2];
    struct Case {
        const char* what;
        uint8_t kind;
        QoVec targetPos;
        uint8_t far;
        QoVec expected;  // the throw point, the victim standing at (1, 0, 2)
    };
    // Without a target the point lies 3 units along the facing: (1, 0, 2) with heading 0x4000, a
    // quarter turn to +x, gives (4, 0, 2). A far character sets the direction only: from z 2
    // toward z 12 it stops at z 5. A near character or a gizmo is hit where it stands.
    const Case cases[] = {
        {"no target: along the attacker's facing (+x)", 0, {}, 0, {4.0f, 0.0f, 2.0f}},
        {"a near character", kSpecialTargetCharacter, {2.0f, 0.0f, 3.0f}, 0, {2.0f, 0.0f, 3.0f}},
        {"a far character: 3 along the way",
         kSpecialTargetCharacter,
         {1.0f, 0.0f, 12.0f},
         1,
         {1.0f, 0.0f, 5.0f}},
        {"a gizmo", kSpecialTargetGizmo, {5.0f, 1.0f, 2.0f}, 0, {5.0f, 1.0f, 2.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A throw takes the victim out of its state, so it has to be put back before the next case
        // can throw it.
        Begin(10.0f);
        a_->heading = 0x4000;
        v_->pos = {1.0f, 0.0f, 2.0f};
        target->pos = c.targetPos;
        a_->ctx.rememberedKind = c.kind;
        // A gizmo case leaves the pointer null: its throw point comes from smTargetPos, which is
        // set below.
        a_->ctx.rememberedTarget = c.kind == kSpecialTargetCharacter ? target : nullptr;
        a_->smTargetPos = c.targetPos;
        a_->smTargetFar = c.far;
        SpecialMove_ThrowVictim(v_, a_);
        EXPECT_TRUE(InState(v_, CharContextId_DieTargeted));
        EXPECT_EQ(v_->smThrown, 1);
        EXPECT_EQ(v_->ctx.ctxStage, 2);
        EXPECT_NEAR(v_->smThrowPoint.x, c.expected.x, 1e-4f);
        EXPECT_NEAR(v_->smThrowPoint.y, c.expected.y, 1e-4f);
        EXPECT_NEAR(v_->smThrowPoint.z, c.expected.z, 1e-4f);
        // The start of the flight is the victim's own position, not the attacker's.
        EXPECT_FLOAT_EQ(v_->smThrowStart.x, 1.0f);
    }
}

TEST_F(SpecialMovePlayTest, AThrowUsesUpItsTargetAndTheNextGoesThreeAhead) {
    GameObject* target = &GameObjects[2];
    target->pos = {2.0f, 0.0f, 3.0f};
    Begin(10.0f);
    a_->heading = 0x4000;
    v_->pos = {1.0f, 0.0f, 2.0f};
    a_->ctx.rememberedKind = kSpecialTargetCharacter;
    a_->ctx.rememberedTarget = target;
    SpecialMove_ThrowVictim(v_, a_);
    // Aimed by the facing, the throw would have kept z at 2, so 3 shows that the target was used.
    EXPECT_NEAR(v_->smThrowPoint.z, 3.0f, 1e-4f);  // at the target
    // Both the kind and the pointer are cleared, so the attacker doesn't keep a target that a
    // later throw would follow by mistake.
    EXPECT_EQ(a_->ctx.rememberedKind, kSpecialTargetNone);
    EXPECT_EQ(a_->ctx.rememberedTarget, nullptr);
    // The next throw, with no aim of its own, goes by the facing.
    Begin(10.0f);
    v_->pos = {1.0f, 0.0f, 2.0f};
    // The heading set before the first throw still holds, as Begin doesn't change it.
    SpecialMove_ThrowVictim(v_, a_);
    EXPECT_NEAR(v_->smThrowPoint.x, 4.0f, 1e-4f);
    EXPECT_NEAR(v_->smThrowPoint.z, 2.0f, 1e-4f);
}

// The victim is in no state, since Begin was not called, so the throw must leave it untouched. A
// null victim is accepted and ignored.
TEST_F(SpecialMovePlayTest, OnlyAVictimInItsStateIsThrown) {
    v_->pos = {1.0f, 0.0f, 2.0f};
    SpecialMove_ThrowVictim(v_, a_);
    EXPECT_EQ(v_->smThrown, 0);
    EXPECT_EQ(v_->ctx.contextId, -1);
    SpecialMove_ThrowVictim(nullptr, a_);  // nothing to throw
}

// ---- Placement and motion ---------------------------------------------------------------

TEST_F(SpecialMovePlayTest, TheVictimsHeightFollowsTheAttackersGroundOrItsOwn) {
    struct Case {
        const char* what;
        float attackerGround;
        float offsetY;
        bool held;        // the attacker holds this victim
        float expectedY;  // the target height; the victim stands at 0.5
    };
    // The motion closes the height gap with a gain of 10: from 0.5 to a ground of 2.0 it is (2.0 -
    // 0.5) * 10 = 15 upward. An offset is added to the attacker's ground even when the victim
    // isn't held, 2.0 + 1.0 = 3.0, but without ground the victim keeps its own height and the
    // offset is ignored.
    const Case cases[] = {
        {"no ground under the attacker", kGameObjectNoGround, 0.0f, true, 0.5f},
        {"no ground, with an offset", kGameObjectNoGround, 1.0f, true, 0.5f},
        {"held on ground", 2.0f, 0.0f, true, 2.0f},
        {"not held: its own height", 2.0f, 0.0f, false, 0.5f},
        {"with an offset", 2.0f, 1.0f, false, 3.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        moves_[0].victimOffsetY = c.offsetY;
        moves_[0].distanceApart = 1.0f;
        UseTable();
        Begin(10.0f);
        a_->groundY = c.attackerGround;
        a_->smPosCopy = a_->pos;
        // One unit ahead on z, matching distanceApart, so that the height is the part under test.
        v_->pos = {0.0f, 0.5f, 1.0f};
        if (!c.held)
            a_->specialPartner = &GameObjects[2];
        EXPECT_EQ(SpecialMove_VictimMotion(v_), 1);
        EXPECT_NEAR(v_->vel.y, (c.expectedY - 0.5f) * 10.0f, 1e-4f);
    }
}

TEST_F(SpecialMovePlayTest, TheVictimIsPlacedInFrontOfTheAttackerFacingIt) {
    moves_[0].distanceApart = 2.0f;
    UseTable();
    Begin(10.0f);
    a_->pos = {1.0f, 0.0f, 1.0f};
    a_->heading = 0x4000;  // facing +x
    a_->smPosCopy = a_->pos;
    // The place Begin stored belongs to the attacker's old position and heading, so it is taken
    // again after the move.
    SpecialMove_VictimPlace(0, a_, &v_->specialVictimPlace);
    v_->pos = {3.0f, 0.0f, 2.0f};
    SpecialMove_VictimMotion(v_);
    // The place is (1 + 2, 0, 1) and the victim stands at (3, 0, 2). The error of -1 on z times
    // the gain of 10 gives -10, and x is already right. To face the attacker the heading is half a
    // turn from 0x4000, which is 0xC000.
    EXPECT_NEAR(v_->vel.x, 0.0f, 1e-3f);    // at x = 1 + 2
    EXPECT_NEAR(v_->vel.z, -10.0f, 1e-3f);  // 1 below it, gain 10
    EXPECT_EQ(v_->heading, 0xC000);

    // Not while the attacker has left its state.
    SpecialMove_EnterState(a_, -1);
    // Marker values: they must still be there after the call, which shows that a refused motion
    // returns 0 without writing a velocity.
    v_->vel = {7.0f, 7.0f, 7.0f};
    EXPECT_EQ(SpecialMove_VictimMotion(v_), 0);
    EXPECT_EQ(v_->vel.x, 7.0f);
}

TEST_F(SpecialMovePlayTest, TheAttackerMovesOnlyInsideItsTranslationWindows) {
    moves_[0].attackerSpeedZ = 2.0f;
    moves_[0].attackerTransZStart = 5;
    moves_[0].attackerTransZEnd = 10;
    moves_[0].attackerSpeedX = 1.0f;
    moves_[0].attackerTransXStart = 8;
    moves_[0].attackerTransXEnd = 20;
    UseTable();
    struct Case {
        float frame;
        uint16_t heading;
        bool moved;
        float x, z;  // the velocity when moved
    };
    // The z window is open between frames 5 and 10 and the x window between 8 and 20. Frame 9
    // therefore has both speeds and frame 12 the sideways one alone. With a heading of 0x4000 the
    // forward speed of 2 comes out on world x.
    const Case cases[] = {
        {3.0f, 0, false, 0, 0},       {5.0f, 0, false, 0, 0},  // the window's frames are exclusive
        {7.0f, 0, true, 0.0f, 2.0f},  {9.0f, 0, true, 1.0f, 2.0f},       // both windows
        {12.0f, 0, true, 1.0f, 0.0f}, {7.0f, 0x4000, true, 2.0f, 0.0f},  // turned by the yaw
        {25.0f, 0, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        Begin(10.0f);
        a_->heading = c.heading;
        a_->anim.frame = c.frame;
        // Non-zero horizontal speeds, so that standing still has to be written and can't pass by
        // accident, and a vertical speed that must be left alone.
        a_->vel = {9.0f, -1.0f, 9.0f};
        EXPECT_EQ(SpecialMove_AttackerMotion(a_), 1);
        EXPECT_EQ(a_->vel.y, -1.0f);  // the vertical speed is kept
        // Outside the windows the attacker stands: no speed is kept from
        // an earlier window.
        EXPECT_NEAR(a_->vel.x, c.moved ? c.x : 0.0f, 1e-4f);
        EXPECT_NEAR(a_->vel.z, c.moved ? c.z : 0.0f, 1e-4f);
        EXPECT_EQ(a_->wantedVel.x, a_->vel.x);
        EXPECT_EQ(a_->wantedVel.z, a_->vel.z);
    }
}

// An infinite or NaN speed in a move record must not reach a velocity, from where it would spread
// to the position.
TEST_F(SpecialMovePlayTest, SpeedsThatAreNoNumbersMoveNobody) {
    const float bad[] = {std::numeric_limits<float>::infinity(),
                         std::numeric_limits<float>::quiet_NaN()};
    for (const float speed : bad) {
        SCOPED_TRACE(speed);
        moves_[0].attackerSpeedX = moves_[0].attackerSpeedZ = speed;
        moves_[0].victimSpeedX = moves_[0].victimSpeedZ = speed;
        moves_[0].attackerTransXStart = moves_[0].attackerTransZStart = 2;
        moves_[0].victimTransXStart = moves_[0].victimTransZStart = 2;
        UseTable();
        Begin(10.0f);
        a_->anim.frame = v_->anim.frame = 5.0f;
        a_->smPosCopy = a_->pos;
        SpecialMove_AttackerMotion(a_);
        EXPECT_EQ(a_->vel.x, 0.0f);
        EXPECT_EQ(a_->vel.z, 0.0f);
        SpecialMove_VictimMotion(v_);
        // Finite is all that can be asked of the victim: the pull toward its place gives it a
        // speed of its own even when the record's speed is dropped.
        EXPECT_TRUE(std::isfinite(v_->vel.x));
        EXPECT_TRUE(std::isfinite(v_->vel.z));
    }
}

TEST_F(SpecialMovePlayTest, WithoutAFrameCounterTheAttackerStands) {
    Begin(10.0f);
    // The attacker is in its state but its own action isn't playing, so there is no frame to test
    // the windows against. Unlike standing outside a window, this clears the vertical speed and
    // the push as well.
    a_->anim.currentAnim = 7;  // something else plays
    a_->vel = {1.0f, 2.0f, 3.0f};
    a_->pushVelocity = {1.0f, 0.0f, 0.0f};
    EXPECT_EQ(SpecialMove_AttackerMotion(a_), 1);
    EXPECT_EQ(a_->vel.x, 0.0f);
    EXPECT_EQ(a_->vel.y, 0.0f);
    EXPECT_EQ(a_->pushVelocity.x, 0.0f);

    // A victim marked as pinned with no place at the obstacle loses its mark.
    v_->abilityFlags[0] = kSpecialAbilityNearObstacle;
    // Any update of the attacker's motion drops the mark from its partner, even on a frame in
    // which the attacker itself stands.
    EXPECT_EQ(SpecialMove_AttackerMotion(a_), 1);
    EXPECT_EQ(v_->abilityFlags[0] & kSpecialAbilityNearObstacle, 0u);

    a_->specialMove = -1;
    EXPECT_EQ(SpecialMove_AttackerMotion(a_), 0);  // no move
}

TEST_F(SpecialMovePlayTest, TheVerticalOffsetKeepsThePartnersHeightDifference) {
    Begin(10.0f);
    a_->pos.y = 3.0f;
    v_->pos.y = 1.0f;
    float out = -1.0f;
    // The attacker is 3.0 - 1.0 = 2.0 above the victim. When the call has no answer it returns 0
    // and writes 0 to the output, so the earlier 2.0 doesn't survive.
    EXPECT_EQ(SpecialMove_VerticalOffset(v_, &out), 1);
    EXPECT_FLOAT_EQ(out, 2.0f);
    EXPECT_EQ(SpecialMove_VerticalOffset(a_, &out), 0);  // its partner is no attacker
    EXPECT_EQ(out, 0.0f);
    // Changed in place without UseTable, since the table pointer already refers to this record.
    moves_[0].victimOffsetY = 0.5f;  // the move keeps its own height
    EXPECT_EQ(SpecialMove_VerticalOffset(v_, &out), 0);
}

TEST_F(SpecialMovePlayTest, TheTargetingDefaults) {
    float a = 0, b = 0, c = 0;
    SpecialMove_TargetingDefaults(&a, &b, &c);
    EXPECT_FLOAT_EQ(a, 0.3f);
    EXPECT_FLOAT_EQ(b, 0.3f);
    EXPECT_FLOAT_EQ(c, 1.25f);
    // Null outputs are skipped, so a caller may ask for just the values it wants.
    SpecialMove_TargetingDefaults(nullptr, nullptr, nullptr);
}

// ---- Targeting ----------------------------------------------------------------------------

class SpecialMoveTargetingTest : public SpecialMovePlayTest {
protected:
    void SetUp() override {
        SpecialMovePlayTest::SetUp();
        moves_[0].flags = kSpecialMoveTargeting;
        UseTable();
        Begin(10.0f);
        a_->charFlags |= kCharFlagPlayerControlled;
        SpecialMove_StartTargeting(a_);
        ScreenPoint_Hook = FlatScreen;
        // Must come after the base SetUp, which sets the other step. The base TearDown restores
        // the value from before either.
        GameFrameTime = kStep;  // exact in binary: the windows fall on frames
    }
    // One sixteenth of a second: 4 frames make exactly 0.25 s, 12 make 0.75 s and 16 make 1.0 s.
    static constexpr float kStep = 0.0625f;
    // Holds the special button for `held` seconds, then lets go and plays
    // on for `after` seconds; returns the frames it was still aiming after
    // the release.
    int32_t HoldAndRelease(float held, float after) {
        int32_t aimingAfter = 0;
        // The margin of 1e-4 keeps a comparison of equal times from adding a frame: 0.375 s held
        // is exactly 6 updates. With held at 0 the button is up from the first update, which
        // continues an aim begun earlier.
        for (float t = 0.0f; t < held + after - 1e-4f; t += kStep) {
            aPad_.held = t < held - 1e-4f ? SpecialMove_Play.specialButton : 0;
            SpecialMove_UpdateAttacker(nullptr, a_, 0, 0, 0.0f);
            // Counted after the update, so the frame in which aiming ends is not included.
            if (!aPad_.held && InState(a_, CharContextId_SpecialMoveTargeting))
                ++aimingAfter;
        }
        return aimingAfter;
    }
};

TEST_F(SpecialMoveTargetingTest, TheCursorShowsFromAQuarterSecondAndAShortReleaseKeepsAiming) {
    struct Case {
        const char* what;
        float held;
        bool cursorShown;     // before the release
        int32_t aimingAfter;  // frames still aiming after the release
    };
    // A tap ends aiming at once because the cursor never appeared. A hold of 0.3125 s is 5 frames,
    // and once the cursor is up aiming lasts until 0.75 s, or 12 frames, which leaves 7. A hold of
    // 1.0 s is already past that and ends with the release.
    const Case cases[] = {
        {"a tap", 0.0625f, false, 0},
        {"0.3125 s: aiming goes on to 0.75 s", 0.3125f, true, 7},
        {"a long hold", 1.0f, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Aiming ended in the case before, so the move and the aim are both started afresh.
        Begin(10.0f);
        SpecialMove_StartTargeting(a_);
        for (float t = 0.0f; t < c.held - 1e-4f; t += kStep) {
            aPad_.held = SpecialMove_Play.specialButton;
            SpecialMove_UpdateAttacker(nullptr, a_, 0, 0, 0.0f);
        }
        EXPECT_EQ(a_->smTargeting != 0, c.cursorShown);
        EXPECT_EQ(HoldAndRelease(0.0f, 1.0f), c.aimingAfter);
        EXPECT_FALSE(InState(a_, CharContextId_SpecialMoveTargeting));  // no next phase: done
        EXPECT_EQ(a_->abilityFlags[0] & kSpecialAbilityTargeting, 0u);
        // With no next phase to throw it, the victim must not be left in its state: nothing else
        // would bring it out, as its timer doesn't run in a targeting move.
        EXPECT_EQ(v_->ctx.contextId, -1);  // the victim is let go
    }
}

TEST_F(SpecialMoveTargetingTest, ALostTargetStaysRememberedForASecond) {
    GameObject* target = &GameObjects[2];
    target->pos = {0.0f, 0.0f, 1.0f};  // on screen at (0, 0.1)
    a_->smCursor[0] = 0.0f;
    a_->smCursor[1] = 0.1f;
    aPad_.held = SpecialMove_Play.specialButton;
    // Six frames are 0.375 s, past the quarter second after which the cursor is up and can take a
    // target.
    for (int32_t i = 0; i < 6; ++i)
        SpecialMove_UpdateAttacker(nullptr, a_, 0, 0, 0.0f);
    ASSERT_EQ(a_->ctx.rememberedKind, kSpecialTargetCharacter);
    EXPECT_EQ(a_->ctx.rememberedTarget, target);
    // On screen this is (0.8, 0.8), far outside the cursor's box, while the button stays held and
    // aiming goes on.
    target->pos = {8.0f, 0.0f, 8.0f};  // away from the cursor
    int32_t kept = 0;
    while (a_->ctx.rememberedKind != kSpecialTargetNone && kept < 100) {
        SpecialMove_UpdateAttacker(nullptr, a_, 0, 0, 0.0f);
        ++kept;
    }
    // The memory lasts 1.0 s from the last sighting, 16 frames of 0.0625 s, so a target that slips
    // out of the box for a moment isn't lost.
    EXPECT_EQ(kept, 16);  // 1.0 s of frames
}

TEST_F(SpecialMoveTargetingTest, AnAimWithNoThrowToFollowIsForgotten) {
    GameObject* target = &GameObjects[2];
    target->pos = {0.0f, 0.0f, 1.0f};  // on screen at (0, 0.1)
    a_->smCursor[0] = 0.0f;
    a_->smCursor[1] = 0.1f;
    HoldAndRelease(0.375f, 0.0f);
    ASSERT_EQ(a_->ctx.rememberedKind, kSpecialTargetCharacter);
    // The 6 frames held and these 8 make 0.875 s, enough to pass the 0.75 s at which aiming ends.
    HoldAndRelease(0.0f, 0.5f);  // let go: no move follows
    ASSERT_FALSE(InState(a_, CharContextId_SpecialMoveTargeting));
    EXPECT_EQ(a_->ctx.rememberedKind, kSpecialTargetNone);
    // A later move's throw, with no aim of its own, lands 3.0 ahead.
    moves_[0].flags = kSpecialMoveThrowVictimAtEnd;
    UseTable();
    Begin(10.0f);
    a_->heading = 0x4000;
    v_->pos = {1.0f, 0.0f, 2.0f};
    SpecialMove_ThrowVictim(v_, a_);
    EXPECT_NEAR(v_->smThrowPoint.x, 4.0f, 1e-4f);
    // A target kept from the aim would have drawn the throw toward (0, 0, 1); the facing gives 1 +
    // 3 on x and leaves z alone.
    EXPECT_NEAR(v_->smThrowPoint.z, 2.0f, 1e-4f);
}

TEST_F(SpecialMoveTargetingTest, NothingHappensWhilePausedAndOthersThanPlayersLeave) {
    Game_Paused = 1;
    aPad_.held = SpecialMove_Play.specialButton;
    SpecialMove_UpdateAttacker(nullptr, a_, 0, 0, 0.0f);
    // The hold time must not run while paused, or the cursor would appear during a pause.
    EXPECT_EQ(a_->smTargetHold, 0.0f);
    Game_Paused = 0;
    // Taking control from the player in the middle of an aim ends it for both characters.
    a_->charFlags &= ~kCharFlagPlayerControlled;
    SpecialMove_UpdateAttacker(nullptr, a_, 0, 0, 0.0f);
    EXPECT_EQ(a_->ctx.contextId, -1);
    EXPECT_EQ(v_->ctx.contextId, -1);  // its victim is let go
}

TEST_F(SpecialMovePlayTest, TheSearchWithoutACursorTakesTheClosestAngleInFront) {
    GameObject* target = &GameObjects[2];
    // Places a point by angle and distance from the origin, where the attacker stands facing +z:
    // sine goes to x and cosine to z. For example 25 degrees becomes 4551 of 65536 units.
    auto at = [](float degrees, float distance) {
        const int angle = int(degrees * 65536.0f / 360.0f);
        return QoVec{QoSinAng(angle) * distance, 0.0f, QoCosAng(angle) * distance};
    };
    struct Case {
        const char* what;
        QoVec pos;
        bool found;
    };
    // The rows close in on the limits from both sides: 25 degrees is taken and 31 is not, on
    // either side of straight ahead; 0.75 is near enough to count and 0.7 too near; 3.0 itself is
    // already too far.
    const Case cases[] = {
        {"ahead", at(0.0f, 2.0f), true},
        {"25 degrees off", at(25.0f, 2.0f), true},
        {"-25 degrees off", at(-25.0f, 2.0f), true},
        {"31 degrees off", at(31.0f, 2.0f), false},
        {"too near (0.7)", at(0.0f, 0.7f), false},
        {"just far enough (0.75)", at(0.0f, 0.75f), true},
        {"too far (3.0)", at(0.0f, 3.0f), false},
        {"behind", at(180.0f, 2.0f), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        target->pos = c.pos;
        SpecialMoveTarget found;
        const int32_t kind = SpecialMove_FindTarget(a_, 0, &found);
        EXPECT_EQ(kind, c.found ? kSpecialTargetCharacter : kSpecialTargetNone);
        if (c.found) {
            EXPECT_EQ(found.target, target);
            EXPECT_EQ(found.far, 0);
        }
    }
    // Of two, the smaller angle wins; one of the attacker's team is passed by.
    GameObject* other = &GameObjects[3];
    target->pos = at(20.0f, 2.0f);
    // Farther away than the first one (2.5 against 2.0) but 10 degrees off instead of 20, so angle
    // comes before distance.
    other->pos = at(-10.0f, 2.5f);
    SpecialMoveTarget found;
    EXPECT_EQ(SpecialMove_FindTarget(a_, 0, &found), kSpecialTargetCharacter);
    EXPECT_EQ(found.target, other);
    // Giving the attacker and the better candidate the same team mask removes that candidate, and
    // the search falls back to the other.
    a_->aiTeamMask = other->aiTeamMask = 0x1;
    EXPECT_EQ(SpecialMove_FindTarget(a_, 0, &found), kSpecialTargetCharacter);
    EXPECT_EQ(found.target, target);
}

TEST_F(SpecialMovePlayTest, TheCursorSearchTakesTheNearestInsideItsBox) {
    ScreenPoint_Hook = FlatScreen;
    GameObject* target = &GameObjects[2];
    a_->smCursor[0] = 0.0f;
    a_->smCursor[1] = 0.5f;
    struct Case {
        const char* what;
        QoVec pos;  // screen = (x, z) / 10
        bool found;
        uint8_t far;
    };
    // The cursor is at (0, 0.5). Across, the limit lies between 0.09 and 0.11. Upward the squared
    // distance decides: 0.14 gives 0.0196, below 0.0225, and 0.16 gives 0.0256, above it. The far
    // mark goes by world distance, set at 5.0 and not at 3.9.
    const Case cases[] = {
        {"on the cursor, far", {0.0f, 0.0f, 5.0f}, true, 1},
        {"0.09 across", {0.9f, 0.0f, 5.0f}, true, 1},
        {"0.11 across: out of the box", {1.1f, 0.0f, 5.0f}, false, 0},
        {"0.14 up: inside the nearest limit", {0.0f, 0.0f, 6.4f}, true, 1},
        {"0.16 up: beyond 0.0225", {0.0f, 0.0f, 6.6f}, false, 0},
        {"near enough not to be far", {0.0f, 0.0f, 3.9f}, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        target->pos = c.pos;
        // Made new for each case, so a far mark from the row before can't show up where nothing is
        // found.
        SpecialMoveTarget found;
        EXPECT_EQ(SpecialMove_FindTarget(a_, 1, &found),
                  c.found ? kSpecialTargetCharacter : kSpecialTargetNone);
        EXPECT_EQ(found.far, c.far);
    }
}

TEST_F(SpecialMovePlayTest, GizmoTargetsMustBeActiveVisibleAndNotHighAbove) {
    // The first two lie straight ahead and would beat the third on angle, so taking the third
    // shows that both were refused. Its height of 1.0 is still allowed, and 0.3 across at 2.0 is
    // about 8.5 degrees, inside the search angle.
    TargetGizmo gizmos[3] = {
        {{0.0f, 0.0f, 2.0f}, 0x7, 0, 1, 0},  // hidden
        {{0.0f, 2.0f, 2.0f}, 0x5, 0, 1, 1},  // 2.0 above
        {{0.3f, 1.0f, 2.0f}, 0x3, 0, 1, 1},
    };
    TargetGizmos_List = gizmos;
    TargetGizmos_Count = 3;
    SpecialMoveTarget found;
    // Gizmos are in the list, but as long as no kind is registered for throw targets they are not
    // considered.
    EXPECT_EQ(SpecialMove_FindTarget(a_, 0, &found), kSpecialTargetNone);  // no kind yet
    GizKind_ThrowTarget = 5;
    EXPECT_EQ(SpecialMove_FindTarget(a_, 0, &found), kSpecialTargetGizmo);
    EXPECT_EQ(found.target, &gizmos[2]);
    // The gizmo's flags are handed back with the result, next to the pointer.
    EXPECT_EQ(found.flags, 0x3u);
}

TEST_F(SpecialMovePlayTest, TheSearchPassesOverTheHeldVictimAndTheDying) {
    Begin(10.0f);
    // Straight ahead at a distance that would otherwise be found, so it is passed over only
    // because the attacker holds it.
    v_->pos = {0.0f, 0.0f, 2.0f};
    SpecialMoveTarget found;
    EXPECT_EQ(SpecialMove_FindTarget(a_, 0, &found), kSpecialTargetNone);
    GameObject* other = &GameObjects[2];
    other->pos = {0.0f, 0.0f, 2.0f};
    SpecialMove_EnterState(other, CharContextId_DieGround);
    EXPECT_EQ(SpecialMove_FindTarget(a_, 0, &found), kSpecialTargetNone);
    SpecialMove_EnterState(other, CharContextId_Puppet);
    EXPECT_EQ(SpecialMove_FindTarget(a_, 0, &found), kSpecialTargetNone);
    // The same character at the same spot is found once it leaves those states, which shows that
    // the state alone excluded it.
    SpecialMove_EnterState(other, -1);
    EXPECT_EQ(SpecialMove_FindTarget(a_, 0, &found), kSpecialTargetCharacter);
}

}  // namespace
