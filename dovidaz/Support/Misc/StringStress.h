// Bodies of the framework's built-in string stress tests: each runs one string
// operation kStringStressRepeats times with the same argument and returns true
// (the containment body returns false at the first miss).
#pragma once

#include "dovidaz/Support/Misc/FixedString.h"

constexpr int kStringStressRepeats = 200;

bool StringStress_Append(FixedString& s, const char* text);
bool StringStress_Prepend(FixedString& s, const char* text);
bool StringStress_Remove(FixedString& s, const char* text);
bool StringStress_Contains(const StringBase& s, const char* text);
bool StringStress_IndexOf(const StringBase& s, const char* text);
bool StringStress_RIndexOf(const StringBase& s, const char* text);
bool StringStress_Count(const StringBase& s, const char* text);
