// The task, fly-off, light-beam, landing and racing actions on a level of
// characters built in code, with the stand-ins of the hub guide, the tasks,
// the light beams, the landing sites and the race path (game/ai/TaskSeams.h,
// game/hud/PlaceQuerySeams.h).
#include "game/aiactions/TaskActions.h"

#include "game/aiactions/tests/AIActionKit.h"

#include "davade/qocore/qoseams.h"
#include "dovidaz/ai/AIPlugs.h"
#include "game/ai/TaskSeams.h"
#include "game/aiactions/MoveActions.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/gameobject.h"
#include "game/gizmos/gizmomanager.h"
#include "game/hud/PlaceQuerySeams.h"

#include <cmath>

namespace {

class TaskActionsTest : public AIActionKit {
protected:
    void SetUp() override {
        AIActionKit::SetUp();
        PlaceQuerySeamsResetForTests();
        c = Char(0, 0, {0, 0, 0});
        c->self = c;
    }
    void TearDown() override {
        PlaceQuerySeamsResetForTests();
        AIActionKit::TearDown();
    }
    int32_t Fresh(const char* action, std::initializer_list<const char*> words, int32_t updates) {
        AIScriptInst* inst = Instance(c);
        inst->scratchCounters[0] = inst->scratchCounters[1] = 0;
        inst->scratchIndex = inst->scratchWord = 0;
        inst->actionTimer = inst->faceOffset = inst->scratchFloat = 0.0f;
        inst->scratchLocator = nullptr;
        c->ai.goalRange = 0.0f;
        return Run(action, words, c, updates);
    }
    GameObject* c = nullptr;
};

TEST_F(TaskActionsTest, TheRowsRunTheActions) {
    struct Case {
        const char* name;
        AIActionFn fn;
    } cases[] = {
        {"GoToCurrentTaskWaypoint", AIAction_GoToCurrentTaskWaypoint},
        {"ShowNavigationIcon", AIAction_ShowNavigationIcon},
        {"CompleteTask", AIAction_CompleteTask},
        {"FlyOffScreen", AIAction_FlyOffScreen},
        {"UseLightBeam", AIAction_UseLightBeam},
        {"StartLanding", AIAction_StartLanding},
        {"RaceOpponent", AIAction_RaceOpponent},
        {"UseGrapple", AIAction_UseGrapple},
        {"ZipDown", AIAction_ZipDown},
    };
    for (const Case& k : cases)
        EXPECT_EQ(AIScript_FindAction(k.name)->fn, k.fn) << k.name;
}

TEST_F(TaskActionsTest, TheTaskWaypointIsWalkedToAndWaitedAt) {
    // No hub guide waypoint: done at once.
    EXPECT_EQ(Fresh("GoToCurrentTaskWaypoint", {}, 1), 1);
    PlaceQuery.hasWaypoint = true;
    PlaceQuery.waypoint = {4, 0, 0};
    EXPECT_EQ(Fresh("GoToCurrentTaskWaypoint", {"3"}, 3), 0);
    EXPECT_FLOAT_EQ(c->ai.goalRange, 3.0f);  // a bare number is the goal range
    EXPECT_FLOAT_EQ(c->ai.goalPoint.x, 4.0f);
    // Within the range: the wait of 0.01 s, then done.
    c->ai.position = VuVec(QoVec{3.9f, 0, 0});
    EXPECT_EQ(Fresh("GoToCurrentTaskWaypoint", {}, 5), 3);
    // "WALK" and "walk" go to the gait words first (whole, any case).
    AIHost_MoveModeWord = [](const char* w, uint8_t* mode) {
        if (AIActionArgs_Is(w, "WALK")) {
            *mode = 1;
            return true;
        }
        return false;
    };
    c->ai.moveMode = 0;
    Fresh("GoToCurrentTaskWaypoint", {"walk"}, 1);
    EXPECT_EQ(c->ai.moveMode, 1);
    EXPECT_EQ(Instance(c)->scratchWord & 0x80, 0);
}

TEST_F(TaskActionsTest, TheNavigationIconAndTasks) {
    // No hub guide: nothing is stored.
    EXPECT_EQ(Call("ShowNavigationIcon", {"BLINK"}, nullptr), 1);
    EXPECT_EQ(HubGuide_Icon.show, 0);
    HubGuide_Icon.present = true;
    EXPECT_EQ(Call("ShowNavigationIcon", {"FALSE", "BLINK"}, nullptr), 1);
    EXPECT_EQ(HubGuide_Icon.show, 1);
    EXPECT_EQ(HubGuide_Icon.blink, 1);
    EXPECT_EQ(Call("ShowNavigationIcon", {"EXPLAIN", "FALSE"}, nullptr), 1);
    EXPECT_EQ(HubGuide_Icon.show, 0);
    EXPECT_EQ(HubGuide_Icon.mode, 1);
    EXPECT_EQ(HubGuide_Icon.blink, 0);
    // No tasks yet: the name is looked up and nothing happens.
    EXPECT_EQ(Call("CompleteTask", {"task=Fetch"}, nullptr), 1);
    EXPECT_EQ(Seam("Tasks_FindByName"), 1);
}

TEST_F(TaskActionsTest, FlyingOffEndsAfterItsTimeOrNever) {
    EXPECT_EQ(Fresh("FlyOffScreen", {}, 100), 0);  // without a time: for ever
    EXPECT_EQ(c->stateBlock.state, kCharStateFlyOff);
    EXPECT_EQ(c->ai.moveFlags & kAIMoveModeMask, 7u);
    EXPECT_NEAR(Fresh("FlyOffScreen", {"OffScreenTime=0.5"}, 100), 15, 1);
    EXPECT_NE(c->stateBlock.state, kCharStateFlyOff);
}

TEST_F(TaskActionsTest, TheLightBeamSweepsWithoutEnd) {
    GizmoBase beam;
    c->ctx.ctxObject = static_cast<GIZMO*>(&beam);
    beam.classFlag = 1;
    EXPECT_EQ(Fresh("UseLightBeam", {"sweep_left"}, 3), 0);
    EXPECT_EQ(Instance(c)->scratchIndex, uint16_t(65536 - 300));  // wrapped
    // Right: up by 100 a call until above 29999, then back left.
    EXPECT_EQ(Fresh("UseLightBeam", {}, 301), 0);
    EXPECT_EQ(Instance(c)->scratchIndex, 30000);
    EXPECT_EQ(Instance(c)->scratchCounters[0], 0);
    EXPECT_GT(Seam("LightBeam_SetDirection"), 0);
    // Without a beam in hand the beams are refreshed.
    QoSeamsResetForTests();
    c->ctx.ctxObject = nullptr;
    Fresh("UseLightBeam", {}, 1);
    EXPECT_EQ(Seam("LightBeams_MarkRefresh"), 1);
}

TEST_F(TaskActionsTest, LandingAndParachuting) {
    GameObject* other = Char(1, 1, {5, 0, 5});
    EXPECT_EQ(Call("StartLanding", {"character=Thief"}, c), 1);
    EXPECT_EQ(LandingSites_LastCharacter, other);
    EXPECT_EQ(Call("StartLanding", {}, c), 1);
    EXPECT_EQ(LandingSites_LastCharacter, c);
    EXPECT_EQ(Call("StartLanding", {"character=nobody"}, c), 1);
    EXPECT_EQ(Seam("LandingSites_Start"), 2);
}

TEST_F(TaskActionsTest, RacingAnOpponentSlowsTheOneAheadAndZipDownRaisesTheCharacter) {
    struct Case {
        float mine, theirs, factor;
    } cases[] = {{20, 0, 0.9f}, {2, 0, 1.1f}, {7, 0, 1.0f}, {15, 0, 1.0f}, {16, 0, 0.9f}};
    for (const Case& k : cases)
        EXPECT_FLOAT_EQ(RaceOpponent_SpeedFactor(k.mine, k.theirs, 10.0f, 0.1f), k.factor)
            << k.mine;
    EXPECT_EQ(Fresh("RaceOpponent", {}, 5), 0);
    EXPECT_EQ(c->raceFlags & kCharRacing, kCharRacing);
    EXPECT_FLOAT_EQ(c->raceSpeed, 1.0f);  // no opponent
    EXPECT_NEAR(c->ai.goalPoint.z, 10.0f, 1e-3f);
    // A grapple name that finds nothing keeps the line running.
    EXPECT_EQ(Fresh("UseGrapple", {"name=nothing"}, 5), 0);
    // "fall_chance=1" raises the character and never enters "ZipDown".
    c->ctx.contextId = -1;
    EXPECT_EQ(Fresh("ZipDown", {"fall_chance=1", "height=2"}, 1), 1);
    EXPECT_NE(c->ctx.contextId, CharContextId_ZipDown);
    EXPECT_EQ(Fresh("ZipDown", {}, 1), 1);
    EXPECT_EQ(c->ctx.contextId, CharContextId_ZipDown);
}

}  // namespace
