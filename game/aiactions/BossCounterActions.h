// The script actions that choose the boss the boss driver runs and that
// count and show the super counters.
//
// "CreateBigBossMonitor" waits (0) while the game has no boss driver; then
// it reads its words in order, each compared whole with the boss words
// ("BossMonitor=QuennaStatueBoss", "=DraxelBoss", "=VorshaBoss" (phase 1,
// or the number of a following "phase=" word), "=CraneBoss",
// "=MallickBoss", "=Antman", "=AntFree", "=BookendBoss", "=VorshaFree"):
// "BossMonitor=AntFree" starts its boss and reading goes on, any other boss
// word starts its boss and ends the line. Other words are skipped.
//
// "SetSuperCounter" counts the script character's area entry in the game's
// super counters from the first one (0, or the current episode + 1 with an
// "episode" word); an entry collected before pays coins of the selected
// reward pickup instead. "ShowSuperCounter" ("name=") hands the counter and
// the point where the level shows the named pickup to the HUD's display
// (or clears it when that pickup is not placed here); "ResetSuperCounter"
// ("name=") starts the counter over and its pickups look uncollected again
// (the saved collection bits stay). All act on their first call only.
#pragma once

#include "davade/qomath/qotypes.h"
#include "dovidaz/ai/AIScript.h"

#include <cstdint>

struct SuperCounterSet;

int32_t AIAction_CreateBigBossMonitor(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                      char** words, int32_t count, int32_t firstCall, float dt);
int32_t AIAction_SetSuperCounter(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                 char** words, int32_t count, int32_t firstCall, float dt);
int32_t AIAction_ShowSuperCounter(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                  char** words, int32_t count, int32_t firstCall, float dt);
int32_t AIAction_ResetSuperCounter(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                   char** words, int32_t count, int32_t firstCall, float dt);

// The HUD's super counter display (the HUD's own, null until it exists):
// shows the counter at the level point, or clears it for null.
using SuperCounterDisplayFn = void (*)(SuperCounterSet* counter, const QoVec* at);
extern SuperCounterDisplayFn SuperCounterDisplay_Show;
void BossCounterActionsResetForTests();
