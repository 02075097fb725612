// Small operations on the device's render targets for captures and the
// post-processing filters: the table of 16 render-target textures that the
// filters and views name by handle (1 to 16, 0 none), clearing every one of
// them after the device is made or reset, reading a texture back by render
// state, grabbing the scene once per source and frame, starting the scene
// targets when a filter begins, and copying render targets for the capture
// tool.
//
// The render state is QoRndrSceneState (davade/qo3d/qopostframe.h): 1 to 3
// while the scene targets are drawn, 4 while drawing straight to the back
// buffer. The frame stamp is the number of the frame the render side draws
// (QoRenderFrameNumber, davade/qo3d/qoengineview.h).
#pragma once

#include <cstdint>

#include "davade/qo3d/qotex.h"

struct QoDrawList;
struct QoPostFilterGen;
struct QoSurfaceRef;

constexpr int32_t kQoRenderTargetHandles = 16;

// One entry of the render-target table: the texture, the copy of its record
// taken as the entry was last cleared, and whether the entry is in use.
struct QoRenderTargetEntry {
    QoTexture saved;
    QoTexture* texture;
    uint8_t inUse;
};
extern QoRenderTargetEntry QoRenderTargetTable[kQoRenderTargetHandles];

// Puts the texture in the first free entry and returns its handle (1 to 16);
// 0 for a null texture or a full table.
int32_t QoRenderTargetAdd(QoTexture* texture);
// Frees the entry of the handle; a handle outside 1 to 16 does nothing.
void QoRenderTargetRemove(int32_t handle);
// The texture of an entry in use; null for a handle outside 1 to 16 or a
// free entry.
QoTexture* QoRenderTargetTexture(int32_t handle);

// For every entry in use whose texture is a render target: its record copied
// into the entry, its level 0 bound as the only colour target with no depth
// target, and cleared (0x100, colour 0, depth 0.0). The targets bound before
// are bound again afterwards.
void QoRndrClearAllTargets();

// Stamps the texture with the current frame; in render states 1 to 3 copies
// the scene colour into it (QoRndrResolveScene), in state 4 reads the back
// buffer into it (QoRndrReadbackTexture with the mode); other states do
// nothing. A null texture does nothing.
void QoRndrReadbackByState(QoTexture* texture, uint32_t mode);

// The shared grab texture, and what it last grabbed.
extern QoTexture* QoRndrGrabTexture;
extern uint8_t QoRndrGrabDisabled;
extern intptr_t QoRndrGrabLastSource;
extern uint32_t QoRndrGrabLastFrame;
// Reads the scene back into the shared grab texture, at most once per source
// and frame: nothing while grabbing is disabled or in render state 4, or when
// the source and frame equal the last grab's. A source of -1 forces the read
// and is not remembered.
void QoRndrGrabScene(intptr_t source);

// Only in render state 1: the scene targets bound (colour only, no target
// 3), render state 3, the viewport applied and the filter handed to the
// post-processing start (QoPostEffectBegin).
void QoRndrBeginSceneTargets(QoPostFilterGen* filter);
// The scene targets with both switches on.
void QoRndrSetSceneTargetsAll();

// Copies a render target's texture for capture (QoRndrReadbackByState);
// nothing for a handle outside 1 to 16 or an entry without a texture.
void QoCaptureTarget(int32_t handle, uint32_t mode);

// The view the capture tool follows (-1 none), whether it captures by layout,
// and its layout rectangles (x0, y0, x1, y1 as fractions of the view).
constexpr int32_t kQoCaptureLayoutRects = 16;
struct QoCaptureLayoutState {
    int32_t view;
    uint8_t byLayout;
    int32_t rectCount;
    float rects[kQoCaptureLayoutRects][4];
};
extern QoCaptureLayoutState QoCaptureLayout;
// The engine view's render target (its post-effect target handle) copied
// for capture: for the followed view while capturing by layout once per
// layout rectangle, each made the viewport first; otherwise once with mode 1.
// A view outside the engine views, or one without a target, copies nothing.
void QoViewCaptureTarget(int32_t view);

// Draws the list into the surface's level: the surface bound as the only
// colour target with no depth target, the viewport its whole size, the list
// replayed, then the targets bound before bound again. Mode 2 says the
// surface's size differs from the back buffer's. False without a surface.
bool QoRenderTargetListToSurface(QoDrawList* list, QoSurfaceRef* surface, int32_t mode);
// Draws the list into a temporary target of the image's size (mode 2 when
// that differs from the back buffer's size, else 1), copies it into the
// image's system-memory surface when it has one, and frees the temporary
// target. False for a null image or when no target can be made.
bool QoCaptureRenderTarget(QoDrawList* list, QoTexture* image);

// The view window: the fraction of the view drawn into the target, x, y,
// width, height ((0, 0, 1, 1) the whole view). Each change is also told to
// the installed hook (null: none), through which the scene side follows the
// tiles of a tiled capture.
extern float QoRndrViewWindow[4];
using QoRndrViewWindowHook = void (*)(float x, float y, float width, float height);
void QoRndrSetViewWindowHook(QoRndrViewWindowHook hook);
void QoRndrSetViewWindow(float x, float y, float width, float height);

// Capture frames asked for by the capture tools (a count the render side
// takes down as it serves them).
extern int32_t QoRndrCaptureFrameRequests;
void QoRndrRequestCaptureFrame();

// Table, grab state, capture layout, view window and requests cleared.
void QoRndrHelpersResetForTests();
