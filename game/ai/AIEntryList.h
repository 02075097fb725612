// The AI manager's entry list: each entry holds a chain of fixed-size blocks
// from a shared block pool and a list of members; the entry records
// themselves come from a memory manager.
#pragma once

#include "davade/qocore/qolist.h"

#include <cstdint>

class MemoryManager;

// A block of a pooled chain: linked through its first word.
struct AIPoolBlock {
    AIPoolBlock* next;
};

// A pool of fixed-size blocks with a free list, guarded by an engine lock.
struct AIBlockPool {
    int32_t lock = 0;          // engine lock index (0: none)
    uint32_t ownerThread = 0;  // the thread that last held the lock
    AIPoolBlock* freeList = nullptr;
    int32_t freeCount = 0;  // blocks on the free list
    int32_t usedCount = 0;  // blocks handed out
};

// A member of an entry.
struct AIEntryMember : CSListLink<AIEntryMember> {};

struct AIEntry : CSListLink<AIEntry> {
    AIBlockPool* pool = nullptr;
    AIPoolBlock* blocks = nullptr;  // the entry's chain (null: none)
    CSListHeader<AIEntryMember> members;
};

struct AIEntryList {
    CSListHeader<AIEntry> entries;
    MemoryManager* memory = nullptr;  // where the entries came from

    // For every entry: each block of its chain goes back to its pool's free
    // list under the pool's lock, its member list is emptied and the entry
    // is freed with its exact size. The list is left empty. Nothing for null.
    static void Clear(AIEntryList* list);
};
