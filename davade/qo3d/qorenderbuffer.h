// The per-frame render buffer: the memory a frame's draw lists are built in.
//
// It is double-buffered. The main thread builds frame N + 1 in one half while
// the render thread replays frame N from the other; the system tick hands the
// half just filled over (QoRenderBufferFlip) while it holds both render-list
// locks and the device lock, so building and drawing never share memory.
//
// A frame never writes past its half: an allocation that does not fit is
// refused, and so is every further allocation of that frame (its draw lists
// would be incomplete anyway); the first refusal of a frame is reported.
//
// The halves are carved from the start-up block by the renderer's start-up
// (QoRenderBufferInit). Without them every allocation is refused, but the
// flip still alternates the halves, and with them the engine views' two sets
// of draw-list slots (davade/qo3d/qoengineview.h).
#pragma once

#include <atomic>
#include <cstdint>

constexpr int32_t kQoRenderBufferHalves = 2;

struct QoRenderBuffer {
    uintptr_t base[kQoRenderBufferHalves];  // start of each half, 0 before start-up
    uint32_t halfSize;                      // bytes in each half
    uint32_t cursor;                        // bytes used of the half being built
    std::atomic<int32_t> current;           // the half the main thread builds in
    std::atomic<int32_t> handed{-1};        // the half handed to the render thread, -1 none
    uint32_t lastUse;                       // bytes the half handed over last had used
    uint32_t largestUse;                    // the most any frame has used
    uint32_t limits[2];                     // the two per-frame limits of the tick
    uint8_t refusing;                       // this frame has outgrown its half
    uint32_t framesRefused;                 // frames that outgrew their half
    uint8_t nextPrepared;                   // the next half's area was started this tick
};
extern QoRenderBuffer QoRenderBufferRecord;

// Carves two halves of `size` bytes (16-byte aligned, not cleared) from the
// block [*cursor, *end) and moves the cursor past them. 0, reported, when
// the block cannot hold them (the buffer then stays without memory).
int QoRenderBufferInit(uintptr_t* cursor, const uintptr_t* end, uint32_t size);

// `size` bytes of the half being built, aligned to `alignment` (a power of
// two; 0 or 1 for none). Null when the frame is refusing (see above).
void* QoRenderBufferAlloc(uint32_t size, uint32_t alignment);

// An allocator record over QoRenderBufferAlloc (16-byte aligned at least):
// what it gives lives until the half turns over; its free does nothing.
struct QoAllocator;
extern const QoAllocator QoRenderBufferAllocator;

// The tick's two per-frame limits.
void QoRenderBufferSetFrameLimits(uint32_t first, uint32_t second);
// Starts the next frame's area: the engine views' draw-list slots of the
// other half (left from two frames ago) are cleared.
void QoRenderBufferStartArea();
// Starts the current half: empty, accepting allocations again, and its area
// started unless the tick has started it already.
void QoRndrFrameBufBegin();
// Measures the half just filled, keeps the largest use, hands it to the
// render thread with the frame's record (QoEngineViewHandOver), makes the other half current and
// begins it (QoRndrFrameBufBegin); then the material texture changes waiting for the hand-over are
// made (QoMtlApplyHandOverChanges) and the material lists, render lists, primitive batches and
// pass list turn over for the next frame.
void QoRenderBufferFlip();
// The frame's end as the system tick names it.
inline void QoRndrFrameBufEnd() { QoRenderBufferFlip(); }

// The engine limits set once at start-up (QoRndrResetFrameLimits): 16384,
// 16384, 8192, 1, 0, 32768, 4096 and 8192. The sixth and seventh are the
// tick's two per-frame limits (the animation blender's matrix bytes and
// matrix-pointer entries), which QoRndrResetFrameLimits also sets; the others
// are only kept.
constexpr int32_t kQoRndrEngineLimits = 8;
extern uint32_t QoRndrEngineLimits[kQoRndrEngineLimits];
// Stores the eight limits and returns 8192.
int32_t QoRndrResetFrameLimits();

// Accounting blocks: a stack of at most kQoFrameBufBlockDepth open blocks,
// each {category, start}. Opening records the cursor of the half being built
// and then aligns it up to 16 (the bytes skipped count toward the block);
// closing the innermost block adds the bytes used
// since its start to its category's total and moves every enclosing block's
// start forward by as much, so nested bytes are counted once. A block opened
// on a full stack is counted as lost (reported once) and its close only pops
// the count. Categories outside 0 to kQoFrameBufCategories - 1 count in
// category 0. A close with no block open changes nothing; it is counted and
// reported as a debug message (the writers always pair open and close).
constexpr int32_t kQoFrameBufBlockDepth = 16;
constexpr int32_t kQoFrameBufCategories = 8;
struct QoFrameBufBlock {
    int32_t category;
    uint32_t start;
};
struct QoFrameBufAccounts {
    QoFrameBufBlock blocks[kQoFrameBufBlockDepth];
    int32_t depth;  // open blocks, those beyond the stack included
    uint32_t totals[kQoFrameBufCategories];
    uint32_t lost;      // blocks opened on a full stack
    uint32_t unpaired;  // closes with no block open
};
extern QoFrameBufAccounts QoRndrFrameBuf;
void QoRndrFrameBufBeginBlock(int32_t category);
void QoRndrFrameBufEndBlock();

// The first (0) and second (1) render-list locks: lock-table indices made on
// first use. Other threads that take both take them in this order.
int32_t QoRenderListLock(int32_t which);

// The buffer without memory, nothing handed over, half 0 current. The
// render-list locks stay (the lock table cannot give them back).
void QoRenderBufferResetForTests();
