/*
 * Defines the render-target clear as an empty function, so calls do nothing.
 */
#include "davade/qovideo/qomultigpu.h"

void QoRndrMultiGpuClearTargets() {}
