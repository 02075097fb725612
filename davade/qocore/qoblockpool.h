// Fixed-block pools carved from a caller's linear region: a run of equal
// blocks taken in constant time, every taken block kept on a list (earliest
// to latest) so that the owner can walk the live blocks.
//
// A block is a native header (pool, next, previous, index, flags) followed by
// its payload; callers work with payload addresses. The 0-based index of a
// block is a handle that stays valid while the pool lives.
#pragma once

#include <cstdint>

struct QoBlockHeader;

struct QoFixedBlockPool {
    QoBlockHeader* freeHead;
    QoBlockHeader* freeTail;
    QoBlockHeader* usedHead;  // most recently taken
    QoBlockHeader* usedTail;  // earliest taken still in use
    uint16_t blockCount;
    uint16_t payloadSize;
    uint16_t stride;
    uint16_t usedCount;
    uint32_t tag;
    uint8_t* firstBlock;
};

struct QoBlockHeader {
    QoFixedBlockPool* pool;
    QoBlockHeader* next;
    QoBlockHeader* previous;
    uint16_t index;
    uint16_t flags;  // bit 0 set while taken
};

// The stride of one block: header and payload, rounded to the alignment.
int32_t QoBlockPoolStride(int32_t size, int32_t alignment);
// Carves count blocks of size bytes at the alignment (a power of two, at
// least 16) from the region whose position is the word at cursor: the
// position is aligned first; null when the pool would not fit strictly below
// end (the position then stays aligned) or for a count outside 1..65535 or a
// size outside 1..65535.
QoFixedBlockPool* QoBlockPoolCreate(int32_t count, int32_t size, uintptr_t* cursor, uintptr_t end,
                                    int32_t alignment);
// A free block's payload, or null when none is free.
void* QoBlockPoolTake(QoFixedBlockPool* pool);
// Undoes a take; a payload that is not a taken block of the pool is ignored.
void QoBlockPoolGive(QoFixedBlockPool* pool, void* payload);
// The taken blocks from the earliest to the latest: the earliest for null,
// else the one taken after payload; null at the end.
void* QoBlockPoolNext(QoFixedBlockPool* pool, void* payload);
// Exchange a taken block with its neighbour towards the used head (later) or
// the used tail (earlier); 0 when it is already at that end.
int32_t QoBlockPoolMoveLater(QoFixedBlockPool* pool, void* payload);
int32_t QoBlockPoolMoveEarlier(QoFixedBlockPool* pool, void* payload);
// The first free block's payload (null when none is free).
void* QoBlockPoolFreeHead(QoFixedBlockPool* pool);
// The payload of block index while it is taken; null otherwise.
void* QoBlockPoolGet(QoFixedBlockPool* pool, int32_t index);
// The index of a payload of the pool, -1 for anything else.
int32_t QoBlockPoolIndexOf(const QoFixedBlockPool* pool, const void* payload);
// Gives every taken block back.
void QoBlockPoolGiveAll(QoFixedBlockPool* pool);
