// Small per-frame helpers of the draw passes: a material override pushed
// into a list, the view callbacks run in rotation on the main screen, the
// tile layout of screen rectangles, the draw defaults of a scene render
// object, the debug colour ramp, the scissor rectangle and the light-space
// shader constants.
//
// Main thread only, but for the scissor and the light-space constants, which
// the thread drawing calls through the device layer.
#pragma once

#include "davade/qocore/qolist.h"
#include "davade/qomath/qotypes.h"
#include "platform/gfx/types.h"

#include <cstdint>

struct QoDrawCmd;
struct QoMaterial;
struct QoMtlOverrideRecord;
struct QoRenderList;
struct QoSceneObject;

// ---------------------------------------------------------------------------
// Material overrides

// The override record of a matrix in the frame's render buffer: a copy of
// the matrix; null without a matrix or when the buffer refuses. The record
// keeps nothing of `state`, the material state it is built for.
QoMtlOverrideRecord* QoMtlOverrideBuild(const QoMtx* matrix, int32_t state);
// The material's argument list in the frame's render buffer: the set-material
// command and an end, entered as a call by command 143. Null for no material
// or when the buffer refuses.
QoDrawCmd* QoMtlArgumentList(QoMaterial* material);

// In an accounting block of the render buffer, pushes into the holder's list
// {144, the override record of the matrix and state} and {143, the
// material's argument list}, both entries returned through out[0] and
// out[1]; when the record could be built its element 15 takes the alpha
// clamped to [0, 1] (a value that is not a number counts as 0). A null
// material or holder pushes nothing (the out pair then holds nulls).
void QoRndrPushMaterialOverride(QoMaterial* material, QoDrawCmd** out, int32_t state,
                                QoRenderList* holder, const QoMtx* matrix, float alpha);

// ---------------------------------------------------------------------------
// View callbacks

using QoViewCallbackFn = void (*)(void* userData, void* argument);

struct QoViewCallbackNode {
    QoViewCallbackNode* next;
    QoViewCallbackFn callback;
    void* userData;
    int32_t count;         // spread callbacks at the last recount
    int32_t slot;          // the frame of the rotation on which it runs
    int32_t spread;        // non-zero: it runs in rotation
    float x0, y0, x1, y1;  // fractions of the screen
    uint8_t ran;           // it ran this frame
};

// The registered nodes, in registration order.
extern QoViewCallbackNode* QoViewCallbackList;

// Appends a caller-owned node with the callback, its user data, the spread
// flag and the rectangle; the node starts with count 1 and slot 0, so that it
// runs every frame until the next recount. False, nothing changed, for a null
// node or callback or a node already registered.
bool QoRndrAddViewCallback(QoViewCallbackNode* node, QoViewCallbackFn callback, void* userData,
                           int32_t spread, float x0, float y0, float x1, float y1);
// Unlinks the node; false when it is not registered.
bool QoRndrRemoveViewCallback(QoViewCallbackNode* node);

// Only while the current screen is the main screen (view 0): walks the
// nodes, clearing each one's ran flag. While the settings' UseHires flag is
// clear, the visit of the first node counts the spread nodes and every node
// takes that count, each spread node the next slot 0, 1, 2, ...; with the
// flag set the nodes keep their count and slot. A spread node whose slot is
// QoFrameCount modulo its count (a count below 1 counts as 1) gets the
// viewport (x0, y0, x1 - x0, y1 - y0), is called with (user data, argument)
// and marked ran; other nodes are not called. Then the viewport is the full
// screen and the frame's draw counter (QoFrameDrawCount) is 0.
void QoRndrRunViewCallbacks(void* argument);

// ---------------------------------------------------------------------------
// Tiles

constexpr int32_t kQoTileNodes = 16;

// A tile: a plain-record list node (next, previous) and its values.
struct QoTileNode {
    QoSListNode link;
    int32_t a, b;
    float x0, y0, x1, y1;
};

struct QoTileListRecord {
    QoSList list;
    int32_t count;
};
extern QoTileListRecord QoTiles;

// Takes a node from the 16-node pool, fills it and appends it to the list;
// returns it. With all 16 nodes in use the tile is refused (reported) and
// nothing is written: null.
QoTileNode* QoTileAdd(int32_t a, int32_t b, float x0, float y0, float x1, float y1);
// Repeatedly: halves a and b (a value of 3 or less becomes 1) and adds the
// left-top, right-top and left-bottom quarters of the rectangle; once step is
// not below depth the right-bottom quarter is added too and the split ends,
// else the right-bottom quarter is split next with step + 1.
void QoTileSplit(int32_t a, int32_t b, float x0, float y0, float x1, float y1, int32_t depth,
                 int32_t step);
// The left half with a / 2 and b, the right half split with a / 2, b, depth
// 2 and step 0: eleven tiles.
void QoTileLayout(int32_t a, int32_t b);
// Every node back in the pool; the list empty.
void QoTileClear();

// ---------------------------------------------------------------------------
// Object draw defaults

// Colour scale (1, 1, 1) and alpha 1; render flag bytes 0 to 2 keep the bits
// under 0x0F, 0xD0 and 0x9E and get 0x20, 0x10 and 0x16; byte 3 gets bit 5;
// the render byte 127; and, through the object's set-up, draw settings that
// are zero but for kind 2, size 4096, scale 1.0, the five indices -1, both
// enable bytes 1 and the four flag bits (QoDrawSettings,
// davade/qo3d/qosceneobject.h). Nothing for a null object.
void QoObjectSetDrawDefaults(QoSceneObject* object);

// ---------------------------------------------------------------------------
// Debug colour ramp

// Mode 2: grey min(x, 3) x 0.2. Other modes: red below 0.5, from orange
// towards red up to 1.2, from green towards orange (green at 1.5) up to
// 1.9, green from there. Each channel kept in [0, 1]; alpha 1.
void QoDebugRampColour(int32_t mode, float x, float* out);

// ---------------------------------------------------------------------------
// Scissor

// Set while the scissor test is on through QoRndrSetScissor.
extern uint8_t QoRndrScissorOn;
// The rectangle of the fractions of the render target (QoScreenWidth x
// QoScreenHeight): left W x, top H y, right W (x + w), bottom H (y + h),
// truncated and kept inside the target (right not left of left, bottom not
// above top). The cache entry of the scissor-test state is forgotten, the
// test switched on, the rectangle set and the flag raised; returns the
// device's result of setting the rectangle.
plat::Result QoRndrSetScissor(float x, float y, float w, float h);
// The scissor test off and the flag cleared.
void QoRndrDisableScissor();

// ---------------------------------------------------------------------------
// Light-space constants

// What the light-space constants are taken from besides the light matrix
// tables (QoLightMatrices, davade/qo3d/qolight.h).
struct QoLightSpaceRecord {
    uint8_t useView;  // the next upload takes the view instead of the light
    float values[2];  // the two values of constant 139
};
extern QoLightSpaceRecord QoLightSpace;

// Only with shadow method 4 (QoLightSettings): with the use-view flag,
// constant 139 zeros, 137 the view and 136 the view-projection of the view
// last given (QoRndrView), and the flag cleared; otherwise 139 the two
// values (then zeros) and 137 and 136 the current light's entries of the two
// light matrix tables.
void QoRndrSetLightSpaceConstants();

// Callbacks, tiles, scissor flag and light-space record as at start.
void QoRndrPassHelpersResetForTests();
