// The game text viewer and the menu font helpers: a list page of the front
// end that shows every game text with its number (for browsing and
// reviewing the texts), the HUD line that shows one message of the game's
// message list, and the switch of a menu page to its own font and back.
// Main thread only.
//
// The list page's callbacks are for a front-end page to register (its draw
// and update callbacks take TextList_Draw and TextList_Scroll); no page of
// the game registers them yet, nor draws the selected message.
#pragma once

#include <cstdint>

struct ApiMenuPageState;

// The selected message of the message list (game/flow/MessageList.h), -1
// none (the start value).
extern int32_t TextViewer_Selected;

// The message at index becomes the selected one when index > 0 and the list
// holds a non-empty text there; otherwise nothing changes.
void TextViewer_Select(int32_t index);

// The HUD line of the selected message: nothing without one (or when its
// entry has been emptied since). The HUD font at size 8 becomes current and
// the text, converted into a 16-bit wide text (cut to
// kTextViewerWideChars - 1 characters, invalid UTF-8 decoded as the wide
// conversion rules say), goes back to UTF-8 for the wrapping printer: at
// (-0.85, 0.175), depth 1, scale 0.79, wrap width 1.7, one line setting, in
// colour (0x7F, 0x5F, 0x00) with alpha trunc(fade x 128) (fade taken in
// 0 to 1).
constexpr int32_t kTextViewerWideChars = 256;
void TextViewer_DrawSelected(float fade);

// The list page's input: a back request closes the page (ApiMenu_PopPage).
// Otherwise, only while player 1's or player 2's pad holds the jump button,
// an up request lowers the scroll value by 5 (below the minimum it becomes
// the maximum) and a down request raises it by 5 (above the maximum it
// becomes the minimum); the selected row becomes scroll - scrollMin. A page
// whose maximum is below its minimum does not scroll. Nothing for null.
void TextList_Scroll(ApiMenuPageState* page);

// The list page's drawing: row height 2, row spacing twice the menu's line
// height, first row at -0.75; row i sits at y = -0.75 + (i - scroll) x
// spacing. For every game text a blank menu line is printed (with the menu
// text scale 0.6 and the row height for the call, put back afterwards) and,
// while the menu layer is not busy and -1.25 <= y < 1.25, the row is drawn:
// its number ending at x -0.76 and its text with its button tokens
// expanded from x -0.74, both through the wrapping printer at scale 0.6,
// one line. Colours: a marked text prints in the menu's text colour, on the
// selected row in the highlight the blink flag picks (highlight 0 while it
// is set), blended towards the text colour by the menu's fade while that is
// positive; an unmarked text prints in (255, 0, 0), on the selected row
// (255, 255, 255) while the blink flag is set and (255, 0xBF, 0) otherwise.
// Without the game texts loaded the list is empty. Nothing for null.
void TextList_Draw(ApiMenuPageState* page);

// A page with its own font: the font becomes current at size 24, the menu
// text scale pair is kept and multiplied by the page's two scale factors,
// and the menu text colour becomes white; 1. A page without a font (or
// null): 0, nothing changed. A second push before the pop keeps the first
// saved pair, so that the pop gives back the pair from before both.
int32_t MenuPage_PushFont(ApiMenuPageState* page);
// A page with its own font: the framework's default font and then the HUD
// font become current again, the saved scale pair is put back (exactly, and
// only after a push) and the menu text colour becomes white. Nothing for a
// page without a font.
void MenuPage_PopFont(ApiMenuPageState* page);

// A page callback that does nothing: 0.
int32_t MenuPage_NoAction();

// No selected message, no saved scale pair.
void TextViewerResetForTests();
