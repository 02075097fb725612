// Game-wide switches of the game state that the pause rule reads: the
// area-load screen flag (raised while an area loads behind the loading
// screen), the game's front-end flags, and the menu page during which the
// game may not pause.
#pragma once

#include <cstdint>

extern uint8_t Game_AreaLoadScreen;
extern uint32_t Game_FrontEndFlags;
constexpr uint32_t kGameFrontEndMayPause = 0x2;  // pausing allowed on the front-end level
extern int32_t Game_NoPausePageId;               // -1: none

void GameFlagsResetForTests();
