// The draw-pass records of a frame and the main-thread render settings the
// framework's render command list makes: pass reset and append, the current
// view's clear, the current camera, and the 2-D primitive batches that draw
// view masks with the three 2-D materials.
//
// Building the passes' draw lists belongs to the draw-list layer; here each
// call keeps its settings in QoRndrPassRecord and is recorded in
// QoRenderTrace, so that the order of a frame's render steps can be checked.
#pragma once

#include <cstdint>

struct QoCamera;
struct QoMaterial;

// Clear-flag values the framework passes on (their meaning is the device
// layer's QoRndrClear).
constexpr uint32_t kQoViewClearAll = 0x1b00;
constexpr uint32_t kQoViewClearDepthStencil = 0x1200;
constexpr uint32_t kQoViewClearEngine = 0xb00;

struct QoRndrPassStateRecord {
    int32_t passCount;      // passes appended this frame
    int32_t resetArgument;  // the argument of the last reset
    uint32_t clearFlags;    // the current view's clear
    uint32_t clearColour;
    float clearDepth;
    void* cameraContext;
    int32_t cameraFlag;
};
extern QoRndrPassStateRecord QoRndrPassRecord;

// Starts a new draw-pass record.
void QoRndrPassReset(int32_t argument);
// Appends the current pass to the frame's pass list; returns the pass count.
int32_t QoRndrPassAppend();
// The clear flags, colour and depth of the current view.
void QoRndrSetViewClear(uint32_t flags, uint32_t colour, float depth);
// Makes the camera current for rendering: a zero aspect becomes the screen's
// (1 / QoGetAspectRatio), the matrices are rebuilt and, unless flag is set,
// the planes; the camera is copied into QoRndrCameraCopy, which becomes
// QoCameraCurrent and what the frame's draws read, and the current view and
// the culling set-up take it. Null changes nothing.
void QoRndrSetCamera(void* context, QoCamera* camera, int32_t flag);
extern QoCamera QoRndrCameraCopy;

// ---------------------------------------------------------------------------
// 2-D primitives

// Primitive kinds of a 2-D batch.
enum : int32_t {
    kQoPrim2DTriangleStrip = 5,
    kQoPrim2DTriangleFan = 6,
};

constexpr int32_t kQoPrim2DMaterials = 3;
constexpr int32_t kQoPrim2DVertexMax = 128;

// The 2-D material `index` (0 to 2), made on first use; null for another
// index.
QoMaterial* QoPrim2DMaterial(int32_t index);

struct QoPrim2DVertexRecord {
    float x, y, z;
    uint32_t colour;
};
// The batch being drawn (or the last one ended): the first 128 vertices are
// kept, the count goes on.
struct QoPrim2DBatchRecord {
    QoMaterial* material;
    int32_t kind;
    int32_t open;
    int32_t count;
    QoPrim2DVertexRecord vertices[kQoPrim2DVertexMax];
    int32_t batches;  // batches ended
};
extern QoPrim2DBatchRecord QoPrim2DBatch;

// Opens a batch of `kind` with the material; a batch still open is ended
// first.
void QoPrim2DBegin(QoMaterial* material, int32_t kind);
// A vertex in the 640 x 224 virtual screen, with its depth and colour.
void QoPrim2DVertex(float x, float y, float z, uint32_t colour);
// Ends the open batch (nothing when none is open).
void QoPrim2DEnd();

// Pass state, the 2-D batch and the materials cleared.
void QoRndrPassResetForTests();
