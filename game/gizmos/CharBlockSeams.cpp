/*
 * Logs the set-up call by name and leaves the block untouched.
 */
#include "game/gizmos/CharBlockSeams.h"

#include "davade/qocore/qoseams.h"

void CharBlock_Setup(void*) { QoSeamCall("CharBlock_Setup"); }
