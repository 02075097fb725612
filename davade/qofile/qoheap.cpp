/*
 * Provides a heap inside one caller-supplied region, and a tree of nodes that records memory-usage
 * sections. Heap blocks carry a header with the size and a footer with the header's offset, so a
 * freed block can find both neighbours and merge with them. Free blocks form a ring through a
 * sentinel that is permanently marked in use; allocation takes the first one that fits, splitting
 * it where worthwhile. Allocating, freeing and counting hold the heap's lock. Section nodes are
 * carved from the very arena they measure and are linked by whether the current node is still
 * open.
 */
#include "davade/qofile/qoheap.h"

#include "davade/pc/qoreport.h"
#include "davade/qocore/qocritsect.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

uint8_t g_sectionSerial = 0;  // 0 .. 254, then 0 again

// Null counts as an empty name, and longer names are limited to kQoMemNodeNameMax; the node size
// and the copied text both rely on this same length.
size_t nameLength(const char* name) {
    size_t n = name ? std::strlen(name) : 0;
    return n > kQoMemNodeNameMax ? kQoMemNodeNameMax : n;
}

// ---------------------------------------------------------------------------
// Heap blocks, named by the offset of their header from the region start

QoMemHeapBlock* HeapBlock(const QoMemHeap* heap, uint32_t offset) {
    return reinterpret_cast<QoMemHeapBlock*>(heap->start + offset);
}

// The in-use flag shares the size word, so it has to be masked off before any arithmetic on sizes.
uint32_t HeapPayload(const QoMemHeapBlock* block) { return block->size & ~kQoMemHeapInUse; }

// End of the block area: past the footer of the block that covered it whole.
uint32_t HeapLimit(const QoMemHeap* heap) {
    // The first block's payload is rounded down to a multiple of 16, so a few bytes at the end of
    // the region may stay unused.
    return kQoMemHeapFirstBlock + kQoMemHeapOverhead +
           ((heap->size - kQoMemHeapFirstBlock - kQoMemHeapOverhead) & ~15u);
}

void HeapSetFooter(const QoMemHeap* heap, uint32_t offset) {
    // Depends on the block's current size, so the footer must be written again after each change
    // of size.
    uint32_t footer = offset + sizeof(QoMemHeapBlock) + HeapPayload(HeapBlock(heap, offset));
    std::memcpy(heap->start + footer, &offset, sizeof offset);
}

// Reads the footer lying directly in front of this header, which gives the offset of the preceding
// block, free or not.
uint32_t HeapFooterBefore(const QoMemHeap* heap, uint32_t offset) {
    uint32_t header;
    std::memcpy(&header, heap->start + offset - sizeof header, sizeof header);
    return header;
}

// Puts the block on the free list right after the sentinel.
void HeapLinkFree(QoMemHeap* heap, uint32_t offset) {
    // Putting blocks at the front means the most recently freed one is tried first. The ring has
    // no null ends, so linking and unlinking need no special case for an empty list.
    QoMemHeapBlock* sentinel = HeapBlock(heap, kQoMemHeapSentinel);
    QoMemHeapBlock* block = HeapBlock(heap, offset);
    block->prev = kQoMemHeapSentinel;
    block->next = sentinel->next;
    HeapBlock(heap, sentinel->next)->prev = offset;
    sentinel->next = offset;
}

void HeapUnlinkFree(QoMemHeap* heap, uint32_t offset) {
    QoMemHeapBlock* block = HeapBlock(heap, offset);
    HeapBlock(heap, block->prev)->next = block->next;
    HeapBlock(heap, block->next)->prev = block->prev;
    block->next = block->prev = 0;
}

// Cuts a free block in two at `payload` bytes: the back part becomes a free
// block of its own in the first part's place on the list after it.
void HeapSplit(QoMemHeap* heap, uint32_t offset, uint32_t payload) {
    QoMemHeapBlock* block = HeapBlock(heap, offset);
    // The caller must ensure that the block holds payload plus one overhead; the subtraction is
    // unsigned and would wrap.
    uint32_t rest = HeapPayload(block) - payload - kQoMemHeapOverhead;
    uint32_t back = offset + kQoMemHeapOverhead + payload;
    QoMemHeapBlock* tail = HeapBlock(heap, back);
    tail->size = rest;
    tail->prev = offset;
    tail->next = block->next;
    HeapBlock(heap, block->next)->prev = back;
    block->next = back;
    block->size = payload;
    HeapSetFooter(heap, offset);
    HeapSetFooter(heap, back);
}

void HeapCount(QoMemHeap* heap, int32_t blocks, int64_t bytes) {
    heap->blocksInUse += blocks;
    heap->bytesInUse = uint32_t(int64_t(heap->bytesInUse) + bytes);
    // The free figure is everything not in use, so it includes the heap's own bookkeeping and the
    // overhead of free blocks, and is more than can be allocated.
    heap->bytesFree = heap->size - heap->bytesInUse;
    if (heap->bytesInUse > heap->peakInUse)
        heap->peakInUse = heap->bytesInUse;
}

}  // namespace

QoMemHeap* QoMemHeapCreate(void* region, uint32_t size, int32_t lock) {
    uintptr_t at = reinterpret_cast<uintptr_t>(region);
    uintptr_t aligned = (at + 15) & ~uintptr_t(15);
    // Bytes skipped to reach a 16-byte boundary: a region starting at an address ending in 4 loses
    // 12.
    uint32_t lost = uint32_t(aligned - at);
    if (!region || size > kQoMemHeapRegionMax || size < lost ||
        size - lost < kQoMemHeapFirstBlock + 2 * kQoMemHeapOverhead) {
        QO_WARNING("QoMemHeapCreate: a region of %u bytes holds no heap", size);
        return nullptr;
    }
    auto* heap = new (reinterpret_cast<void*>(aligned)) QoMemHeap{};
    heap->start = reinterpret_cast<uint8_t*>(aligned);
    heap->size = size - lost;
    heap->lock = lock;

    QoMemHeapBlock* sentinel = HeapBlock(heap, kQoMemHeapSentinel);
    // With its in-use flag and a footer of its own, the sentinel stops the backward merge at the
    // first block. It must link to itself before HeapLinkFree runs, which writes through its next
    // link.
    sentinel->size = kQoMemHeapInUse;
    sentinel->next = sentinel->prev = kQoMemHeapSentinel;
    HeapSetFooter(heap, kQoMemHeapSentinel);

    QoMemHeapBlock* first = HeapBlock(heap, kQoMemHeapFirstBlock);
    first->size = HeapLimit(heap) - kQoMemHeapFirstBlock - kQoMemHeapOverhead;
    HeapSetFooter(heap, kQoMemHeapFirstBlock);
    HeapLinkFree(heap, kQoMemHeapFirstBlock);
    heap->bytesFree = heap->size;
    return heap;
}

void* QoMemHeapAllocAligned(QoMemHeap* heap, uint32_t size, uint32_t alignment, uint32_t) {
    if (!heap || size > kQoMemHeapRegionMax)
        return nullptr;
    // A request of 20 bytes becomes 32, and a request of 0 still gets 16 and so an address of its
    // own.
    uint32_t need = size ? (size + 15) & ~15u : 16;
    // An alignment below 16 or not a power of two falls back to 16, since the masks below work for
    // powers of two only.
    if (alignment < 16 || (alignment & (alignment - 1)) != 0)
        alignment = 16;

    QoCritSectEnter(heap->lock);
    void* result = nullptr;
    const uintptr_t base = reinterpret_cast<uintptr_t>(heap->start);
    for (uint32_t offset = HeapBlock(heap, kQoMemHeapSentinel)->next; offset != kQoMemHeapSentinel;
         offset = HeapBlock(heap, offset)->next) {
        uint32_t payload = HeapPayload(HeapBlock(heap, offset));
        uintptr_t data = base + offset + sizeof(QoMemHeapBlock);
        // A payload aligned further than 16 leaves a free block in front.
        uint32_t lead = uint32_t(((data + alignment - 1) & ~uintptr_t(alignment - 1)) - data);
        // Added in 64 bits so that a large lead cannot wrap the sum and pass the test.
        if (uint64_t(lead) + need > payload)
            continue;
        if (lead) {
            // Sized so that the back part's header lands exactly at offset + lead, which puts its
            // data on the requested boundary. The front part stays on the free list, and the back
            // part is the one handed out.
            HeapSplit(heap, offset, lead - kQoMemHeapOverhead);
            offset += lead;
            payload -= lead;
        }
        // A smaller remainder is not worth a block and stays with the allocation. That is why the
        // count below uses the block's real payload and not need; freeing subtracts the same
        // amount.
        if (payload - need >= 2 * kQoMemHeapOverhead)
            HeapSplit(heap, offset, need);
        HeapUnlinkFree(heap, offset);
        QoMemHeapBlock* block = HeapBlock(heap, offset);
        HeapCount(heap, 1, int64_t(HeapPayload(block)) + kQoMemHeapOverhead);
        block->size |= kQoMemHeapInUse;
        result = block + 1;
        break;
    }
    QoCritSectLeave(heap->lock);
    return result;
}

void QoMemHeapFree(QoMemHeap* heap, void* block) {
    if (!heap || !block)
        return;
    QoCritSectEnter(heap->lock);
    const uintptr_t at = reinterpret_cast<uintptr_t>(block);
    const uintptr_t base = reinterpret_cast<uintptr_t>(heap->start);
    const uint32_t limit = HeapLimit(heap);
    // An address outside the block area is ignored without a message, and before any header is
    // read through it.
    if (at < base + kQoMemHeapFirstBlock + sizeof(QoMemHeapBlock) || at >= base + limit) {
        QoCritSectLeave(heap->lock);
        return;
    }
    uint32_t offset = uint32_t(at - base - sizeof(QoMemHeapBlock));
    QoMemHeapBlock* header = HeapBlock(heap, offset);
    if ((at & 15) != 0 || !(header->size & kQoMemHeapInUse)) {
        QoCritSectLeave(heap->lock);
        QO_WARNING("QoMemHeapFree: %p is not a block in use", block);
        return;
    }
    // The flag is cleared first, so that size is the plain payload in the sums that follow.
    header->size &= ~kQoMemHeapInUse;
    HeapCount(heap, -1, -(int64_t(header->size) + kQoMemHeapOverhead));
    HeapLinkFree(heap, offset);

    uint32_t after = offset + kQoMemHeapOverhead + header->size;
    // The limit test comes first because the last block has no header behind it.
    if (after < limit && !(HeapBlock(heap, after)->size & kQoMemHeapInUse)) {
        HeapUnlinkFree(heap, after);
        header->size += HeapBlock(heap, after)->size + kQoMemHeapOverhead;
        HeapSetFooter(heap, offset);
    }
    uint32_t before = HeapFooterBefore(heap, offset);
    QoMemHeapBlock* previous = HeapBlock(heap, before);
    if (!(previous->size & kQoMemHeapInUse)) {
        // The preceding block is already on the free list and simply grows, so this one has to
        // leave the list. If the following block was merged above, all three are now one.
        HeapUnlinkFree(heap, offset);
        previous->size += header->size + kQoMemHeapOverhead;
        HeapSetFooter(heap, before);
    }
    QoCritSectLeave(heap->lock);
}

int32_t QoMemHeapFreeCount(QoMemHeap* heap) {
    if (!heap)
        return 0;
    QoCritSectEnter(heap->lock);
    // Starts at 1, so a heap with no free block gives 1 and a newly created one gives 2.
    int32_t count = 1;
    for (uint32_t offset = HeapBlock(heap, kQoMemHeapSentinel)->next; offset != kQoMemHeapSentinel;
         offset = HeapBlock(heap, offset)->next)
        ++count;
    QoCritSectLeave(heap->lock);
    return count;
}

void QoMemFree(void* block) {
    // The heap is looked up at the time of the call, so a block must be freed under the same heap,
    // or the same lack of one, that it was allocated with.
    if (QoMemHeap* heap = QoMemGetHeap())
        QoMemHeapFree(heap, block);
    else
        std::free(block);
}

void* QoMemAllocFreeable(size_t size) {
    // The heap takes 32-bit sizes; without this test a larger request would be cut down and return
    // too small a block.
    if (size > UINT32_MAX)
        return nullptr;
    if (QoMemHeap* heap = QoMemGetHeap()) {
        void* block = QoMemHeapAlloc(heap, uint32_t(size));
        if (block)
            std::memset(block, 0, size);
        return block;
    }
    return std::calloc(1, size);
}

// ---------------------------------------------------------------------------
// Memory-usage sections

uint32_t QoMemSectionNodeSize(const char* name) {
    return uint32_t(sizeof(QoMemTreeNode) + nameLength(name) + 1);
}

void QoMemSectionResetSerial() { g_sectionSerial = 0; }

QoMemTreeNode* QoMemSectionBeginWithin(QoMemTree* tree, const char* name, uintptr_t* cursor,
                                       uintptr_t end) {
    if (!cursor)
        return nullptr;
    // Repeats the alignment step of QoMemSectionBegin, which checks the end only for the tree's
    // own arena; a caller with another cursor gets its bound tested here.
    const uintptr_t at =
        (*cursor + alignof(QoMemTreeNode) - 1) & ~uintptr_t(alignof(QoMemTreeNode) - 1);
    if (at < *cursor || at > end || end - at < QoMemSectionNodeSize(name))
        return nullptr;
    return QoMemSectionBegin(tree, name, cursor);
}

QoMemTreeNode* QoMemSectionBegin(QoMemTree* tree, const char* name, uintptr_t* cursor) {
    if (tree->disabled || !tree->enabled)
        return nullptr;
    if (!cursor)
        cursor = tree->cursorWord;
    if (!cursor)
        return nullptr;

    // The node is carved from the measured arena at its cursor; when that is
    // the tree's own arena, a node that would pass its end is not made.
    uintptr_t at = (*cursor + alignof(QoMemTreeNode) - 1) & ~uintptr_t(alignof(QoMemTreeNode) - 1);
    uint32_t bytes = QoMemSectionNodeSize(name);
    if (cursor == tree->cursorWord && tree->endWord &&
        (at > *tree->endWord || *tree->endWord - at < bytes))
        return nullptr;
    *cursor = at + bytes;
    // Reached only when the node is certain to be made, so a refused section leaves the depth and
    // the cursor as they were.
    tree->depth++;

    auto* node = new (reinterpret_cast<void*>(at)) QoMemTreeNode{};
    char* text = reinterpret_cast<char*>(node + 1);
    size_t length = nameLength(name);
    // Copies the end of a name that is too long, so a long path keeps its last part. A null name
    // has length 0 and never reaches strlen here.
    if (length)
        std::memcpy(text, name + std::strlen(name) - length, length);
    text[length] = '\0';
    node->name = text;
    node->flags = uint32_t(tree->nodeFlag) & kQoMemNodeFlag;
    node->serial = g_sectionSerial;
    // The serial after 254 is 0, so 255 is never given out.
    g_sectionSerial = g_sectionSerial >= 254 ? 0 : uint8_t(g_sectionSerial + 1);

    QoMemTreeNode* current = tree->current;
    if (!tree->root || !current) {
        if (!tree->root)
            tree->root = node;
    } else if (current->size == -1) {
        node->parent = current;
        current->firstChild = node;
    } else {
        node->parent = current->parent;
        current->nextSibling = node;
    }
    tree->current = node;
    // The cursor has already moved past the node and its name, so the section's start does not
    // include their bytes.
    node->start = *cursor;
    node->size = -1;
    return node;
}
