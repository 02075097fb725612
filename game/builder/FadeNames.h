// The names of the screen transitions as data files give them.
#pragma once

#include <cstdint>

// The position 0 to 6 of the name in the list "", "blackwipe",
// "stillscreenwipe", "stillscreen", "spinwipe", "crossfade",
// "blackcrossfade" (without regard to case): the transition kind. 0 (the
// plain fade) for a name not in the list and for null.
int32_t Fade_KindFromName(const char* name);
