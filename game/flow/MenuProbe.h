// A test driver of the running game for the menu pages that later game code
// (the front end, the pause menu) opens: QO_MENU_PAGES="<frame>:<page>[,
// <frame>:<page>...]" pushes each page at that frame of level play (counted
// from the first level update), in the order given, and notes each push on
// the log ("menu probe: page N opened at level frame F", or "refused" when
// the page table has no such page). Once an opened page has been drawn, the
// entry lines of that draw follow ("menu probe: page N entry E: <text>",
// then "menu probe: page N drew C entries"). A bad value is refused whole
// with a warning naming the variable.
//
// QO_MENU_TRACE=1 follows the pages the game itself opens: whenever another
// page comes on top of the menu stack, "menu probe: page N on top at level
// frame F" (N -1 when the stack is empty), then that page's entry lines as
// above once it has been drawn.
#pragma once

#include <cstdint>

constexpr int32_t kMenuProbePagesMax = 8;

struct MenuProbePush {
    int32_t frame;
    int32_t page;
};

// One level frame of the driver (nothing while the variable is unset).
void MenuProbe_Step();
// The trace: once every in-level frame, paused or not (a paused level is
// not updated; its pages are); the level frame does not advance.
void MenuProbe_Trace();

// The parser, for the tests: the pushes read (frames never go back), or -1
// for a value that is not whole.
int32_t MenuProbe_Parse(const char* text, MenuProbePush (&out)[kMenuProbePagesMax]);
