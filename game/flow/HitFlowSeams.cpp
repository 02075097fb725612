/*
 * Sums the adaptive difficulty amounts and notes each call in the seam log, which the reset here
 * leaves alone.
 */
#include "game/flow/HitFlowSeams.h"

#include "davade/qocore/qoseams.h"

constinit uint8_t DifficultyValue = 1;
constinit float AdaptiveDifficulty_Added = 0.0f;

void AdaptiveDifficulty_Add(float amount) {
    QoSeamCall("AdaptiveDifficulty_Add");
    AdaptiveDifficulty_Added += amount;
}

void HitFlowSeamsResetForTests() {
    DifficultyValue = 1;
    AdaptiveDifficulty_Added = 0.0f;
}
