// Lookups the character definition keywords use: animation actions by
// name and whip textures by name (the phobia keys: Phobia_KeyForName,
// game/characters/Phobia.h).
#pragma once

#include <cstdint>

// The animation id whose name in the animation-name table (CharAnimNames)
// equals name without regard to case, else the id of the anim alias row of
// that name (CharAnimTable_FindAlias), as 16 bits; -1 for a null name and
// for a name neither holds (every name but an alias while the table is not
// filled).
int16_t AnimAction_FindByName(const char* name);

// The whip texture names in texture-number order (null: none); tests fill it
// until the held-model code installs its own.
extern const char* const* WhipTexture_Names;
extern int32_t WhipTexture_NameCount;
// The texture number of the name (its index in WhipTexture_Names, without
// regard to case; only the first 255 count); `current` for a name it does not
// know and for a null name.
uint8_t WhipTexture_FromName(const char* name, uint8_t current);

void CharDefLookupsResetForTests();
