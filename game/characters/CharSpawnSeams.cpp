/*
 * Notes the set-up step in the seam log and ignores its arguments.
 */
#include "game/characters/CharSpawnSeams.h"

#include "davade/qocore/qoseams.h"

void Char_SpawnSetupStep(GameObject*, int32_t, int32_t, int32_t, const void*) {
    QoSeamCall("Char_SpawnSetupStep");
}
