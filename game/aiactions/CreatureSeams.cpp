/*
 * Notes a rider mount in the seam log; nobody is moved.
 */
#include "game/aiactions/CreatureSeams.h"

#include "davade/qocore/qoseams.h"

void Char_MountRider(GameObject*, GameObject*, int32_t, int32_t) { QoSeamCall("Char_MountRider"); }
