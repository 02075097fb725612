/*
 * Each call notes its name in the seam log before the null check, so a call without a mixer still
 * shows there. The counters and the last record are kept on the mixer, and answers come from its
 * fields, whatever the item.
 */
#include "game/gizmokinds/MixerSeams.h"

#include "davade/qocore/qoseams.h"

int32_t GizmoMixer_Accepts(GizmoMixer* mixer, CarriedItem* record) {
    QoSeamCall("GizmoMixer_Accepts");
    if (!mixer)
        return 0;
    ++mixer->asks;
    mixer->last = record;
    return mixer->acceptAnswer;
}

void GizmoMixer_Take(GizmoMixer* mixer, CarriedItem* record) {
    QoSeamCall("GizmoMixer_Take");
    if (!mixer)
        return;
    ++mixer->takes;
    mixer->last = record;
}

void GizmoMixer_Refuse(GizmoMixer* mixer, CarriedItem* record) {
    QoSeamCall("GizmoMixer_Refuse");
    if (!mixer)
        return;
    ++mixer->refusals;
    mixer->last = record;
}

int32_t GizmoMixer_DepositControl(GizmoMixer* mixer, GameObject*) {
    QoSeamCall("GizmoMixer_DepositControl");
    if (!mixer)
        return 0;
    ++mixer->controls;
    return mixer->controlAnswer;
}
