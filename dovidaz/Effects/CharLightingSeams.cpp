#include "dovidaz/Effects/CharLightingSeams.h"

#include "davade/qocore/qoseams.h"
#include "dovidaz/Effects/CharLightSample.h"

void Lighting_GetRTLSet(const QoVec* position, CharLightSample* set, const void*) {
    QoSeamCall("Lighting_GetRTLSet");
    if (!set)
        return;
    *set = CharLightSample{};
    if (position)
        set->position = *position;
    set->valid = 1;
}

int32_t ShadowPool_Take() {
    QoSeamCall("ShadowPool_Take");
    return -1;
}

void ShadowPool_Show(int32_t) { QoSeamCall("ShadowPool_Show"); }
void ShadowPool_Reset(int32_t) { QoSeamCall("ShadowPool_Reset"); }
