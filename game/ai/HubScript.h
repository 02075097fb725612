// The small hub rows of the game's condition and action tables: proximity
// triggers, take-over partners, obstacles, the move goal's distance, a
// random timer, special attachments, the floor test, and the actions that
// take an object over, switch a character's forced full rate, activate
// characters and ask for an automatic save. The bus-stop rows are in
// BusStops.h, "FollowSpline" in WanderSplines.h.
//
// Conditions answer 0 without a creature or the character they need;
// actions finish at once without a creature or own character. Move-mode
// words ("RUN", "WALK", "TIPTOE") are offered to the AI module's move-mode
// hook before a word is read, and a word it takes is not read again.
#pragma once

#include "dovidaz/ai/AIScript.h"

#include <cstdint>

struct AICreature;
struct AIScriptInst;
struct AISys;
struct GameObject;

// The take-over approach: how near the target (and the approach point) own
// must come, how long an approach lasts and the wait between searches.
constexpr float kHubTakeOverReach = 1.5f;
constexpr float kHubTakeOverApproach = 2.0f;
constexpr float kHubTakeOverWait = 1.0f;
constexpr float kHubTakeOverFirstSearch = 0.1f;

// The first of P1 and P2 that is player-controlled; null none.
GameObject* HubScript_FirstControlledPlayer();
// Offers the word to the move-mode hook: true when the hook took it.
bool HubScript_MoveModeWord(AICreature* creature, const char* word);
void HubScript_OfferMoveModes(AICreature* creature, char** words, int32_t count);

// ---- Conditions ---------------------------------------------------------------
// Gizmo parse of "ProximityTriggered" and "ObstacleDone": the class gizmo of
// that name of any kind (Gizmos_FindObjectByName), null none.
AIScriptArg HubScript_ParseGizmo(AISys* sys, const char* text, AIScript* script);
// "RandomTimer": with a value v a uniform draw between v/2 and v; without a
// text 1.0. Carried as the parse result's number.
AIScriptArg HubScript_ParseRandomInterval(AISys* sys, const char* text, AIScript* script);

#define HUBSCRIPT_COND(name)                                                           \
    float name(AISys* sys, AIScriptInst* inst, AICreature* creature, const char* text, \
               AIScriptArg arg)
HUBSCRIPT_COND(HubCond_ProximityTriggered);
HUBSCRIPT_COND(HubCond_TakenOverObj);
HUBSCRIPT_COND(HubCond_PlayerTakenOverObj);
HUBSCRIPT_COND(HubCond_EitherPlayerTakenOverObj);
HUBSCRIPT_COND(HubCond_ObstacleDone);
HUBSCRIPT_COND(HubCond_DestPosRange);
HUBSCRIPT_COND(HubCond_RandomTimer);
HUBSCRIPT_COND(HubCond_SpecialAttachActive);
HUBSCRIPT_COND(HubCond_OnFloor);
#undef HUBSCRIPT_COND

// ---- Actions --------------------------------------------------------------------
#define HUBSCRIPT_ACTION(name)                                                           \
    int32_t name(AISys* sys, AIScriptInst* instance, AICreature* creature, char** words, \
                 int32_t count, int32_t firstCall, float dt)
HUBSCRIPT_ACTION(HubAction_TakeOverObj);
HUBSCRIPT_ACTION(HubAction_ProcCratePurchase);
HUBSCRIPT_ACTION(HubAction_SetTimeBase);
HUBSCRIPT_ACTION(HubAction_ActivateChar);
HUBSCRIPT_ACTION(HubAction_TriggerAutoSave);
#undef HUBSCRIPT_ACTION
