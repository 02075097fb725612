// The frame-time driver of the post-filter chain and the routines that choose
// where a pass draws: the chain run over the registry's filters in their
// fixed order, the reset fan-out after a device reset, the start of a draw
// phase with its screen-size constant, and the target choice of a view's
// draw phase.
//
// Render thread under the device lock; the reset fan-out runs where the
// device is reset, under the device lock.
#pragma once

#include <cstdint>

// Runs the filters that exist and are active (IsActive), in the order speed
// blur, SSAO, deferred, main, motion, ring effect, post motion blur, lens,
// motion accumulation, edge AA: the shader-bind cache is forgotten, pass
// preset 0 applied and the textures of stages 0 to 7 unbound; each filter
// draws into the scene colour target alone (target state 3), or, the last
// one with toBackBuffer set, into the back buffer (state 4), with the
// viewport applied, then runs Render and Disable. Afterwards cull none,
// alpha test, alpha blending and the depth test on with less-or-equal go
// back through the state cache and the chain-run counter rises by one
// (also when no filter ran).
void QoPostFilterChainRun(uint8_t toBackBuffer);

// After a device reset: Reset with the back buffer's size on the main,
// deferred, speed-blur, post-motion-blur, SSAO, edge-AA, ring-effect and lens
// filters that exist (the motion and motion-accumulation filters get none),
// then the working targets made at the new size.
void QoPostFilterResetAll();

// At shut-down, before the device goes: ReleaseShaders and ReleaseTargets
// on every filter that exists, so none of them holds a device object (the
// main filter's occlusion queries, its bloom, noise and extra targets). The
// filters themselves stay (they live in the start-up buffer).
void QoPostFilterReleaseAll();

// At the end of a frame: ClearFrameData on the deferred, main, motion and
// motion-accumulation filters that exist, in that order.
void QoPostFiltersClearFrameData();

// Selects the targets of a target state and loads the screen-size constant
// (id 63) with (w, h, 1 / w, 1 / h) of colour target 0 as now bound; the
// upload's result.
int32_t QoPostPassBegin(int32_t state);

// Selects the targets of one draw phase of a view: the back buffer when the
// scene targets are off; for a pass kind below 1 of a view that renders
// through the scene targets, state 1 when it asks for any extra target, else
// 2; for a pass kind other than 4 that differs from the view's final pass
// kind (or of a view kept off the back buffer), state 3; else the back
// buffer. A view number outside the views does nothing.
void QoPostSelectViewTargets(int32_t view, int32_t passKind);
