/*
 * Logs the reset by name and leaves the character untouched.
 */
#include "game/frontend/ActionStateSeams.h"

#include "davade/qocore/qoseams.h"

void Char_ResetActionStates(GameObject*) { QoSeamCall("Char_ResetActionStates"); }
