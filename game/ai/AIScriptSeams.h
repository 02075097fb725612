// What the game's start-up asks of the AI scripting before the script
// compiler and the condition library exist: the game's registration with
// the AI scripting (noted in the seam log) and the switch that makes the
// script load read the compiled scripts of "scripts\ai.pak" first.
#pragma once

#include <cstdint>

void AI_RegisterGame();

void AIScript_SetUsePak(int32_t on);
// The switch as last set (0 at start).
extern int32_t AIScript_UsePak;

void AIScriptSeamsResetForTests();
