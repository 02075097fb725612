// Stand-ins for the GUI services that later parts of the GUI bring: the
// menu sounds and the binding of menu instances; and the menu layer's GUI
// binding. Each does nothing but count its calls (most run every frame, so
// they stay out of the seam log).
#pragma once

#include "dovidaz/GUI/GUIDrawObject.h"

#include <cstdint>

struct GUIServiceSeamCounts {
    int32_t menuSounds;
    int32_t menuBindings;
};
extern GUIServiceSeamCounts g_guiServiceSeams;

// The menu sounds requested during the frame.
void GUI_PlayMenuSounds();
// The menu layer's GUI binding made and its page and objects found.
void ApiMenu_BindGui();

void GUIServiceSeamsResetForTests();
