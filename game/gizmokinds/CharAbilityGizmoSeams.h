// What the character abilities ask of the gizmos and the shop before those
// are built: the tube test of the rolling bombs, and the global character
// list of the vehicle smart bomb (the list of character types) with the
// lookup of a type in a list. Until the shop fills it the list is empty, so
// no type is found; tests set it. Main thread only.
#pragma once

#include <cstdint>

struct GameObject;

// 1 while the character is in the "Tube" state with the tube carrying it,
// else 0 (null: 0).
int32_t Tube_Test(const GameObject* character);

// The global character list: its type ids and their count (null and 0
// until the shop fills them).
extern const int16_t* CharList_Global;
extern int32_t CharList_GlobalCount;
// The position of the type id among the first `count` entries of the list;
// -1 when it is not there, for a null list or a count of 0 or less.
int32_t CharList_IndexOf(int32_t typeId, const int16_t* list, int32_t count);

void CharAbilityGizmoSeamsResetForTests();
