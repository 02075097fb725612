/*
 * The main goal owns the goals handed to it: it polls them, and terminates each one it holds
 * before deleting it.
 */
#include "game/ai/TMPending.h"

MainGoal::~MainGoal() {
    for (int32_t i = 0; i < candidateCount; ++i) {
        candidates[i]->Terminate();
        delete candidates[i];
    }
}

void MainGoal::Process() {
    for (int32_t i = 0; i < candidateCount; ++i)
        candidates[i]->GetDesirability();
}

void MainGoal::AddCandidate(BehaviourGoal* goal) {
    if (!goal)
        return;
    if (candidateCount < kMainGoalCandidates)
        candidates[candidateCount++] = goal;
    else
        delete goal;
}
