// Skinned models: a skeleton of joints with skinned meshes (deformed by a
// palette of joint matrices) and rigid meshes (one per joint), drawn by
// submitting each selected part's meshes to the model-mesh draw.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct QoScene;
struct QoSceneMesh;

// A mesh of a model: submitted only when both geometry words are set. The
// scene mesh it stands for and that mesh's scene (whose materials it is
// drawn with) are what the engine's mesh draw pushes; a mesh without them
// reaches no draw list.
struct QoModelMesh {
    const void* vertices;
    uint32_t word;
    const void* indices;
    const QoSceneMesh* source = nullptr;
    QoScene* scene = nullptr;
};

// One part: rigid lists hold one mesh pointer per joint (each may be null).
struct QoSkinnedModelPart {
    uint32_t unused;
    QoModelMesh* const* rigidA;
    QoModelMesh* skinnedA;
    QoModelMesh* const* rigidB;
    QoModelMesh* skinnedB;
};

// Joint remap tables exist from this format version on.
constexpr int32_t kQoSkinnedRemapVersion = 4;

struct QoSkinnedModel {
    int32_t jointCount;
    const QoMtx* inverseBind;  // one per joint
    int32_t partCount;
    const QoSkinnedModelPart* parts;
    int32_t ownRemap;  // non-zero: the model's own remap table goes to the joint set-up
    int32_t version;
    const uint8_t* remap;  // one byte per joint: the joint whose matrix the slot takes
    const QoSkinnedModel* source;
    QoVec boxMin;
    QoVec boxMax;
};

// Set by a caller to centre the next visibility test's box on a joint; the
// test clears it.
extern uint8_t QoModelBoxOnJoint;
extern uint8_t QoModelBoxJoint;
// The renderer wants previous-frame matrices for motion vectors.
extern uint8_t QoRndrWantPrevMatrices;

// The model-mesh draw: (mesh, matrix, kind 0 rigid or 2 skinned, palette or
// null, material parameters or null, previous matrix or null, previous
// palette or null) -> non-zero when submitted. Nothing is submitted while
// it is null; the engine's own (QoModelMeshDrawQueued, qocharmodel.h) is
// installed from the start.
using QoModelMeshDrawFn = int32_t (*)(const QoModelMesh* mesh, const QoMtx* matrix, int32_t kind,
                                      const QoMtx* palette, const void* params,
                                      const QoMtx* prevMatrix, const QoMtx* prevPalette);
extern QoModelMeshDrawFn QoModelMeshDraw;
// The palette's matrix count while a skinned mesh is submitted, 0 otherwise
// (so a hook that keeps the palette knows how much to copy).
extern int32_t QoModelMeshPaletteCount;
// The joint set-up, called once a draw before any part with (remap source,
// world matrix, joint matrices, remap table or null); null: none.
using QoSkinnedJointSetupFn = void (*)(const QoSkinnedModel* source, const QoMtx* world,
                                       QoMtx* joints, const uint8_t* remap);
extern QoSkinnedJointSetupFn QoSkinnedJointSetup;

// The visibility of the model's box under the world matrix; with the
// box-on-joint switch set the matrix is first moved in its own space by the
// translation of that joint (a joint beyond the count is not used), and the
// switch is cleared.
int32_t QoModelBoxVisible(const QoSkinnedModel* model, const QoMtx* world, const QoMtx* joints);

// Draws the selected parts (part 0 without a list; negative indices and
// indices not below the part count skipped) when the camera or a shadow-map
// light of the current view reaches the model; non-zero when any mesh was
// submitted. Entry k of the part list takes entry k of the material
// parameter list (when there is one and k is below the count; part 0 without
// a part list takes entry 0). The joint remap is copied into `joints` in place. Palettes live
// on the frame scratch stack: a part whose palettes do not fit there draws
// only its rigid meshes (reported). Main thread.
int32_t QoSkinnedModelDraw(const QoSkinnedModel* model, const QoMtx* world, int32_t partCount,
                           const int16_t* partList, QoMtx* joints, const void* const* params,
                           int32_t ignored, const QoMtx* prevWorld, const QoMtx* prevJoints);

void QoSkinnedModelResetForTests();
