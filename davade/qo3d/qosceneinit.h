// Start-up steps of the scene renderer's modules: stencil shadows, the
// occlusion manager and the time-bar profiler. Each takes its permanent data
// from the start-up block between the cursor and the end; none is built yet,
// so each takes nothing and does nothing.
#pragma once

#include <cstdint>

void QoStencilShadowsInit(uintptr_t* cursor, uintptr_t* end);
void QoOcclusionManagerInit(int32_t value, uintptr_t* cursor, uintptr_t* end);
void QoTimeBarInitEx(uintptr_t* cursor, uintptr_t* end);
