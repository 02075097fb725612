// Engine memory. Nothing here locks: QoMemAlloc and the usage tree belong to
// the thread that starts up and loads; a shared allocator record brings
// callbacks that lock themselves.
#include "davade/qocore/qomem.h"

#include "davade/qofile/qoheap.h"

#include <cstdlib>
#include <cstring>

// Without an engine heap, allocHeap returns calloc's block as it comes, and QoMemAllocAligned
// counts on QoMemAlloc giving a start at a multiple of 16.
static_assert(alignof(std::max_align_t) >= 16, "C-heap blocks must be 16-byte aligned");

namespace {

QoMemStackArena g_stackArenaRecord{nullptr, 0};
QoMemStackArena* g_stackArena = nullptr;
QoMemLinearBuffer* g_linearBuffer = nullptr;
QoMemHeap* g_heap = nullptr;
int32_t g_heapTotal = 0;
// Highest block end handed out by the heap path; two words kept alike, the
// second is the one read back.
uintptr_t g_highWater[2] = {0, 0};
uintptr_t* g_sectionCursor = nullptr;

// Alignments of 0 and 1 leave the value alone. A power of two takes the mask, anything else the
// division: 20 goes to 32 for 16, and to 24 for 12.
constexpr uintptr_t roundUp(uintptr_t value, uintptr_t alignment) {
    if (alignment <= 1)
        return value;
    if ((alignment & (alignment - 1)) == 0)
        return (value + alignment - 1) & ~(alignment - 1);
    return (value + alignment - 1) / alignment * alignment;
}

// Advancing the cursor through the pointer is what lets the arena's owner see the block as taken.
// A block may end exactly at the end: cursor 0x1004 and size 0x20 give block 0x1010 and cursor
// 0x1030, which an end of 0x1030 still admits.
void* allocStackArena(QoMemStackArena* arena, size_t size) {
    uintptr_t cursor = roundUp(*arena->cursor, 16);
    *arena->cursor = cursor;
    // Rounding may carry the cursor past the end: then nothing is left.
    uintptr_t left = cursor <= arena->end ? arena->end - cursor : 0;
    if (left < size)
        return nullptr;
    *arena->cursor = cursor + size;
    return reinterpret_cast<void*>(cursor);
}

void* allocLinear(QoMemLinearBuffer* buffer, size_t size) {
    // The need covers the worst rounding of the block start.
    uint64_t need = (uint64_t(size) + 15 + 15) & ~uint64_t(15);
    // Size 20 needs (20 + 30) & ~15 = 48, which holds up to 15 bytes of rounding and the 20 bytes.
    // Equality is refused too, so a buffer with 48 bytes remaining turns this request down.
    if (need >= buffer->remaining)
        return nullptr;
    uintptr_t base = reinterpret_cast<uintptr_t>(buffer);
    uintptr_t block = roundUp(base + buffer->cursor, 16);
    buffer->cursor += uint32_t(need);
    buffer->remaining -= uint32_t(need);
    return reinterpret_cast<void*>(block);
}

// Heap blocks are cleared. Engine-heap blocks may be reused and are cleared
// here; C-heap blocks come from calloc, which takes large blocks as fresh
// mappings that the system gives already zero, so pages nobody has written
// stay out of the resident set (the start-up block is 128 MB).
void* allocHeap(size_t size) {
    // Added as unsigned, since signed overflow is undefined and this count may wrap.
    g_heapTotal = int32_t(uint32_t(g_heapTotal) + uint32_t(size));
    void* block;
    if (g_heap) {
        // The engine heap takes a 32-bit size; without the check the cast would turn 0x100000010
        // into a request for 0x10 bytes.
        block = size <= UINT32_MAX ? QoMemHeapAllocAligned(g_heap, uint32_t(size), 16, 0) : nullptr;
        if (block)
            std::memset(block, 0, size);
    } else {
        block = std::calloc(1, size);
    }
    if (!block)
        return nullptr;
    QoMemRaiseHighWater(reinterpret_cast<uintptr_t>(block) + size);
    return block;
}

void* defaultAlloc(uint32_t size, uint32_t alignment) {
    if (QoMemHeap* heap = QoMemGetHeap())
        return QoMemHeapAllocAligned(heap, size, alignment, 0);
    if (alignment <= alignof(std::max_align_t))
        return std::malloc(size);
    // aligned_alloc expects a size that is a multiple of the alignment: 100 at 64 becomes 128.
    // Size 0 counts as 1, so it asks for one whole unit.
    size_t rounded = roundUp(size ? size : 1, alignment);
    return std::aligned_alloc(alignment, rounded);
}

}  // namespace

// Constant initialisation makes the record usable from static constructors of other units,
// whatever order they run in.
constinit QoAllocator g_qoDefaultAllocator = QoAllocatorCallbacks(defaultAlloc, QoMemFree);

// The enabled field starts at 0, so QoMemSectionEnd returns at once until it is set;
// QoMemSectionInit sets only the four arena words.
constinit QoMemTree g_qoMemTree = {nullptr, nullptr, 0,       1, 0, nullptr,
                                   nullptr, nullptr, nullptr, 0, 0, 0};

// The first installed source decides alone: when it refuses, the caller gets null and the later
// ones are not tried. Arena and linear blocks are not cleared here and leave the heap total and
// high-water mark as they were.
void* QoMemAlloc(size_t size) {
    if (g_stackArena)
        return allocStackArena(g_stackArena, size);
    if (g_linearBuffer)
        return allocLinear(g_linearBuffer, size);
    return allocHeap(size);
}

QoMemHeap* QoMemSetHeap(QoMemHeap* heap) {
    QoMemHeap* previous = g_heap;
    g_heap = heap;
    return previous;
}

QoMemHeap* QoMemGetHeap() { return g_heap; }

QoMemLinearBuffer* QoMemGetLinearBuffer() { return g_linearBuffer; }

QoMemLinearBuffer* QoMemSetLinearBuffer(QoMemLinearBuffer* buffer) {
    QoMemLinearBuffer* previous = g_linearBuffer;
    g_linearBuffer = buffer;
    return previous;
}

void QoMemLinearBufferInit(QoMemLinearBuffer* buffer) {
    if (!buffer)
        return;
    buffer->remaining = buffer->size;
    buffer->cursor = sizeof(QoMemLinearBuffer);
}

QoMemLinearBuffer* QoMemLinearBufferCreate(uint32_t size) {
    if (size > UINT32_MAX - sizeof(QoMemLinearBuffer))
        return nullptr;
    // The installed buffer is taken out for this one call so that the new buffer is not carved
    // from it. A stack arena still comes first and gives uncleared memory, which is why every
    // field is set below.
    QoMemLinearBuffer* installed = QoMemSetLinearBuffer(nullptr);
    void* block = QoMemAlloc(size_t(size) + sizeof(QoMemLinearBuffer));
    QoMemSetLinearBuffer(installed);
    if (!block)
        return nullptr;
    auto* buffer = static_cast<QoMemLinearBuffer*>(block);
    buffer->size = size;
    buffer->remaining = size;
    buffer->cursor = sizeof(QoMemLinearBuffer);
    buffer->reserved = 0;
    return buffer;
}

void QoMemSetStackArena(uintptr_t* cursor, const uintptr_t* end) {
    if (!cursor) {
        g_stackArena = nullptr;
        return;
    }
    g_stackArenaRecord.cursor = cursor;
    g_stackArenaRecord.end = end ? *end : UINTPTR_MAX;
    g_stackArena = &g_stackArenaRecord;
}

QoMemStackArena* QoMemGetStackArena() { return g_stackArena; }

uintptr_t QoMemGetHighWater() { return g_highWater[1]; }

int32_t QoMemGetHeapTotal() { return g_heapTotal; }

void QoMemAddHeapTotal(int32_t bytes) {
    g_heapTotal = int32_t(uint32_t(g_heapTotal) + uint32_t(bytes));
}

void QoMemRaiseHighWater(uintptr_t blockEnd) {
    for (uintptr_t& word : g_highWater)
        if (blockEnd > word)
            word = blockEnd;
}

// This goes straight to the C heap, so the block must be null or come from malloc, calloc or
// realloc; an arena, linear or engine-heap block must not be passed.
void* QoMemRealloc(void* block, size_t size) { return std::realloc(block, size); }

void QoMemSet16(void* destination, int value, uint32_t count) {
    std::memset(destination, value, size_t(count) * 16);
}

void QoMemCopy16(void* destination, const void* source, uint32_t count) {
    std::memcpy(destination, source, size_t(count) * 16);
}

void* QoMemHeapAlloc(QoMemHeap* heap, uint32_t size) {
    return QoMemHeapAllocAligned(heap, size, 4, 0);
}

void* QoMemHeapAllocEx(QoMemHeap* heap, uint32_t size, uint32_t flags) {
    return QoMemHeapAllocAligned(heap, size, 4, flags);
}

// ---------------------------------------------------------------------------
// Allocator records

void* QoMemArenaAlloc(const QoAllocator* allocator, uint32_t size, uint32_t alignment) {
    if (allocator->mode == kQoAllocatorCallbacks)
        return allocator->A.alloc ? allocator->A.alloc(size, alignment) : nullptr;
    uintptr_t* cursorWord = allocator->A.cursor;
    if (!cursorWord)
        return nullptr;
    // With the cursor at 100, alignment 16 and end 128, the cursor becomes 112: 15 bytes fit,
    // while 16 would end at 128 and are refused.
    uintptr_t cursor = roundUp(*cursorWord, alignment);
    *cursorWord = cursor;
    // The block must end strictly below the arena end.
    uintptr_t end = allocator->B.end;
    if (cursor >= end || size >= end - cursor)
        return nullptr;
    *cursorWord = cursor + size;
    return reinterpret_cast<void*>(cursor);
}

void* QoMemArenaAlloc16(const QoAllocator* allocator, uint32_t size) {
    return QoMemArenaAlloc(allocator, size, 16);
}

constinit QoMemAllocHook g_qoMemAllocHooks[kQoMemAllocHooks] = {};

void QoMemSetAllocHooks(const QoMemAllocHook& hook) {
    for (QoMemAllocHook& slot : g_qoMemAllocHooks)
        slot = hook;
}

// In arena mode nothing happens, because a bumped cursor cannot give back one block from the
// middle.
void QoMemArenaFree(void* block, const QoAllocator* allocator) {
    if (!block)
        return;
    if (allocator->mode == kQoAllocatorCallbacks && allocator->B.free)
        allocator->B.free(block);
}

// ---------------------------------------------------------------------------
// Memory-usage tree

void QoMemSectionEnd(QoMemTree* tree, uintptr_t* cursor) {
    if (tree->disabled || !tree->enabled)
        return;
    if (!cursor)
        cursor = tree->cursorWord;
    tree->depth--;
    QoMemTreeNode* node = tree->current;
    // Closing a section leaves current on the closed node, so the next end climbs from there to
    // the nearest node whose size is still -1. After a child closes, a second call walks from the
    // child to its open parent and closes that.
    while (node && node->size != -1) {
        if (!node->parent)
            return;  // nothing open: an end without its begin
        node = node->parent;
        tree->current = node;
    }
    if (!node || !cursor)
        return;
    node->end = *cursor;
    node->size = int32_t(node->end - node->start);
}

// While no section cursor is set this passes null, and QoMemSectionEnd falls back to the tree's
// own cursorWord.
void QoMemSectionEndDefault() { QoMemSectionEnd(&g_qoMemTree, g_sectionCursor); }

void QoMemSectionSetCursor(uintptr_t* cursor) { g_sectionCursor = cursor; }

void QoMemSectionInit(QoMemTree* tree, uintptr_t* cursor, uintptr_t* end, uintptr_t* base,
                      uintptr_t* size) {
    tree->cursorWord = cursor;
    tree->endWord = end;
    tree->baseWord = base;
    tree->sizeWord = size;
}

void QoMemSectionSum(const QoMemTreeNode* node, int32_t* totalA, int32_t* count, int32_t depth,
                     int32_t* totalB) {
    for (; node; node = node->nextSibling) {
        // A parent's size spans its children, so only depth 0 is summed: a node of 400 bytes with
        // an expanded child of 100 adds 400 to both totals and 2 to the count. Open nodes are
        // counted but not summed. The caller sets the starting values.
        if (depth == 0 && node->size != -1) {
            *totalA += node->size;
            *totalB += node->size;
        }
        ++*count;
        if (node->firstChild && (node->flags & kQoMemNodeExpanded))
            QoMemSectionSum(node->firstChild, totalA, count, depth + 1, totalB);
    }
}

void QoMemResetForTests() {
    // The pointers are only dropped; the memory behind them is not freed. The tree must get the
    // same values here as in its definition.
    g_stackArenaRecord = {nullptr, 0};
    g_stackArena = nullptr;
    g_linearBuffer = nullptr;
    g_heap = nullptr;
    g_heapTotal = 0;
    g_highWater[0] = g_highWater[1] = 0;
    g_sectionCursor = nullptr;
    g_qoMemTree = {nullptr, nullptr, 0, 1, 0, nullptr, nullptr, nullptr, nullptr, 0, 0, 0};
    QoMemSectionResetSerial();
    for (QoMemAllocHook& slot : g_qoMemAllocHooks)
        slot = {};
}
