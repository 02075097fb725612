/*
 * Defines four global switch words whose starting values the test reset restores, and a time step
 * that only makes a seam call.
 */
#include "davade/qo3d/qoframeswitches.h"

#include "davade/qocore/qoseams.h"

constinit int32_t QoSceneFreeze = 0;
constinit float QoTimeScaleWord = 1.0f;
constinit int32_t QoPrimDrawMode = -1;
constinit float QoAnimSpeed = 1.0f;

void QoTimeStep() { QoSeamCall("QoTimeStep"); }

void QoFrameSwitchesResetForTests() {
    QoSceneFreeze = 0;
    QoTimeScaleWord = 1.0f;
    QoPrimDrawMode = -1;
    QoAnimSpeed = 1.0f;
}
