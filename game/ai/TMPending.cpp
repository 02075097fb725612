#include "game/ai/TMPending.h"

MainGoal::~MainGoal() {
    for (int32_t i = 0; i < candidateCount; ++i) {
        candidates[i]->Terminate();
        delete candidates[i];
    }
}

void MainGoal::AddCandidate(BehaviourGoal* goal) {
    if (goal && candidateCount < kMaxCandidates)
        candidates[candidateCount++] = goal;
}
