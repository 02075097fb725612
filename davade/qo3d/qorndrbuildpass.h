// Draw passes of a frame. QoRndrPassOpen closes what the frame's draw lists
// received since the previous pass (the used material lists, chained by sort
// layer, and the screen list of 2-D batches) into a new pass: a command list
// in the render buffer that sets the camera, enters each sort layer's chain
// and (with an identity view and world) the screen list and returns, ended by
// an end command. The material
// lists and the screen list then start empty for the next pass.
//
// A pass is placed in a view's slot (QoRndrPassPlace): the passes of one
// slot are chained in the order they were placed, and the render thread
// replays the slot's list (davade/pc/qorenderthread.h).
#pragma once

#include "davade/qo3d/qodrawlist.h"

#include <cstdint>

constexpr int32_t kQoFramePassesMax = 64;

struct QoRndrFramePass {
    QoDrawList list;  // ended by an end command written after its last command
    uint8_t layers;   // the material lists' sort layers are entered
    uint8_t screen;   // the screen list is entered
};

// Builds a pass of the draws queued since the previous one and returns its
// number; -1 when the frame's render buffer is not set up, when nothing was
// queued, or when the frame already has kQoFramePassesMax passes (reported).
// The texture manager's lists are flushed first (QoTexFlushPending,
// qotexmgr.h).
int32_t QoRndrPassOpen();
// The same pass builder under its other name.
inline int32_t QoRndrBuildPass() { return QoRndrPassOpen(); }
// The pass of a number of this frame; null for another number.
QoRndrFramePass* QoRndrFramePassGet(int32_t pass);
int32_t QoRndrFramePassCount();
// Chains the pass after those already in the slot of the view (0 to 2) that
// the main thread builds; other numbers change nothing.
void QoRndrPassPlace(int32_t pass, int32_t view, int32_t slot);
// The frame's passes forgotten (when the render buffer turns over).
void QoRndrFramePassesReset();

// The engine's debug overlays (time bars, statistics, console): none are
// drawn yet.
void QoDebugOverlaysDraw();

void QoRndrBuildPassResetForTests();
