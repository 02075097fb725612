// The least forms of the members' behaviour goals that the teams need: the
// goal base, the main goal that holds the candidates and asks them how
// desirable they are, and the nine kinds a goal name makes.
#pragma once

#include "davade/qocore/qolist.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "game/ai/ArcadeKnowledge.h"

#include <cstdint>

class AITeamMember;

// BehaviourGoal::status values.
enum : int32_t {
    kGoalActive = 0,
    kGoalInactive = 1,
    kGoalCompleted = 2,
    kGoalFailed = 3,
};

class BehaviourGoal : public CSListLink<BehaviourGoal> {
public:
    FRAMEWORK_CLASS_ALLOCATION(BehaviourGoal, ArcadeAI_Pool)
    BehaviourGoal(AITeamMember* member, float evaluationInterval)
        : owner(member), interval(evaluationInterval) {}
    virtual ~BehaviourGoal() = default;
    virtual float GetDesirability() { return status == kGoalActive ? 1.0f : 0.0f; }
    virtual void Activate() { status = kGoalActive; }
    virtual void Process() {}
    virtual void Terminate() { status = kGoalInactive; }
    virtual void AddSubgoal(BehaviourGoal* goal) { subgoals.InsertAfter(goal, nullptr); }
    virtual void ProcessSubgoals() {}
    virtual void RemoveAllSubgoals() {}

    CSListHeader<BehaviourGoal> subgoals;
    AITeamMember* owner;
    float interval;
    int32_t status = kGoalInactive;
    uint8_t urgent = 0;
};

constexpr int32_t kMainGoalCandidates = 10;

class MainGoal : public BehaviourGoal {
public:
    explicit MainGoal(AITeamMember* member) : BehaviourGoal(member, 0.0f) {}
    ~MainGoal() override;
    // Asks every candidate how desirable it is.
    void Process() override;
    // A null goal is ignored; with ten held the goal is destroyed.
    virtual void AddCandidate(BehaviourGoal* goal);

    BehaviourGoal* candidates[kMainGoalCandidates] = {};
    int32_t candidateCount = 0;
};

#define TM_PENDING_GOAL(Kind)                                                \
    class Kind : public BehaviourGoal {                                      \
    public:                                                                  \
        explicit Kind(AITeamMember* member) : BehaviourGoal(member, 0.0f) {} \
    }
TM_PENDING_GOAL(AreaTriggerGoal);
TM_PENDING_GOAL(AvoidAreaGoal);
TM_PENDING_GOAL(AvoidObjectGoal);
TM_PENDING_GOAL(DefendGoal);
TM_PENDING_GOAL(ExitTakeOverObjectGoal);
TM_PENDING_GOAL(MeleeAttackGoal);
TM_PENDING_GOAL(MoveToAreaGoal);
TM_PENDING_GOAL(TakeOverObjectGoal);
TM_PENDING_GOAL(WanderGoal);
#undef TM_PENDING_GOAL
