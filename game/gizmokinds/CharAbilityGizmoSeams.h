// What the character abilities ask of the shop before it is built: the
// global character
// list of the vehicle smart bomb (the list of character types; its lookup
// is CharList_IndexOf of the pickups). Until the shop fills it the list is
// empty, so no type is found; tests set it. Main thread only.
#pragma once

#include <cstdint>

struct CharRosterEntry;
struct GameObject;

// The tube test of the rolling bombs is Tube_IsCarrying
// (game/gizmokinds/transport/GizmoTube.h).

// The global character list: its entries and their count (null and 0
// until the shop fills them).
extern const CharRosterEntry* CharList_Global;
extern int32_t CharList_GlobalCount;

void CharAbilityGizmoSeamsResetForTests();
