// The script action that starts a parachute drop.
#pragma once

#include "dovidaz/ai/AIScript.h"

#include <cstdint>

// "StartParachuting": the creature's own character, or the one the last
// "character=" word names, enters "Parachuting" at its first phase
// (Parachute_Start). Finished at once (1); nothing happens without a
// character or on a later call of the same action.
int32_t AIAction_StartParachuting(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                  char** words, int32_t count, int32_t firstCall, float dt);
