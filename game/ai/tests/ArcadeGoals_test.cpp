// The arcade AI's behaviour goals: the readiness gate, the subgoal pass, the
// main goal's arbitration and candidate limit, the desirability rules of the
// nine kinds and the runs of the goals that steer or call actions.
#include "game/ai/ArcadeGoals.h"

#include "davade/qocore/qoseams.h"
#include "davade/qofile/qotimer.h"
#include "dovidaz/Memory/tests/arena_pool.h"
#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/Locators.h"
#include "game/aiactions/AIActionTable.h"
#include "game/aiactions/ArcadeActions.h"
#include "game/characters/CharAnimTable.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharResetSeams.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharTypes.h"
#include "game/characters/GameObjects.h"
#include "game/characters/gameobject.h"
#include "game/characters/tests/charanim_fixture.h"
#include "game/gameplay/ArcadeSeams.h"
#include "game/gizmos/gizmomanager.h"
#include "game/interactions/TakeOverSeams.h"
#include "game/maths/gamemaths.h"
#include "platform/os.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

// The tests hand out fixed indices into this array: team mates from 0 up, enemies from 5 up, the
// vehicle at 9 and the bike at 10. Adding characters to a case means keeping clear of those.
constexpr int32_t kGoalChars = 12;
// Area 0 holds the switch, area 1 is the avoid area, and area 2 is left plain for the goto area
// and for the avoid record without safe places.
constexpr int32_t kGoalAreas = 3;
// Cases place events up to 60 s in the past, so with a start at 100 s the earliest stamp is 40 and
// no time turns negative.
constexpr uint64_t kStartNs = 100'000'000'000ull;  // the timer reads 100 s at the start

int32_t ArcadeGoalsTest_NoAnimId(const char*) { return -1; }

// A goal whose desirability, urgency and activation the test sets; it counts
// its calls and its destructions.
class ProbeGoal : public BehaviourGoal {
public:
    // The interval of 0 lets a probe be weighed again while the clock stands still. Tests that
    // call Process several times in a row without Advance depend on that.
    ProbeGoal(AITeamMember* owner, float value, bool urgentGoal = false)
        : BehaviourGoal(owner, 0.0f), value(value) {
        urgent = urgentGoal ? 1 : 0;
    }
    ~ProbeGoal() override { ++destroyed; }
    // Goes through Ready like the real kinds, so a cool-down or interval still holds a probe back
    // whatever value the test has set.
    float GetDesirability() override { return Ready() ? value : 0.0f; }
    void Activate() override {
        // The base runs first, so a failure set below has the last word on status.
        BehaviourGoal::Activate();
        ++activations;
        if (failActivation)
            status = kGoalFailed;
    }
    // Leaves out the base's run: a probe does not complete by itself and keeps its status until
    // the test or its parent changes it.
    void Process() override { ++processed; }

    float value;
    bool failActivation = false;
    int32_t activations = 0;
    int32_t processed = 0;
    // Counted across all probes, because a destroyed goal can no longer be asked. SetUp puts it
    // back to 0, so each test counts just its own.
    static inline int32_t destroyed = 0;
};

// Holds the small world the goals run in: characters, areas, types, a clock that moves only
// through Advance, and the arena that the teams and goals are allocated from. Tests place
// characters with Char or Join, build the knowledge records with the Add helpers, then either
// drive a goal by hand or let a MainGoal do it. What a test makes itself must be gone by the time
// TearDown asks whether the arena got everything back.
class ArcadeGoalsTest : public CharAnimFixture {
public:
    ArcadeGoalsTest() : CharAnimFixture("arcade goals", ArcadeGoalsTest_NoAnimId) {}

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(CharAnimFixture::SetUp());
        // The pull and jump anims are what the switch goal and the dodge jump need from a model. A
        // character gets them only when a test assigns Model(); otherwise its model stays null.
        AddEntry(kArcadePullAnim, 10);
        AddEntry(kAnimJump, 10);
        fixture->def.BuildAnimTable();
        // The clock is frozen before the timer starts from it. Time then stands still between
        // calls to Advance, which is why stamps can be compared with ArcadeAI_Now by exact
        // equality.
        plat::os::setTestClock(true, kStartNs);
        QoTimerInit();
        ArcadeSeamsResetForTests();
        // Set after the seams are reset, so that the reset cannot undo it.
        Arcade_AIFlags.arcadeAI = 1;
        CharContextIds_SetAll();
        AIActionTableResetForTests();
        TakeOverSeamsResetForTests();
        CharResetSeamsResetForTests();
        QoSeamsResetForTests();
        GameRandom_Reset();
        ProbeGoal::destroyed = 0;
        chars.reset(new GameObject[kGoalChars]());
        GameObjects = chars.get();
        NumGameObjects = kGoalChars;
        // An opponent is held as a pointer to the ai part of a character, and this back pointer
        // leads from there to the whole object. It has to be set again whenever a character is
        // overwritten.
        for (int32_t i = 0; i < kGoalChars; ++i)
            chars[size_t(i)].ai.character = &chars[size_t(i)];
        for (int32_t i = 0; i < kGoalAreas; ++i)
            areas[i].sys = &sys;
        // The position in this array is the area's bit number in triggerAreaMask, which is how
        // PutInArea marks a character as inside.
        sys.areas = areas;
        sys.areaCount = kGoalAreas;
        typeData.flagWords[1] = 0;
        vehicleType.kindFlags = kCharTypeKindVehicle;
        vehicleType.gameData = &vehicleData;
        plainType.gameData = &typeData;
        // The kind flag decides the team on joining: this type lands in team 0 and plainType in
        // team 1. Both share typeData, so a flag set there applies to either team.
        teamZeroType.kindFlags = kArcadeTypeTeamZero;
        teamZeroType.gameData = &typeData;
        ASSERT_NO_FATAL_FAILURE(RestartTeams());
    }
    void TearDown() override {
        // The teams go first. Their goals and records must be back in the arena before AllReturned
        // is asked, and the pool pointer has to stay valid while they are being freed.
        ArcadeAI_Destroy();
        EXPECT_TRUE(arena.AllReturned());
        ArcadeAI_Pool = nullptr;
        ArcadeSeamsResetForTests();
        GameObjects = nullptr;
        NumGameObjects = 0;
        CharContextIdsResetForTests();
        AIActionTableResetForTests();
        plat::os::setTestClock(false);
        CharAnimFixture::TearDown();
    }

    // Character i in play at (x, 0, z), unhurt with 10 hit points.
    GameObject* Char(int32_t i, float x = 0.0f, float z = 0.0f) {
        GameObject* c = &chars[size_t(i)];
        c->charFlags = kCharFlagInUse | kCharFlagActive;
        // Both positions start out equal. Some tests later move pos alone, so a goal that measured
        // from centre would not see that move.
        c->pos = c->centre = {x, 0.0f, z};
        c->health = c->maxHealth = 10;
        c->type = &plainType;
        // -1 means in no context. Tests write the same value later to end a jump or a leap into a
        // vehicle.
        c->ctx.contextId = -1;
        return c;
    }
    // Two fresh arcade AI teams from the test's pool, with their knowledge
    // built; whatever the teams held before is destroyed.
    void RestartTeams() {
        // Also runs from SetUp, when no team exists yet, and again in TearDown after a test that
        // destroyed the teams itself, so it has to cope with having nothing to destroy.
        ArcadeAI_Destroy();
        // The framework pool points at the arena just while the teams are created. It is put back
        // before the first ASSERT, because a failing ASSERT leaves the function at once and would
        // otherwise leave the global changed.
        MemoryManager* framework = g_frameworkPool;
        g_frameworkPool = &arena.pool;
        ArcadeAI_Create();
        g_frameworkPool = framework;
        ASSERT_NE(AITeams_Manager, nullptr);
        AITeams_Manager->BuildKnowledge();
        ASSERT_NE(Knowledge(0), nullptr);
    }
    AIKnowledge* Knowledge(int32_t team) {
        Team* t = ArcadeAI_GetTeam(team);
        // Gives null when there is no such team or it is not an AI team, so RestartTeams can check
        // the result instead of crashing.
        return t && t->AsAITeam() ? t->AsAITeam()->knowledge : nullptr;
    }
    AITeamMember* Member(int32_t i) { return ArcadeAI_FindMember(&chars[size_t(i)]); }
    // Character i (placed with Char) joined to the team.
    AITeamMember* Join(int32_t i, int32_t team, float x = 0.0f, float z = 0.0f) {
        GameObject* c = Char(i, x, z);
        // The type must be set before the character is added, since it picks the team. Char has
        // just reset position, health and flags, so a test that wants other values sets them after
        // Join.
        c->type = team == 0 ? &teamZeroType : &plainType;
        ArcadeAI_AddCharacter(c);
        // A function that returns a value cannot use ASSERT, so a missing member is reported by
        // EXPECT and the team check guards against null.
        AITeamMember* m = Member(i);
        EXPECT_NE(m, nullptr);
        EXPECT_EQ(m ? m->team : nullptr, ArcadeAI_GetTeam(team));
        return m;
    }
    // Adds one area and leaves the others set, so a character can be in several. The 64-bit one
    // keeps the shift valid for area numbers up to 63.
    static void PutInArea(GameObject* c, int32_t area) { c->ai.triggerAreaMask |= 1ull << area; }
    static void Advance(float seconds) {
        // The product is formed in double, because a float keeps only about seven digits: 9.9f
        // gives 9,899,999,618 ns, a little short of 9.9 s.
        plat::os::advanceTestClock(uint64_t(double(seconds) * 1e9));
    }
    // A triggered area with one switch at the point; team 0's switch.
    TriggerSwitch* AddSwitch(int32_t area, float x, float z) {
        std::strcpy(switchGizmos[area].name, "Lever1");
        switchGizmos[area].position = {x, 0.0f, z};
        switchGizmos[area].classFlag = 1;
        // The area is added before its switch, as the switch is looked up through the area's
        // record below. There is one gizmo per area, so a second call for the same area would move
        // the first switch instead of making another.
        ArcadeAI_AddTriggeredArea(&areas[area]);
        ArcadeAI_AddAreaSwitch(&areas[area], &switchGizmos[area]);
        TriggerArea* t = Knowledge(0)->FindTriggerArea(&areas[area]);
        EXPECT_NE(t, nullptr);
        return t ? t->FindSwitch(&switchGizmos[area]) : nullptr;
    }
    // A fatal, enabled avoid area with safe positions at the locators; team
    // 0's record.
    AvoidArea* AddAvoidArea(int32_t area, std::initializer_list<QoVec> safe) {
        ArcadeAI_AddAvoidArea(nullptr, &areas[area], true);
        int32_t n = 0;
        // Safe places fill the locators from index 0, so there is room for six, and a second call
        // overwrites the places of the first. Goto locators use index 5 to stay out of the way.
        for (const QoVec& at : safe) {
            locators[n].position = at;
            ArcadeAI_AddSafePosition(nullptr, &areas[area], &locators[n]);
            ++n;
        }
        AvoidArea* a = Knowledge(0)->FindAvoidArea(&areas[area]);
        EXPECT_NE(a, nullptr);
        return a;
    }
    // The character as an avoid object of team 0.
    void Avoid(GameObject* c) {
        // Nothing here keeps or deletes the record: it belongs to the list and has to go with the
        // knowledge.
        if (auto* a = new AvoidObject(c))
            Knowledge(0)->avoidObjects.InsertAfter(a, nullptr);
    }
    // A defence point of team 0 at the locator.
    DefencePoint* AddDefencePoint(const AILOCATOR* at) {
        ArcadeAI_AddDefendPos(0, at);
        // The new point is expected at the end of the list, so Tail gives the one just added.
        return Knowledge(0)->defencePoints.Tail();
    }
    // The model with the pull and jump anims.
    CharModel* Model() { return &model; }
    template <class Goal>
    std::unique_ptr<Goal> Make(AITeamMember* m) {
        // Gives the exact kind, so a test can read its fields. The goal is in no main goal's list,
        // so the test calls GetDesirability, Activate, Process and Terminate itself, and the goal
        // ends with the test body, before TearDown clears the pool.
        return std::unique_ptr<Goal>(new Goal(m));
    }

    std::unique_ptr<GameObject[]> chars;
    AISys sys;
    AIAREA areas[kGoalAreas] = {};
    TestArenaPool arena{"ArcadeGoals"};
    GizmoBase switchGizmos[kGoalAreas];
    AILOCATOR locators[6] = {};
    CharTypeData typeData = {};
    CharTypeData vehicleData = {};
    CharTypeInfo plainType = {};     // team 1
    CharTypeInfo teamZeroType = {};  // team 0
    CharTypeInfo vehicleType = {};
};

// ---------------------------------------------------------------------------
// The base goal

TEST_F(ArcadeGoalsTest, ReadinessGate) {
    // Times are given as seconds before now. The gate asks two things of a goal that is not
    // active: has the interval since the last evaluation passed, and has the cool-down since its
    // end passed? Both limits count as over when exactly reached, as with 5 of 5 seconds or 3 of
    // 3.
    struct Case {
        const char* what;
        int32_t status;
        float interval, sinceEvaluation, coolDown, sinceEnd;
        float expected;
        bool evaluatedNow;
    };
    const Case cases[] = {
        {"active goals are always ready", kGoalActive, 5, 0, 9, 0, 1, false},
        {"interval not yet over", kGoalInactive, 5, 4.5f, 0, 50, 0, false},
        {"interval just over", kGoalInactive, 5, 5, 0, 50, 1, true},
        {"cool-down not over: evaluated all the same", kGoalInactive, 0, 1, 3, 2, 0, true},
        {"cool-down over", kGoalInactive, 0, 1, 3, 3, 1, true},
        {"a completed goal waits as an inactive one", kGoalCompleted, 2, 1, 0, 50, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // No owner is needed, as the base gate reads only the goal's own status and times.
        BehaviourGoal goal(nullptr, c.interval);
        const float now = ArcadeAI_Now();
        goal.status = c.status;
        goal.lastEvaluation = now - c.sinceEvaluation;
        goal.coolDown = c.coolDown;
        goal.endTime = now - c.sinceEnd;
        EXPECT_EQ(goal.GetDesirability(), c.expected);
        // The evaluation time moves once the interval is over, even if the cool-down then refuses.
        // With interval 0, cool-down 3 and an end 2 s ago the result is 0, yet lastEvaluation
        // becomes now.
        EXPECT_EQ(goal.lastEvaluation, c.evaluatedNow ? now : now - c.sinceEvaluation);
    }
}

// One pass first ends and removes completed or failed subgoals, then runs the last one left,
// activating it if it is inactive. Ending puts the status back to inactive and notes the end time,
// so the same goal object can be chosen again later.
TEST_F(ArcadeGoalsTest, SubgoalPassDropsEndedGoalsAndRunsTheLast) {
    AITeamMember* m = Join(0, 0);
    BehaviourGoal parent(m, 0.0f);
    ProbeGoal done(m, 0), failed(m, 0), next(m, 0);
    done.status = kGoalCompleted;
    failed.status = kGoalFailed;
    for (BehaviourGoal* g :
         {static_cast<BehaviourGoal*>(&done), static_cast<BehaviourGoal*>(&failed),
          static_cast<BehaviourGoal*>(&next)})
        parent.AddSubgoal(g);
    // Moves the clock away from the time the goals were built, so the end and activation stamps
    // checked below can come only from this pass.
    Advance(1.0f);
    parent.Process();
    EXPECT_EQ(parent.subgoals.Count(), 1);
    EXPECT_EQ(parent.subgoals.Head(), &next);
    EXPECT_EQ(done.status, kGoalInactive);
    EXPECT_EQ(failed.status, kGoalInactive);
    EXPECT_EQ(done.endTime, ArcadeAI_Now());
    EXPECT_EQ(next.activations, 1);
    EXPECT_EQ(next.processed, 1);
    EXPECT_EQ(next.activationTime, ArcadeAI_Now());

    // A last subgoal whose activation fails is not processed; the next pass drops it.
    ProbeGoal refuses(m, 0);
    refuses.failActivation = true;
    parent.AddSubgoal(&refuses);
    // This pass runs nothing: the refusing goal is last and fails on activation, and the one
    // before it gets no turn. The following pass removes it and runs `next` again, which takes its
    // count from 1 to 2.
    parent.ProcessSubgoals();
    EXPECT_EQ(refuses.processed, 0);
    parent.ProcessSubgoals();
    EXPECT_FALSE(parent.subgoals.Contains(&refuses));
    EXPECT_EQ(next.processed, 2);

    // The probes live on the stack and were declared after `parent`, so they are destroyed before
    // it. Emptying the list keeps `parent` from holding pointers to them when its own destructor
    // runs.
    parent.RemoveAllSubgoals();
    EXPECT_EQ(parent.subgoals.Count(), 0);
    EXPECT_EQ(next.status, kGoalInactive);
}

// ---------------------------------------------------------------------------
// The main goal

TEST_F(ArcadeGoalsTest, MainGoalChoosesAmongTheCandidates) {
    // Candidates are weighed in the order they were added. A later one must be strictly better to
    // win, so 0.5 against 0.5 keeps the first. An urgent one with a value above 0 is taken
    // whatever the others offer: with 0.9, urgent 0.1 and 1.0 the choice is the middle one.
    // Urgency without desirability counts for nothing.
    struct Case {
        const char* what;
        std::vector<float> values;
        std::vector<bool> urgent;
        int32_t chosen;  // -1 none
    };
    const Case cases[] = {
        {"the first of equals", {0.5f, 0.5f}, {false, false}, 0},
        {"the highest", {0.2f, 0.7f, 0.4f}, {false, false, false}, 1},
        {"an urgent one at once", {0.9f, 0.1f, 1.0f}, {false, true, false}, 1},
        {"urgent but not desirable", {0.0f, 0.3f}, {true, false}, 1},
        {"nothing desirable", {0.0f, 0.0f}, {false, false}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Joined anew for each case, because RestartTeams at the end of the loop destroys the
        // member.
        AITeamMember* m = Join(0, 0);
        auto main = std::make_unique<MainGoal>(m);
        std::vector<ProbeGoal*> probes;
        for (size_t i = 0; i < c.values.size(); ++i) {
            probes.push_back(new ProbeGoal(m, c.values[i], c.urgent[i]));
            // The main goal owns its candidates from here on; the pointers in `probes` are good
            // only until main.reset().
            main->AddCandidate(probes.back());
        }
        main->Process();
        BehaviourGoal* running = main->subgoals.Tail();
        EXPECT_EQ(running, c.chosen < 0 ? nullptr : probes[size_t(c.chosen)]);
        EXPECT_EQ(main->subgoals.Count(), c.chosen < 0 ? 0 : 1);
        if (running && c.chosen >= 0) {
            EXPECT_EQ(probes[size_t(c.chosen)]->processed, 1);
            // The member carries a copy of the running goal's urgency.
            EXPECT_EQ(m->urgent, running->urgent);
        }
        // The goals point to the member, so they must be destroyed while it and its team still
        // exist.
        main.reset();
        ASSERT_NO_FATAL_FAILURE(RestartTeams());
    }
}

// The running goal defends its place: a rival has to exceed its present value, and equal is not
// enough. With 0.6 against 0.6 nothing changes, while 0.7 against 0.6 ends the running goal and
// puts the rival in its place, so the list still holds a single goal.
TEST_F(ArcadeGoalsTest, RunningGoalIsReplacedOnlyByAMoreDesirableOneUnlessUrgent) {
    AITeamMember* m = Join(0, 0);
    MainGoal main(m);
    auto* first = new ProbeGoal(m, 0.6f);
    auto* second = new ProbeGoal(m, 0.6f);
    main.AddCandidate(first);
    main.AddCandidate(second);
    main.Process();
    ASSERT_EQ(main.subgoals.Tail(), first);
    second->value = 0.6f;  // equal: the running one stays
    main.Process();
    EXPECT_EQ(main.subgoals.Tail(), first);
    second->value = 0.7f;
    main.Process();
    EXPECT_EQ(main.subgoals.Tail(), second);
    EXPECT_EQ(first->status, kGoalInactive);
    EXPECT_EQ(main.subgoals.Count(), 1);

    // An urgent running goal stays even when another is far more desirable.
    second->urgent = 1;
    second->value = 0.1f;
    first->value = 1.0f;
    main.Process();
    EXPECT_EQ(main.subgoals.Tail(), second);
    EXPECT_EQ(m->urgent, 1);
}

// AddCandidate takes ownership even when the list is full, so a goal that does not fit is
// destroyed at once rather than left to the caller. A null candidate is ignored.
TEST_F(ArcadeGoalsTest, MainGoalKeepsTenCandidatesAndDestroysThemWithItself) {
    AITeamMember* m = Join(0, 0);
    auto* main = new MainGoal(m);
    ASSERT_NE(main, nullptr);
    for (int32_t i = 0; i < 11; ++i)
        main->AddCandidate(new ProbeGoal(m, 0.1f * float(i)));
    EXPECT_EQ(main->candidateCount, kMainGoalCandidates);
    EXPECT_EQ(ProbeGoal::destroyed, 1);  // the eleventh is not kept
    main->AddCandidate(nullptr);
    EXPECT_EQ(main->candidateCount, kMainGoalCandidates);
    // Starts one goal, so that it stands in the candidate list and the subgoal list at the same
    // time when the main goal is deleted. It must still be destroyed once: 1 refused plus 10 kept
    // gives 11, not 12.
    main->Process();
    ASSERT_NE(main->subgoals.Tail(), nullptr);
    delete main;
    EXPECT_EQ(ProbeGoal::destroyed, 11);
}

TEST_F(ArcadeGoalsTest, MainGoalOfACharacterOutOfPlayDropsItsSubgoals) {
    AITeamMember* m = Join(0, 0);
    MainGoal main(m);
    auto* probe = new ProbeGoal(m, 0.5f);
    main.AddCandidate(probe);
    main.Process();
    ASSERT_EQ(main.subgoals.Count(), 1);
    // Taking the character out of play is noticed before the subgoals run, so the probe is ended
    // and its run count stays at 1.
    m->character->charFlags &= ~kCharFlagActive;
    main.Process();
    EXPECT_EQ(main.subgoals.Count(), 0);
    EXPECT_EQ(probe->status, kGoalInactive);
    EXPECT_EQ(probe->processed, 1);
}

// Destroying the teams ends every member's goals while the team's knowledge
// and team goal, which the goals may still touch, exist.
TEST_F(ArcadeGoalsTest, TeamsEndTheMembersGoalsBeforeTheKnowledgeAndTheTeamGoal) {
    // Static, because member functions of a local class cannot use the automatic variables of the
    // function around it. They are cleared on the next line since statics keep their values if the
    // test runs again in the same process.
    static bool knowledgeGone, teamGoalGone;
    knowledgeGone = teamGoalGone = false;
    struct OrderKnowledge : AIKnowledge {
        ~OrderKnowledge() override { knowledgeGone = true; }
    };
    struct OrderTeamGoal : TeamGoal {
        using TeamGoal::TeamGoal;
        ~OrderTeamGoal() override { teamGoalGone = true; }
    };
    struct OrderGoal : BehaviourGoal {
        explicit OrderGoal(AITeamMember* m) : BehaviourGoal(m, 0.0f) {}
        // Notes what is still alive at the moment the goal ends. The flags are set by the
        // destructors of the knowledge and the team goal, so a false flag means the object still
        // exists.
        void Terminate() override {
            ++terminated;
            knowledgeHeld = !knowledgeGone;
            teamGoalHeld = !teamGoalGone;
            BehaviourGoal::Terminate();
        }
        int32_t terminated = 0;
        bool knowledgeHeld = false, teamGoalHeld = false;
    };
    // The goal reports into a record outside the pool it goes back to.
    static OrderGoal seen(nullptr);
    seen.terminated = 0;
    struct ReportingGoal : OrderGoal {
        using OrderGoal::OrderGoal;
        // Copies the findings out at the last moment, when Terminate must already have run. If the
        // goal were destroyed without being ended, the count in `seen` would stay 0.
        ~ReportingGoal() override {
            seen.terminated = terminated;
            seen.knowledgeHeld = knowledgeHeld;
            seen.teamGoalHeld = teamGoalHeld;
        }
    };

    AITeamMember* me = Join(0, 0);
    auto* team = static_cast<AITeam*>(me->team);
    // The knowledge built by RestartTeams is deleted first, as overwriting the pointer would leave
    // its memory out of the arena and fail the check in TearDown.
    delete team->knowledge;
    team->knowledge = new OrderKnowledge();
    team->SetTeamGoal(new OrderTeamGoal(team));
    ASSERT_NE(team->knowledge, nullptr);
    ASSERT_NE(team->teamGoal, nullptr);
    me->mainGoal->AddCandidate(new ReportingGoal(me));
    ASSERT_EQ(me->mainGoal->candidateCount, 1);

    ArcadeAI_Destroy();
    EXPECT_TRUE(knowledgeGone);
    EXPECT_TRUE(teamGoalGone);
    // The goal was a candidate and was not activated, yet it has to be ended, and just once,
    // although both the teams and its destructor take part in the shutdown.
    EXPECT_EQ(seen.terminated, 1);
    EXPECT_TRUE(seen.knowledgeHeld);
    EXPECT_TRUE(seen.teamGoalHeld);
}

// A knowledge built again frees the records of the old one: a candidate that
// picked a switch when it was weighed, but was not chosen, lets go of it.
TEST_F(ArcadeGoalsTest, ARebuiltKnowledgeEndsTheCandidatesThatPickedItsRecords) {
    AITeamMember* me = Join(0, 0);
    me->character->model = Model();
    AddSwitch(0, 1.0f, 0.0f);
    PutInArea(me->character, 0);
    PutInArea(Join(5, 1)->character, 0);
    // The goal is added by name and becomes candidate 0, the probe candidate 1. The count of 2
    // below also shows that a joined member starts without candidates.
    ArcadeAI_AddGoal(me->character, "AreaTrigger");
    me->mainGoal->AddCandidate(new ProbeGoal(me, 0.9f));
    ASSERT_EQ(me->mainGoal->candidateCount, 2);
    auto* trigger = static_cast<AreaTriggerGoal*>(me->mainGoal->candidates[0]);
    // Weighing is enough to make the trigger goal pick a switch, so the losing candidate also
    // holds a pointer into the knowledge. Ending just the running goal on a rebuild would leave
    // that pointer dangling.
    me->mainGoal->Process();
    ASSERT_EQ(me->mainGoal->subgoals.Tail(), me->mainGoal->candidates[1]);  // 0.9 over 0.5
    ASSERT_NE(trigger->chosenSwitch, nullptr);
    AITeams_Manager->BuildKnowledge();
    EXPECT_EQ(trigger->chosenSwitch, nullptr);
    EXPECT_EQ(trigger->status, kGoalInactive);
    EXPECT_EQ(me->mainGoal->subgoals.Count(), 0);
}

TEST_F(ArcadeGoalsTest, WithoutPoolNoGoalIsMade) {
    AITeamMember* m = Join(0, 0);
    ArcadeAI_Pool = nullptr;
    // Without a pool the goal's operator new gives null, and the constructor is then skipped. Code
    // that creates goals therefore has to check the pointer, and AddCandidate must accept a null.
    BehaviourGoal* goal = new WanderGoal(m);
    EXPECT_EQ(goal, nullptr);
    MainGoal* main = new MainGoal(m);
    EXPECT_EQ(main, nullptr);
    MainGoal onStack(m);
    onStack.AddCandidate(goal);
    onStack.Process();
    EXPECT_EQ(onStack.candidateCount, 0);
    EXPECT_EQ(onStack.subgoals.Count(), 0);
    ArcadeAI_Pool = &arena.pool;  // the teams go back to it
}

// ---------------------------------------------------------------------------
// Desirability of the kinds

TEST_F(ArcadeGoalsTest, DesirabilityOfTheKinds) {
    using Setup = std::function<BehaviourGoal*(ArcadeGoalsTest&, AITeamMember*)>;
    // A case is a function and not a ready goal, because its scene may be built only after the
    // loop has cleared the characters and restarted the teams. The outer lambdas capture their
    // numbers by copy, since their parameters are gone when the inner function runs.
    struct Case {
        const char* what;
        Setup setup;  // gets member 0 of team 0, returns the goal (from the pool)
        float expected;
    };
    // The switch test: me plus `mine` - 1 team mates and `enemies` enemies in area 0.
    auto trigger = [](int32_t enemies, int32_t mine, float switchX, bool anim = true) {
        // The results fit enemies / (members squared + 1), with the asking member included: 1 / (1
        // + 1) = 0.5 for one against one and 1 / (4 + 1) = 0.2 with a second team mate. 3 / 2 is
        // cut to 1.
        return [=](ArcadeGoalsTest& t, AITeamMember* me) -> BehaviourGoal* {
            me->character->model = anim ? t.Model() : nullptr;
            t.AddSwitch(0, switchX, 0.0f);
            PutInArea(me->character, 0);
            for (int32_t i = 1; i < mine; ++i)
                PutInArea(t.Join(i, 0)->character, 0);
            for (int32_t i = 0; i < enemies; ++i)
                PutInArea(t.Join(5 + i, 1)->character, 0);
            return new AreaTriggerGoal(me);
        };
    };
    auto melee = [](float distance, uint8_t health) {
        // The results fit the health fraction divided by squared distance plus 0.1. At 2 units and
        // 5 of 10 health that is 0.5 / 4.1, and the 0.1 keeps a distance of 0 from dividing by
        // zero: 1 / 0.1 = 10 is then cut to 0.9.
        return [=](ArcadeGoalsTest& t, AITeamMember* me) -> BehaviourGoal* {
            me->character->health = health;
            AITeamMember* them = t.Join(5, 1, distance, 0.0f);
            me->character->ai.opponent = &them->character->ai;
            return new MeleeAttackGoal(me);
        };
    };
    auto wander = [](uint8_t health, uint8_t maximum) {
        // The value is the missing share of health, at least 0.1: 3 of 10 gives 0.7 and full
        // health gives 0.1. A maximum of 0 also has to give 0.1 and not the NaN of 0 / 0.
        return [=](ArcadeGoalsTest&, AITeamMember* me) -> BehaviourGoal* {
            me->character->health = health;
            me->character->maxHealth = maximum;
            return new WanderGoal(me);
        };
    };
    auto moveTo = [](float distance, uint8_t critical) {
        // The value is 100 over the squared distance, at most 1, so 5 units give 100 / 25 = 4, cut
        // to 1. Critical raises it to 1 from any distance tested, but not once the place is
        // reached.
        return [=](ArcadeGoalsTest& t, AITeamMember* me) -> BehaviourGoal* {
            t.locators[5].position = {distance, 0.0f, 0.0f};
            me->gotoLocator = &t.locators[5];
            me->critical = critical;
            return new MoveToAreaGoal(me);
        };
    };
    // A vehicle at squared distance d2 from me.
    auto takeOver = [](float d2, float sinceChange) {
        // The limit lies on the squared distance, hence the root when placing the car: 4 is near
        // enough and 6 is not. At 5 of 10 health the value is 1 - 0.5 * 0.5 = 0.75; the interval
        // test shows the two ends, 0.5 unhurt and 1 at no health.
        return [=](ArcadeGoalsTest& t, AITeamMember* me) -> BehaviourGoal* {
            GameObject* car = t.Char(9, std::sqrt(d2), 0.0f);
            car->type = &t.vehicleType;
            me->character->health = 5;
            me->lastTakeOverChange = ArcadeAI_Now() - sinceChange;
            return new TakeOverObjectGoal(me);
        };
    };
    auto exitRide = [](float sinceChange, bool gotoAndExitMark) {
        // A ride is left once the last change is more than ten seconds old: 10.5 s gives 1 and 5 s
        // gives 0. With a goto locator and the travel exit flag on the vehicle, 5 s is enough.
        return [=](ArcadeGoalsTest& t, AITeamMember* me) -> BehaviourGoal* {
            GameObject* car = t.Char(9);
            car->type = &t.vehicleType;
            me->character->rider = car;
            me->acting = car;
            me->lastTakeOverChange = ArcadeAI_Now() - sinceChange;
            if (gotoAndExitMark) {
                me->gotoLocator = &t.locators[5];
                t.vehicleData.flagWords[4] = kCharTypeTravelExit;
            }
            return new ExitTakeOverObjectGoal(me);
        };
    };
    // An avoid object at x moving along vx.
    auto avoidObject = [](float x, float vx) {
        return [=](ArcadeGoalsTest& t, AITeamMember* me) -> BehaviourGoal* {
            GameObject* car = t.Char(9, x, 0.0f);
            // The member stands at the origin, so from x = -1.5 a positive speed brings the car
            // closer and a negative one takes it away.
            car->vel = {vx, 0.0f, 0.0f};
            t.Avoid(car);
            return new AvoidObjectGoal(me);
        };
    };
    auto avoidArea = [](uint8_t fatal, uint8_t enabled, bool inside) {
        return [=](ArcadeGoalsTest& t, AITeamMember* me) -> BehaviourGoal* {
            // The helper makes the area fatal and enabled, so both fields are written afterwards.
            // The goal needs both of them and the member inside.
            AvoidArea* a = t.AddAvoidArea(1, {{5, 0, 0}});
            a->fatal = fatal;
            a->enabled = enabled;
            if (inside)
                PutInArea(me->character, 1);
            return new AvoidAreaGoal(me);
        };
    };
    const Case cases[] = {
        {"3 enemies, 1 member: 3 / 2 reported as 1", trigger(3, 1, 1.0f), 1.0f},
        {"1 enemy, 1 member", trigger(1, 1, 1.0f), 0.5f},
        {"1 enemy, 2 members", trigger(1, 2, 1.0f), 0.2f},
        {"no enemy in the area", trigger(0, 1, 1.0f), 0.0f},
        {"switch beyond reach", trigger(3, 1, 4.0f), 0.0f},
        {"without the pull anim", trigger(3, 1, 1.0f, false), 0.0f},
        {"trigger with a goto locator",
         [&](ArcadeGoalsTest& t, AITeamMember* me) {
             // The scene alone gives 1, as in the first case, so the 0 can come only from the goto
             // locator. Other cases reuse a scene with one change in the same way.
             me->gotoLocator = &t.locators[5];
             return trigger(3, 1, 1.0f)(t, me);
         },
         0.0f},
        {"melee at full health, 2 units: 1 / 4.1", melee(2.0f, 10), 1.0f / 4.1f},
        {"melee at half health, 2 units", melee(2.0f, 5), 0.5f / 4.1f},
        {"melee touching: at most 0.9", melee(0.0f, 10), 0.9f},
        {"melee against the team's target",
         [](ArcadeGoalsTest& t, AITeamMember* me) -> BehaviourGoal* {
             // No opponent is set here. At 30 units distance would leave about 1 / 900, so the 1
             // comes from being the team's target.
             t.Knowledge(0)->meleeTarget = t.Join(5, 1, 30.0f);
             return new MeleeAttackGoal(me);
         },
         1.0f},
        {"melee opponent out of the goto area",
         [&](ArcadeGoalsTest& t, AITeamMember* me) {
             me->gotoArea = &t.areas[2];
             return melee(2.0f, 10)(t, me);
         },
         0.0f},
        {"melee opponent of no team",
         [](ArcadeGoalsTest& t, AITeamMember* me) -> BehaviourGoal* {
             // Placed with Char and not Join, so this opponent is in play but belongs to neither
             // team.
             me->character->ai.opponent = &t.Char(6, 2.0f)->ai;
             return new MeleeAttackGoal(me);
         },
         0.0f},
        {"wandering at full health", wander(10, 10), 0.1f},
        {"wandering at 3 of 10", wander(3, 10), 0.7f},
        {"wandering without a maximum", wander(0, 0), 0.1f},
        {"wandering with a goto locator",
         [&](ArcadeGoalsTest& t, AITeamMember* me) {
             me->gotoLocator = &t.locators[5];
             return wander(3, 10)(t, me);
         },
         0.0f},
        {"goto 20 away: 100 / 400", moveTo(20.0f, 0), 0.25f},
        {"goto 5 away: at most 1", moveTo(5.0f, 0), 1.0f},
        {"critical goto", moveTo(20.0f, 1), 1.0f},
        {"goto reached", moveTo(0.5f, 1), 0.0f},
        {"defend a flag carrier",
         [](ArcadeGoalsTest& t, AITeamMember* me) -> BehaviourGoal* {
             me->flagTarget = t.Char(3);
             return new DefendGoal(me);
         },
         1.0f},
        {"defend own defence point",
         [](ArcadeGoalsTest& t, AITeamMember* me) -> BehaviourGoal* {
             DefencePoint* p = t.AddDefencePoint(&t.locators[0]);
             p->defender = me;
             me->defencePoint = p;
             return new DefendGoal(me);
         },
         1.0f},
        {"defence point of another",
         [](ArcadeGoalsTest& t, AITeamMember* me) -> BehaviourGoal* {
             DefencePoint* p = t.AddDefencePoint(&t.locators[0]);
             p->defender = t.Join(1, 0);
             me->defencePoint = p;
             return new DefendGoal(me);
         },
         0.0f},
        {"take over a vehicle near by, at half health", takeOver(4.0f, 60.0f), 0.75f},
        {"vehicle too far to take over", takeOver(6.0f, 60.0f), 0.0f},
        {"take-over changed 10 s ago", takeOver(4.0f, 10.0f), 0.0f},
        {"vehicle someone gets into",
         [&](ArcadeGoalsTest& t, AITeamMember* me) {
             // The scene would give 0.75. The other character stands 50 units off, so what rules
             // the vehicle out is that character's context and target, not its nearness.
             BehaviourGoal* goal = takeOver(4.0f, 60.0f)(t, me);
             GameObject* other = t.Char(4, 50.0f);
             other->ctx.contextId = int16_t(CharContextId_GetIn);
             other->ctx.ctxTarget = &t.chars[9];
             return goal;
         },
         0.0f},
        {"no second take-over while riding",
         [&](ArcadeGoalsTest& t, AITeamMember* me) {
             BehaviourGoal* goal = takeOver(4.0f, 60.0f)(t, me);
             GameObject* bike = t.Char(10);
             // The pair is linked in both directions: the character's rider is the bike and the
             // bike's rider is the character.
             me->character->rider = bike;
             bike->rider = me->character;
             bike->takeOverFlags = 0x1;  // the controlled one
             me->acting = bike;
             return goal;
         },
         0.0f},
        {"leave a ride after 10 s", exitRide(10.5f, false), 1.0f},
        {"keep a fresh ride", exitRide(5.0f, false), 0.0f},
        {"leave a ride marked for travel exits", exitRide(5.0f, true), 1.0f},
        {"nothing to leave",
         [](ArcadeGoalsTest&, AITeamMember* me) -> BehaviourGoal* {
             return new ExitTakeOverObjectGoal(me);
         },
         0.0f},
        {"avoid an object coming at me", avoidObject(-1.5f, 3.0f), 1.0f},
        {"an object going away", avoidObject(-1.5f, -3.0f), 0.0f},
        {"an object too far", avoidObject(-3.0f, 3.0f), 0.0f},
        {"inside a fatal avoid area", avoidArea(1, 1, true), 1.0f},
        {"inside a harmless avoid area", avoidArea(0, 1, true), 0.0f},
        {"inside a disabled avoid area", avoidArea(1, 0, true), 0.0f},
        {"outside a fatal avoid area", avoidArea(1, 1, false), 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int32_t i = 0; i < kGoalChars; ++i) {
            // Overwriting the object also clears the back pointer from its ai part, so it is set
            // again straight away.
            chars[size_t(i)] = GameObject{};
            chars[size_t(i)].ai.character = &chars[size_t(i)];
        }
        ASSERT_NO_FATAL_FAILURE(RestartTeams());
        // The travel exit case sets this word in type data that all cases share; left alone it
        // would carry over into the next ones.
        vehicleData.flagWords[4] = 0;

        // Declared inside the loop, so the goal goes back to the arena before the next case
        // destroys the member it points to.
        std::unique_ptr<BehaviourGoal> goal(c.setup(*this, Join(0, 0)));
        ASSERT_NE(goal, nullptr);
        const float d = goal->GetDesirability();
        EXPECT_FALSE(std::isnan(d));
        EXPECT_NEAR(d, c.expected, 1e-5f);
    }
}

// The urgency that comes with a desirability.
TEST_F(ArcadeGoalsTest, CriticalGotoAndFatalAreaMakeTheirGoalsUrgent) {
    AITeamMember* me = Join(0, 0);
    locators[5].position = {20.0f, 0.0f, 0.0f};
    me->gotoLocator = &locators[5];
    auto moveTo = Make<MoveToAreaGoal>(me);
    EXPECT_EQ(moveTo->GetDesirability(), 0.25f);
    EXPECT_EQ(moveTo->urgent, 0);
    me->critical = 1;
    // The goal was weighed a moment ago, and an inactive goal asked again within its interval
    // reports 0. The step in time makes the second weighing a real one.
    Advance(1.0f);
    EXPECT_EQ(moveTo->GetDesirability(), 1.0f);
    EXPECT_EQ(moveTo->urgent, 1);
    // Urgency belongs to one run: ending the goal clears it even though the member's goto is still
    // critical.
    moveTo->Terminate();
    EXPECT_EQ(moveTo->urgent, 0);

    AddAvoidArea(1, {{5, 0, 0}});
    PutInArea(me->character, 1);
    auto avoid = Make<AvoidAreaGoal>(me);
    EXPECT_EQ(avoid->GetDesirability(), 1.0f);
    EXPECT_EQ(avoid->urgent, 1);
}

// A goal evaluated less than its interval ago reports 0; a take-over goal that
// kept a target reports its value from that target.
TEST_F(ArcadeGoalsTest, IntervalHoldsBackAllButAKeptTakeOverTarget) {
    AITeamMember* me = Join(0, 0);
    auto wander = Make<WanderGoal>(me);
    EXPECT_EQ(wander->GetDesirability(), 0.1f);
    Advance(0.5f);
    // The refused question at 0.5 s must leave the time of the last evaluation alone. If it
    // restarted the interval, the next question half a second later would be refused as well.
    EXPECT_EQ(wander->GetDesirability(), 0.0f);
    Advance(0.5f);
    EXPECT_EQ(wander->GetDesirability(), 0.1f);

    GameObject* car = Char(9, 1.0f, 0.0f);
    car->type = &vehicleType;
    auto takeOver = Make<TakeOverObjectGoal>(me);
    // Unhurt, the member gives 0.5. With health 0 the kept target gives 1, which shows that the
    // value is worked out afresh from present health and not remembered.
    EXPECT_EQ(takeOver->GetDesirability(), 0.5f);
    EXPECT_EQ(takeOver->target, car);
    me->character->health = 0;
    Advance(1.0f);
    EXPECT_EQ(takeOver->GetDesirability(), 1.0f);  // gate closed: the kept target
    // Gone out of reach: the next search finds nothing and keeps it.
    car->pos = car->centre = {30.0f, 0.0f, 0.0f};
    Advance(5.0f);
    EXPECT_EQ(takeOver->GetDesirability(), 1.0f);
    EXPECT_EQ(takeOver->target, car);
}

// ---------------------------------------------------------------------------
// Runs

TEST_F(ArcadeGoalsTest, GoalsFindTheirActionsByExactName) {
    EXPECT_EQ(ArcadeGoal_FindAction("PullLever"), &AIAction_PullLever);
    EXPECT_EQ(ArcadeGoal_FindAction("AttackOpponent"), &AIAction_AttackOpponent);
    EXPECT_EQ(ArcadeGoal_FindAction("pulllever"), nullptr);
    EXPECT_EQ(ArcadeGoal_FindAction(nullptr), nullptr);
    AITeamMember* me = Join(0, 0);
    // The action is looked up in the constructor, so it is known before the first Activate.
    EXPECT_EQ(Make<AreaTriggerGoal>(me)->pullLever, &AIAction_PullLever);
    EXPECT_EQ(Make<DefendGoal>(me)->attackOpponent, &AIAction_AttackOpponent);
    EXPECT_EQ(Make<MeleeAttackGoal>(me)->attackOpponent, &AIAction_AttackOpponent);
}

TEST_F(ArcadeGoalsTest, AreaTriggerClaimsWalksPullsAndReleases) {
    AITeamMember* me = Join(0, 0);
    me->character->model = Model();
    TriggerSwitch* sw = AddSwitch(0, 2.0f, 0.0f);
    PutInArea(me->character, 0);
    PutInArea(Join(5, 1)->character, 0);
    auto goal = Make<AreaTriggerGoal>(me);
    // One enemy and one member in the area give 1 / 2. The call also chooses the switch that
    // Activate claims, so the order of the two matters.
    ASSERT_EQ(goal->GetDesirability(), 0.5f);
    EXPECT_EQ(goal->chosenSwitch, sw);

    goal->Activate();
    ASSERT_EQ(goal->status, kGoalActive);
    EXPECT_EQ(sw->claimant, me->character);
    EXPECT_EQ(me->character->ai.goalPoint.x, 2.0f);
    // The low three bits of moveFlags give the kind of movement: 1 heads for goalPoint, while
    // wandering along the path uses 4.
    EXPECT_EQ(me->character->ai.moveFlags & 7u, 1u);

    // A mark that the action does not write itself: as long as it reads -1, the lever action has
    // not been called.
    me->character->ai.script.scratchFloat = -1.0f;
    goal->Process();  // still too far to pull
    EXPECT_EQ(goal->pulling, 0);
    EXPECT_EQ(me->character->ai.script.scratchFloat, -1.0f) << "no call yet";
    // Half a unit from the switch at x = 2, which is near enough to start pulling.
    me->character->pos = {1.5f, 0.0f, 0.0f};
    goal->Process();
    // "PullLever" read the goal's radius word; the level has no gizmo of
    // the switch's name, so the lever reports done on the next call.
    EXPECT_EQ(me->character->ai.script.scratchFloat, 0.5f);
    EXPECT_EQ(goal->pulling, 1);
    EXPECT_EQ(goal->status, kGoalActive);

    goal->Process();
    EXPECT_EQ(goal->status, kGoalCompleted);
    EXPECT_EQ(sw->claimant, nullptr);

    // A switch someone holds cannot be claimed.
    goal->Terminate();
    // Terminate lets go of the switch, so it is put back by hand to try a claim while character 5
    // holds it.
    goal->chosenSwitch = sw;
    sw->Claim(&chars[5], ArcadeAI_Now(), 10.0f);
    goal->Activate();
    EXPECT_EQ(goal->status, kGoalFailed);
}

TEST_F(ArcadeGoalsTest, AreaTriggerGivesUpTenSecondsAfterThePull) {
    AITeamMember* me = Join(0, 0);
    // The action now returns 0, not finished, on each call, so only the time limit can end the
    // goal. TearDown resets the action table, which keeps the change out of other tests.
    AIGame_Actions[190].fn = [](AISys*, AIScriptInst*, AICreature*, char**, int32_t, int32_t,
                                float) { return 0; };
    TriggerSwitch* sw = AddSwitch(0, 0.5f, 0.0f);
    auto goal = Make<AreaTriggerGoal>(me);
    // Set directly instead of through GetDesirability, so the scene needs no enemy, area mark or
    // model. The switch is 0.5 away, and the first Process already pulls.
    goal->chosenSwitch = sw;
    goal->Activate();
    goal->Process();
    ASSERT_EQ(goal->pulling, 1);
    Advance(9.9f);
    goal->Process();
    EXPECT_EQ(goal->status, kGoalActive);
    // The two steps add up to 9.9999996 s. Near 110 neighbouring float values are about 0.0000076
    // apart, so the time read as a float is 110 and the ten seconds count as over.
    Advance(0.1f);
    goal->Process();
    EXPECT_EQ(goal->status, kGoalCompleted);
    EXPECT_EQ(sw->claimant, nullptr);
}

TEST_F(ArcadeGoalsTest, AvoidAreaHeadsForTheNearestSafePlaceUntilOutside) {
    AITeamMember* me = Join(0, 0, 1.0f, 0.0f);
    // From x = 1 the places lie 8, 4 and 4 units away. -3 and 5 are equally near, and the one
    // added first wins, so changing the order here would change the expected target.
    AddAvoidArea(1, {{9, 0, 0}, {-3, 0, 0}, {5, 0, 0}});
    PutInArea(me->character, 1);
    MainGoal main(me);
    // Wandering offers 0.1 and would win alone. The avoid goal is taken for its 1 and its urgency
    // although it was added second.
    main.AddCandidate(new WanderGoal(me));
    main.AddCandidate(new AvoidAreaGoal(me));
    main.Process();
    auto* goal = static_cast<AvoidAreaGoal*>(main.subgoals.Tail());
    ASSERT_EQ(goal, main.candidates[1]);
    EXPECT_EQ(goal->target.x, -3.0f);
    EXPECT_EQ(me->character->ai.goalPoint.x, -3.0f);
    EXPECT_EQ(me->urgent, 1);
    // Leaving the area completes the goal in the next pass, and only the pass after that ends it.
    // Status, chosen area and urgency are therefore checked after a second Process.
    me->character->ai.triggerAreaMask = 0;
    main.Process();
    EXPECT_EQ(goal->status, kGoalCompleted);
    main.Process();
    EXPECT_EQ(goal->status, kGoalInactive);
    EXPECT_EQ(goal->chosenArea, nullptr);
    EXPECT_EQ(goal->urgent, 0);

    // An avoid area without a safe place fails at once.
    auto bare = Make<AvoidAreaGoal>(me);
    // Area 2 was not added as an avoid area. GetAvoidArea still gives a record for it, one without
    // safe places, so Activate finds nowhere to go.
    bare->chosenArea = Knowledge(0)->GetAvoidArea(&areas[2]);
    bare->Activate();
    EXPECT_EQ(bare->status, kGoalFailed);
}

TEST_F(ArcadeGoalsTest, AvoidObjectStepsAsideAndEndsWithTheJump) {
    AITeamMember* me = Join(0, 0);
    me->character->model = Model();
    GameObject* car = Char(9, -1.5f, 0.0f);
    car->vel = {3.0f, 0.0f, 0.0f};
    Avoid(car);
    auto goal = Make<AvoidObjectGoal>(me);
    ASSERT_EQ(goal->GetDesirability(), 1.0f);
    goal->Activate();
    EXPECT_EQ(goal->urgent, 1);
    // The step goes across the car's movement. The car moves along x, so the x part is 0 and the
    // 1.6 units lie along z; either side is accepted, hence the absolute value.
    EXPECT_NEAR(std::fabs(goal->sideways.z), 1.6f, 1e-5f);
    EXPECT_EQ(goal->sideways.x, 0.0f);
    EXPECT_EQ(goal->target.x, -1.5f);
    EXPECT_TRUE(Char_InContext(me->character->ctx.contextId, CharContextId_Jump));
    goal->Process();
    // The character points at a field inside the goal, so Terminate must clear faceTarget before
    // the goal is destroyed, as checked below.
    EXPECT_EQ(me->character->ai.faceTarget, &goal->target);
    EXPECT_EQ(me->character->ai.goalRange, 1.0f);
    EXPECT_EQ(goal->status, kGoalActive);  // still jumping
    me->character->ctx.contextId = -1;
    goal->Process();
    EXPECT_EQ(goal->status, kGoalCompleted);
    goal->Terminate();
    EXPECT_EQ(me->character->ai.faceTarget, nullptr);
    EXPECT_EQ(goal->avoided, nullptr);

    // A type marked against the dodge jump does not jump.
    Join(1, 0, 0.0f, 0.0f)->character->model = Model();
    // The type data is shared, so the mark is set only after the first member's jump has been
    // checked. Member 1 has the jump anim, which leaves the mark as the one thing that holds the
    // jump back.
    typeData.flagWords[1] = kCharTypeNoDodgeJump;
    auto calm = Make<AvoidObjectGoal>(Member(1));
    calm->avoided = car;
    calm->Activate();
    EXPECT_FALSE(Char_InContext(chars[1].ctx.contextId, CharContextId_Jump));
}

TEST_F(ArcadeGoalsTest, DefendHoldsThePlaceAndAttacksNearEnemies) {
    AITeamMember* me = Join(0, 0, 5.0f, 0.0f);
    locators[0].position = {0.0f, 0.0f, 0.0f};
    DefencePoint* point = AddDefencePoint(&locators[0]);
    ASSERT_NE(point, nullptr);
    point->defender = me;
    me->defencePoint = point;
    auto goal = Make<DefendGoal>(me);
    goal->Activate();
    goal->Process();
    EXPECT_EQ(me->character->ai.goalPoint.x, 0.0f);
    EXPECT_EQ(goal->attacking, 0);
    // At the defended place now, 0.5 away, so an attack is possible and only the enemy's distance
    // decides: at 10 units no call, at 3 units the attack runs.
    me->character->pos = {0.5f, 0.0f, 0.0f};
    AITeamMember* enemy = Join(5, 1, 10.0f, 0.0f);
    me->character->ai.opponent = &enemy->character->ai;
    goal->Process();  // nobody near: the attack is not called
    EXPECT_EQ(me->character->behaviourA & kCombatAttacking, 0u);
    enemy->character->pos = {3.0f, 0.0f, 0.0f};
    goal->Process();
    goal->Process();
    // The attack runs: the defender attacks and heads for the enemy.
    EXPECT_NE(me->character->behaviourA & kCombatAttacking, 0u);
    EXPECT_EQ(me->character->ai.moveFlags & 7u, 1u);
    EXPECT_EQ(me->character->ai.goalPoint.x, 3.0f);
    EXPECT_EQ(goal->attacking, 1);
    // While attacking it may stray to a squared distance of 3.
    me->character->pos = {1.7f, 0.0f, 0.0f};
    goal->Process();
    EXPECT_EQ(goal->attacking, 1);
    // 1.7 squared is 2.89 and stays within 3, while 1.8 squared is 3.24 and makes the defender
    // break off.
    me->character->pos = {1.8f, 0.0f, 0.0f};
    goal->Process();
    EXPECT_EQ(goal->attacking, 0);

    // With neither a defence point nor a flag carrier to protect, activation fails.
    me->defencePoint = nullptr;
    auto none = Make<DefendGoal>(me);
    none->Activate();
    EXPECT_EQ(none->status, kGoalFailed);
}

TEST_F(ArcadeGoalsTest, TakeOverPairsAndNotesTheChange) {
    AITeamMember* me = Join(0, 0);
    GameObject* car = Char(9, 1.0f, 0.0f);
    car->type = &vehicleType;
    auto goal = Make<TakeOverObjectGoal>(me);
    ASSERT_GT(goal->GetDesirability(), 0.0f);
    // Another character leaps at the car already: the take-over does not
    // start.
    GameObject* other = Char(8, 3.0f, 0.0f);
    // The pairing is made before the vehicle is found to be taken, so both partner pointers are
    // set even though the goal fails and no leap starts.
    other->ctx.contextId = int16_t(CharContextId_GetIn);
    other->ctx.ctxTarget = car;
    goal->Activate();
    EXPECT_EQ(goal->status, kGoalFailed);
    EXPECT_EQ(me->character->partner, car);
    EXPECT_EQ(car->partner, me->character);
    EXPECT_FALSE(Char_InContext(me->character->ctx.contextId, CharContextId_GetIn));

    // The failed goal keeps its target, so once the other character is out of the way the same
    // goal can be activated again without a new search.
    other->ctx.contextId = -1;
    goal->Activate();
    EXPECT_EQ(goal->status, kGoalActive);
    EXPECT_EQ(me->lastTakeOverChange, ArcadeAI_Now());
    EXPECT_TRUE(Char_InContext(me->character->ctx.contextId, CharContextId_GetIn));
    EXPECT_EQ(me->character->ctx.ctxTarget, car);
    goal->Process();
    EXPECT_EQ(goal->status, kGoalCompleted);
    goal->Terminate();
    EXPECT_EQ(goal->target, nullptr);

    // A target that is not present is paired and waited for.
    goal->target = car;
    car->charFlags &= ~kCharFlagActive;
    // Clears the leap left from the first take-over; otherwise the check below could not tell a
    // new leap from the old one.
    me->character->ctx.contextId = -1;
    goal->Activate();
    EXPECT_EQ(goal->status, kGoalActive);
    EXPECT_EQ(me->character->ctx.contextId, -1);  // no leap yet
}

TEST_F(ArcadeGoalsTest, ExitTakeOverReleasesAndWanderFollowsThePath) {
    AITeamMember* me = Join(0, 0);
    auto exit = Make<ExitTakeOverObjectGoal>(me);
    // Moves the clock on, so the stamp checked below must come from Activate and not from the time
    // the member joined.
    Advance(3.0f);
    exit->Activate();
    EXPECT_EQ(TakeOverSeams_Record.releases, 1);
    EXPECT_EQ(TakeOverSeams_Record.released, me->character);
    EXPECT_EQ(me->lastTakeOverChange, ArcadeAI_Now());
    exit->Process();
    EXPECT_EQ(exit->status, kGoalCompleted);

    auto wander = Make<WanderGoal>(me);
    wander->Activate();
    EXPECT_EQ(me->character->ai.moveFlags & 7u, 4u);
    EXPECT_EQ(me->character->ai.goalRange, 1.0f);
}

TEST_F(ArcadeGoalsTest, MeleeCallsAttackFirstThenOn) {
    AITeamMember* me = Join(0, 0);
    auto goal = Make<MeleeAttackGoal>(me);
    // Without an opponent activation fails. The same goal object then succeeds once an opponent is
    // set, so a failed start does not spoil it.
    goal->Activate();
    EXPECT_EQ(goal->status, kGoalFailed);
    me->character->ai.opponent = &Join(5, 1, 2.0f)->character->ai;
    goal->Activate();
    EXPECT_NE(me->character->behaviourA & kCombatAttacking, 0u);
    // Wipes the mark made by Activate, so finding it again below shows that Process called the
    // attack too.
    me->character->behaviourA = 0;
    goal->Process();
    EXPECT_EQ(goal->status, kGoalActive);
    // Both calls reached the attack: it marks the character attacking and
    // sends it at the opponent two units away.
    EXPECT_NE(me->character->behaviourA & kCombatAttacking, 0u);
    EXPECT_EQ(me->character->ai.moveFlags & 7u, 1u);
    EXPECT_EQ(me->character->ai.goalPoint.x, 2.0f);
}

}  // namespace
