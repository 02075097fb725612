// Immediate-mode 2-D primitives: the screen coordinate mode.
//
// One global mode maps caller units to the 640 x 224 virtual screen:
//   x' = x * scaleX + offsetX, y' = y * scaleY + offsetY
// and its inverse scales turn virtual-screen sizes back into caller units (so
// they are the size of one virtual pixel in caller units). Mode 1, set at
// start-up, is 1/16 units: x = 10240 is the right edge of the screen.
#pragma once

#include <cstdint>

constexpr int32_t kQoPrimScreenModeDepth = 16;

// Sets the mode; returns the previous one.
int32_t QoPrimSetScreenMode(int32_t mode);
// Saves the current mode (a push on a full stack saves nothing) and sets the
// new one; returns the previous mode.
int32_t QoPrimPushScreenMode(int32_t mode);
// Restores the last saved mode; nothing when none is saved.
void QoPrimPopScreenMode();
int32_t QoPrimGetScreenMode();
float QoPrimGetInvScaleX();
float QoPrimGetInvScaleY();
// The current mode's scales and offsets (caller units to virtual pixels).
void QoPrimGetScreenTransform(float* scaleX, float* scaleY, float* offsetX, float* offsetY);

// The 2-D aspect factor the text layer hands over (1 until set).
void QoPrimSetAspect(float factor);
float QoPrimGetAspect();

// Mode 1, an empty stack and aspect 1.
void QoPrimResetForTests();

// ---------------------------------------------------------------------------
// Batches: a caller opens a batch in a prim slot, writes vertices straight
// into the format's dynamic vertex buffer and ends it; the end pushes one
// draw command into a render list (2-D: the screen list; 3-D: the
// material's list).

struct QoMaterial;
struct QoRenderList;
struct QoRenderMesh;
struct QoVtxBuffer;
struct QoMtx;

// Descriptor of a vertex format: stride, then the byte offsets of the
// position (always 0), the packed normal (its fourth byte twice the alpha),
// the colour, a second packed vector and the texture coordinates (0xFFFF
// for none), and a spare word.
struct QoPrimVtxDesc {
    uint16_t stride;
    uint16_t position;
    uint16_t normal;
    uint16_t colour;
    uint16_t vector2;
    uint16_t uv;
    uint16_t spare;
};
constexpr uint16_t kQoPrimNoAttr = 0xFFFF;
constexpr int32_t kQoPrimFormats = 128;
extern QoPrimVtxDesc QoPrimVtxDescs[kQoPrimFormats];

// Prim types.
enum : int32_t {
    kQoPrimTypeTriList = 0,
    kQoPrimTypeTriStrip = 1,
    kQoPrimTypeLineList = 2,
    kQoPrimTypeLineStrip = 3,
    kQoPrimTypeRectList = 4,  // 2-D: two corners a rectangle
    kQoPrimTypeNone = 5,
};

constexpr int32_t kQoPrimSlots = 2;
constexpr int32_t kQoPrimCoordDepth = 8;

struct QoPrimSlot {
    const QoPrimVtxDesc* layout;
    uint8_t* write;
    uint32_t vertexCount;
    uint32_t reservedCount;  // 0: open-ended
    int32_t primType;
    QoRenderMesh* drawRecord;
    QoRenderList* renderList;
    QoMaterial* material;
    uint8_t castsShadow;
    const uint32_t* shadowPassMasks;
    void* matrixCopy;
    int32_t coordStack[kQoPrimCoordDepth];
    int32_t coordDepth;
    int32_t halveColours;
    float scaleX, scaleY, offsetX, offsetY;
    int32_t format;
    uint8_t* start;  // the batch's first vertex (its place in the buffer)
};
extern QoPrimSlot QoPrimSlots[kQoPrimSlots];

// One dynamic vertex buffer per format, written from its start and started
// over at its end.
constexpr uint32_t kQoPrimBufferBytes = 1u << 20;
struct QoPrimFormatBuffer {
    QoVtxBuffer* buffer;
    uint8_t* base;      // locked data, null while unlocked
    uint32_t capacity;  // vertices
    uint32_t used;      // vertices taken this round
};
extern QoPrimFormatBuffer QoPrimBuffers[kQoPrimFormats];
// n vertices of the format's buffer; *startedOver set when they come from
// its start again. Null when the buffer cannot be had or n does not fit.
uint8_t* QoPrimBufferTake(int32_t format, uint32_t n, bool* startedOver);

// Descriptors of formats 5, 0x21, 0x25, 0x26 and 0x2d and the two default
// materials; with a device, the unit meshes still missing (qoprimmesh.h).
void QoPrimInit();

// A material handle that records the frame it was last used in.
struct QoPrimMtlHandle {
    QoMaterial* material;
    uint32_t frame;
};
extern QoPrimMtlHandle QoPrimDefaultMtl2D;
extern QoPrimMtlHandle QoPrimDefaultMtl3D;
// The handle's material, its last-used frame set to the current one.
QoMaterial* QoPrimGetDefaultMtl(QoPrimMtlHandle* handle);
// The material of the shared entry the reference points at, the entry's
// last-used frame set to the current one; null for no reference or entry.
QoMaterial* QoMtlRefTouch(QoPrimMtlHandle* const* reference);

// The render list of every 2-D batch (emptied when the frame turns over).
QoRenderList* QoRndrScreenList();

// Engine colour (red low) to A8R8G8B8, each colour halved when asked.
uint32_t QoPrimConvertColour(uint32_t colour, int32_t halve);

uint8_t* QoPrim2dBegin(int32_t type, int32_t format, QoMaterial* material, uint32_t count,
                       int32_t slot);
uint8_t* QoPrim3dBegin(int32_t type, int32_t format, QoMaterial* material, const QoMtx* matrix,
                       uint32_t count, int32_t castsShadow, int32_t slot,
                       const uint32_t* shadowPassMasks);
uint8_t* QoPrimReserve(uint32_t n, int32_t slot);
void QoPrim2dEnd(int32_t slot);
QoRenderMesh* QoPrim3dEnd(int32_t slot);
void QoPrimQuadToTris(int32_t slot);
void QoPrimVtxNext(int32_t slot);

void QoPrimVtxPos2D(int32_t slot, float x, float y, float z);
void QoPrimVtxPos(int32_t slot, float x, float y, float z);
// The position written and the write position moved, without reserving.
void QoPrimVtxPosDirect(int32_t slot, float x, float y, float z);
// A homogeneous 2-D position (x sx + ox w, y sy + oy w, z, w); does not reserve.
void QoPrimVtxScreenPosW(int32_t slot, float x, float y, float z, float w);
// The normal's first three bytes: per component c the low byte of
// trunc(c * 127 + 127) (-1 gives 0, 0 gives 127, 1 gives 254); a component
// not finite counts as 0, one beyond +/-1000 as that bound. Nothing for a
// format without a normal.
void QoPrimVtxNormal(int32_t slot, float x, float y, float z);
void QoPrimVtxColour(int32_t slot, uint32_t colour);
void QoPrimVtxColourRaw(int32_t slot, uint32_t colour);
void QoPrimVtxUV(int32_t slot, float u, float v);

// Push beyond seven entries and pop at depth 0 are ignored and reported.
void QoPrimPushCoordSys(int32_t mode, int32_t slot);
void QoPrimPopCoordSys(int32_t slot);

// Slots, buffers, unit meshes and the screen list back at their start values.
void QoPrimSlotsResetForTests();
// The formats' buffers unlocked and started again, the screen list emptied
// (the render buffer's flip calls it).
void QoPrimFrameTurnOver();
