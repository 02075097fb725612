// What the pause asks of the front end's interactive displays before they
// exist.
#pragma once

#include <cstdint>

// Non-zero when one of the interactive displays takes the pause (the pause is
// then left to it): InteractiveDisplays_PauseTaker's answer, 0 until the
// displays exist.
int32_t InteractiveDisplays_TakePause();
extern int32_t InteractiveDisplays_PauseTaker;

void InteractiveDisplaysResetForTests();
