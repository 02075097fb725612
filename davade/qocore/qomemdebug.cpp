/*
 * Wraps heap blocks in guard text so that writes outside the user data can be found later. A
 * guarded block is a header record, the user data, a tail guard and the tag text, and all live
 * ones hang on one list from g_head, newest first. Resizing and freeing step back from the user
 * pointer to the header and go on only if the list holds that address. With a stack arena or
 * linear buffer installed, allocation returns plain blocks that are not listed. The list has no
 * lock, so calls must not overlap.
 */
#include "davade/qocore/qomemdebug.h"

#include "davade/pc/qoreport.h"
#include "davade/qocore/qomem.h"
#include "davade/qofile/qoheap.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

const char kQoMemDebugHeaderGuard[] = "MEMBLKHEADER";
const char kQoMemDebugTailGuard[] = "MEMBLKTAIL01";

namespace {

// Guards are stored and compared without their terminating zero, hence the one byte of difference.
static_assert(sizeof kQoMemDebugHeaderGuard == kQoMemDebugGuardSize + 1);
static_assert(sizeof kQoMemDebugTailGuard == kQoMemDebugGuardSize + 1);

enum : uint32_t { kSourceCHeap = 0, kSourceEngineHeap = 1 };

// Sizes are kept in 32-bit words.
constexpr size_t kMaxUserSize = 0x7FFFFFFF;

constinit QoMemDebugBlock* g_head = nullptr;
constinit uint32_t g_serial = 0;

// The way back subtracts kQoMemDebugHeaderSize from the user pointer, so that constant and the
// size of the record must agree.
uint8_t* UserOf(QoMemDebugBlock* block) { return reinterpret_cast<uint8_t*>(block + 1); }

// Bytes of a guarded block, or 0 when they cannot be counted.
size_t GuardedBytes(size_t size, size_t tagLength) {
    if (size > kMaxUserSize || tagLength > kMaxUserSize)
        return 0;
    // For size 100 and tag "abc" this is the header plus 100 + 12 + 3 + 1 bytes. Even size 0 gives
    // a positive sum, which leaves 0 free to mean failure.
    return kQoMemDebugHeaderSize + size + kQoMemDebugGuardSize + tagLength + 1;
}

// Writes the tail guard and the tag after `size` bytes of user data.
void WriteTail(QoMemDebugBlock* block, size_t size, const char* tag, size_t tagLength) {
    uint8_t* tail = UserOf(block) + size;
    std::memcpy(tail, kQoMemDebugTailGuard, kQoMemDebugGuardSize);
    std::memcpy(tail + kQoMemDebugGuardSize, tag, tagLength);
    tail[kQoMemDebugGuardSize + tagLength] = 0;
}

void LinkAtHead(QoMemDebugBlock* block) {
    block->prev = nullptr;
    block->next = g_head;
    if (g_head)
        g_head->prev = block;
    g_head = block;
}

// The block's own prev and next stay as they were; Relink depends on them, and on the list not
// changing in between.
void Unlink(QoMemDebugBlock* block) {
    if (block->prev)
        block->prev->next = block->next;
    else
        g_head = block->next;
    if (block->next)
        block->next->prev = block->prev;
}

// Puts an unlinked block back between the neighbours it had.
void Relink(QoMemDebugBlock* block) {
    if (block->prev)
        block->prev->next = block;
    else
        g_head = block;
    if (block->next)
        block->next->prev = block;
}

// Compares addresses only, so a foreign or already freed pointer is turned down without its memory
// being read. The cost grows with the number of live blocks.
bool Listed(const QoMemDebugBlock* block) {
    for (QoMemDebugBlock* b = g_head; b; b = b->next)
        if (b == block)
            return true;
    return false;
}

// A block of the installed linear buffer: the size rounded up to 16, taken at
// the cursor as it stands.
void* LinearBlock(QoMemLinearBuffer* buffer, size_t size) {
    // The start is not rounded as in QoMemAlloc's linear path: 20 bytes take 32 from the cursor,
    // and a buffer with exactly 32 remaining refuses.
    uint64_t need = (uint64_t(size) + 15) & ~uint64_t(15);
    if (need >= buffer->remaining)
        return nullptr;
    void* block = reinterpret_cast<uint8_t*>(buffer) + buffer->cursor;
    buffer->cursor += uint32_t(need);
    buffer->remaining -= uint32_t(need);
    return block;
}

// The tag (null counts as "") and the bytes of a guarded block for it; no
// bytes when the sizes cannot be kept.
struct Tagged {
    const char* tag;
    size_t length;
    size_t bytes;
};

Tagged Measure(const char* tag, size_t size) {
    Tagged t;
    t.tag = tag ? tag : "";
    t.length = std::strlen(t.tag);
    t.bytes = GuardedBytes(size, t.length);
    return t;
}

// Sets the size, value, tail and tag of a block, makes it the newest and
// returns its user data.
void* Publish(QoMemDebugBlock* block, size_t size, const Tagged& t, int32_t value) {
    block->size = uint32_t(size);
    block->value = value;
    WriteTail(block, size, t.tag, t.length);
    LinkAtHead(block);
    // The mark counts up to the end of the user data, without the tail guard and tag.
    QoMemRaiseHighWater(reinterpret_cast<uintptr_t>(UserOf(block)) + size);
    return UserOf(block);
}

// The source noted at allocation decides, not the heap installed now, so a C-heap block still goes
// to free after an engine heap is installed. An engine-heap block needs its own heap to be
// installed at this point.
void ReleaseBlock(QoMemDebugBlock* block) {
    if (block->source == kSourceCHeap) {
        std::free(block);
    } else if (QoMemHeap* heap = QoMemGetHeap()) {
        QoMemHeapFree(heap, block);
    }
}

}  // namespace

void* QoMemAllocDebug(size_t size, const char* tag, int32_t value) {
    if (QoMemGetStackArena())
        return QoMemAlloc(size);
    if (QoMemLinearBuffer* buffer = QoMemGetLinearBuffer())
        return LinearBlock(buffer, size);
    Tagged t = Measure(tag, size);
    if (t.bytes == 0)
        return nullptr;
    QoMemHeap* heap = QoMemGetHeap();
    // Cleared as QoMemAlloc's heap blocks are: the C heap's through calloc.
    void* raw = nullptr;
    if (heap) {
        raw =
            t.bytes <= UINT32_MAX ? QoMemHeapAllocAligned(heap, uint32_t(t.bytes), 4, 0) : nullptr;
        if (raw)
            std::memset(raw, 0, t.bytes);
    } else {
        raw = std::calloc(1, t.bytes);
    }
    if (!raw)
        return nullptr;
    // Only the user bytes are counted; QoMemDebugFree subtracts the same figure from the block's
    // size field.
    QoMemAddHeapTotal(int32_t(size));

    auto* block = static_cast<QoMemDebugBlock*>(raw);
    block->serial = ++g_serial;
    block->source = heap ? kSourceEngineHeap : kSourceCHeap;
    std::memcpy(block->header, kQoMemDebugHeaderGuard, kQoMemDebugGuardSize);
    return Publish(block, size, t, value);
}

void* QoMemReallocDebug(void* user, size_t size, const char* tag, int32_t value) {
    if (QoMemLinearBuffer* buffer = QoMemGetLinearBuffer())
        return LinearBlock(buffer, size);
    if (!user)
        return QoMemAllocDebug(size, tag, value);
    auto* block =
        reinterpret_cast<QoMemDebugBlock*>(static_cast<uint8_t*>(user) - kQoMemDebugHeaderSize);
    if (!Listed(block)) {
        QO_WARNING("QoMemReallocDebug: %p is not a guarded block", user);
        return nullptr;
    }
    Tagged t = Measure(tag, size);
    if (t.bytes == 0)
        return nullptr;

    // Read now, because after a successful resize the old block may be gone. Unlinking also comes
    // first, or the neighbours would keep pointing at the old address.
    uint32_t oldSize = block->size;
    Unlink(block);
    QoMemDebugBlock* moved = nullptr;
    if (block->source == kSourceCHeap) {
        moved = static_cast<QoMemDebugBlock*>(std::realloc(block, t.bytes));
    } else if (QoMemHeap* heap = QoMemGetHeap(); heap && t.bytes <= UINT32_MAX) {
        moved = static_cast<QoMemDebugBlock*>(QoMemHeapAllocAligned(heap, uint32_t(t.bytes), 4, 0));
        if (moved) {
            // Going from 100 to 60 bytes copies the header and 60 bytes. Serial, source and header
            // guard travel with the header, while Publish writes a new tail behind the new size.
            size_t keep = kQoMemDebugHeaderSize + (oldSize < size ? oldSize : size);
            std::memcpy(moved, block, keep);
            QoMemHeapFree(heap, block);
        }
    }
    if (!moved) {
        // The old block is still whole: it goes back where it was.
        Relink(block);
        return nullptr;
    }
    // The unsigned difference turns into a signed step: 100 to 60 adds -40.
    QoMemAddHeapTotal(int32_t(uint32_t(size) - oldSize));
    return Publish(moved, size, t, value);
}

void QoMemDebugFree(void* user) {
    if (!user)
        return;
    auto* block =
        reinterpret_cast<QoMemDebugBlock*>(static_cast<uint8_t*>(user) - kQoMemDebugHeaderSize);
    if (!Listed(block)) {
        QO_WARNING("QoMemDebugFree: %p is not a guarded block", user);
        return;
    }
    Unlink(block);
    QoMemAddHeapTotal(-int32_t(block->size));
    block->next = block->prev = nullptr;
    ReleaseBlock(block);
}

void* QoMemCheckDebugBlocks() {
    for (QoMemDebugBlock* b = g_head; b; b = b->next) {
        // The result tells which guard is damaged: the block's own address for the header, the
        // address of the tail guard for the tail, null when both match in every block. The search
        // stops at the first mismatch, starting from the newest block.
        if (std::memcmp(b->header, kQoMemDebugHeaderGuard, kQoMemDebugGuardSize) != 0)
            return b;
        uint8_t* tail = UserOf(b) + b->size;
        if (std::memcmp(tail, kQoMemDebugTailGuard, kQoMemDebugGuardSize) != 0)
            return tail;
    }
    return nullptr;
}

void* QoMemWalkDebugBlocks() {
    for (QoMemDebugBlock* b = g_head; b; b = b->next) {
    }
    return nullptr;
}

void* QoMemFreeDebugBlocks() {
    while (QoMemDebugBlock* b = g_head) {
        // The head moves on before the release, since b->next cannot be read afterwards.
        g_head = b->next;
        ReleaseBlock(b);
    }
    return nullptr;
}

QoMemDebugBlock* QoMemDebugBlocksHead() { return g_head; }

// Blocks still listed are forgotten, not released.
void QoMemDebugResetForTests() {
    g_head = nullptr;
    g_serial = 0;
}
