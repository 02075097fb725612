// The gizmo-use actions over a small level: two switches of the game's kind
// in a test gizmo set, the level's trigger-set block, and characters with an
// input record of their own.
#include "game/aiactions/GizmoUseActions.h"

#include "game/ai/AITriggerSets.h"
#include "game/aiactions/tests/AIActionKit.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/flow/GameFlags.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmokinds/GizSwitch.h"
#include "game/gizmokinds/GizTechno.h"
#include "game/gizmokinds/climbing/Ledges.h"
#include "game/gizmos/tests/gizset_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// The marker point set up below shares this x but lies at z 2.0 - 0.3 = 1.7, so a walk goal
// checked on z tells the marker from the lever itself.
constexpr QoVec kGizmoUseLeverAt = {4.0f, 0.0f, 2.0f};

class GizmoUseActionsTest : public AIActionKit {
protected:
    void SetUp() override {
        AIActionKit::SetUp();
        // A kind's index is its place in this list: "GizSwitch" is 0 and "Other" is 1.
        // GizKind_Switch and the first argument of each Add must keep to that order.
        gizmos = std::make_unique<GizTestSet>(
            std::initializer_list<GizTestKind>{{"GizSwitch", "swt_"}, {"Other", "oth_"}}, &world);
        GizKind_Switch = 0;
        WorldInfo_Current = &world;
        lever = static_cast<GizSwitch*>(gizmos->Add(0, "Lever", new GizSwitch()));
        lever->position = kGizmoUseLeverAt;
        lever->markerPoint = {kGizmoUseLeverAt.x, 0.0f, kGizmoUseLeverAt.z - 0.3f};
        other = gizmos->Add(1, "Crank");
        // The block is reset before the world points to it, so each test starts with no set joined
        // and no slot given.
        AITriggerSets_Reset(&sets);
        world.aiTriggerSets = &sets;
    }
    void TearDown() override {
        // The global is cleared first because world is a member and ends with the fixture. The
        // gizmo set was built on &world, so it goes while world is still there.
        WorldInfo_Current = nullptr;
        gizmos.reset();
        GizKind_Switch = -1;
        AIActionKit::TearDown();
    }
    // A character with an input record, its buttons cleared as each frame's
    // input read clears them.
    GameObject* Helper(int32_t i, QoVec at) {
        // The index i also picks the input record, so it must stay within 0 to 3.
        GameObject* c = Char(i, 0, at);
        c->input = &inputs[i];
        // The actions under test measure from ai.position, which is why later steps move a
        // character by writing this field alone.
        c->ai.position.Set(at.x, at.y, at.z, 1.0f);
        return c;
    }
    // Call it before a step that checks for a press or for none: a button set by an earlier call
    // would otherwise still be there and count as a new one.
    void NewFrame() {
        for (PadInput& in : inputs)
            in.pressed = in.held = 0;
    }

    WorldInfo world{};
    std::unique_ptr<GizTestSet> gizmos;
    GizSwitch* lever = nullptr;
    GizmoBase* other = nullptr;
    AITriggerSetSys sets{};
    PadInput inputs[4] = {};
};

TEST_F(GizmoUseActionsTest, PullLeverFinishesAtOnceWithoutAPullToWaitFor) {
    GameObject* c = Helper(0, {});
    // This flag lets the character pull. A character lacking it gets the cycle request instead, as
    // a later test shows.
    c->statusFlags |= kGizmoUseCanPullLevers;
    // Each run starts from the in-use state, so finding that state again proves the lever was not
    // touched. The last two cases swap the words and the letter case: neither the order nor the
    // case of the name matters.
    const struct {
        std::initializer_list<const char*> words;
        uint16_t switchFlags;
        int16_t stateAfter;
    } cases[] = {
        {{"lever=Missing"}, 0, kGizSwitchInUseState},
        {{"lever=Lever"}, kGizSwitchPulled, kGizSwitchInUseState},  // already down
        {{"lever=Lever", "instant"}, 0, kGizSwitchMoving},
        {{"instant", "lever=LEVER"}, 0, kGizSwitchMoving},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(*k.words.begin());
        lever->switchFlags = k.switchFlags;
        lever->state = kGizSwitchInUseState;
        c->aiActionKind = 0;
        // Run's result is read as the number of the call that finished, with 0 for not finished
        // within the limit; 1 therefore means at once.
        EXPECT_EQ(Run("PullLever", k.words, c, 3), 1);
        EXPECT_EQ(lever->state, k.stateAfter);
        EXPECT_EQ(c->aiActionKind, 0) << "no pull asked for";
        EXPECT_EQ(inputs[0].pressed, 0u);
    }
}

TEST_F(GizmoUseActionsTest, PullLeverWalksToTheSwitchPullsItAndFinishesOnceTheCharacterPulls) {
    GameObject* c = Helper(0, {0.0f, 0.0f, 0.0f});
    c->statusFlags |= kGizmoUseCanPullLevers;
    // The last argument marks the action's first call. Later calls pass no words and 0, yet still
    // use the lever and radius given here. The marker is about 4.35 away, far outside 0.5.
    EXPECT_EQ(Call("PullLever", {"lever=Lever", "radius=0.5"}, c, 1), 0);
    EXPECT_EQ(c->ai.goalPoint.x, lever->markerPoint.x) << "off to the switch's use point";
    EXPECT_EQ(c->ai.goalPoint.z, lever->markerPoint.z);
    // The low three bits of moveFlags are 1 while the action walks the character to goalPoint, and
    // 0 when no walk was asked for.
    EXPECT_EQ(c->ai.moveFlags & 7u, 1u);
    EXPECT_EQ(c->aiActionKind, 0) << "too far to pull";
    EXPECT_EQ(inputs[0].pressed, 0u);

    // Within the radius (0.4 of 0.5, measured in 3-D).
    c->ai.position.Set(lever->markerPoint.x - 0.4f, 0.0f, lever->markerPoint.z, 1.0f);
    EXPECT_EQ(Call("PullLever", {}, c, 0), 0);
    EXPECT_EQ(c->aiActionKind, kGizSwitchAIPull);
    EXPECT_EQ(c->aiActionParam, 2);
    EXPECT_EQ(inputs[0].pressed, kPadInputCarry);
    // faceTarget is an untyped pointer read as floats x, y, z, so it must be known to be set
    // before the next line reads through it.
    ASSERT_NE(c->ai.faceTarget, nullptr);
    EXPECT_EQ(static_cast<const float*>(c->ai.faceTarget)[0], kGizmoUseLeverAt.x);

    // Someone else's pull under way: no press.
    NewFrame();
    // Nothing in the test clears this flag again, so the finish at the end is reached with the
    // switch still marked in use.
    lever->switchFlags |= kGizSwitchInUse;
    EXPECT_EQ(Call("PullLever", {}, c, 0), 0);
    EXPECT_EQ(inputs[0].pressed, 0u);

    // The character pulls this switch (the switch's step put it in its state).
    ASSERT_GE(CharContextId_GizSwitch, 0);
    // The context id alone does not finish the action: ctxObject must also be this very lever,
    // which the next two calls tell apart.
    c->ctx.contextId = int16_t(CharContextId_GizSwitch);
    c->ctx.ctxObject = other;
    EXPECT_EQ(Call("PullLever", {}, c, 0), 0) << "another gizmo's pull";
    c->ctx.ctxObject = lever;
    EXPECT_EQ(Call("PullLever", {}, c, 0), 1);
}

TEST_F(GizmoUseActionsTest, ACharacterThatMayNotPullAsksToBeCycledEveryHalfSecond) {
    // It stands on the marker point already, so distance cannot be what holds back the pull; the
    // missing flag is.
    GameObject* c = Helper(0, lever->markerPoint);
    const float dt = 0.1f;
    int32_t presses = 0;
    for (int32_t frame = 0; frame < 11; ++frame) {
        NewFrame();
        EXPECT_EQ(Call("PullLever", {"lever=Lever"}, c, frame == 0, dt), 0);
        EXPECT_EQ(c->aiActionKind, 0) << "it never pulls";
        EXPECT_EQ(inputs[0].pressed & kPadInputCarry, 0u);
        // The mask is compared as a whole, so a press counts only when every cycle button is down.
        presses += (inputs[0].pressed & kGizmoUseCycleButtons) == kGizmoUseCycleButtons;
    }
    EXPECT_EQ(presses, 0) << "cycling not allowed";
    CycleAllowedFlag = 1;
    for (int32_t frame = 0; frame < 11; ++frame) {
        NewFrame();
        // Frame 0 is passed as a first call again, so the action starts afresh and its first
        // request comes at once.
        Call("PullLever", {"lever=Lever"}, c, frame == 0, dt);
        presses += (inputs[0].pressed & kGizmoUseCycleButtons) == kGizmoUseCycleButtons;
    }
    EXPECT_EQ(presses, 2) << "at once, then 0.5 s later (1.1 s in all)";
}

TEST_F(GizmoUseActionsTest, UseTriggerSetJoinsOnlyASetOfOneToThirtyTwoAndNeverFinishes) {
    GameObject* c = Helper(3, {});
    MakePlayer(Helper(1, {}), 0);
    // These are the values just outside the range, and a negative one. Numbers in the script count
    // from 1.
    for (const char* word : {"set=0", "set=33", "set=-1"}) {
        SCOPED_TRACE(word);
        EXPECT_EQ(Run("UseTriggerSet", {word}, c, 5), 0);
        // Index 0 is also what "set=1" would store, so this check cannot show a refusal by itself;
        // the flags of all the sets are checked as well.
        EXPECT_EQ(sets.charSet[3], 0);
        for (const AITriggerSet& s : sets.sets)
            EXPECT_EQ(s.flags, 0u);
    }
    EXPECT_EQ(Run("UseTriggerSet", {"set=32"}, c, 5), 0);
    // The stored index is one less than the script's number: 32 becomes 31, the last set.
    EXPECT_EQ(sets.charSet[3], 31);
    EXPECT_EQ(sets.sets[31].flags, kAITriggerSetScripted);
    EXPECT_EQ(sets.charSlot[3], -1) << "a slot is the trigger-set system's to give";
}

TEST_F(GizmoUseActionsTest, HelpWithTriggersWalksToItsSlotAndWorksTheSwitchOrAsksToBeCycled) {
    GameObject* c = Helper(2, {});
    EXPECT_EQ(Run("HelpWithTriggers", {}, c, 3), 0) << "no slot: nothing";
    EXPECT_EQ(c->ai.moveFlags & 7u, 0u);

    // charSet and charSlot are indexed by the character's number, 2 here. Together they lead to
    // one slot: set 4, then slot 1 for the crank or slot 0 for the lever.
    AITriggerSet& set = sets.sets[4];
    set.count = 2;
    set.slots[0] = {GizKind_Switch, lever, lever->markerPoint, nullptr};
    set.slots[1] = {1, other, {-2.0f, 0.0f, 1.0f}, nullptr};
    sets.charSet[2] = 4;
    sets.charSlot[2] = 1;
    EXPECT_EQ(Run("HelpWithTriggers", {}, c, 2), 0);
    EXPECT_EQ(c->ai.goalPoint.x, -2.0f) << "walks to the stand point of a slot of any kind";
    EXPECT_EQ(c->ai.moveFlags & 7u, 1u);

    // At a switch whose pull its model lacks: the cycle request, when allowed.
    sets.charSlot[2] = 0;
    CycleAllowedFlag = 1;
    c->ai.position.Set(lever->markerPoint.x, 0.0f, lever->markerPoint.z, 1.0f);
    NewFrame();
    EXPECT_EQ(Call("HelpWithTriggers", {}, c, 1), 0);
    EXPECT_EQ(c->ai.goalPoint.x, lever->markerPoint.x);
    EXPECT_EQ(inputs[2].pressed, kGizmoUseCycleButtons);
    EXPECT_EQ(c->aiActionKind, 0);
}

TEST_F(GizmoUseActionsTest, TheFreezeGunSpraySweepsTwiceOverFourSecondsAboutTheStartingYaw) {
    GameObject* c = Helper(0, {});
    // A starting yaw other than 0 shows that the sweep is centred on the character's heading and
    // not on zero.
    c->heading = 0x1000;
    // The frame time is a global that other tests share, so it is put back before the checks.
    const float saved = GameFrameTime;
    GameFrameTime = 0.125f;  // 32 frames make 4 s
    int32_t lowest = 0, highest = 0, crossings = 0, last = 0;
    int32_t calls = 0, result = 0;
    // The cap of 40 ends the loop even if the action never finishes; the check for 32 calls then
    // fails.
    while (!result && calls < 40) {
        NewFrame();
        result = Call("UseFreezeGun", {"spray"}, c, calls == 0);
        ++calls;
        if (result)
            break;
        // Yaws are 16-bit with 0x10000 as a full turn. The casts turn the difference into a signed
        // offset: 0x0F00 - 0x1000 wraps to 0xFF00, which reads as -256.
        const int32_t off = int16_t(uint16_t(c->targetHeading - 0x1000));
        lowest = std::min(lowest, off);
        highest = std::max(highest, off);
        // last starts at 0, which counts as not positive, so the first swing to the positive side
        // already adds one. The signs +, -, +, - thus give 4.
        if (off != 0 && (off > 0) != (last > 0))
            ++crossings;
        // A sample exactly on the centre is not remembered, so passing through 0 is not taken for
        // a change of side.
        if (off != 0)
            last = off;
        EXPECT_EQ(c->aiActionKind, kGizmoUseGadgetRequest);
        EXPECT_EQ(inputs[0].pressed & kPadInputCarry, kPadInputCarry);
        EXPECT_EQ(inputs[0].held & kPadInputCarry, kPadInputCarry);
    }
    GameFrameTime = saved;
    EXPECT_EQ(calls, 32) << "finishes when 4 s are up";
    EXPECT_NEAR(highest, kFreezeGunAmplitude, 16);
    EXPECT_NEAR(lowest, -kFreezeGunAmplitude, 16);
    EXPECT_EQ(crossings, 4) << "to one side, the other, back and the other again";
}

TEST_F(GizmoUseActionsTest, TheFreezeGunAimsAtTheOpponentAndWaitsWithoutOne) {
    GameObject* c = Helper(0, {});
    GameObject* foe = Helper(1, {3.0f, 0.0f, 0.0f});
    // The foe's body record is where the aim finds its position, so both the pointer and the
    // record are filled in.
    foe->ai.body = &foe->ai.bodyRecord;
    foe->ai.bodyRecord.position.Set(3.0f, 0.0f, 0.0f, 1.0f);
    const float saved = GameFrameTime;
    GameFrameTime = kDt;
    EXPECT_EQ(Run("UseFreezeGun", {"time=0.5"}, c, 3), 0);
    EXPECT_EQ(c->aiActionKind, 0) << "no opponent: it waits";
    c->ai.opponent = &foe->ai;
    EXPECT_EQ(Call("UseFreezeGun", {}, c, 0), 0);
    // 0x4000 is a quarter of 0x10000; the tolerance of 1 allows for rounding to whole yaw units.
    EXPECT_NEAR(c->targetHeading, 0x4000, 1) << "a quarter turn: the foe lies along +x";
    EXPECT_EQ(c->aiActionKind, kGizmoUseGadgetRequest);
    // A new Run starts the time over. Reaching the cap of 30 would give 0 and fail the lower
    // bound, and the spare call allows for rounding in the summed frame times.
    const int32_t took = Run("UseFreezeGun", {"time=0.5"}, c, 30);
    EXPECT_GE(took, 15) << "finishes after its time";
    EXPECT_LE(took, 16);
    GameFrameTime = saved;
}

}  // namespace

namespace {

class GizmoUseStationTest : public GizmoUseActionsTest {
protected:
    void SetUp() override {
        // Both kinds share index 1 with "Other", so stations and ledges are added to the set as
        // kind 1. The base set-up comes first because it makes that set.
        GizmoUseActionsTest::SetUp();
        // The kinds of the set made by the fixture: 0 switches, 1 the others.
        GizKind_Techno = GizKind_Ledge = 1;
    }
    void TearDown() override {
        GizKind_Techno = GizKind_Ledge = -1;
        GizmoUseActionsTest::TearDown();
    }
};

TEST_F(GizmoUseStationTest, UseTechnoWorksTheStationAtItsHandleUntilItIsUsedUp) {
    auto* station = static_cast<GizmoTechno*>(gizmos->Add(1, "Winch", new GizmoTechno()));
    station->position = {0.0f, 0.0f, 5.0f};
    // The handle differs from the station only in x, so a goal x of 1 shows the walk heads for the
    // handle.
    station->handlePoint = {1.0f, 0.0f, 5.0f};
    GameObject* c = Helper(0, {});
    EXPECT_EQ(Run("UseTechno", {"name=Nowhere"}, c, 3), 1);
    EXPECT_EQ(Run("UseTechno", {}, nullptr, 3), 1) << "no character";

    // Without its handle nobody can work it: the cycle request.
    CycleAllowedFlag = 1;
    EXPECT_EQ(Call("UseTechno", {"name=Winch"}, c, 1), 0);
    EXPECT_EQ(c->ai.goalPoint.x, 1.0f) << "to the handle";
    // The request comes while the character is still about 5.1 from the handle; it does not wait
    // for arrival.
    EXPECT_EQ(inputs[0].pressed, kGizmoUseCycleButtons);
    EXPECT_EQ(c->aiActionKind, 0);

    station->runFlags |= kTechnoStationHandle;
    c->ai.position.Set(1.0f, 0.0f, 5.05f, 1.0f);  // 0.05 away: arrived
    NewFrame();
    EXPECT_EQ(Call("UseTechno", {}, c, 0), 0);
    EXPECT_EQ(c->aiActionKind, kGizmoUseTechnoRequest);
    EXPECT_EQ(c->aiActionParam, 1);
    // The station is worked through the request alone, unlike the lever, whose pull also presses
    // the carry button.
    EXPECT_EQ(inputs[0].pressed, 0u);
    ASSERT_NE(c->ai.faceTarget, nullptr);
    EXPECT_EQ(static_cast<const float*>(c->ai.faceTarget)[2], 5.0f);

    // Used up (its done output on, or marked complete), or hidden: finished.
    int32_t target = 0;
    // The done output counts only with a target linked, targetUse set and the active flag on. Each
    // finishing condition is undone before the next, so each is shown to suffice alone.
    station->link.target = &target;
    station->targetUse = 1;
    station->runFlags |= kTechnoStationActive;
    EXPECT_EQ(Call("UseTechno", {}, c, 0), 1);
    station->runFlags &= uint8_t(~kTechnoStationActive);
    EXPECT_EQ(Call("UseTechno", {}, c, 0), 0);
    station->scriptFlags = kTechnoComplete;  // "SetTechnoComplete"
    EXPECT_EQ(Call("UseTechno", {}, c, 0), 1);
    station->scriptFlags = 0;
    station->flags &= ~kGizmoVisible;
    EXPECT_EQ(Call("UseTechno", {}, c, 0), 1);
}

TEST_F(GizmoUseStationTest, UseLedgeFalseLetsGoOnlyOfALedgeRequest) {
    GameObject* c = Helper(0, {});
    const struct {
        uint8_t kindBefore;
        uint8_t kindAfter;
    } cases[] = {
        {kGizmoUseLedgeRequest, 0}, {kGizmoUseGrappleRequest, kGizmoUseGrappleRequest}, {0, 0}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.kindBefore);
        c->aiActionKind = k.kindBefore;
        // No ledge named Shelf exists in this test, so "FALSE" finishes on its first call without
        // needing one. Only a ledge request is cleared; a grapple request belongs to another
        // action and stays.
        EXPECT_EQ(Run("UseLedge", {"name=Shelf", "FALSE"}, c, 3), 1);
        EXPECT_EQ(c->aiActionKind, k.kindAfter);
    }
    EXPECT_EQ(Run("UseLedge", {"name=Shelf"}, c, 5), 0) << "no ledge: it waits";
}

TEST_F(GizmoUseStationTest, UseLedgeBigJumpsFromItsJumpOffPointForAtLeastHalfASecond) {
    ASSERT_GE(CharContextId_BigJump, 0);
    auto* shelf = static_cast<GizmoLedge*>(gizmos->Add(1, "Shelf", new GizmoLedge()));
    shelf->position = {0.0f, 3.0f, 4.0f};
    shelf->angleY = 0x1000;
    data[0].jumpAirTime = 1.0f;
    data[0].runSpeed = 2.0f;
    // jump_time divides the running time and is not itself a duration: (1 / 2) / 0.25 = 2.0 s,
    // while (1 / 2) / 10 = 0.05 s is raised to 0.5. Zero skips the division and takes jumpAirTime.
    const struct {
        const char* jumpTime;
        float flight;
    } cases[] = {
        {"jump_time=0.25", 2.0f},  // 1 m at 2 m/s over 0.25
        {"jump_time=10", 0.5f},    // 0.05 s: the shortest flight
        {"jump_time=0", 1.0f},     // the type's own air time
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.jumpTime);
        // 1 m tall: it hangs 1 m below the ledge, which stands over no ground
        // (the jump-off point is the ledge's own).
        GameObject* c = Helper(0, {0.0f, 0.0f, 0.0f});
        c->boxMax.y = 1.0f;
        // Each case uses character 0 again, so the context left by the last jump must be cleared
        // or the check before arrival would see it.
        c->ctx.contextId = -1;
        EXPECT_EQ(Call("UseLedge", {"name=Shelf", k.jumpTime}, c, 1), 0);
        EXPECT_NE(c->ctx.contextId, CharContextId_BigJump) << "not at its jump-off point";
        EXPECT_EQ(c->ai.goalPoint.z, 4.0f);
        c->ai.position.Set(0.0f, 0.0f, 3.8f, 1.0f);  // 0.04 squared XZ: near enough
        EXPECT_EQ(Call("UseLedge", {}, c, 0), 0);
        ASSERT_EQ(c->ctx.contextId, CharContextId_BigJump);
        EXPECT_NEAR(c->ctx.ctxDuration, k.flight, 1e-4f);
        // The ledge's angle plus half a turn: 0x1000 + 0x8000 = 0x9000. Both headings are set, so
        // the character does not turn gradually during the jump.
        EXPECT_EQ(c->targetHeading, 0x9000) << "facing the wall of the ledge";
        EXPECT_EQ(c->heading, 0x9000);
        EXPECT_EQ(Call("UseLedge", {}, c, 0), 0) << "in the air";
        EXPECT_EQ(c->ctx.contextId, CharContextId_BigJump);
    }
}

}  // namespace
