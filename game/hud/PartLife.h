// The parts' blinking near the end of their life, their landing life and
// their per-frame character touch tests.
#pragma once

#include <cstdint>

struct FlyingPart;

// 0 in frames 3 to 5 of every 6 (QoFrameCount) while the part's remaining
// life is under 1 s (part flag bit 0), 4 s (bit 1) or 2 s, and while a
// part with flag bit 3 has its hidden byte set; else 1. 0 for null.
int32_t Parts_BlinkVisible(const FlyingPart* part);
// Landing: remaining life 5.0 s; 2.5 s with part flag bit 0, 10.0 s with bit 1.
void Part_ResetLife(FlyingPart* part);
// The character touch test in mode 1 (Part_TouchTest) and mode 0 (vehicle
// areas).
void Part_TouchTest(FlyingPart* part);
void Part_TouchTestVehicle(FlyingPart* part);
