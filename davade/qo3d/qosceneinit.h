// Start-up steps of the scene renderer's modules: stencil shadows and the
// time-bar profiler (the occlusion manager's is in qoocclusion.h). Each takes
// its permanent data from the start-up block between the cursor and the end;
// neither is built yet, so each takes nothing and does nothing.
#pragma once

#include <cstdint>

void QoStencilShadowsInit(uintptr_t* cursor, uintptr_t* end);
void QoTimeBarInitEx(uintptr_t* cursor, uintptr_t* end);
