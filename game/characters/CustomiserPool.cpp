/*
 * Lends out blocks from a fixed pool and ties them to characters through two links, block to owner
 * and character to block. Taking and freeing touch neither the character nor its flags, so a
 * caller detaches a block before giving it back, or the character keeps pointing at it.
 */
#include "game/characters/CustomiserPool.h"

#include "davade/qocore/qobitpool.h"
#include "game/characters/gameobject.h"

#include <cstring>

namespace {
constinit QoBitPool<CharCustomiserBlock, kCustomiserPoolBlocks> g_customiserPool;
}  // namespace

CharCustomiserBlock* CustomiserPool_Alloc() {
    CharCustomiserBlock* block = g_customiserPool.Alloc();
    // The clear also nulls the owner left by an earlier use.
    if (block)
        std::memset(block, 0, sizeof(CharCustomiserBlock));
    return block;
}

bool CustomiserPool_Free(CharCustomiserBlock* block) {
    const int32_t i = QoBitPoolSlot(g_customiserPool.records, kCustomiserPoolBlocks, block);
    // Only the start of a block in use goes back.
    if (i < 0 || g_customiserPool.At(i) != block || !g_customiserPool.IsUsed(i))
        return false;
    g_customiserPool.Free(block);
    return true;
}

int32_t CustomiserPool_InUse() {
    int32_t n = 0;
    for (int32_t i = 0; i < kCustomiserPoolBlocks; ++i)
        n += g_customiserPool.IsUsed(i) ? 1 : 0;
    return n;
}

void CustomiserBlock_Attach(CharCustomiserBlock* block, GameObject* character) {
    if (!block || !character)
        return;
    block->owner = character;
    character->customiser = block;
    character->customiserFlags |= kCharCustomiserBits;
}

void CustomiserBlock_Detach(CharCustomiserBlock* block, GameObject* character) {
    // The two links are undone separately: if the block has since been attached to another
    // character, that owner stays while this character still lets go.
    if (block && block->owner == character)
        block->owner = nullptr;
    // Only the block the character holds takes its customiser state with it.
    if (!character || !block || character->customiser != block)
        return;
    character->customiser = nullptr;
    character->customiserFlags &= uint8_t(~kCharCustomiserBits);
    character->heading = 0;
    character->targetHeading = 0;
    character->heading2 = 0;
}

void CustomiserPoolResetForTests() { g_customiserPool = {}; }
