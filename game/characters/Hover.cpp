/*
 * Moves a character into and out of hovering through its contexts. A jump press enters "HoverUp",
 * whose timer runs down in Hover_rise until Hover_Begin sets hoverPhase to 1; from then on a press
 * leads to Hover_End, which goes through the "Jump" context. hoverPhase tells Hover_Toggle which
 * of the two directions a press means, so it has to change together with the context.
 */
#include "game/characters/Hover.h"

#include "game/characters/CharAnimPlayer.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharLeap.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/gameobject.h"
#include "game/interactions/GameSfx.h"

namespace {

constexpr int32_t kHoverStartSound = 0;  // movement sound kinds
constexpr int32_t kHoverClass2EndSound = 1;
constexpr uint8_t kHoverLandingStep = 2;
constexpr uint32_t kHoverEndClearedBits =
    kJumpBitLateHook | kJumpBitDoubleJumped | kJumpBitForcedAttack | kJumpBitNoFallLand;

// Counts a running "HoverUp" down while its anim plays; the hover starts
// when it runs out.
void Hover_rise(GameObject* ch) {
    // The timer stands still while the anim is not playing, so the hover cannot start before the
    // anim has run.
    if (!leap::Playing(ch, ch->ctx.ctxAnim))
        return;
    ch->ctx.ctxTimer -= leap::FrameTime();
    if (ch->ctx.ctxTimer <= 0.0f) {
        Hover_Begin(ch);
        leap::Leave(ch);
    }
}

}  // namespace

void Hover_Toggle(GameObject* ch, uint32_t jumpPressed, int32_t noDropAnim) {
    if (!ch)
        return;
    if (ch->hoverPhase != 1) {
        // While rising, the press is not looked at: a second press neither restarts the rise nor
        // cancels it.
        if (leap::In(ch, CharContextId_HoverUp)) {
            Hover_rise(ch);
            return;
        }
        if (!jumpPressed)
            return;
        const float duration = CharAnim_GetDuration(ch->typeIndex, kAnimHoverUp, 0.0f, 0.0f, 0);
        if (CharContextId_HoverUp != -1) {
            leap::Enter(ch, CharContextId_HoverUp);
            ch->ctx.ctxAnim = int16_t(kAnimHoverUp);
            ch->ctx.ctxTimer = duration;
        }
        // Without a usable duration there is no rise to wait for, so the hover starts in this same
        // call. The negated test also catches a NaN.
        if (!(duration > 0.0f)) {
            Hover_Begin(ch);
            leap::Leave(ch);
        }
        ch->peakHeight = kGameObjectNoGround;
        return;
    }
    // A press counts only when no context is running, so it cannot break into another action.
    if (jumpPressed && ch->ctx.contextId == kCharContextNone)
        Hover_End(ch, noDropAnim);
}

void Hover_Begin(GameObject* ch) {
    if (!ch)
        return;
    ch->hoverPhase = 1;
    Char_PlayMoveSfx(ch, kHoverStartSound);
    ch->vel.y = leap::D(ch).jumpSpeed;
    // Cleared at each start so that time counted in an earlier hover does not shorten this one.
    ch->hoverElapsed = 0.0f;
}

void Hover_End(GameObject* ch, int32_t noDropAnim) {
    if (!ch)
        return;
    ch->hoverPhase = 0;
    if (CharContextId_Jump != -1) {
        // "Jump" is entered even when no drop anim follows; the fields below then describe a plain
        // jump already under way, and the last branch leaves it at once.
        leap::Enter(ch, CharContextId_Jump);
        ch->ctx.ctxKind = kJumpKindPlain;
        ch->ctx.ctxAnim = ch->jumpStartAnim;
        ch->ctx.ctxTimer = 0.0f;
        ch->ctx.ctxBits &= ~kHoverEndClearedBits;
        ch->ctx.jumpCount = kHoverLandingStep;
        ch->impactSpeed = 0.0f;
        ch->groundEntity = nullptr;
    }
    if (!noDropAnim && leap::Has(ch, kAnimHoverDown)) {
        ch->ctx.ctxBits &= ~kJumpBitRollFallAnim;
        ch->ctx.ctxAnim = int16_t(kAnimHoverDown);
        Char_PlayMoveSfx(ch, kHoverStartSound);
    } else {
        leap::Leave(ch);
    }
}

void Hover_EndClass2(GameObject* ch, int32_t noDropAnim) {
    if (!ch)
        return;
    Hover_End(ch, noDropAnim);
    // Comes after Hover_End, which does not touch the vertical speed. The test asks for the
    // model's anim alone, so the lift is given with noDropAnim set too.
    if (leap::Has(ch, kAnimHoverDown))
        ch->vel.y = leap::D(ch).jumpSpeed;
    if (leap::D(ch).group == kHoverClassTimed)
        Char_PlayMoveSfx(ch, kHoverClass2EndSound);
}
