/*
 * Scrolls and draws a numbered list of the game texts, prints one chosen message on the HUD, and
 * switches a menu page to its own font and back. The scroll callback leaves its result in the
 * page's scroll and selectedRow, which the draw callback reads to place the rows and pick the
 * highlighted one. Drawing and font switching both change the global menu text scale: the list
 * puts it back before returning, while the push keeps it in one file-wide slot until the pop, so
 * the two calls must be paired.
 */
#include "game/interactions/TextViewer.h"

#include "game/characters/padinput.h"
#include "game/flow/MessageList.h"
#include "game/framework/ZuboGameFramework.h"
#include "game/interactions/GameClocks.h"
#include "game/interactions/PlayerPads.h"
#include "game/levels/MenuInput.h"

#include "davade/pc/qopad.h"
#include "davade/qo3d/qofont.h"
#include "davade/qocore/qowstr.h"
#include "davade/qofile/qogametext.h"
#include "dovidaz/Framework/GameFramework.h"
#include "dovidaz/GUI/ApiMenu.h"
#include "dovidaz/GUI/ApiMenuPage.h"
#include "dovidaz/GUI/ApiText.h"

#include <cmath>
#include <cstdio>

constinit int32_t TextViewer_Selected = -1;

namespace {

constexpr int32_t kTextViewerScrollStep = 5;
// Size of the buffer for one row's text after its button tokens are expanded.
constexpr int32_t kTextViewerPreparedBytes = 512;
// Three UTF-8 bytes at most for each 16-bit character, and the terminator.
constexpr int32_t kTextViewerUtf8Bytes = 3 * kTextViewerWideChars + 1;

struct TextViewerSavedScale {
    float scale[2];
    bool saved;
};
// One slot for all pages, so nested pushes share it and the first pop empties it.
constinit TextViewerSavedScale TextViewer_SavedScale = {};

bool TextViewer_PadHoldsJump(int32_t player) {
    if (!Game_Pads || player < 0 || player >= kFrameworkPadSlots)
        return false;
    // A slot of the pad array may be null, which counts as a pad with nothing held.
    const QoPad* pad = Game_Pads[player];
    return pad && (pad->state.buttons & kPadInputJump);
}

// The result is cut, not rounded: from 255 to 0 at f = 0.5 gives 127. The caller keeps f within 0
// to 1, so the value stays between the two ends and fits the byte.
uint8_t TextViewer_Blend(uint8_t from, uint8_t to, float f) {
    return uint8_t(float(from) + (float(to) - float(from)) * f);
}

ApiMenuColour TextViewer_RowColour(int32_t entry, bool selected) {
    const bool blink = GameClock_Values.blink != 0;
    if (!g_zuboapiText.IsMarked(entry)) {
        if (!selected)
            return {255, 0, 0};
        return blink ? ApiMenuColour{255, 255, 255} : ApiMenuColour{255, 0xBF, 0};
    }
    const ApiMenuColour normal = ApiMenu_TextColour;
    if (!selected)
        return normal;
    const ApiMenuColour h = ApiMenu_Text.highlight[blink ? 0 : 1];
    const float fade = ApiMenu_Text.fade;
    // Written as a negated test so that a NaN fade also gives the plain highlight. At a fade of 1
    // or more the selected row has the same colour as the other marked rows.
    if (!(fade > 0.0f))
        return h;
    const float f = fade < 1.0f ? fade : 1.0f;
    return {TextViewer_Blend(h.red, normal.red, f), TextViewer_Blend(h.green, normal.green, f),
            TextViewer_Blend(h.blue, normal.blue, f)};
}

// The table pointer is tested before the count is asked for, and a negative count becomes 0, so
// the draw loop does not run in either case.
int32_t TextViewer_EntryCount() {
    if (!g_zuboapiText.texts)
        return 0;
    const int32_t n = g_zuboapiText.GetCount();
    return n > 0 ? n : 0;
}

}  // namespace

void TextViewer_Select(int32_t index) {
    // Index 0 and negative values are ignored rather than clearing the selection, so the earlier
    // choice stays.
    if (index <= 0)
        return;
    const char* text = MessageList_Get(index);
    if (!text || !text[0])
        return;
    TextViewer_Selected = index;
}

void TextViewer_DrawSelected(float fade) {
    if (TextViewer_Selected <= 0)
        return;
    const char* text = MessageList_Get(TextViewer_Selected);
    if (!text)
        return;
    GameText_SelectHudFont();
    QoQFntSetSize(nullptr, 8.0f, 8.0f);

    char16_t wide[kTextViewerWideChars];
    wide[0] = 0;
    QoUtf8DecodeCap(wide, kTextViewerWideChars, text);
    char line[kTextViewerUtf8Bytes];
    char* out = line;
    // The loop is bounded by the array as well as by the terminator. At most 256 units of three
    // bytes each give 768 bytes, which leaves one byte of `line` for the final zero.
    for (int32_t i = 0; i < kTextViewerWideChars && wide[i]; ++i)
        out = QoUtf8EncodeChar(out, wide[i]);
    *out = 0;

    // NaN and negative fades give 0, anything above 1 full alpha.
    const float f = fade > 0.0f ? (fade < 1.0f ? fade : 1.0f) : 0.0f;
    // Full alpha is 128 here, not 255: a fade of 0.5 gives 64.
    const uint8_t alpha = uint8_t(std::trunc(f * 128.0f));
    ApiText_PrintWrapped(line, -0.85f, 0.175f, 1.0f, 0.79f, 0.79f, 0, 0, 0x7F, 0x5F, 0x00, 1.7f, 1,
                         nullptr, 0, alpha, 0);
}

void TextList_Scroll(ApiMenuPageState* page) {
    if (!page)
        return;
    // Tested before the jump button, so the page can be closed without holding it.
    if (page->back) {
        ApiMenu_PopPage();
        return;
    }
    if (!TextViewer_PadHoldsJump(0) && !TextViewer_PadHoldsJump(1))
        return;
    const int32_t low = page->scrollMin;
    const int32_t high = page->scrollMax;
    if (high < low)
        return;
    int32_t value = page->scroll;
    if (page->up) {
        // A step past the limit lands on the opposite limit and the overshoot is dropped. With a
        // range of 0 to 12, going down from 10 gives 15 and so 0, and going up from 3 gives -2 and
        // so 12.
        value -= kTextViewerScrollStep;
        if (value < low)
            value = high;
    }
    // Runs on the value the up request has already changed. With both set at 0 in a range of 0 to
    // 12, up wraps to 12 and down then wraps back to 0.
    if (page->down) {
        value += kTextViewerScrollStep;
        if (value > high)
            value = low;
    }
    page->scroll = int16_t(value);
    // The draw callback compares this row with the text's index, counted from 0, whatever the
    // minimum is.
    page->selectedRow = int16_t(value - low);
}

void TextList_Draw(ApiMenuPageState* page) {
    if (!page)
        return;
    page->rowHeight = 2.0f;
    page->rowSpacing = 2.0f * ApiMenu_Text.lineHeight;
    page->firstRowOffset = -0.75f;
    const float spacing = page->rowSpacing;
    const float savedScale[2] = {ApiMenu_Text.scale[0], ApiMenu_Text.scale[1]};
    ApiMenu_Text.scale[0] = 0.6f;
    ApiMenu_Text.scale[1] = page->rowHeight;

    const int32_t count = TextViewer_EntryCount();
    // Scrolling moves the whole list up: with a scroll of 5, row 5 stands at the first row's
    // offset and row 0 five spacings above it.
    float running = page->firstRowOffset - float(page->scroll) * spacing;
    char number[16];
    char prepared[kTextViewerPreparedBytes];
    for (int32_t i = 0; i < count; ++i) {
        // The blank line moves the menu's layout on by one row.
        ApiMenu_PrintTextPaused(page, "");
        running += spacing;
        // entryY holds the place of the next row, so this row's own y is one spacing less.
        page->entryY = running;
        const float y = running - spacing;
        // Skips the drawing alone. The blank line and the running offset above have been handled
        // by then, so hidden rows still take up their space in the layout.
        if (PlayerPad_Words.menuBusy || y < -1.25f || y >= 1.25f)
            continue;
        const ApiMenuColour c = TextViewer_RowColour(i, i == page->selectedRow);
        std::snprintf(number, sizeof number, "%i", i);
        ApiText_PrintWrapped(number, -0.76f, y, 1.0f, 0.6f, 0.6f, 0, 2, c.red, c.green, c.blue,
                             0.5f, 1, nullptr, 0, ApiMenu_Alpha, 0);
        QoTextExpandButtons(g_zuboapiText.GetText(i), prepared, kTextViewerPreparedBytes);
        ApiText_PrintWrapped(prepared, -0.74f, y, 1.0f, 0.6f, 0.6f, 0, 0, c.red, c.green, c.blue,
                             1.7f, 1, nullptr, 0, ApiMenu_Alpha, 0);
    }
    ApiMenu_Text.scale[0] = savedScale[0];
    ApiMenu_Text.scale[1] = savedScale[1];
}

int32_t MenuPage_PushFont(ApiMenuPageState* page) {
    if (!page || !page->font)
        return 0;
    QoQFntSetCurrent(page->font);
    QoQFntSet(page->font);
    QoQFntSetSize(page->font, 24.0f, 24.0f);
    // A nested push skips the saving but still multiplies: factors of 0.5 and 0.5 leave a quarter
    // of the saved scale until the pop.
    if (!TextViewer_SavedScale.saved) {
        TextViewer_SavedScale.scale[0] = ApiMenu_Text.scale[0];
        TextViewer_SavedScale.scale[1] = ApiMenu_Text.scale[1];
        TextViewer_SavedScale.saved = true;
    }
    ApiMenu_Text.scale[0] *= page->fontScale[0];
    ApiMenu_Text.scale[1] *= page->fontScale[1];
    ApiMenu_TextColour = {255, 255, 255};
    return 1;
}

void MenuPage_PopFont(ApiMenuPageState* page) {
    // The page must still have the font it was pushed with, since without one the saved scale is
    // not put back.
    if (!page || !page->font)
        return;
    QoQFnt* defaultFont = g_gameFramework ? g_gameFramework->defaultFont : nullptr;
    if (defaultFont) {
        QoQFntSetCurrent(defaultFont);
        QoQFntSet(defaultFont);
    }
    GameText_SelectHudFont();
    if (TextViewer_SavedScale.saved) {
        ApiMenu_Text.scale[0] = TextViewer_SavedScale.scale[0];
        ApiMenu_Text.scale[1] = TextViewer_SavedScale.scale[1];
        TextViewer_SavedScale.saved = false;
    }
    // White is set outright; the colour from before the push is not kept.
    ApiMenu_TextColour = {255, 255, 255};
}

int32_t MenuPage_NoAction() { return 0; }

void TextViewerResetForTests() {
    TextViewer_Selected = -1;
    TextViewer_SavedScale = {};
}
