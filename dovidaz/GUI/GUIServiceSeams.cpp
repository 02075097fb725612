/*
 * Counts menu binding calls in one global that tests can zero.
 */
#include "dovidaz/GUI/GUIServiceSeams.h"

constinit GUIServiceSeamCounts g_guiServiceSeams = {};

void ApiMenu_BindGui() { ++g_guiServiceSeams.menuBindings; }

void GUIServiceSeamsResetForTests() { g_guiServiceSeams = {}; }
