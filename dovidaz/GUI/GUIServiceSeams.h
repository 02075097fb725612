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
    int32_t particleSweeps;
    int32_t gameCameraClears;
    int32_t defaultLightApplies;
    int32_t instanceFixUps;
    int32_t menuBindings;
};
extern GUIServiceSeamCounts g_guiServiceSeams;

// The GUI's movie players: their frame update; their release at shut-down.
void GUI_UpdateMoviePlayers();
void GUI_ReleaseMoviePlayers();
// The per-frame sweep of the GUI particle objects.
void GUI_SweepParticles();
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
