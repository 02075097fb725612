#include "game/gizmokinds/WayGizmoSeams.h"

constinit GizmoKindsWayAnswers GizmoKinds_WayAnswers = {};

uint32_t GizGrapple_FlagWord(const GIZMO* grapple) {
    return grapple ? GizmoKinds_WayAnswers.grappleFlags : 0;
}

uint32_t ZipUp_FlagWord(const void* object) {
    return object ? GizmoKinds_WayAnswers.givenFlags : 0;
}

void WayGizmoSeamsResetForTests() { GizmoKinds_WayAnswers = {}; }
