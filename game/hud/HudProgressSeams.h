// What the lessons ask of the HUD before its progress panel exists: the
// refresh of the HUD's progress state, noted in the seam log and counted.
#pragma once

#include <cstdint>

// Recorded: "Hud_RefreshProgress".
void Hud_RefreshProgress();
extern int32_t Hud_ProgressRefreshes;

void HudProgressSeamsResetForTests();
