// The interaction pages' test before those menu pages exist.
#pragma once

#include <cstdint>

void DoorPageSeamsResetForTests();

// Whether the menu page is one of the eight interaction pages that stop
// hits (and make creatures ignore the players): none is yet, unless a test
// lists them.
bool Pages_BlocksHits(int32_t pageId);
extern int32_t Pages_HitBlockingIds[8];  // -1 none
