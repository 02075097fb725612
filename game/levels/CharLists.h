// The character list as the level data sees it: the character types read from
// the character type list (game/characters/CharTypes.h), looked up by name,
// given handlers by groups, and the master list of extra models that must be
// loaded with certain characters.
#pragma once

#include <cstdint>

#include "game/characters/CharTypes.h"

// Installs the character list (the start-up load does, after reading it; a
// null list or a negative count empties it). Characters are indices into it.
void CharList_Set(CharTypeInfo* types, int32_t count);
int32_t CharList_Count();
// The character at index; null outside the list.
CharTypeInfo* CharList_Get(int32_t index);

// The index of the first character whose name equals name without regard to
// case; -1 for none, a null name or an empty list.
int32_t CharList_FindByName(const char* name);

// The default character type (an index of the list), -1 none. A type whose
// base type (its typeId) is this one counts as a default-bodied character.
extern int16_t CharList_DefaultType;

// For every character whose load flags masked by maskA equal valueA (when
// maskA is not 0), whose type's first flag word masked by maskB equals valueB
// (when maskB is not 0) and whose group is group (when group is not -1): sets
// the handlers that are not null and the value when it is not 0.
void CharList_SetHandlers(uint32_t maskA, uint32_t valueA, uint32_t maskB, uint32_t valueB,
                          int32_t group, CharTypeHandler handler, CharTypeHandler handler2,
                          int32_t value);

// ---- Extra models ---------------------------------------------------------
// A row of the extra-model list: the model (a character type, through
// modelId) is loaded with the character whose id *requiredId is, or, for a
// row without one, with any character of the group (-1 none). The list ends
// with {null, -1, null}.
struct ExtraModelRow {
    const int16_t* requiredId;
    int32_t group;
    const int16_t* modelId;
};

// Builds the master list at *cursor (aligned for its pointers, 4 at least): the static rows (up to
// their terminator; null for none), then per character in list order a row
// for its customiser part block's face model (when the block exists and the
// model is not -1), its secondary model (not 0 or -1), its whip model (when
// the type has a whip and the model is not -1) and the cloak model (when the
// type has a cloak and ExtraModelList_CloakType is set and not -1), then the
// terminator. The list is kept as ExtraModelList_Master and returned; the
// cursor moves past the terminator. Nothing is built (null, cursor unchanged)
// when the list would pass end.
ExtraModelRow* ExtraModelList_CreateMaster(const ExtraModelRow* rows, uintptr_t* cursor,
                                           uintptr_t end);
extern ExtraModelRow* ExtraModelList_Master;
// Where the game keeps the cloak's character type (null: not set).
extern const int16_t* ExtraModelList_CloakType;

// The extra models to load for count entries of stride bytes each starting
// with a 16-bit character index: the model ids of the master rows that apply,
// each once, at most capacity - 1 of them, then -1. Returns the ids written
// (the -1 not counted). Nothing is written without entries, rows, output or a
// capacity of at least 2.
int32_t CharLoadList_Build(const void* entries, int32_t count, int32_t stride,
                           const ExtraModelRow* master, int16_t* out, int32_t capacity);

void CharListsResetForTests();
