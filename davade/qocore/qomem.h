// Engine memory: the permanent allocation entry QoMemAlloc with its sources
// (stack arena, linear buffer, engine heap, C heap), allocator records that
// containers carry, and the memory-usage tree of load steps.
//
// Arena cursor and end words are pointer-sized (uintptr_t): an arena is a pair
// of words {cursor, end} that its owner keeps, and allocation bumps the cursor.
#pragma once

#include <cstddef>
#include <cstdint>

struct QoMemHeap;  // the engine heap (created by the file layer's heap code)

// ---------------------------------------------------------------------------
// Stack arena and linear buffer

// The installed stack arena: the address of the owner's cursor word and a copy
// of its end value taken when installed.
struct QoMemStackArena {
    uintptr_t* cursor;
    uintptr_t end;
};

// A linear buffer: this 16-byte record followed by its data. The cursor is kept
// as a byte offset from the record's own address, so a fresh record's cursor is
// 16 (its data starts right after the record).
struct QoMemLinearBuffer {
    uint32_t size;
    uint32_t remaining;
    uint32_t cursor;
    uint32_t reserved;
};
static_assert(sizeof(QoMemLinearBuffer) == 16);

// Takes a block of permanent memory from the installed stack arena, else from
// the installed linear buffer, else from the engine heap or the C heap (those
// blocks are cleared). Null when the source cannot hold the request.
void* QoMemAlloc(size_t size);

QoMemHeap* QoMemSetHeap(QoMemHeap* heap);  // returns the previous heap
QoMemHeap* QoMemGetHeap();
QoMemLinearBuffer* QoMemSetLinearBuffer(QoMemLinearBuffer* buffer);  // returns the previous one
QoMemLinearBuffer* QoMemGetLinearBuffer();
void QoMemLinearBufferInit(QoMemLinearBuffer* buffer);
QoMemLinearBuffer* QoMemLinearBufferCreate(uint32_t size);
// A null cursor uninstalls the arena. A null end pointer installs an arena
// without a known end: requests are then never refused.
void QoMemSetStackArena(uintptr_t* cursor, const uintptr_t* end);
QoMemStackArena* QoMemGetStackArena();
uintptr_t QoMemGetHighWater();
// Bytes handed out by the heap path (a 32-bit count that wraps), and the two
// steps by which other heap paths (the guarded debug blocks) keep it and the
// high-water mark.
int32_t QoMemGetHeapTotal();
void QoMemAddHeapTotal(int32_t bytes);
void QoMemRaiseHighWater(uintptr_t blockEnd);

void* QoMemRealloc(void* block, size_t size);
void QoMemSet16(void* destination, int value, uint32_t count);
void QoMemCopy16(void* destination, const void* source, uint32_t count);
void* QoMemHeapAlloc(QoMemHeap* heap, uint32_t size);
void* QoMemHeapAllocEx(QoMemHeap* heap, uint32_t size, uint32_t flags);

// ---------------------------------------------------------------------------
// Allocator records

using QoMemAllocFn = void* (*)(uint32_t size, uint32_t alignment);
using QoMemFreeFn = void (*)(void* block);

enum : uint8_t {
    kQoAllocatorArena = 0,
    kQoAllocatorCallbacks = 1,
};

// Either a pair of callbacks (mode 1) or an arena to bump (mode 0: A is the
// address of the arena's cursor word, null when the record cannot allocate,
// and B the arena's end address).
struct QoAllocator {
    uint8_t mode;
    union {
        QoMemAllocFn alloc;
        uintptr_t* cursor;
    } A;
    union {
        QoMemFreeFn free;
        uintptr_t end;
    } B;
};

constexpr QoAllocator QoAllocatorCallbacks(QoMemAllocFn alloc, QoMemFreeFn free) {
    QoAllocator a{};
    a.mode = kQoAllocatorCallbacks;
    a.A.alloc = alloc;
    a.B.free = free;
    return a;
}

constexpr QoAllocator QoAllocatorArena(uintptr_t* cursor, uintptr_t end) {
    QoAllocator a{};
    a.mode = kQoAllocatorArena;
    a.A.cursor = cursor;
    a.B.end = end;
    return a;
}

// Moves an arena cursor up to a multiple of `alignment` (a power of two) when
// that stays within `end`; false, with the cursor unchanged, when it would not.
inline bool QoArenaAlign(uintptr_t* cursor, uintptr_t end, uintptr_t alignment) {
    const uintptr_t aligned = (*cursor + alignment - 1) & ~(alignment - 1);
    if (aligned < *cursor || aligned > end)
        return false;
    *cursor = aligned;
    return true;
}

// Takes `bytes` from an arena at a multiple of `alignment` (a power of two):
// their address, the cursor moved past them; null, with the cursor
// unchanged, when they do not fit below `end`.
inline void* QoArenaReserve(uintptr_t* cursor, uintptr_t end, uint64_t bytes, uintptr_t alignment) {
    uintptr_t at = *cursor;
    if (!QoArenaAlign(&at, end, alignment) || end - at < bytes)
        return nullptr;
    *cursor = at + uintptr_t(bytes);
    return reinterpret_cast<void*>(at);
}

// The record of default-constructed containers: callbacks over the engine heap
// when one is installed, else the C heap.
extern QoAllocator g_qoDefaultAllocator;

// ---------------------------------------------------------------------------
// Allocation hooks

// Twenty slots through which a higher layer hands the engine its own memory
// manager: an allocation (size, alignment) and a release (block, its size),
// both with the layer's context word. Empty until the game points them at
// its main memory manager; no engine module takes memory through them yet.
constexpr int32_t kQoMemAllocHooks = 20;
struct QoMemAllocHook {
    void* (*alloc)(void* context, uint32_t size, uint32_t alignment);
    void (*free)(void* context, void* block, uint32_t size);
    void* context;
};
extern QoMemAllocHook g_qoMemAllocHooks[kQoMemAllocHooks];
// Points every slot at the hook.
void QoMemSetAllocHooks(const QoMemAllocHook& hook);

void* QoMemArenaAlloc(const QoAllocator* allocator, uint32_t size, uint32_t alignment);
void* QoMemArenaAlloc16(const QoAllocator* allocator, uint32_t size);
void QoMemArenaFree(void* block, const QoAllocator* allocator);

// ---------------------------------------------------------------------------
// Memory-usage tree

enum : uint32_t {
    kQoMemNodeFlag = 1u << 0,      // copy of the tree's node flag
    kQoMemNodeExpanded = 1u << 2,  // children shown in the report
};

constexpr int kQoMemNodeNameMax = 32;

// A section node, carved from the measured arena; its name text follows it.
struct QoMemTreeNode {
    const char* name;
    int32_t size;  // -1 while open
    uintptr_t start;
    uintptr_t end;
    uint32_t flags;
    QoMemTreeNode* nextSibling;
    QoMemTreeNode* firstChild;
    QoMemTreeNode* parent;
    uint8_t serial;
};

struct QoMemTree {
    QoMemTreeNode* current;
    QoMemTreeNode* root;
    int32_t disabled;
    int32_t nodeFlag;
    int32_t depth;
    uintptr_t* cursorWord;
    uintptr_t* endWord;
    uintptr_t* baseWord;
    uintptr_t* sizeWord;
    uint8_t enabled;
    uintptr_t lastWord;
    uint8_t display;  // the memory viewer shows the tree (QoMemTreeDraw)
};

extern QoMemTree g_qoMemTree;

// Opens a section (the file layer's heap and report code builds it).
QoMemTreeNode* QoMemSectionBegin(QoMemTree* tree, const char* name, uintptr_t* cursor);
// The same on an arena of the caller's that ends at `end`: null, with nothing
// carved, when the section's node would not fit below the end.
QoMemTreeNode* QoMemSectionBeginWithin(QoMemTree* tree, const char* name, uintptr_t* cursor,
                                       uintptr_t end);
void QoMemSectionEnd(QoMemTree* tree, uintptr_t* cursor);

// A section of g_qoMemTree for a scope, on a cursor bounded by `end`: opened
// only when its node fits (QoMemSectionBeginWithin), closed by Close or at the
// scope's end.
class QoMemSectionScope {
public:
    QoMemSectionScope(const char* name, uintptr_t* cursor, uintptr_t end)
        : cursor_(cursor),
          open_(QoMemSectionBeginWithin(&g_qoMemTree, name, cursor, end) != nullptr) {}
    ~QoMemSectionScope() { Close(); }
    void Close() {
        if (open_)
            QoMemSectionEnd(&g_qoMemTree, cursor_);
        open_ = false;
    }
    QoMemSectionScope(const QoMemSectionScope&) = delete;
    QoMemSectionScope& operator=(const QoMemSectionScope&) = delete;

private:
    uintptr_t* cursor_;
    bool open_;
};
void QoMemSectionEndDefault();
void QoMemSectionSetCursor(uintptr_t* cursor);
void QoMemSectionInit(QoMemTree* tree, uintptr_t* cursor, uintptr_t* end, uintptr_t* base,
                      uintptr_t* size);
void QoMemSectionSum(const QoMemTreeNode* node, int32_t* totalA, int32_t* count, int32_t depth,
                     int32_t* totalB);

// Uninstalls every source and clears the high-water mark, the heap total and
// the usage tree.
void QoMemResetForTests();
