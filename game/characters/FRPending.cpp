/*
 * The character is left untouched; a call only logs its name.
 */
#include "game/characters/FRPending.h"

#include "davade/qocore/qoseams.h"

void Char_PushStop(GameObject*) { QoSeamCall("Char_PushStop"); }
