// What the game asks of the AI scripting before the script compiler and
// the condition library exist: the AI steps of the level load. The switch that makes the script
// load read "ai.pak" is the AI library's (AIScript_SetUsePak, dovidaz/ai/AIPlugs.h).
#pragma once

#include <cstdint>

// The level flow's calls of the AI scripting and the AI navigation: the AI
// vocabulary extension
// (kept, reset, its records reset), the AI path controllers and teams of a
// world, and the reset of the AI path controller. Noted in the seam log.
struct WorldInfo;
void AIVocab_Keep();
void AIVocab_Reset();
void AIVocab_ResetRecords();
void AIPaths_Update(WorldInfo* world);
void AIPathController_Reset();

// The level load's AI steps: the named objects' registration and the AI
// manager's old-AI flag. Noted in the seam log. The trigger sets are
// game/ai/AITriggerSets.h; the AI system itself is the AI library's
// (AISysLoad, dovidaz/ai/AISys.h); the connection helpers and the antinodes
// are game/interactions/PathCnxHelpers.h and GameAntinodes.h.
void AI_RegisterNamedObjects(WorldInfo* world);

// The AI scripts of the folder load with the AI library's AIScriptLoadAll
// (dovidaz/ai/AIScript.h).
