// The potion table of the mixers: at most 12 potions read once at start-up
// from a keyword text file ("name", "ingredient", "time" lines), with a
// default potion when the file is missing; and the mixers' 3-D text font.
//
// File form: each potion is a "name <potion>" line followed by its
// "ingredient <item type> <count>" lines (at most four) and at most one
// "time <seconds>" line; keywords compare without case, names are kept as
// written and cut to 31 characters. Start-up and main thread only.
#pragma once

#include "game/gizmokinds/MixerRecords.h"

#include <cstdint>

struct QoQFnt;

constexpr int32_t kPotionTableSize = 12;
constexpr float kPotionDefaultTime = 30.0f;

namespace GizmoInterfaceMixer {
// The mixers' 3-D font from the game's text font (size value 76, style
// value 2); nothing without a text font.
void InitFont3D(uintptr_t* cursor, uintptr_t* end);
// Takes the 12 records from the arena, clears them and reads the file into
// them, calling the hook (when given) once per "name" line with the new
// record. A missing file gives the one default potion and no hook call.
// 1 once the table is made; 0 when the arena has no room (no table then).
int32_t InitPotionTable(const char* fileName, MixRecipeCallback hook, uintptr_t* cursor,
                        uintptr_t* end);
}  // namespace GizmoInterfaceMixer

// The first record of that exact name among the records before the first
// empty name; null for none, a null name, or no table.
MixRecipe* PotionTable_Find(const char* name);
// Record i of the table (0 to 11); null outside it or without a table.
MixRecipe* PotionTable_Record(int32_t index);

// The mixers' 3-D font: the text system's font made from the game's text
// font, with the size and style values it was asked for; null before
// InitFont3D or without a text font.
struct MixerFont3D {
    QoQFnt* font = nullptr;
    int32_t size = 0;
    int32_t style = 0;
};
extern MixerFont3D Mixer_Font3D;

void PotionTableResetForTests();
