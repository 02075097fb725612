// The draw-pass records of a frame and the main-thread render settings the
// framework's render command list makes: pass reset and append, the current
// view's clear, the current camera, and the three 2-D materials that view
// masks are drawn with (davade/qo3d/qoprim.h draws them).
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
// Makes the camera current for rendering (davade/qo3d/qoscenedraw.cpp): a
// zero aspect becomes the screen's (1 / QoGetAspectRatio), the matrices are
// rebuilt and, unless keepPlanes is set, the planes; the camera is copied
// into QoRndrCameraCopy, which becomes QoCameraCurrent and what the frame's
// draws read, the current view and the culling set-up take it, the occluders
// are re-projected on their next test, and unless the view is locked the
// light slots join the view and its lights are culled. Returns what the
// light culling returns; null for a null camera (nothing changes).
QoCamera* QoRndrSetCamera(void* context, QoCamera* camera, int32_t keepPlanes);
extern QoCamera QoRndrCameraCopy;

// ---------------------------------------------------------------------------
// 2-D primitives

constexpr int32_t kQoPrim2DMaterials = 3;

// The 2-D material `index` (0 to 2), made on first use; null for another
// index.
QoMaterial* QoPrim2DMaterial(int32_t index);

// Pass state and the 2-D materials cleared.
void QoRndrPassResetForTests();
