/*
 * Supplies the shop panel's fixed layout and records button-prompt requests.
 */
#include "game/hud/ShopPanelSeams.h"

#include "davade/qocore/qoseams.h"

constinit const HudShopPanelLayout Hud_ShopPanel = {0.0f, -0.55f, -0.7f, 1.6f, -0.12f};

constinit HudButtonPromptRecord Hud_ButtonPromptRecord = {};

void Hud_DrawButtonPrompts(int32_t acceptPrompt, int32_t backPrompt, int32_t acceptText) {
    QoSeamCall("Hud_DrawButtonPrompts");
    HudButtonPromptRecord& r = Hud_ButtonPromptRecord;
    // The count accumulates while the arguments below are overwritten, so only the latest request
    // can be read back.
    ++r.calls;
    r.acceptPrompt = acceptPrompt;
    r.backPrompt = backPrompt;
    r.acceptText = acceptText;
}

void ShopPanelSeamsResetForTests() { Hud_ButtonPromptRecord = HudButtonPromptRecord{}; }
