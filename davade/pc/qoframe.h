// The engine frame: opening it, ending it with the system tick and measuring
// its time.
//
// Frames are counted twice: the open-frame count rises when a frame is opened
// and falls when it ends, so a caller can tell a frame left open by someone
// else; the frame counter (QoFrameCount) rises by one per ended frame.
#pragma once

#include <cstdint>

extern int32_t QoOpenFrameCount;
// The engine's quit word: set while the program ends (the window is being
// closed or destroyed); code that frees memory at the end tests it.
// While set, the engine's running clock stops (an imposed popup is current).
extern uint8_t QoTimePaused;
// Seconds of unpaused frames since start-up.
extern float QoUnpausedTime;
// Blinks at 5 Hz while the boot loading display shows.
extern uint8_t QoBlinkFlag;

// Opens an engine frame; returns 1.
int QoFrameBegin();

// Ends the frame on the main thread: calls the frame-end callback when one is
// set, runs the system tick (which pumps the window messages), measures the
// frame time from the previous frame end (capped at 0.1 s), counts the frame
// and closes it. Returns the frame time in seconds, also left in QoFrameTime.
//
// Nothing presents frames yet, so the frame end holds each frame to 1/60 s as
// a display's present would; under the test clock it does not wait (the test
// moves time itself).
float QoFrameEnd();

using QoFrameEndCallback = void (*)();
void QoSetFrameEndCallback(QoFrameEndCallback callback);

// The per-frame engine tick; returns 1.
int QoSystemTick(int unused);

void QoFrameResetForTests();
