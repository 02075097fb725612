// Whether a cutscene is playing. Until cutscenes play, none ever is.
#pragma once

#include <cstdint>

// With key 0: true when any cutscene is current or listed.
bool Cutscene_IsPlaying(intptr_t key);
