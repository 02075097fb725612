// A character's display name as the collection shows it.
#pragma once

#include <cstdint>

// The display name of the character type `character` of the character list:
// its name text, else its file name; null for a character outside the list.
const char* Char_GetNameText(int32_t character);
