// The steps of the level load that belong to subsystems without a seams
// file of their own yet (the file layer's packed text, the rigid objects'
// creation tag, the GUI, the scene renderer, the
// sound effects, the titles and credits screens): each body notes its call
// in the seam log (davade/qocore/qoseams.h), takes nothing from the level
// arena and gives null (or nothing). The other steps' stand-ins are in their
// owners' seams files.
#pragma once

#include <cstdint>

struct QoScene;
struct WorldInfo;

// The packed level text serves the level's text files from now on.
void LevelText_UseArchive(const void* archive, int32_t size);

// The creation tag of the rigid objects made next (the level's scene
// bodies, made when the level is entered in the editor).
void RigidObjects_SetCreationTag(int32_t tag);
// The level editor's old-AI switch.
void LevelEditor_SetOldAI(int32_t on);

// The GUI's scene reference of the file, pointed at the scene; the scene's
// animated instances back to their start.
void GUI_PointSceneRef(const char* file, QoScene* scene);
void Scene_ResetAnimatedInstances(QoScene* scene);

// Screens: the attract screen's name (null: none yet), and whether the
// icon scene is held elsewhere (no). The credits pictures and the titles
// picture path are game/flow/LevelCompletion.h's.
const char* AttractScreen_Name();
bool Icons_HeldElsewhere();

void WorldInfoLoadSeamsResetForTests();
