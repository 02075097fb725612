/*
 * Notes each clear request by name in the seam log.
 */
#include "game/interactions/ActionListSeams.h"

#include "davade/qocore/qoseams.h"

void CharacterActionList_Clear() { QoSeamCall("CharacterActionList_Clear"); }
