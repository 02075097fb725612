/*
 * Answers the dig rate from a global record, 1.0 until changed, and logs each call.
 */
#include "game/gizmokinds/AnimRateSeams.h"

#include "davade/qocore/qoseams.h"

AnimRateSeamsRecord AnimRateSeams_Record;

float DigIt_AnimRate(GameObject*, void*) {
    QoSeamCall("DigIt_AnimRate");
    return AnimRateSeams_Record.digRate;
}

void AnimRateSeamsResetForTests() { AnimRateSeams_Record = AnimRateSeamsRecord{}; }
