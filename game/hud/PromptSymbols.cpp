/*
 * Returns the caller's own pointer, which must outlive its use.
 */
#include "game/hud/PromptSymbols.h"

const char* HudPrompt_ButtonSymbol(const char* token) { return token ? token : ""; }
