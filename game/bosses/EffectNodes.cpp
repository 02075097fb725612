/*
 * Builds zeroed nodes in framework pool blocks and gives them back, passing the same size to the
 * free as to the allocation.
 */
#include "game/bosses/EffectNodes.h"

#include "dovidaz/Memory/FrameworkMemory.h"

#include <new>

EffectNode* EffectNode_Alloc() {
    if (!g_frameworkPool)
        return nullptr;
    void* block = g_frameworkPool->AllocMem(int32_t(sizeof(EffectNode)), 16);
    return block ? new (block) EffectNode{} : nullptr;
}

void EffectNode_Free(EffectNode* node) {
    if (node && g_frameworkPool)
        g_frameworkPool->FreeMem(node, int32_t(sizeof(EffectNode)));
}
