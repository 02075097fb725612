/*
 * Holds the hook for bolt hits, which starts null and goes back to null on reset.
 */
#include "game/progress/BoltHitSeams.h"

void (*BoltHook_Hit)(GameObject*, BoltShot*) = nullptr;

void BoltHitSeamsResetForTests() { BoltHook_Hit = nullptr; }
