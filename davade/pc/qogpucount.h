// How many GPUs render together, asked by the device creation on ATI
// adapters. No display-driver query is made: the answer is 1.
#pragma once

#include <cstdint>

int32_t QoGetGpuCount();
