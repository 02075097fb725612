// The script actions that bring characters into play and take them out,
// knock them out, move them between sets and switch their scripts' states:
// "Activate", "DeActivate", "LastPartyActivate", "WhipTie", "ActivatePlayer",
// "DeActivatePlayer", "SetStateArea", "SetDeActivated", "SetScriptState",
// "SetAIOverrideControl" and "AddToSet". Each finishes on its first call
// (result 1) and does nothing on a repeated one, and does less when a name
// finds nobody.
#pragma once

#include "dovidaz/ai/AIScript.h"

#include <cstdint>

struct GameObject;

#define ACTIVATION_ACTION(name)                                                          \
    int32_t name(AISys* sys, AIScriptInst* instance, AICreature* creature, char** words, \
                 int32_t count, int32_t firstCall, float dt)

ACTIVATION_ACTION(AIAction_Activate);
ACTIVATION_ACTION(AIAction_DeActivate);
ACTIVATION_ACTION(AIAction_LastPartyActivate);
ACTIVATION_ACTION(AIAction_WhipTie);
ACTIVATION_ACTION(AIAction_ActivatePlayer);
ACTIVATION_ACTION(AIAction_DeActivatePlayer);
ACTIVATION_ACTION(AIAction_SetStateArea);
ACTIVATION_ACTION(AIAction_SetDeActivated);
ACTIVATION_ACTION(AIAction_SetScriptState);
ACTIVATION_ACTION(AIAction_SetAIOverrideControl);
ACTIVATION_ACTION(AIAction_AddToSet);

#undef ACTIVATION_ACTION

// How long "WhipTie" knocks out ("DeActivatePlayer" and "SetDeActivated"
// without "time=": kKnockOutForGood, until something activates it again).
constexpr float kActivationWhipTieTime = 5.0f;
// The tie kind of a whip tie without an attacker.
constexpr int32_t kActivationNoAttackerTie = 255;
// Within this long of the level's start an activated player character is
// put at its start point.
constexpr float kActivationEarlySeconds = 10.0f;

// The game's activation step for a character the AI system did not place
// (null: its script enters "Base").
extern void (*AIActions_ActivateHook)(GameObject* character);

// Activates one character as "Activate" does: a character the AI system did
// not place is made active (a named or own target, `single`, with a player
// slot in the level's first seconds is put at its start point) and handed to
// the activation hook or its script's "Base"; an AI-placed one is respawned
// from its creature record.
void AIActions_ActivateOne(AISys* sys, GameObject* character, bool single);

void ActivationActionsResetForTests();
