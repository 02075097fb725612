#include "game/characters/CustomiserPool.h"

#include "game/characters/gameobject.h"

#include <cstring>

namespace {
CharCustomiserBlock g_customiserBlocks[kCustomiserPoolBlocks];
uint8_t g_customiserUsed[kCustomiserPoolBlocks];

int32_t CustomiserPool_index(const CharCustomiserBlock* block) {
    for (int32_t i = 0; i < kCustomiserPoolBlocks; ++i)
        if (block == &g_customiserBlocks[i])
            return i;
    return -1;
}
}  // namespace

CharCustomiserBlock* CustomiserPool_Alloc() {
    for (int32_t i = 0; i < kCustomiserPoolBlocks; ++i) {
        if (!g_customiserUsed[i]) {
            g_customiserUsed[i] = 1;
            std::memset(&g_customiserBlocks[i], 0, sizeof(CharCustomiserBlock));
            return &g_customiserBlocks[i];
        }
    }
    return nullptr;
}

bool CustomiserPool_Free(CharCustomiserBlock* block) {
    const int32_t i = CustomiserPool_index(block);
    if (i < 0 || !g_customiserUsed[i])
        return false;
    g_customiserUsed[i] = 0;
    return true;
}

int32_t CustomiserPool_InUse() {
    int32_t n = 0;
    for (uint8_t used : g_customiserUsed)
        n += used;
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
    if (block && block->owner == character)
        block->owner = nullptr;
    if (!character)
        return;
    if (character->customiser == block)
        character->customiser = nullptr;
    character->customiserFlags &= uint8_t(~kCharCustomiserBits);
    character->heading = 0;
    character->targetHeading = 0;
    character->heading2 = 0;
}

void CustomiserPoolResetForTests() {
    std::memset(g_customiserBlocks, 0, sizeof g_customiserBlocks);
    std::memset(g_customiserUsed, 0, sizeof g_customiserUsed);
}
