// The script actions the arcade AI's behaviour goals call directly:
// "PullLever" (its first call carries the words "lever=<gizmo name>" and
// "radius=0.5") and "AttackOpponent" (no words; CombatActions.h). Until it
// is built "PullLever" is a stand-in that notes its call in the seam log
// under its name and keeps its words in ArcadeActions_Record; it reports
// done (1) on every call after a first call, still running (0) on a first
// call.
#pragma once

#include "dovidaz/ai/AIScript.h"
#include "game/aiactions/CombatActions.h"

#include <cstdint>

int32_t AIAction_PullLever(AISys* sys, AIScriptInst* instance, AICreature* creature, char** words,
                           int32_t count, int32_t firstCall, float dt);

constexpr int32_t kArcadeActionWords = 4;
constexpr int32_t kArcadeActionWordSize = 64;

// One action's calls: how many, how many were first calls, the creature and
// the words of the last call (cut to the word size; further words dropped).
struct ArcadeActionCalls {
    int32_t calls = 0;
    int32_t firstCalls = 0;
    AICreature* creature = nullptr;
    int32_t wordCount = 0;
    char words[kArcadeActionWords][kArcadeActionWordSize] = {};
};

struct ArcadeActionsRecord {
    ArcadeActionCalls pullLever;
};
extern ArcadeActionsRecord ArcadeActions_Record;
void ArcadeActionsResetForTests();
