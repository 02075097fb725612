// The game's action table for the AI scripts: 453 named rows, each with its
// action function and its word (byte 0 the row's stored flag, 1 on 46 rows;
// bytes 1 to 3 are written when the AI scripting numbers the table at
// registration), ended by a row whose name is null.
//
// The rows "FaceLocator", "FollowPlayer" and "GoToLocator" run the built-in
// movement commands of the same names (dovidaz/ai/MoveOrders.h); "SetLocator"
// runs the game's own (LocatorActions.h) with the other locator, route and
// snap rows.
// The hub rows 365 to 377 run the hub services' actions (game/ai/HubScript.h,
// BusStops.h, WanderSplines.h, PurchaseSys.h and HubCreatures.h).
// "PullLever" and the gizmo-use rows run GizmoUseActions.h, the fighting and button
// rows ("AttackOpponent" among them) those of CombatActions.h,
// "StartParachuting" the one of ParachuteActions.h. Rows 0 to 5, 46, 57, 74,
// 75 and 102 run the activation and set actions (ActivationActions.h). Rows
// 41, 185 and 232 share the function of the row before them. The speed,
// range, scale and spline rows run MoveTuneActions.h. The rows of
// the switch family run SwitchActions.h's routines, the behaviour, value
// and hit-point rows the functions of BehaviourActions.h.
// Every row runs an action of its own; the build refuses a row without one.
#pragma once

#include "dovidaz/ai/AIScript.h"

#include <array>
#include <cstdint>

constexpr int32_t kAIGameActionRows = 453;

// The table, its end row included. Writable: registration numbers it.
extern std::array<AIScriptActionDef, kAIGameActionRows + 1> AIGame_Actions;

void AIActionTableResetForTests();
