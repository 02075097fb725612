// The named extra models: models loaded beside the characters (icons,
// weapons), each with the scene kind it is found in (2 the level scene, 3 the
// area scene, 4 the character icon scenes, 6 the vehicle scene, 0 default).
// The character definition files look them up and add the ones they name; a
// model's index is its place in the list.
#pragma once

#include <cstdint>

constexpr int32_t kExtraModelsMax = 256;
constexpr int32_t kExtraModelNameChars = 32;  // terminator included

// The index of the first model whose name equals name without regard to
// case; -1 when absent or for a null name.
int32_t ExtraModels_FindByName(const char* name);
// Adds the named model of a scene kind: non-zero on success. A name already
// listed succeeds without a second entry; a null or empty name, a name of
// kExtraModelNameChars characters or more and a full list fail (0).
int32_t ExtraModels_Add(const char* name, int32_t kind);

int32_t ExtraModels_Count();
// The model's name and kind; "" and -1 outside the list.
const char* ExtraModels_Name(int32_t index);
int32_t ExtraModels_Kind(int32_t index);

void ExtraModelsResetForTests();
