// Character models: the skeleton a scene may carry with its joint-to-matrix
// map, the joint entries of its locators, its mesh layers (skinned models),
// its sub-models and variant table, and its mirror byte; the pose
// accumulator that animations are sampled into; and the skinned draw of such
// a scene.
//
// The record comes from the scene file and is checked when the scene is read:
// a scene whose record is refused has no skeleton. Main thread only.
#pragma once

#include "davade/anim/qoskeleton.h"
#include "davade/qo3d/qoposemtx.h"
#include "davade/qo3d/qoskinnedmodel.h"

#include <cstdint>

struct QoAllocator;
struct QoAnimRootRecord;
struct QoMaterial;
struct QoScene;
struct QoSceneDesc;

// A locator's place in the skeleton: the joint it hangs from (255: the
// model's root) and its offset from that joint.
struct QoCharLocatorJoint {
    uint8_t joint;
    uint8_t spare[3];
    QoMtx offset;
};

struct QoCharModel {
    QoSkeleton skeleton;
    // Per joint the index of its skinning matrix (255: none).
    const uint8_t* jointToMatrix;
    int32_t jointToMatrixCount;
    // One entry per scene locator (the scene's locator count).
    const QoCharLocatorJoint* locatorJoints;
    int32_t locatorJointCount;
    // The mesh layers, drawn by index: the parts of one skinned model
    // (`layers` points at it; layerCount is its part count), so that one
    // draw covers every listed layer.
    const QoSkinnedModel* layers;
    int32_t layerCount;
    // The sub-models a variant selects (each a scene of its own).
    QoScene** subModels;
    int32_t subModelCount;
    // The scene's own variant table: used when the word is at least 4 and
    // the table is present.
    int32_t variantTableWord;
    const void* variantTable;
    // Non-zero: the model draws mirrored.
    uint8_t mirror;
    // Per joint its name (null: none), in the scene's name table; null when
    // the record names no joints (older files).
    const char* const* jointNames;
};

// Builds the character model of a scene from its description (after the
// rest of the scene is built; `first` is its first part): null when the
// description has none, or refuses it: a parent not below its own joint
// (other than 255), a map entry not below the joint count (other than 255),
// a remap entry naming no joint (other than 255), a locator count other than
// the first part's, a locator joint outside the skeleton (other than 255),
// a layer mesh outside the scene's meshes, a sub-model outside its parts,
// more than one header, joint names other than none or one per joint, a
// joint name outside the name table, or material slots other than none or
// one per material description. Reported when refused. The material slots
// go to the scene's material records (mappingSlot, mappingFlags). A model the allocator has no
// room for sets *noRoom (the scene build then fails, as for any other block).
QoCharModel* QoCharModelBuild(QoSceneDesc* d, QoScene* first, const QoAllocator* allocator,
                              bool* noRoom);

// The scene's character model, null when it has no skeleton.
QoCharModel* QoSceneCharModel(const QoScene* scene);
// The skeleton's joint count, 0 without one.
int32_t QoSceneJointCount(const QoScene* scene);
// The skinning-matrix index of a joint: 255 for a joint beyond the map, one
// the map gives none, or a scene without a skeleton.
int32_t QoSceneJointMatrixIndex(const QoScene* scene, int32_t joint);
// The joint entry of a locator, null for an index outside the scene's
// locators or a scene without a skeleton.
const QoCharLocatorJoint* QoSceneLocatorJoint(const QoScene* scene, int32_t locator);

// True when the scene carries its own variant table (word at least 4 and
// table present); variant selection and variant animations are then skipped.
bool QoSceneHasVariantTable(const QoScene* scene);
// The scene's sub-model of that index (the third argument is 0); the scene
// itself for an index outside its sub-models.
QoScene* QoSceneSelectVariant(QoScene* scene, int32_t variant, int32_t zero);

// The pose accumulator: a pose on the frame scratch, sized by the pose
// evaluator's (the default pose's) capacity.
struct QoPoseAccum {
    QoAnimPose pose;
};
// Carves the accumulator's joint data from the frame scratch, every joint at
// rest (no offset, no turn, unit scale) without channels, its joint count
// the default pose's. A failed carve leaves the pose with capacity 0, which
// samples nothing.
void QoPoseAccumBegin(QoPoseAccum* acc);
// Builds the model-space joint matrices of the scene's skeleton into `out`
// (one per joint), calling the installed joint modifiers (QoAnimPoseOptions)
// for the joints that have one, then clears them. With nothing sampled (no
// joint has a channel) the bind pose.
void QoPoseAccumFinish(QoPoseAccum* acc, const QoScene* scene, QoMtx* out);
// Releases the scratch.
void QoPoseAccumEnd(QoPoseAccum* acc);

// Samples the animation at `frame` into the accumulator (replacing with
// `replace` set, else blending with the weight) over the scene's skeleton,
// writing the sampled root joint's transform when `root` is given
// (QoAnimSampleJoints of qoanimsample.h from joint 0). 0 without a scene
// skeleton or animation.
int32_t QoAnimSampleJoints(QoPoseAccum* acc, const void* anim, float frame, int32_t replace,
                           float weight, int32_t zero, const QoScene* scene,
                           QoAnimRootRecord* root);

// The locator's matrix in the model's space from the joint matrices: bit 0
// of the result set on success.
int32_t QoCharLocatorMatrix(const QoScene* scene, const QoCharLocatorJoint* entry,
                            const QoMtx* joints, QoMtx* out);

// Queues the skinned draw of the scene for the current view: layers are
// 16-bit indices into the scene's layer table (out of range skipped; a null
// list draws layer 0 alone), joints one model-space matrix per joint,
// weights per listed layer a blend-shape weight array (or null). The
// previous matrices give motion vectors. Returns the draw's result (non-zero
// when anything was submitted).
int32_t QoDrawSkinnedModel(QoScene* scene, const QoMtx* world, int32_t layerCount,
                           const int16_t* layers, QoMtx* joints, const float* const* weights,
                           int32_t zero, const QoMtx* prevWorld, const QoMtx* prevJoints);

// The per-frame array of blend-shape weights of the listed layers from two
// blend-shape animations (B weighted by weightB): entry k holds the weights
// (one per blend-shape slot) of channel layers[k] of the animations (channel
// 0 alone with a null list), B x weightB + A x (1 - weightB). Null when
// neither exists or the count is 0. Arrays and entries live in the frame's
// render buffer, so the draw lists may point at them until they are
// replayed (in the animation scratch when the buffer has no memory).
const float* const* QoAnimBlendJointPoses(int32_t layerCount, const int16_t* layers,
                                          const void* animA, float frameA, const void* animB,
                                          float frameB, float weightB);

// (QoRndrGetPostEffectFlag lives in qorndrswitch.h.)
// The index of the view being drawn (0 to 2).
int32_t QoRndrCurrentView();
// The render view for which character draws keep no motion history; -1
// until set.
int32_t QoRndrGetReservedView();
void QoRndrSetReservedView(int32_t view);
// Character draws happen while this is set (1 at start).
extern uint8_t QoRndrCharDrawSwitch;
// The joint highlighted by the next skinned draw (its skinning-matrix index),
// -1 none.
extern int32_t QoRndrJointHighlight;
// The material remap the following draws use; (0, null) clears it.
void QoRndrSetMtlRemap(int32_t count, const int32_t* table);
// The remap in use: its count (0 none) and table.
int32_t QoRndrGetMtlRemap(const int32_t** table);
// The replacement materials by material slot the following draws use: a
// character definition's tables of its flagged and plain variants (either
// may be null; a null entry replaces nothing); (0, null, null) clears them.
void QoRndrSetMtlTables(int32_t count, QoMaterial* const* flagged, QoMaterial* const* plain);
// The tables in use: their count (0 none), flagged and plain.
int32_t QoRndrGetMtlTables(QoMaterial* const** flagged, QoMaterial* const** plain);
// The scene's mirror byte while a character draw submits its meshes (0
// otherwise); the queued commands record it.
extern uint8_t QoRndrDrawMirror;

// A skinned-model mesh draw as the draw lists keep it. Everything it points
// at (palettes, remap table) is a copy in the frame's render buffer, never
// the caller's memory or the draw's scratch, so the render thread can
// replay it while the main thread goes on with the next frame.
struct QoModelMeshCmd {
    const QoModelMesh* mesh;
    QoMtx matrix;
    int32_t kind;  // 0 rigid, 2 skinned
    int32_t paletteCount;
    const QoMtx* palette;      // paletteCount matrices, or null
    const QoMtx* prevPalette;  // paletteCount matrices, or null
    const void* params;        // the part's blend-shape weights (frame memory), or null
    QoMtx prevMatrix;
    uint8_t hasPrevMatrix;
    uint8_t mirror;
    int32_t highlight;  // skinning-matrix index, -1 none
    int32_t remapCount;
    const int32_t* remap;
    int32_t mtlTableCount;
    QoMaterial* const* flaggedMtls;  // mtlTableCount entries, or null
    QoMaterial* const* plainMtls;
};
// Takes a queued command (the draw lists append it); null: nothing takes it.
// The engine's own (QoRndrSubmitModelMesh, qoscenedraw.h) is installed from
// the start.
using QoModelMeshCmdSink = void (*)(const QoModelMeshCmd* cmd);
extern QoModelMeshCmdSink QoModelMeshQueueSink;
// The model-mesh draw hook form (QoModelMeshDraw, qoskinnedmodel.h) that
// queues: the command and copies of the palettes and remap in the render
// buffer, then handed to the sink. 0 when the buffer refuses, there is no
// sink, or a palette comes without its length (QoModelMeshPaletteCount).
int32_t QoModelMeshDrawQueued(const QoModelMesh* mesh, const QoMtx* matrix, int32_t kind,
                              const QoMtx* palette, const void* params, const QoMtx* prevMatrix,
                              const QoMtx* prevPalette);

void QoCharModelResetForTests();
