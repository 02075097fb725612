// Stand-ins for the GUI services that later parts of the GUI bring: the
// default light, the movie players, the GUI particle sweep, the pending
// game camera and the binding of menu instances; and the menu layer's GUI
// binding. Each does nothing but count its calls (most run
// every frame, so they stay out of the seam log).
#pragma once

#include "dovidaz/GUI/GUIDrawObject.h"

#include <cstdint>

struct GUIServiceSeamCounts {
    int32_t movieUpdates;
    int32_t movieReleases;
    int32_t menuBindings;
};
extern GUIServiceSeamCounts g_guiServiceSeams;

// The GUI's movie players: their frame update; their release at shut-down.
void GUI_UpdateMoviePlayers();
void GUI_ReleaseMoviePlayers();
// The menu layer's GUI binding made and its page and objects found.
void ApiMenu_BindGui();

void GUIServiceSeamsResetForTests();
