/*
 * Hands an unfinished record's raw block back to the pool without running a destructor.
 */
#include "dovidaz/charsys/CharSysRelease.h"

#include "dovidaz/Memory/MemoryManager.h"
#include "dovidaz/charsys/CharSysMemory.h"

void CharSysReleaseBlock(void* block, int32_t size) {
    if (block && size > 0 && g_charSysMemoryManager)
        g_charSysMemoryManager->FreeMem(block, size);
}
