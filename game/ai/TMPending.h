// The least forms of the members' behaviour goals that the teams need: the
// goal base, the main goal that holds the candidates, and the nine kinds a
// goal name makes. They only hold what the teams touch.
#pragma once

#include "davade/qocore/qolist.h"
#include "dovidaz/Memory/FrameworkMemory.h"

#include <cstdint>

class AITeamMember;

class BehaviourGoal : public CSListLink<BehaviourGoal> {
public:
    enum : int32_t {
        kStatusActive = 0,
        kStatusInactive = 1,
        kStatusCompleted = 2,
        kStatusFailed = 3,
    };

    FRAMEWORK_CLASS_ALLOCATION(BehaviourGoal, g_frameworkPool)
    explicit BehaviourGoal(AITeamMember* member) : owner(member) {}
    virtual ~BehaviourGoal() = default;
    virtual float GetDesirability() { return status == kStatusActive ? 1.0f : 0.0f; }
    virtual void Activate() { status = kStatusActive; }
    virtual void Process() {}
    virtual void Terminate() { status = kStatusInactive; }
    virtual void AddSubgoal(BehaviourGoal* goal) { subgoals.InsertAfter(goal, nullptr); }
    virtual void ProcessSubgoals() {}
    virtual void RemoveAllSubgoals() {}

    CSListHeader<BehaviourGoal> subgoals;
    AITeamMember* owner;
    int32_t status = kStatusInactive;
    uint8_t urgent = 0;
};

class MainGoal : public BehaviourGoal {
public:
    static constexpr int32_t kMaxCandidates = 10;
    explicit MainGoal(AITeamMember* member) : BehaviourGoal(member) {}
    ~MainGoal() override;
    // Counts its runs.
    void Process() override { ++processCount; }
    // Ignored when ten are held.
    virtual void AddCandidate(BehaviourGoal* goal);

    BehaviourGoal* candidates[kMaxCandidates] = {};
    int32_t candidateCount = 0;
    int32_t processCount = 0;
};

#define TM_PENDING_GOAL(Kind)                                          \
    class Kind : public BehaviourGoal {                                \
    public:                                                            \
        explicit Kind(AITeamMember* member) : BehaviourGoal(member) {} \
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
