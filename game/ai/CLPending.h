// A helper the place and level conditions share with the character
// conditions, kept here until the shared copy in game/maths joins it.
#pragma once

#include <cstdint>

// The target's bearing minus own's, in 16-bit angle units, folded into
// -32768..32767.
int32_t AngleDelta16(int32_t target, int32_t own);
