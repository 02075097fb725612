// The immediate text-menu layer's page stack: pages are pushed by number and
// popped when they finish; the boot sequence waits until the stack is empty.
//
// The menu pages themselves (their entries, drawing and input) are not here
// yet. A page can be pushed only when the GUI knows it: the GUI installs a
// page check once it has menu pages; until then every push is refused.
// Main thread only.
#pragma once

#include <cstdint>

constexpr int32_t kApiMenuStackMax = 16;

// Empties the page stack.
void ApiMenu_Reset();
// Pushes the page with its argument; the third word is -1 for the framework's
// pushes. 1 when pushed; 0 for a page the GUI does not know or a full stack.
int32_t ApiMenu_PushPage(int32_t page, int32_t argument, int32_t parent);
// Pops the top page; 0 when the stack was empty.
int32_t ApiMenu_PopPage();
int32_t ApiMenu_GetStackDepth();

using ApiMenuPageCheck = bool (*)(int32_t page);
// Installs the GUI's page check; null: no page is known.
void ApiMenu_SetPageCheck(ApiMenuPageCheck check);

void ApiMenuResetForTests();
