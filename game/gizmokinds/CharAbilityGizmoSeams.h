// What the character abilities ask of the gizmos and the shop before those
// are built: the tube test of the rolling bombs, and the global character
// list of the vehicle smart bomb (the list of character types; its lookup
// is CharList_IndexOf of the pickups). Until the shop fills it the list is
// empty, so no type is found; tests set it. Main thread only.
#pragma once

#include <cstdint>

struct CharRosterEntry;
struct GameObject;

// 1 while the character is in the "Tube" state with the tube carrying it,
// else 0 (null: 0).
int32_t Tube_Test(const GameObject* character);

// The global character list: its entries and their count (null and 0
// until the shop fills them).
extern const CharRosterEntry* CharList_Global;
extern int32_t CharList_GlobalCount;

void CharAbilityGizmoSeamsResetForTests();
