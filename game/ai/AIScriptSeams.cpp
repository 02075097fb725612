/*
 * Each function makes a single QoSeamCall with its own name and changes no other state; a world
 * passed in is not read.
 */
#include "game/ai/AIScriptSeams.h"

#include "davade/qocore/qoseams.h"

void AIVocab_Keep() { QoSeamCall("AIVocab_Keep"); }
void AIVocab_Reset() { QoSeamCall("AIVocab_Reset"); }
void AIVocab_ResetRecords() { QoSeamCall("AIVocab_ResetRecords"); }
void AIPaths_Update(WorldInfo*) { QoSeamCall("AIPaths_Update"); }
void AIPathController_Reset() { QoSeamCall("AIPathController_Reset"); }

void AI_RegisterNamedObjects(WorldInfo*) { QoSeamCall("AI_RegisterNamedObjects"); }
