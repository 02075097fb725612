// The vocabulary of the character definition files: the definition keyword
// table, the headlight block's table, and the lookups the keywords use.
#pragma once

#include <cstdint>

#include "davade/qofile/qofpar.h"

// Every keyword of a definition text; the handlers fill CharConfig_Context.
// Ended by a null keyword.
extern const QoFParCommand CharDef_Keywords[];

// ---- Definition keywords ----
constexpr int32_t kCharDefKeywordCount = 449;  // the entries before the null keyword

// The keywords of a "headlight_start" block; they fill headlight
// CharConfig_HeadlightCursor of the current type. Ended by a null keyword.
extern const QoFParCommand CharDef_HeadlightKeywords[];

// The skin-group names "skin_group" has listed (at most 20, kept for the
// program's life): the count and the name of an index ("" outside).
constexpr int32_t kCharSkinGroupsMax = 20;
constexpr int32_t kCharSkinGroupNameChars = 256;  // terminator included
int32_t CharDef_SkinGroupCount();
const char* CharDef_SkinGroupName(int32_t index);

// Forgets the skin groups and puts CharConfig_Context, CharConfig_Full and
// CharConfig_HeadlightCursor back to their start values.
void CharDefKeywordsResetForTests();
