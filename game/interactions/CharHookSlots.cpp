/*
 * Keeps two callback slots, constant-initialised to null, which the reset clears again.
 */
#include "game/interactions/CharHookSlots.h"

constinit CharHookTest CharHook_RidingTest = nullptr;
constinit CharHookTest CharHook_CarryTest = nullptr;

void CharHookSlotsResetForTests() {
    CharHook_RidingTest = nullptr;
    CharHook_CarryTest = nullptr;
}
