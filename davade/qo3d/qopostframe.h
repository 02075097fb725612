// The post-processing filters' part of a rendered frame: the begin-frame
// step, the filter groups, the deferred-lighting filter's inputs, the main
// filter chain pass, a view's post-effects, each filter's end of frame, the
// motion-accumulation filter's frame time, and the clear of the current
// targets.
//
// The filters themselves are not here yet: a filter exists while its byte of
// QoPostFiltersPresent is set, and each step records its call in the render
// trace (davade/qo3d/qoengineview.h). The clear also clears the device's
// targets when there is a device.
#pragma once

#include "platform/ui_window.h"

#include <cstdint>

enum QoPostFilterKind : int32_t {
    kQoPostFilterDeferred,     // QoDeferredFilter
    kQoPostFilterMain,         // QoMainFilter
    kQoPostFilterMotion,       // QoMotionFilter
    kQoPostFilterMotionAccum,  // QoMotionAccumFilter
    kQoPostFilterKinds
};

// Engine clear flags of QoRndrClear.
enum : uint32_t {
    kQoClearColour = 0x100,
    kQoClearDepthStencil = 0x200,
    kQoClearStencil = 0x800,
};

extern uint8_t QoPostFiltersPresent[kQoPostFilterKinds];
// The post-effect option word bit of the deferred-lighting filter.
constexpr int32_t kQoPostEffectDeferred = 0x20;
// The render state the frame's drawing is in; the render frame sets 2.
extern int32_t QoRndrSceneState;
// Set while the views have post-effects to apply (none exist yet).
extern uint8_t QoPostEffectsActive;

void QoPostFilterFrameBegin();
void QoPostFilterGroupOpen(int32_t group);
// The deferred-lighting filter is given the view's two camera matrices, or
// the view's target.
void QoDeferredFilterSetCameras(int32_t view);
void QoDeferredFilterSetTarget(int32_t view);
// The main post-filter chain pass; `screenKind4` tells it the view's screen
// kind is 4.
void QoPostFilterChainPass(int32_t screenKind4);
// Applies the view's post-effects; non-zero when any ran.
int32_t QoPostEffectsApply(int32_t view);
// The end-of-frame operation of a filter that exists.
void QoPostFilterEndFrame(QoPostFilterKind kind);

// Clears the current targets: kQoClearColour the colour target,
// kQoClearDepthStencil depth and stencil, kQoClearStencil the stencil alone;
// with rectangles only inside them.
void QoRndrClear(uint32_t flags, uint32_t colour, float depth, const plat::ui::Rect* rects,
                 uint32_t count);

// The motion-accumulation filter's frame time. The filter sets `request` when
// it wants to give the next frame its time; the frame end then asks it.
struct QoMotionAccumTime {
    uint8_t request;
    float frameTime;  // its answer; 0 keeps the measured time
    uint8_t grab;     // its answer: the normal movie-grab step still runs
};
extern QoMotionAccumTime QoMotionAccumFrameTime;
// The engine's filter-time switch: set when a frame took the filter's time.
extern uint8_t QoFilterTimeSwitch;
// Asks the filter for its frame time; `grab` receives whether the normal
// movie-grab step should still run.
float QoMotionAccumFilterTime(uint8_t* grab);

// The filters make their render targets again after a device reset (none
// exist yet: the call records itself, davade/qo3d/qorndrowners.h).
void QoPostFilterTargetsRecreate();
// The start of the frame's filter rendering on the render thread: the scene
// begins (QoRndrBeginScene).
void QoRndrFrameFilters();
// The end of the frame's filter rendering: textures 0-3 and streams 0-3
// unbound through the cache, the state cache marked -1, and QoRndrBeginScene
// for what follows (which begins no second device scene while one is open).
void QoRndrFiltersEnd();

void QoPostFrameResetForTests();
