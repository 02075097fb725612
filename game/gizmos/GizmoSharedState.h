// The gizmo code's shared state record, which a level exit resets.
#pragma once

#include <cstdint>

struct GizmoSharedState {
    int32_t words[3];  // 0 after a reset
    int32_t index;     // -1 after a reset
};
extern GizmoSharedState GizmoState;

// Three words to 0, the index to -1.
void GizmoState_Reset();
