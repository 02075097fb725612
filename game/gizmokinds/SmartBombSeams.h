// What the vehicle smart bomb asks of the shop's character list before the
// shop builds it: the list of character types (the global character list)
// and the lookup of a type in a list. Until the shop fills it the list is
// empty, so no type is found; tests set it.
#pragma once

#include <cstdint>

// The global character list: its type ids and their count (null and 0
// until the shop fills them).
extern const int16_t* CharList_Global;
extern int32_t CharList_GlobalCount;

// The position of the type id among the first `count` entries of the list;
// -1 when it is not there, for a null list or a count of 0 or less.
int32_t CharList_IndexOf(int32_t typeId, const int16_t* list, int32_t count);

void SmartBombSeamsResetForTests();
