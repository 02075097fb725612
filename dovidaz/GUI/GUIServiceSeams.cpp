#include "dovidaz/GUI/GUIServiceSeams.h"

constinit GUIServiceSeamCounts g_guiServiceSeams = {};

void GUI_UpdateMoviePlayers() { ++g_guiServiceSeams.movieUpdates; }
void GUI_ReleaseMoviePlayers() { ++g_guiServiceSeams.movieReleases; }
void GUI_SweepParticles() { ++g_guiServiceSeams.particleSweeps; }
void GUI_ClearPendingGameCamera() { ++g_guiServiceSeams.gameCameraClears; }
void GUI_FixUpInstance(GUIObject*) { ++g_guiServiceSeams.instanceFixUps; }
void ApiMenu_BindGui() { ++g_guiServiceSeams.menuBindings; }

GUIDefaultLight::GUIDefaultLight() { SetType(kGUITypeDefaultLight); }

void GUIDefaultLight::Apply() { ++g_guiServiceSeams.defaultLightApplies; }

void GUIServiceSeamsResetForTests() { g_guiServiceSeams = {}; }
