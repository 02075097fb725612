#include "dovidaz/GUI/GUIServiceSeams.h"

constinit GUIServiceSeamCounts g_guiServiceSeams = {};

void GUI_CreateRenderLayers() { ++g_guiServiceSeams.renderLayers; }

bool GUI_AllocLoadQueue(int32_t) {
    ++g_guiServiceSeams.loadQueues;
    return true;
}

void GUI_LoadQueuedAssets() { ++g_guiServiceSeams.queuedAssetLoads; }
void GUI_RefreshBitmapMaterials() { ++g_guiServiceSeams.bitmapRefreshes; }
void GUI_UpdateDeletedAssets() { ++g_guiServiceSeams.deletedAssetUpdates; }
void GUI_UpdateSceneAnimations(float) { ++g_guiServiceSeams.sceneAnimationUpdates; }
void GUI_CompactAssetLists() { ++g_guiServiceSeams.assetListCompactions; }
void GUI_UpdateMoviePlayers() { ++g_guiServiceSeams.movieUpdates; }
void GUI_ReleaseMoviePlayers() { ++g_guiServiceSeams.movieReleases; }
void GUI_SweepParticles() { ++g_guiServiceSeams.particleSweeps; }
void GUI_PlayMenuSounds() { ++g_guiServiceSeams.menuSounds; }
void GUI_ClearPendingGameCamera() { ++g_guiServiceSeams.gameCameraClears; }
void GUI_FixUpInstance(GUIObject*) { ++g_guiServiceSeams.instanceFixUps; }
void ApiMenu_BindGui() { ++g_guiServiceSeams.menuBindings; }

GUIDefaultLight::GUIDefaultLight() { SetType(kGUITypeDefaultLight); }

void GUIDefaultLight::Apply() { ++g_guiServiceSeams.defaultLightApplies; }

void GUIServiceSeamsResetForTests() { g_guiServiceSeams = {}; }
