// The node blocks of the effect lists and of the energy streams' point
// lists: a list link, four floats and one word, 16-byte aligned, from the
// framework pool.
#pragma once

#include <cstdint>

struct EffectNode {
    EffectNode* next;
    float values[4];
    int32_t word;
};

// A block from the framework pool; null without a pool or when it has no
// block.
EffectNode* EffectNode_Alloc();
// Gives the block back to the framework pool; null does nothing.
void EffectNode_Free(EffectNode* node);
