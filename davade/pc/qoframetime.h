// The last frame's duration in seconds, written once per frame by the frame
// end (capped at 0.1 s) and read by per-frame updates; and the frame count,
// which the frame end advances by one every frame.
#pragma once

#include <cstdint>

extern float QoFrameTime;
extern uint32_t QoFrameCount;
