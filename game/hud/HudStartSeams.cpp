/*
 * Each reset only logs its own name and touches no HUD state.
 */
#include "game/hud/HudStartSeams.h"

#include "davade/qocore/qoseams.h"

void HudPanels_Reset() { QoSeamCall("HudPanels_Reset"); }
void HudPanelList_Reset() { QoSeamCall("HudPanelList_Reset"); }
void Hud_Reset() { QoSeamCall("Hud_Reset"); }
