// The game's registration with the AI module: its condition table (316
// rows, searched before the built-in conditions), its action table
// (game/aiactions/AIActionTable.h), the host hooks through which the AI
// module asks the game about characters and level objects
// (game/ai/AIGameHooks.h), the AI defaults and the route-link rules.
//
// Each row has its test and, where the row takes an argument word, its
// parse; the rows whose tests belong to the script actions keep stand-ins
// (0, or 1e9 for the distance rows) with their parses in place.
#pragma once

#include "dovidaz/ai/AIScript.h"

#include <cstdint>

struct GameObject;

constexpr int32_t kAIGameConditionRows = 316;
// The table, its end row included.
extern const AIScriptConditionDef AIGame_Conditions[kAIGameConditionRows + 1];

// Once, from ZuboGameFramework::InitOnce: numbers and registers the action
// table, registers the condition table, installs the hooks (in a fixed
// order), sets the AI defaults (obstacle half height 0.2, the creature
// defaults {1, 0, 0, 0.0, 0.0}, script mode 1) and sets the link rules with
// flag 0. Calls no hook.
void AIGame_Register();

// The route-link rules of the current level: clears the level-start route
// hook and the link-kind table, registers "Permanent Block", "Temporary
// Block" and "Link Obstacle", installs the link tests (the plain pair for
// flag 0, the alternative pair otherwise), the link-condition test and the
// level-start route hook, then runs the game variant's link-keyword set-up
// (variants 1 to 3; others add nothing).
void AIGame_SetLinkRules(int32_t flag);
// The level start's route hook (null: none).
extern void (*AIGame_LevelStartRouteHook)(AISys* sys);

// The game variant's link check of the character; for a variant other than
// 1, 2 or 3 the variant number itself.
uint32_t AIGame_VariantLinkCheck(GameObject* character);

void AIGameTablesResetForTests();
