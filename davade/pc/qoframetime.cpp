/*
 * Defines the frame time and count, both zero until set.
 */
#include "davade/pc/qoframetime.h"

constinit float QoFrameTime = 0.0f;
constinit uint32_t QoFrameCount = 0;
