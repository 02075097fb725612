// The framework's table of old property names: a class that renamed a
// property enters the old name with the new one before it declares its
// properties, and a look-up of a property by a name no property carries
// tries the new name of that old one (EdClassInfo::FindRef), so that files
// written with the old name still load.
#pragma once

#include <cstdint>

constexpr int32_t kEdPropertyRenamesMax = 64;

// Enters the pair (both texts are kept by address: literals); a pair already
// entered, a null text or a full table changes nothing (false).
bool EdPropertyRenames_Add(const char* oldName, const char* newName);
// The new name of an old one (case-insensitive), null when none.
const char* EdPropertyRenames_Find(const char* oldName);
int32_t EdPropertyRenames_Count();

void EdPropertyRenamesResetForTests();
