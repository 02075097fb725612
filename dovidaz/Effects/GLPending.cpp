/*
 * Keeps the most recently requested light settings in one shared record. The three setters each
 * check the handle, log the call, bump their own counter and overwrite the record's light, so its
 * values may come from calls for different lights.
 */
#include "dovidaz/Effects/GLPending.h"

#include "davade/qocore/qoseams.h"

constinit DynLightSettingsRecord DynLight_Settings;

void DynLight_SetRange(int32_t light, float inner, float outer) {
    if (light < 0)
        return;
    QoSeamCall("DynLight_SetRange");
    DynLightSettingsRecord& r = DynLight_Settings;
    ++r.ranges;
    r.light = light;
    r.inner = inner;
    r.outer = outer;
}

void DynLight_SetColours(int32_t light, const QoVec* first, const QoVec* second) {
    if (light < 0)
        return;
    QoSeamCall("DynLight_SetColours");
    DynLightSettingsRecord& r = DynLight_Settings;
    ++r.colourCalls;
    r.light = light;
    // The two flags describe this call alone; a colour passed as null keeps the value stored by an
    // earlier call.
    r.hasFirst = first != nullptr;
    r.hasSecond = second != nullptr;
    if (first)
        r.first = *first;
    if (second)
        r.second = *second;
}

void DynLight_SetPosition(int32_t light, const QoVec* position) {
    if (light < 0 || !position)
        return;
    QoSeamCall("DynLight_SetPosition");
    DynLightSettingsRecord& r = DynLight_Settings;
    ++r.positions;
    r.light = light;
    r.position = *position;
}

void DynLightSettingsResetForTests() { DynLight_Settings = DynLightSettingsRecord{}; }
