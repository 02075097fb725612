// Bodies of the framework's built-in string stress tests: each runs one string
// operation kStringStressRepeats times with the same argument and returns true
// (the containment bodies return false at the first miss).
//
// FString... and DString... are the stress loops of the string self-tests
// (Support/UnitTest/StringTests.h), one per operation, on a FixedString and on
// a DynamicString.
#pragma once

#include "dovidaz/Support/Misc/FixedString.h"

class DynamicString;

constexpr int kStringStressRepeats = 200;

bool StringStress_Append(FixedString& s, const char* text);
bool StringStress_Prepend(FixedString& s, const char* text);
bool StringStress_Remove(FixedString& s, const char* text);
bool StringStress_Append(DynamicString& s, const char* text);
bool StringStress_Prepend(DynamicString& s, const char* text);
bool StringStress_Remove(DynamicString& s, const char* text);
bool StringStress_Contains(const StringBase& s, const char* text);
bool StringStress_IndexOf(const StringBase& s, const char* text);
bool StringStress_RIndexOf(const StringBase& s, const char* text);
bool StringStress_Count(const StringBase& s, const char* text);

// The stress loops. Add appends the text (a FixedString as far as its
// capacity allows), Remove takes out one occurrence per call, Prepend puts
// the text in front (a FixedString only while it fits), and SubStr builds a
// fresh string of the text (capacity 64 for the fixed form), keeps 10
// characters from position 5 and drops it. Contains is false when one call
// finds nothing; the others are always true.
bool FStringAdd(FixedString& s, const char* text);
bool FStringContains(const FixedString& s, const char* text);
bool FStringIndexOf(const FixedString& s, const char* text);
bool FStringRIndexOf(const FixedString& s, const char* text);
bool FStringCount(const FixedString& s, const char* text);
bool FStringRemove(FixedString& s, const char* text);
bool FStringSubStr(const char* text);
bool FStringPrepend(FixedString& s, const char* text);

bool DStringAdd(DynamicString& s, const char* text);
bool DStringContains(const DynamicString& s, const char* text);
bool DStringIndexOf(const DynamicString& s, const char* text);
bool DStringRIndexOf(const DynamicString& s, const char* text);
bool DStringCount(const DynamicString& s, const char* text);
bool DStringRemove(DynamicString& s, const char* text);
bool DStringSubStr(const char* text);
bool DStringPrepend(DynamicString& s, const char* text);
