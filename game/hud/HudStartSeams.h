// The HUD resets the level start runs before the HUD exists: the HUD
// panels, the HUD's panel list and the HUD as a whole when the players are
// placed. Each call notes itself in the seam log (davade/qocore/qoseams.h).
#pragma once

void HudPanels_Reset();
void HudPanelList_Reset();
void Hud_Reset();
