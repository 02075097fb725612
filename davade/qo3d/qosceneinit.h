// Start-up steps of the scene renderer's modules: stencil shadows
// (qostencilshadowinit.cpp) and the time-bar profiler (qotimebar.cpp); the
// occlusion manager's is in qoocclusion.h. Each is handed the start-up
// block between the cursor and the end, and takes nothing from it.
#pragma once

#include <cstdint>

void QoStencilShadowsInit(uintptr_t* cursor, uintptr_t* end);
void QoTimeBarInitEx(uintptr_t* cursor, uintptr_t* end);
