// The render thread: it waits for the frame end's wake-up, takes the device
// lock and draws the frame just handed over (QoRenderFrame) while the main
// thread builds the next one, then presents (QoRndrEndFrame).
//
// One wake, one rendered frame: the wake-up event resets itself when the
// thread takes it (wakes that come while it draws give one more frame). The
// main thread learns that the frame being drawn is done by taking the device
// lock, and that every frame it handed over is drawn with
// QoRenderThreadFinishFrames. The thread runs until the shut-down stops it
// (QoRenderThreadStop), before the device goes.
#pragma once

#include <atomic>
#include <cstdint>

// The wake-up event's name (the event is auto-reset and starts clear).
constexpr char kQoRenderThreadEventName[] = "renderThread_wakeup";

// Written once by the render thread when it starts.
struct QoRenderThreadIdentity {
    uint8_t set;
    uint32_t threadId;
};
extern QoRenderThreadIdentity QoRenderThreadSelf;

// Advances by one in the render frame and by one more in its end (two per
// rendered frame), unless frozen. Read by the device layer and, on the main
// thread, by the game's level render while the render thread advances it.
extern std::atomic<int32_t> QoRenderFrameCounter;
extern uint8_t QoRenderFrameFreeze;
// The engine's running time in seconds: the render clock, advanced by the
// per-frame time increment each rendered frame (the render thread writes it,
// the wind sway reads it on any thread). The increment is the time of the
// last ended frame, given with each hand-over.
extern std::atomic<float> QoRenderClock;
extern float QoRenderTimeIncrement;
// The four-float frame constant, copied to vertex constant 57 each frame.
constexpr uint32_t kQoFrameConstantRegister = 57;
extern float QoFrameConstant[4];
// Set while QoFlushBlackFrames runs.
extern uint8_t QoFlushInProgress;
// Counter ticks the render thread last waited for its wake-up (written by
// it, readable from any thread), and the last rendered frame's counter ticks
// (also recorded in the frame time bar's render section,
// kQoTimeBarRenderColumn, while the frame bar is on).
extern std::atomic<uint64_t> QoRenderThreadWaitTicks;
extern uint64_t QoRenderFrameTicks;

// Called by the render thread before each present and after it (none by
// default).
using QoRenderCallback = void (*)();
void QoSetPrePresentCallback(QoRenderCallback callback);
void QoSetPostPresentCallback(QoRenderCallback callback);

// Steps of the render frame that belong to other modules. The default frame
// start is the filters' (QoRndrFrameFilters: the scene begins); the default
// stencil-shadow and light passes only record their call in the render trace.
struct QoRenderFrameSteps {
    void (*frameStart)();
    void (*stencilShadowPass)(int32_t view);
    void (*dynamicLightPass)(int32_t view);
};
// Installs the steps (copied); null puts back the defaults.
void QoSetRenderFrameSteps(const QoRenderFrameSteps* steps);

// Creates the render thread (suspended), the wake-up event and, when the
// device layer has made none, the device lock; then lets the thread run.
// Returns 1, or 0 (reported) when the thread cannot be made. A second start
// while the thread runs does nothing.
int QoRenderThreadStart();
// The thread's body: records its identity, then waits, draws and presents
// until it is stopped.
uint32_t QoRenderThreadProc(void* unused);
// The wake step of the frame end: signals the wake-up event (when the thread
// exists).
void QoRenderThreadWake();
// Stops the thread and waits for it to end (it finishes the frame it is
// drawing; a wake-up that comes with the stop draws nothing). True once no
// thread runs; false when called on the render thread itself, which then ends
// after its frame.
bool QoRenderThreadStop();
// Returns once the render thread has drawn every frame handed over before the
// call (at once without a render thread, or on it). What those frames draw
// with (device buffers, textures) may be released after it, as long as no
// frame is handed over in between.
void QoRenderThreadFinishFrames();
bool QoRenderThreadRunning();
// The frames handed over to the render thread so far (none without one).
// While every handed frame is drawn (a fixed frame time, QoFixedFrameTime,
// waits for each), the n-th of them is the n-th frame presented.
uint32_t QoRenderThreadFramesHanded();

// Draws one frame: the post-filter frame begins, views 0, 1 and 2 (1 and 2
// only while active) draw their seven slots in order with their passes,
// clears, captures and post-filter steps (each view's post effects from the
// settings of the frame handed over, QoRenderFrameHanded); the final
// overlay; each existing
// filter's end of frame (deferred, main, motion, motion accumulation) and
// the end of the filter rendering (QoRndrFiltersEnd); then QoRndrEndFrame and
// the post-present callback.
void QoRenderFrame();
// The end of a rendered frame: three per-frame values cleared, the
// pre-present callback, the frame constant to vertex constant 57, the pass
// stack popped, the device's scene ended and the frame presented.
void QoRndrEndFrame();

// Draws three black frames through the frame end (the movie player's), with
// every active view's draw lists put aside meanwhile and restored after.
void QoFlushBlackFrames();

// Values and callbacks back to their start; the thread stopped.
void QoRenderThreadResetForTests();
