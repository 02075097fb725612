// The scratch stack: one engine-wide cursor into a 16 KB buffer from which
// render code takes short-lived blocks in last-in, first-out order. Each block
// is followed by a 32-bit word holding the cursor as it was before the push
// (as an offset into the buffer), so every push is undone by one pop.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint32_t kQoScratchSize = 16384;

extern uint8_t g_qoScratchBuffer[kQoScratchSize];
extern uint8_t* g_qoScratchCursor;

void QoScratchReset();
// Block at the cursor rounded up to 4 (8, 16). A push that would pass the end
// of the buffer is refused: it returns null and leaves the cursor alone.
void* QoScratchPush(size_t bytes);
void* QoScratchPush8(size_t bytes);
void* QoScratchPush16(size_t bytes);
// Back to the cursor saved by the last push; nothing happens on an empty stack.
void QoScratchPop();
