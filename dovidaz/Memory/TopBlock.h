// Top-of-arena blocks: temporary zero-filled blocks taken downward from the
// top (end word) of the framework arena. They may be released in any order,
// but memory goes back to the arena only from the newest end, like a stack
// whose entries can be marked free early.
//
// Records come from the framework pool; the list and the top word belong to
// the main thread.
#pragma once

#include "davade/qocore/qolist.h"

#include <cstdint>

struct TopBlockRecord {
    CSListLinkBase link;  // in the top-block list, newest at the tail
    void* block;          // the caller's handle points at this word
    void* start;
    uintptr_t previousTop;
    uint8_t live;  // 1 while the caller holds the block
    uint32_t size;
    uint32_t alignment;
};

// Remembers the top word and its current value. Blocks never reach below the
// value of the floor word (the arena's bottom cursor) when one is given.
void TopBlock_SetTopWord(uintptr_t* topWord, const uintptr_t* floorWord = nullptr);
// A block of `size` bytes rounded up to the alignment, lying wholly below the
// current top at a multiple of the alignment, cleared; the top moves down to
// it. Returns the handle (the address of the record's block word), or null
// when there is no top word, no record or no room above the floor.
void** TopBlock_Alloc(uint32_t size, uint32_t alignment);
// Marks the handle's block released, then gives back what the newest end
// allows. A handle that is not in the list (already released, or foreign) is
// ignored.
void TopBlock_Release(void** handle);
// From the newest record back, while records are released: the top returns to
// the value before the record and the record goes back to the pool.
void TopBlock_PopReleased();
TopBlockRecord* TopBlock_AllocRecord();
void TopBlock_FreeRecord(TopBlockRecord* record);
// Seven blocks (2 MiB, 1 MiB, three empty, 2 MiB, 1 MiB) taken, released
// newest first, taken again, then released in random order. Returns 0.
int32_t TopBlock_SelfTest();

CSListHeaderBase& TopBlock_List();
uintptr_t* TopBlock_GetTopWord();
// Forgets the list (records are not returned), the top word and the floor.
void TopBlock_ResetForTests();
