// The door pages test before the door gizmos' menu pages exist: whether a
// menu page is one of the four door pages (none is yet, unless a test lists
// them).
#pragma once

#include <cstdint>

bool Doors_IsDoorPage(int32_t pageId);
extern int32_t Doors_PageIds[4];  // -1 none

void DoorPageSeamsResetForTests();

// Whether the menu page is one of the eight interaction pages that stop
// hits (and make creatures ignore the players): none is yet, unless a test
// lists them.
bool Pages_BlocksHits(int32_t pageId);
extern int32_t Pages_HitBlockingIds[8];  // -1 none
