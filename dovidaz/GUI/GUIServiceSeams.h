// The stand-in for the menu layer's GUI binding, which the menu layer
// brings: it does nothing but count its calls (it stays out of the seam
// log).
#pragma once

#include "dovidaz/GUI/GUIDrawObject.h"

#include <cstdint>

struct GUIServiceSeamCounts {
    int32_t menuBindings;
};
extern GUIServiceSeamCounts g_guiServiceSeams;

// The menu layer's GUI binding made and its page and objects found.
void ApiMenu_BindGui();

void GUIServiceSeamsResetForTests();
