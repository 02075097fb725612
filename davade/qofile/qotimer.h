// The high-resolution counter: readings and their conversions, a millisecond
// stopwatch, and frame pacing: the frame limiter that the frame end calls, the
// fixed-rate wait, and the files of the frame-time recorder.
//
// A reading is the counter's 64-bit value; conversions divide it (or a
// difference of two) by the counter frequency fixed at start-up (QoTimerInit)
// in double precision and round the result to a float.
//
// Recordings: QoFrameRecordStart in mode 1 records the frame time of every
// frame (QoTimeRecordStep) into a buffer; QoFrameRecordStop writes the frames
// recorded so far to the file named by the kept file argument, through the
// file layer: 32-bit little-endian floats in frame order, nothing else. Mode 2
// reads such a file back (at most kQoFrameRecordMaxBytes; trailing bytes that
// make no whole float are ignored) and replays it.
#pragma once

#include <cstdint>

// ---------------------------------------------------------------------------
// Readings

// Stores the counter's current value in two 32-bit words.
void QoTimerRead(uint32_t* low, uint32_t* high);
void QoTimerGetTicks(uint64_t* reading);

// Seconds, milliseconds, microseconds in a reading; 0 while the frequency is
// unknown.
float QoTimerTicksToSeconds(uint64_t reading);
float QoTimerTicksToMilliseconds(uint64_t reading);
float QoTimerTicksToMicroseconds(uint64_t reading);
// Lines of a 272-line display at 60 frames a second: seconds * 272 * 60.
float QoTimerTicksToLines(uint64_t reading);

// Milliseconds since the time base (QoTimerInit), truncated. Measured from the
// base rather than from the counter's own zero, so that a float keeps whole
// milliseconds and the int does not overflow while the machine has been up
// for weeks.
int32_t QoTimerNowMs();
// The stopwatch: stores and returns QoTimerNowMs; the milliseconds since.
int32_t QoTimerStart();
int32_t QoTimerElapsedMs();

// ---------------------------------------------------------------------------
// Frame pacing

// The reading the frame end takes at each frame's end.
extern uint64_t QoFrameStartStamp;

// How the pacing waits; null restores plat::os::sleepMs. Tests install one
// that moves the test clock. Returns the previous sleeper (never null).
using QoFrameSleeper = void (*)(uint32_t ms);
QoFrameSleeper QoFrameSetSleeper(QoFrameSleeper sleeper);
// Sleeps `ms` milliseconds through the installed sleeper (the frame end's
// waits while the window is inactive, the boot sequence's polls).
void QoFrameSleepMs(uint32_t ms);

// The frame limiter: returns at once while the background thread is idle and
// its queue empty; otherwise sleeps (1/60 s - time since the frame start
// stamp), at least 1 ms, in whole milliseconds.
void QoFrameSleep();

// Frame-rate mode 1 or 2 (60 Hz) or 3 (30 Hz): stores it with its rate in the
// settings words and returns the previous mode. Other modes change nothing.
int32_t QoFrameRateSetMode(int32_t mode);
// Holds the frame to (mode - 1) vertical blanks since the last wait (see the
// .cpp). Blanks are counted from the clock: counter * 60 / frequency.
void QoFrameRateWait();
uint64_t QoFrameBlankCount();

// ---------------------------------------------------------------------------
// Frame-time recorder

constexpr int32_t kQoFrameRecordOff = 0;
constexpr int32_t kQoFrameRecordRecord = 1;
constexpr int32_t kQoFrameRecordReplay = 2;
constexpr int32_t kQoFrameRecordNameMax = 260;  // kept file argument, terminator included
constexpr int64_t kQoFrameRecordMaxBytes = 16 << 20;

// Mode 1: records into a new buffer of `size` bytes (at most
// kQoFrameRecordMaxBytes). Mode 2: replays the recording in the file; a file
// holding a frame time that is not finite or lies outside 0 to 1 s is refused.
// Either frees the buffer of the recording before. Any other mode, or a buffer
// or file that cannot be had (reported), leaves the recorder off. The file argument is kept
// for QoFrameRecordStop; the two further arguments are not used.
void QoFrameRecordStart(int32_t mode, const char* file, int32_t unused0, int32_t unused1,
                        int32_t size);
// After recording: writes what was recorded (also when the recorder stopped
// itself at the buffer's end) and switches the recorder off. After replaying:
// switches it off and rewinds to the buffer's start.
void QoFrameRecordStop();

// The frame stamp, the stopwatch, the sleeper, the blank count of the last
// wait and the recorder's own state back to their start values.
void QoFramePacingResetForTests();
