// Moving loaded cutscene data units and compacting their arena.
#include "dovidaz/charsys/CutsceneData.h"
#include "dovidaz/charsys/CutsceneInst.h"

#include <cstring>

namespace {

// A pointer into [from, from + size) follows a move by delta.
template <typename T>
void CutsceneCompact_follow(T*& p, uintptr_t from, uintptr_t size, intptr_t delta) {
    // The lower bound is tested first so the unsigned subtraction cannot wrap. With from 0x1000,
    // size 0x200 and delta -0x400, 0x1100 becomes 0xD00, while 0x1200, one past the end, stays.
    const uintptr_t at = reinterpret_cast<uintptr_t>(p);
    if (p && at >= from && at - from < size)
        p = reinterpret_cast<T*>(at + uintptr_t(delta));
}

}  // namespace

// Needs the keptSize that CutsceneData_Load records; with 0 it returns null and leaves the cursor
// alone. The record may lie inside the bytes that move, so callers must replace their stored
// pointers with the returned one.
CutsceneData* CutsceneData_Move(CutsceneData* data, uintptr_t* cursor) {
    if (!data || !cursor || data->keptSize == 0)
        return nullptr;
    const uintptr_t from = reinterpret_cast<uintptr_t>(data->bytes);
    const uintptr_t size = data->keptSize;
    // Rounds up to 16 bytes: 0x2009 becomes 0x2010.
    const uintptr_t to = (*cursor + 15) & ~uintptr_t(15);
    const intptr_t delta = intptr_t(to - from);
    // The old and new ranges can overlap when the gap is smaller than the unit, hence memmove.
    if (delta != 0)
        std::memmove(reinterpret_cast<void*>(to), data->bytes, size);
    // From here data is just an old address to compare with. d has to follow first, since the
    // pointers patched next are the moved record's own.
    CutsceneData* d = data;
    CutsceneCompact_follow(d, from, size, delta);
    CutsceneCompact_follow(d->bindings, from, size, delta);
    CutsceneCompact_follow(d->curveLinkIndex, from, size, delta);
    CutsceneCompact_follow(d->sceneItems, from, size, delta);
    CutsceneCompact_follow(d->actorModels, from, size, delta);
    CutsceneCompact_follow(d->fileName, from, size, delta);
    for (uint8_t*& b : d->partBuffers)
        CutsceneCompact_follow(b, from, size, delta);
    // Links to itself follow; the curve link table is itself in the unit.
    const bool linksInUnit = reinterpret_cast<uintptr_t>(d->curveLinks) >= from &&
                             reinterpret_cast<uintptr_t>(d->curveLinks) - from < size;
    CutsceneCompact_follow(d->curveLinks, from, size, delta);
    for (uint32_t i = 0; linksInUnit && i < d->curveCount; ++i)
        if (d->curveLinks[i] == data)
            d->curveLinks[i] = d;
    for (CutsceneData*& b : d->buffers)
        if (b == data)
            b = d;
    d->bytes = reinterpret_cast<uint8_t*>(from);  // Relocate moves it by delta
    CutsceneData_Relocate(d, delta, 1);
    *cursor = to + size;
    return d;
}

void CutsceneData_Compact(CutsceneDataArena* arena) {
    if (!arena)
        return;
    CutsceneDataEntry* e = arena->entries;
    const int32_t n = arena->entries ? arena->count : 0;
    // Blocks no entry in use holds die.
    for (int32_t i = 0; i < n; ++i) {
        CutsceneData* d = e[i].data;
        if (!d || (e[i].flags & kCutsceneEntryInUse))
            continue;
        // Several entries can name one block; it is kept as long as one of them is in use.
        bool shared = false;
        for (int32_t j = 0; j < n && !shared; ++j)
            shared = j != i && e[j].data == d && (e[j].flags & kCutsceneEntryInUse);
        if (shared)
            continue;
        CutsceneData_Free(d);
        CutsceneData_Header(d)->version = kCutsceneDataDead;
        for (int32_t j = 0; j < n; ++j)
            if (e[j].data == d)
                e[j].data = nullptr;
    }
    // Ends when list 0 is empty, so it relies on the destroy call taking the instance off that
    // list.
    while (CutsceneInst* i = CutsceneInst_FirstOfList(0))
        CutsceneInst_Destroy(i);
    // The live blocks, lowest first, down to the start.
    uintptr_t cursor = arena->start;
    uintptr_t done = 0;  // blocks below this address are in place
    for (;;) {
        // The entries are not sorted, so each round searches for the lowest block at or above
        // done. Going upwards keeps a move from writing over a live block that has not moved yet.
        CutsceneData* lowest = nullptr;
        for (int32_t i = 0; i < n; ++i) {
            CutsceneData* d = e[i].data;
            const uintptr_t at = d ? reinterpret_cast<uintptr_t>(d->bytes) : 0;
            if (d && at >= done && (!lowest || at < reinterpret_cast<uintptr_t>(lowest->bytes)))
                lowest = d;
        }
        if (!lowest)
            break;
        CutsceneData* moved = CutsceneData_Move(lowest, &cursor);
        if (!moved) {
            // Not a unit this arena can move: it stays where it is.
            moved = lowest;
            const uintptr_t end = reinterpret_cast<uintptr_t>(lowest->bytes) + lowest->size;
            cursor = end > cursor ? end : cursor;
        }
        // Entries that share the block are switched together; one left behind would be taken for
        // another block in the next round.
        for (int32_t i = 0; i < n; ++i)
            if (e[i].data == lowest)
                e[i].data = moved;
        done = reinterpret_cast<uintptr_t>(moved->bytes) + 1;
    }
    arena->cursor = cursor;
    // The hooks run after the final addresses and arena->cursor are set. drop is also called for
    // entries that held no data before the compaction.
    for (int32_t i = 0; i < n; ++i) {
        if (e[i].data && arena->recreate)
            arena->recreate(&e[i]);
        else if (!e[i].data && arena->drop)
            arena->drop(&e[i]);
    }
}
