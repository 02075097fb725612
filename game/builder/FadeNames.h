// The names of the screen transitions as data files give them.
#pragma once

#include <cstdint>

// The position 0 to 6 of the name in the list "", "blackwipe",
// "stillscreenwipe", "stillscreen", "spinwipe", "crossfade",
// "blackcrossfade" (without regard to case): the transition kind. 0 (the
// plain fade) for a name not in the list and for null.
int32_t Fade_KindFromName(const char* name);

// The configured transition kinds of level changes within an area and
// between areas (the game configuration's "fadetype_ingame" and
// "fadetype_areachange"; 6 unless the file says otherwise).
int32_t Fade_GetInGameKind();
int32_t Fade_GetAreaChangeKind();
// Game sound 66 (no position) when a level is loaded whose area has none of
// the area flags 0xE0; otherwise nothing.
void Fade_PlayRevealSound();
