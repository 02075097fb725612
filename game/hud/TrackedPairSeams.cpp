/*
 * Answers both tests by comparing the object's address with a settable pointer.
 */
#include "game/hud/TrackedPairSeams.h"

constinit const void* TrackedPair_TestFlagged = nullptr;
constinit const void* TrackedPair_TestSecond = nullptr;

bool TrackedPair_IsFlagged(const void* object) {
    // Without the null check, a null object would match the unset pointer.
    return object && object == TrackedPair_TestFlagged;
}

bool TrackedPair_SecondTest(const void* object) {
    return object && object == TrackedPair_TestSecond;
}

void TrackedPairSeamsResetForTests() {
    TrackedPair_TestFlagged = nullptr;
    TrackedPair_TestSecond = nullptr;
}
