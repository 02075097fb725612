// Giving back the pool block of a character-system record that could not be
// made: the editor class interfaces of the character system (project files,
// definitions, anim set references and their property references, trigger
// types, triggers and trigger ranges) take a block of the record's own size
// from the character-system pool before constructing the record in it; when
// the record cannot be completed the block goes back with that same size.
#pragma once

#include <cstdint>

// Returns `size` bytes at block to the character-system pool; nothing for a
// null block, a size of 0 or less, or before the pool is set.
void CharSysReleaseBlock(void* block, int32_t size);

// The release of one record type: its block, sizeof(Record) bytes, goes back
// to the pool. The record is not destroyed (it was never completed).
template <class Record>
void CharSysRelease(Record* block) {
    CharSysReleaseBlock(static_cast<void*>(block), int32_t(sizeof(Record)));
}
