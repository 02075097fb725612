/*
 * Has no effect and never reads its argument, null included.
 */
#include "game/levels/SfxRefresh.h"

void Level_RefreshSfxLists(WorldInfo*) {}
