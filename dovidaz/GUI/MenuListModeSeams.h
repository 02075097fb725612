// The list mode of the menu pages that list characters to choose from, set
// by the game before it opens such a page; the pages read it once they
// exist. Setting it is noted in the seam log.
#pragma once

#include <cstdint>

extern int32_t ApiMenu_ListMode;  // 0 at start
// Recorded: "ApiMenu_SetListMode".
void ApiMenu_SetListMode(int32_t mode);

void MenuListModeSeamsResetForTests();
