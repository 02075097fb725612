// What the shop's text panel takes from the HUD before the HUD lays it out:
// the positions of the panel's two lines, and the context button prompts
// (recorded: the seam log notes "Hud_DrawButtonPrompts"; the calls and the
// last arguments are kept).
#pragma once

#include <cstdint>

// The panel's text column (screen units, centred text), its two lines, the
// wrap width of its texts and the column of the icon beside the price.
struct HudShopPanelLayout {
    float x;
    float firstLine;
    float secondLine;
    float wrapWidth;
    float iconX;
};
extern const HudShopPanelLayout Hud_ShopPanel;

// Draws the context button-prompt boxes of both players: the accept prompt
// and the back prompt; the accept prompt shows the text of `acceptText`
// (-1: no text).
void Hud_DrawButtonPrompts(int32_t acceptPrompt, int32_t backPrompt, int32_t acceptText);

struct HudButtonPromptRecord {
    int32_t calls;
    int32_t acceptPrompt;
    int32_t backPrompt;
    int32_t acceptText;
};
extern HudButtonPromptRecord Hud_ButtonPromptRecord;

void ShopPanelSeamsResetForTests();
