/*
 * Empties an entry list from the head, handing each entry's blocks back to their pool under its
 * lock before the entry itself is destroyed and freed.
 */
#include "game/ai/AIEntryList.h"

#include "davade/qocore/qocritsect.h"
#include "davade/qocore/qothread.h"
#include "dovidaz/Memory/MemoryManager.h"

#include <new>

namespace {

void AIEntryList_returnChain(AIBlockPool* pool, AIPoolBlock* chain) {
    if (!pool)
        return;
    QoCritSectEnter(pool->lock);
    QoThreadId self{};
    QoThreadGetCurrentId(&self);
    pool->ownerThread = self.id;
    while (chain) {
        // next is saved first because the push overwrites it; a chain A, B lands on the free list
        // as B, A.
        AIPoolBlock* next = chain->next;
        chain->next = pool->freeList;
        pool->freeList = chain;
        ++pool->freeCount;
        if (pool->usedCount > 0)
            --pool->usedCount;
        chain = next;
    }
    QoCritSectLeave(pool->lock);
}

}  // namespace

void AIEntryList::Clear(AIEntryList* list) {
    if (!list)
        return;
    while (AIEntry* entry = list->entries.Head()) {
        // Unlinked first, so that Head moves on and the loop ends.
        list->entries.Remove(entry);
        AIEntryList_returnChain(entry->pool, entry->blocks);
        entry->blocks = nullptr;
        entry->members.UnlinkAll();
        entry->~AIEntry();
        if (list->memory)
            list->memory->FreeMem(entry, static_cast<int32_t>(sizeof(AIEntry)));
    }
    list->entries.UnlinkAll();
}
