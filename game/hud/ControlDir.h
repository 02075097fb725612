// The on-screen direction controls of the HUD: the aiming cursor's axes are
// kept inside the screen's safe area.
#pragma once

// The limit of each cursor axis.
constexpr float kControlDirAxisLimit = 0.85f;

// Clamps both axes of the point to -0.85 .. 0.85; nothing for null.
void ControlDir_ClampAxes(float axes[2]);
