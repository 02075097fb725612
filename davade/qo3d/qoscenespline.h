// Looking up the splines baked into a scene by name.
#pragma once

struct QoScene;
struct QoSceneSpline;

// The first of the scene's splines whose name equals name without regard to
// case; null for a null scene or name, or when none has it.
const QoSceneSpline* Scene_FindSplineByName(const QoScene* scene, const char* name);
