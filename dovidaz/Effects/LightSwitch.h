// The lighting code's draw switch: while it is 0 the lighting code leaves
// the draws alone (the character draw loop switches it off around its draws
// and on again after).
#pragma once

#include <cstdint>

// Stores on (0 or 1) and returns the previous value.
int32_t Lighting_SetDrawSwitch(int32_t on);
int32_t Lighting_GetDrawSwitch();

void LightSwitchResetForTests();  // back to 1
