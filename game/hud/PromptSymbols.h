// The controller symbol texts of on-screen button prompts. Until the HUD's
// prompt builder knows the pads' symbols, the symbol of a button token is
// the token itself ("[T]" for the tag button).
#pragma once

// The symbol text of the button the token names; "" for null.
const char* HudPrompt_ButtonSymbol(const char* token);
