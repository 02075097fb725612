/*
 * Hands out blocks from one address region using three sources: buckets of small freed blocks by
 * size, an address-ordered free list of merged blocks, and a cursor that moves up through
 * untouched memory. AllocMem tries them in that order and, if all fail, merges the buckets into
 * the free list and tries once more. Free blocks store their own links as 32-bit offsets from
 * regionStart, so that start must stay put while any are filed. Blocks carry no size, which is why
 * FreeMem must be told it.
 */
#include "dovidaz/Memory/MemoryManager.h"

#include "davade/pc/qoreport.h"
#include "davade/qocore/qocritsect.h"
#include "davade/qocore/qostr.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstddef>
#include <cstring>
#include <mutex>

namespace {

// Managers join and leave from any thread.
constinit CSListHeaderBase g_managers;
constinit std::mutex g_managersGuard;

// s rounded up to a multiple of 4, at least 4.
inline uint32_t RoundSize(int32_t size) {
    // Subtracting 1 first keeps exact multiples as they are: 8 gives 8, 9 gives 12. Zero and
    // negative sizes give 4, and INT32_MAX gives 2147483648, which still fits the unsigned result.
    uint32_t s = size > 1 ? uint32_t(size) - 1 : 0;
    return (s / 4 + 1) * 4;
}

// The bytes a block of `size` occupies: sizes of 8 or less take 8, the
// smallest block a free can file, so allocation and free agree on every size.
inline uint32_t BlockSize(int32_t size) { return RoundSize(size <= 8 ? 8 : size); }

inline uintptr_t AlignmentOf(int32_t alignment) {
    if (alignment <= 4)
        return 4;
    // AlignUp and Aligned mask with alignment - 1, so the value must be a power of two: 12 becomes
    // 16.
    return std::bit_ceil(uint32_t(alignment));
}

inline uintptr_t AlignUp(uintptr_t value, uintptr_t alignment) {
    return (value + alignment - 1) & ~(alignment - 1);
}

inline bool Aligned(uintptr_t value, uintptr_t alignment) { return (value & (alignment - 1)) == 0; }

inline uint32_t& LinkWord(void* block) { return *static_cast<uint32_t*>(block); }

// Clears a new block of r bytes (a multiple of 4, at least 8). Blocks up to
// 128 bytes, the common case, are cleared by overlapping fixed-width stores
// from both ends, without a call.
inline void MemoryManagerZeroBlock(void* block, uint32_t r) {
    auto* b = static_cast<unsigned char*>(block);
    if (r > 128) {
        std::memset(b, 0, r);
    } else if (r > 64) {
        std::memset(b, 0, 64);
        std::memset(b + r - 64, 0, 64);
    } else if (r >= 32) {
        std::memset(b, 0, 32);
        std::memset(b + r - 32, 0, 32);
    } else if (r >= 16) {
        std::memset(b, 0, 16);
        std::memset(b + r - 16, 0, 16);
    } else {
        std::memset(b, 0, 8);
        std::memset(b + r - 8, 0, 8);
    }
}

inline int32_t ClampToInt32(uintptr_t value) {
    return value > uintptr_t(INT32_MAX) ? INT32_MAX : int32_t(value);
}

// The debug menu offers a manager's three dump switches once tracking is on.
// This build has no debug menu: both hooks are empty.
void DebugMenuAddSwitch(const char*, uint8_t*) {}
void DebugMenuRemoveSwitch(uint8_t*) {}

}  // namespace

// ---------------------------------------------------------------------------
// Life cycle

MemoryManager::~MemoryManager() {
    {
        // Leaving the list comes first, so no visitor can reach a manager whose lock is already
        // gone.
        std::lock_guard<std::mutex> guard(g_managersGuard);
        // The head has no predecessor, so link.prev alone would miss it.
        if (g_managers.head == &link || link.prev)
            g_managers.Remove(&link);
    }
    if (lockIndex) {
        QoCritSectDestroy(lockIndex);
        lockIndex = 0;
    }
    DebugMenuRemoveSwitch(&dumpOnScreen);
    DebugMenuRemoveSwitch(&dumpText);
    DebugMenuRemoveSwitch(&dumpCsv);
}

// The caller's words stay in use: allocation moves *cursor itself, and both must outlive the
// manager's use of the region. Links count from the cursor's value at this moment.
void MemoryManager::SetRegion(uintptr_t* cursor, uintptr_t* end) {
    cursorWord = cursor;
    endWord = end;
    regionStart = cursor ? *cursor : 0;
    ownCursor = ownEnd = 0;
    Init();
}

bool MemoryManager::CarveRegion(uintptr_t* arenaCursor, const uintptr_t* arenaEnd, uint32_t size) {
    uintptr_t start = AlignUp(*arenaCursor, 4);
    // start is compared first so that the subtraction cannot wrap; a null arenaEnd means no limit.
    // With start 0x1000 and end 0x1400, a size of 0x400 fits and 0x404 does not.
    bool fits = !arenaEnd || (start <= *arenaEnd && size <= *arenaEnd - start);
    if (fits) {
        *arenaCursor = start + size;
    } else {
        QO_WARNING("%s: the arena cannot hold a region of %u bytes", name ? name : "", size);
        size = 0;
    }
    ownCursor = start;
    ownEnd = start + size;
    regionStart = start;
    // These point into the object, so a manager with a carved region cannot be moved to another
    // address.
    cursorWord = &ownCursor;
    endWord = &ownEnd;
    Init();
    return fits;
}

void MemoryManager::Reset() {
    ownCursor = regionStart;
    Init();
}

void MemoryManager::Init() {
    uintptr_t remaining = 0;
    if (cursorWord && endWord && *endWord > *cursorWord)
        remaining = *endWord - *cursorWord;
    bufferUsed = 0;
    debugInfoOverhead = 0;
    bufferRemaining = totalRemaining = ClampToInt32(remaining);
    for (int i = 0; i < kBucketCount; ++i) {
        bucketHeads[i] = nullptr;
        bucketCounts[i] = 0;
        bucketSorted[i] = 1;
    }
    poolBlockCount = 0;
    trackedAllocations = CSListHeaderBase();
    freeListHead = nullptr;
    freeListCount = 0;
    contextCount = 0;
    if (lockIndex == 0)
        lockIndex = QoCritSectCreate("MemoryManager");
    {
        std::lock_guard<std::mutex> guard(g_managersGuard);
        // Only a manager that is not yet listed joins; inserting a linked one again would break
        // the chain. The dump switches are cleared at that moment alone, so Reset keeps a pending
        // request.
        if (!(g_managers.head == &link || link.prev)) {
            g_managers.InsertAfter(&link, nullptr);
            dumpOnScreen = dumpText = dumpCsv = 0;
        }
    }
    initialised = 1;
}

bool MemoryManager::InManagerList() const {
    std::lock_guard<std::mutex> guard(g_managersGuard);
    return g_managers.head == &link || link.prev;
}

CSListHeaderBase& MemoryManager::ManagerList() { return g_managers; }

// The guard is held during the calls and std::mutex is not recursive, so visit must not call Init,
// InManagerList or VisitManagers, nor destroy a manager.
void MemoryManager::VisitManagers(void (*visit)(MemoryManager*, void*), void* context) {
    std::lock_guard<std::mutex> guard(g_managersGuard);
    for (CSListLinkBase* l = g_managers.head; l; l = l->next)
        visit(FromLink(l), context);
}

MemoryManager* MemoryManager::FromLink(CSListLinkBase* l) {
    static_assert(offsetof(MemoryManager, link) == 0);
    return reinterpret_cast<MemoryManager*>(l);
}

// ---------------------------------------------------------------------------
// Lock

namespace {

// Lock and Unlock, inlined into the allocation paths.
inline void MemoryManagerEnter(MemoryManager* m, int32_t tag) {
    if (!QoCritSectEnter(m->lockIndex, tag))
        return;
    // The calling thread's identity, asked once per thread.
    static constinit thread_local QoThreadId t_self = {0, 0};
    if (!t_self.valid)
        QoThreadGetCurrentId(&t_self);
    m->lockOwner = t_self;
    if (m->lockTag == 0)
        m->lockTag = tag;
    m->lockDepth++;
}

inline void MemoryManagerLeave(MemoryManager* m) {
    // Lock did no bookkeeping without a lock, so neither does this.
    if (m->lockIndex == 0)
        return;
    // The owner and tag are cleared before the lock is left, since another thread may write them
    // right after.
    if (--m->lockDepth == 0) {
        m->lockOwner = {0, 0};
        m->lockTag = 0;
    }
    QoCritSectLeave(m->lockIndex);
}

}  // namespace

void MemoryManager::Lock(int32_t tag) { MemoryManagerEnter(this, tag); }

void MemoryManager::Unlock() { MemoryManagerLeave(this); }

// Pairs with UnlockSetTop: the lock stays held between the two, so the caller can use memory from
// the cursor upwards and then say how far it got.
void MemoryManager::LockGetTop(uintptr_t* cursor, uintptr_t* end, void*, int32_t tag) {
    Lock(tag);
    cursorAtLock = cursorWord ? *cursorWord : 0;
    if (cursor)
        *cursor = cursorAtLock;
    if (end)
        *end = endWord ? *endWord : 0;
}

void MemoryManager::UnlockSetTop(uintptr_t newCursor, uintptr_t) {
    if (cursorWord)
        *cursorWord = newCursor;
    Unlock();
}

// ---------------------------------------------------------------------------
// Allocation

bool MemoryManager::Encodable(const void* block, uint32_t size) const {
    uintptr_t a = reinterpret_cast<uintptr_t>(block);
    // Keeps the whole block within kNoLink bytes of the region start, so no real offset can equal
    // kNoLink, the end-of-chain mark.
    return a >= regionStart && a - regionStart <= uintptr_t(kNoLink) - size;
}

void* MemoryManager::AllocMem(int32_t size, int32_t alignment, const char*) {
    uint32_t r = BlockSize(size);
    uintptr_t align = AlignmentOf(alignment);
    MemoryManagerEnter(this, 0);
    void* block = nullptr;
    if (r <= kMaxBucketBlock) {
        int b = int(r / 4) - 1;
        void* previous = nullptr;
        // Takes the first block that is aligned well enough. Unlinking it leaves the others in
        // order, so bucketSorted need not change.
        for (void* cur = bucketHeads[b]; cur; previous = cur, cur = BucketNext(cur)) {
            if (!Aligned(reinterpret_cast<uintptr_t>(cur), align))
                continue;
            if (previous)
                LinkWord(previous) = LinkWord(cur);
            else
                bucketHeads[b] = BucketNext(cur);
            bucketCounts[b]--;
            poolBlockCount--;
            block = cur;
            break;
        }
    }
    if (!block)
        block = AllocFromFreeList(r, align);
    if (!block)
        block = AllocLinear(r, align);
    if (!block) {
        SortAllBuckets();
        // Adjacent bucket blocks may merge into one large enough, such as two of 8 bytes serving a
        // request for 16. Consolidate empties every bucket, so the body runs at most once.
        while (poolBlockCount != 0 && !block) {
            Consolidate();
            block = AllocFromFreeList(r, align);
        }
    }
    bool report = !block && failureReport;
    if (report)
        largestFreeChunk = 0;
    bool zeroFill = (flags & kFlagZeroFill) != 0;
    MemoryManagerLeave(this);
    // Reporting and clearing happen outside the lock.
    if (report)
        QO_WARNING("%s AllocMem() failed!", name ? name : "");
    // Clears the rounded size r, not just the bytes asked for; a reused block still holds its old
    // link words.
    if (block && zeroFill)
        MemoryManagerZeroBlock(block, r);
    return block;
}

// The size must round to the same value as at allocation: a 12-byte block may come back as 9 to
// 12, but as 13 it would be filed as 16 and take in 4 bytes of its neighbour. A null block is
// ignored, and one that Encodable refuses is reported and dropped.
void MemoryManager::FreeMem(void* block, int32_t size, bool toFreeList) {
    if (!block)
        return;
    uint32_t r = BlockSize(size);
    MemoryManagerEnter(this, 0);
    if (!Encodable(block, r)) {
        MemoryManagerLeave(this);
        QO_WARNING("%s FreeMem(): block %p lies outside the region", name ? name : "", block);
        return;
    }
    // Pushing on the front takes constant time and merges nothing; the bucket then counts as
    // unsorted. toFreeList merges the block with its neighbours straight away.
    if (r <= kMaxBucketBlock && !toFreeList) {
        int b = int(r / 4) - 1;
        LinkWord(block) = ToLink(bucketHeads[b]);
        bucketHeads[b] = block;
        bucketCounts[b]++;
        poolBlockCount++;
        bucketSorted[b] = 0;
    } else {
        InsertFreeBlock(block, r);
    }
    MemoryManagerLeave(this);
}

// Keeps the size in a header of kReallocHeader bytes before the pointer it returns, so only
// pointers from here may be passed back. A null user allocates, newSize 0 frees and returns null,
// and a refused or failed request returns null with the old block untouched.
void* MemoryManager::ReallocMem(void* user, int32_t newSize) {
    if (newSize < 0 || newSize > INT32_MAX - kReallocHeader)
        return nullptr;
    uint8_t* oldBlock = nullptr;
    int32_t oldSize = 0;
    if (user) {
        oldBlock = static_cast<uint8_t*>(user) - kReallocHeader;
        std::memcpy(&oldSize, oldBlock, sizeof oldSize);
    }
    if (newSize == 0) {
        FreeMem(oldBlock, oldSize + kReallocHeader, false);
        return nullptr;
    }
    auto* block = static_cast<uint8_t*>(AllocMem(newSize + kReallocHeader, kReallocHeader));
    if (!block)
        return nullptr;
    std::memcpy(block, &newSize, sizeof newSize);
    if (oldBlock) {
        std::memcpy(block + kReallocHeader, user, size_t(std::min(newSize, oldSize)));
        FreeMem(oldBlock, oldSize + kReallocHeader, false);
    }
    return block + kReallocHeader;
}

// Walks up from the lowest address. Every leftover must be at least 8 bytes, room for the next and
// size words, so with r = 16 a block of 20 is passed over while one of 24 leaves 8.
void* MemoryManager::AllocFromFreeList(uint32_t r, uintptr_t align) {
    FreeBlock* previous = nullptr;
    FreeBlock* candidate = nullptr;
    for (auto* b = static_cast<FreeBlock*>(freeListHead); b; previous = b, b = Next(b)) {
        uintptr_t a = reinterpret_cast<uintptr_t>(b);
        uint32_t n = b->size;
        if (Aligned(a, align)) {
            if (n == r) {
                if (previous)
                    previous->next = b->next;
                else
                    freeListHead = Next(b);
                freeListCount--;
                return b;
            }
            if (n >= r + 8) {
                // rest takes the place of b in the list, so the order and freeListCount stay
                // right. r is at least 8, so writing it does not touch b's own words.
                auto* rest = reinterpret_cast<FreeBlock*>(a + r);
                rest->next = b->next;
                rest->size = n - r;
                if (previous)
                    previous->next = ToLink(rest);
                else
                    freeListHead = rest;
                return b;
            }
            continue;
        }
        // An unaligned block can serve from inside only when it is at least
        // 8 bytes longer than the request (its front piece stays free).
        if (candidate || n < r + 8)
            continue;
        // start is the lowest aligned address that leaves 8 bytes in front, tail the highest place
        // the block can go.
        uintptr_t start = AlignUp(a + 8, align);
        uintptr_t tail = a + n - r;
        if (tail < start)
            continue;
        if (Aligned(tail, align)) {
            b->size = n - r;
            return reinterpret_cast<void*>(tail);
        }
        // Remembered, not used yet: a later block may serve without being split in three.
        if (tail - start > 8)
            candidate = b;
    }
    if (!candidate)
        return nullptr;
    uintptr_t a = reinterpret_cast<uintptr_t>(candidate);
    // With the block at 0x1004, 64 bytes long, r = 32 and align = 16, start is 0x1010: 12 bytes
    // stay in front, 0x1010 to 0x102F go out and rear gets 20 bytes at 0x1030.
    uintptr_t start = AlignUp(a + 8, align);
    auto* rear = reinterpret_cast<FreeBlock*>(start + r);
    rear->size = uint32_t(a + candidate->size - (start + r));
    rear->next = candidate->next;
    candidate->next = ToLink(rear);
    candidate->size = uint32_t(start - a);
    freeListCount++;
    return reinterpret_cast<void*>(start);
}

void* MemoryManager::AllocLinear(uint32_t r, uintptr_t align) {
    if (!cursorWord || !endWord)
        return nullptr;
    uintptr_t c = AlignUp(*cursorWord, 4);
    *cursorWord = c;
    uintptr_t p = AlignUp(c, align);
    // A gap of 1 to 7 bytes is too small to file, so the block moves up: from c = 0x100C with
    // align 16, 0x1010 would leave 4 bytes, so p becomes 0x1020 and the gap 20.
    if (p - c >= 1 && p - c <= 7)
        p = AlignUp(c + 8, align);
    uintptr_t end = *endWord;
    // The block must end below the end word, and every block and gap must
    // be reachable by a 32-bit link.
    if (p >= end || r >= end - p || c < regionStart || !Encodable(reinterpret_cast<void*>(p), r))
        return nullptr;
    // The skipped bytes go to the free list for later requests. The checks come first, so a
    // failure files nothing.
    if (p > c)
        InsertFreeBlock(reinterpret_cast<void*>(c), uint32_t(p - c));
    *cursorWord = p + r;
    return reinterpret_cast<void*>(p);
}

// ---------------------------------------------------------------------------
// Free list

void MemoryManager::InsertFreeBlock(void* block, uint32_t size) {
    FreeBlock* position = nullptr;
    InsertFreeFrom(static_cast<FreeBlock*>(block), size, &position);
}

void MemoryManager::LinkAfter(FreeBlock* previous, FreeBlock* block) {
    if (previous)
        previous->next = ToLink(block);
    else
        freeListHead = block;
}

// Compares block with one list entry: below it with a gap, it is linked in before; touching its
// start, it absorbs the entry; touching its end, the entry absorbs it. Otherwise the walk moves
// on. True means done, with *current the entry that now holds the block.
bool MemoryManager::MergeStep(FreeBlock* block, FreeBlock** previous, FreeBlock** current) {
    FreeBlock* c = *current;
    uintptr_t a = reinterpret_cast<uintptr_t>(block);
    uintptr_t e = a + block->size;
    uintptr_t ca = reinterpret_cast<uintptr_t>(c);
    if (e < ca) {
        block->next = ToLink(c);
        LinkAfter(*previous, block);
        freeListCount++;
        *current = block;
        return true;
    }
    if (e == ca) {
        block->size += c->size;
        block->next = c->next;
        LinkAfter(*previous, block);
        *current = block;
        return true;
    }
    if (a == ca + c->size) {
        c->size += block->size;
        FreeBlock* following = Next(c);
        // The block may have closed the gap to the next entry. With 16 bytes free at 0x100 and 8
        // at 0x118, freeing 8 at 0x110 leaves one entry of 32.
        if (following && ca + c->size == reinterpret_cast<uintptr_t>(following)) {
            c->size += following->size;
            c->next = following->next;
            freeListCount--;
        }
        return true;
    }
    *previous = c;
    *current = Next(c);
    return false;
}

void MemoryManager::InsertFreeFrom(FreeBlock* block, uint32_t size, FreeBlock** position) {
    block->next = kNoLink;
    block->size = size;
    // Walking on from a block below this one: that block can only absorb it,
    // so no predecessor is needed for it.
    FreeBlock* previous = nullptr;
    FreeBlock* current = *position;
    if (!current || reinterpret_cast<uintptr_t>(current) > reinterpret_cast<uintptr_t>(block))
        current = static_cast<FreeBlock*>(freeListHead);
    while (current) {
        if (MergeStep(block, &previous, &current)) {
            *position = current;
            return;
        }
    }
    LinkAfter(previous, block);
    freeListCount++;
    *position = block;
}

void* MemoryManager::FreeBlockNext(const void* block) const {
    return FromLinkWord(static_cast<const FreeBlock*>(block)->next);
}

uint32_t MemoryManager::FreeBlockSize(const void* block) const {
    return static_cast<const FreeBlock*>(block)->size;
}

void* MemoryManager::BucketNext(const void* block) const {
    return FromLinkWord(*static_cast<const uint32_t*>(block));
}

// ---------------------------------------------------------------------------
// Sorting and merging

namespace {

// Bottom-up merge sort of a chain linked through first words holding offsets
// from base; offsets of one region order as the addresses do. Needs no
// storage beyond a few words, so managers never share scratch space.
uint32_t SortChain(uint32_t list, uintptr_t base) {
    auto next = [base](uint32_t link) -> uint32_t& {
        return *reinterpret_cast<uint32_t*>(base + link);
    };
    // Needed because the end of a pass writes through tail, which an empty chain would leave at
    // kNoLink.
    if (list == MemoryManager::kNoLink)
        return list;
    // Each pass merges neighbouring runs and doubles their length. Five blocks take three passes
    // with 3, 2 and 1 merges; a pass with one merge has the whole chain in order.
    for (size_t run = 1;; run *= 2) {
        uint32_t p = list;
        uint32_t tail = MemoryManager::kNoLink;
        list = MemoryManager::kNoLink;
        int merges = 0;
        while (p != MemoryManager::kNoLink) {
            merges++;
            uint32_t q = p;
            size_t pSize = 0;
            while (pSize < run && q != MemoryManager::kNoLink) {
                pSize++;
                q = next(q);
            }
            size_t qSize = run;
            while (pSize > 0 || (qSize > 0 && q != MemoryManager::kNoLink)) {
                uint32_t e;
                if (pSize == 0 || (qSize > 0 && q != MemoryManager::kNoLink && q < p)) {
                    e = q;
                    // The link is read before e is appended, since the next append overwrites it.
                    q = next(q);
                    qSize--;
                } else {
                    e = p;
                    p = next(p);
                    pSize--;
                }
                if (tail == MemoryManager::kNoLink)
                    list = e;
                else
                    next(tail) = e;
                tail = e;
            }
            p = q;
        }
        next(tail) = MemoryManager::kNoLink;
        if (merges <= 1)
            return list;
    }
}

}  // namespace

void MemoryManager::SortBucket(int bucket) {
    if (bucket < 0 || bucket >= kBucketCount || bucketSorted[bucket])
        return;
    void* head = bucketHeads[bucket];
    if (!head) {
        bucketSorted[bucket] = 1;
        return;
    }
    uintptr_t lowest = UINTPTR_MAX, highest = 0;
    for (void* b = head; b; b = BucketNext(b)) {
        uintptr_t a = reinterpret_cast<uintptr_t>(b);
        lowest = std::min(lowest, a);
        highest = std::max(highest, a);
    }
    // The span ends at the first 1 MiB boundary above the highest block, so a
    // block lying on a boundary still falls inside the last slice.
    uintptr_t lo = lowest & ~(kSortSpan - 1);
    uintptr_t hi = (highest / kSortSpan + 1) * kSortSpan;
    uintptr_t width = (hi - lo) / kSortSlices;

    uint32_t sliceHeads[kSortSlices];
    for (uint32_t& h : sliceHeads)
        h = kNoLink;
    // Spreads the blocks over slices of equal width by address. The next link is read first, as
    // pushing b onto its slice overwrites it.
    for (void* b = head; b;) {
        void* following = BucketNext(b);
        size_t s = (reinterpret_cast<uintptr_t>(b) - lo) / width;
        LinkWord(b) = sliceHeads[s];
        sliceHeads[s] = ToLink(b);
        b = following;
    }
    uint32_t first = kNoLink;
    void* last = nullptr;
    // Slices ascend in address, so joining their sorted chains end to end gives a sorted bucket.
    for (uint32_t h : sliceHeads) {
        uint32_t sorted = SortChain(h, regionStart);
        if (sorted == kNoLink)
            continue;
        if (last)
            LinkWord(last) = sorted;
        else
            first = sorted;
        last = FromLinkWord(sorted);
        while (LinkWord(last) != kNoLink)
            last = FromLinkWord(LinkWord(last));
    }
    bucketHeads[bucket] = FromLinkWord(first);
    bucketSorted[bucket] = 1;
}

void MemoryManager::SortAllBuckets() {
    for (int i = 0; i < kBucketCount; ++i)
        SortBucket(i);
}

// The buckets are sorted, so the lowest bucket block is the lowest head. A
// heap of the non-empty buckets, keyed by head address, finds it.
void MemoryManager::SiftBucketHeap(BucketHeap* heap, int i) const {
    auto key = [this, heap](int k) {
        return reinterpret_cast<uintptr_t>(bucketHeads[heap->bucket[k]]);
    };
    for (;;) {
        int child = 2 * i + 1;
        if (child >= heap->count)
            return;
        if (child + 1 < heap->count && key(child + 1) < key(child))
            child++;
        if (key(i) <= key(child))
            return;
        std::swap(heap->bucket[i], heap->bucket[child]);
        i = child;
    }
}

void* MemoryManager::PopLowestBucketBlock(BucketHeap* heap, int* bucket) {
    if (heap->count == 0)
        return nullptr;
    int b = heap->bucket[0];
    void* block = bucketHeads[b];
    bucketHeads[b] = BucketNext(block);
    bucketCounts[b]--;
    poolBlockCount--;
    // An emptied bucket gives its root place to the last entry. Otherwise the root's key has only
    // grown, so sifting down from the top is enough in both cases.
    if (!bucketHeads[b])
        heap->bucket[0] = heap->bucket[--heap->count];
    SiftBucketHeap(heap, 0);
    *bucket = b;
    return block;
}

void MemoryManager::Consolidate(int32_t) {
    // The heap compares only heads, so an unsorted bucket would yield blocks out of order.
    SortAllBuckets();
    BucketHeap heap;
    heap.count = 0;
    for (int b = 0; b < kBucketCount; ++b)
        if (bucketHeads[b])
            heap.bucket[heap.count++] = uint16_t(b);
    for (int i = heap.count / 2 - 1; i >= 0; --i)
        SiftBucketHeap(&heap, i);
    // Blocks arrive in ascending address order: each insertion walks on from
    // where the previous one went in.
    FreeBlock* position = nullptr;
    int b = 0;
    // The index gives the size back: bucket 2 means 12 bytes.
    while (void* block = PopLowestBucketBlock(&heap, &b))
        InsertFreeFrom(static_cast<FreeBlock*>(block), uint32_t(4 * (b + 1)), &position);
    flags &= uint8_t(~kFlagVerify);
}

// Sorts one bucket per hold of the lock, so other threads can allocate in between and the final
// Consolidate has little left to sort.
void MemoryManager::Defrag() {
    for (int i = 0; i < kBucketCount; ++i) {
        // Another thread may free into the bucket between two passes; it is
        // then sorted again.
        for (;;) {
            Lock(0);
            bool sorted = bucketSorted[i] != 0;
            if (!sorted)
                SortBucket(i);
            Unlock();
            if (sorted)
                break;
        }
    }
    Lock(0);
    Consolidate();
    Unlock();
}

void MemoryManager::FlushBuckets() {
    Lock(0);
    Consolidate();
    Unlock();
}

// ---------------------------------------------------------------------------
// Contexts, tracking, dump settings

int32_t MemoryManager::PushContext(const char* contextName) {
    if (contextCount >= kMaxContexts)
        return kMaxContexts;
    // The pointer is stored, not the text, so the string must live until the context is popped.
    contextNames[contextCount] = contextName;
    return contextCount++;
}

void MemoryManager::PopContext(bool toFile, bool csv) {
    if (contextCount <= 0)
        return;
    WriteReport(toFile, 0, csv, contextCount);
    uint32_t innermost = uint32_t(contextCount - 1);
    for (CSListLinkBase* l = trackedAllocations.head; l; l = l->next) {
        // The top 4 bits of sizeContext hold the context and the low 28 the size: with innermost
        // 2, 0x20000040 keeps 0x40 and has its 2 replaced by kContextPopped.
        auto* record = static_cast<Tracked*>(l);
        if (record->label && (record->sizeContext >> 28) >= innermost)
            record->sizeContext =
                (record->sizeContext & 0x0FFFFFFFu) | (uint32_t(kContextPopped) << 28);
    }
    contextNames[--contextCount] = nullptr;
}

// Tracking is switched on for either argument; verify decides only the second flag.
void MemoryManager::SetTracking(bool verify) {
    flags |= kFlagTracking;
    if (verify)
        flags |= kFlagVerify;
    else
        flags &= uint8_t(~kFlagVerify);
    dumpOnScreen = dumpText = dumpCsv = 0;
    const char* n = name ? name : "";
    QoSNPrintf(menuNames[0], sizeof menuNames[0], "framework.memory.%s.PrintInfo->TTY", n);
    QoSNPrintf(menuNames[1], sizeof menuNames[1], "framework.memory.%s.PrintInfo->TXT", n);
    QoSNPrintf(menuNames[2], sizeof menuNames[2], "framework.memory.%s.PrintInfo->CSV", n);
    DebugMenuAddSwitch(menuNames[0], &dumpOnScreen);
    DebugMenuAddSwitch(menuNames[1], &dumpText);
    DebugMenuAddSwitch(menuNames[2], &dumpCsv);
}

// A null folder keeps the one set before.
void MemoryManager::SetDumpFolder(const char* folder) {
    if (folder)
        QoStrNCpy(dumpFolder, folder, int(sizeof dumpFolder));
}

void MemoryManager::SetDumpPrefix(const char* prefix) {
    if (prefix)
        QoStrNCpy(dumpPrefix, prefix, int(sizeof dumpPrefix));
}
