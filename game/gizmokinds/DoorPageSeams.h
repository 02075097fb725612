// The door pages test before the door gizmos' menu pages exist: whether a
// menu page is one of the four door pages (none is yet, unless a test lists
// them).
#pragma once

#include <cstdint>

bool Doors_IsDoorPage(int32_t pageId);
extern int32_t Doors_PageIds[4];  // -1 none

void DoorPageSeamsResetForTests();
