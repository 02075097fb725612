/*
 * Drives the barrel ride, the cloak and two player helpers frame by frame on one character. A ride
 * moves through ctxStage: 0 is getting in, 1 is sitting or rolling, 2 is getting out, after which
 * contextId is -1. InBarrel_Update advances stages and timers, while InBarrel_Control and
 * InBarrel_Steer turn the current stage into velocity and heading, and InBarrel_Release cuts a
 * ride short for a hit. Tests set the shown anim by hand, because key frames and the cloak timer
 * depend on it, and read releases from the global Usable_Record.
 */
#include "game/characters/RollHide.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharContexts.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/characters/tests/charanim_fixture.h"
#include "game/flow/GameCamera.h"
#include "game/gizmos/GizUsables.h"
#include "game/maths/controlyaw.h"

#include <gtest/gtest.h>

namespace rollhide_test {

enum : int16_t {
    kGetIn = 810,
    kSitting = 811,
    kGetOut = 812,  // the model lacks it: length 0
    kRoll = 813,
    kGetOutShort = 814,
    kGetOutLong = 815,
};
// A frame step that counts the delays down exactly.
constexpr float kDt = 1.0f / 16.0f;

// Resolves no name, so the anims here are known by the ids that Give adds.
int32_t IdOfName(const char*) { return -1; }

// The barrel's type, object and item are separate members linked in SetUp, so a test can break one
// link, such as the object, and see how the ride reacts.
class RollHideTest : public CharAnimFixture {
protected:
    RollHideTest() : CharAnimFixture("barrel tests", IdOfName) {}

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(CharAnimFixture::SetUp());
        ASSERT_NO_FATAL_FAILURE(MakeGlobalTable());
        // The CharContextId_ values are filled in at run time, so this has to come before a test
        // compares or stores one.
        CharContextIds_SetAll();
        GameFrameTime = kDt;
        ch.charFlags = kCharFlagInUse | kCharFlagActive;
        ch.model = &model;
        ch.typeIndex = 0;
        ch.scale = 1.0f;
        ch.input = &pad;
        type.barrelIdleAnim = kSitting;
        type.barrelGetOutAnim = kGetOut;
        type.barrelWalkAnim = kRoll;
        type.takeValue = 0.25f;
        barrel.type = &type;
        barrel.object = &object;
        barrel.point = {2, 0, 0};
        RollHide_Settings.rollSpeed = 3.0f;
        RollHide_Settings.pushThreshold = 2.0f;
        RollHide_Settings.cloakEndRequest = 77;
    }
    void TearDown() override {
        RollHideResetForTests();
        GizUsablesResetForTests();
        CharContextIdsResetForTests();
        PlayerSlotsResetForTests();
        GameCameraResetForTests();
        // The frame step is global as well; leaving it at 1/16 s would change the timing of tests
        // that run later.
        GameFrameTime = 1.0f / 60.0f;
        CharAnimFixture::TearDown();
    }
    // An anim of that length (frames at 30 a second).
    void Give(int16_t id, float seconds) {
        // A length of n steps needs n + 1 frames, and the other 0.5 rounds to the nearest: 0.3 s
        // gives 10.5, cut to 10 frames, which is 9 steps of 1/30 s.
        AddEntry(id, uint16_t(seconds * 30.0f + 1.5f));
        fixture->def.BuildAnimTable();
    }
    void Shows(int16_t anim, float frame = 1.0f) {
        ch.anim.currentAnim = anim;
        ch.anim.blending = 0;
        ch.anim.frame = frame;
    }
    bool In(int32_t context) const { return Char_InContext(ch.ctx.contextId, context); }
    // The character steps into the barrel as the action code starts it.
    void GetIn() {
        ch.ctx.contextId = int16_t(CharContextId_InBarrel);
        ch.ctx.ctxStage = 0;
        ch.ctx.ctxAnim = kGetIn;
        ch.ctx.ctxTimer = 0.3f;
        ch.ctx.ctxObject = &barrel;
        Shows(kGetIn);
    }
    // Frames until the character rolls (at most n); the frames it took.
    int32_t UntilStage(int8_t stage, int32_t n) {
        for (int32_t i = 1; i <= n; ++i) {
            InBarrel_Update(&ch);
            // Leaving the context ends the wait too, so a stage of -1 asks how long it takes to
            // get out. The count does not tell which of the two happened, so callers check the
            // context as well. If neither happens in n frames the answer is -1.
            if (ch.ctx.ctxStage == stage || !In(CharContextId_InBarrel))
                return i;
        }
        return -1;
    }

    GameObject ch = {};
    PadInput pad = {};
    UsableType type = {};
    UsableObject object = {};
    UsableItem barrel = {};
};

TEST_F(RollHideTest, TheBarrelRowControlsTheCharacter) {
    ASSERT_GE(CharContextId_InBarrel, 0);
    EXPECT_EQ(CharContext_Row(CharContextId_InBarrel)->handler, &InBarrel_Control);
}

TEST_F(RollHideTest, GettingInApproachesTheBarrel) {
    Give(kGetIn, 0.3f);
    GetIn();
    ch.pos = {0, 0, 0};
    ch.wantedVel = {9, 9, 9};
    EXPECT_EQ(InBarrel_Control(&ch), 1);
    // The character aims 0.245 short of the barrel's point at five times the distance left: 1.755
    // * 5 = 8.775. The y velocity is not written, so the planted 9 stays.
    EXPECT_NEAR(ch.wantedVel.x, (2.0f - 0.245f) * 5.0f, 1e-4f);
    EXPECT_NEAR(ch.wantedVel.z, 0.0f, 1e-6f);
    EXPECT_EQ(ch.wantedVel.y, 9.0f);
    ch.pos = {2, 0, 1};  // beside it
    InBarrel_Control(&ch);
    EXPECT_NEAR(ch.wantedVel.x, 0.0f, 1e-6f);
    EXPECT_NEAR(ch.wantedVel.z, (0.245f - 1.0f) * 5.0f, 1e-4f);
    // With its own point the character no longer stops short: the full distance of 1 gives -5,
    // where 0.755 gave -3.775.
    ch.useOwnPoint = 1;
    InBarrel_Control(&ch);
    EXPECT_NEAR(ch.wantedVel.z, -5.0f, 1e-4f);
}

TEST_F(RollHideTest, ARideThroughScriptedFrames) {
    Give(kGetIn, 0.3f);
    Give(kSitting, 0.2f);
    Give(kRoll, 0.3f);
    // Steps of 1/16 s bring 0.3 down to 0.05 after four frames and below zero in the fifth.
    GetIn();
    // 0.3 s of getting in: the barrel is taken on the frame the timer runs out.
    EXPECT_EQ(UntilStage(1, 10), 5);
    EXPECT_EQ(ch.ctx.ctxObject, &barrel);
    EXPECT_EQ(ch.ctx.ctxAnim, kSitting);
    EXPECT_NEAR(ch.ctx.ctxTimer, 0.2f, 1e-5f);
    // ctxTimer2 is the delay before sitting and rolling may change over: 0.1 s towards the roll,
    // 0.2 s back to sitting.
    EXPECT_NEAR(ch.ctx.ctxTimer2, 0.1f, 1e-6f);

    // The stick is pushed: after the 0.1 s delay the roll starts.
    pad.stickMag = 1.0f;
    ch.heading = 0x4000;  // facing +x
    InBarrel_Update(&ch);
    InBarrel_Update(&ch);
    EXPECT_EQ(ch.ctx.ctxAnim, kSitting);
    // The 0.1 s runs out during the second frame, and the third acts on it.
    InBarrel_Update(&ch);
    EXPECT_EQ(ch.ctx.ctxAnim, kRoll);
    EXPECT_NEAR(ch.ctx.ctxTimer2, 0.2f, 1e-6f);
    InBarrel_Control(&ch);
    EXPECT_NEAR(ch.wantedVel.x, 3.0f, 1e-4f);  // the roll speed: the anim has none
    EXPECT_NEAR(ch.wantedVel.z, 0.0f, 1e-4f);
    EXPECT_EQ(object.state & kUsableObjectRolling, kUsableObjectRolling);

    // Let go: the sitting anim again only after the 0.2 s delay.
    pad.stickMag = 0.0f;
    // Four frames of 0.0625 s use up the 0.2 s and the fifth makes the change, the same one-frame
    // lag as at the start of the roll.
    for (int32_t i = 0; i < 4; ++i) {
        InBarrel_Update(&ch);
        EXPECT_EQ(ch.ctx.ctxAnim, kRoll) << i;
    }
    // A wrong value is planted to show that going back to sitting copies the current heading into
    // targetHeading and heading2, which leaves no turn pending.
    ch.targetHeading = 0;
    InBarrel_Update(&ch);
    EXPECT_EQ(ch.ctx.ctxAnim, kSitting);
    EXPECT_EQ(ch.targetHeading, 0x4000);
    EXPECT_EQ(ch.heading2, 0x4000);
    InBarrel_Control(&ch);
    EXPECT_EQ(ch.wantedVel.x, 0.0f);

    // The exit button: getting out takes at least 0.5 s, then the barrel is
    // put down and the context left.
    pad.held = kBarrelExitButton;
    // Two bits are planted: 0x40 has to go when getting out starts, and 0x1 has to survive.
    ch.ctx.ctxBits = 0x41;
    InBarrel_Update(&ch);
    EXPECT_EQ(ch.ctx.ctxStage, 2);
    EXPECT_EQ(ch.ctx.ctxAnim, kGetOut);
    EXPECT_EQ(ch.ctx.ctxBits, 0x1u);
    // The get-out anim has no length here, so the 0.5 s minimum applies. Eight frames of 1/16 s
    // reach exactly zero, which already counts as run out; the frame that began getting out is not
    // among them.
    EXPECT_EQ(UntilStage(-1, 20), 8);
    EXPECT_FALSE(In(CharContextId_InBarrel));
    EXPECT_EQ(ch.ctx.contextId, -1);
    EXPECT_EQ(Usable_Record.released, &barrel);
    EXPECT_EQ(ch.ctx.ctxObject, nullptr);
    EXPECT_EQ(object.state & kUsableObjectRolling, 0);
}

TEST_F(RollHideTest, GettingOutTakesHalfASecondAtLeast) {
    Give(kGetOutShort, 0.3f);
    Give(kGetOutLong, 1.0f);
    // The longer of the anim and 0.5 s decides: 0.3 s is raised to 8 frames, while 1.0 s keeps its
    // 16.
    struct Case {
        int16_t anim;
        int32_t frames;  // of kDt until the character is out
    } cases[] = {{kGetOut, 8}, {kGetOutShort, 8}, {kGetOutLong, 16}};
    for (const Case& c : cases) {
        type.barrelGetOutAnim = c.anim;
        // The record is global and its release count adds up, so it is emptied to check for
        // exactly one release per case.
        Usable_Record = {};
        ch.ctx.contextId = int16_t(CharContextId_InBarrel);
        ch.ctx.ctxStage = 1;
        ch.ctx.ctxObject = &barrel;
        ch.ctx.ctxTimer2 = 0.1f;  // the first frame of rolling
        pad.held = kBarrelExitButton;
        InBarrel_Update(&ch);
        ASSERT_EQ(ch.ctx.ctxStage, 2) << c.anim;
        EXPECT_EQ(UntilStage(-1, 40), c.frames) << c.anim;
        EXPECT_EQ(Usable_Record.releases, 1) << c.anim;
    }
}

TEST_F(RollHideTest, APushedComputerCharacterGetsOut) {
    struct Case {
        bool player;
        QoVec vel;
        float scale;
        bool out;
    } cases[] = {
        {false, {2.1f, 0, 0}, 1.0f, true},
        {false, {1.9f, 0, 0}, 1.0f, false},
        {false, {2.1f, 0, 0}, 1.1f, false},
        {true, {5.0f, 0, 0}, 1.0f, false},
    };
    // The push threshold of 2.0 grows with the scale: at 1.1 it is 2.2, so a speed of 2.1 no
    // longer gets the character out. A player stays in even at 5.0. No button is held, so only the
    // push can lead to stage 2.
    for (const Case& c : cases) {
        ch.charFlags = kCharFlagInUse | (c.player ? kCharFlagPlayerControlled : 0u);
        ch.vel = c.vel;
        ch.scale = c.scale;
        ch.ctx.contextId = int16_t(CharContextId_InBarrel);
        ch.ctx.ctxStage = 1;
        ch.ctx.ctxObject = &barrel;
        InBarrel_Update(&ch);
        EXPECT_EQ(ch.ctx.ctxStage == 2, c.out) << c.vel.x << " " << c.scale;
    }
}

TEST_F(RollHideTest, TheContextEndsWithoutItsBarrel) {
    struct Case {
        const char* what;
        int8_t stage;
        bool barrel, object, available;
    } cases[] = {
        {"the barrel is gone while rolling", 1, false, true, true},
        {"its object is gone while rolling", 1, true, false, true},
        {"the barrel may not be used", 0, true, true, false},
    };
    // Rolling needs both the item in ctxObject and that item's object; losing either ends the
    // context at once. While getting in, a barrel that may not be used ends it before the 0.3 s
    // are over.
    for (const Case& c : cases) {
        Usable_Record.availableAnswer = c.available ? 1 : 0;
        barrel.object = c.object ? &object : nullptr;
        ch.ctx.contextId = int16_t(CharContextId_InBarrel);
        ch.ctx.ctxStage = c.stage;
        ch.ctx.ctxTimer = 0.3f;
        ch.ctx.ctxObject = c.barrel ? &barrel : nullptr;
        InBarrel_Update(&ch);
        EXPECT_EQ(ch.ctx.contextId, -1) << c.what;
    }
    EXPECT_EQ(ch.ctx.ctxObject, nullptr);  // an unusable barrel is dropped
    // Nothing taken by the time getting in ends: out again.
    Usable_Record.availableAnswer = 1;
    GetIn();
    // With no barrel to take, getting in still runs its full five frames. A successful ride gives
    // the same count, so contextId is what shows the difference.
    ch.ctx.ctxObject = nullptr;
    EXPECT_EQ(UntilStage(1, 10), 5);
    EXPECT_EQ(ch.ctx.contextId, -1);
    EXPECT_EQ(ch.pendingUsable, nullptr);
}

TEST_F(RollHideTest, TheKeyFrameTakesTheBarrelEarly) {
    Give(kGetIn, 0.3f);
    Give(kSitting, 0.2f);
    // The key frame is written straight into the anim's data; showing frame 3.0 then counts as
    // having reached it.
    for (CharAnimEntry* e = set->entries.Head(); e; e = e->Next())
        if (e->actionId == kGetIn)
            Data(e)->keyFrames[0] = 3;
    GetIn();
    Shows(kGetIn, 3.0f);
    InBarrel_Update(&ch);
    EXPECT_EQ(ch.pendingUsable, &barrel);
    EXPECT_EQ(ch.ctx.ctxObject, nullptr);  // pending until getting in ends
    EXPECT_EQ(ch.ctx.ctxStage, 0);
    // One update is already spent, so four more make the same five as without a key frame. The
    // barrel is taken early, but stage 1 still waits for the timer.
    EXPECT_EQ(UntilStage(1, 10), 4);
    EXPECT_EQ(ch.ctx.ctxObject, &barrel);
}

TEST_F(RollHideTest, RollingSteersByTheStick) {
    Give(kRoll, 0.3f);
    ch.ctx.contextId = int16_t(CharContextId_InBarrel);
    ch.ctx.ctxStage = 1;
    ch.ctx.ctxObject = &barrel;
    ch.ctx.ctxAnim = kRoll;
    pad.stickAngle = 0x2000;
    GameCam_Main.yaw = 0x1000;
    // The expected yaw comes from the same conversion the game offers, so this checks where the
    // result is stored, not the formula.
    const uint16_t expected = uint16_t(ControlAngleToWorldYaw(&ch, &pad));
    EXPECT_EQ(InBarrel_Steer(&ch), 1);
    EXPECT_EQ(ch.heading, expected);
    EXPECT_EQ(ch.targetHeading, expected);
    // A locked heading ignores the new stick angle, yet the answer stays 1: the roll still claims
    // the steering.
    ch.modeFlags = kModeFlagHeadingLocked;
    ch.targetHeading = 5;
    pad.stickAngle = 0x3000;
    EXPECT_EQ(InBarrel_Steer(&ch), 1);
    EXPECT_EQ(ch.targetHeading, 5);
    // Steering answers 1 for the roll anim in stage 1. Each of the two conditions is broken in
    // turn, and either one alone gives 0.
    ch.ctx.ctxAnim = kSitting;
    EXPECT_EQ(InBarrel_Steer(&ch), 0);
    ch.ctx.ctxAnim = kRoll;
    ch.ctx.ctxStage = 2;
    EXPECT_EQ(InBarrel_Steer(&ch), 0);
}

TEST_F(RollHideTest, ReleaseLetsGoOfTheBarrel) {
    UsableType hitType = {};
    hitType.flags = kUsableTypeReleaseOnHit;
    UsableItem link = {};
    // Both types end in TakeHit, but heldGizmo is cleared just for the type with
    // kUsableTypeReleaseOnHit.
    for (const UsableType* t : {&hitType, &type}) {
        link.type = t;
        ch.heldGizmo = &link;
        ch.ctx.contextId = int16_t(CharContextId_InBarrel);
        InBarrel_Release(&ch);
        EXPECT_EQ(ch.ctx.contextId, CharContextId_TakeHit);
        EXPECT_EQ(ch.heldGizmo, t == &hitType ? nullptr : &link);
    }
    // Outside the barrel: nothing.
    ch.heldGizmo = &link;
    link.type = &hitType;
    ch.ctx.contextId = -1;
    InBarrel_Release(&ch);
    EXPECT_EQ(ch.ctx.contextId, -1);
    EXPECT_EQ(ch.heldGizmo, &link);
}

TEST_F(RollHideTest, ReleasePutsDownTheBarrelTakenAndStartsTheHitAfresh) {
    UsableItem other = {};
    struct Case {
        const char* what;
        int8_t stage;
        bool pending;  // a barrel taken at the key frame, getting in not ended
        bool released;
    } cases[] = {
        {"getting in, not taken yet", 0, false, false},
        {"getting in, taken at the key frame", 0, true, true},
        {"rolling", 1, false, true},
        {"getting out", 2, false, true},
    };
    for (const Case& c : cases) {
        GizUsablesResetForTests();
        // The extra bit 0x1 shows that a release clears the rolling bit and leaves the rest of the
        // state alone.
        object.state = kUsableObjectRolling | 0x1;
        ch.ctx.contextId = int16_t(CharContextId_InBarrel);
        ch.ctx.ctxStage = c.stage;
        // A taken barrel sits in pendingUsable from the key frame until getting in ends, and in
        // ctxObject after that. Before the key frame ctxObject is merely the barrel being
        // approached, so there is nothing to put down.
        ch.ctx.ctxObject = c.pending ? nullptr : &barrel;
        ch.pendingUsable = c.pending ? &barrel : nullptr;
        // Planted so that clearing shows: TakeHit must not inherit the ride's stage, object or
        // second timer.
        ch.ctx.ctxTimer = ch.ctx.ctxTimer2 = 0.2f;
        InBarrel_Release(&ch);
        EXPECT_EQ(ch.ctx.contextId, CharContextId_TakeHit) << c.what;
        EXPECT_EQ(Usable_Record.releases, c.released ? 1 : 0) << c.what;
        EXPECT_EQ(Usable_Record.released, c.released ? &barrel : nullptr) << c.what;
        EXPECT_EQ(object.state, c.released ? 0x1 : kUsableObjectRolling | 0x1) << c.what;
        EXPECT_EQ(ch.ctx.ctxStage, 0) << c.what;
        EXPECT_EQ(ch.ctx.ctxObject, nullptr) << c.what;
        EXPECT_EQ(ch.ctx.ctxTimer2, 0.0f) << c.what;
        EXPECT_EQ(ch.pendingUsable, nullptr) << c.what;
    }
    // A getting in that ends with a record of no type leaves none behind
    // for the next ride to adopt.
    GetIn();
    ch.ctx.ctxObject = nullptr;
    ch.pendingUsable = &other;
    EXPECT_EQ(UntilStage(1, 10), 5);
    EXPECT_EQ(ch.ctx.contextId, -1);
    EXPECT_EQ(ch.pendingUsable, nullptr);
}

// ---- Cloaking ------------------------------------------------------------------------------

TEST_F(RollHideTest, OnlyAModelWithTheCloakAnimCloaks) {
    EXPECT_EQ(Char_CanCloak(&ch), 0);
    // A half-way blend with both flags set would show a change in either direction; without the
    // anim it has to stay put.
    ch.cloakBlend = 0.5f;
    ch.controlFlags = kControlCloaked | kControlCloakLock;
    Char_UpdateCloak(&ch);
    EXPECT_EQ(ch.cloakBlend, 0.5f);
    // Nor is it put in a Cloaking it could never leave.
    ch.ctx.contextId = -1;
    Char_StartCloakOn(&ch);
    Char_StartCloakOff(&ch);
    EXPECT_EQ(ch.ctx.contextId, -1);
    EXPECT_EQ(ch.controlFlags, kControlCloaked | kControlCloakLock);
    ch.controlFlags = kControlCloaked;

    Give(kAnimCloakOn, 0.8f);
    // Being cloaked, the lock and a running Cloaking each forbid a new cloak on their own.
    struct Case {
        uint32_t controlFlags;
        bool cloaking;
        int32_t can;
    } cases[] = {
        {0, false, 1},
        {kControlCloaked, false, 0},
        {kControlCloakLock, false, 0},
        {0, true, 0},
    };
    for (const Case& c : cases) {
        ch.controlFlags = c.controlFlags;
        ch.ctx.contextId = int16_t(c.cloaking ? CharContextId_Cloaking : -1);
        EXPECT_EQ(Char_CanCloak(&ch), c.can) << c.controlFlags << " " << c.cloaking;
    }
    EXPECT_EQ(Char_CanCloak(nullptr), 0);
}

TEST_F(RollHideTest, CloakingOnAndOffBlendsOverTheAnims) {
    Give(kAnimCloakOn, 0.8f);
    Give(kAnimCloakOff, 0.4f);
    ASSERT_EQ(Char_CanCloak(&ch), 1);
    // Leftovers are planted because starting the cloak has to reset the stage and object it
    // inherits.
    ch.ctx.ctxStage = 2;  // left by the last context
    ch.ctx.ctxObject = &barrel;
    EXPECT_EQ(Char_StartCloakOn(&ch), 0);
    EXPECT_TRUE(In(CharContextId_Cloaking));
    EXPECT_EQ(ch.ctx.ctxStage, 0);
    EXPECT_EQ(ch.ctx.ctxObject, nullptr);
    EXPECT_EQ(ch.ctx.ctxAnim, kAnimCloakOn);
    EXPECT_NEAR(ch.ctx.ctxTimer, 0.8f, 1e-5f);
    EXPECT_NEAR(ch.ctx.ctxTimer2, 0.8f, 1e-5f);
    // 0.75 matches neither anim's length, so a restart would show: cloaking on would set 0.8 and
    // cloaking off 0.4.
    ch.ctx.ctxTimer = 0.75f;  // a second start changes nothing
    Char_StartCloakOn(&ch);
    Char_StartCloakOff(&ch);
    EXPECT_EQ(ch.ctx.ctxTimer, 0.75f);
    ch.ctx.ctxTimer = 0.8f;

    // While the anim does not play the context waits.
    Char_UpdateCloak(&ch);
    EXPECT_EQ(ch.ctx.ctxTimer, 0.8f);
    EXPECT_EQ(ch.cloakBlend, 0.0f);

    Shows(kAnimCloakOn);
    // Twelve frames are 0.75 s of 0.8, a blend of 0.9375. The thirteenth passes the end, where the
    // blend is held at 1 instead of 1.0156.
    for (int32_t i = 0; i < 12; ++i)
        Char_UpdateCloak(&ch);
    EXPECT_NEAR(ch.cloakBlend, 12 * kDt / 0.8f, 1e-5f);
    EXPECT_TRUE(In(CharContextId_Cloaking));
    Char_UpdateCloak(&ch);  // 0.8125 s
    EXPECT_EQ(ch.cloakBlend, 1.0f);
    EXPECT_EQ(ch.ctx.contextId, -1);
    EXPECT_EQ(ch.controlFlags, kControlCloaked | kControlCloakLock);
    EXPECT_EQ(Char_CanCloak(&ch), 0);

    // Cloaked, the blend stays up whatever plays.
    Shows(1);
    Char_UpdateCloak(&ch);
    EXPECT_EQ(ch.cloakBlend, 1.0f);

    Char_StartCloakOff(&ch);
    EXPECT_EQ(ch.ctx.ctxAnim, kAnimCloakOff);
    // Starting to cloak off drops the lock at once, while the cloaked flag stays until the anim
    // has ended.
    EXPECT_EQ(ch.controlFlags, kControlCloaked);
    Shows(kAnimCloakOff);
    // The blend falls at the 0.8 s rate although this anim lasts 0.4 s: six frames leave 0.53125.
    // The context ends in the seventh, with the fade still unfinished at that rate.
    for (int32_t i = 0; i < 6; ++i)
        Char_UpdateCloak(&ch);
    EXPECT_NEAR(ch.cloakBlend, 1.0f - 6 * kDt / 0.8f, 1e-5f);
    EXPECT_TRUE(In(CharContextId_Cloaking));
    Char_UpdateCloak(&ch);
    EXPECT_EQ(ch.ctx.contextId, -1);
    EXPECT_EQ(ch.requestId, 77);
    EXPECT_EQ(ch.controlFlags, 0u);
    // The fade goes on outside the context, so further updates are needed to reach 0. Twenty are
    // more than enough, and the blend must not drop below 0.
    for (int32_t i = 0; i < 20; ++i)
        Char_UpdateCloak(&ch);
    EXPECT_EQ(ch.cloakBlend, 0.0f);
}

// ---- Player helpers ------------------------------------------------------------------------

TEST_F(RollHideTest, PlayerCharactersAndTheirHeldButton) {
    GameObject other = {};
    other.charFlags = kCharFlagInUse;
    ch.charFlags = kCharFlagInUse | kCharFlagPlayerControlled;
    // The slots are global and now point at locals of this test, which is why TearDown has to
    // reset them.
    PlayerCharacters[0] = &ch;
    PlayerCharacters[1] = &other;
    // A filled slot counts only if its character is player controlled, so slot 1 gives null, as do
    // the empty slot 2 and the indices -1 and 32.
    EXPECT_EQ(Players_GetCharacter(0), &ch);
    EXPECT_EQ(Players_GetCharacter(1), nullptr);
    EXPECT_EQ(Players_GetCharacter(2), nullptr);
    EXPECT_EQ(Players_GetCharacter(-1), nullptr);
    EXPECT_EQ(Players_GetCharacter(32), nullptr);

    // The button may be held along with others, since its bit is tested and not the whole value. A
    // character without player control or without an input answers 0.
    struct Case {
        uint32_t charFlags, held;
        bool input;
        int32_t expected;
    } cases[] = {
        {kCharFlagPlayerControlled, kHeldButton, true, 1},
        {kCharFlagPlayerControlled, kHeldButton | 0x1, true, 1},
        {kCharFlagPlayerControlled, 0x80, true, 0},
        {0, kHeldButton, true, 0},
        {kCharFlagPlayerControlled, kHeldButton, false, 0},
    };
    for (const Case& c : cases) {
        ch.charFlags = c.charFlags;
        pad.held = c.held;
        ch.input = c.input ? &pad : nullptr;
        EXPECT_EQ(Char_IsButtonHeld(&ch), c.expected) << c.charFlags << " " << c.held;
    }
    EXPECT_EQ(Char_IsButtonHeld(nullptr), 0);
}

}  // namespace rollhide_test
