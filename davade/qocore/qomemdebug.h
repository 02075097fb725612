// Guarded debug blocks: a form of QoMemAlloc for hunting memory overwrites.
//
// Every block taken from the heap path is wrapped in a header and a tail that
// hold fixed guard texts, tagged with the caller's text and value, numbered,
// and kept in one list (newest first), so that QoMemCheckDebugBlocks can find
// the first damaged block. Blocks from an installed stack arena or linear
// buffer are served without guards.
//
// Layout of a guarded block of user size n and tag length t:
//   0   next (older block)     8 bytes
//   8   prev (newer block)     8 bytes
//   16  the caller's value     4
//   20  serial number          4
//   24  n                      4
//   28  source (0 C heap, 1 engine heap), then a reserved word
//   36  "MEMBLKHEADER"         12, no terminator
//   48  user data              n
//   48+n "MEMBLKTAIL01"        12, no terminator
//   60+n the tag and its terminator
// The list links are pointer-sized, so the header is 48 bytes rather than 32;
// the guard still ends where the user data begins, and user data keeps the
// 16-byte alignment of the C heap.
//
// Nothing here locks: the list belongs to one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t kQoMemDebugGuardSize = 12;

struct QoMemDebugBlock {
    QoMemDebugBlock* next;
    QoMemDebugBlock* prev;
    int32_t value;
    uint32_t serial;
    uint32_t size;
    uint32_t source;
    uint32_t reserved;
    char header[kQoMemDebugGuardSize];
};
static_assert(offsetof(QoMemDebugBlock, value) == 16 && offsetof(QoMemDebugBlock, size) == 24 &&
              offsetof(QoMemDebugBlock, header) == 36 && sizeof(QoMemDebugBlock) == 48);

constexpr size_t kQoMemDebugHeaderSize = sizeof(QoMemDebugBlock);

extern const char kQoMemDebugHeaderGuard[];  // "MEMBLKHEADER"
extern const char kQoMemDebugTailGuard[];    // "MEMBLKTAIL01"

// A user block of `size` bytes: from the stack arena or the linear buffer
// without guards, else a cleared guarded block from the engine heap or the C
// heap. Null when the source cannot serve it. A null tag counts as "".
void* QoMemAllocDebug(size_t size, const char* tag, int32_t value);
// With a linear buffer installed, a new unguarded block (the old one is left
// alone). Otherwise resizes a guarded block, keeping its header guard, serial
// and data up to the smaller size, and makes it the newest. A null user
// pointer allocates. Null when the block cannot be resized (it then stays as
// it was, in its place in the list) or is not a guarded block.
void* QoMemReallocDebug(void* user, size_t size, const char* tag, int32_t value);
// Newest first: the address of the first damaged header (the block itself) or
// tail (the tail's first byte); null when every guard is intact.
void* QoMemCheckDebugBlocks();
// Frees one guarded block: it leaves the list, its size leaves the heap
// total, its links are cleared and the whole allocation goes back where it
// came from. A null block does nothing; a pointer that is not a listed
// guarded block is reported and left alone.
void QoMemDebugFree(void* user);
// Walks the list to its end; null.
void* QoMemWalkDebugBlocks();
// Frees every guarded block; the list is empty afterwards. Null.
void* QoMemFreeDebugBlocks();

// The newest guarded block, or null.
QoMemDebugBlock* QoMemDebugBlocksHead();
// Forgets the list (without freeing) and the serial counter.
void QoMemDebugResetForTests();
