/*
 * Thin adapters that forward the frame's calls to the creature update and the avoidance pass,
 * holding no state here.
 */
#include "dovidaz/ai/AICreatureFrame.h"

#include "davade/qocore/qoseams.h"
#include "dovidaz/ai/AICritter.h"
#include "dovidaz/ai/AIFlock.h"

void AI_UpdateCreature(AISys* sys, void* character, AICreature* creature, int32_t, float time,
                       int32_t, int32_t stepped, int32_t) {
    // The null test guards the read of creature->body, which happens before AICreature_Update can
    // make its own check.
    if (creature)
        AICreature_Update(sys, creature->body, creature, character, time, false, stepped != 0);
}

void AI_UpdateCreatures(AISys* sys, int32_t count, AICreature** creatures,
                        const uint8_t* pairAllowance, float dt) {
    AICreature_AvoidAll(sys, count, creatures, pairAllowance, dt);
}

void AI_ChooseGoal(AICreature*) { QoSeamCall("AI_ChooseGoal"); }
