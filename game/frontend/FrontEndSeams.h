// What the game's top level asks of the front end before its menus and
// screens exist: the language-dependent set-up, and the game's menu pages
// with their callback, which the start-up registers with the menu layer.
#pragma once

#include <cstdint>

struct ApiMenuPageDef;

// The game's language-dependent set-up: noted in the seam log.
void FrontEnd_LanguageSetup();

// The game's menu page definitions (their contents come with the menus).
constexpr int32_t kGameMenuPageCount = 40;
extern const ApiMenuPageDef kGameMenuPages[kGameMenuPageCount];
// The game's menu callback: handles nothing yet (0).
int32_t GameMenu_Callback(int32_t page, int32_t event, int32_t value);
