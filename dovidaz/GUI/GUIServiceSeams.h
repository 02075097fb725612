// Stand-ins for the GUI services that later parts of the GUI bring: the
// render layers, the asset load queue and lists and the scene animations;
// the default light, the movie players, the GUI particle sweep, the menu
// sounds, the pending game camera and the binding of menu instances; and the
// menu layer's GUI binding. Each does nothing but count its calls (most run
// every frame, so they stay out of the seam log).
#pragma once

#include "dovidaz/GUI/GUIDrawObject.h"

#include <cstdint>

struct GUIServiceSeamCounts {
    int32_t renderLayers;
    int32_t loadQueues;
    int32_t queuedAssetLoads;
    int32_t bitmapRefreshes;
    int32_t deletedAssetUpdates;
    int32_t sceneAnimationUpdates;
    int32_t assetListCompactions;
    int32_t movieUpdates;
    int32_t movieReleases;
    int32_t particleSweeps;
    int32_t menuSounds;
    int32_t gameCameraClears;
    int32_t defaultLightApplies;
    int32_t instanceFixUps;
    int32_t menuBindings;
};
extern GUIServiceSeamCounts g_guiServiceSeams;

// The 16 layer materials and 16 alpha-mask materials.
void GUI_CreateRenderLayers();
// A load queue of `entries` assets for one file load; true when had.
bool GUI_AllocLoadQueue(int32_t entries);
void GUI_LoadQueuedAssets();
void GUI_RefreshBitmapMaterials();
// The countdown of deleted assets.
void GUI_UpdateDeletedAssets();
void GUI_UpdateSceneAnimations(float timeStep);
// The bitmap, font and scene lists compacted after a collection went.
void GUI_CompactAssetLists();
// The GUI's movie players: their frame update; their release at shut-down.
void GUI_UpdateMoviePlayers();
void GUI_ReleaseMoviePlayers();
// The per-frame sweep of the GUI particle objects.
void GUI_SweepParticles();
// The menu sounds requested during the frame.
void GUI_PlayMenuSounds();
// The GUI cameras' pending game-camera request cleared.
void GUI_ClearPendingGameCamera();
// An instance (or menu entry) bound to the draw object of its clip name.
void GUI_FixUpInstance(GUIObject* instance);
// The menu layer's GUI binding made and its page and objects found.
void ApiMenu_BindGui();

// The lighting applied before the GUI's pages are drawn.
class GUIDefaultLight : public GUIDrawObject {
public:
    GUIDefaultLight();
    // Makes the light the current lighting.
    void Apply();
};

void GUIServiceSeamsResetForTests();
