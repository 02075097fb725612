#include "game/ai/AIScriptSeams.h"

#include "davade/qocore/qoseams.h"

constinit int32_t AIScript_UsePak = 0;

void AI_RegisterGame() { QoSeamCall("AI_RegisterGame"); }

void AIScript_SetUsePak(int32_t on) { AIScript_UsePak = on ? 1 : 0; }

void AIScriptSeamsResetForTests() { AIScript_UsePak = 0; }
