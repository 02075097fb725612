// The unit tests of a MemoryManager: 256 blocks taken, filled and freed in
// three orders, with the buckets flushed after each test. The blocks, their
// sizes and the free order are the stress routine's record (g_memStress,
// MemStress.h), and so is the saved image of the manager.
#pragma once

class MemoryManager;

// Each takes the 256 blocks (size max(entry size, 8), alignment 4), fills
// block i with the byte value i, frees them in index order, reverse index
// order or the order of the permutation, then flushes the buckets.
void MemoryTest_FreeForward(MemoryManager* manager);
void MemoryTest_FreeBackward(MemoryManager* manager);
void MemoryTest_FreeShuffled(MemoryManager* manager);

// Under the manager's lock: a new permutation and new entry sizes (0 to 1023
// bytes), the manager's image saved, then each of the three tests from the
// saved image (its free blocks set aside, so the tests take memory only past
// the saved cursor). Last the saved image is put back: blocks held or free
// before the run are as they were, and every block of the tests is returned.
void MemoryTest_RunAll(MemoryManager* manager);
// The same, but each test begins by taking and freeing one block of the
// summed size of the 256 entries (at least 8 bytes).
void MemoryTest_RunAllWithBigBlock(MemoryManager* manager);
