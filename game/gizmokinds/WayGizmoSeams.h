// What the path controllers read of gizmo kinds whose code is not built
// yet (an obstacle's state is the obstacles' own, GizObstacle.h; a grapple's
// flag word the grapples', below): the flag word of an object a
// controller's creator gives (a zip-up). The answer comes from
// GizmoKinds_WayAnswers, which tests fill; a null object always gets 0.
#pragma once

#include <cstdint>

struct GIZMO;

struct GizmoKindsWayAnswers {
    uint32_t givenFlags = 0;  // 0x40 and 0x80: open
};
extern GizmoKindsWayAnswers GizmoKinds_WayAnswers;

// A grapple's flag word: its gizmo flags (0x1 shown, 0x2 on); 0 for
// anything that is no grapple.
uint32_t GizGrapple_FlagWord(const GIZMO* grapple);
// A lift's state word is its phase (GizLift_StateWord,
// game/gizmokinds/transport/GizmoLift.h).
int32_t GizLift_StateWord(const GIZMO* lift);
uint32_t ZipUp_FlagWord(const void* object);

void WayGizmoSeamsResetForTests();
