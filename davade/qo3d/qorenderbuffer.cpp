/*
 * Hands out each frame's memory from one of two equal halves of a start-up block, so that one half
 * can be filled while the other, already handed over, is left alone until its turn comes again. An
 * allocation moves a cursor through the current half, and nothing is freed singly: beginning a
 * half puts the cursor back to 0. QoRenderBufferInit has to supply the halves before an allocation
 * can succeed. A flip publishes the filled half, begins the other and then runs the per-frame
 * resets of other render modules. Accounting blocks read the same cursor to charge bytes to
 * categories.
 */
#include "davade/qo3d/qorenderbuffer.h"
#include "davade/qo3d/qoprim.h"
#include "davade/qo3d/qorenderlist.h"

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qoengineview.h"
#include "davade/qo3d/qomtl.h"
#include "davade/qo3d/qorndrpass.h"
#include "davade/qo3d/qorndrtotex.h"
#include "davade/qo3d/qostencilcaster.h"
#include "davade/qocore/qocritsect.h"
#include "davade/qocore/qomem.h"

#include <mutex>

constinit QoRenderBuffer QoRenderBufferRecord = {};
constinit QoFrameBufAccounts QoRndrFrameBuf = {};
constinit uint32_t QoRndrEngineLimits[kQoRndrEngineLimits] = {};

namespace {

constinit int32_t g_renderBufferListLocks[2] = {};
constinit std::once_flag g_renderBufferLocksMade;

// The next frame's half: no view slots of it are left from two frames ago.
void RenderBufferPrepare(int32_t half) {
    for (QoEngineView& view : QoEngineViews)
        for (QoDrawList*& slot : view.slots[half & 1])
            slot = nullptr;
    QoRndrTargetsPrepareHalf(half);
    // Lets the next QoRndrFrameBufBegin skip this work, so a half prepared ahead is not cleared a
    // second time.
    QoRenderBufferRecord.nextPrepared = 1;
}

}  // namespace

int QoRenderBufferInit(uintptr_t* cursor, const uintptr_t* end, uint32_t size) {
    QoRenderBuffer& b = QoRenderBufferRecord;
    if (!cursor || !end) {
        QO_WARNING("QoRenderBufferInit: no block for the render buffer");
        return 0;
    }
    uintptr_t at = (*cursor + 15) & ~uintptr_t(15);
    uint64_t need = uint64_t(size) * kQoRenderBufferHalves;
    // A wrap in the rounding shows as a start below the old cursor. Testing against the end first
    // keeps the unsigned subtraction from wrapping.
    if (at < *cursor || at > *end || *end - at < need) {
        QO_WARNING("QoRenderBufferInit: the start-up block cannot hold two halves of %u bytes",
                   size);
        return 0;
    }
    b.base[0] = at;
    b.base[1] = at + size;
    b.halfSize = size;
    QoRndrFrameBufBegin();
    *cursor = at + uintptr_t(need);
    return 1;
}

void* QoRenderBufferAlloc(uint32_t size, uint32_t alignment) {
    QoRenderBuffer& b = QoRenderBufferRecord;
    if (b.refusing)
        return nullptr;
    int32_t half = b.current.load(std::memory_order_relaxed) & 1;
    // The mask needs a power of two; 0 and 1 mean no alignment. The address is rounded, not the
    // offset: in a half based at 0x1000, cursor 20 with alignment 16 gives offset 32.
    uint64_t mask = alignment > 1 ? uint64_t(alignment) - 1 : 0;
    uint64_t start = b.base[half] ? (uint64_t(b.base[half]) + b.cursor + mask) & ~mask : 0;
    uint64_t offset = start ? start - b.base[half] : 0;
    if (!b.base[half] || offset + size > b.halfSize) {
        // Stays set until the next half begins, so later requests fail even if they would fit, and
        // the frame is counted and reported once.
        b.refusing = 1;
        ++b.framesRefused;
        QO_WARNING(
            "QoRenderBufferAlloc: the frame outgrew its %u bytes of the render buffer; "
            "its further draw commands are refused",
            b.halfSize);
        return nullptr;
    }
    b.cursor = uint32_t(offset + size);
    return reinterpret_cast<void*>(uintptr_t(start));
}

void QoRenderBufferSetFrameLimits(uint32_t first, uint32_t second) {
    QoRenderBufferRecord.limits[0] = first;
    QoRenderBufferRecord.limits[1] = second;
}

void QoRenderBufferStartArea() {
    // Prepares the other half before the flip reaches it.
    RenderBufferPrepare(QoRenderBufferRecord.current.load(std::memory_order_relaxed) + 1);
}

int32_t QoRndrResetFrameLimits() {
    static constexpr uint32_t kLimits[kQoRndrEngineLimits] = {16384, 16384, 8192, 1,
                                                              0,     32768, 4096, 8192};
    for (int32_t i = 0; i < kQoRndrEngineLimits; ++i)
        QoRndrEngineLimits[i] = kLimits[i];
    QoRenderBufferSetFrameLimits(kLimits[5], kLimits[6]);
    return 8192;
}

void QoRndrFrameBufBegin() {
    QoRenderBuffer& b = QoRenderBufferRecord;
    if (!b.nextPrepared)
        RenderBufferPrepare(b.current.load(std::memory_order_relaxed));
    b.nextPrepared = 0;
    b.cursor = 0;  // the base of each half is 16-aligned
    b.refusing = 0;
}

void QoRenderBufferFlip() {
    QoRenderBuffer& b = QoRenderBufferRecord;
    int32_t filled = b.current.load(std::memory_order_relaxed) & 1;
    // Both figures must be taken before QoRndrFrameBufBegin zeroes the cursor.
    b.lastUse = b.cursor;
    if (b.cursor > b.largestUse)
        b.largestUse = b.cursor;
    // The frame's values go with its half (complete before the half is).
    QoEngineViewHandOver();
    // Release order makes the writes above visible to a thread that reads this index with acquire.
    b.handed.store(filled, std::memory_order_release);
    b.current.store((filled + 1) & 1, std::memory_order_relaxed);
    QoRndrFrameBufBegin();
    QoStencilCastersFrameReset();
    QoMtlApplyHandOverChanges();
    QoMtlFrameReset();
    QoRenderListFrameReset();
    QoPrimFrameTurnOver();
    QoRndrFrameHandOver();
}

void QoRndrFrameBufBeginBlock(int32_t category) {
    QoFrameBufAccounts& a = QoRndrFrameBuf;
    QoRenderBuffer& b = QoRenderBufferRecord;
    // The block starts where the cursor was: the bytes the alignment skips
    // count toward it.
    const uint32_t start = b.cursor;
    const uint32_t aligned = (b.cursor + 15u) & ~15u;
    if (aligned <= b.halfSize)
        b.cursor = aligned;
    if (a.depth >= kQoFrameBufBlockDepth) {
        if (a.lost++ == 0)
            QO_WARNING("QoRndrFrameBufBeginBlock: more than %d accounting blocks open",
                       kQoFrameBufBlockDepth);
        // Depth still counts a block that is not recorded, so its close is matched and leaves the
        // recorded blocks alone.
        ++a.depth;
        return;
    }
    const bool known = category >= 0 && category < kQoFrameBufCategories;
    a.blocks[a.depth++] = QoFrameBufBlock{known ? category : 0, start};
}

void QoRndrFrameBufEndBlock() {
    QoFrameBufAccounts& a = QoRndrFrameBuf;
    if (a.depth <= 0) {
        // The writers pair every open with a close: this is a writer's fault.
        ++a.unpaired;
        QO_DEBUG_MSG("QoRndrFrameBufEndBlock: no accounting block is open");
        return;
    }
    if (--a.depth >= kQoFrameBufBlockDepth)
        return;
    const QoFrameBufBlock& block = a.blocks[a.depth];
    const uint32_t cursor = QoRenderBufferRecord.cursor;
    const uint32_t used = cursor > block.start ? cursor - block.start : 0;
    a.totals[block.category] += used;
    // Moving the start of the enclosing blocks charges each byte once. If an outer block opens at
    // 0 and an inner one spans 96 to 296, the inner gets 200 and the outer start becomes 200;
    // closing at 350, the outer gets 150.
    for (int32_t i = 0; i < a.depth; ++i)
        a.blocks[i].start += used;
}

int32_t QoRenderListLock(int32_t which) {
    std::call_once(g_renderBufferLocksMade, [] {
        g_renderBufferListLocks[0] = QoCritSectCreate("QoRenderList0");
        g_renderBufferListLocks[1] = QoCritSectCreate("QoRenderList1");
    });
    // Both locks are made once, on the first call; an index other than 0 or 1 gets 0.
    return which == 0 || which == 1 ? g_renderBufferListLocks[which] : 0;
}

void QoRenderBufferResetForTests() {
    QoRenderBuffer& b = QoRenderBufferRecord;
    b.base[0] = b.base[1] = 0;
    b.halfSize = 0;
    b.cursor = 0;
    b.current.store(0);
    b.handed.store(-1);
    b.lastUse = b.largestUse = 0;
    b.limits[0] = b.limits[1] = 0;
    for (uint32_t& limit : QoRndrEngineLimits)
        limit = 0;
    b.refusing = 0;
    b.framesRefused = 0;
    b.nextPrepared = 0;
    QoRndrFrameBuf = QoFrameBufAccounts{};
}

namespace {

void* RenderBufferAllocatorAlloc(uint32_t size, uint32_t alignment) {
    return QoRenderBufferAlloc(size, alignment < 16 ? 16 : alignment);
}
// Does nothing: the memory comes back when its half is begun again.
void RenderBufferAllocatorFree(void*) {}

}  // namespace

constinit const QoAllocator QoRenderBufferAllocator =
    QoAllocatorCallbacks(RenderBufferAllocatorAlloc, RenderBufferAllocatorFree);
