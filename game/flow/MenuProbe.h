// Test driver of the running game for the text-menu layer's pages, which only
// later game code (the pause and front-end menus) opens:
// QO_MENU_PAGE="<level frame> <page id>" pushes that page on that level frame
// and, once the page has been drawn, reports each entry line of that draw on
// the log ("menu probe: page <id> entry <n>: <text>") and then how many there
// were ("menu probe: page <id> drew <count> entries"). A bad value is refused
// whole with a warning naming the variable.
#pragma once

#include <cstdint>

// One level frame of the driver (nothing while the variable is not set).
void MenuProbe_Step();

// The parser, for the tests: false for a value that is not whole (a frame
// from 0 to 100000 and a page id from 0 to 1031).
bool MenuProbe_Parse(const char* text, int32_t* frame, int32_t* page);

void MenuProbeResetForTests();
