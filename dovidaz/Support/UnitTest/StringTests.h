// The self-tests of the two string types. Each check runs one string
// operation timed with the engine timer, then files one result (its
// expression text, its dotted name, failed when the condition does not hold,
// the seconds taken, the source file and line) under the unit-test root
// (g_unitTestRoot, TestAll.h); nothing is filed while there is no root.
//
// The checks are named "dovidaz.Strings.FixedString.<check>" and
// "dovidaz.Strings.DynamicString.<check>", the stress loops
// "....StressTest.<step>"; every dotted part becomes a suite of the report.
#pragma once

constexpr char kStringTestsString1[] = "Test string 1 (24 chars)";
constexpr char kStringTestsTestString1[] = "We do not talk of Hethwyn. ";

// A FixedString of capacity 64 (a DynamicString) set to String1, through the
// checks SetGet (Set/Get), Size (fixed only), Length, Contains, IndexOf,
// RIndexOf, StartsWith, EndsWith, Count, Remove, Prepend, SubString, Empty,
// Format, PlusEquals and StressTest, in that order, on the one string.
void FixedStringTests();
void DynamicStringTests();

// A FixedString of capacity 1024 (a DynamicString) set to TestString1,
// through the eight stress loops Add, Contains, IndexOf, RIndexOf, Count,
// Remove, SubStr and Prepend, each timed and filed as one check. True.
bool FixedStringStressTest();
bool DynamicStringStressTest();
