// The engine frame on the main thread: opening it, ending it with the system
// tick (which pumps the window messages and hands the frame to the render
// thread, davade/pc/qorenderthread.h) and measuring its time.
//
// Frames are counted twice: the open-frame count rises when a frame is opened
// and falls when it ends, so a caller can tell a frame left open by someone
// else; the frame counter (QoFrameCount) rises by one per ended frame.
//
// Lock order of the hand-over: the first render-list lock, the second, the
// device lock, released in the reverse order. The render thread holds the
// device lock for a whole rendered frame, so the tick waits there for the
// previous frame to finish drawing.
#pragma once

#include <cstdint>

extern int32_t QoOpenFrameCount;
// While set, the engine's running clock stops (an imposed popup is current).
extern uint8_t QoTimePaused;
// Seconds of unpaused frames since start-up.
extern float QoUnpausedTime;
// Blinks at 5 Hz while the boot loading display shows.
extern uint8_t QoBlinkFlag;

// Timing values of the frame end (the frame start stamp is QoFrameStartStamp
// of davade/qofile/qotimer.h).
extern uint64_t QoTickStartStamp;  // counter at the start of the last tick
extern uint64_t QoLastTickStamp;   // counter at the end of the last tick
extern float QoTickMicroseconds;   // tick start - previous tick end
// Non-zero: replaces every measured frame time, and each tick first waits
// until the render thread has drawn every frame handed to it.
extern float QoFixedFrameTime;
// Set: the next frame time is not capped; the frame end clears it.
extern uint8_t QoFrameNoCapOnce;
// Set: the frame end takes its short path (see QoFrameEnd).
extern int32_t QoFrameBackgroundMode;
// The per-frame draw counter, cleared by each frame end.
extern int32_t QoFrameDrawCount;

// Opens an engine frame; returns 1.
int QoFrameBegin();

// Ends the frame on the main thread and returns its time in seconds, also
// left in QoFrameTime. Normal path: the frame limiter (QoFrameSleep), the
// frame-end callback, the end-of-frame draw hook, the debug pass (while a debug display is switched
// on: the frame time bar, the memory viewer, the file statistics and the renderer's debug panels,
// placed in view 0's overlay slot), the system tick, the post-tick step; the time since the frame
// start stamp (0 for the first frame end), capped at 0.1 s unless the one-shot no-cap switch was
// set; the post-timing step and a read of the engine's pad record 0; the fixed frame time when set;
// the motion-accumulation filter's time when it asked to give it (the movie-grab step then runs
// only when the filter says so; otherwise it always runs); the frame counted and closed, the draw
// counter cleared, the unpaused clock advanced unless paused; the texture animations advanced by
// the frame time (QoTexAnimUpdate).
//
// Short path (QoFrameBackgroundMode set): the post-timing step and the pad
// read, the system tick, the time measured without a cap (the fixed time
// when set); nothing is counted, closed, limited, called back or grabbed.
float QoFrameEnd();

using QoFrameEndCallback = void (*)();
void QoSetFrameEndCallback(QoFrameEndCallback callback);
// The end-of-frame draw hook: called by the frame end right after the
// frame-end callback, before the debug pass (null: none; a later call
// replaces it).
void QoSetFrameEndDrawHook(QoFrameEndCallback hook);

// The per-frame engine tick; returns 1:
//  1. the tick start stamp; the controller manager's frame start;
//  2. the locks: first render-list lock, second, then the device lock
//     through QoRndrDeviceLock (which counts its holders);
//  3. unless the settings' pump-suppression word is set: with the window
//     inactive after start-up, the inactive-window wait (no-focus mode 0) or
//     a 1 ms sleep (mode 1); then the message pump (not again after the
//     wait);
//  4. the hand-over: the render clock's increment (the last frame time,
//     QoRenderTimeIncrement), the file system's streamed reads, the render buffer's
//     per-frame limits (0x8000, 0x1000) and next area, the hand-over step and
//     the render-buffer flip;
//  5. the locks released in the reverse order (QoRndrDeviceUnlock first);
//  6. the wake step (the render thread draws the frame just handed over);
//  7. the tick time, the last tick stamp, the draw-list building's frame
//     state reset and the two end-of-tick steps.
//
// The inactive-window wait: the mouse leaves exclusive mode, the sound
// streams are suspended and all rumble stopped; every 10 ms the messages are
// pumped until the window is active again or the quit message comes; the
// frame start stamp is then taken anew (the time away is no frame time), the
// streams resume and the mouse gets its mode back.
int QoSystemTick(int unused);
// Calls the callback when given, then QoSystemTick(value).
void QoTickWithCallback(int value, void (*callback)());

// The engine steps of the frame end whose content belongs to other modules;
// each may be null (nothing runs). The hand-over's default is QoFrameHandOver
// (davade/qo3d/qoframehandover.h); the wake step's default signals the render
// thread (QoRenderThreadWake).
struct QoFrameSteps {
    void (*controllerFrameStart)();  // frame start, BeginFrame, per-frame capture fields
    void (*postTick)();
    void (*postTiming)();
    void (*streamedReads)();  // completes the file system's streamed reads
    void (*handOver)();
    void (*wake)();
    void (*endOfTick[2])();
    void (*movieGrabFrame)();
    void (*screenshotFlush)();  // after the movie-grab step, every frame
    // The inactive-window wait: takes the mouse out of exclusive mode and
    // returns whether it was in it; gives the mode back.
    int32_t (*mouseExclusiveRelease)();
    void (*mouseExclusiveSet)(int32_t exclusive);
};
// Installs the steps (copied); null puts back the defaults.
void QoSetFrameSteps(const QoFrameSteps* steps);
const QoFrameSteps& QoGetFrameSteps();

// For the close message while the tick pumps: when the calling thread is the
// tick holding its locks, the locks are released
// (the tick does not come back to release them).
void QoSystemTickReleaseLocks();

// Frame values, steps and callback back to their start values; the render
// thread stopped.
void QoFrameResetForTests();
