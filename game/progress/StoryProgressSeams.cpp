/*
 * Holds one settable progress number that readers fetch through a getter.
 */
#include "game/progress/StoryProgressSeams.h"

constinit int32_t Story_Progress = 0;

int32_t Story_GetProgress() { return Story_Progress; }

void StoryProgressSeamsResetForTests() { Story_Progress = 0; }
