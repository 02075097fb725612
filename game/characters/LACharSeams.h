// Activating and deactivating level characters by name, as the level
// scripts ask before the character activation exists: the calls are noted
// (LASeam_Note) with their arguments; activation answers what tests set.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

// Activates the named character at the position (null: its own), turned to
// the 16-bit heading when useHeading is set; 1 when it was activated.
int32_t Char_ActivateByName(const char* name, const QoVec* position, int32_t useHeading,
                            int32_t heading);
void Char_DeactivateByName(const char* name);
// The answer of Char_ActivateByName (1 at start) and its last position.
extern int32_t LAChar_ActivateAnswer;
extern QoVec LAChar_LastPosition;
extern int32_t LAChar_LastHadPosition;

void LACharSeamsResetForTests();
