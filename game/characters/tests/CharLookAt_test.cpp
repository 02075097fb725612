// The look target and its priority rule, the head turns and fall bends
// written into the joint modifier slots, the state anim's break-out test and
// the choice of the movement anims.
#include "game/characters/CharLookAt.h"

#include "davade/qomath/qoangle.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/gameobject.h"
#include "game/characters/tests/charanim_fixture.h"
#include "game/flow/GroundHooks.h"
#include "game/flow/MoveAnimDefaults.h"
#include "game/flow/gameflow.h"
#include "game/gizmos/ItemAnimSeams.h"
#include "game/maths/gamemaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

// A named namespace: the test programs are built in unity batches.
namespace charlookat_test {

// The anim ids of the fixture model's entries.
enum : int16_t {
    kBreakAnim = 20,   // break-out key frame 5
    kPlainAnim = 21,   // game data without key frames
    kNoTurnAnim = 22,  // game-anim flag 0x40
    kCarryIdle = 30,
    kItemIdle = 40,
    kItemWalk = 41,
    kItemTurnLeft = 42,
    kItemAltIdle = 44,
    kDriveIdle = 50,
    kMissing = 99,  // no model has it
};
// The game's default ground-move anims (its anim table's ids).
enum : int16_t { kGameWalk = 0, kGameIdle = 1, kGameRun = 3, kGameTiptoe = 4 };

// The locator and joint numbers all differ, so an assertion on a modifier's joint shows which
// entry of the type's locator table it was taken from.
constexpr int8_t kHeadLocator = 3;
constexpr int8_t kHeadJoint = 7;
constexpr int8_t kBendJoint = 9;
constexpr int8_t kBendJoint2 = 10;
// Both limits are in radians. The tests compare them with a modifier's angles directly, but with
// its 16-bit limit fields only after scaling by kQoRadToAng.
constexpr float kYawLimit = 0.5f;
constexpr float kPitchLimit = 0.3f;

int32_t CharLookAtTest_noName(const char*) { return -1; }

// Points at an item that is a local of the running test and is not owned here. It has to be null
// again before that item is used after its life, so TearDown clears it.
const ItemMoveAnims* CharLookAtTest_item = nullptr;
// Ignores its argument and hands out the item above, which lets the tests use the address of a
// plain int as the held item.
const ItemMoveAnims* CharLookAtTest_itemHook(const void*) { return CharLookAtTest_item; }

// Two characters share one model and one type record: ch() is the one under test and other() is
// what it looks at or rides. A change to `data` therefore reaches both, unless a test gives one of
// them a type of its own.
class CharLookAtTest : public CharAnimFixture {
protected:
    CharLookAtTest() : CharAnimFixture("look-at tests", CharLookAtTest_noName) {}

    void SetUp() override {
        CharAnimFixture::SetUp();
        // The 5 is the only non-zero key frame, so a break-out frame read back as 5.0 can come
        // from no other byte.
        const uint8_t keys[4] = {0, 0, 5, 0};
        std::memcpy(Data(AddEntry(kBreakAnim, 9))->keyFrames, keys, 4);
        AddEntry(kPlainAnim, 9);
        Data(AddEntry(kNoTurnAnim, 9))->flags = 0x40;
        for (int16_t id :
             {kCarryIdle, kItemIdle, kItemWalk, kItemTurnLeft, kItemAltIdle, kDriveIdle})
            AddEntry(id, 9);
        // Runs after the last AddEntry, so the table is built over all of the entries above.
        // kMissing is left out of them on purpose: the tests use it as an id that a lookup on this
        // model fails to find.
        fixture->def.BuildAnimTable();

        // The frame time is a global shared with the other tests in the program, so the old value
        // is kept for TearDown.
        savedFrameTime = GameFrameTime;
        GameFrameTime = 1.0f / 30.0f;
        // Restarts the random sequence, so a test sees the same draws whichever tests ran before
        // it.
        GameRandom_Reset();
        // Filling with 0xFF makes the signed entries -1, meaning "none". Zeroed records would not
        // do, because 0 is a valid index here and, in the action table, a real anim id.
        std::memset(data.singleLocators, 0xFF, sizeof data.singleLocators);
        std::memset(data.actions, 0xFF, sizeof data.actions);
        data.singleLocators[kCharLocHead] = kHeadLocator;
        data.singleLocators[kCharLocHeadJoint] = kHeadJoint;
        data.singleLocators[kCharLocCloakJoint] = kBendJoint;
        data.singleLocators[kCharLocCloakJoint2] = kBendJoint2;
        data.headTurnLimit = kYawLimit;
        data.headTiltLimit = kPitchLimit;
        // The share of the way covered in a frame is the rate times the frame time: 30 * 1/30 = 1,
        // so the tests can compare with the final angle after a single call.
        data.headTurnRate = 30.0f;  // the whole way in one frame
        // The fall bend runs between these two angles. With 0 and 1 rad the expected bend equals
        // the eased fraction itself.
        data.cloakUpAngle = 0.0f;
        data.cloakDownAngle = 1.0f;
        type.gameData = &data;
        for (GameObject* c : {&ch(), &other()}) {
            c->type = &type;
            c->model = &model;
            c->anim.currentAnim = kPlainAnim;
            // The unused anim fields must be -1 and not 0, since 0 is the game's walk anim and
            // would read as an anim in use.
            c->anim.targetAnim = c->anim.sourceAnim = -1;
            c->ctx.ctxAnim = -1;
            c->specialIdleAnim = -1;
            // Unrotated, with its origin at (0, 1.5, 0). A target at y = 1.5 is thus level with
            // the head, and the turn tests treat -z as straight ahead.
            c->locators[kHeadLocator] = {
                {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 1.5f, 0, 1}}};
        }
        ItemAnimHook = CharLookAtTest_itemHook;
    }
    // Puts back the globals that SetUp and the test bodies change: frame time, random sequence,
    // ground hooks, default move anims and the item hook. Tests may write to GameAnim_Move freely
    // because of this.
    void TearDown() override {
        GameFrameTime = savedFrameTime;
        GameRandom_Reset();
        GroundHooksResetForTests();
        MoveAnimDefaultsResetForTests();
        ItemAnimSeamsResetForTests();
        CharLookAtTest_item = nullptr;
        CharAnimFixture::TearDown();
    }

    GameObject& ch() { return chars[0]; }
    GameObject& other() { return chars[1]; }
    // A frame of joint modifiers starts empty.
    void NewFrame() { ch().jointModCount = 0; }

    // make_unique value-initialises the array, so fields that SetUp does not set start at zero.
    // `chars` is initialised from `store` and must stay declared after it, because members are
    // initialised in declaration order.
    std::unique_ptr<GameObject[]> store = std::make_unique<GameObject[]>(2);
    GameObject* chars = store.get();
    // The test framework builds a new fixture object for each test, so edits to this record do not
    // carry over to the next one.
    CharTypeData data = {};
    CharTypeInfo type = {};
    float savedFrameTime = 0.0f;
};

// ---- Look target -------------------------------------------------------------

TEST_F(CharLookAtTest, NullTargetClearsTheLook) {
    QoVec p = {1, 2, 3};
    ASSERT_NE(Char_SetLookTarget(&ch(), &p, 5, 1.0f, 2.0f, 3.0f), nullptr);
    // A null target drops the running look although that has priority 5, and the other arguments
    // are not stored: the priority reads 0 afterwards, not 9.
    EXPECT_EQ(Char_SetLookTarget(&ch(), nullptr, 9, 1.0f, 2.0f, 3.0f), nullptr);
    EXPECT_EQ(ch().lookTarget, nullptr);
    EXPECT_EQ(ch().lookPriority, 0);
    EXPECT_EQ(ch().lookTime, 0.0f);
    EXPECT_EQ(ch().lookDuration, 0.0f);
}

TEST_F(CharLookAtTest, NewTargetDrawsItsDurationBetweenMinimumAndMaximum) {
    // Takes the first number of the sequence and rewinds, so the call below draws the same one and
    // the test can work out its result.
    const float r = float(Rand16()) / 65535.0f;
    GameRandom_Reset();
    QoVec p = {1, 2, 3};
    QoVec* at = Char_SetLookTarget(&ch(), &p, 2, 0.5f, 2.0f, 6.0f);
    // The draw blends linearly from minimum to maximum: r = 0 gives 2, r = 0.5 gives 4 and r = 1
    // gives 6.
    const float u = (1.0f - r) * 2.0f + r * 6.0f;
    EXPECT_EQ(at, &ch().lookPos);
    EXPECT_EQ(ch().lookTarget, &p);
    EXPECT_EQ(ch().lookPriority, 2);
    EXPECT_FLOAT_EQ(ch().lookDuration, u);
    // The look time holds the base time plus the drawn part, while lookDuration keeps the drawn
    // part alone. Char_HeadTurn compares the two to tell when the base time is over.
    EXPECT_FLOAT_EQ(ch().lookTime, u + 0.5f);
    EXPECT_EQ(ch().lookPos.z, 3.0f);
}

TEST_F(CharLookAtTest, SameTargetAgainKeepsTheRunningTimeAndRefreshesThePosition) {
    QoVec p = {1, 2, 3};
    Char_SetLookTarget(&ch(), &p, 2, 1.0f, 2.0f, 6.0f);
    ch().lookTime = 0.25f;  // partly run down
    const float duration = ch().lookDuration;
    // Peeking does not advance the sequence, so an equal value after the second call proves that
    // the call drew nothing.
    const int seed = Rand16Peek();
    p.x = 7.0f;
    // The target is recognised by its address, not its contents: p.x has changed, yet this counts
    // as the same look. The priority of 9 is dropped too, and the first call's 2 stays.
    Char_SetLookTarget(&ch(), &p, 9, 1.0f, 2.0f, 6.0f);
    EXPECT_EQ(Rand16Peek(), seed);  // no new draw
    EXPECT_EQ(ch().lookTime, 0.25f);
    EXPECT_EQ(ch().lookDuration, duration);
    EXPECT_EQ(ch().lookPriority, 2);
    EXPECT_EQ(ch().lookPos.x, 7.0f);
}

TEST_F(CharLookAtTest, AnotherTargetReplacesOnlyAtEqualOrHigherPriority) {
    struct Case {
        int32_t priority;
        bool replaces;
    };
    for (const Case& c : {Case{2, false}, Case{3, true}, Case{4, true}}) {
        SCOPED_TRACE(c.priority);
        QoVec first = {1, 0, 0}, second = {2, 0, 0};
        // Ends the look of the previous case. `first` may lie at the same address as in the last
        // pass and would then count as the same target, which keeps the old time and priority.
        Char_SetLookTarget(&ch(), nullptr, 0, 0, 0, 0);
        // Minimum and maximum are both 0, so nothing random is added and the look time equals the
        // base time: 2.0 after a replacement, or the 0.5 set below when the first look stays.
        Char_SetLookTarget(&ch(), &first, 3, 1.0f, 0.0f, 0.0f);
        ch().lookTime = 0.5f;
        QoVec* at = Char_SetLookTarget(&ch(), &second, c.priority, 2.0f, 0.0f, 0.0f);
        EXPECT_EQ(at, &ch().lookPos);  // the look position either way
        EXPECT_EQ(ch().lookTarget, c.replaces ? &second : &first);
        EXPECT_EQ(ch().lookPos.x, c.replaces ? 2.0f : 1.0f);
        EXPECT_EQ(ch().lookTime, c.replaces ? 2.0f : 0.5f);
        EXPECT_EQ(ch().lookPriority, c.replaces ? c.priority : 3);
    }
}

TEST_F(CharLookAtTest, LookAtCharacterAimsAtTheHeadLocatorElseTheCentre) {
    // The centre differs from the head locator's position in every coordinate, so the position
    // read back shows which of the two was taken.
    other().centre = {4, 1, 4};
    Char_LookAtCharacter(&ch(), &other());
    // The look points at the translation row inside the locator matrix itself and not at a copy,
    // so that storage has to outlive the look.
    EXPECT_EQ(ch().lookTarget, reinterpret_cast<QoVec*>(&other().locators[kHeadLocator].m[3][0]));
    EXPECT_EQ(ch().lookPos.y, 1.5f);
    EXPECT_EQ(ch().lookPriority, 4);
    EXPECT_EQ(ch().lookTime, 1.0f);
    EXPECT_EQ(ch().lookDuration, 0.0f);

    // A copy of the type data, so that only the character looked at loses its head locator while
    // ch() keeps the full record.
    CharTypeData headless = data;
    headless.singleLocators[kCharLocHead] = -1;
    CharTypeInfo headlessType = {};
    headlessType.gameData = &headless;
    other().type = &headlessType;
    Char_SetLookTarget(&ch(), nullptr, 0, 0, 0, 0);
    Char_LookAtCharacter(&ch(), &other());
    EXPECT_EQ(ch().lookTarget, &other().centre);
    EXPECT_EQ(ch().lookPos.x, 4.0f);
}

TEST_F(CharLookAtTest, LookAtCharacterDoesNothingWithoutBothOrTypeData) {
    Char_LookAtCharacter(&ch(), nullptr);
    Char_LookAtCharacter(nullptr, &other());
    // A type without game data. With other() set up like this there is no locator table to ask,
    // and even the centre is not used as a target.
    CharTypeInfo bare = {};
    other().type = &bare;
    Char_LookAtCharacter(&ch(), &other());
    EXPECT_EQ(ch().lookTarget, nullptr);
}

// ---- Break-out frame ---------------------------------------------------------

TEST_F(CharLookAtTest, StateAnimDoneComparesThePlayingFrameWithTheBreakOutFrame) {
    struct Case {
        const char* name;
        int16_t stateAnim;
        int16_t playing;  // current anim, or the blend target when blending
        uint8_t blending;
        float frame;
        // 0 means not there yet or another anim is playing, 2 means the break-out frame is
        // reached, and 1 means the anim has no such frame or is not on the model.
        int32_t result;
        float breakFrame;
    };
    // Frame 5.0 against break-out frame 5 already counts as reached. In "not playing" the frame is
    // past 5, but it belongs to another anim, so the result is 0; the break-out frame is still
    // reported.
    const Case cases[] = {
        {"before", kBreakAnim, kBreakAnim, 0, 4.0f, 0, 5.0f},
        {"reached", kBreakAnim, kBreakAnim, 0, 5.0f, 2, 5.0f},
        {"blend target past it", kBreakAnim, kBreakAnim, 1, 6.0f, 2, 5.0f},
        {"not playing", kBreakAnim, kPlainAnim, 0, 8.0f, 0, 5.0f},
        {"no break-out frame", kPlainAnim, kPlainAnim, 0, 1.0f, 1, 0.0f},
        {"anim missing", kMissing, kMissing, 0, 1.0f, 1, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject& g = ch();
        g.ctx.ctxAnim = c.stateAnim;
        g.anim.blending = c.blending;
        // While blending, the current anim is deliberately a different one, so the state anim can
        // match only through the blend target.
        g.anim.currentAnim = c.blending ? int16_t(kPlainAnim) : c.playing;
        g.anim.targetAnim = c.blending ? c.playing : -1;
        g.anim.frame = g.anim.targetFrame = c.frame;
        // Starts at a value that no case expects, which shows that the function writes the
        // break-out frame even when it has none to report and gives 0.
        float out = -1.0f;
        EXPECT_EQ(Char_StateAnimDone(&g, &out), c.result);
        EXPECT_EQ(out, c.breakFrame);
        // The out pointer is optional, and asking twice gives the same answer.
        EXPECT_EQ(Char_StateAnimDone(&g, nullptr), c.result);
    }
}

// ---- Head turns --------------------------------------------------------------

TEST_F(CharLookAtTest, HeadTurnClampsTowardATargetInFrontAndRestsForOneBehind) {
    struct Case {
        const char* name;
        QoVec target;
        float yaw, pitch;
        uint8_t flags;
    };
    // About 0.245 rad, inside the yaw limit of 0.5, so this goal is reached without clamping.
    const float small = std::atan2(0.5f, 2.0f);
    // For (3, 4.5, -1) the offset from the head is (3, 3, -1): yaw atan2(3, 1) = 1.249 and pitch
    // atan2(3, sqrt(10)) = 0.759, both cut to their limits. A target behind is not clamped to the
    // nearer side; the head goes back to rest.
    const Case cases[] = {
        {"front, inside the limits", {0.5f, 1.5f, -2.0f}, small, 0.0f, kJointModActive},
        {"front, beyond both limits", {3.0f, 4.5f, -1.0f}, kYawLimit, kPitchLimit, kJointModActive},
        {"front, to the other side",
         {-3.0f, -1.5f, -1.0f},
         -kYawLimit,
         -kPitchLimit,
         kJointModActive},
        {"behind", {3.0f, 1.5f, 2.0f}, 0.0f, 0.0f, 0},
        {"straight ahead", {0.0f, 1.5f, -2.0f}, 0.0f, 0.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The turn starts from the angle already in the slot, so the previous case's result has to
        // be wiped.
        ch().jointMods[0] = {};
        NewFrame();
        QoVec target = c.target;
        // Needed before the new look: the local `target` can have the same address in each pass,
        // and a repeated address would keep the look time already run down instead of starting
        // again at 2.0.
        Char_SetLookTarget(&ch(), nullptr, 0, 0, 0, 0);
        Char_SetLookTarget(&ch(), &target, 1, 2.0f, 0.0f, 0.0f);
        Char_HeadTurn(&ch());
        const CharJointMod& m = ch().jointMods[0];
        EXPECT_EQ(ch().jointModCount, 1);
        EXPECT_EQ(m.joint, kHeadJoint);
        EXPECT_NEAR(m.angles[0], c.yaw, 1e-5f);
        EXPECT_NEAR(m.angles[1], c.pitch, 1e-5f);
        EXPECT_EQ(m.angles[2], 0.0f);
        EXPECT_EQ(m.flags, c.flags);  // reached in one frame: nothing still moving
        // The limits are written in all cases, including those where the head rests and the flags
        // are 0.
        EXPECT_EQ(m.limitMax[0], int16_t(kYawLimit * kQoRadToAng));
        EXPECT_EQ(m.limitMin[0], -int16_t(kYawLimit * kQoRadToAng));
        EXPECT_EQ(m.limitMax[1], int16_t(kPitchLimit * kQoRadToAng));
        EXPECT_EQ(m.limitMin[1], -int16_t(kPitchLimit * kQoRadToAng));
        EXPECT_FLOAT_EQ(ch().lookTime, 2.0f - GameFrameTime);
    }
}

TEST_F(CharLookAtTest, HeadTurnBlendsTowardsItsGoalAndMarksTheAngleStillMoving) {
    // 15 * 1/30 = 0.5. The yaw goal is clamped to 0.5 first and then half the way is taken, which
    // gives 0.25 after one frame.
    data.headTurnRate = 15.0f;  // half the way a frame
    QoVec target = {3.0f, 1.5f, -1.0f};
    Char_SetLookTarget(&ch(), &target, 1, 2.0f, 0.0f, 0.0f);
    Char_HeadTurn(&ch());
    EXPECT_NEAR(ch().jointMods[0].angles[0], 0.25f, 1e-5f);
    EXPECT_EQ(ch().jointMods[0].flags, kJointModActive | kJointModXMoving);

    // The head locator now points part of the way: the goal is measured from
    // the slot's angle.
    NewFrame();
    // The direction to the target as seen by a head already turned by 0.25: 1.249 - 0.25 = 0.999.
    // Adding the slot's 0.25 gives 1.249 again, clamped to 0.5, and half of the remaining 0.25
    // leads to 0.375.
    const float turned = std::atan2(3.0f, 1.0f) - 0.25f;
    target = {std::sin(turned), 1.5f, -std::cos(turned)};
    // Both the target and the stored look position get the new point, so the two agree when the
    // turn is computed.
    ch().lookPos = target;
    Char_HeadTurn(&ch());
    EXPECT_NEAR(ch().jointMods[0].angles[0], 0.375f, 1e-5f);
}

TEST_F(CharLookAtTest, HeadTurnRelaxesWhenTheAnimForbidsItOrTheBaseTimeIsOver) {
    QoVec target = {3.0f, 1.5f, -1.0f};
    for (int forbid = 0; forbid < 2; ++forbid) {
        SCOPED_TRACE(forbid);
        ch().jointMods[0] = {};
        // Starts turned, so that going back to rest is visible. At the full rate it takes one
        // frame.
        ch().jointMods[0].angles[0] = 0.4f;
        NewFrame();
        Char_SetLookTarget(&ch(), nullptr, 0, 0, 0, 0);
        Char_SetLookTarget(&ch(), &target, 1, 1.0f, 0.0f, 0.0f);
        if (forbid) {
            ch().anim.blending = 1;  // the blend target decides
            ch().anim.targetAnim = kNoTurnAnim;
        } else {
            // A look time of 1.0 under a duration of 1.5 means the base time is used up. With base
            // 0.5 and a drawn 4.0, say, the head follows from 4.5 down to 4.0 and then rests until
            // the look ends.
            ch().lookDuration = 1.5f;  // the look time is below its duration
        }
        Char_HeadTurn(&ch());
        EXPECT_EQ(ch().jointMods[0].angles[0], 0.0f);
        EXPECT_EQ(ch().jointMods[0].flags, 0);
    }
}

TEST_F(CharLookAtTest, TheLookEndsWhenItsTimeRunsOut) {
    QoVec target = {0.0f, 1.5f, -2.0f};
    // The base time of 0.01 is shorter than one frame of 1/30, so the first turn uses it up. The
    // time then reads exactly 0, not a negative rest, and the turn still adds its modifier.
    Char_SetLookTarget(&ch(), &target, 6, 0.01f, 0.0f, 0.0f);
    Char_HeadTurn(&ch());
    EXPECT_EQ(ch().lookTarget, nullptr);
    EXPECT_EQ(ch().lookPriority, 0);
    EXPECT_EQ(ch().lookTime, 0.0f);
    EXPECT_EQ(ch().jointModCount, 1);
}

// These two forms put the pitch in angles[1] and the yaw in angles[2], leaving angles[0] at 0. The
// third form differs from the second in the sign of its yaw.
TEST_F(CharLookAtTest, SecondAndThirdFormsDriveYawOnZAndKeepTheTurningFlagInsideTheLimit) {
    struct Case {
        void (*turn)(GameObject*);
        QoVec target;
        float yaw;
        float pitch;
        bool turning;
    };
    const float pitch = std::atan2(1.0f, std::sqrt(0.01f + 4.0f));
    const Case cases[] = {
        {Char_HeadTurn2, {0.1f, 2.5f, -2.0f}, std::atan2(0.1f, 2.0f), pitch, true},
        {Char_HeadTurn3, {0.1f, 2.5f, -2.0f}, -std::atan2(0.1f, 2.0f), pitch, true},
        {Char_HeadTurn2, {3.0f, 1.5f, -1.0f}, kYawLimit, 0.0f, false},
        {Char_HeadTurn3, {3.0f, 1.5f, -1.0f}, -kYawLimit, 0.0f, false},
    };
    // The expected pitch is about 0.463, which the fixture's limit of 0.3 would cut off.
    data.headTiltLimit = 1.0f;
    for (const Case& c : cases) {
        ch().jointMods[0] = {};
        NewFrame();
        // The flag starts as the opposite of what the case expects, so each case proves a real set
        // or clear.
        ch().moveFlags1 = c.turning ? 0u : uint32_t(kMoveFlagHeadTurning);
        QoVec target = c.target;
        Char_SetLookTarget(&ch(), nullptr, 0, 0, 0, 0);
        Char_SetLookTarget(&ch(), &target, 1, 2.0f, 0.0f, 0.0f);
        c.turn(&ch());
        const CharJointMod& m = ch().jointMods[0];
        EXPECT_EQ(m.angles[0], 0.0f);
        EXPECT_NEAR(m.angles[1], c.pitch, 1e-5f);
        EXPECT_NEAR(m.angles[2], c.yaw, 1e-5f);
        EXPECT_EQ(m.limitMax[2], int16_t(kYawLimit * kQoRadToAng));
        EXPECT_EQ(m.limitMax[0], 0);
        EXPECT_EQ((ch().moveFlags1 & kMoveFlagHeadTurning) != 0, c.turning);
    }
}

TEST_F(CharLookAtTest, HeadTurnNeedsAHeadJoint) {
    // The head locator stays valid; the missing joint alone is enough to keep a modifier from
    // being added.
    data.singleLocators[kCharLocHeadJoint] = -1;
    Char_HeadTurn(&ch());
    Char_HeadTurn2(&ch());
    EXPECT_EQ(ch().jointModCount, 0);
}

// ---- Fall bends and the modifier limit ---------------------------------------

TEST_F(CharLookAtTest, FallBendRisesWhileTheFallAnimPlaysAndFallsBackAfter) {
    GameFrameTime = 0.1f;  // g moves 0.2 a frame
    ch().anim.currentAnim = int16_t(GameAnim_Fall);
    // The bend is the square of a fraction that grows by 0.2 a frame: 0.2 gives 0.04, 0.4 gives
    // 0.16, and from the fifth frame on it stays at 1.
    const float rising[] = {0.04f, 0.16f, 0.36f, 0.64f, 1.0f, 1.0f};
    for (float z : rising) {
        // Each pass has to start a new frame, since only three modifiers fit into one and the loop
        // makes six.
        NewFrame();
        Char_FallBendPrimary(&ch());
        const CharJointMod& m = ch().jointMods[0];
        EXPECT_NEAR(m.angles[2], z, 1e-5f);
        EXPECT_EQ(m.joint, kBendJoint);
        EXPECT_EQ(m.flags, kJointModActive | kJointModLimited);
        EXPECT_EQ(m.limitMax[2], int16_t(kQoRadToAng));
        EXPECT_EQ(m.limitMin[2], 0);
    }
    // The fall anim as the blend source still counts.
    ch().anim.currentAnim = kPlainAnim;
    ch().anim.blending = 1;
    ch().anim.sourceAnim = int16_t(GameAnim_Fall);
    NewFrame();
    Char_FallBendPrimary(&ch());
    // The bend is already full, so it holds at 1.0. If the blend source did not count, this call
    // would have brought it down to 0.64.
    EXPECT_NEAR(ch().jointMods[0].angles[2], 1.0f, 1e-5f);

    // The source anim is left on the fall anim. With blending off it no longer counts, and the
    // bend goes down through the same squares.
    ch().anim.blending = 0;
    const float falling[] = {0.64f, 0.36f, 0.16f, 0.04f, 0.0f, 0.0f};
    for (float z : falling) {
        NewFrame();
        Char_FallBendPrimary(&ch());
        EXPECT_NEAR(ch().jointMods[0].angles[2], z, 1e-5f);
    }
    EXPECT_EQ(ch().jointMods[0].flags, 0);
    EXPECT_EQ(ch().jointMods[0].limitMax[2], 0);
}

TEST_F(CharLookAtTest, SecondaryBendGoesToMinus105Degrees) {
    // At a frame time of 1 the fraction reaches its end in a single call.
    GameFrameTime = 1.0f;
    ch().anim.currentAnim = int16_t(GameAnim_Fall);
    Char_FallBendSecondary(&ch());
    const CharJointMod& m = ch().jointMods[0];
    EXPECT_EQ(m.joint, kBendJoint2);
    // The target angle is fixed at -105 degrees and does not follow the type's 1 rad. Because it
    // is negative, it becomes the lower limit and the upper one is 0.
    EXPECT_NEAR(m.angles[2], -1.8325958f, 1e-6f);
    EXPECT_EQ(m.limitMax[2], 0);
    EXPECT_EQ(m.limitMin[2], int16_t(-1.8325958f * kQoRadToAng));
    EXPECT_EQ(m.flags, kJointModActive | kJointModLimited);
}

TEST_F(CharLookAtTest, FallBendWithoutSpanOrJointStaysStill) {
    // Without a span the modifier still takes a slot, but with no angle and no flags. Without a
    // joint, further down, no slot is taken at all.
    data.cloakDownAngle = data.cloakUpAngle = 0.0f;
    ch().anim.currentAnim = int16_t(GameAnim_Fall);
    Char_FallBendPrimary(&ch());
    EXPECT_EQ(ch().jointMods[0].angles[2], 0.0f);
    EXPECT_EQ(ch().jointMods[0].flags, 0);
    EXPECT_EQ(ch().jointModCount, 1);
    data.singleLocators[kCharLocCloakJoint2] = -1;
    Char_FallBendSecondary(&ch());
    EXPECT_EQ(ch().jointModCount, 1);
}

TEST_F(CharLookAtTest, AFourthModifierInAFrameAddsNothing) {
    QoVec target = {3.0f, 1.5f, -1.0f};
    Char_SetLookTarget(&ch(), &target, 1, 2.0f, 0.0f, 0.0f);
    ch().anim.currentAnim = int16_t(GameAnim_Fall);
    // These three calls fill the frame's modifier slots, so the five calls in the loop below find
    // no room.
    Char_HeadTurn(&ch());
    Char_FallBendPrimary(&ch());
    Char_FallBendSecondary(&ch());
    ASSERT_EQ(ch().jointModCount, 3);
    CharJointMod before[kCharJointMods];
    std::memcpy(before, ch().jointMods, sizeof before);
    const float lookTime = ch().lookTime;
    for (void (*add)(GameObject*) : {Char_HeadTurn, Char_HeadTurn2, Char_HeadTurn3,
                                     Char_FallBendPrimary, Char_FallBendSecondary})
        add(&ch());
    EXPECT_EQ(ch().jointModCount, 3);
    EXPECT_EQ(std::memcmp(before, ch().jointMods, sizeof before), 0);
    EXPECT_EQ(ch().lookTime, lookTime);  // no further frame taken off
}

TEST_F(CharLookAtTest, BendsAndTurnsIgnoreCharactersWithoutTypeData) {
    CharTypeInfo bare = {};
    ch().type = &bare;
    Char_HeadTurn(&ch());
    Char_FallBendPrimary(&ch());
    EXPECT_EQ(ch().jointModCount, 0);
    // The null calls have no assertion of their own; returning normally is what they show.
    Char_HeadTurn(nullptr);
    Char_FallBendSecondary(nullptr);
    Char_SelectMoveAnims(nullptr, 0);
}

// ---- Movement anims ----------------------------------------------------------

TEST_F(CharLookAtTest, MoveAnimsStartFromTheGameDefaultsAndTakeTheTypeOverrides) {
    GameAnim_Move.slots[kMoveAnimExtra3] = 80;  // only an item's flag brings it in
    data.actions[kCharActionIdle] = 12;
    data.actions[kCharActionRun] = 14;
    data.actions[kCharActionTurn] = 15;   // not one of the five
    data.actions[kCharActionTiptoe] = 0;  // anim 0 is a real override
    // The walk stays -1, what a file that names no walk leaves: the default.
    Char_SelectMoveAnims(&ch(), 0);
    // The idle, tiptoe and run slots take the overrides 12, 0 and 14. The turn action's 15 appears
    // nowhere, and the default 80 of the third extra slot is held back because no item asks for
    // it.
    const int16_t want[kMoveAnimSlots] = {-1, 12, 0, kGameWalk, 14, -1, -1, -1, -1, -1, -1};
    for (int32_t s = 0; s < kMoveAnimSlots; ++s)
        EXPECT_EQ(ch().moveAnims[s], want[s]) << s;
    // The derived groups follow the chosen slots; no turn pair: the idle.
    const int16_t speeds[kMoveAnimSpeedSlots] = {12, 0, kGameWalk, 14};
    for (int32_t i = 0; i < kMoveAnimSpeedSlots; ++i)
        EXPECT_EQ(ch().moveSpeedAnims[i], speeds[i]) << i;
    EXPECT_EQ(ch().moveTurnAnims[0], 12);
    EXPECT_EQ(ch().moveTurnAnims[1], 12);
}

TEST_F(CharLookAtTest, DerivedSpeedGroupFillsAMissingMoveWithTheNextSlower) {
    // Both gaps are filled from below: the tiptoe falls back to the idle and the walk to the
    // already filled tiptoe. The run has an anim and keeps it.
    GameAnim_Move.slots[kMoveAnimTiptoe] = -1;
    GameAnim_Move.slots[kMoveAnimWalk] = -1;
    GameAnim_Move.slots[kMoveAnimTurnLeft] = 16;
    GameAnim_Move.slots[kMoveAnimTurnRight] = 17;
    Char_SelectMoveAnims(&ch(), 0);
    const int16_t speeds[kMoveAnimSpeedSlots] = {kGameIdle, kGameIdle, kGameIdle, kGameRun};
    for (int32_t i = 0; i < kMoveAnimSpeedSlots; ++i)
        EXPECT_EQ(ch().moveSpeedAnims[i], speeds[i]) << i;
    EXPECT_EQ(ch().moveTurnAnims[0], 16);
    EXPECT_EQ(ch().moveTurnAnims[1], 17);
}

TEST_F(CharLookAtTest, CarryingUsesTheCarryAnimsTheModelHas) {
    GameAnim_Move.carryIdle = kCarryIdle;
    // The model lacks this anim, so the walk keeps its default while the carry idle is taken. Each
    // anim is checked on its own.
    GameAnim_Move.carryMove = kMissing;
    ch().moveFlags1 = kMoveFlagCarrying;
    Char_SelectMoveAnims(&ch(), 0);
    EXPECT_EQ(ch().moveAnims[kMoveAnimIdle], kCarryIdle);
    EXPECT_EQ(ch().moveAnims[kMoveAnimWalk], kGameWalk);
    // The next call starts from the defaults again, so nothing of the carry set remains once the
    // flag is gone.
    ch().moveFlags1 = 0;
    Char_SelectMoveAnims(&ch(), 0);
    EXPECT_EQ(ch().moveAnims[kMoveAnimIdle], kGameIdle);
}

// An item whose kind names the given anims; everything else -1.
ItemMoveAnims CharLookAtTest_makeItem(uint32_t flags) {
    ItemMoveAnims item;
    item.flags = flags;
    // -1 marks a slot the item does not name. Zero would name the walk anim.
    std::memset(item.anims, 0xFF, sizeof item.anims);
    std::memset(item.altAnims, 0xFF, sizeof item.altAnims);
    item.anims[kMoveAnimIdle] = kItemIdle;
    item.anims[kMoveAnimWalk] = kItemWalk;
    item.anims[kMoveAnimRun] = kMissing;  // the model lacks it
    item.anims[kMoveAnimTurnLeft] = kItemTurnLeft;
    item.anims[kMoveAnimTurnRight] = kMissing;  // so neither turn applies
    item.anims[kMoveAnimExtra1] = 77;
    item.altAnims[kMoveAnimIdle] = kItemAltIdle;
    return item;
}

TEST_F(CharLookAtTest, AHeldItemGivesItsAnimsWhereTheModelHasThem) {
    GameAnim_Move.slots[kMoveAnimTurnLeft] = 16;
    GameAnim_Move.slots[kMoveAnimTurnRight] = 17;
    GameAnim_Move.slots[kMoveAnimExtra1] = 60;
    GameAnim_Move.slots[kMoveAnimExtra2] = 61;
    GameAnim_Move.slots[kMoveAnimExtra3] = 62;
    GameAnim_Move.slots[kMoveAnimExtra4] = 63;
    // Only the address matters, since the test's hook ignores what it points to.
    int held = 0;
    ch().heldItem = &held;
    struct Case {
        const char* name;
        uint32_t flags;
        int32_t skip;
        int16_t want[kMoveAnimSlots];
    };
    // The item's run falls back to the default because the model lacks it, and its left turn is
    // dropped along with the missing right one, so 16 and 17 stay. The alternate set names only an
    // idle. Extra slots 3 and 4 stay at -1 unless the item's flag brings in the defaults 62 and
    // 63.
    const Case cases[] = {
        {"main set",
         0,
         0,
         {-1, kItemIdle, kGameTiptoe, kItemWalk, kGameRun, 16, 17, 77, 61, -1, -1}},
        {"alternate set",
         kItemAnimAlternate,
         0,
         {-1, kItemAltIdle, kGameTiptoe, kGameWalk, kGameRun, 16, 17, 60, 61, -1, -1}},
        {"extra defaults",
         kItemAnimExtraDefaults,
         0,
         {-1, kItemIdle, kGameTiptoe, kItemWalk, kGameRun, 16, 17, 77, 61, 62, 63}},
        {"skipped",
         0,
         1,
         {-1, kGameIdle, kGameTiptoe, kGameWalk, kGameRun, 16, 17, 60, 61, -1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ItemMoveAnims item = CharLookAtTest_makeItem(c.flags);
        CharLookAtTest_item = &item;
        Char_SelectMoveAnims(&ch(), c.skip);
        for (int32_t s = 0; s < kMoveAnimSlots; ++s)
            EXPECT_EQ(ch().moveAnims[s], c.want[s]) << s;
    }
    // The last item ended with the loop body, so the hook must not hand out its address any more.
    CharLookAtTest_item = nullptr;
}

TEST_F(CharLookAtTest, APairOfTurnAnimsTheModelHasIsTakenTogether) {
    ItemMoveAnims item = CharLookAtTest_makeItem(0);
    // With an anim the model has on the right side as well, the pair is complete and both item
    // turns are taken.
    item.anims[kMoveAnimTurnRight] = kItemIdle;
    CharLookAtTest_item = &item;
    int held = 0;
    ch().heldItem = &held;
    Char_SelectMoveAnims(&ch(), 0);
    EXPECT_EQ(ch().moveAnims[kMoveAnimTurnLeft], kItemTurnLeft);
    EXPECT_EQ(ch().moveAnims[kMoveAnimTurnRight], kItemIdle);
    EXPECT_EQ(ch().moveTurnAnims[0], kItemTurnLeft);

    ItemAnimSeamsResetForTests();  // the default answer: no item anims
    Char_SelectMoveAnims(&ch(), 0);
    EXPECT_EQ(ch().moveAnims[kMoveAnimIdle], kGameIdle);
    EXPECT_EQ(ch().moveAnims[kMoveAnimTurnLeft], -1);
}

TEST_F(CharLookAtTest, RidingStatesOverrideIdleAndMoves) {
    GameAnim_Move.driveIdle = kDriveIdle;
    GameAnim_Move.driveMove = kMissing;
    GameAnim_Move.mountIdle = kCarryIdle;
    GameAnim_Move.mountMove = kItemWalk;
    GameAnim_Move.carriedIdle = kItemIdle;
    struct Case {
        const char* name;
        bool vehicle, mount, carried;
        int16_t idle, walk;
    };
    // The first case sets all three states and shows the order: vehicle, then mount, then carried.
    // The vehicle's move anim is missing on the model, so the default walk stays. Being carried
    // has one anim, which serves as both idle and walk.
    const Case cases[] = {
        {"vehicle", true, true, true, kDriveIdle, kGameWalk},
        {"mount", false, true, false, kCarryIdle, kItemWalk},
        {"carried", false, false, true, kItemIdle, kItemIdle},
        {"none", false, false, false, kGameIdle, kGameWalk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ch().vehicle = c.vehicle ? &other() : nullptr;
        ch().linked = c.mount ? &other() : nullptr;
        // Set in every case, so whether the mount counts depends on the `linked` pointer alone.
        ch().linkKind = kGameObjectLinkMount;
        ch().ridingMode = c.carried;
        Char_SelectMoveAnims(&ch(), 0);
        EXPECT_EQ(ch().moveAnims[kMoveAnimIdle], c.idle);
        EXPECT_EQ(ch().moveAnims[kMoveAnimWalk], c.walk);
    }
}

TEST_F(CharLookAtTest, TheOneShotIdleCountsDown) {
    ch().savedIdleAnim = 55;
    // A count of 2 covers two selections. The third one gets the normal idle, and the counter
    // stays at 0 instead of wrapping to 255.
    ch().idleOneShot = 2;
    const int16_t idles[] = {55, 55, kGameIdle};
    const uint8_t left[] = {1, 0, 0};
    for (int i = 0; i < 3; ++i) {
        Char_SelectMoveAnims(&ch(), 0);
        EXPECT_EQ(ch().moveAnims[kMoveAnimIdle], idles[i]) << i;
        EXPECT_EQ(ch().moveSpeedAnims[0], idles[i]) << i;
        EXPECT_EQ(ch().idleOneShot, left[i]) << i;
    }
}

TEST_F(CharLookAtTest, TheTimedSpecialIdleComesInOnceItsTimerRunsOut) {
    ch().specialIdleAnim = 70;
    ch().specialIdleTimer = 0.5f;
    // The flag and the expired timer are both required: 0.5 s left keeps the normal idle, and so
    // does a cleared flag with the timer at 0.
    ch().stateFlags1 = kStateFlagSpecialIdle;
    Char_SelectMoveAnims(&ch(), 0);
    EXPECT_EQ(ch().moveAnims[kMoveAnimIdle], kGameIdle);
    ch().specialIdleTimer = 0.0f;
    Char_SelectMoveAnims(&ch(), 0);
    EXPECT_EQ(ch().moveAnims[kMoveAnimIdle], 70);
    EXPECT_EQ(ch().moveSpeedAnims[0], 70);
    ch().stateFlags1 = 0;
    Char_SelectMoveAnims(&ch(), 0);
    EXPECT_EQ(ch().moveAnims[kMoveAnimIdle], kGameIdle);
}

}  // namespace charlookat_test
