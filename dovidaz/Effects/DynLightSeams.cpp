#include "dovidaz/Effects/DynLightSeams.h"

#include "davade/qocore/qoseams.h"

constinit DynLightRecord DynLight_Record;

int32_t DynLight_SetOn(int32_t light, int32_t on) {
    if (light < 0)
        return 0;
    QoSeamCall("DynLight_SetOn");
    ++DynLight_Record.switches;
    DynLight_Record.light = light;
    DynLight_Record.on = on;
    return 0;
}

void DynLightSeamsResetForTests() { DynLight_Record = DynLightRecord{}; }
