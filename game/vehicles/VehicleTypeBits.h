// The vehicle kind bits of a character's type, which tell flying and other
// special vehicle kinds apart.
#pragma once

#include <cstdint>

struct GameObject;

// From flag word 3 of the character's type data: bits 22 to 31 moved down to
// start at bit 8, with bit 14 ("flying_vehicle") as bit 0. Non-zero: a
// flying or other special vehicle kind, which the water tests pass by. 0 for
// a null character or a type without data.
uint32_t CharType_VehicleBits(const GameObject* character);
