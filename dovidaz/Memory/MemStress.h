// The memory stress routine: a built-in exercise of a MemoryManager that
// allocates and frees many blocks in several orders and sizes, and then puts
// the manager record back exactly as it found it. Each pass starts from the
// saved record with the free blocks of that moment set aside, so it works in
// the region past the saved cursor only: blocks that are held or free at the
// start keep their contents and link words (memory past the cursor is
// overwritten). The manager's lock is held for the whole run, so no other
// thread can take a block that the restored record would hand out again.
//
// The routine has no heap-damage phase: the manager detects no damage.
#pragma once

#include "dovidaz/Memory/MemoryManager.h"

#include <cstdint>

constexpr int kMemStressSlots = 256;
constexpr int kMemStressChurnPasses = 1024;

struct MemStressSlot {
    int32_t countdown;
    void* block;
    int32_t size;
};

struct MemStressState {
    MemStressSlot slots[kMemStressSlots];
    int32_t live;
    int32_t order[kMemStressSlots];  // a permutation of 0..255
    alignas(MemoryManager) unsigned char saved[sizeof(MemoryManager)];
    uintptr_t savedCursor;  // the region's cursor word, which may lie outside the record
};

// Passes run by the churn steps of the last MemStress.
extern int32_t g_memStressCounter;
extern MemStressState g_memStress;

void MemStress(MemoryManager* manager);

// The driver's steps.
void MemStress_InitOrder(MemoryManager* manager);
void MemStress_SetLargeSizes(MemoryManager* manager);  // 1028 + (QoRand() & 0xFFFF)
void MemStress_SetSmallSizes(MemoryManager* manager);  // QoRand() & 0x3FF
void MemStress_SaveManager(MemoryManager* manager);
// Copies the saved record back (the manager's place in the global list is
// left as it is now) and puts the region's cursor word back.
void MemStress_RestoreManager(MemoryManager* manager);
void MemStress_AllocSum(MemoryManager* manager);
// The saved manager put back with its free blocks set aside, so that what
// follows takes memory only past the saved cursor.
void MemStress_StartFromSaved(MemoryManager* manager);
// Every slot takes max(size, 8) bytes (alignment 4) filled with its slot
// number, then all are freed in slot order (order 0), reverse slot order (1)
// or permutation order (2).
void MemStress_AllocFillFree(MemoryManager* manager, int32_t order);
// From the saved manager (its free blocks set aside): 1024 passes of taking up
// to QoRand() & 15 blocks each and freeing them in the pass after, then more
// passes until no block is held.
void MemStress_Churn(MemoryManager* manager);

// The free-order passes: from the saved manager (MemStress_StartFromSaved),
// MemStress_AllocFillFree, and the manager is defragmented. withAllocSum
// begins the pass with MemStress_AllocSum.
enum : int32_t { kMemStressSlotOrder = 0, kMemStressReverseOrder = 1, kMemStressPermutation = 2 };
void MemStress_FreeOrderPass(MemoryManager* manager, int32_t order, bool withAllocSum);
// The three passes in turn, each with or without MemStress_AllocSum first.
void MemStress_FreeOrderPasses(MemoryManager* manager, bool withAllocSum);

void MemStressResetForTests();
