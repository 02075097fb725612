// Whether a gizmo shows: every gizmo shows until the gizmo kinds keep a
// visibility of their own.
#pragma once

#include <cstdint>

struct NamedGizmo;

// 1 for every gizmo (null too: nothing hides it).
int32_t Gizmo_IsVisible(const NamedGizmo* gizmo);
