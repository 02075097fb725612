/*
 * Both steps ignore their arguments and only note their names in the seam log.
 */
#include "game/characters/AFPending.h"

#include "davade/qocore/qoseams.h"

void AISys_UpdateFrame(AISys*, GameObject*, GameObject*) { QoSeamCall("AISys_UpdateFrame"); }

void AICreature_UpdateRouteFrame(AISys*, GameObject*, AICreature*, int32_t, float) {
    QoSeamCall("AICreature_UpdateRouteFrame");
}
