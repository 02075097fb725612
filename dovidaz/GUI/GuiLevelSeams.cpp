/*
 * Forwards each per-level GUI step to QoSeamCall under its own function name and does nothing
 * else.
 */
#include "dovidaz/GUI/GuiLevelSeams.h"

#include "davade/qocore/qoseams.h"

void Gui_Update() { QoSeamCall("Gui_Update"); }
void Gui_ReleaseLevel() { QoSeamCall("Gui_ReleaseLevel"); }
void GuiPages_ReleaseLevel() { QoSeamCall("GuiPages_ReleaseLevel"); }
void GuiParticlePages_Free() { QoSeamCall("GuiParticlePages_Free"); }
