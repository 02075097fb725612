// Small record pools that sit beside the pooled lists:
//   - QoBlockPool: equal records carved from one caller-supplied block, with
//     a free list threaded through the free records;
//   - QoNodePool: equal nodes in one QoMemAlloc block, each carrying its pool
//     and its index;
//   - QoPagedStore: an append-only store of 32-bit values in 4 KB pages.
//
// Links inside the pools are 32-bit byte offsets from the pool's own header
// (0 ends a chain: offset 0 is the header, never a record), so the headers,
// record strides and node strides are those of a 32-bit build.
#pragma once

#include "davade/qocore/qomem.h"

#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------------------
// Block pool

// The 16-byte header at the start of the caller's block; the records follow at
// the header size rounded up to the alignment. A free record's first word
// holds the offset of the next free record.
struct QoBlockPool {
    uint32_t freeHead;  // offset of the first free record, 0 when none
    uint32_t stride;
    int32_t capacity;
    uint16_t initialised;
    uint16_t freeCount;
};
static_assert(sizeof(QoBlockPool) == 16);

constexpr int32_t kQoBlockPoolMaxRecords = 0xFFFF;  // freeCount is 16 bits

// Bytes a block needs for `count` records of `size` bytes (at least 4) at the
// alignment `alignMask` + 1 (a power of two): the header rounded up to the
// alignment plus count strides. A count outside 0..65535, or a block that
// would not fit in 32 bits, gives the size of an empty pool.
uint32_t QoBlockPoolSize(int32_t size, int32_t count, uint32_t alignMask);
// Writes the header into `block` and threads every record on the free list.
// Arguments QoBlockPoolSize refuses make an empty pool.
void QoBlockPoolInit(int32_t size, int32_t count, uint32_t alignMask, void* block);
// The first free record filled with 0xFF bytes, or null when none is free.
void* QoBlockPoolAlloc(QoBlockPool* pool);
// Fills the record with 0xFE bytes and puts it at the head of the free list.
// Null is ignored; a pointer that is not a record of the pool is refused.
void QoBlockPoolFree(QoBlockPool* pool, void* record);

// A block pool in its own QoMemAlloc block (given back with the engine heap's
// release): `count` records of `size` bytes (at least 4) rounded up with the
// alignment mask, the first record aligned, all on the free list. Null for a
// count of 0 or one outside 1..65535, a mask that is not 2^n - 1, a size that
// overflows, or a failed allocation.
QoBlockPool* QoPoolCreate(int32_t size, int32_t count, uint32_t alignMask);

// ---------------------------------------------------------------------------
// Descriptor pool: copies of allocator records for loaders that outlive the
// record they were given.

constexpr int32_t kQoDescriptorPoolSize = 64;
// A record of the pool holding the given record's mode and its two words;
// null for a null record or when every record is taken.
QoAllocator* QoDescriptorClone(const QoAllocator* descriptor);
// Gives a record back to the descriptor pool (clears its used bit); a pointer
// that is not one of the pool's records changes nothing.
void QoBitmapFreeSlot(QoAllocator* item);
// Records of the pool in use.
int32_t QoDescriptorPoolUsed();
void QoDescriptorPoolResetForTests();

// ---------------------------------------------------------------------------
// Node pool

// The 32-byte header of a node pool; count nodes of stride bytes follow.
struct QoNodePool {
    uint32_t freeHead;  // offsets of the first and last free node, 0 when none
    uint32_t freeTail;
    uint32_t zero[2];
    uint16_t count;
    uint16_t payloadSize;
    uint16_t stride;  // payloadSize + 16
    uint16_t zeroHalf;
    uint32_t stamp;  // the frame count at creation
    uint32_t reserved;
};
static_assert(sizeof(QoNodePool) == 32);

// The 16-byte header of a node; its payload follows.
struct QoNode {
    uint32_t pool;  // offset back to the pool header (node address - pool address)
    uint32_t next;  // offset of the next free node, 0 when none
    uint32_t word;
    uint16_t index;
    uint16_t reserved;
};
static_assert(sizeof(QoNode) == 16);

// A pool of `count` nodes (1..65535) of `payloadSize` bytes (at most 65519)
// from QoMemAlloc, every node on the free list in order. Null when the
// arguments are out of range or the allocation fails.
QoNodePool* QoNodePoolCreate(int32_t count, int32_t payloadSize);
// The payload of the first free node, or null when every node is taken.
void* QoNodePoolTake(QoNodePool* pool);
// Puts a node (by its payload) back at the tail of the free list; null is
// ignored and a payload that is not a node of the pool is refused.
void QoNodePoolGive(QoNodePool* pool, void* payload);
// The node header of a payload, its pool and its index.
QoNode* QoNodeOf(void* payload);
QoNodePool* QoNodePoolOf(QoNode* node);

// ---------------------------------------------------------------------------
// Paged store

class QoPagedStore {
public:
    static constexpr int32_t kPageCount = 32;
    static constexpr uint32_t kPageValues = 1024;
    static constexpr uint32_t kPageBytes = kPageValues * 4;
    static constexpr uint32_t kMaxValues = kPageCount * kPageValues;

    // Keeps the cursor and the allocator; clears the pages and the count.
    void Init(uintptr_t* writeCursor, const QoAllocator* pageAllocator);
    // Copies bytes to the address held by the cursor and advances it.
    void WriteBytes(const void* source, uint32_t byteCount);
    // Appends a value, taking a page (4096 bytes at alignment 16) from the
    // allocator when one is needed; -1. A value that does not fit (32 pages
    // full, or no page to be had) is refused: 0, and the store is unchanged.
    int32_t Push(uint32_t value);
    // The value at the index; 0 for an index at or past the count.
    uint32_t Get(uint32_t index) const;
    uint32_t Count() const { return count; }

    const QoAllocator* allocator;
    uintptr_t cursorStart;
    uintptr_t* cursor;
    int32_t reserved;
    uint32_t* pages[kPageCount];
    uint32_t count;
    int32_t extra;
};
