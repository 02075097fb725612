// The draw-pass records of a frame and the main-thread render settings the
// framework's render command list makes: pass reset and append, the current
// view's clear, the current camera, and the three 2-D materials that view
// masks are drawn with (davade/qo3d/qoprim.h draws them).
//
// A pass (QoRndrPassOpen, davade/qo3d/qorndrbuildpass.h) closes the draws
// queued since the previous one; appending it records {view, pass, phase} in
// the frame's list of kQoFramePassRecords records and places its commands in
// the slot of that view and phase, which the render thread replays.
#pragma once

#include <cstdint>

struct QoCamera;
struct QoMaterial;
struct QoView;

// Clear-flag values the framework passes on (their meaning is the device
// layer's QoRndrClear).
constexpr uint32_t kQoViewClearAll = 0x1b00;
constexpr uint32_t kQoViewClearDepthStencil = 0x1200;
constexpr uint32_t kQoViewClearEngine = 0xb00;

constexpr int32_t kQoFramePassRecords = 32;
constexpr uint8_t kQoPassMarkNone = 255;

// A draw-pass record: 255 in all three bytes marks it empty.
struct QoRndrPassMark {
    uint8_t view;
    uint8_t pass;  // the low byte of the pass's number
    uint8_t phase;
};
static_assert(sizeof(QoRndrPassMark) == 3);

struct QoRndrPassStateRecord {
    QoRndrPassMark pending;  // the record the next append copies
    uint8_t passDue;         // set by the reset, cleared by the append
    QoRndrPassMark passes[kQoFramePassRecords];
    int32_t passCount;      // records this frame
    int32_t resetArgument;  // the argument of the last reset
    void* cameraContext;
    int32_t cameraFlag;
};
extern QoRndrPassStateRecord QoRndrPassRecord;
// The frame's pass list as handed to the render thread (QoRndrFrameHandOver).
extern QoRndrPassMark QoRndrPassReplayList[kQoFramePassRecords];
extern int32_t QoRndrPassReplayCount;

// Marks the pending record empty (255, 255, 255) and a new pass due.
void QoRndrPassReset(int32_t argument = 0);
// Opens a pass, stores its number's low byte in the pending record and
// appends a copy of the record; returns the new count. The pass's commands
// go to the slot of the record's view and phase, or, while they are 255, of
// the current view and that view's current phase. Beyond kQoFramePassRecords
// the pass is still opened and placed but not recorded (reported once a
// frame): the count stays.
int32_t QoRndrPassAppend();
// The same, with the record just appended stamped with the view and phase;
// the view loop's append. Returns the index of the record, -1 when none was
// appended.
int32_t QoRndrPassAppendMarked(int32_t view, int32_t phase);
// Copies the frame's pass list for the render thread and starts the next
// frame's list empty.
void QoRndrPassHandOver();
// The frame's hand-over to the render thread (the render buffer's flip
// calls it, under the render-list and device locks, once the half just
// built is handed over): in an accounting block of the render buffer, the
// frame's time step and a copy of its frame-record table for the render
// side (QoRndrHandOver), the pass list (QoRndrPassHandOver), and per engine
// view, in order, its render-light records (davade/qo3d/qorndrlight.h) made
// from the lights its camera lists: the view's directional and point slots
// and light list, its shadow byte and light flags cleared first; the loop
// stops at the first view that is not active (view 0 always is). A light
// without shadow method that is directional or a point light takes the
// view's slot of its kind while that is empty (QoEngineView::forwardLights);
// any other record joins the view's list (at most 32), its shadow byte is
// OR-ed into the view's, and the light flags get bit 7 (it lights the scene
// and its first fade word is set), bit 6 (the same with the second) and bit
// 5 (it lights the scene and is not of mode 3). Returns the bytes the block
// took.
uint32_t QoRndrFrameHandOver();
// What the render side keeps of the last hand-over.
struct QoRndrHandOverRecord {
    float timeStep;
    int32_t frameRecords[16];  // the frame-record table's copy
    int32_t frameRecordCount;
    uint32_t bytes;  // what the last hand-over wrote
};
extern QoRndrHandOverRecord QoRndrHandOver;
// Stores the clear flags, colour and depth of the current view and returns
// the view.
QoView* QoRndrSetViewClear(uint32_t flags, uint32_t colour, float depth);
// The gradient clear (colours 0xAARRGGBB, as the view clear takes them): the
// current view clears depth and stencil only, and a
// screen-size quad shading from `top` (the top edge) to `bottom` (the bottom
// edge) is closed into a pass of its own ahead of what the view draws next
// in its current phase, so the view's later draws lie over it.
void QoRndrClearGradient(uint32_t top, uint32_t bottom);
// Makes the camera current for rendering (davade/qo3d/qoscenedraw.cpp): a
// zero aspect becomes the screen's (1 / QoGetAspectRatio), the matrices are
// rebuilt and, unless keepPlanes is set, the planes; the camera is copied
// into QoRndrCameraCopy, which becomes QoCameraCurrent and what the frame's
// draws read (and the render-state record's camera block, QoRndrCopyCamera),
// the current view and the culling set-up take it, the occluders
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
