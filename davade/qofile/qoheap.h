// The engine heap, engine frees, the opening of memory-usage sections and the
// memory-usage report.
//
// The engine heap is a first-fit heap over one region. The region starts with
// the heap record; then comes the sentinel block that heads the free list,
// and the blocks. A block is a 12-byte header {size word: bit 31 set while in
// use, bits 0..30 the payload size; next free block; previous free block},
// the payload, and a 4-byte footer naming the header. Links and footers are
// 32-bit offsets from the region start, so every block costs 16 bytes beyond
// its payload; payloads are 16-byte aligned and their sizes multiples of 16.
// A block's neighbour follows at header + 16 + payload; the block before it is
// named by the footer in the 4 bytes before its header. The sentinel is
// marked in use, so nothing ever joins it.
//
// Once installed (QoMemSetHeap), engine frees (QoMemFree) go to the heap
// instead of the C heap.
#pragma once

#include "davade/qocore/qomem.h"

#include <cstdint>

struct QoMemHeap {
    uint8_t* start;       // region start (the record itself)
    uint32_t size;        // region size in bytes
    int32_t lock;         // lock-table index, 0 for none
    int32_t blocksInUse;  // blocks handed out
    uint32_t bytesInUse;  // their payloads plus 16 bytes each
    uint32_t peakInUse;   // highest bytesInUse seen
    uint32_t bytesFree;   // size - bytesInUse
};

struct QoMemHeapBlock {
    uint32_t size;  // bit 31: in use
    uint32_t next;  // free list links: offsets from the region start
    uint32_t prev;
};
static_assert(sizeof(QoMemHeapBlock) == 12);

constexpr uint32_t kQoMemHeapInUse = 0x80000000u;
constexpr uint32_t kQoMemHeapOverhead = 16;  // header and footer of a block
// The sentinel's header sits after the record, where the first payload comes
// out 16-byte aligned.
constexpr uint32_t kQoMemHeapSentinel = 36;
constexpr uint32_t kQoMemHeapFirstBlock = kQoMemHeapSentinel + kQoMemHeapOverhead;
constexpr uint32_t kQoMemHeapRegionMax = 0x7FFFFFF0u;
static_assert(sizeof(QoMemHeap) <= kQoMemHeapSentinel);

// Makes a heap over a region (its start rounded up to 16 bytes): one free
// block covers what the record and the sentinel leave. `lock` guards every
// operation (0: none). Null, reported, when the region holds no block or is
// larger than kQoMemHeapRegionMax.
QoMemHeap* QoMemHeapCreate(void* region, uint32_t size, int32_t lock);
// First fit: a block of at least `size` bytes (rounded up to 16) whose payload
// is aligned to `alignment` (powers of two; at least 16), or null when no free
// block holds it. The flags are not used.
void* QoMemHeapAllocAligned(QoMemHeap* heap, uint32_t size, uint32_t alignment, uint32_t flags);
// Gives a block back, joining it with free neighbours on both sides. A null
// block, a pointer outside the heap's blocks or a block not in use (reported)
// changes nothing.
void QoMemHeapFree(QoMemHeap* heap, void* block);
// Nodes on the free list, the sentinel included, counted under the heap's lock.
int32_t QoMemHeapFreeCount(QoMemHeap* heap);
// Frees through the installed engine heap, else through the C heap.
void QoMemFree(void* block);
// A cleared block that QoMemFree gives back: from the installed engine heap,
// else from the C heap, never from an arena or linear buffer. Null when there
// is no room or the size does not fit 32 bits.
void* QoMemAllocFreeable(size_t size);

// Bytes a section node of the given name takes from the measured arena.
uint32_t QoMemSectionNodeSize(const char* name);
void QoMemSectionResetSerial();

// ---------------------------------------------------------------------------
// Memory-usage report
//
// Lines for a section of name n, size s, start a and end b, after an indent:
//   "%s%-48s [%7.1fk]%-20s [0x%08x -> 0x%08x]\r\n"               (indent, n, s/1024, " ", a, b)
//   "%s%-48s [%7.1fk]    Unac{%7.1fk}%-2s [0x%08x -> 0x%08x]\r\n" (..., gap/1024, " ", a, b)
// the second when the section does not start where the previous one ended
// (its gap is the unaccounted amount). Addresses are printed whole, with at
// least 8 hexadecimal digits.

// Writes the children of `node` (null: the top-level sections), each indented
// by depth + 1 six-space steps and followed by its own children. The first
// child is expected at the node's start (the arena's start for the top level).
void QoMemReportWrite(QoMemTree* tree, QoMemTreeNode* node, int32_t output, int32_t depth);
// Writes the whole tree to "MemWatch\<name>" (QoMemWatchFileName): the label,
// the size line "Size %1.2fM Free %1.2fM Unac %1.1fM" of the measured arena,
// a blank line, then each top-level section marked "+" (flag bit 0) or "-"
// with its children. Lines end in "\r\n". Returns 1, or 0 when the file
// cannot be created.
int32_t QoMemWatchDump(QoMemTree* tree, const char* label);
// The dump's file name: "%s %s %X.txt" of the program's build date ("Mmm dd
// yyyy"), build time ("hh:mm:ss") and QoStrHash of the label, with every ':'
// and ' ' made '_', after "MemWatch\". The build is the program file's last
// write (UTC). Returns the length written (the name is cut to fit).
int32_t QoMemWatchFileName(const char* label, char* out, int32_t capacity);
