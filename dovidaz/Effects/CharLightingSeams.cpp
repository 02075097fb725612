/*
 * Logs each shadow request; no shadow is kept, so handles passed in are ignored.
 */
#include "dovidaz/Effects/CharLightingSeams.h"

#include "davade/qocore/qoseams.h"

int32_t ShadowPool_Take() {
    QoSeamCall("ShadowPool_Take");
    return -1;
}

void ShadowPool_Show(int32_t) { QoSeamCall("ShadowPool_Show"); }
void ShadowPool_Reset(int32_t) { QoSeamCall("ShadowPool_Reset"); }
