/*
 * Picks the first block anim the character's model has and uses it to enter Block or Hold.
 */
#include "game/characters/TBPending.h"

#include "game/characters/CharLeapCommon.h"
#include "game/characters/gameobject.h"

namespace {
int32_t TBPending_guardAnim(const GameObject* ch) {
    for (int16_t anim : ch->blockAnims)
        if (leap::Has(ch, anim))
            return anim;
    return -1;
}
}  // namespace

int32_t Char_StartBlock(GameObject* ch) {
    const int32_t anim = ch ? TBPending_guardAnim(ch) : -1;
    // With no usable anim or a Block id of -1, this returns before leap::Enter, so the character
    // keeps its present state.
    if (anim < 0 || CharContextId_Block == -1)
        return 0;
    leap::Enter(ch, CharContextId_Block);
    ch->ctx.ctxAnim = int16_t(anim);
    ch->ctx.ctxTimer = leap::AnimLength(ch, anim);
    ch->blockSettled = 0;
    return 1;
}

void Char_StartHold(GameObject* ch) {
    if (!ch)
        return;
    const int32_t anim = TBPending_guardAnim(ch);
    if (anim < 0 || CharContextId_Hold == -1) {
        // This also runs when the Hold id is -1, even if an anim was found.
        leap::Leave(ch);
        return;
    }
    ch->ctx.contextId = int16_t(CharContextId_Hold);
    ch->ctx.ctxTimer = 0.3f;
    ch->ctx.ctxAnim = int16_t(anim);
}
