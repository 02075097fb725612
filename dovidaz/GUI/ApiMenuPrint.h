// Printing menu entry lines, and the menu layer's colours: the colour entry
// lines are printed in, the colour the pause menus use and the layer's
// current alpha. Until the menu pages draw, each entry line is recorded: the
// seam log notes "ApiMenu_PrintEntry" and the last call is kept. Main thread
// only.
#pragma once

#include <cstdint>

#include "dovidaz/GUI/ApiMenu.h"
// The colour entry lines are printed in; white at start.
extern ApiMenuColour ApiMenu_TextColour;
// The pause menus' colour; white at start until the menu pages set it.
extern ApiMenuColour ApiMenu_PauseColour;
// The layer's current alpha (0 to 255); 255 at start.
extern uint8_t ApiMenu_Alpha;

// The menu layer's text settings the pages print with: the text scale pair
// (x, y), the two highlight colours of the selected entry (the blink flag
// picks one), the fade value (0 to 1; a positive value blends the highlight
// towards the text colour) and the line height in screen units. The menu
// pages set them; at start scale 1 and 1, yellow and amber highlights, no
// fade and line height 0.05.
struct ApiMenuTextSettings {
    float scale[2];
    ApiMenuColour highlight[2];
    float fade;
    float lineHeight;
};
extern ApiMenuTextSettings ApiMenu_Text;

struct ApiMenuPrintRecord {
    int32_t calls;
    const ApiMenuPageState* menu;
    char text[128];  // cut to fit
    uint8_t alpha;
    ApiMenuColour colour;  // the text colour in force at the call
};
extern ApiMenuPrintRecord ApiMenu_PrintRecord;

// The record cleared and the colours, alpha and text settings back to their
// start.
void ApiMenuPrintResetForTests();
