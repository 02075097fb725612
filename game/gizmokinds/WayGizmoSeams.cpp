/*
 * Reads a real grapple's flags, but gives one shared preset word for each non-null zip-up object,
 * with 0 as the fallback in both.
 */
#include "game/gizmokinds/WayGizmoSeams.h"

#include "game/gizmokinds/GizmoGrapple.h"

constinit GizmoKindsWayAnswers GizmoKinds_WayAnswers = {};

uint32_t GizGrapple_FlagWord(const GIZMO* grapple) {
    const GizmoGrapple* g = GizmoGrapple_From(const_cast<GIZMO*>(grapple));
    return g ? g->flags : 0;
}

uint32_t ZipUp_FlagWord(const void* object) {
    return object ? GizmoKinds_WayAnswers.givenFlags : 0;
}

void WayGizmoSeamsResetForTests() { GizmoKinds_WayAnswers = {}; }
