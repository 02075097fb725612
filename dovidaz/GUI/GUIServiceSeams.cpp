#include "dovidaz/GUI/GUIServiceSeams.h"

constinit GUIServiceSeamCounts g_guiServiceSeams = {};

void GUI_UpdateMoviePlayers() { ++g_guiServiceSeams.movieUpdates; }
void GUI_ReleaseMoviePlayers() { ++g_guiServiceSeams.movieReleases; }
void ApiMenu_BindGui() { ++g_guiServiceSeams.menuBindings; }

void GUIServiceSeamsResetForTests() { g_guiServiceSeams = {}; }
