/*
 * Carves equal records and nodes out of single blocks, copies allocator records into a static
 * table and appends 32-bit values to pages taken on demand. The block and node pools thread their
 * free lists through the free entries, so taking needs no search; the block pool reuses the latest
 * freed record first, the node pool the longest free. The descriptor functions hold one mutex,
 * while the pools and the store take no lock, so sharing one between threads needs a lock around
 * it.
 */
#include "davade/qocore/qopools.h"

#include "davade/pc/qoframetime.h"
#include "davade/pc/qoreport.h"
#include "davade/qocore/qobitpool.h"

#include <cstring>
#include <mutex>

namespace {

uint8_t* Bytes(void* p) { return static_cast<uint8_t*>(p); }

// Record layout of a block pool; false when the arguments cannot be served.
struct BlockLayout {
    uint32_t stride;
    uint32_t first;
    uint32_t total;
};

// Rounds the record size and the header up to the alignment in 64 bits, so that oversized sums are
// seen rather than wrapped. Size 10 with mask 15 gives stride 16 and first 16; three records then
// total 16 + 3 * 16 = 64 bytes.
bool LayoutOf(int32_t size, int32_t count, uint32_t alignMask, BlockLayout* layout) {
    uint64_t s = size < 4 ? 4 : uint64_t(size);
    uint64_t a = alignMask;
    uint64_t stride = (s + a) & ~a;
    uint64_t first = (sizeof(QoBlockPool) + a) & ~a;
    // Filled in before the tests because QoBlockPoolSize ignores the result: a refused request
    // still reads the size of an empty pool.
    layout->stride = uint32_t(stride);
    layout->first = uint32_t(first);
    layout->total = uint32_t(first);
    // A mask of low one bits shares no bit with its successor: 15 & 16 is 0, while 12 & 13 is 12
    // and is refused.
    if (count < 0 || count > kQoBlockPoolMaxRecords || (alignMask & (alignMask + 1)) != 0)
        return false;
    uint64_t total = first + uint64_t(count) * stride;
    if (total > UINT32_MAX)
        return false;
    layout->total = uint32_t(total);
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Block pool

uint32_t QoBlockPoolSize(int32_t size, int32_t count, uint32_t alignMask) {
    BlockLayout layout;
    LayoutOf(size, count, alignMask, &layout);
    return layout.total;
}

void QoBlockPoolInit(int32_t size, int32_t count, uint32_t alignMask, void* block) {
    BlockLayout layout;
    if (!LayoutOf(size, count, alignMask, &layout)) {
        QO_WARNING("QoBlockPoolInit: %d records of %d bytes cannot be pooled", count, size);
        count = 0;
    }
    auto* pool = static_cast<QoBlockPool*>(block);
    pool->stride = layout.stride;
    pool->capacity = count;
    pool->initialised = 1;
    pool->freeCount = uint16_t(count);
    pool->freeHead = count > 0 ? layout.first : 0;
    for (int32_t i = 0; i < count; ++i) {
        uint32_t at = layout.first + uint32_t(i) * layout.stride;
        uint32_t next = i + 1 < count ? at + layout.stride : 0;
        // Copied as bytes because a link may sit unaligned: size 5 with mask 0 puts records at
        // offsets 16, 21 and 26.
        std::memcpy(Bytes(block) + at, &next, 4);
    }
}

void* QoBlockPoolAlloc(QoBlockPool* pool) {
    if (!pool->freeHead)
        return nullptr;
    uint8_t* record = Bytes(pool) + pool->freeHead;
    // The next link lives in the record itself, so it must be read before the fill below
    // overwrites it.
    std::memcpy(&pool->freeHead, record, 4);
    pool->freeCount--;
    std::memset(record, 0xFF, pool->stride);
    return record;
}

void QoBlockPoolFree(QoBlockPool* pool, void* record) {
    if (!record)
        return;
    uintptr_t offset = reinterpret_cast<uintptr_t>(record) - reinterpret_cast<uintptr_t>(pool);
    // With every record already free, this one cannot be the pool's.
    if (reinterpret_cast<uintptr_t>(record) < reinterpret_cast<uintptr_t>(pool) + sizeof *pool ||
        offset >= UINT32_MAX || pool->freeCount >= uint32_t(pool->capacity)) {
        QO_WARNING("QoBlockPoolFree: %p is not a taken record of the pool", record);
        return;
    }
    pool->freeCount++;
    // Fill first, link second: the link takes the record's first four bytes.
    std::memset(record, 0xFE, pool->stride);
    std::memcpy(record, &pool->freeHead, 4);
    pool->freeHead = uint32_t(offset);
}

QoBlockPool* QoPoolCreate(int32_t size, int32_t count, uint32_t alignMask) {
    BlockLayout layout;
    // The layout is tested before allocating, so QoBlockPoolInit cannot fall back to an empty pool
    // here.
    if (count <= 0 || !LayoutOf(size, count, alignMask, &layout))
        return nullptr;
    void* block = QoMemAlloc(layout.total);
    if (!block)
        return nullptr;
    QoBlockPoolInit(size, count, alignMask, block);
    return static_cast<QoBlockPool*>(block);
}

// ---------------------------------------------------------------------------
// Descriptor pool

namespace {

constinit QoBitPool<QoAllocator, kQoDescriptorPoolSize> g_poolsDescriptors;
constinit std::mutex g_poolsDescriptorLock;

}  // namespace

// The copy keeps its slot until QoBitmapFreeSlot gets it back.
QoAllocator* QoDescriptorClone(const QoAllocator* descriptor) {
    if (!descriptor)
        return nullptr;
    std::lock_guard<std::mutex> hold(g_poolsDescriptorLock);
    QoAllocator* copy = g_poolsDescriptors.Alloc();
    if (!copy) {
        QO_WARNING("QoDescriptorClone: all %d descriptors are taken", kQoDescriptorPoolSize);
        return nullptr;
    }
    *copy = *descriptor;
    return copy;
}

void QoBitmapFreeSlot(QoAllocator* item) {
    std::lock_guard<std::mutex> hold(g_poolsDescriptorLock);
    QoBitPoolRelease(g_poolsDescriptors.used, g_poolsDescriptors.kUsedBytes,
                     g_poolsDescriptors.records, kQoDescriptorPoolSize, item);
}

int32_t QoDescriptorPoolUsed() {
    std::lock_guard<std::mutex> hold(g_poolsDescriptorLock);
    int32_t n = 0;
    for (int32_t i = 0; i < kQoDescriptorPoolSize; ++i)
        n += g_poolsDescriptors.IsUsed(i) ? 1 : 0;
    return n;
}

void QoDescriptorPoolResetForTests() {
    std::lock_guard<std::mutex> hold(g_poolsDescriptorLock);
    for (int32_t i = 0; i < kQoDescriptorPoolSize; ++i)
        g_poolsDescriptors.SetUsed(i, false);
}

// ---------------------------------------------------------------------------
// Node pool

QoNodePool* QoNodePoolCreate(int32_t count, int32_t payloadSize) {
    // Count and stride are kept in 16 bits, hence payloads up to 65535 - 16 = 65519. Even the
    // largest pool, 65535 * 65535 + 32 = 4294836257 bytes, keeps its offsets within 32 bits.
    if (count <= 0 || count > 0xFFFF || payloadSize < 0 ||
        payloadSize > 0xFFFF - int32_t(sizeof(QoNode)))
        return nullptr;
    uint32_t stride = uint32_t(payloadSize) + sizeof(QoNode);
    size_t bytes = size_t(count) * stride + sizeof(QoNodePool);
    auto* pool = static_cast<QoNodePool*>(QoMemAlloc(bytes));
    if (!pool)
        return nullptr;
    *pool = QoNodePool{};
    pool->count = uint16_t(count);
    pool->payloadSize = uint16_t(payloadSize);
    pool->stride = uint16_t(stride);
    pool->stamp = QoFrameCount;
    pool->freeHead = sizeof(QoNodePool);
    // Three nodes with 16-byte payloads have stride 32 and lie at 32, 64 and 96: the tail starts
    // at 96, whose next is 0.
    pool->freeTail = sizeof(QoNodePool) + uint32_t(count - 1) * stride;
    for (int32_t i = 0; i < count; ++i) {
        uint32_t at = sizeof(QoNodePool) + uint32_t(i) * stride;
        auto* node = reinterpret_cast<QoNode*>(Bytes(pool) + at);
        *node = QoNode{};
        node->pool = at;
        node->next = i + 1 < count ? at + stride : 0;
        node->index = uint16_t(i);
    }
    return pool;
}

QoNode* QoNodeOf(void* payload) {
    return reinterpret_cast<QoNode*>(Bytes(payload) - sizeof(QoNode));
}

QoNodePool* QoNodePoolOf(QoNode* node) {
    return reinterpret_cast<QoNodePool*>(Bytes(node) - node->pool);
}

void* QoNodePoolTake(QoNodePool* pool) {
    if (!pool->freeHead)
        return nullptr;
    auto* node = reinterpret_cast<QoNode*>(Bytes(pool) + pool->freeHead);
    pool->freeHead = node->next;
    // An empty list needs both ends at 0, since QoNodePoolGive looks at the tail to choose between
    // appending and starting a new list.
    if (!pool->freeHead)
        pool->freeTail = 0;
    node->next = 0;
    return node + 1;
}

void QoNodePoolGive(QoNodePool* pool, void* payload) {
    if (!payload)
        return;
    QoNode* node = QoNodeOf(payload);
    // The address is recomputed from the node's index and must match both the pointer and the
    // stored offset.
    uint32_t at = sizeof(QoNodePool) + uint32_t(node->index) * pool->stride;
    if (node->index >= pool->count || Bytes(pool) + at != Bytes(node) || node->pool != at) {
        QO_WARNING("QoNodePoolGive: %p is not a node of the pool", payload);
        return;
    }
    node->next = 0;
    if (pool->freeTail)
        reinterpret_cast<QoNode*>(Bytes(pool) + pool->freeTail)->next = at;
    else
        pool->freeHead = at;
    pool->freeTail = at;
}

// ---------------------------------------------------------------------------
// Paged store

void QoPagedStore::Init(uintptr_t* writeCursor, const QoAllocator* pageAllocator) {
    allocator = pageAllocator;
    // The address of the caller's cursor is kept, so that variable must outlive the store's
    // writes; cursorStart remembers where it stood.
    cursor = writeCursor;
    cursorStart = writeCursor ? *writeCursor : 0;
    reserved = 0;
    for (uint32_t*& page : pages)
        page = nullptr;
    count = 0;
    extra = 0;
}

void QoPagedStore::WriteBytes(const void* source, uint32_t byteCount) {
    if (byteCount == 0)
        return;
    std::memcpy(reinterpret_cast<void*>(*cursor), source, byteCount);
    *cursor += byteCount;
}

// The upper bits of count choose the page and the low ten the slot: with 1024 values stored, the
// next goes to page 1, slot 0.
int32_t QoPagedStore::Push(uint32_t value) {
    uint32_t page = count >> 10;
    if (page >= uint32_t(kPageCount)) {
        QO_WARNING("QoPagedStore: full at %u values", count);
        return 0;
    }
    if (!pages[page]) {
        // A null allocator counts as a failed allocation. The page entry stays null then, so the
        // next push asks again.
        pages[page] = allocator ? static_cast<uint32_t*>(QoMemArenaAlloc(allocator, kPageBytes, 16))
                                : nullptr;
        if (!pages[page]) {
            QO_WARNING("QoPagedStore: no page for value %u", count);
            return 0;
        }
    }
    pages[page][count & (kPageValues - 1)] = value;
    count++;
    return -1;
}

uint32_t QoPagedStore::Get(uint32_t index) const {
    // Count grows after the page is in place, so an index below it has a page to read.
    if (index >= count)
        return 0;
    return pages[index >> 10][index & (kPageValues - 1)];
}
