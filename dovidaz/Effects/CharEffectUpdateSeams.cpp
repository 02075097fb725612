/*
 * Logs and counts each per-character effect update; the character is not looked at and nothing
 * else changes.
 */
#include "dovidaz/Effects/CharEffectUpdateSeams.h"

#include "davade/qocore/qoseams.h"

constinit int32_t CharEffectUpdateSeams_Calls = 0;

void CharEffects_Update(GameObject*) {
    QoSeamCall("CharEffects_Update");
    ++CharEffectUpdateSeams_Calls;
}

void CharEffectUpdateSeamsResetForTests() { CharEffectUpdateSeams_Calls = 0; }
