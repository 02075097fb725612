// The costume variants by name: the character files name a type's variant
// with a word, which this registry turns into the variant number (the
// name's index). The character definition layer that registers the names
// is not built yet; until then tests fill the list.
#pragma once

#include <cstdint>

// The variant number that means "none".
constexpr uint8_t kCharVariantNone = 255;

// The names in variant order (null: none). Only the first 255 count, so
// that every number found fits a byte without reading as "none".
extern const char* const* CharVariant_Names;
extern int32_t CharVariant_NameCount;

// The number of the first variant whose name equals `word` without regard
// to case; kCharVariantNone for a word that names no variant (and for null).
int32_t Variants_FindByName(const char* word);

void CharVariantNamesResetForTests();
