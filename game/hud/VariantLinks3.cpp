/*
 * Both stubs ignore their argument and only record a seam call by name.
 */
#include "game/hud/VariantLinks3.h"

#include "davade/qocore/qoseams.h"

void Variant3_LinkKeywordSetUp(int32_t) { QoSeamCall("Variant3_LinkKeywordSetUp"); }

uint32_t Variant3_LinkCheck(GameObject*) {
    QoSeamCall("Variant3_LinkCheck");
    return 3;
}
