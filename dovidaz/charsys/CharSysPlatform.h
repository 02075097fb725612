// The character system's fixed per-platform table, read when it forms the
// names of its animation-set files.
#pragma once

#include <cstdint>

constexpr int32_t kCharSysPlatformCount = 6;

// One 32-bit entry per platform number; the running platform's (4) is 4.
extern const int32_t CharSysPlatformTable[kCharSysPlatformCount];

// The entry of the platform (-1: the running platform); -1 for a number
// outside the table.
int32_t CharSysPlatformEntry(int32_t platform);
