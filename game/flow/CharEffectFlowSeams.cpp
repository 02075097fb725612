/*
 * Three steps that log their own name and bump a counter in one shared record without touching the
 * character; the glow step also keeps its latest index, and the reset zeroes the whole record.
 */
#include "game/flow/CharEffectFlowSeams.h"

#include "davade/qocore/qoseams.h"

constinit CharEffectFlowRecord CharEffectFlow_Record = {};

void Variant1_CharEffectStep(GameObject*) {
    QoSeamCall("Variant1_CharEffectStep");
    ++CharEffectFlow_Record.variantSteps;
}

void Variant1_CharEffectStep2(GameObject*) {
    QoSeamCall("Variant1_CharEffectStep2");
    ++CharEffectFlow_Record.variantSteps2;
}

void Char_GlowStep(GameObject*, int32_t glowIndex) {
    QoSeamCall("Char_GlowStep");
    ++CharEffectFlow_Record.glowSteps;
    CharEffectFlow_Record.lastGlow = glowIndex;
}

void CharEffectFlowSeamsResetForTests() { CharEffectFlow_Record = {}; }
