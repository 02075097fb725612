// The parts of a rendered frame that belong to post-processing steps not
// built yet: the begin-frame step, the filter-time switch, and the frame's
// filter start and end. Each step records its
// call in the render trace (davade/qo3d/qoengineview.h). A view's post
// effects are applied by QoPostEffectApplySettings (qopostcontrol.h).
#pragma once

#include <cstdint>

// The render state the frame's drawing is in; the render frame sets 2.
extern int32_t QoRndrSceneState;

// The frame's filter start: the frame's edge-AA flag (qopostcontrol.h) is
// raised when the option word has edge anti-aliasing and its "EdgeAAEnabled"
// pair allows it, cleared otherwise.
void QoPostFilterFrameBegin();

// The engine's filter-time switch: set when a frame took the
// motion-accumulation filter's sub-step (QoMotionAccumStepQuery,
// qopostaccum.h).
extern uint8_t QoFilterTimeSwitch;

// The start of the frame's filter rendering on the render thread: the scene
// begins (QoRndrBeginScene).
void QoRndrFrameFilters();
// The end of the frame's filter rendering: textures 0-3 and streams 0-3
// unbound through the cache, the state cache marked -1, and QoRndrBeginScene
// for what follows (which begins no second device scene while one is open).
void QoRndrFiltersEnd();

void QoPostFrameResetForTests();
