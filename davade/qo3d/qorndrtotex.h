// Render-to-texture targets: a texture that a callback fills once a frame
// with a view of its own (a second camera, a mirror), shown on quads in the
// world.
//
// The main thread's view loop runs the target pass after the views
// (QoRndrTargetsPass): for every target with a callback it opens a new pass,
// sets the whole viewport, runs the callback (which makes its camera current
// and queues its draws) and closes the draws into a pass of the target's
// own, then gives the views their viewport and camera back. The render
// thread draws each target's pass into its texture, with a depth surface of
// the target's size, before it draws the views (QoRndrTargetsReplay), so a
// quad drawn in a frame shows what that frame's callback drew.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

namespace plat::gfx {
class Surface;
}  // namespace plat::gfx

struct QoDrawList;
struct QoMaterial;
struct QoTexture;
struct QoRndrTarget;

constexpr int32_t kQoRndrTargetsMax = 32;
constexpr int32_t kQoRndrTargetKindTexture = 1;  // the only kind: a colour texture
constexpr int32_t kQoRndrTargetSideMax = 2048;

using QoRndrTargetDrawFn = void (*)(QoRndrTarget* target, void* user);

struct QoRndrTarget {
    int32_t kind;
    int32_t width, height;
    QoTexture* texture;         // the colour target (a render-target pool record)
    plat::gfx::Surface* depth;  // its depth-stencil surface; null: drawn without depth
    QoMaterial* material;       // draws the texture on quads
    int32_t textureHandle;      // the texture's place in the texture table
    QoRndrTargetDrawFn callback;
    void* user;
    QoDrawList* lists[2];   // the pass built in each render-buffer half; null none
    uint32_t callbackRuns;  // times the target pass ran the callback
    uint32_t passesDrawn;   // times the render side drew a pass into the texture
    uint32_t quadsDrawn;    // quads queued with the texture
    uint8_t refreshAsked;   // set by QoRndrTargetRefresh, cleared by the next pass
    uint8_t inUse;
};

// A target of the kind (kQoRndrTargetKindTexture) and size (1 to
// kQoRndrTargetSideMax each); null, reported, for another kind or size, with
// every record in use, or when the device refuses the texture. Without a
// device a target is made with no texture: its callback still runs and its
// quads are not drawn.
QoRndrTarget* QoRndrTargetNew(int32_t kind, int32_t width, int32_t height);
// Releases the target's texture, depth surface and table entry and frees
// its record. Null does nothing.
void QoRndrTargetDelete(QoRndrTarget* target);
// The routine that draws the target's content each frame, with its user
// data; a null routine stops the drawing (the texture keeps its last image).
void QoRndrTargetSetCallback(QoRndrTarget* target, QoRndrTargetDrawFn callback, void* user);
// Asks for the target's content to be drawn afresh: the next target pass
// runs its callback (it runs every frame) and clears the request.
void QoRndrTargetRefresh(QoRndrTarget* target);
// Queues the texture as a quad on four world corners in strip order (top
// left, top right, bottom left, bottom right; four floats each, the fourth
// ignored). Nothing without a texture or corners.
void QoRndrTargetDrawCorners(QoRndrTarget* target, const float* corners);

// The main thread's target pass (the view loop's, after the views).
void QoRndrTargetsPass();
// The target's passesDrawn, read across the render thread; 0 for null.
uint32_t QoRndrTargetPassesDrawn(QoRndrTarget* target);
// True while the target pass runs a callback.
bool QoRndrTargetsInPass();
// The render thread's draw of the targets' passes of the half handed over.
void QoRndrTargetsReplay();
// The passes a half holds forgotten (the render buffer's half turning over).
void QoRndrTargetsPrepareHalf(int32_t half);
// The targets in use.
int32_t QoRndrTargetsLive();

void QoRndrTargetsResetForTests();
