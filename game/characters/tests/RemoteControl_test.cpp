// Remote-control links: the target's resolve order, its cache and the reset
// of a target that disappears; the drive value of each input mode; the
// players' eased analog drive; the end of a link; the operator queries and
// the operator hold.
#include "game/characters/RemoteControl.h"

#include "davade/qo3d/qoscene.h"
#include "davade/qocore/qoseams.h"
#include "davade/qocore/qostr.h"
#include "game/characters/CharStateSeams.h"
#include "game/characters/CharacterSeams.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/characters/tests/namedchars.h"
#include "game/flow/GameCamera.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/TechnoGizmoSeams.h"
#include "game/gizmokinds/doors/DoorSystem.h"
#include "game/gizmos/tests/gizset_support.h"
#include "game/hud/HintSystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

namespace {

// The obstacles' registry index: not the first kind.
constexpr int32_t kObstacleKind = 3;

// A level whose scene has two specials, a character, two gizmos (one of the
// driven kind) and a remote control operated by the player-0 character.
class RemoteControlTest : public ::testing::Test {
protected:
    // Global state is reset first and filled in afterwards, so that no reset can undo the level,
    // the names or the player set up here.
    void SetUp() override {
        QoSeamsResetForTests();
        TechnoGizmoSeamsResetForTests();
        TestNamedChars::Install();
        DoorSystemResetForTests();
        HintSystemResetForTests();
        RemoteControlResetForTests();
        CharacterSeamsResetForTests();
        GameFlowResetForTests();
        GameCameraResetForTests();

        entries[0] = {nullptr, "Lift"};
        // The name is also given to a gizmo below, which lets a test tell whether gizmos are
        // searched before specials.
        entries[1] = {nullptr, "Shared"};
        scene.specials = entries;
        scene.specialCount = 2;
        world.levelScene = &scene;
        WorldInfo_Current = &world;

        robot.pos = {4.0f, 0.0f, 4.0f};
        TestNamedChars::rows[0] = {"Robot", &robot};
        // A kind's place in the list is its registry index, so "GizObstacle" has to stay fourth to
        // match kObstacleKind. The optional lets the set be built after the resets and destroyed
        // at a chosen moment.
        gizmos.emplace(
            std::initializer_list<GizTestKind>{
                {"K0", ""}, {"K1", ""}, {"K2", ""}, {"GizObstacle", ""}, {"K4", ""}, {"K5", ""}},
            &world);
        crane = gizmos->Add(kObstacleKind, "Crane");
        shared = gizmos->Add(5, "Shared");

        op.playerIndex = 0;
        op.charFlags = kCharFlagPlayerControlled;
        op.control = &pad;
        Operate(op, gizmo);
        PlayerCharacters[0] = &op;
        gizmo.type = &type;
        gizmo.runFlags = kTechnoRunActive;
    }
    void TearDown() override {
        // The gizmo set was built on the world, so it goes first, before the systems around it are
        // reset.
        gizmos.reset();
        GameFlowResetForTests();
        CharacterSeamsResetForTests();
        DoorSystemResetForTests();
        TestNamedChars::Install();
    }

    // Makes the link from both sides: the character's block names the gizmo and the gizmo names
    // the character. TechnoLink_GetOperator accepts an operator only when both agree and the
    // character is in the techno state. The block is written after the state block's reset, so the
    // link is the last thing set.
    static void Operate(GameObject& c, TechnoGizmo& g) {
        c.ctx.contextId = kCharStateTechno;
        CharAnimCtrl_Reset(&c.stateBlock, kCharStateTechno);
        TechnoLink_Block(&c)->gizmo = &g;
        g.operatorChar = &c;
    }
    // Changes only the name. A kind cached by an earlier resolve stays, and the next resolve would
    // look for the new name among that kind alone, so tests that switch between kinds clear
    // targetKind too.
    void Target(const char* name) { QoStrNCpy(gizmo.targetName, name, kTechnoTargetNameSize); }

    QoSceneSpecialEntry entries[2] = {};
    QoScene scene = {};
    WorldInfo world = {};
    GameObject robot = {};
    GameObject op = {};
    PadInput pad = {};
    RemoteTechnoType type = {};
    TechnoGizmo gizmo = {};
    std::optional<GizTestSet> gizmos;
    GizmoBase* crane = nullptr;   // of the driven kind
    GizmoBase* shared = nullptr;  // of another kind
};

TEST_F(RemoteControlTest, ResolvesCharacterThenGizmoThenSpecial) {
    struct Case {
        const char* name;
        uint8_t kind;
    };
    TestNamedChars::rows[1] = {"Crane", &op};  // a character and a gizmo share the name
    // "Crane" is both a character and a gizmo, and the character wins; "Shared" is both a gizmo
    // and a special, and the gizmo wins. "robot" and "LIFT" differ in case from the stored names
    // and are still found. An empty name finds nothing.
    const Case cases[] = {
        {"robot", kTechnoTargetCharacter}, {"Crane", kTechnoTargetCharacter},
        {"Shared", kTechnoTargetGizmo},    {"LIFT", kTechnoTargetSpecial},
        {"Nothing", kTechnoTargetNone},    {"", kTechnoTargetNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the kind cached for the name before, so that each name gets the full search.
        gizmo = {};
        Target(c.name);
        void* found = TechnoTarget_Resolve(&world, &gizmo);
        EXPECT_EQ(gizmo.targetKind, c.kind);
        EXPECT_EQ(gizmo.target, found);
        switch (c.kind) {
            case kTechnoTargetCharacter:
                EXPECT_EQ(found, TestNamedChars::Find(nullptr, c.name));
                break;
            case kTechnoTargetGizmo:
                EXPECT_EQ(found, shared);
                break;
            case kTechnoTargetSpecial:
                // For a special the result is the handle inside the gizmo, filled in by the
                // resolve, and not the scene's entry. The pointer is therefore good only as long
                // as the gizmo itself.
                EXPECT_EQ(found, &gizmo.targetSpecial);
                EXPECT_EQ(gizmo.targetSpecial.entry, &entries[0]);
                break;
            default:
                EXPECT_EQ(found, nullptr);
        }
    }
    // Without a level only characters are found.
    gizmo = {};
    // The name belongs to a special, which cannot be searched for without a level.
    Target("Lift");
    EXPECT_EQ(TechnoTarget_Resolve(nullptr, &gizmo), nullptr);
    EXPECT_EQ(TechnoTarget_Resolve(&world, nullptr), nullptr);
}

TEST_F(RemoteControlTest, CachedKindIsLookedUpByItselfAndResetWhenTheTargetGoes) {
    Target("Lift");
    ASSERT_EQ(TechnoTarget_Resolve(&world, &gizmo), &gizmo.targetSpecial);
    ASSERT_EQ(gizmo.targetKind, kTechnoTargetSpecial);
    // A character of that name appears: the cached special still holds.
    TestNamedChars::rows[1] = {"Lift", &op};
    EXPECT_EQ(TechnoTarget_Resolve(&world, &gizmo), &gizmo.targetSpecial);
    // The special disappears: the kind resets and nothing is found this time.
    entries[0].name = "Gone";
    // A character called "Lift" exists by now, yet the failed lookup does not go on to the other
    // kinds in the same call. It only clears the cache, and the caller gets the new target one
    // call later.
    EXPECT_EQ(TechnoTarget_Resolve(&world, &gizmo), nullptr);
    EXPECT_EQ(gizmo.targetKind, kTechnoTargetNone);
    EXPECT_EQ(gizmo.target, nullptr);
    EXPECT_EQ(gizmo.targetSpecial.entry, nullptr);
    // The next search starts from the characters.
    EXPECT_EQ(TechnoTarget_Resolve(&world, &gizmo), &op);
    EXPECT_EQ(gizmo.targetKind, kTechnoTargetCharacter);
    // A kind outside the four is a failed lookup.
    gizmo.targetKind = 9;
    // The name would still match the character, but the unknown kind is treated like a cached
    // target that has gone: null now, a full search next time.
    EXPECT_EQ(TechnoTarget_Resolve(&world, &gizmo), nullptr);
    EXPECT_EQ(gizmo.targetKind, kTechnoTargetNone);
}

TEST_F(RemoteControlTest, UnterminatedTargetNameIsReadWithinItsArray) {
    char longName[kTechnoTargetNameSize] = {};
    // One character short of the array, so this name keeps its terminator. The gizmo's name fills
    // the array completely; the two match only if reading stops after size - 1 characters.
    std::memset(longName, 'a', kTechnoTargetNameSize - 1);
    TestNamedChars::rows[1] = {longName, &op};
    std::memset(gizmo.targetName, 'a', kTechnoTargetNameSize);  // no terminator
    EXPECT_EQ(TechnoTarget_Resolve(&world, &gizmo), &op);
}

TEST_F(RemoteControlTest, DriveValueByInputMode) {
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        uint8_t mode;
        uint32_t held;
        float analog, stickX, stickY;
        uint32_t typeFlags;
        uint8_t linkFlags;
        bool refuses, inverted;
        float drive;
        bool refusedBit, hint;
    };
    const uint32_t carry = kPadInputCarry, action = kPadInputAction;
    const uint8_t noNeg = kTechnoLinkNoNegative, oneShot = kTechnoLinkOneShot;
    const uint32_t buttons = kTechnoTypeButtonDrive;
    // Carry counts +1 and action -1, so both together cancel. A refusal drives -1 only when the
    // input gives 0; mode 0 also needs the one-shot flag for it, mode 2 does not. Inversion comes
    // before the cut of negatives: 0.4 turns into -0.4 and then 0. The button drive flag makes
    // mode 2 read the buttons and ignore the analog value. The hint follows an action press that
    // really drives backward, not the sign alone: an inverted carry gives -1 without one.
    const Case cases[] = {
        {"carry", 0, carry, 0, 0, 0, 0, 0, false, false, 1.0f, false, false},
        {"action", 0, action, 0, 0, 0, 0, 0, false, false, -1.0f, false, true},
        {"both buttons", 0, carry | action, 0, 0, 0, 0, 0, false, false, 0.0f, false, false},
        {"action, negatives off", 0, action, 0, 0, 0, 0, noNeg, false, false, 0.0f, false, false},
        {"refused one-shot", 0, 0, 0, 0, 0, 0, oneShot, true, false, -1.0f, true, false},
        {"refused, not one-shot", 0, 0, 0, 0, 0, 0, 0, true, false, 0.0f, false, false},
        {"refused one-shot, negatives off", 0, 0, 0, 0, 0, 0, noNeg | oneShot, true, false, 0.0f,
         true, false},
        {"fourth button", 1, kPadInputFourth, 0, 0, 0, 0, 0, false, false, 1.0f, false, false},
        {"mode 1 ignores carry", 1, carry, 0, 0, 0, 0, 0, false, false, 0.0f, false, false},
        {"analog", 2, carry, 0.4f, 0, 0, 0, 0, false, false, 0.4f, false, false},
        {"analog inverted", 2, 0, 0.4f, 0, 0, 0, 0, false, true, -0.4f, false, false},
        {"analog inverted, negatives off", 2, 0, 0.4f, 0, 0, 0, noNeg, false, true, 0.0f, false,
         false},
        {"analog 0 refused", 2, 0, 0.0f, 0, 0, 0, 0, true, false, -1.0f, true, false},
        {"analog refused but driven", 2, 0, 0.5f, 0, 0, 0, 0, true, false, 0.5f, false, false},
        {"analog beyond 1", 2, 0, 3.0f, 0, 0, 0, 0, false, false, 1.0f, false, false},
        {"analog not a number", 2, 0, kNaN, 0, 0, 0, 0, false, false, 0.0f, false, false},
        {"button drive carry", 2, carry, 0.4f, 0, 0, buttons, 0, false, false, 1.0f, false, false},
        {"button drive action", 2, action, 0, 0, 0, buttons, 0, false, false, -1.0f, false, true},
        {"button drive inverted", 2, carry, 0, 0, 0, buttons, 0, false, true, -1.0f, false, false},
        {"stick up", 3, 0, 0, 0.25f, -0.5f, 0, 0, false, false, -0.5f, false, false},
        {"stick across", 4, 0, 0, 0.25f, -0.5f, 0, 0, false, false, 0.25f, false, false},
        {"unknown mode", 7, carry, 1.0f, 1, 1, 0, 0, false, false, 0.0f, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The show count is compared with 0 or 1, so it has to start afresh for each case.
        HintSystemResetForTests();
        gizmo.inputMode = c.mode;
        gizmo.linkFlags = c.linkFlags;
        // Cleared so that the refused bit read below can only come from this call. The bit is set
        // even where the cut of negatives leaves the drive at 0.
        gizmo.resultFlags = 0;
        type.flags = c.typeFlags;
        TechnoGizmo_SeamRecord.refusesAnswer = c.refuses;
        op.controlsInverted = c.inverted;
        pad = {};
        pad.held = c.held;
        pad.analog = c.analog;
        pad.stickX = c.stickX;
        pad.stickY = c.stickY;
        // The target name is empty here, and without a target the analog value is not eased:
        // player 0 gets 0.4 at once, more than one easing step could give.
        EXPECT_FLOAT_EQ(TechnoLink_Drive(&gizmo, &op), c.drive);
        EXPECT_FLOAT_EQ(gizmo.drive, c.drive);
        EXPECT_EQ((gizmo.resultFlags & kTechnoResultRefused) != 0, c.refusedBit);
        EXPECT_EQ(Hint_ShowRecord.calls, c.hint ? 1 : 0);
        if (c.hint) {
            EXPECT_EQ(Hint_ShowRecord.hint, 37);
        }
    }
    // No target was found, so nothing was driven.
    EXPECT_EQ(TechnoGizmo_SeamRecord.driveCalls, 0);
}

TEST_F(RemoteControlTest, AiOperatorInDriveModeDrivesForward) {
    pad.held = kPadInputAction;
    // The flag has no effect while the character is player controlled, so the held action button
    // still gives -1.
    TechnoLink_Block(&op)->aiDrive = 1;
    EXPECT_FLOAT_EQ(TechnoLink_Drive(&gizmo, &op), -1.0f);  // a player uses its controller
    // Clearing the flags makes the operator an AI one. Its drive mode now gives +1 and overrules
    // the action button, which stays held.
    op.charFlags = 0;
    EXPECT_FLOAT_EQ(TechnoLink_Drive(&gizmo, &op), 1.0f);
    TechnoLink_Block(&op)->aiDrive = 0;
    // An AI operator outside drive mode falls back to the controller.
    EXPECT_FLOAT_EQ(TechnoLink_Drive(&gizmo, &op), -1.0f);
    EXPECT_FLOAT_EQ(TechnoLink_Drive(&gizmo, nullptr), 0.0f);
    EXPECT_FLOAT_EQ(TechnoLink_Drive(nullptr, &op), 0.0f);
}

TEST_F(RemoteControlTest, AnalogDriveOfAPlayerIsEasedPerSlot) {
    Target("Crane");
    gizmo.inputMode = 2;
    GameFrameTime = 0.1f;
    pad.analog = 1.0f;
    // Starts from 0 and moves toward the input of 1 by 3 x 0.1 = 0.3.
    EXPECT_NEAR(TechnoLink_Drive(&gizmo, &op), 0.3f, 1e-6f);  // 3 x frame time with input
    EXPECT_EQ(TechnoGizmo_SeamRecord.driveTarget, crane);
    // The target receives the eased value, not the raw 1.0 of the pad.
    EXPECT_NEAR(TechnoGizmo_SeamRecord.driveValue, 0.3f, 1e-6f);
    EXPECT_NEAR(gizmo.drive, 0.3f, 1e-6f);
    pad.analog = 0.0f;
    // With the input at 0 the value falls by 2 x 0.1: 0.3 - 0.2 = 0.1. The next step of 0.2 would
    // go below 0 and stops there.
    EXPECT_NEAR(TechnoLink_Drive(&gizmo, &op), 0.1f, 1e-6f);  // 2 x frame time without
    EXPECT_NEAR(TechnoLink_Drive(&gizmo, &op), 0.0f, 1e-6f);  // not past the value

    // Out-of-range frame times: a long frame counts as the longest step,
    // a negative or undefined one as none.
    struct Step {
        float frameTime, eased;
    };
    pad.analog = 1.0f;
    // The steps build on each other, so their order matters. 5 s counts as 0.1 s and lifts the
    // value from 0 to 0.3, the negative and undefined times leave it there, and the infinite one
    // is capped the same way and adds another 0.3.
    for (const Step& s :
         {Step{5.0f, 0.3f}, Step{-1.0f, 0.3f}, Step{std::numeric_limits<float>::quiet_NaN(), 0.3f},
          Step{std::numeric_limits<float>::infinity(), 0.6f}}) {
        GameFrameTime = s.frameTime;
        EXPECT_NEAR(TechnoLink_Drive(&gizmo, &op), s.eased, 1e-6f) << s.frameTime;
    }
    EXPECT_FLOAT_EQ(TechnoLink_Eased[1], 0.0f);

    // Player 1 eases in its own slot; other operators and modes are not eased.
    GameFrameTime = 0.1f;
    op.playerIndex = 1;
    // Slot 1 starts from its own 0, while slot 0 keeps the 0.6 reached above.
    EXPECT_NEAR(TechnoLink_Drive(&gizmo, &op), 0.3f, 1e-6f);
    EXPECT_NEAR(TechnoLink_Eased[0], 0.6f, 1e-6f);
    op.playerIndex = 2;
    // Only indices 0 and 1 have a slot, so player 2 gets the raw value.
    EXPECT_FLOAT_EQ(TechnoLink_Drive(&gizmo, &op), 1.0f);
    op.playerIndex = 0;
    gizmo.inputMode = 0;
    pad.held = kPadInputAction;
    // Slot 0 still holds 0.6, but button modes neither read it nor ease toward their value.
    EXPECT_FLOAT_EQ(TechnoLink_Drive(&gizmo, &op), -1.0f);
    EXPECT_FLOAT_EQ(TechnoGizmo_SeamRecord.driveValue, -1.0f);
}

TEST_F(RemoteControlTest, OnlyGizmosOfTheDrivenKindAreDriven) {
    pad.held = kPadInputCarry;
    gizmos->Add(0, "First");  // the first kind is not the driven one
    // A gizmo of another kind, a character, a special and a gizmo of kind 0. The link computes its
    // drive for each of them but passes it on to none.
    for (const char* name : {"Shared", "Robot", "Lift", "First"}) {
        // Without this the kind cached for "Shared" would make the search for "Robot" look among
        // gizmos only and fail.
        gizmo.targetKind = kTechnoTargetNone;
        Target(name);
        EXPECT_FLOAT_EQ(TechnoLink_Drive(&gizmo, &op), 1.0f) << name;
        // Shows that the target was found, so the absent drive call comes from its kind and not
        // from a failed lookup.
        EXPECT_NE(gizmo.target, nullptr) << name;
    }
    EXPECT_EQ(TechnoGizmo_SeamRecord.driveTarget, nullptr);
    EXPECT_EQ(TechnoGizmo_SeamRecord.driveCalls, 0);
    gizmo.targetKind = kTechnoTargetNone;
    Target("Crane");
    TechnoLink_Drive(&gizmo, &op);
    EXPECT_EQ(TechnoGizmo_SeamRecord.driveCalls, 1);
}

TEST_F(RemoteControlTest, TargetDoneEndsTheLink) {
    struct Case {
        const char* what;
        bool done, finalMode;
        uint8_t linkFlags;
        float blendTime;
        bool ends, blends, goesInactive;
    };
    const uint8_t oneShot = kTechnoLinkOneShot;
    // A finished target ends the link unless it is in its final mode; the one-shot flag ends it
    // even then. The camera blends only when the link ends with a blend time above 0, and the
    // control goes inactive only when a one-shot link ends.
    const Case cases[] = {
        {"running", false, false, oneShot, 1.0f, false, false, false},
        {"done", true, false, 0, 1.0f, true, true, false},
        {"done, no blend time", true, false, 0, 0.0f, true, false, false},
        {"done one-shot", true, false, oneShot, 0.0f, true, false, true},
        {"done in final mode", true, true, 0, 1.0f, false, false, false},
        {"done in final mode, one-shot", true, true, oneShot, 1.0f, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameCameraResetForTests();
        GameCam_Main.mode = CAM_FOLLOW;  // a camera blends only while it has a mode
        TechnoGizmo_SeamRecord.doneAnswer = c.done;
        TechnoGizmo_SeamRecord.finalModeAnswer = c.finalMode;
        // The case before may have ended the link, so both sides of it are made again, and the
        // active flag below is set again for the same reason.
        Operate(op, gizmo);
        gizmo.runFlags = kTechnoRunActive;
        gizmo.linkFlags = c.linkFlags;
        gizmo.blendTime = c.blendTime;
        gizmo.inputMode = 0;
        Target("Crane");
        pad.held = kPadInputAction;
        // The held action button alone would give -1. When the link ends, the drive becomes +1
        // instead, and that value is returned, stored and sent to the target in this last call.
        EXPECT_FLOAT_EQ(TechnoLink_Drive(&gizmo, &op), c.ends ? 1.0f : -1.0f);
        EXPECT_FLOAT_EQ(TechnoGizmo_SeamRecord.driveValue, c.ends ? 1.0f : -1.0f);
        EXPECT_FLOAT_EQ(gizmo.drive, c.ends ? 1.0f : -1.0f);
        EXPECT_EQ(op.ctx.contextId, c.ends ? kCharStateNone : kCharStateTechno);
        EXPECT_EQ(op.stateBlock.state, c.ends ? kCharStateNone : kCharStateTechno);
        EXPECT_EQ(TechnoLink_GetOperator(&gizmo), c.ends ? nullptr : &op);
        EXPECT_EQ(GameCam_Main.capture, c.blends ? 1 : 0);
        if (c.blends) {
            // The blend time in these cases is 1, yet the camera blends for 0.75 s, so the gizmo's
            // number is not taken over as it is.
            EXPECT_FLOAT_EQ(GameCam_Main.blendDuration, 0.75f);
        }
        EXPECT_EQ((gizmo.runFlags & kTechnoRunActive) == 0, c.goesInactive);
    }
}

TEST_F(RemoteControlTest, FindOperatorBySpecialHandleOrTarget) {
    GameObject second = {};
    PadInput secondPad = {};
    TechnoGizmo other = {};
    second.control = &secondPad;
    Operate(second, other);
    // A slot well past the first two, so the search has to cover more than the human players'
    // places.
    PlayerCharacters[5] = &second;
    QoStrNCpy(other.targetName, "Shared", kTechnoTargetNameSize);
    Target("Lift");
    ASSERT_EQ(TechnoTarget_Resolve(&world, &gizmo), &gizmo.targetSpecial);
    // Presetting the kind makes the resolve look among specials only. A full search for "Shared"
    // would stop at the gizmo of that name.
    other.targetKind = kTechnoTargetSpecial;
    ASSERT_NE(TechnoTarget_Resolve(&world, &other), nullptr);

    PadInput* controller = nullptr;
    GameObject* character = nullptr;
    const QoHSpecial copy = other.targetSpecial;  // the same handle
    // The copy lies at another address, so this match is made on the handle's contents. The
    // operator in slot 0 is passed over because its gizmo holds a different handle.
    EXPECT_EQ(TechnoLink_FindOperator(&copy, &controller, &character), 1);
    EXPECT_EQ(controller, &secondPad);
    EXPECT_EQ(character, &second);
    EXPECT_EQ(TechnoLink_FindOperator(&gizmo.targetSpecial, &controller, &character), 1);
    EXPECT_EQ(character, &op);
    EXPECT_EQ(controller, &pad);
    // By the target: the handle it points at, whatever that handle's words.
    QoHSpecial elsewhere = {};
    // An empty handle equals neither gizmo's own, so only the address kept in target can match
    // here. Both output pointers may be null.
    gizmo.target = &elsewhere;
    EXPECT_EQ(TechnoLink_FindOperator(&elsewhere, nullptr, &character), 1);
    EXPECT_EQ(character, &op);
    EXPECT_EQ(TechnoLink_FindOperator(&elsewhere, nullptr, nullptr), 1);

    // Another special, an operator out of the state, a target of another
    // kind: none.
    const QoHSpecial unknown = {&scene, &entries[0], &entries[0]};
    // The handle names the same scene entry as the one in the gizmo, and is still not found: an
    // equal entry alone makes no match. On failure both outputs are set to null, so the values
    // from the calls above do not linger.
    EXPECT_EQ(TechnoLink_FindOperator(&unknown, &controller, &character), 0);
    EXPECT_EQ(controller, nullptr);
    EXPECT_EQ(character, nullptr);
    // The block still names the gizmo and the handle still matches; leaving the techno state is
    // enough to stop being an operator.
    second.ctx.contextId = kCharStateNone;
    EXPECT_EQ(TechnoLink_FindOperator(&copy, nullptr, &character), 0);
    second.ctx.contextId = kCharStateTechno;
    // The handle's contents are unchanged, but they count only while the target kind is special.
    other.targetKind = kTechnoTargetGizmo;
    EXPECT_EQ(TechnoLink_FindOperator(&copy, nullptr, &character), 0);
    EXPECT_EQ(TechnoLink_FindOperator(nullptr, &controller, &character), 0);
}

TEST_F(RemoteControlTest, GetOperatorNeedsTheStateWithThisGizmo) {
    EXPECT_EQ(TechnoLink_GetOperator(&gizmo), &op);
    TechnoGizmo other = {};
    // The gizmo still names the character, but the character's block names another gizmo, so the
    // two sides disagree.
    TechnoLink_Block(&op)->gizmo = &other;
    EXPECT_EQ(TechnoLink_GetOperator(&gizmo), nullptr);
    TechnoLink_Block(&op)->gizmo = &gizmo;
    op.ctx.contextId = kCharStateSuperCarry;
    EXPECT_EQ(TechnoLink_GetOperator(&gizmo), nullptr);
    gizmo.operatorChar = nullptr;
    EXPECT_EQ(TechnoLink_GetOperator(&gizmo), nullptr);
    EXPECT_EQ(TechnoLink_GetOperator(nullptr), nullptr);
}

TEST_F(RemoteControlTest, HoldOperatorStillOrPulledToTheStandPoint) {
    gizmo.standX = 2.0f;
    gizmo.standZ = -1.0f;
    op.pos = {1.5f, 3.0f, 0.0f};
    op.vel = {7.0f, 8.0f, 9.0f};
    // The horizontal speed is five times the distance to the stand point: (2 - 1.5) x 5 = 2.5 and
    // (-1 - 0) x 5 = -5. The vertical speed is left alone, so falling goes on as before.
    TechnoLink_HoldOperator(&op);
    EXPECT_FLOAT_EQ(op.vel.x, 2.5f);
    EXPECT_FLOAT_EQ(op.vel.y, 8.0f);
    EXPECT_FLOAT_EQ(op.vel.z, -5.0f);

    // With this flag there is no pull, though the character is still away from the stand point.
    // All three velocity components become 0, the vertical one included, and so does the stored
    // move velocity.
    type.flags = kTechnoTypeHoldStill;
    op.moveVelocity[0] = op.moveVelocity[1] = 1.0f;
    TechnoLink_HoldOperator(&op);
    EXPECT_FLOAT_EQ(op.vel.x, 0.0f);
    EXPECT_FLOAT_EQ(op.vel.y, 0.0f);
    EXPECT_FLOAT_EQ(op.vel.z, 0.0f);
    EXPECT_FLOAT_EQ(op.moveVelocity[0], 0.0f);
    EXPECT_FLOAT_EQ(op.moveVelocity[1], 0.0f);

    // Out of the state nothing is held.
    op.ctx.contextId = kCharStateNone;
    op.vel = {1.0f, 1.0f, 1.0f};
    // The hold-still flag is still set, so a character that was wrongly held would lose its
    // velocity here.
    TechnoLink_HoldOperator(&op);
    EXPECT_FLOAT_EQ(op.vel.x, 1.0f);
    TechnoLink_HoldOperator(nullptr);
}

TEST_F(RemoteControlTest, TypeFeaturesAndTheLockBit) {
    type.features = 0x0C;
    EXPECT_EQ(TechnoType_HasFlag(&gizmo, 0x04), 0x04u);
    // The answer is the set of matching bits and not a yes or no: 0x0C & 0x0F = 0x0C. Callers
    // should test it against 0, not against 1.
    EXPECT_EQ(TechnoType_HasFlag(&gizmo, 0x0F), 0x0Cu);
    EXPECT_EQ(TechnoType_HasFlag(&gizmo, 0x01), 0u);
    TechnoType_FeaturesEnabled = 0;
    EXPECT_EQ(TechnoType_HasFlag(&gizmo, 0x04), 0u);
    // Switched on again before the null checks, so that their 0 comes from the absent type or
    // gizmo and not from the global switch.
    TechnoType_FeaturesEnabled = 1;
    gizmo.type = nullptr;
    EXPECT_EQ(TechnoType_HasFlag(&gizmo, 0x04), 0u);
    EXPECT_EQ(TechnoType_HasFlag(nullptr, 0x04), 0u);

    EXPECT_FALSE(Char_TechnoLocked(&op));
    op.charFlags |= 1u << 29;
    EXPECT_TRUE(Char_TechnoLocked(&op));
    // Every bit except 29 is set, which shows that no other flag counts as the lock.
    op.charFlags = ~(1u << 29);
    EXPECT_FALSE(Char_TechnoLocked(&op));
    EXPECT_FALSE(Char_TechnoLocked(nullptr));
}

}  // namespace
