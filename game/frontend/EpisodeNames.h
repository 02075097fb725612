// The names of the episode list's episodes, in list order. Empty until the
// episode list is read (tests set them).
#pragma once

#include <cstdint>

extern const char* const* Episodes_Names;
extern int32_t Episodes_NameCount;

// The name of episode index (0 first); null outside the list.
const char* Episodes_GetName(int32_t index);

void EpisodeNamesResetForTests();
