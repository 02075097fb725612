/*
 * Holds the one filter pointer, null before any dynamic initialiser runs.
 */
#include "game/hud/WhipUseSeams.h"

constinit HintFilterFn Hints_FilterHook = nullptr;

void HintFilterResetForTests() { Hints_FilterHook = nullptr; }
