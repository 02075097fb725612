// The snapshot object: one 512 x 512 render target (the render-to-texture
// kind) that draws the current scene through the game's camera into a small
// picture in the lower right of the screen. The first SnapshotTarget_Get
// creates it; each later call re-arms it from the game's camera and
// activates it. Nothing in the game asks for one yet. Main thread only.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct QoRndrTarget;
struct QoScene;

constexpr int32_t kSnapshotSide = 512;
constexpr int32_t kSnapshotSettingCount = 6;
// The target's settings, in order.
constexpr int32_t kSnapshotSettings[kSnapshotSettingCount] = {10, 1, 100, 32, 32, 4};
constexpr int32_t kSnapshotDrawSlot = 2;

struct SnapshotTarget {
    QoRndrTarget* target;  // null when the device layer gave none
    uint32_t owner;
    int32_t settings[kSnapshotSettingCount];
    QoMtx matrix;  // the game camera's, at the last re-arm
    float scale[2];
    float rect[4];  // x, y, width, height
    int32_t drawSlot;
    int32_t active;
    QoScene* scene;  // the scene drawn (the current world's); null: nothing
    int32_t scenesDrawn;
};

// Creates the object on the first call (with the owner word), re-arms and
// activates it on later ones. Null when no target could be made.
SnapshotTarget* SnapshotTarget_Get(uint32_t owner);
// The target's draw routine: only in phase 0, and only with a scene set,
// it renders the scene through a copy of the game's camera over the whole
// viewport, then gives the camera back.
void SnapshotTarget_DrawScene(uint32_t owner, int32_t phase);
// The object (null before the first SnapshotTarget_Get).
SnapshotTarget* SnapshotTarget_Current();

void SnapshotTargetResetForTests();
