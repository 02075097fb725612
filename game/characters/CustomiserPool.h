// The customiser blocks of characters: the 1,232-byte record a customised
// character keeps, taken from and given back to a fixed pool.
#pragma once

#include <cstdint>

struct GameObject;

constexpr int32_t kCustomiserBlockBytes = 1232;
constexpr int32_t kCustomiserPoolBlocks = 8;

struct CharCustomiserBlock {
    GameObject* owner;  // the character it is attached to; null none
    uint8_t data[kCustomiserBlockBytes - sizeof(GameObject*)];
};
static_assert(sizeof(CharCustomiserBlock) == kCustomiserBlockBytes);

// A zeroed block of the pool; null when every block is in use.
CharCustomiserBlock* CustomiserPool_Alloc();
// Gives a block back; false (nothing changed) for null, a block not of the
// pool or one already free.
bool CustomiserPool_Free(CharCustomiserBlock* block);
int32_t CustomiserPool_InUse();

// Attaches the block to the character (its link and its two customiser
// flag bits set).
void CustomiserBlock_Attach(CharCustomiserBlock* block, GameObject* character);
// The block lets go of the character: the character's link to it and its two
// customiser flag bits are cleared and its headings reset to 0. A character
// holding another block keeps it and its state.
void CustomiserBlock_Detach(CharCustomiserBlock* block, GameObject* character);

void CustomiserPoolResetForTests();
