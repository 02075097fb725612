/*
 * Carves one stretch of memory into a pool record and equal blocks, then moves the blocks between
 * a free and a used list threaded through their headers. Taking pops the free head and pushes onto
 * the used head; giving back appends to the free tail, so a returned block waits behind those
 * already free. Bit 0 of a block's flags tells which list it is on. Nothing here locks, so callers
 * must serialise calls on one pool.
 */
#include "davade/qocore/qoblockpool.h"

#include <cstring>

namespace {

constexpr int32_t kQoBlockPoolHeader = int32_t(sizeof(QoBlockHeader));

// Maps a payload address to its header by arithmetic alone, without reading the block. It accepts
// free blocks too, so callers that need a taken one test bit 0 themselves.
QoBlockHeader* QoBlockPool_header(const QoFixedBlockPool* pool, const void* payload) {
    if (!pool || !payload || !pool->firstBlock)
        return nullptr;
    const uintptr_t p = reinterpret_cast<uintptr_t>(payload);
    const uintptr_t first = reinterpret_cast<uintptr_t>(pool->firstBlock) + kQoBlockPoolHeader;
    if (p < first)
        return nullptr;
    const uintptr_t off = p - first;
    // Only exact payload starts pass: with stride 144, offset 288 is block 2, while 300 leaves
    // remainder 12 and is refused.
    if (off % pool->stride || off / pool->stride >= pool->blockCount)
        return nullptr;
    return reinterpret_cast<QoBlockHeader*>(p - kQoBlockPoolHeader);
}

void* QoBlockPool_payload(QoBlockHeader* block) {
    return block ? reinterpret_cast<uint8_t*>(block) + kQoBlockPoolHeader : nullptr;
}

void QoBlockPool_unlinkUsed(QoFixedBlockPool* pool, QoBlockHeader* b) {
    if (b->previous)
        b->previous->next = b->next;
    else
        pool->usedHead = b->next;
    if (b->next)
        b->next->previous = b->previous;
    else
        pool->usedTail = b->previous;
    // Give relies on the cleared next: the block becomes the free tail, and a stale link would run
    // the free list into used blocks.
    b->next = b->previous = nullptr;
}

// Swaps two neighbours of the used list, a directly before b.
void QoBlockPool_swap(QoFixedBlockPool* pool, QoBlockHeader* a, QoBlockHeader* b) {
    // Both outer neighbours are read first, because the writes below overwrite the links that lead
    // to them.
    QoBlockHeader* before = a->previous;
    QoBlockHeader* after = b->next;
    b->previous = before;
    b->next = a;
    a->previous = b;
    a->next = after;
    if (before)
        before->next = b;
    else
        pool->usedHead = b;
    if (after)
        after->previous = a;
    else
        pool->usedTail = a;
}

}  // namespace

int32_t QoBlockPoolStride(int32_t size, int32_t alignment) {
    // With a 32-byte header, size 100 at alignment 16 gives 147 & ~15 = 144.
    return (size + kQoBlockPoolHeader + alignment - 1) & ~(alignment - 1);
}

QoFixedBlockPool* QoBlockPoolCreate(int32_t count, int32_t size, uintptr_t* cursor, uintptr_t end,
                                    int32_t alignment) {
    if (!cursor || count < 1 || count > 0xFFFF || size < 1 || size > 0xFFFF || alignment < 16 ||
        (alignment & (alignment - 1)))
        return nullptr;
    const uintptr_t at = (*cursor + uintptr_t(alignment) - 1) & ~uintptr_t(alignment - 1);
    *cursor = at;
    const int32_t stride = QoBlockPoolStride(size, alignment);
    // The stride is stored in 16 bits, so a size near 65535 passes the first check yet fails here
    // once the header is added.
    if (stride > 0xFFFF)
        return nullptr;
    const uintptr_t headerSize =
        (sizeof(QoFixedBlockPool) + uintptr_t(alignment) - 1) & ~uintptr_t(alignment - 1);
    const uintptr_t need = headerSize + uintptr_t(count) * uintptr_t(stride);
    // The order matters: with at beyond end, the unsigned end - at would wrap to a huge room.
    if (at > end || need >= end - at)
        return nullptr;
    *cursor = at + need;
    auto* pool = reinterpret_cast<QoFixedBlockPool*>(at);
    // Zeroing leaves every block marked free and ends the free list, as the loop below writes next
    // links only.
    std::memset(pool, 0, size_t(need));
    pool->blockCount = uint16_t(count);
    pool->payloadSize = uint16_t(size);
    pool->stride = uint16_t(stride);
    pool->firstBlock = reinterpret_cast<uint8_t*>(at + headerSize);
    QoBlockHeader* previous = nullptr;
    for (int32_t i = 0; i < count; ++i) {
        auto* b = reinterpret_cast<QoBlockHeader*>(pool->firstBlock + size_t(i) * size_t(stride));
        b->pool = pool;
        b->index = uint16_t(i);
        if (previous)
            previous->next = b;
        else
            pool->freeHead = b;
        previous = b;
    }
    pool->freeTail = previous;
    return pool;
}

void* QoBlockPoolTake(QoFixedBlockPool* pool) {
    if (!pool || !pool->freeHead)
        return nullptr;
    QoBlockHeader* b = pool->freeHead;
    pool->freeHead = b->next;
    if (pool->freeHead)
        pool->freeHead->previous = nullptr;
    else
        pool->freeTail = nullptr;
    // On the used list next leads to earlier takes and previous to later ones.
    b->next = pool->usedHead;
    b->previous = nullptr;
    if (pool->usedHead)
        pool->usedHead->previous = b;
    else
        pool->usedTail = b;
    pool->usedHead = b;
    ++pool->usedCount;
    b->flags |= 1;
    return QoBlockPool_payload(b);
}

void QoBlockPoolGive(QoFixedBlockPool* pool, void* payload) {
    QoBlockHeader* b = QoBlockPool_header(pool, payload);
    if (!b || !(b->flags & 1))
        return;
    QoBlockPool_unlinkUsed(pool, b);
    b->flags &= uint16_t(~1u);
    --pool->usedCount;
    b->previous = pool->freeTail;
    if (pool->freeTail)
        pool->freeTail->next = b;
    else
        pool->freeHead = b;
    pool->freeTail = b;
}

void* QoBlockPoolNext(QoFixedBlockPool* pool, void* payload) {
    if (!pool)
        return nullptr;
    if (!payload)
        return QoBlockPool_payload(pool->usedTail);
    QoBlockHeader* b = QoBlockPool_header(pool, payload);
    if (!b || !(b->flags & 1))
        return nullptr;
    // A block given back yields null here, so a walk that frees blocks must fetch the successor
    // before giving the current one back.
    return QoBlockPool_payload(b->previous);
}

int32_t QoBlockPoolMoveLater(QoFixedBlockPool* pool, void* payload) {
    QoBlockHeader* b = QoBlockPool_header(pool, payload);
    if (!b || !(b->flags & 1) || !b->previous)
        return 0;
    QoBlockPool_swap(pool, b->previous, b);
    return 1;
}

int32_t QoBlockPoolMoveEarlier(QoFixedBlockPool* pool, void* payload) {
    QoBlockHeader* b = QoBlockPool_header(pool, payload);
    if (!b || !(b->flags & 1) || !b->next)
        return 0;
    QoBlockPool_swap(pool, b, b->next);
    return 1;
}

void* QoBlockPoolFreeHead(QoFixedBlockPool* pool) {
    return pool ? QoBlockPool_payload(pool->freeHead) : nullptr;
}

void* QoBlockPoolGet(QoFixedBlockPool* pool, int32_t index) {
    if (!pool || index < 0 || index >= pool->blockCount)
        return nullptr;
    // The address follows from the index alone, so reordering the used list never changes a
    // handle.
    auto* b =
        reinterpret_cast<QoBlockHeader*>(pool->firstBlock + size_t(index) * size_t(pool->stride));
    return (b->flags & 1) ? QoBlockPool_payload(b) : nullptr;
}

int32_t QoBlockPoolIndexOf(const QoFixedBlockPool* pool, const void* payload) {
    const QoBlockHeader* b = QoBlockPool_header(pool, payload);
    // Free blocks get their index as well, unlike in QoBlockPoolGet.
    return b ? b->index : -1;
}

void QoBlockPoolGiveAll(QoFixedBlockPool* pool) {
    if (!pool)
        return;
    // Ends because each give unlinks the head. With blocks 0, 1, 2 taken in that order and 3 free,
    // the free list becomes 3, 2, 1, 0.
    while (pool->usedHead)
        QoBlockPoolGive(pool, QoBlockPool_payload(pool->usedHead));
}
