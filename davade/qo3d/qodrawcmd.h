// The handlers of the draw-list commands (qodrawlist.h) other than the
// material set-up (qomtlsetup.h), the records their commands point to, and
// the renderer's replay state they share with the material set-up.
//
// Render thread only, during the replay of a frame.
#pragma once

#include <cstdint>

#include "davade/qomath/qotypes.h"

struct QoDrawCmd;
struct QoMaterial;
struct QoRenderMesh;

// Code 165: fade mode, then the tint's alpha and colour.
struct QoFadeRecord {
    int32_t mode;
    float alpha;
    float red, green, blue;
};

// Code 166: the fog and lighting snapshot of the frame buffer (enable word,
// then, when enabled, colour word, start, end and three extra values: a
// snapshot of disabled fog holds the enable word alone).
struct QoFogRecord {
    int32_t enable;
    uint32_t colour;  // engine colour word
    float start;
    float end;
    float extra[3];
    int32_t spare;
};
static_assert(sizeof(QoFogRecord) == 32);

// Code 148: the light set, as the lights snapshot writes it.
struct QoLightSetRecord {
    float ambient[3];
    float brightness;
    float colours[3][4];     // r, g, b, 1
    float directions[3][4];  // x, y, z, 1
    uint8_t unused[96];
    float specularMatrix[16];
    float specular[3];
};
static_assert(sizeof(QoLightSetRecord) == 284);

// Code 140: the current and the previous world, both stored transposed.
struct QoWorldPrevRecord {
    QoMtx current;
    QoMtx previous;
};

// Codes 169 and 170: a count and its four-float values.
struct QoConstArrayRecord {
    int32_t count;
    const float* values;
};

// Code 177: two blend weights and the morph indices A and B.
struct QoBlendRecord {
    float weights[2];
    int32_t indexA;
    int32_t indexB;
};

// Code 180: the count word (low 16 bits the matrices, high 16 bits the ones
// not uploaded outside the velocity pass) and the matrices (4 x 4 each).
struct QoSkinRecord {
    uint32_t countWord;
    const float* matrices;
};

// Codes 175 and 176: a lightmap record.
struct QoLightmapRecord {
    int32_t kind;         // 5 one texture, 6 one texture with the deferred path, else three
    int32_t textures[3];  // texture handles
    float offset[4];      // "lightmapOffset"
    int32_t word;         // the frame word of the draws that follow
};

// Code 144: a material override's record: the world of the draws that
// follow, element 15 their fade.
struct QoMtlOverrideRecord {
    QoMtx matrix;
};
static_assert(sizeof(QoMtlOverrideRecord) == 64);

// Code 154: a view set-up record, built on the main thread. The three
// parameter vectors are those QoRndrViewParams computes from the projection
// (constants 69, 143 and 70).
struct QoDrawViewRecord {
    QoMtx projection;
    QoMtx view;
    QoMtx viewProj;  // view x projection
    QoMtx inverseViewProj;
    float viewport[4];  // x, y, width, height as fractions of the target
    float depthParams[4];
    float projParams[4];
    float frustumParams[4];
    QoVec4 cameraPos;  // the camera's world position
};

// The renderer's replay state.
struct QoRndrDrawStateRecord {
    QoMaterial* material;  // the current material
    uint8_t skip;          // set by the material set-up: the draws that follow draw nothing
    uint8_t suppressed;    // drawing suppressed
    uint8_t mirrored;      // command 171's flag
    uint8_t mirroredKnown;
    uint8_t lightingLocked;
    int32_t worldMode;  // the mode of the last world command, -1 none
    float objectFade;   // M[3][3] of the last world matrix
    int32_t fadeMode;
    float tint[4];          // r, g, b, alpha
    float tintUploaded[4];  // "kTint" as last uploaded
    const QoLightSetRecord* lightSet;
    const QoLightSetRecord* lightSetUploaded;
    const QoFogRecord* lightingCurrent;  // the record last copied
    QoFogRecord lighting;                // its copy
    const QoDrawViewRecord* view;        // the current view
    const QoMtx* secondaryCamera;        // active secondary camera's transform, or null
    const QoLightmapRecord* lightmap;    // the current lightmap record
    const QoLightmapRecord* lightmapApplied;
    uint32_t frameWord;  // the animation frame of the next mesh draws
    float blendWeights[2];
    uint8_t blendWeightsKnown;
    int32_t declIndex;             // the cached vertex-declaration index, -1 forgotten
    int32_t stageMode;             // the stage-mode cache of the depth pass, -1 forgotten
    const void* constantOverride;  // the constant object's override, null none
    uint32_t drawFlags[2];
    uint32_t objectState;  // the current object-state word
    int32_t objectStateUploaded;
};
extern QoRndrDrawStateRecord QoRndrDrawState;

// The handlers.
void QoCmdSetWorld(const QoMtx* matrix, int32_t mode);
void QoCmdSetWorldPrev(const QoWorldPrevRecord* record);
// The depth table's forms: no environment rotation; "world" and, in the
// velocity pass, "prevWorld" from a world record.
void QoCmdSetWorldNoEnv(const QoMtx* matrix, int32_t mode);
void QoCmdDepthWorldPrev(const QoWorldPrevRecord* record);
void QoCmdDrawMesh(QoRenderMesh* mesh);
void QoCmdDrawMeshFaded(QoRenderMesh* mesh);
void QoCmdSetFade(const QoFadeRecord* record);
void QoCmdSetLighting(const QoFogRecord* record);
void QoCmdSetLightSet(const QoLightSetRecord* record);
void QoCmdSetBlendWeights(const QoBlendRecord* record);
// Command 154: nothing for the record installed last; with a secondary
// camera its transform joins the view; with the accumulation jitter enabled
// and a matrix from it the view constants are computed again from the view
// and the jittered projection; else QoRndrSetViewRecord. The record becomes
// the one installed last.
void QoRndrCmdSetView(const QoDrawViewRecord* view);
void QoCmdSkinMatrices(const QoSkinRecord* record);
void QoCmdVertexGroups(const QoConstArrayRecord* record);
void QoCmdOffsetTable(const QoConstArrayRecord* record);
// Command 128 of the depth-only table: binds the material's texture (when
// textured), its depth-pass shader and render state, and the pass's states
// (no blending, colour writes only when colour goes out, no stencil, the
// material's cull mode); the device result of the last state set.
int32_t QoRndrDepthPassMaterial(QoMaterial* material);
// Code 144: the record's matrix as the world (its element 15 the fade of the
// draws that follow); nothing for null.
void QoCmdOverrideRecord(const QoMtlOverrideRecord* record);
// Code 143: the commands of the argument list run through the normal table
// up to its end, then the list that holds the command goes on.
void QoCmdOverrideArgs(const QoDrawCmd* list);

// The per-object constants of the uber-shader: the world-view pair and the
// light set's constants when the light set changed since their last upload.
void QoRndrObjectConstants();
// Installs a view record: its matrices and camera position as the installed
// view, constants 19, 20 and 90, constants 69, 143 and 70 when their bytes
// differ from the ones last uploaded, the viewport fractions and constant
// 121, and the previous-view constants.
void QoRndrSetViewRecord(const QoDrawViewRecord* view);
// Fills a record's matrices and parameter vectors from a view and a
// projection (camera position and viewport left as they are).
void QoRndrViewRecordFill(QoDrawViewRecord* record, const QoMtx* view, const QoMtx* projection);

// Uploads `registers` registers of an engine constant from `values` (four
// floats a register) at its registers; nothing for a constant without one.
int32_t QoRndrSetConstantRegisters(int32_t id, const float* values, int32_t registers);
// The id of an engine constant by name (cached), -1 when the registry has none.
int32_t QoRndrConstantId(const char* name);

// At the start of each replayed frame: the records remembered by address
// (view, lighting, light set, lightmap) are forgotten, since the render
// buffer hands the same addresses out again two frames later.
void QoRndrDrawStateNewFrame();
// Marks every value of the device state cache unknown (QoRndrStateCacheReset)
// and forgets the render values the replay remembers
// (QoRndrDrawStateNewFrame), so that the next sets reach the device. Returns
// 0.
int32_t QoRenderStateCachesReset();
// Replay state as at start.
void QoRndrDrawStateReset();
