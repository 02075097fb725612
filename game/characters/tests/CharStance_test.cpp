/*
 * Checks which anim a standing character chooses and what happens when it uses the item it holds.
 * The stand tests give the model some anims, then call Char_ChooseStandAnim frame by frame and
 * feed its choice back as the anim on show, because the stand timer runs only while the base anim
 * shows. The item tests set the answers in Grip_Record, call Char_UseHeldItem and read the grip,
 * sound and rumble records it leaves. Those records and Stance_Settings are globals, so the
 * teardown resets them, and loops over item cases reset the records for each case too.
 */
#include "game/characters/CharStance.h"
#include "game/characters/BlastApplySeams.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/CharMoveAnimSlots.h"
#include "game/characters/GripSeams.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/characters/tests/charanim_fixture.h"
#include "game/gizmos/GizUsables.h"

#include <gtest/gtest.h>

namespace charstance_test {

// Only ids passed to Give get an entry in the model. kOverride is not among them and is still
// expected to be chosen, so an override is not checked against the model's anims.
enum : int16_t {
    kBase = 800,
    kIdle = 801,
    kIdle8 = 802,
    kOverride = 803,
    kOther = 804,
    kMissing = 805,  // an anim the model lacks
};
constexpr float kBaseLength = 0.3f;

int32_t IdOfName(const char*) { return -1; }

class CharStanceTest : public CharAnimFixture {
protected:
    CharStanceTest() : CharAnimFixture("stance tests", IdOfName) {}

    void SetUp() override {
        // A fatal failure inside a called function leaves that function alone. The wrapper makes
        // SetUp stop as well, before it uses a model that was not built.
        ASSERT_NO_FATAL_FAILURE(CharAnimFixture::SetUp());
        ASSERT_NO_FATAL_FAILURE(MakeGlobalTable());
        Stance_Settings.idleAnim = kIdle;
        Stance_Settings.idleAnim8 = kIdle8;
        Stance_Settings.exemptAnim = -1;
        ch.charFlags = kCharFlagInUse | kCharFlagActive;
        ch.model = &model;
        ch.typeIndex = 0;
        ch.moveAnims[kMoveAnimIdle] = kBase;
        // The timer needs the first gate byte clear and the second one set; the delay test breaks
        // each condition in turn.
        ch.idleGate[1] = 1;
        ch.heightValue = kGameObjectNoGround;
        ch.input = &pad;
        pad.pad = 1;
        // With frames of 0.04 s the idle delay falls between the second frame (0.08 s) and the
        // third (0.12 s), which the delay test depends on.
        GameFrameTime = 0.04f;
    }
    void TearDown() override {
        CharStanceResetForTests();
        GripSeamsResetForTests();
        CharInteractionsResetForTests();
        BlastApplySeamsResetForTests();
        GameFrameTime = 1.0f / 60.0f;
        CharAnimFixture::TearDown();
    }
    // The table is built once the entries are in, so call this before the first stand choice.
    void Give(std::initializer_list<int16_t> ids) {
        for (int16_t id : ids)
            AddEntry(id, 10);  // 0.3 s
        fixture->def.BuildAnimTable();
    }
    // The character shows the anim now.
    void Shows(int16_t anim) {
        ch.anim.currentAnim = anim;
        ch.anim.blending = 0;
    }
    // Frames of the stand choice while the character shows its stand anim.
    void StandFrames(int32_t n) {
        // Does the anim player's part: the choice of one frame becomes the current anim of the
        // next, with no blend running.
        for (int32_t i = 0; i < n; ++i) {
            Char_ChooseStandAnim(&ch);
            Shows(ch.idleAnimId);
        }
    }
    bool Idle() const { return (ch.poseFlags & kPoseFlagIdle) != 0; }

    GameObject ch = {};
    PadInput pad = {};
};

TEST_F(CharStanceTest, OnlyTheRestingStatesTurnIntoTheIdlePose) {
    Give({kBase, kIdle, kIdle8});
    for (uint8_t state = 0; state <= 10; ++state) {
        // Pose flag and timer stay on the character between calls, so each state has to start with
        // both cleared or it would inherit the idle pose of the state before.
        ch.poseFlags = 0;
        ch.idleTimer = 0.0f;
        ch.poseState = state;
        Shows(kBase);
        StandFrames(4);  // 0.16 s of standing still
        // State 8 is not among the resting states, though it has an idle anim of its own for a
        // character already in the idle pose.
        const bool rests = state == 0 || state == 1 || state == 6 || state == 7 || state == 9;
        EXPECT_EQ(Idle(), rests) << int(state);
        EXPECT_EQ(ch.idleAnimId, rests ? kIdle : kBase) << int(state);
    }
}

TEST_F(CharStanceTest, TheIdlePoseWaitsForTheDelayOfStandingStill) {
    Give({kBase, kIdle});
    Shows(kBase);
    StandFrames(2);  // 0.08 s
    EXPECT_FALSE(Idle());
    EXPECT_NEAR(ch.idleTimer, 0.08f, 1e-6f);
    StandFrames(1);  // 0.12 s
    EXPECT_TRUE(Idle());
    // The flag is checked after the third frame and the anim after the fourth, so the test does
    // not demand that both change in the same frame.
    StandFrames(1);
    EXPECT_EQ(ch.idleAnimId, kIdle);

    // Anything that stops the timer puts it back to 0 and keeps the base anim.
    struct Case {
        const char* what;
        uint8_t gate0, gate1;
        int16_t shown;
        float clearance;
        bool timerRuns;
    } cases[] = {
        {"first control byte set", 1, 1, kBase, kGameObjectNoGround, false},
        {"second control byte clear", 0, 0, kBase, kGameObjectNoGround, false},
        {"another anim shows", 0, 1, kOther, kGameObjectNoGround, false},
        {"too little room above", 0, 1, kBase, 0.35f, true},
    };
    for (const Case& c : cases) {
        ch.poseFlags = 0;
        ch.idleTimer = 0.0f;
        ch.idleGate[0] = c.gate0;
        ch.idleGate[1] = c.gate1;
        ch.heightValue = c.clearance;
        for (int32_t i = 0; i < 10; ++i) {
            Shows(c.shown);
            Char_ChooseStandAnim(&ch);
        }
        EXPECT_FALSE(Idle()) << c.what;
        EXPECT_EQ(ch.idleAnimId, kBase) << c.what;
        // Lack of room does not hold the timer back: it keeps counting and just the change of pose
        // is refused. The other three cases keep the timer at 0.
        EXPECT_EQ(ch.idleTimer > 0.0f, c.timerRuns) << c.what;
    }
    // Some room above is enough.
    ch.heightValue = 0.36f;
    // Gates and timer carry over from the last case, so the room is the one thing that changed:
    // 0.35 is refused and 0.36 is enough.
    StandFrames(3);
    EXPECT_TRUE(Idle());
}

TEST_F(CharStanceTest, TheIdlePoseAnimComesFromTheModel) {
    Give({kBase, kIdle, kIdle8});
    struct Case {
        const char* what;
        int16_t idle, idle8;  // the game's idle anims (kMissing: one the model lacks)
        uint8_t state;
        uint8_t overrides;
        int16_t expected;
    } cases[] = {
        {"the idle anim", kIdle, kIdle8, 0, 0, kIdle},
        {"state 8 has its own", kIdle, kIdle8, 8, 0, kIdle8},
        {"state 8 without its own", kIdle, kMissing, 8, 0, kIdle},
        {"no idle anim: the base anim stays", kMissing, kMissing, 8, 0, kBase},
        {"an override wins", kIdle, kIdle8, 8, 1, kOverride},
        {"an override even without an idle anim", kMissing, kMissing, 0, 2, kOverride},
    };
    for (const Case& c : cases) {
        Stance_Settings.idleAnim = c.idle;
        Stance_Settings.idleAnim8 = c.idle8;
        // With the idle pose already set no delay has to pass, and a single call shows which anim
        // is picked. State 8 tries its own anim, then the common idle anim, then the base anim.
        ch.poseFlags = kPoseFlagIdle;
        ch.poseState = c.state;
        ch.overrideCount = c.overrides;
        ch.overrideAnim = kOverride;
        // An impossible id, so that the result of the case before cannot pass for this one.
        ch.idleAnimId = -1;
        Shows(kBase);
        Char_ChooseStandAnim(&ch);
        EXPECT_EQ(ch.idleAnimId, c.expected) << c.what;
        EXPECT_TRUE(Idle()) << c.what;  // the pose is left as it is
    }
}

TEST_F(CharStanceTest, AnExemptBaseAnimNeverIdles) {
    Give({kBase, kIdle});
    Stance_Settings.exemptAnim = kBase;
    Shows(kBase);
    StandFrames(10);
    EXPECT_FALSE(Idle());
    // Ten frames are 0.4 s, far beyond the delay, yet the timer reads exactly 0: an exempt anim is
    // not even timed.
    EXPECT_EQ(ch.idleTimer, 0.0f);
}

TEST_F(CharStanceTest, WithoutADelayAShortBaseAnimIdlesAtOnce) {
    Give({kBase, kIdle});
    // A delay of 0 changes the rule. The base anim's length is now compared with standLimit: 0.3 s
    // is under 0.31 and idles in the first call, but it is over 0.29 and then the character stays
    // as it is.
    Stance_Settings.idleDelay = 0.0f;
    struct Case {
        float limit;
        int16_t shown;
        bool idles;
    } cases[] = {
        {kBaseLength + 0.01f, kBase, true},
        {kBaseLength - 0.01f, kBase, false},
        {kBaseLength + 0.01f, kOther, false},
    };
    for (const Case& c : cases) {
        ch.poseFlags = 0;
        ch.standLimit = c.limit;
        Shows(c.shown);
        Char_ChooseStandAnim(&ch);
        EXPECT_EQ(Idle(), c.idles) << c.limit << " " << c.shown;
    }
}

// ---- Char_UseHeldItem ----------------------------------------------------------------------

TEST_F(CharStanceTest, AUseSoundsAndRumblesByItsOutcome) {
    UsableType own = {};
    own.successSound = 40;
    own.failureSound = 41;
    UsableType plain = {};
    // A sound of -1 means the type has none, and the game's common worked or failed sound plays
    // instead.
    plain.successSound = -1;
    plain.failureSound = -1;
    int32_t result = 0;
    struct Case {
        const UsableType* type;
        bool works;
        int32_t rawSound;   // -1: none
        int32_t gameSound;  // -1: none
        int32_t ticks;
    } cases[] = {
        {&own, true, 40, -1, 2},
        {&own, false, 41, -1, 1},
        {&plain, true, -1, kStanceUseWorkedSound, 2},
        {&plain, false, -1, kStanceUseFailedSound, 1},
    };
    for (const Case& c : cases) {
        GripSeamsResetForTests();
        CharInteractionsResetForTests();
        BlastApplySeamsResetForTests();
        UsableItem item = {};
        item.type = c.type;
        ch.heldItem = &item;
        // A non-null answer means that the action worked. Only the address counts, since the test
        // checks that the same pointer is handed on.
        Grip_Record.actionAnswer = c.works ? &result : nullptr;
        Char_UseHeldItem(&ch);
        const auto trace = ::testing::Message() << c.rawSound << " " << c.gameSound;
        SCOPED_TRACE(trace);
        EXPECT_EQ(Grip_Record.actions, 1);
        EXPECT_EQ(Grip_Record.actionItem, &item);
        // ItemUse_Active is 1 while the action runs and must be 0 again afterwards, after a failed
        // action too.
        EXPECT_EQ(Grip_Record.activeDuringAction, 1);
        EXPECT_EQ(ItemUse_Active, 0);
        EXPECT_EQ(Grip_Record.lastMark, c.works ? 1 : 0);
        EXPECT_EQ(Grip_Record.handOffs, c.works ? 1 : 0);
        EXPECT_EQ(Grip_Record.handedOff, c.works ? &result : nullptr);
        EXPECT_EQ(Rumble_Record.tickCalls, 1);
        EXPECT_EQ(Rumble_Record.tickPad, Player_RumblePad(1));
        EXPECT_EQ(Rumble_Record.ticks, c.ticks);
        EXPECT_EQ(Sfx_RawRecord.calls, c.rawSound >= 0 ? 1 : 0);
        if (c.rawSound >= 0) {
            EXPECT_EQ(Sfx_RawRecord.sound, c.rawSound);
        }
        EXPECT_EQ(Sfx_PlayRecord.calls, c.gameSound >= 0 ? 1 : 0);
        if (c.gameSound >= 0) {
            EXPECT_EQ(Sfx_PlayRecord.sound, c.gameSound);
        }
    }
    // The item went out of scope with the last pass of the loop, so the character must not go on
    // pointing at it.
    ch.heldItem = nullptr;
}

TEST_F(CharStanceTest, ACharacterThatMayNotActOnlyUpdatesItsItem) {
    UsableType type = {};
    UsableItem item = {};
    item.type = &type;
    for (void* held : {static_cast<void*>(&item), static_cast<void*>(nullptr)}) {
        GripSeamsResetForTests();
        CharInteractionsResetForTests();
        BlastApplySeamsResetForTests();
        Grip_Record.mayUseAnswer = 0;
        ItemUse_DefaultRate = 0.75f;
        ch.heldItem = held;
        Char_UseHeldItem(&ch);
        EXPECT_EQ(Grip_Record.updates, held ? 1 : 0);
        if (held) {
            EXPECT_EQ(Grip_Record.updateRate, 0.75f);
        }
        EXPECT_EQ(Grip_Record.actions, 0);
        // Being barred from acting is not a failed use: no mark, no rumble and no sound. A held
        // item still gets its update at the default rate.
        EXPECT_EQ(Grip_Record.marks, 0);
        EXPECT_EQ(Rumble_Record.tickCalls, 0);
        EXPECT_EQ(Sfx_PlayRecord.calls + Sfx_RawRecord.calls, 0);
    }
    ch.heldItem = nullptr;
}

TEST_F(CharStanceTest, UsingNoItemFails) {
    ch.heldItem = nullptr;
    Char_UseHeldItem(&ch);
    EXPECT_EQ(Grip_Record.actions, 0);
    // Without an item no action is tried, but the use still counts as failed: mark 0, one rumble
    // tick and the failure sound.
    EXPECT_EQ(Grip_Record.lastMark, 0);
    EXPECT_EQ(Rumble_Record.ticks, 1);
    EXPECT_EQ(Sfx_PlayRecord.sound, kStanceUseFailedSound);
    Char_UseHeldItem(nullptr);  // nothing for no character
    // The single mark is from the call before, so the call with a null character added none.
    EXPECT_EQ(Grip_Record.marks, 1);
}

}  // namespace charstance_test
