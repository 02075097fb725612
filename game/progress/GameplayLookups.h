// Name lookups of the gameplay objects that the character definition files
// use: bolt types, detonator types, particle types and the named locators.
// The bolt, detonator and locator-name lists are read by layers not built
// yet; until then they are name tables that tests fill (null: empty).
#pragma once

#include "davade/qo3d/qonamedinst.h"
#include "game/gameplay/BoltType.h"

#include <cstdint>

struct GameObject;

extern const char* const* BoltType_Names;
extern int32_t BoltType_NameCount;
extern const char* const* DetonatorType_Names;
extern int32_t DetonatorType_NameCount;
extern const char* const* LocatorName_Names;
extern int32_t LocatorName_NameCount;

// The bolt type index of the name, compared without case (game/gameplay/
// BoltTypes.cpp): with a world its 32 level slots first, last to first, then
// the permanent types last to first; -1 for a null or empty name or none.
// While a test's name table (BoltType_Names) is set, its index in that table.
int32_t BoltType_FindByName(const char* name, const void* world);
// The id (index) of the first detonator type whose name equals name exactly
// (case counts); -1 when absent or for a null name.
int32_t DetonatorType_FindByName(const char* name);
// The particle type index of the name (Particles_FindType); -1 for a null or
// empty name or none.
int32_t Particles_FindTypeSafe(const char* name);
// The index of the name in the locator-name list (without regard to case),
// as 16 bits; 0xFFFF when absent or for a null name.
int32_t LocatorName_Find(const char* name);
// Reads the locator-name list from the file (a keyword file: the first word
// of each line is a name, numbered from 0 in file order) into the arena; a
// missing or empty file leaves the list absent. Replaces the list.
void DefinedLocators_Init(const char* fileName, uintptr_t* cursor, uintptr_t* end);
// The name of a locator number; null for a number outside the list.
const char* LocatorName_Get(int32_t number);

// The global list of model object names (null: empty); the model layer
// that reads it is not built yet, so tests fill it.
extern const char* const* ModelObject_Names;
extern int32_t ModelObject_NameCount;
// The index of the first model object whose name equals name without regard
// to case; -1 when absent or for a null name.
int32_t ModelObject_FindByName(const char* name);

using BoltTypeRecord = BoltType;

// The permanent bolt types (read by BoltSys_Init; a test may fill them).
extern const BoltTypeRecord* BoltType_Records;
extern int32_t BoltType_RecordCount;
// The permanent type for 0 .. count - 1; with a world the level type for
// count .. count + 31; otherwise null (game/gameplay/BoltTypes.cpp).
const BoltTypeRecord* BoltType_Get(int32_t index, const void* world);
// The reaction anim of the first bolt type record of the kind; -1 when no
// record has the kind (and for kind 0).
int32_t BoltType_ReactionAnim(int32_t kind);

// Whether the character is held in the special carried way; the carrying
// code is not built yet, so no character is.
bool Char_IsCarriedSpecially(const GameObject* character);

void GameplayLookupsResetForTests();
