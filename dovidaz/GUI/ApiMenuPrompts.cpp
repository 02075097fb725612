/*
 * Puts button prompts on screen and turns bound controls into text. The prompt bar composes lines
 * holding [[...]] tags and leaves it to the text layer to expand them while printing, so the same
 * code serves pads and keyboards. The remaining functions set prompt states on GUI objects, name a
 * player's control and look up the menu layer's GUI objects.
 */
#include "davade/pc/qoinputnames.h"
#include "davade/pc/qoinputseams.h"
#include "dovidaz/GUI/ApiMenu.h"
#include "dovidaz/GUI/ApiText.h"
#include "dovidaz/GUI/ApiTextStandard.h"
#include "dovidaz/GUI/GUIClip.h"
#include "dovidaz/GUI/GUIDrawObject.h"
#include "dovidaz/GUI/GameGUIThing.h"

#include <cstdio>

constinit ApiMenuGuiBinding ApiMenu_GuiBinding = {};

namespace {

constexpr float kApiMenuPromptsX = 0.85f;
constexpr float kApiMenuPromptsScale = 0.4f;  // 0.8 x the menu text scale
// In ApiText_PrintEx bit 8 ends the text at x and bit 2 starts it there; both values add bit 4,
// which shifts the line by half its height.
constexpr int32_t kApiMenuPromptsRightFlags = 12;
constexpr int32_t kApiMenuPromptsLeftFlags = 6;

// The prompt device is a pad when its device id is 0 to 3.
bool ApiMenuPromptsOnPad() {
    const int32_t device = QoInputGetPromptDevice();
    return device >= 0 && device <= 3;
}

}  // namespace

void ApiMenu_DrawPromptBarEx(int32_t showSelect, int32_t showBack, int32_t showAdjust,
                             int32_t rightAligned, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    const char* selectWord = ApiText_Standard("GEN_SELECT");
    const char* backWord = ApiText_Standard("GEN_BACK");
    char texts[3][160];
    // The icon goes on the side of the screen edge: after the word on the right, before it on the
    // left.
    std::snprintf(texts[0], sizeof texts[0], rightAligned ? "%s [[accept]]" : "[[accept]] %s",
                  selectWord);
    std::snprintf(texts[1], sizeof texts[1], rightAligned ? "%s [[back]]" : "[[back]] %s",
                  backWord);
    // Here the device decides the layout, not the alignment.
    std::snprintf(
        texts[2], sizeof texts[2],
        ApiMenuPromptsOnPad() ? "[[padleft]] %s [[padright]]" : "%s [[padleft]] / [[padright]]",
        selectWord);
    const int32_t shown[3] = {showSelect, showBack, showAdjust};
    const float h = kApiMenuLineStep * 0.8f * ApiText_IconScale;
    // Each shown line first lifts y by one step, so the last one lands at h - 0.9 whatever the
    // count. With icon scale 1, h is -0.0853: three lines print at -0.815, -0.900 and -0.985, a
    // single one at -0.985.
    float y = 2.0f * h - 0.9f;
    for (int32_t i = 0; i < 3; ++i)
        if (shown[i])
            y -= h;
    const float x = rightAligned ? kApiMenuPromptsX : -kApiMenuPromptsX;
    const int32_t flags = rightAligned ? kApiMenuPromptsRightFlags : kApiMenuPromptsLeftFlags;
    for (int32_t i = 0; i < 3; ++i) {
        if (!shown[i])
            continue;
        ApiText_PrintShadowed(texts[i], x, y, 1.0f, kApiMenuPromptsScale, kApiMenuPromptsScale, 0,
                              flags, r, g, b, a);
        y += h;
    }
}

void ApiMenu_DrawPromptBar(int32_t showSelect, int32_t showBack, int32_t rightAligned, uint8_t r,
                           uint8_t g, uint8_t b, uint8_t a) {
    ApiMenu_DrawPromptBarEx(showSelect, showBack, 0, rightAligned, r, g, b, a);
}

void ApiMenu_ShowGuiPrompts(GUIDrawObject* guiObject, int32_t adjusting) {
    if (!guiObject)
        return;
    // With adjusting 0 the pair gets 1 and 0, with 1 it gets 0 and 1, with 2 it gets 0 and 2.
    if (GUIDrawObject* select = guiObject->FindDescendant("SelectPrompt"))
        select->SetVisibilityOverride(adjusting == 0 ? 1 : 0);
    if (GUIDrawObject* adjust = guiObject->FindDescendant("AdjustPrompt"))
        adjust->SetVisibilityOverride(adjusting & 3);
}

const char* ApiText_ControlName(int32_t action, int32_t player1, int32_t player2) {
    // Sized so that both names with their marks always fit the shared text.
    static char text[kApiTextControlNameBytes];
    // 28 bytes hold 27 characters. " (1)" makes 31, which fills withOne with its terminator, and
    // "/", 27 more and " (2)" make 63, which fills the 64 of text. Changing one size means redoing
    // this sum.
    char first[kApiTextControlNameBytes / 2 - 4] = {};
    char second[kApiTextControlNameBytes / 2 - 4] = {};
    if (player1 && player2) {
        QoInputPlayerControlName(0, action, first, int32_t(sizeof first));
        QoInputPlayerControlName(1, action, second, int32_t(sizeof second));
        char withOne[kApiTextControlNameBytes / 2];
        std::snprintf(withOne, sizeof withOne, "%s (1)", first);
        std::snprintf(text, sizeof text, "%s/%s (2)", withOne, second);
    } else if (player1 || player2) {
        QoInputPlayerControlName(player1 ? 0 : 1, action, first, int32_t(sizeof first));
        std::snprintf(text, sizeof text, "%s", first);
    } else {
        std::snprintf(text, sizeof text, "???");
    }
    // The next call overwrites this buffer, so use or copy one name before asking for another.
    return text;
}

void ApiMenu_BindGui() {
    ApiMenuGuiBinding& b = ApiMenu_GuiBinding;
    // Cleared before the lookup, so that a failed rebinding leaves null pointers and not those of
    // an earlier page. The four flags go back to 0 as well.
    b = ApiMenuGuiBinding{};
    GUIPage* page = g_gameGUIThing ? g_gameGUIThing->FindPage("ApiMenuPage") : nullptr;
    if (!page)
        return;
    b.page = page;
    b.menu = page->FindDescendant("ApiMenuMenu");
    b.cancelText = page->FindDescendant("CancelText");
    b.selectText = page->FindDescendant("SelectText");
    b.leftRightText = page->FindDescendant("LeftRightText");
}
