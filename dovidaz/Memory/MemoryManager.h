// The framework's pooled allocator.
//
// A MemoryManager owns no memory: it is handed a linear region (a cursor word
// and an end word, usually those of an arena that others bump as well) and
// serves blocks from it. Blocks carry no header, so every block goes back with
// the exact size it was asked for. Three sources serve a request, in order:
//   - 256 exact-size buckets of 4, 8, ... 1024 bytes, linked through the first
//     word of each free block (the smallest block is 8 bytes, so the 4-byte
//     bucket stays empty);
//   - an address-ordered free list of blocks {next, size} whose neighbours
//     merge as they are inserted;
//   - the linear region, bumped from its cursor.
// Blocks freed into buckets are merged into the free list only when memory
// runs out or Defrag is called.
//
// Links inside managed memory are 32-bit words holding the byte offset of the
// linked block from the region start (kNoLink ends a list), so block sizes are
// the same as on a 32-bit build: a free-list block needs 8 bytes, a bucket
// block 4. A region therefore spans at most 4 GiB.
//
// Every manager has a recursive lock from the engine lock table; the owner
// thread, the first non-zero tag and the depth are recorded.
#pragma once

#include "davade/qocore/qolist.h"
#include "davade/qocore/qothread.h"

#include <cstdint>

class MemoryManager {
public:
    static constexpr int kBucketCount = 256;
    static constexpr uint32_t kMaxBucketBlock = 1024;  // 4 * kBucketCount
    static constexpr int kMaxContexts = 16;
    static constexpr int32_t kContextPopped = 15;  // tracked record whose context is gone
    static constexpr uint32_t kNoLink = 0xFFFFFFFFu;
    static constexpr uintptr_t kSortSpan = 0x100000;  // bucket sorts slice 1 MiB-rounded spans
    static constexpr int kSortSlices = 64;
    // ReallocMem keeps the user size in a header this long, so that user
    // pointers stay 16-byte aligned.
    static constexpr int32_t kReallocHeader = 16;

    enum : uint8_t {
        kFlagTracking = 1u << 0,
        kFlagVerify = 1u << 1,
        kFlagChecking = 1u << 2,
        kFlagZeroFill = 1u << 3,
    };

    // A tracked-allocation record: size in the low 28 bits of sizeContext,
    // context index in the high 4 bits; label null for an unlabelled record.
    struct Tracked : CSListLinkBase {
        uint32_t sizeContext;
        const char* label;
    };

    // A manager without a region, lock or place in the global list. The name
    // is kept, not copied. Constant-initialisable, so static managers exist
    // before any code runs.
    constexpr explicit MemoryManager(const char* managerName = nullptr) : name(managerName) {
        for (int i = 0; i < kBucketCount; ++i) {
            bucketHeads[i] = nullptr;
            bucketCounts[i] = 0;
            bucketSorted[i] = 1;
        }
        for (auto& c : contextNames)
            c = nullptr;
        for (auto& menu : menuNames)
            for (char& ch : menu)
                ch = 0;
        for (char& ch : dumpFolder)
            ch = 0;
        for (char& ch : dumpPrefix)
            ch = 0;
        dumpFolder[0] = '.';
    }
    // Leaves the global list and gives the lock back.
    ~MemoryManager();
    MemoryManager(const MemoryManager&) = delete;
    MemoryManager& operator=(const MemoryManager&) = delete;

    // Serves the region bounded by the words the two pointers name; the
    // current cursor becomes the region start.
    void SetRegion(uintptr_t* cursor, uintptr_t* end);
    // Takes `size` bytes from an arena (cursor first rounded up to 4) into the
    // manager's own words. With an end word given, an arena too small gives
    // an empty region and false.
    bool CarveRegion(uintptr_t* arenaCursor, const uintptr_t* arenaEnd, uint32_t size);
    // Own cursor back to the region start; forgets every block.
    void Reset();
    // Empties buckets, free list, tracked list and contexts; creates the lock
    // if there is none; joins the global list.
    void Init();

    // A block of `size` bytes rounded up to a multiple of 4 (at least 8), at a
    // multiple of `alignment` (a power of two), zero-filled while the zero-fill
    // flag is set; null when no source can serve it. The tag is not used.
    void* AllocMem(int32_t size, int32_t alignment, const char* tag = nullptr);
    // Gives a block back with the size it was asked for (sizes of 8 or less
    // count as 8, as they do when allocating).
    // Blocks up to 1024 bytes go to their bucket unless toFreeList is set.
    void FreeMem(void* block, int32_t size, bool toFreeList = false);
    // Blocks that remember their size: null and a size give a new block, a
    // size of 0 frees; the contents are kept up to the smaller size. Null
    // when the new block cannot be had (the old one is kept then).
    void* ReallocMem(void* user, int32_t newSize);

    void Lock(int32_t tag = 0);
    void Unlock();
    // Locks and reads the region's cursor and end; the caller bumps the
    // cursor itself and hands the new value to UnlockSetTop.
    void LockGetTop(uintptr_t* cursor, uintptr_t* end, void* unused = nullptr, int32_t tag = 0);
    void UnlockSetTop(uintptr_t newCursor, uintptr_t unused = 0);

    // Sorts every bucket, releasing the lock between buckets, then merges
    // every bucket block into the free list.
    void Defrag();
    // The caller holds the lock for these three.
    void Consolidate(int32_t unused = 0);
    void SortBucket(int bucket);
    void SortAllBuckets();
    // Under the lock: every bucket block into the free list.
    void FlushBuckets();

    // Opens a named context; returns its index, kMaxContexts when full.
    int32_t PushContext(const char* contextName);
    // Closes the innermost context: writes its report (WriteReport, sorted by
    // number of allocations), then marks its labelled tracked records popped.
    void PopContext(bool toFile, bool csv);
    void SetTracking(bool verify);
    void SetDumpFolder(const char* folder);
    void SetDumpPrefix(const char* prefix);

    // Reports (MemoryReport.cpp). Sort mode 0 orders the rows by number of
    // allocations, 1 by total bytes; context number 0 reports every context,
    // k the k-th (index k - 1) and those opened after it.
    static constexpr int kReportMaxRows = 512;
    static constexpr int kDumpLineMax = 512;  // terminator included
    // Nothing while tracking is off. With toFile, the report goes to the next
    // free numbered report file (the debug output when none can be opened).
    void WriteReport(bool toFile, int32_t sortMode, bool csv, int32_t contextNumber);
    // To an engine file handle, or with file 0 to the debug output.
    void Report(int32_t file, int32_t sortMode, bool csv, int32_t contextNumber);
    void ReportFreePools(int32_t file, bool csv);
    void ReportFreeList(int32_t file, bool csv);
    void ReportLinearHeader(int32_t file, bool csv);
    // One line of at most kDumpLineMax - 1 characters (longer text is cut).
    void DumpPrintf(int32_t file, const char* format, ...) __attribute__((format(printf, 3, 4)));
    // The on-screen summary, under the lock; DrawTypes shows the tracked
    // records when tracking is on.
    void DrawInfo();
    void DrawTypes();
    // One shadowed line of debug text at (x, y) of a 640 x 512 grid.
    void DrawText(float x, float y, const char* text, float scale, uint32_t colour);
    // Under the lock: sets bit k for every free 32-byte unit [start + 32k,
    // start + 32k + 32) of the region. The caller clears the bitmap, which
    // holds (region size / 256) bytes; bits past it are never written.
    void MarkFreeBitmap(uint8_t* bitmap);
    // Calls visit for every manager in the global list, holding the list
    // (managers can neither join nor leave meanwhile).
    static void VisitManagers(void (*visit)(MemoryManager* manager, void* context), void* context);

    // Walking managed blocks (tests and reports).
    void* BucketNext(const void* block) const;
    void* FreeBlockNext(const void* block) const;
    uint32_t FreeBlockSize(const void* block) const;
    bool InManagerList() const;

    // The list of all managers that have been initialised and not destroyed.
    static CSListHeaderBase& ManagerList();
    static MemoryManager* FromLink(CSListLinkBase* link);

    // Data.
    CSListLinkBase link;
    int32_t failureReport = 1;
    uint8_t initialised = 0;
    CSListHeaderBase trackedAllocations;
    void* freeListHead = nullptr;
    int32_t freeListCount = 0;
    void* bucketHeads[kBucketCount];
    uint32_t bucketCounts[kBucketCount];
    uint8_t bucketSorted[kBucketCount];
    int32_t poolBlockCount = 0;
    uintptr_t ownCursor = 0;
    uintptr_t ownEnd = 0;
    uintptr_t regionStart = 0;
    uintptr_t* cursorWord = nullptr;
    uintptr_t* endWord = nullptr;
    uintptr_t cursorAtLock = 0;
    int32_t bufferUsed = 0;
    int32_t bufferRemaining = 0;
    int32_t totalUsed = 0;
    int32_t totalRemaining = 0;
    int32_t largestFreeChunk = 0;
    int32_t debugInfoOverhead = 0;
    uint8_t flags = kFlagZeroFill;
    const char* contextNames[kMaxContexts];
    int32_t contextCount = 0;
    int32_t corruptionDetected = 0;
    int32_t lockIndex = 0;
    int32_t lockTag = 0;
    int32_t lockDepth = 0;
    QoThreadId lockOwner = {0, 0};
    const char* name;
    uint8_t dumpOnScreen = 0;
    uint8_t dumpText = 0;
    uint8_t dumpCsv = 0;
    char menuNames[3][128];
    char dumpFolder[256];
    char dumpPrefix[128];

private:
    struct FreeBlock {
        uint32_t next;
        uint32_t size;
    };

    void* AllocFromFreeList(uint32_t r, uintptr_t alignment);
    void* AllocLinear(uint32_t r, uintptr_t alignment);
    struct BucketHeap {
        uint16_t bucket[kBucketCount];
        int count;
    };

    void InsertFreeBlock(void* block, uint32_t size);
    // One step of the merging walk over the free list with the block (whose
    // words hold {next, size}); true once the block is in.
    bool MergeStep(FreeBlock* block, FreeBlock** previous, FreeBlock** current);
    void LinkAfter(FreeBlock* previous, FreeBlock* block);
    // Unlinks the lowest-addressed block of all buckets; null when none is left.
    void* PopLowestBucketBlock(BucketHeap* heap, int* bucket);
    void SiftBucketHeap(BucketHeap* heap, int i) const;
    // Inserts with merging, walking on from *position (null: from the head);
    // *position becomes the free block that now holds the memory.
    void InsertFreeFrom(FreeBlock* block, uint32_t size, FreeBlock** position);
    bool Encodable(const void* block, uint32_t size) const;

    uint32_t ToLink(const void* block) const {
        return block ? uint32_t(reinterpret_cast<uintptr_t>(block) - regionStart) : kNoLink;
    }
    void* FromLinkWord(uint32_t word) const {
        return word == kNoLink ? nullptr : reinterpret_cast<void*>(regionStart + word);
    }
    FreeBlock* Next(const FreeBlock* b) const {
        return static_cast<FreeBlock*>(FromLinkWord(b->next));
    }
};
