/*
 * Runs three block tests on one memory manager; they differ only in the free order they hand to
 * the shared stress routine.
 */
#include "dovidaz/Support/UnitTest/MemoryTest.h"

#include "dovidaz/Memory/MemStress.h"

namespace {

// A null manager is ignored. The order and sizes are drawn once, before the loop, so the three
// tests work on the same blocks.
void MemoryTestRun(MemoryManager* manager, bool withBigBlock) {
    if (!manager)
        return;
    manager->Lock(0);
    MemStress_InitOrder(manager);
    MemStress_SetSmallSizes(manager);
    MemStress_SaveManager(manager);
    for (void (*test)(MemoryManager*) :
         {MemoryTest_FreeForward, MemoryTest_FreeBackward, MemoryTest_FreeShuffled}) {
        // Going back to the saved image keeps what one test leaves behind from influencing the
        // next.
        MemStress_StartFromSaved(manager);
        if (withBigBlock)
            MemStress_AllocSum(manager);
        test(manager);
    }
    // The image goes back before the lock is released, so others who take the lock do not meet the
    // tests' state.
    MemStress_RestoreManager(manager);
    manager->Unlock();
}

}  // namespace

void MemoryTest_FreeForward(MemoryManager* manager) {
    MemStress_AllocFillFree(manager, kMemStressSlotOrder);
    manager->FlushBuckets();
}

void MemoryTest_FreeBackward(MemoryManager* manager) {
    MemStress_AllocFillFree(manager, kMemStressReverseOrder);
    manager->FlushBuckets();
}

void MemoryTest_FreeShuffled(MemoryManager* manager) {
    MemStress_AllocFillFree(manager, kMemStressPermutation);
    manager->FlushBuckets();
}

void MemoryTest_RunAll(MemoryManager* manager) { MemoryTestRun(manager, false); }

void MemoryTest_RunAllWithBigBlock(MemoryManager* manager) { MemoryTestRun(manager, true); }
