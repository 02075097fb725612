/*
 * Runs the life cycle shared by all goals and the main goal's choice between candidates. On each
 * update MainGoal::Process weighs the inactive candidates, makes the winner its subgoal and lets
 * ProcessSubgoals run it. A goal that ends only sets its status; the next subgoal pass terminates
 * and unlinks it, which makes it eligible again. The candidate array owns the goals, while the
 * subgoal list merely links them.
 */
#include "game/ai/ArcadeGoals.h"

#include "game/ai/AICondChars.h"
#include "game/aiactions/AIActionTable.h"

#include <cstring>

AIActionFn ArcadeGoal_FindAction(const char* name) {
    if (!name)
        return nullptr;
    for (const AIScriptActionDef& row : AIGame_Actions)
        if (row.name && std::strcmp(row.name, name) == 0)
            return row.fn;
    return nullptr;
}

// ---------------------------------------------------------------------------
// BehaviourGoal

BehaviourGoal::BehaviourGoal(AITeamMember* owner, float interval)
    : owner(owner), interval(interval) {}

BehaviourGoal::~BehaviourGoal() {
    // Subgoals belong to whoever made them: only the links go.
    subgoals.UnlinkAll();
}

// Asking has a side effect: once the interval has passed, the evaluation time moves even if the
// cool-down then refuses. With interval 2, cool-down 5 and an end at 10, asking at 13 fails and
// shuts the gate until 15, when 15 - 10 meets the cool-down.
bool BehaviourGoal::Ready() {
    if (status == kGoalActive)
        return true;
    const float now = ArcadeAI_Now();
    if (now - lastEvaluation < interval)
        return false;
    lastEvaluation = now;
    return now - endTime >= coolDown;
}

float BehaviourGoal::GetDesirability() {
    if (status == kGoalActive)
        return 1.0f;
    return Ready() ? 1.0f : 0.0f;
}

void BehaviourGoal::Activate() {
    status = kGoalActive;
    activationTime = ArcadeAI_Now();
}

void BehaviourGoal::Process() { ProcessSubgoals(); }

void BehaviourGoal::Terminate() {
    status = kGoalInactive;
    endTime = ArcadeAI_Now();
}

void BehaviourGoal::AddSubgoal(BehaviourGoal* goal) {
    if (goal)
        subgoals.InsertAfter(goal, nullptr);
}

void BehaviourGoal::ProcessSubgoals() {
    for (BehaviourGoal* g = subgoals.Head(); g;) {
        // Read before the removal, which takes g out of the list.
        BehaviourGoal* next = g->Next();
        if (g->status == kGoalCompleted || g->status == kGoalFailed) {
            g->Terminate();
            subgoals.Remove(g);
        }
        g = next;
    }
    // Only the last subgoal runs; earlier ones wait until it has been removed.
    BehaviourGoal* last = subgoals.Tail();
    if (!last)
        return;
    if (last->status != kGoalActive)
        last->Activate();
    // Tested again because Activate is virtual and may itself complete or fail the goal.
    if (last->status == kGoalActive)
        last->Process();
}

void BehaviourGoal::RemoveAllSubgoals() {
    while (BehaviourGoal* g = subgoals.Head()) {
        g->Terminate();
        subgoals.Remove(g);
    }
}

GameObject* BehaviourGoal::Me() const {
    if (!owner)
        return nullptr;
    return owner->acting ? owner->acting : owner->character;
}

AIKnowledge* BehaviourGoal::Knowledge() const {
    AITeam* team = owner ? owner->GetTeam() : nullptr;
    return team ? team->knowledge : nullptr;
}

// The outputs are written only when the gate is open, and a missing character or knowledge still
// uses up the interval.
bool BehaviourGoal::ReadyToWeigh(GameObject** me, AIKnowledge** knowledge) {
    if (!Ready())
        return false;
    *me = Me();
    *knowledge = Knowledge();
    return *me && *knowledge;
}

// ---------------------------------------------------------------------------
// MainGoal

MainGoal::MainGoal(AITeamMember* owner) : BehaviourGoal(owner, 0.0f) {}

MainGoal::~MainGoal() {
    // The running candidate is also linked as a subgoal, so the links must go before the
    // candidates are deleted.
    subgoals.UnlinkAll();
    for (int32_t i = 0; i < candidateCount; ++i) {
        candidates[i]->Terminate();
        delete candidates[i];
        candidates[i] = nullptr;
    }
    candidateCount = 0;
}

// A running candidate is terminated twice, once as a subgoal and once in the loop, so Terminate
// has to tolerate repetition. The base version also restarts the cool-down of goals that never
// ran.
void MainGoal::EndCandidates() {
    RemoveAllSubgoals();
    for (int32_t i = 0; i < candidateCount; ++i)
        candidates[i]->Terminate();
}

// Ownership passes in every case, so the caller must not use the pointer afterwards: a full list
// deletes the goal.
void MainGoal::AddCandidate(BehaviourGoal* goal) {
    if (!goal)
        return;
    if (candidateCount >= kMainGoalCandidates) {
        delete goal;
        return;
    }
    candidates[candidateCount++] = goal;
}

void MainGoal::Process() {
    if (!owner || !AICond_InPlay(owner->character)) {
        RemoveAllSubgoals();
        if (owner)
            owner->urgent = 0;
        return;
    }
    BehaviourGoal* current = subgoals.Tail();
    // An urgent goal is not weighed against others and keeps running until it ends.
    if (!current || !current->urgent) {
        // A challenger must be strictly better than the running goal. At 0.6, candidates of 0.6,
        // 0.8 and 0.7 give the 0.8 one; on a tie the earlier candidate stays.
        float level = current ? current->GetDesirability() : 0.0f;
        BehaviourGoal* chosen = nullptr;
        for (int32_t i = 0; i < candidateCount; ++i) {
            BehaviourGoal* c = candidates[i];
            if (c->status != kGoalInactive)
                continue;
            const float d = c->GetDesirability();
            // The first urgent candidate with any desirability wins at once, even below the
            // running goal's level, so candidate order matters here.
            if (d > 0.0f && c->urgent) {
                chosen = c;
                break;
            }
            if (d > level) {
                level = d;
                chosen = c;
            }
        }
        if (chosen && chosen->status == kGoalInactive) {
            // The old goal must be terminated and unlinked first, or it would remain in the list
            // beneath the new one.
            RemoveAllSubgoals();
            chosen->Activate();
            AddSubgoal(chosen);
        }
    }
    // Without a running goal the member has no urgent goal: a flag kept
    // from a goal that ended would keep it from escorts and defence points.
    BehaviourGoal* running = subgoals.Tail();
    owner->urgent = running ? running->urgent : 0;
    ProcessSubgoals();
}
