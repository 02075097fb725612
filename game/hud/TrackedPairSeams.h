// The HUD's tracked-pair table as the character drawing asks it: whether an
// object is registered with flag 2, and the table's second test. Not built
// yet: both answer false unless a test gives the object they answer true for.
#pragma once

bool TrackedPair_IsFlagged(const void* object);
bool TrackedPair_SecondTest(const void* object);
extern const void* TrackedPair_TestFlagged;  // the object IsFlagged answers true for
extern const void* TrackedPair_TestSecond;   // the object SecondTest answers true for

void TrackedPairSeamsResetForTests();
