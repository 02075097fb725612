// The game's gizmo kinds: the kind list of the running game variant, handed
// to the gizmo-type table once during the permanent data load.
#pragma once

#include <cstdint>

struct GizmoTypeEntry;

// The word handed to the table with the list: a limit of the level data.
constexpr int32_t kGameGizTypesWord = 45;
constexpr int32_t kGameGizTypesCount = 37;

// The kinds of variant 2 in registry order, ended by a null entry.
extern const GizmoTypeEntry GameGizTypes_Variant2[kGameGizTypesCount + 1];

// Registers the kinds of GameVariant: variant 2's list; the other variants'
// lists belong to other data sets and are not part of this game, so nothing
// is registered for them (with one warning). A second call changes nothing.
void RegisterGizmoTypes_GAME(uintptr_t* cursor, uintptr_t* end);

void GameGizTypesResetForTests();
