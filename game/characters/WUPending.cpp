/*
 * Enters the whip and spin states with a small set-up and logs each call first. The start clears
 * target, object and action, so a caller sets its object afterwards; the strike then copies the
 * stored mode into the action.
 */
#include "game/characters/WUPending.h"

#include "davade/qocore/qoseams.h"
#include "game/characters/CharLeapCommon.h"

void Whip_Start(GameObject* ch, int32_t mode, int32_t anim) {
    QoSeamCall("Whip_Start");
    if (!ch || CharContextId_Whip < 0)
        return;
    leap::Enter(ch, CharContextId_Whip);
    ch->ctx.ctxAnim = int16_t(anim);
    ch->ctx.ctxTimer = 0.0f;
    ch->ctx.ctxBits &= ~(0x200u | 0x8u | 0x100000u);
    ch->actionKind = 0;
    ch->whipMode = uint8_t(mode);
    ch->ctx.ctxTarget = nullptr;
    ch->ctx.ctxObject = nullptr;
}

void Whip_BeginStrike(GameObject* ch, GameObject*, void*) {
    QoSeamCall("Whip_BeginStrike");
    if (!ch)
        return;
    ch->ctx.ctxTimer = 0.0f;
    ch->actionKind = ch->whipMode;
}

int32_t Whip_EnterSpin(GameObject* ch) {
    QoSeamCall("Whip_EnterSpin");
    // A negative state id or a model without the spin anim gives 0 and leaves the character's
    // state as it was.
    if (!ch || CharContextId_Whip_Spin < 0 || !leap::Has(ch, "whip_spin"))
        return 0;
    leap::Enter(ch, CharContextId_Whip_Spin);
    return 1;
}

void WhipSpin_Update(GameObject*, int32_t) { QoSeamCall("WhipSpin_Update"); }

void Whip_UpdateStrike(GameObject*) { QoSeamCall("Whip_UpdateStrike"); }
