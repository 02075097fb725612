/*
 * Runs a manager through bulk and churning allocations, rewinding it to a saved byte copy before
 * each pass and at the end. MemStress takes the lock before saving, so every restored copy agrees
 * with the lock still being held. The slots' sizes and the free order live outside the manager and
 * survive the rewinds; the block pointers do not and are dropped with each one.
 */
#include "dovidaz/Memory/MemStress.h"

#include "davade/qomath/qorand.h"

#include <cstddef>
#include <cstring>

constinit int32_t g_memStressCounter = 0;
constinit MemStressState g_memStress = {};

namespace {

// Small sizes can be 0, so taking and freeing both go through this and pass the manager the same
// number.
int32_t BlockSize(const MemStressSlot& slot) { return slot.size < 8 ? 8 : slot.size; }

// Sizes stay for the next pass. Pointers must go: after a rewind their memory counts as never
// handed out, and freeing one would file it as free while the cursor can give it out again.
void ForgetBlocks() {
    for (MemStressSlot& slot : g_memStress.slots) {
        slot.block = nullptr;
        slot.countdown = 0;
    }
    g_memStress.live = 0;
}

}  // namespace

// The saved manager with its free blocks set aside: the passes then take
// memory only past the saved cursor, so the link words inside blocks that
// were free when the manager was saved stay intact for the final restore.
void MemStress_StartFromSaved(MemoryManager* manager) {
    MemStress_RestoreManager(manager);
    for (int i = 0; i < MemoryManager::kBucketCount; ++i) {
        manager->bucketHeads[i] = nullptr;
        manager->bucketCounts[i] = 0;
        manager->bucketSorted[i] = 1;
    }
    // Must match the emptied buckets: AllocMem's last resort loops until this count is 0, and with
    // no blocks to merge it would never fall.
    manager->poolBlockCount = 0;
    manager->freeListHead = nullptr;
    manager->freeListCount = 0;
}

void MemStress_InitOrder(MemoryManager*) {
    for (int i = 0; i < kMemStressSlots; ++i) {
        g_memStress.slots[i] = MemStressSlot{0, nullptr, 0};
        g_memStress.order[i] = -1;
    }
    g_memStress.live = 0;
    for (int i = 0; i < kMemStressSlots; ++i) {
        uint32_t k = QoRand() & 255;
        // Taken places are passed over, wrapping from 255 to 0; a free one is left for each i, so
        // the search ends.
        while (g_memStress.order[k] != -1)
            k = (k + 1) & 255;
        g_memStress.order[k] = i;
    }
}

void MemStress_SetLargeSizes(MemoryManager*) {
    for (MemStressSlot& slot : g_memStress.slots)
        slot.size = int32_t(1028 + (QoRand() & 0xFFFF));
}

void MemStress_SetSmallSizes(MemoryManager*) {
    for (MemStressSlot& slot : g_memStress.slots)
        slot.size = int32_t(QoRand() & 0x3FF);
}

void MemStress_SaveManager(MemoryManager* manager) {
    std::memcpy(g_memStress.saved, static_cast<const void*>(manager), sizeof(MemoryManager));
    g_memStress.savedCursor = manager->cursorWord ? *manager->cursorWord : 0;
}

void MemStress_RestoreManager(MemoryManager* manager) {
    // The link belongs to the global list, which other managers change.
    static_assert(offsetof(MemoryManager, link) == 0);
    // Old neighbours copied back could point at managers that have since left the list.
    constexpr size_t kFrom = sizeof(CSListLinkBase);
    std::memcpy(reinterpret_cast<unsigned char*>(static_cast<void*>(manager)) + kFrom,
                g_memStress.saved + kFrom, sizeof(MemoryManager) - kFrom);
    // cursorWord is itself part of the record, so it is read after the copy.
    if (manager->cursorWord)
        *manager->cursorWord = g_memStress.savedCursor;
    ForgetBlocks();
}

void MemStress_AllocSum(MemoryManager* manager) {
    int64_t sum = 0;
    for (const MemStressSlot& slot : g_memStress.slots)
        sum += slot.size;
    // Large sizes reach 66563, so 256 slots ask for at most 17040128 bytes in one block; a null
    // result is ignored by FreeMem.
    int32_t size = sum < 8 ? 8 : (sum > INT32_MAX ? INT32_MAX : int32_t(sum));
    void* block = manager->AllocMem(size, 4, nullptr);
    manager->FreeMem(block, size, false);
}

void MemStress_AllocFillFree(MemoryManager* manager, int32_t order) {
    for (int i = 0; i < kMemStressSlots; ++i) {
        MemStressSlot& slot = g_memStress.slots[i];
        slot.block = manager->AllocMem(BlockSize(slot), 4, nullptr);
        if (slot.block)
            std::memset(slot.block, i, size_t(BlockSize(slot)));
    }
    for (int k = 0; k < kMemStressSlots; ++k) {
        int i = order == kMemStressSlotOrder      ? k
                : order == kMemStressReverseOrder ? kMemStressSlots - 1 - k
                                                  : g_memStress.order[k];
        MemStressSlot& slot = g_memStress.slots[i];
        manager->FreeMem(slot.block, BlockSize(slot), false);
        slot.block = nullptr;
    }
}

void MemStress_FreeOrderPass(MemoryManager* manager, int32_t order, bool withAllocSum) {
    MemStress_StartFromSaved(manager);
    if (withAllocSum)
        MemStress_AllocSum(manager);
    MemStress_AllocFillFree(manager, order);
    manager->Defrag();
}

void MemStress_FreeOrderPasses(MemoryManager* manager, bool withAllocSum) {
    for (int32_t order : {kMemStressSlotOrder, kMemStressReverseOrder, kMemStressPermutation})
        MemStress_FreeOrderPass(manager, order, withAllocSum);
}

void MemStress_Churn(MemoryManager* manager) {
    MemStress_StartFromSaved(manager);
    for (int32_t pass = 0; pass < kMemStressChurnPasses || g_memStress.live > 0; ++pass) {
        // After pass 1023 nothing more is taken. The blocks taken in that pass are freed in pass
        // 1024, which ends the loop.
        uint32_t allowance = pass < kMemStressChurnPasses ? (QoRand() & 15) : 0;
        for (MemStressSlot& slot : g_memStress.slots) {
            if (!slot.block) {
                if (allowance == 0)
                    continue;
                // Spent even when the allocation fails, so a full manager cannot hold up the pass.
                allowance--;
                slot.block = manager->AllocMem(BlockSize(slot), 4, nullptr);
                if (slot.block) {
                    slot.countdown = 0;
                    g_memStress.live++;
                }
            } else if (slot.countdown > 0) {
                slot.countdown--;
            } else {
                manager->FreeMem(slot.block, BlockSize(slot), false);
                slot.block = nullptr;
                g_memStress.live--;
            }
        }
        g_memStressCounter++;
    }
}

void MemStress(MemoryManager* manager) {
    manager->Lock(0);
    g_memStressCounter = 0;
    manager->SetTracking(true);
    MemStress_InitOrder(manager);
    MemStress_SaveManager(manager);
    MemStress_SetLargeSizes(manager);
    MemStress_FreeOrderPasses(manager, false);
    MemStress_FreeOrderPasses(manager, true);
    MemStress_Churn(manager);
    MemStress_SetSmallSizes(manager);
    MemStress_FreeOrderPasses(manager, false);
    MemStress_FreeOrderPasses(manager, true);
    MemStress_Churn(manager);
    MemStress_RestoreManager(manager);
    manager->Unlock();
}

void MemStressResetForTests() {
    g_memStressCounter = 0;
    g_memStress = MemStressState{};
}
