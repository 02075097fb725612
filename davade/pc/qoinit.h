// The engine's hardware start-up, run once on the main thread.
#pragma once

#include <cstdint>

// `cursor` and `end` are the caller's block from which modules carve their
// permanent data; `options` is a tag/value word list ended by the tag 0.
// Returns 1.
int QoInitHardware(uintptr_t* cursor, uintptr_t* end, const intptr_t* options);
