// The last frame's duration in seconds, written once per frame by the frame
// end (capped at 0.1 s) and read by per-frame updates.
#pragma once

extern float QoFrameTime;
