// The character interactions' two test slots the game fills at start-up: a
// riding test and a carry test, each (character) -> non-zero when it holds.
// Null until filled.
#pragma once

#include <cstdint>

struct GameObject;

using CharHookTest = int32_t (*)(GameObject* character);
extern CharHookTest CharHook_RidingTest;
extern CharHookTest CharHook_CarryTest;

void CharHookSlotsResetForTests();
