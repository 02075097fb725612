// The on-foot control driven by scripted pad frames: the target facing by
// state (first matching rule, missing records falling through), the easing
// and seeking turns, the delayed reversal, the source of the wanted velocity
// (an impulse for one frame; the early or late control function), the run
// speed-up, "turning_circle", the hooks of a fixed character, arcade play,
// a type without run speed, allocations, and the control reached from the
// frame's control step.
#include "game/characters/CharOnFoot.h"

#include "davade/qocore/qomem.h"
#include "davade/qocore/qoseams.h"
#include "davade/qomath/qoangle.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharControlShared.h"
#include "game/characters/CharInput.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharMotionSeams.h"
#include "game/characters/CharOnFootSeams.h"
#include "game/characters/CharTickSeams.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/Disorientate.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/padinput.h"
#include "game/characters/tests/charanim_fixture.h"
#include "game/flow/CharRuleHelpers.h"
#include "game/flow/GameCamera.h"
#include "game/flow/GameHooks.h"
#include "game/flow/gameflow.h"
#include "game/gizmos/tests/blowup_world.h"
#include "game/levels/GameConfig.h"
#include "game/levels/leveldata.h"
#include "game/maths/controlyaw.h"
#include "game/maths/gamemaths.h"
#include "game/progress/ProgressSeams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

// The expected numbers below are worked out for this step, so changing it means recomputing them.
// A turn of 8 quarter turns a second gives 8 * 16384 / 30 = 4369 angle units a frame.
constexpr float kOnFootDt = 1.0f / 30.0f;
// Both the run speed of the test type and the default strength of Stick, so a full stick asks for
// exactly 4.
constexpr float kOnFootRun = 4.0f;
constexpr int16_t kOnFootRootAnim = 3;  // "run", given root speeds

// A control function of the tests: counts its calls and sets the wanted
// velocity it is told to, answering `result`.
struct OnFootTestHandler {
    // Tests read it to tell whether the control function ran at all. Loops that compare it with a
    // fixed count must clear it for each case.
    int32_t calls = 0;
    float x = 0.0f, z = 0.0f;
    // The answer decides whether the velocity set here is taken. With kCharContextMoved it stands;
    // with 0 the control goes on to its next source, as the table of velocity sources checks.
    int32_t result = kCharContextMoved;
    bool setsY = false;  // it also sets the wanted vertical speed
    float y = 0.0f;
};
// A row holds a plain function pointer with no room for user data, so the settings and the call
// count live in this one shared object. SetUp replaces it with a fresh one before each test.
OnFootTestHandler OnFootTest_handler;

// Writes x and z whatever it is going to answer. A case answering 0 therefore proves that the
// control ignores or overwrites a velocity the function did not claim.
int32_t OnFootTest_control(GameObject* c, uint16_t, PadInput*, float, float*) {
    ++OnFootTest_handler.calls;
    c->wantedVel.x = OnFootTest_handler.x;
    c->wantedVel.z = OnFootTest_handler.z;
    // wantedVel.y is left untouched unless a test asks for it, so the horizontal cases do not
    // disturb the vertical channel.
    if (OnFootTest_handler.setsY)
        c->wantedVel.y = OnFootTest_handler.y;
    return OnFootTest_handler.result;
}

// Name lookup handed to the fixture: it answers -1 for whatever name it is given.
int32_t OnFootTest_noId(const char*) { return -1; }

// Holds one character with its type data and pad, wired together in SetUp. A test changes these
// members, runs Frame and reads the result back from ch. The members outlive a single Frame, so a
// loop over cases must put back what the previous case changed.
class CharOnFootTest : public CharAnimFixture {
public:  // the table cases' setters reach the fixture
    CharOnFootTest() : CharAnimFixture("on-foot tests", OnFootTest_noId) {}

    // The base set-up and the table must succeed before the rest runs; the wrapping asserts leave
    // SetUp at once on a fatal failure, as the lines after them use what was built.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(CharAnimFixture::SetUp());
        ASSERT_NO_FATAL_FAILURE(MakeGlobalTable());
        leap::ForgetAnimIds();
        QoSeamsResetForTests();
        // Gives the CharContextId_ variables their values. Without it the states named in the
        // tests could not be told from -1, which stands for no state.
        CharContextIds_SetAll();
        GameFrameTime = kOnFootDt;
        OnFootTest_handler = OnFootTestHandler{};
        // The type's numbers are chosen to be told apart in the results: a full stick wants 4,
        // walking backwards wants 4 * 0.5 = 2, and an acceleration of 10 differs from the 2.5 that
        // side view uses for other types.
        data.runSpeed = kOnFootRun;
        data.walkSpeed = 2.0f;
        data.acceleration = 10.0f;
        data.turnRate = data.turnRate2 = 1.0f;
        data.backwardsFactor = 0.5f;
        // The type points at the fixture's own data member, so a test that writes data.runSpeed or
        // data.flagWords changes what the next Frame sees, with no further set-up.
        types[0].gameData = &data;
        ch.type = &types[0];
        ch.model = &model;
        ch.charFlags = kCharFlagInUse | kCharFlagActive | kCharFlagPlayerControlled;
        // No state. The context table has a row for -1 as well, and several tests put flags or a
        // control function there through Row(-1).
        ch.ctx.contextId = -1;
        ch.anim.currentAnim = ch.anim.targetAnim = -1;
        ch.input = &pad;
        ch.onGround = 1;
        ch.accelScale = 1.0f;
        // Neither a player slot nor a party slot. Tests of the player checks set playerIndex to 0
        // themselves.
        ch.playerIndex = -1;
        ch.partySlot = -1;
        // Without this the zeroed ground height would read as real ground at y = 0, which the
        // hovering cases distinguish from having none.
        ch.groundY = kGameObjectNoGround;
    }
    // Puts back the globals that the tests write, so that the order in which tests run does not
    // matter. The base class comes last, after everything that was set on top of it.
    void TearDown() override {
        CharContextsResetForTests();
        CharContextIdsResetForTests();
        CharControlSharedResetForTests();
        CharOnFootSeamsResetForTests();
        CharTickSeamsResetForTests();
        PlayerSlotsResetForTests();
        QoSeamsResetForTests();
        GameCam_Main = GameCamera{};
        GameConfigResetForTests();
        // One test points this at a local object. Clearing it here too covers a test that returns
        // early.
        WorldInfo_Current = nullptr;
        Arcade_On = 0;
        leap::ForgetAnimIds();
        GameFrameTime = 1.0f / 60.0f;
        CharAnimFixture::TearDown();
    }

    // The stick pushed toward the world yaw (the camera looks along +z) with
    // the given speed (a full stick runs).
    void Stick(uint16_t yaw, float speed = kOnFootRun) {
        // With the camera looking along +z the stick's angle and the world yaw are the same
        // number, so tests can give the facing they expect directly.
        pad.stickAngle = yaw;
        pad.stickMag = speed;
    }
    // Zeroes the strength and keeps the angle, so a released stick still carries its last yaw.
    void Release() { pad.stickMag = 0.0f; }
    // Writes the id straight into the context. Nothing that would normally accompany a change of
    // state is run, so a test sets the timers, targets and kinds it needs by hand.
    void Enter(int32_t id) { ch.ctx.contextId = int16_t(id); }
    CharContextDef* Row(int32_t id) { return CharContext_Row(id); }
    // The row of the character's state runs the test's control function.
    void Handle(int32_t id, float x, float z, int32_t result, uint32_t flags2 = 0) {
        // Replaces the row's function and its whole second flag word. The change stays in the
        // shared table until CharContextsResetForTests, so a loop resets first and calls this
        // afterwards.
        Row(id)->handler = OnFootTest_control;
        Row(id)->ctxFlags2 = flags2;
        OnFootTest_handler.x = x;
        OnFootTest_handler.z = z;
        OnFootTest_handler.result = result;
    }
    // The model has the anim with root speed z (forward), shown now.
    void ShowRootAnim(float z) {
        // The entry has to be in the set before BuildAnimTable runs, since the table is built from
        // the entries. Entries stay for the rest of the test, which is why loops add theirs once.
        CharAnimEntry* e = AddEntry(kOnFootRootAnim, 9);
        Data(e)->zSpeed = z;
        fixture->def.BuildAnimTable();
        ch.anim.currentAnim = kOnFootRootAnim;
        ch.anim.frame = 1.0f;
    }
    // Runs the on-foot control alone. Tests of the way into it from the frame use Char_ControlStep
    // instead.
    void Frame() { CharControl_OnFoot(&ch); }

    CharTypeData data = {};
    GameObject ch = {};
    PadInput pad = {};
};

// ---- The target facing ------------------------------------------------------------------

TEST_F(CharOnFootTest, TheFirstMatchingRuleChoosesTheTargetAndMissingRecordsFallThrough) {
    // Static, because the setters below are lambdas without captures and can name only objects of
    // static storage. Yaws are 16-bit with a full turn of 0x10000: 0 is +z, 0x4000 is +x, 0x8000
    // is -z and 0xC000 is -x.
    static GameObject partner = {};
    partner.pos = {-3.0f, 0.0f, 0.0f};             // west: yaw 0xC000
    static QoVec facePoint = {0.0f, 0.0f, -5.0f};  // south: yaw 0x8000
    struct Case {
        const char* what;
        std::function<void(CharOnFootTest&)> set;
        uint16_t target;
    };
    // A value that none of the rules below produces, so a kept facing cannot be mistaken for a
    // computed one.
    const uint16_t kKept = 0x1234;  // the facing before the frame
    const Case cases[] = {
        {"the stick", [](CharOnFootTest&) {}, 0x4000},
        {"face along the velocity first",
         [](CharOnFootTest& t) {
             // Greet by itself keeps the facing, as the next case shows. With flag 0x40 the
             // velocity along -z decides, which places this rule ahead of both the kept states and
             // the stick.
             t.Enter(CharContextId_Greet);
             t.Row(CharContextId_Greet)->ctxFlags |= 0x40;
             t.ch.vel = {0.0f, 0.0f, -2.0f};
         },
         0x8000},
        {"a kept state", [](CharOnFootTest& t) { t.Enter(CharContextId_Greet); }, kKept},
        {"\"dont_turn\"", [](CharOnFootTest& t) { t.data.flagWords[0] = 1u << 12; }, kKept},
        {"no steer bit", [](CharOnFootTest& t) { t.ch.onFootFlags = kOnFootNoSteer; }, kKept},
        {"a kind-6 jump",
         [](CharOnFootTest& t) {
             t.Enter(CharContextId_Jump);
             t.ch.ctx.ctxKind = 6;
         },
         kKept},
        {"a kind-6 jump steered by its flag",
         [](CharOnFootTest& t) {
             // The same jump as before with one bit of ctxBits added: that bit lets the stick back
             // in.
             t.Enter(CharContextId_Jump);
             t.ch.ctx.ctxKind = 6;
             t.ch.ctx.ctxBits = 0x8000;
         },
         0x4000},
        {"\"Combo\" faces its partner",
         [](CharOnFootTest& t) {
             t.Enter(CharContextId_Combo);
             t.ch.ctx.ctxTarget = &partner;
         },
         0xC000},
        {"\"Combo\" without a partner falls to the stick",
         [](CharOnFootTest& t) { t.Enter(CharContextId_Combo); }, 0x4000},
        {"\"Swipe\" turns away from its partner",
         [](CharOnFootTest& t) {
             // The partner lies at 0xC000; adding half a turn, 0x8000, wraps in 16 bits to 0x4000.
             t.Enter(CharContextId_Swipe);
             t.ch.ctx.ctxTarget = &partner;
         },
         0x4000},  // west turned about
        {"\"ForcedBack\" without a partner faces its point",
         [](CharOnFootTest& t) {
             // The point is straight ahead at +z, so the yaw is 0, which differs from both the
             // stick and the kept facing.
             t.Enter(CharContextId_ForcedBack);
             t.ch.ctx.ctxPoints[0] = {0.0f, 0.0f, 4.0f};
         },
         0x0000},
        {"\"Block\" without a partner falls to the stick",
         [](CharOnFootTest& t) { t.Enter(CharContextId_Block); }, 0x4000},
        {"\"MagicPush\" of kind 1 takes the stick",
         [](CharOnFootTest& t) {
             // The target is set although it is not wanted: the kind has to win over an available
             // partner.
             t.Enter(CharContextId_MagicPush);
             t.ch.actionKind = 1;
             t.ch.ctx.ctxTarget = &partner;
         },
         0x4000},
        {"\"MagicPush\" faces its push target",
         [](CharOnFootTest& t) {
             t.Enter(CharContextId_MagicPush);
             t.ch.ctx.ctxTarget = &partner;
         },
         0xC000},
        {"\"MagicPush\" without a push target leaves it to the later rules",
         [](CharOnFootTest& t) {
             // The stick is released so that the rules after this one have nothing to offer
             // either, and the old facing remains.
             t.Enter(CharContextId_MagicPush);
             t.Release();
         },
         kKept},
        {"the AI's face point", [](CharOnFootTest& t) { t.pad.facePoint = &facePoint; }, 0x8000},
        {"a fixed character keeps its facing",
         [](CharOnFootTest& t) { t.ch.modeFlags = kModeFlagHeadingLocked; }, kKept},
        {"\"Jump\" kind 3 turns slowly to the stick",
         [](CharOnFootTest& t) {
             // Here the target itself moves by a step instead of jumping to the stick: 2 quarter
             // turns a second are 2 * 16384 / 30 = 1092 in this frame, so 4660 becomes 5752.
             t.Enter(CharContextId_Jump);
             t.ch.ctx.ctxKind = 3;
         },
         uint16_t(kKept + 2 * 16384 / 30)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Drops the row flags a previous case set, such as 0x40 on Greet.
        CharContextsResetForTests();
        ch.ctx = GameObjectContext{};
        ch.ctx.contextId = -1;
        ch.modeFlags = 0;
        ch.actionKind = 0;
        // Set before the case and again after it, because one setter assigns the whole flag word
        // and would otherwise lose the bit.
        ch.onFootFlags = kOnFootNoTurn;  // the facings take the target at once
        ch.vel = {};
        // The three facings start equal, so no turn is left over from the previous case.
        ch.heading = ch.heading2 = ch.targetHeading = kKept;
        data.flagWords[0] = 0;
        pad.facePoint = nullptr;
        // The default push comes before the setter, so that a case can release the stick or add a
        // rule that must beat it.
        Stick(0x4000);
        k.set(*this);
        ch.onFootFlags |= kOnFootNoTurn;
        Frame();
        EXPECT_EQ(ch.targetHeading, k.target);
    }
}

// ---- Turns --------------------------------------------------------------------------------

TEST_F(CharOnFootTest, SeekingTurnsScaleByStateAndEasingTurnsLerp) {
    // Turn rate 1 gives r = 8 quarter turns a second: 8 * 16384 / 30 = 4369 a
    // frame when seeking; easing moves 8/30 of the way (4369 of 0x4000 too),
    // but only a seek eases the shown facing behind.
    struct Case {
        // One row is one frame from rest: the state and flags choose the way of turning, and
        // heading is the facing expected after it, starting from 0 toward 0x4000.
        const char* what;
        int32_t state;
        uint32_t flags2;
        uint32_t abilities;
        float cap;
        int32_t heading;
        bool shownLags;
    };
    // Bit 0x2 of the second flags makes a state seek. The scaled steps come from 4369.07 and are
    // truncated: a half is 2184, 0.275 of it is 1201, and the third comes to 1454. The cap of 4
    // replaces the rate of 8, giving 4 * 16384 / 30 = 2184; a cap of 0 means none.
    const Case cases[] = {
        {"easing", -1, 0, 0, 0.0f, 4369, false},
        {"seeking", -1, 0x2, 0, 0.0f, 4369, true},
        {"\"Float\" at a third", CharContextId_Float, 0x2, 0, 0.0f, 1454, true},
        {"\"Whip\" at a half", CharContextId_Whip, 0x2, 0, 0.0f, 2184, true},
        {"\"Shoot\" at 0.275", CharContextId_Shoot, 0x2, 0, 0.0f, 1201, true},
        {"\"turning_circle\" at the full rate", CharContextId_Float, 0, 0x100, 0.0f, 4369, true},
        {"capped", -1, 0x2, 0, 4.0f, 2184, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        CharContextsResetForTests();
        // A control function in the row could move the character itself. Removing it leaves the
        // turn to the on-foot control.
        if (k.state >= 0)
            Row(k.state)->handler = nullptr;
        Row(k.state)->ctxFlags2 = k.flags2;
        // Some states ignore the stick for their facing. Clearing the flag lets the stick give the
        // target, so the case measures the turn rate and not the choice of target.
        Row(k.state)->ctxFlags &= ~kCtxFlagStickNoTurn;
        data.abilities = k.abilities;
        ch.ctx.contextId = int16_t(k.state);
        ch.turnRateCap = k.cap;
        ch.heading = ch.heading2 = ch.targetHeading = 0;
        ch.vel = {};
        Stick(0x4000);
        Frame();
        EXPECT_EQ(ch.heading, k.heading);
        // After an easing turn both facings agree. After a seek, heading2 still differs from
        // heading because it eases behind it.
        EXPECT_EQ(ch.heading2 != ch.heading, k.shownLags);
    }
}

// The delay needs three things together: a model with the flip anim, a state that allows it, and
// an angle above the limit. Each refused case below takes away one of them.
TEST_F(CharOnFootTest, ASharpReversalOnAFlipModelWaitsAFifthOfASecond) {
    struct Case {
        const char* what;
        bool flipAnim;
        int32_t state;
        uint16_t stick;
        bool delays;
    };
    // The limit of 27306 units is about 150 degrees and is itself not enough: a stick at exactly
    // that angle turns without waiting.
    const Case cases[] = {
        {"idle, half a turn", true, -1, 0x8000, true},
        {"landing", true, CharContextId_LandJump, 0x8000, true},
        {"exactly the limit", true, -1, 27306, false},
        {"no flip anim", false, -1, 0x8000, false},
        {"another state", true, CharContextId_Greet, 0x8000, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // The entry is added once and stays in the set, so later cases find it already there.
        if (k.flipAnim && set->entries.Head() == nullptr) {
            AddEntry(12, 9);  // "flip"
            fixture->def.BuildAnimTable();
        }
        // The flip anim cannot be taken out of the set again here, so the case without it drops
        // the whole model. The model is put back at the end of the pass.
        if (!k.flipAnim)
            ch.model = nullptr;
        ch.ctx.contextId = int16_t(k.state);
        // A delay still running from the previous case would pass for a new one.
        ch.turnDelay = 0.0f;
        ch.heading = ch.heading2 = ch.targetHeading = 0;
        Stick(k.stick);
        Frame();
        EXPECT_EQ(ch.turnDelay > 0.0f, k.delays);
        ch.model = &model;
    }
    // The delay runs out and the target snaps to the last stick yaw.
    ch.ctx.contextId = -1;
    // Second part: one reversal followed from start to end, beginning again from a settled facing
    // with no delay.
    ch.turnDelay = 0.0f;
    ch.heading = ch.heading2 = ch.targetHeading = 0;
    Stick(0x8000);
    Frame();
    // The full fifth of a second is still there after the frame that starts the delay, so counting
    // down begins with the next frame.
    ASSERT_FLOAT_EQ(ch.turnDelay, 0.2f);
    int32_t frames = 1;
    // A different yaw, still a sharp reversal from 0. It shows that the target taken at the end is
    // the latest stick yaw and not the one that started the wait.
    Stick(0x9000);
    // The bound of 20 frames ends the loop if the delay never runs out; the range check below then
    // reports it.
    while (ch.turnDelay > 0.0f && frames < 20) {
        EXPECT_EQ(ch.targetHeading, 0) << frames;
        Frame();
        ++frames;
    }
    // 0.2 s is 6 steps of 1/30 s, and the starting frame makes 7. One frame either way is allowed
    // for rounding as the delay counts down.
    EXPECT_GE(frames, 6);
    EXPECT_LE(frames, 8);
    EXPECT_EQ(ch.heldStickYaw, 0x9000);
    EXPECT_EQ(ch.targetHeading, 0x9000);
}

// ---- The wanted velocity ----------------------------------------------------------------

TEST_F(CharOnFootTest, TheFirstVelocitySourceWins) {
    // A case states the wanted velocity after one frame and whether the current velocity was
    // cleared. Releasing the stick is the case that clears it; the frozen, no-move and hold-still
    // cases want 0 as well but leave the character to slow down.
    struct Case {
        const char* what;
        std::function<void(CharOnFootTest&)> set;
        float x, z;
        bool stopped;  // the velocity is zeroed too
    };
    const Case cases[] = {
        {"the stick", [](CharOnFootTest&) {}, kOnFootRun, 0.0f, false},
        {"an impulse",
         [](CharOnFootTest& t) {
             // The stick is still pushed toward +x at 4, so a result of 3 and -1 can come from the
             // impulse alone.
             t.ch.forcedMove = {3.0f, 0.0f, -1.0f};
         },
         3.0f, -1.0f, false},
        {"frozen", [](CharOnFootTest& t) { t.ch.frozenFlag = 1; }, 0.0f, 0.0f, false},
        {"the control function",
         [](CharOnFootTest& t) { t.Handle(-1, 0.5f, 0.25f, kCharContextMoved); }, 0.5f, 0.25f,
         false},
        {"a control function that leaves it",
         [](CharOnFootTest& t) { t.Handle(-1, 0.5f, 0.25f, 0); }, kOnFootRun, 0.0f, false},
        {"a state without locomotion",
         [](CharOnFootTest& t) { t.Row(-1)->ctxFlags |= kCtxFlagStickNoMove; }, 0.0f, 0.0f, false},
        {"hold still", [](CharOnFootTest& t) { t.pad.flags = 0x2; }, 0.0f, 0.0f, false},
        {"stick released", [](CharOnFootTest& t) { t.Release(); }, 0.0f, 0.0f, true},
        {"walking backwards", [](CharOnFootTest& t) { t.ch.onFootFlags = kOnFootWalkingBackwards; },
         -kOnFootRun * 0.5f, 0.0f, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        CharContextsResetForTests();
        ch.forcedMove = {};
        ch.frozenFlag = 0;
        ch.onFootFlags = 0;
        pad.flags = 0;
        // Non-zero on both axes, so that clearing the velocity can be seen. The wanted velocity
        // starts at 9, which no source gives, so a frame that failed to write it would be noticed.
        ch.vel = {1.0f, 0.0f, 1.0f};
        ch.wantedVel = {9.0f, 0.0f, 9.0f};
        // Already facing the stick, so no turn takes part and the stick's speed goes entirely into
        // +x. Walking backwards then gives -4 * 0.5 = -2 there.
        ch.heading = ch.heading2 = ch.targetHeading = 0x4000;
        Stick(0x4000);
        k.set(*this);
        Frame();
        EXPECT_NEAR(ch.wantedVel.x, k.x, 1e-4f);
        EXPECT_NEAR(ch.wantedVel.z, k.z, 1e-4f);
        EXPECT_EQ(ch.vel.x == 0.0f && ch.vel.z == 0.0f, k.stopped);
    }
}

// A control function's bit 0x2 hands it the vertical channel, also when
// bit 0x4 keeps the rates it set (a ladder's climb): the vertical speed then
// eases toward the one it wants.
TEST_F(CharOnFootTest, TheVerticalBitHandsTheControlFunctionTheVerticalSpeed) {
    // The function wants a vertical speed of 0.75 in each case. Its answer alone decides whether
    // vel.y moves toward that.
    struct Case {
        const char* what;
        int32_t result;
        bool eased;
    };
    const Case cases[] = {
        {"the velocity only", kCharContextMoved, false},
        {"the vertical channel", kCharContextMoved | 0x2, true},
        {"its rates only", kCharContextMoved | 0x4, false},
        {"the vertical channel at its rates", kCharContextMoved | 0x2 | 0x4, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        CharContextsResetForTests();
        Handle(-1, 0.0f, 0.0f, k.result);
        OnFootTest_handler.setsY = true;
        OnFootTest_handler.y = 0.75f;
        ch.vel = {};
        ch.wantedVel = {};
        Release();
        Frame();
        // Starting from 0, a speed above 0 means that it eased and one of exactly 0 that it was
        // left alone. The next check rules out overshooting 0.75 in a single frame.
        EXPECT_EQ(ch.vel.y > 0.0f, k.eased) << ch.vel.y;
        EXPECT_LE(ch.vel.y, 0.75f);
    }
}

// In the scream ("Sonar") the stick aims it (the scream-aiming switch on):
// the character turns toward the stick, by at most half a turn a second, and
// wants the facing it has reached; without the switch it keeps its own.
TEST_F(CharOnFootTest, TheStickAimsTheScream) {
    // If the id were -1, Enter would choose the row for no state and the test would measure
    // ordinary turning.
    ASSERT_NE(CharContextId_Sonar, -1);
    for (const uint32_t aiming : {0u, 1u}) {
        SCOPED_TRACE(aiming);
        GameIds.words[1] = aiming;
        Enter(CharContextId_Sonar);
        ch.control = &pad;  // a player's controller record is its pad
        ch.heading = ch.heading2 = ch.targetHeading = 0;
        Stick(0x4000);
        Frame();
        // Confirms that the stick really asks for 0x4000, so a facing that stays at 0 is the
        // switch's doing and not a missing input.
        ASSERT_EQ(ControlAngleToWorldYaw(&ch, &pad), 0x4000);
        if (aiming) {
            // Half a turn a second is at most 32768 / 30 = 1092 units in one frame, far short of
            // 0x4000 = 16384.
            EXPECT_GT(ch.heading, 0);
            EXPECT_LT(ch.heading, 0x4000);
        } else {
            EXPECT_EQ(ch.heading, 0);
        }
        // Target and facing agree in both passes, so no remaining turn is carried into the next
        // frame.
        EXPECT_EQ(ch.targetHeading, ch.heading);
    }
    // The switch is global, so it is put back for the tests that follow.
    GameIds.words[1] = 0;
}

// In "InPot" the game's control function steers the character toward the
// pot it is linked to, faster the longer it has been in: its velocity is the
// wanted velocity of the frame, and the stick moves it no further.
TEST_F(CharOnFootTest, APotSteersTheCharacterInItTowardIt) {
    ASSERT_NE(CharContextId_InPot, -1);
    // Puts the game's own control functions into the rows. The loop below does not reset the table
    // between cases, so they stay installed.
    CharRules_InstallRowHandlers();
    GameObject pot{};
    // The character stands at the origin, so this is also the offset to the pot. The wanted
    // velocity is k times it: (2, -1) * 5 = (10, -5) and (2, -1) * 10 = (20, -10).
    pot.pos = {2.0f, 0.0f, -1.0f};
    const struct {
        const char* what;
        float stateTime;
        bool linked;
        float x, z;
    } cases[] = {
        {"just in: k = 5", 0.0f, true, 10.0f, -5.0f},
        {"half a second in: k = 10", 0.5f, true, 20.0f, -10.0f},
        {"no pot", 0.5f, false, 0.0f, 0.0f},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        Enter(CharContextId_InPot);
        ch.pos = {0.0f, 0.0f, 0.0f};
        ch.linked = k.linked ? &pot : nullptr;
        ch.stateTime = k.stateTime;
        ch.wantedVel = {9.0f, 0.0f, 9.0f};
        // A full push toward +x that must not show in the result, least of all without a pot,
        // where the wanted velocity is 0.
        Stick(0x4000);
        Frame();
        EXPECT_NEAR(ch.wantedVel.x, k.x, 1e-4f);
        EXPECT_NEAR(ch.wantedVel.z, k.z, 1e-4f);
    }
}

// The pushes other code gives (a disorientation's drift here) are the one
// impulse the control takes.
TEST_F(CharOnFootTest, ADisorientationsDriftIsTheFramesImpulse) {
    Stick(0x4000);
    ch.heading = ch.heading2 = ch.targetHeading = 0x4000;
    // The offset from the point to the centre is (3, 0, 1), the same vector that is passed to
    // Disorientate_Push below to obtain the expected push.
    ch.centre = {3.0f, 0.0f, 1.0f};
    ch.ctx.ctxPoints[0] = {0.0f, 0.0f, 0.0f};
    // Must come before Frame: it leaves the push on the character, and the control then takes it
    // as the impulse of that frame.
    Disorientate_Step(&ch);
    const QoVec push = Disorientate_Push({3.0f, 0.0f, 1.0f});
    // With a push of 0 the comparisons below would say nothing about where the velocity came from.
    ASSERT_NE(push.x, 0.0f);
    Frame();
    EXPECT_FLOAT_EQ(ch.wantedVel.x, push.x);
    EXPECT_FLOAT_EQ(ch.wantedVel.z, push.z);
    EXPECT_TRUE(ch.followFlags & kCharFollowImpulseTaken);
}

TEST_F(CharOnFootTest, AnImpulseWinsForExactlyOneFrame) {
    Stick(0x4000);
    ch.heading = ch.heading2 = ch.targetHeading = 0x4000;
    // At right angles to the stick's direction, so the axis that moves tells which of the two
    // sources was used.
    ch.forcedMove = {0.0f, 0.0f, -6.0f};
    Frame();
    EXPECT_FLOAT_EQ(ch.wantedVel.z, -6.0f);
    EXPECT_TRUE(ch.followFlags & kCharFollowImpulseTaken);
    // Taking the impulse clears it, which is what limits it to one frame; the flag tells that it
    // was taken.
    EXPECT_EQ(ch.forcedMove.z, 0.0f);
    // The same pushed stick takes over at once, and the flag from the frame before is cleared
    // again.
    Frame();
    EXPECT_NEAR(ch.wantedVel.x, kOnFootRun, 1e-4f);
    EXPECT_NEAR(ch.wantedVel.z, 0.0f, 1e-4f);
    EXPECT_FALSE(ch.followFlags & kCharFollowImpulseTaken);
}

TEST_F(CharOnFootTest, TheLateFlagCallsTheControlFunctionAfterTheAnimsMovement) {
    struct Case {
        const char* what;
        uint32_t flags2;
        bool rootAnim;
        int32_t calls;
        float z;
    };
    // The function wants 7 and the anim gives 3, so the speed names its source. Early, the
    // function comes first and wins. Late, it is called when the anim gives no movement, and an
    // anim that moves leaves it uncalled.
    const Case cases[] = {
        {"early, before the anim", 0, true, 1, 7.0f},
        {"late, the anim moves it", kCtxFlag2LateHandler, true, 0, 3.0f},
        {"late, no anim movement", kCtxFlag2LateHandler, false, 1, 7.0f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        CharContextsResetForTests();
        // Adding the entry once is enough. The next line then chooses for each case whether the
        // anim is the one shown.
        if (k.rootAnim && set->entries.Head() == nullptr)
            ShowRootAnim(3.0f);
        ch.anim.currentAnim = k.rootAnim ? kOnFootRootAnim : -1;
        OnFootTest_handler.calls = 0;
        Handle(-1, 0.0f, 7.0f, kCharContextMoved, k.flags2);
        ch.heading = ch.heading2 = ch.targetHeading = 0;
        // With the stick released, the wanted velocity has to come from the anim or the function.
        Release();
        Frame();
        EXPECT_EQ(OnFootTest_handler.calls, k.calls);
        EXPECT_NEAR(ch.wantedVel.z, k.z, 1e-4f);
    }
}

TEST_F(CharOnFootTest, DoomedCharactersSlowToAStopAndRumbleInTheirLastModes) {
    struct Case {
        float timer;
        int8_t mode;
        float share;  // of the stick's speed
        bool rumbles;
    };
    const Case cases[] = {
        {0.0f, 0, 1.0f, false},   {0.25f, 0, 0.5f, false},  {0.5f, 0, 0.0f, false},
        {0.25f, 2, 0.125f, true}, {0.25f, 4, 0.125f, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.timer << " " << int(k.mode));
        // Starts the rumble count at 0 again, so that one call is expected in each of the two
        // rumbling cases and not a running sum.
        CharInteractionsResetForTests();
        Enter(CharContextId_Doomed);
        ch.ctx.ctxTimer = k.timer;
        ch.ctx.ctxKind = k.mode;
        ch.heading = ch.heading2 = ch.targetHeading = 0;
        Stick(0);
        Frame();
        EXPECT_NEAR(ch.wantedVel.z, kOnFootRun * k.share, 1e-4f);
        EXPECT_EQ(Rumble_Record.padCalls, k.rumbles ? 1 : 0);
        EXPECT_LE(Rumble_Record.strength, 0.25f);
    }
    CharInteractionsResetForTests();
}

TEST_F(CharOnFootTest, SpeedUpClimbsOnlyOnTheGroundWithItsBit) {
    struct Case {
        const char* what;
        uint32_t follow;
        uint8_t onGround;
        float share;  // the velocity as a share of the wanted one
        float factor;
    };
    // At 65 % of the wanted speed the factor climbs by 5 a second, which is 1 + 5 / 30 = 1.167
    // after one frame. A character already at its wanted speed has nothing to make up and stays at
    // 1.
    const Case cases[] = {
        {"matching", kCharFollowSpeedUp, 1, 1.0f, 1.0f},
        {"at 65 %", kCharFollowSpeedUp, 1, 0.65f, 1.0f + 5.0f * kOnFootDt},
        {"without the bit", 0, 1, 0.65f, 1.0f},
        {"in the air", kCharFollowSpeedUp, 0, 0.65f, 1.0f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ch.followFlags = k.follow;
        ch.onGround = k.onGround;
        ch.speedUpFactor = 1.0f;
        ch.heading = ch.heading2 = ch.targetHeading = 0;
        ch.vel = {0.0f, 0.0f, kOnFootRun * k.share};
        Stick(0);
        Frame();
        EXPECT_NEAR(ch.speedUpFactor, k.factor, 1e-5f);
    }
    // Held at 65 % it reaches 5 in 0.8 s and stays there.
    ch.followFlags = kCharFollowSpeedUp;
    // The stick still points to 0 at full speed from the last case, and that is the wanted speed
    // the character falls short of here.
    ch.onGround = 1;
    ch.speedUpFactor = 1.0f;
    // From 1 to 5 at 5 a second takes 24 frames. The remaining 6 show that the factor stops at 5.
    for (int32_t i = 0; i < 30; ++i) {
        // Written again before each frame because the control eases the velocity toward the wanted
        // one, which would close the gap that drives the climb.
        ch.vel = {0.0f, 0.0f, kOnFootRun * 0.65f};
        Frame();
    }
    EXPECT_FLOAT_EQ(ch.speedUpFactor, 5.0f);
}

// Without the ability the character moves where the stick points, even while its facing is still
// turning. With it the movement follows the facing reached in this frame.
TEST_F(CharOnFootTest, TurningCircleMovesAlongTheFacing) {
    for (bool circle : {false, true}) {
        SCOPED_TRACE(circle);
        data.abilities = circle ? 0x100 : 0;
        ch.heading = ch.heading2 = ch.targetHeading = 0;
        Stick(0x4000);
        Frame();
        // After a turn of 4369 units, 24 degrees, the wanted velocity would be about (1.63, 3.65)
        // and not (4, 0). The facing is read after Frame, since the movement uses the turned one.
        const float yaw = circle ? float(ch.heading) : float(0x4000);
        EXPECT_NEAR(ch.wantedVel.x, kOnFootRun * std::sin(yaw / kQoRadToAng), 1e-3f);
        EXPECT_NEAR(ch.wantedVel.z, kOnFootRun * std::cos(yaw / kQoRadToAng), 1e-3f);
        EXPECT_EQ(ch.heading2 != ch.heading, circle);  // a seek: the shown facing follows
    }
}

TEST_F(CharOnFootTest, TheVerticalChannelHoversFloatsOrKeepsItsSpeed) {
    // Flag words are numbered from 1 in the comments and from 0 in the array: word 1 is
    // flagWords[0] and word 2 is flagWords[1].
    constexpr uint32_t kLiftHover = kCharTypeLiftHover;
    constexpr uint32_t kOnFootSwimmer = 1u << 30;  // flag word 2: "swimmer"
    constexpr uint32_t kOnFootDiver = 1u << 4;     // flag word 1: "diver"
    struct Case {
        const char* what;
        std::function<void(CharOnFootTest&)> set;
        float wantedY;
        bool eased;  // the vertical speed eased toward it
    };
    // Lift and sinking run at 0.7 of the run speed, 2.8 up or down. Cases that want 0 without
    // easing leave the vertical speed as it was, so wanting 0 does not by itself stop a fall or a
    // rise.
    const Case cases[] = {
        {"walking", [](CharOnFootTest&) {}, 0.0f, false},
        {"keeps its vertical speed", [](CharOnFootTest& t) { t.ch.touchFlags = 0x10; }, 5.0f,
         false},
        {"hover lift with the jump button",
         [](CharOnFootTest& t) {
             t.data.flagWords[0] = kLiftHover;
             t.pad.held = kPadInputJump;
         },
         0.7f * kOnFootRun, true},
        {"hovering over the ground",
         [](CharOnFootTest& t) {
             // The character is at 0.5 over ground at 0 and should hover at 1, so it is half a
             // unit too low and wants to rise.
             t.data.flagWords[0] = kLiftHover;
             t.data.hoverHeight = 1.0f;
             t.ch.groundY = 0.0f;
             t.ch.pos.y = 0.5f;
         },
         4.0f, true},  // 2 (0 + 1 - 0.5) / 0.25
        {"sinking without ground", [](CharOnFootTest& t) { t.data.flagWords[0] = kLiftHover; },
         -0.7f * kOnFootRun, true},
        {"the jump button with the lift switched off",
         [](CharOnFootTest& t) {
             // The same type and button as in the lift case; the rule alone takes the lift away,
             // and the character does not sink either.
             t.data.flagWords[0] = kLiftHover;
             t.pad.held = kPadInputJump;
             GameRules.builderLiftHoverLift = 0;
         },
         0.0f, false},
        {"floating swimmer",
         [](CharOnFootTest& t) {
             t.Enter(CharContextId_Float);
             t.data.flagWords[1] = kOnFootSwimmer;
         },
         0.0f, false},
        {"floating swimmer rising with the special button",
         [](CharOnFootTest& t) {
             // The button makes the difference: the same swimmer wants 0 without it and 0.6 with
             // it.
             t.Enter(CharContextId_Float);
             t.data.flagWords[1] = kOnFootSwimmer;
             t.pad.held = kPadInputCarry;
         },
         0.6f, true},
        {"floating diver",
         [](CharOnFootTest& t) {
             t.Enter(CharContextId_Float);
             t.data.flagWords[0] = kOnFootDiver;
         },
         0.0f, false},
        {"floating non-swimmer held under the surface",
         [](CharOnFootTest& t) { t.Enter(CharContextId_Float); }, 2.25f,
         true},  // (2 - (0 + 2 x 0.625)) x 3
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // The two resets undo a game rule that a case may have changed, so the lift works again
        // for the cases after it.
        CharMotionSeamsResetForTests();
        GameConfigResetForTests();
        data.flagWords[0] = data.flagWords[1] = 0;
        data.hoverHeight = 0.0f;
        pad.held = 0;
        ch.ctx.contextId = -1;
        ch.touchFlags = 0;
        ch.groundY = kGameObjectNoGround;
        ch.pos = {};
        // A box 2 high and a float height of 2 supply the numbers for the non-swimmer: 2 * 0.625 =
        // 1.25 of the body against a height of 2 leaves 0.75, times 3 gives 2.25.
        ch.boxMin = {0.0f, 0.0f, 0.0f};
        ch.boxMax = {0.0f, 2.0f, 0.0f};
        ch.topPoint = {0.0f, 1.8f, 0.0f};
        ch.floatTargetHeight = 2.0f;
        // The starting speed of 1 and wanted speed of 5 serve as marks: a vertical speed still
        // exactly 1 was not eased, and a wanted speed still 5 was kept.
        ch.vel = {0.0f, 1.0f, 0.0f};
        ch.wantedVel = {0.0f, 5.0f, 0.0f};
        Release();
        k.set(*this);
        Frame();
        EXPECT_NEAR(ch.wantedVel.y, k.wantedY, 1e-4f);
        EXPECT_EQ(ch.vel.y != 1.0f, k.eased);
    }
    CharMotionSeamsResetForTests();
}

TEST_F(CharOnFootTest, LeansFollowTheTurnAndTheState) {
    struct Case {
        const char* what;
        float banking;
        int32_t state;
        uint8_t kind;
        int16_t anim;
        int32_t bank, tilt;
    };
    // A turn of 4369 in a frame with "banking" 0.5 asks for more than the
    // lean can take (32767); both ease a sixth of the way at 30 frames a
    // second.
    const Case cases[] = {
        {"banking", 0.5f, -1, 0, -1, 32767 / 6, 0},
        {"no banking", 0.0f, -1, 0, -1, 0, 0},
        {"flattened", 0.0f, CharContextId_Flatten, 0, -1, 0, -12743 / 6},
        {"flattened by a kind", 0.0f, CharContextId_Flatten, 1, -1, 0, 15473 / 6},
        {"flattened with the splat anim", 0.0f, CharContextId_Flatten, 1, 137, 0, 0},
        {"grabbed", 0.0f, CharContextId_Grabbed, 0, 5, 0, -16384 / 6},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        data.banking = k.banking;
        ch.ctx.contextId = int16_t(k.state);
        ch.actionKind = k.kind;
        ch.ctx.ctxAnim = k.anim;
        ch.bankAngle = ch.tiltAngle = 0;
        // The lean comes from the turn made in the frame, so the previous facing has to start
        // equal to the present one. Otherwise the last case's turn would count too.
        ch.prevHeading = ch.heading = ch.heading2 = ch.targetHeading = 0;
        Stick(0x4000);
        Frame();
        // The angles are read as signed 16-bit numbers, since a lean to the other side would
        // otherwise appear as a value near 65536. One unit is allowed for rounding.
        EXPECT_NEAR(int16_t(ch.bankAngle), k.bank, 1);
        EXPECT_NEAR(int16_t(ch.tiltAngle), k.tilt, 1);
    }
}

// The second lean follows the turn only for a player in a vehicle area.
TEST_F(CharOnFootTest, TheSecondLeanNeedsAPlayerInAVehicleArea) {
    struct Case {
        const char* what;
        bool world;
        uint32_t areaFlags;
        bool player;
        bool leans;
    };
    const Case cases[] = {
        {"a player in a vehicle area", true, kAreaFlagVehicle, true, true},
        {"another area", true, kAreaFlagBonus, true, false},
        {"no level", false, 0, true, false},
        {"not a player", true, kAreaFlagVehicle, false, false},
    };
    // Both objects are local, and the global pointer is aimed at them in the loop. It has to be
    // cleared before they go out of scope.
    WorldInfo world = {};
    AreaData area = {};
    world.area = &area;
    data.banking2 = 0.5f;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        area.flags = k.areaFlags;
        WorldInfo_Current = k.world ? &world : nullptr;
        // The whole flag word is written for each case, so the player flag of the previous case
        // does not linger.
        ch.charFlags =
            kCharFlagInUse | kCharFlagActive | (k.player ? kCharFlagPlayerControlled : 0u);
        ch.bank2Angle = 0;
        ch.prevHeading = ch.heading = ch.heading2 = ch.targetHeading = 0;
        Stick(0x4000);
        Frame();
        // The lean asks for more than it can take, so a sixth of 32767, 5461, shows after one
        // frame; the refused cases stay at 0.
        EXPECT_NEAR(int16_t(ch.bank2Angle), k.leans ? 32767 / 6 : 0, 1);
    }
    WorldInfo_Current = nullptr;
}

// In "Punch" an anim without sideways speed moves forward at least the
// fight minimum.
TEST_F(CharOnFootTest, APunchAnimMovesAtLeastTheFightMinimum) {
    ShowRootAnim(0.1f);
    Enter(CharContextId_Punch);
    ch.heading = ch.heading2 = ch.targetHeading = 0;
    Release();
    // The larger of the anim's speed, 0.1, and the rule wins: 0 gives 0.1, 0.3 gives 0.3 and 0.05
    // gives 0.1 again.
    for (float least : {0.0f, 0.3f, 0.05f}) {
        SCOPED_TRACE(least);
        GameRules.fightMinSpeed = least;
        Frame();
        EXPECT_NEAR(ch.wantedVel.z, least > 0.1f ? least : 0.1f, 1e-5f);
        EXPECT_NEAR(ch.wantedVel.x, 0.0f, 1e-5f);
    }
    // Not in other states.
    Enter(-1);
    GameRules.fightMinSpeed = 0.3f;
    Frame();
    // The minimum of 0.3 would show if it applied here, yet the anim's own 0.1 remains.
    EXPECT_NEAR(ch.wantedVel.z, 0.1f, 1e-5f);
}

TEST_F(CharOnFootTest, ZipDownEndsOnTheGroundAndSideViewMovesInThePlane) {
    // In the air the state marks itself with bit 0x200 and goes on. The first frame on the ground
    // ends it and leaves no state.
    Enter(CharContextId_ZipDown);
    ch.onGround = 0;
    Frame();
    EXPECT_TRUE(ch.ctx.ctxBits & 0x200);
    EXPECT_EQ(ch.ctx.contextId, CharContextId_ZipDown);
    ch.onGround = 1;
    Frame();
    EXPECT_EQ(ch.ctx.contextId, kCharContextNone);
    // In a side-view section the stick's up moves the character up.
    CharControlShared_Record.sideViewAnswer = true;
    // An axis at 0x2000 lies between the stick's yaw of 0 and its right, so the target facing can
    // be traced to the axis and not to the stick.
    ch.sideViewYaw = 0x2000;
    Stick(0);
    Frame();
    EXPECT_EQ(ch.targetHeading, 0x2000);  // the side-view facing looks along the axis
    EXPECT_NEAR(ch.wantedVel.y, kOnFootRun, 1e-4f);
    EXPECT_NEAR(ch.wantedVel.x, 0.0f, 1e-4f);
    EXPECT_NEAR(ch.wantedVel.z, 0.0f, 1e-4f);
}

// The stick's right runs along the side-view axis, the way the screen
// shows it: against the axis when the camera looks from the other side. A
// "side_view" type eases at its acceleration, others at 2.5.
TEST_F(CharOnFootTest, SideViewMovesAlongTheAxisAsTheScreenShowsIt) {
    constexpr uint32_t kSideViewType = 1u << 10;  // flag word 4
    struct Case {
        const char* what;
        bool camera;
        int32_t cameraYaw;
        uint32_t flags4;
        float x;  // the wanted x: the axis is +x
        float rate;
    };
    // Looking along +z, the screen's right is +x, the same way as the axis. With the camera turned
    // by 0x8000 the right of the screen is -x, so the same push of the stick gives -4. Without a
    // camera the axis itself decides.
    const Case cases[] = {
        {"camera on the positive side", true, 0, 0, kOnFootRun, 2.5f},
        {"camera on the other side", true, 0x8000, 0, -kOnFootRun, 2.5f},
        {"no camera", false, 0, 0, kOnFootRun, 2.5f},
        {"a side-view type", true, 0, kSideViewType, kOnFootRun, 10.0f},
    };
    GameCamera camera = {};
    CharControlShared_Record.sideViewAnswer = true;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        camera.yaw = k.cameraYaw;
        ch.gameCamera = k.camera ? &camera : nullptr;
        ch.sideViewYaw = 0x4000;
        data.flagWords[3] = k.flags4;
        // Starts from rest, so the velocity after the frame is a single easing step from 0 and
        // reveals the rate.
        ch.vel = {};
        Stick(0x4000);  // right
        Frame();
        EXPECT_NEAR(ch.wantedVel.x, k.x, 1e-4f);
        EXPECT_NEAR(ch.wantedVel.z, 0.0f, 1e-4f);
        EXPECT_NEAR(ch.wantedVel.y, 0.0f, 1e-4f);
        // The expected value uses the same frame-scaled easing as the control, which ties the
        // check to the rate and not to a worked-out number.
        EXPECT_FLOAT_EQ(ch.vel.x, LerpFrameScaled(0.0f, k.x, k.rate));
    }
    // The camera is a local object; the character must not keep pointing to it.
    ch.gameCamera = nullptr;
}

// ---- Hooks, modes and edge cases ----------------------------------------------------------

TEST_F(CharOnFootTest, AbilityHooksRunOnlyForAFixedCharacter) {
    static int ledge = 0;
    // A blow-up that any player anywhere triggers shows the proximity step.
    BlowUpTestWorld blowUps;
    BlowUp* sensor = blowUps.Add({0.0f, 0.0f, 50.0f}, kBlowUpPlayerProximity);
    ASSERT_NE(sensor, nullptr);
    // Runs both kinds of character in no state and on a ledge. The ability hooks depend on the
    // character being fixed, while the proximity step has to run in all four passes.
    for (bool fixed : {false, true}) {
        for (int32_t state : {-1, int32_t(CharContextId_Ledge)}) {
            SCOPED_TRACE(testing::Message() << fixed << " " << state);
            QoSeamsResetForTests();
            // The trigger bit stays set once the sensor has fired. Clearing it makes each pass
            // show that its own frame reached the proximity step.
            sensor->state = uint16_t(sensor->state & ~kBlowUpStateProxTriggered);
            ch.modeFlags = fixed ? kModeFlagHeadingLocked : 0u;
            ch.ctx.contextId = int16_t(state);
            ch.ctx.ctxObject = &ledge;
            // The slot makes the character count as a player for the proximity step; SetUp leaves
            // it at -1.
            ch.playerIndex = 0;
            Frame();
            const int32_t n = fixed ? 1 : 0;
            // (The carried-items step is the item code's own and notes nothing.)
            for (const char* hook :
                 {"SpecialMove_Step", "TakeOver_Step", "GizmoMagic_Step", "Terrain_Step"})
                EXPECT_EQ(QoSeamCalls(hook), n) << hook;
            // (The ledge search is the ledge kind's and notes nothing.)
            EXPECT_EQ(QoSeamCalls("GizmoLedge_FindNearest"), 0);
            EXPECT_TRUE(sensor->state & kBlowUpStateProxTriggered);
        }
    }
}

TEST_F(CharOnFootTest, ArcadePlaySkipsComboWithoutClearingTheTable) {
    Enter(CharContextId_Combo);
    Handle(CharContextId_Combo, 0.0f, 2.0f, kCharContextMoved);
    Release();
    Arcade_On = 1;
    Frame();
    EXPECT_EQ(OnFootTest_handler.calls, 0);
    // The function is passed over at the moment of the call and stays in its row, so the table
    // needs no repair when arcade play ends.
    EXPECT_EQ(Row(CharContextId_Combo)->handler, OnFootTest_control);
    Arcade_On = 0;
    // Nothing is entered or installed again: turning the mode off is enough for the function to
    // run.
    Frame();
    EXPECT_EQ(OnFootTest_handler.calls, 1);
    EXPECT_FLOAT_EQ(ch.wantedVel.z, 2.0f);  // "Combo" moves again
}

TEST_F(CharOnFootTest, ATypeWithoutRunSpeedGivesNoNaN) {
    // A share of the run speed would divide by 0 here. The result has to be a speed input of 0 and
    // not an infinity or NaN.
    data.runSpeed = 0.0f;
    data.turnRate2 = 3.0f;
    ch.vel = {1.0f, 0.0f, 1.0f};
    Stick(0x4000, 1.0f);
    // More than one frame, because a NaN stored in the velocity or a facing would carry over into
    // the next.
    for (int32_t i = 0; i < 3; ++i)
        Frame();
    for (float v : {ch.vel.x, ch.vel.y, ch.vel.z, ch.wantedVel.x, ch.wantedVel.z})
        EXPECT_TRUE(std::isfinite(v));
    EXPECT_EQ(ch.wantedVel.x, 0.0f);  // the speed input is 0
}

TEST_F(CharOnFootTest, FollowModeCopiesTheLeaderOrStopsWithoutOne) {
    BlowUpTestWorld blowUps;
    BlowUp* sensor = blowUps.Add({0.0f, 0.0f, 50.0f}, kBlowUpPlayerProximity);
    ASSERT_NE(sensor, nullptr);
    ch.playerIndex = 0;
    // In this mode the character's movement comes from the leader, so the stick pushed below has
    // no effect.
    ch.followFlags = kCharFollowPlayer;
    ch.vel = {1.0f, 2.0f, 3.0f};
    Stick(0x4000);
    Frame();
    EXPECT_FLOAT_EQ(ch.vel.x, 0.0f);  // no leader: it stops where it is
    EXPECT_FALSE(sensor->state & kBlowUpStateProxTriggered) << "the frame ends before the checks";
    GameObject leader = {};
    leader.charFlags = kCharFlagPlayerControlled;
    leader.heading2 = 0x2222;
    leader.vel = {5.0f, 0.0f, 0.0f};
    // The first player slot supplies the leader from the next frame on. It was empty in the frame
    // before, which is why the character stopped.
    PlayerCharacters[0] = &leader;
    // Non-zero leans, to show that following clears them and does not merely leave them alone.
    ch.bankAngle = ch.bank2Angle = ch.tiltAngle = 100;
    Frame();
    EXPECT_EQ(ch.heading2, 0x2222);
    // The target takes the leader's shown facing as well, so no turn is pending when the character
    // stops following.
    EXPECT_EQ(ch.targetHeading, 0x2222);
    EXPECT_FLOAT_EQ(ch.vel.x, 5.0f);
    EXPECT_EQ(ch.bankAngle, 0);
    EXPECT_EQ(ch.bank2Angle, 0);
    EXPECT_EQ(ch.tiltAngle, 0);
}

TEST_F(CharOnFootTest, AThousandCallsAllocateNothing) {
    ch.followFlags = kCharFollowSpeedUp;
    const int32_t before = QoMemGetHeapTotal();
    for (int32_t i = 0; i < 1000; ++i) {
        // The step of 977 spreads the yaws round the circle, wrapping at 16 bits, and the speeds
        // run from 0 to 4. Released sticks, slow walks and full runs all occur, with an impulse in
        // every seventh frame.
        Stick(uint16_t(i * 977), float(i % 5));
        if (i % 7 == 0)
            ch.forcedMove = {1.0f, 0.0f, 1.0f};
        // Drops the calls recorded by the seams in each pass, so they do not pile up over the
        // thousand.
        QoSeamsResetForTests();
        Frame();
    }
    EXPECT_EQ(QoMemGetHeapTotal(), before);
}

TEST_F(CharOnFootTest, TheFramesControlStepWalksAnAICharacterToItsTarget) {
    // Without the player flag the character is steered toward ai.steerTarget, so the pad's stick
    // is left alone in this test.
    ch.charFlags = kCharFlagInUse | kCharFlagActive;
    ch.walkSpeedOverride = 1e9f;
    ch.ai.steerTarget = {10.0f, 0.0f, 0.0f};  // east
    // Ten frames are a third of a second, enough to turn and gather speed but not meant to reach
    // the target 10 units away.
    for (int32_t i = 0; i < 10; ++i)
        Char_ControlStep(&ch);
    EXPECT_GT(ch.vel.x, 1.0f);
    EXPECT_NEAR(ch.vel.z, 0.0f, 1e-3f);
    EXPECT_EQ(ch.targetHeading, 0x4000);  // faces its target
    // Shows that the frame's step went through the control routine, so the movement was not
    // produced some other way.
    EXPECT_GT(QoSeamCalls("Char_ControlRoutine"), 0);
    CharInput_ResetForTests();
}

// An AI character's face point is the target its stick leads to: a target
// behind it turns it round and it walks there face first; it does not back
// away from it at its backwards speed.
TEST_F(CharOnFootTest, TheFramesControlStepTurnsAnAICharacterToATargetBehindIt) {
    struct Case {
        const char* what;
        QoVec target;
        uint16_t yaw;  // the way to the target
    };
    // The yaws follow from the offsets: (0, -10) is south, 0x8000; (-10, -10) lies halfway on to
    // west, 0xA000; (10, -10) lies halfway back to east, 0x6000.
    const Case cases[] = {
        {"straight behind", {0.0f, 0.0f, -10.0f}, 0x8000},
        {"behind on the left", {-10.0f, 0.0f, -10.0f}, 0xA000},
        {"behind on the right", {10.0f, 0.0f, -10.0f}, 0x6000},
    };
    ch.charFlags = kCharFlagInUse | kCharFlagActive;
    ch.walkSpeedOverride = 1e9f;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // The cases share one character, so position and speed start again from 0; otherwise the
        // way to the target would not be the one in the table.
        ch.pos = ch.vel = ch.wantedVel = {};
        ch.heading = ch.heading2 = ch.targetHeading = 0;  // facing north, away from it
        // Clears a backwards latch as well, so that the check below speaks for this case alone.
        ch.onFootFlags = 0;
        ch.ai.steerTarget = k.target;
        // Two seconds, long enough for the half turn and for the speed to settle after it.
        for (int32_t i = 0; i < 60; ++i)
            Char_ControlStep(&ch);
        EXPECT_FALSE(ch.onFootFlags & kOnFootBackwardsLatch);
        EXPECT_EQ(ch.targetHeading, k.yaw);
        // The difference is brought into signed 16 bits so that it takes the short way round:
        // facings of 0xFFFF and 0 are 1 apart and not 65535. The allowance of 0x100 is about 1.4
        // degrees.
        EXPECT_LE(std::abs(int32_t(int16_t(uint16_t(ch.heading - k.yaw)))), 0x100);
        // The part of the velocity that points at the target. Backing away would make it negative,
        // and walking at the backwards speed could reach only 2, below the 3.6 asked for.
        const float along = ch.vel.x * QoSinAng(k.yaw) + ch.vel.z * QoCosAng(k.yaw);
        EXPECT_GT(along, 0.9f * kOnFootRun);  // toward the target at the stick's speed
    }
    CharInput_ResetForTests();
}

}  // namespace
