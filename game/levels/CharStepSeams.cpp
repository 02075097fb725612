/*
 * Records the value of the latest character step and notes the call in the seam log.
 */
#include "game/levels/CharStepSeams.h"

#include "davade/qocore/qoseams.h"

constinit int32_t CharStepSeams_LastValue = -1;

void GameConfig_CharacterStep(GameObject*, int32_t value) {
    QoSeamCall("GameConfig_CharacterStep");
    CharStepSeams_LastValue = value;
}

void CharStepSeamsResetForTests() { CharStepSeams_LastValue = -1; }
