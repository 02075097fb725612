#include "davade/qo3d/qosceneinit.h"

void QoStencilShadowsInit(uintptr_t*, uintptr_t*) {}

void QoTimeBarInitEx(uintptr_t*, uintptr_t*) {}
