// The GUI's per-level steps before its per-level parts exist: one GUI update,
// the release of the level's GUI, of its GUI pages and of its GUI particle
// pages and emitters. Each call notes itself in the seam log
// (davade/qocore/qoseams.h).
#pragma once

#include <cstdint>

void Gui_Update();
void Gui_ReleaseLevel();
void GuiPages_ReleaseLevel();
void GuiParticlePages_Free();
