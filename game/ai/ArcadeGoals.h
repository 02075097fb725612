// The behaviour goals of the arcade AI's team members. Every member owns a
// MainGoal that holds up to ten candidate goals; each time the member is
// updated the main goal asks the candidates how desirable they are, switches
// to the most desirable one and runs it. A goal steers the member's acting
// character (its movement goal on the character's AI creature record) or
// calls the script actions "PullLever" and "AttackOpponent" directly.
//
// A goal is inactive until the main goal chooses it, active while it runs,
// completed or failed until the main goal's subgoal pass removes it, then
// inactive again: it stays a candidate and may be chosen again once its
// re-evaluation interval and cool-down allow. Times are the timer's seconds.
//
// Goals come from the arcade AI's pool (ArcadeAI_Pool); without one a
// new-expression yields null.
#pragma once

#include "davade/qocore/qolist.h"
#include "davade/qomath/qotypes.h"
#include "dovidaz/Maths/vuvec.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/ai/AIScript.h"
#include "game/ai/ArcadeAI.h"
#include "game/ai/ArcadeKnowledge.h"
#include "game/ai/ArcadeTeam.h"

#include <cstdint>

// BehaviourGoal::status values.
enum : int32_t {
    kGoalActive = 0,
    kGoalInactive = 1,  // the status of a new goal
    kGoalCompleted = 2,
    kGoalFailed = 3,
};

// The type-data marks the goals read: flag word 2 bit 0x2000 keeps the
// character from the dodge jump of AvoidObjectGoal; the travel-exit mark
// (flag word 5, bit 31; no definition keyword sets it yet) makes a member
// leave a ridden or controlled character while it has somewhere to go.
constexpr uint32_t kCharTypeNoDodgeJump = 0x2000;      // flag word 2
constexpr uint32_t kCharTypeTravelExit = 0x80000000u;  // flag word 5
// The character-type kind flags of characters that can be taken over.
constexpr uint32_t kCharTypeKindTakeOver = 0x20000000u;  // beside kCharTypeKindVehicle
// The animation a character needs to pull switches.
constexpr int32_t kArcadePullAnim = 95;

class BehaviourGoal : public CSListLink<BehaviourGoal> {
public:
    FRAMEWORK_CLASS_ALLOCATION(BehaviourGoal, ArcadeAI_Pool)

    BehaviourGoal(AITeamMember* owner, float interval);
    virtual ~BehaviourGoal();

    // 0 to 1. The base: 1 while active, else 1 when the readiness gate lets
    // the goal be evaluated, 0 when it does not.
    virtual float GetDesirability();
    // Status active, activation time now.
    virtual void Activate();
    // Runs the subgoals.
    virtual void Process();
    // Ending: status inactive, end time now.
    virtual void Terminate();
    // Appends to the subgoal list.
    virtual void AddSubgoal(BehaviourGoal* goal);
    // Terminates and removes (without destroying) every completed or failed
    // subgoal; then the last one is activated when it is not active, and
    // processed when it is (or became) active.
    virtual void ProcessSubgoals();
    // Terminates and removes every subgoal.
    virtual void RemoveAllSubgoals();

    // The readiness gate: an active goal is ready; another one only when at
    // least the interval has passed since its last evaluation (which then
    // becomes now) and at least the cool-down since it ended.
    bool Ready();

    CSListHeader<BehaviourGoal> subgoals;
    AITeamMember* owner;
    float activationTime = 0.0f;
    float endTime = 0.0f;
    float interval;  // the re-evaluation interval
    float lastEvaluation = 0.0f;
    float coolDown = 0.0f;
    int32_t status = kGoalInactive;
    uint8_t urgent = 0;

protected:
    // The character the goal steers: the member's acting character, else its
    // own; null without a member.
    GameObject* Me() const;
    // Status failed, or completed.
    void Fail() { status = kGoalFailed; }
    void Finish() { status = kGoalCompleted; }
    // The member's team's knowledge; null none.
    AIKnowledge* Knowledge() const;
    // The readiness gate, then the character and its team's knowledge:
    // false when the gate is shut or either is missing.
    bool ReadyToWeigh(GameObject** me, AIKnowledge** knowledge);
};

constexpr int32_t kMainGoalCandidates = 10;

class MainGoal : public BehaviourGoal {
public:
    explicit MainGoal(AITeamMember* owner);
    // Terminates and destroys every candidate.
    ~MainGoal() override;

    float GetDesirability() override { return 1.0f; }
    // Only marks it active (no activation time).
    void Activate() override { status = kGoalActive; }
    // Arbitration among the candidates, then the running subgoal.
    void Process() override;
    // Only marks it inactive.
    void Terminate() override { status = kGoalInactive; }
    // Takes the goal as a candidate. With ten held the goal is not kept and
    // is destroyed; a null goal is ignored.
    virtual void AddCandidate(BehaviourGoal* goal);
    // Removes the subgoals and ends every candidate: a candidate that was
    // weighed but not chosen lets go of the records it picked (a switch, an
    // area) as well.
    void EndCandidates();

    BehaviourGoal* candidates[kMainGoalCandidates] = {};
    int32_t candidateCount = 0;
};

// Pulls a free switch of a triggered area that holds enemies.
class AreaTriggerGoal : public BehaviourGoal {
public:
    explicit AreaTriggerGoal(AITeamMember* owner);
    float GetDesirability() override;
    void Activate() override;
    void Process() override;
    void Terminate() override;

    TriggerSwitch* chosenSwitch = nullptr;
    AIActionFn pullLever;  // "PullLever" of the game's action table, null none
    uint8_t pulling = 0;
    float pullStart = 0.0f;
};

// Leaves a fatal avoid area for its nearest safe position.
class AvoidAreaGoal : public BehaviourGoal {
public:
    explicit AvoidAreaGoal(AITeamMember* owner);
    float GetDesirability() override;
    void Activate() override;
    void Process() override;
    void Terminate() override;

    AvoidArea* chosenArea = nullptr;
    VuVec target{};
};

// Steps aside from an avoid object that comes at the member.
class AvoidObjectGoal : public BehaviourGoal {
public:
    explicit AvoidObjectGoal(AITeamMember* owner);
    float GetDesirability() override;
    void Activate() override;
    void Process() override;
    void Terminate() override;

    GameObject* avoided = nullptr;
    QoVec sideways = {};
    VuVec target{};
    QoVec startPosition = {};
};

// Holds the flag target's position or the member's defence point.
class DefendGoal : public BehaviourGoal {
public:
    explicit DefendGoal(AITeamMember* owner);
    float GetDesirability() override;
    void Activate() override;
    void Process() override;

    AIActionFn attackOpponent;  // "AttackOpponent" of the game's action table, null none
    int32_t word = 0;
    uint8_t attacking = 0;
};

// Leaves a ridden or controlled character.
class ExitTakeOverObjectGoal : public BehaviourGoal {
public:
    explicit ExitTakeOverObjectGoal(AITeamMember* owner);
    float GetDesirability() override;
    void Activate() override;
    void Process() override;
};

// Attacks the team's melee target or the character's opponent.
class MeleeAttackGoal : public BehaviourGoal {
public:
    explicit MeleeAttackGoal(AITeamMember* owner);
    float GetDesirability() override;
    void Activate() override;
    void Process() override;
    void Terminate() override;

    AIActionFn attackOpponent;  // "AttackOpponent" of the game's action table, null none
};

// Goes to the member's goto locator.
class MoveToAreaGoal : public BehaviourGoal {
public:
    explicit MoveToAreaGoal(AITeamMember* owner);
    float GetDesirability() override;
    void Process() override;
    void Terminate() override;
};

// Takes over a nearby character that can be taken over.
class TakeOverObjectGoal : public BehaviourGoal {
public:
    explicit TakeOverObjectGoal(AITeamMember* owner);
    float GetDesirability() override;
    void Activate() override;
    void Process() override;
    void Terminate() override;

    GameObject* target = nullptr;
};

// Follows the path while the member has nowhere to go.
class WanderGoal : public BehaviourGoal {
public:
    explicit WanderGoal(AITeamMember* owner);
    float GetDesirability() override;
    void Activate() override;
    void Process() override;
};

// The row of that exact name (case counts) in the game's action table; its
// function, null when no row has the name.
AIActionFn ArcadeGoal_FindAction(const char* name);
