// The story progress as the AI sets compare it before the story code
// exists: the record's value (0 at start; tests set it).
#pragma once

#include <cstdint>

int32_t Story_GetProgress();

extern int32_t Story_Progress;
void StoryProgressSeamsResetForTests();
