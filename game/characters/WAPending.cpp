/*
 * Puts a character into the whip state and begins its strike, logging both calls even for a null
 * character. The strike's action is copied from the stored mode, so a mode must be set first.
 */
#include "game/characters/WAPending.h"

#include "game/characters/CharContextIds.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/gameobject.h"

#include "davade/qocore/qoseams.h"

constinit int32_t GameWideAbilitySwitch = 0;

void Whip_Start(GameObject* ch, int32_t mode, int32_t anim) {
    QoSeamCall("Whip_Start");
    if (!ch)
        return;
    Char_EnterContext(ch, CharContextId_Whip, anim);
    ch->whipMode = uint8_t(mode);
    ch->actionKind = 0;
}

void Whip_BeginStrike(GameObject* ch, GameObject* target) {
    QoSeamCall("Whip_BeginStrike");
    if (!ch)
        return;
    ch->ctx.ctxTarget = target;
    ch->actionKind = ch->whipMode;
}

bool Whip_IsReady(const GameObject* ch) {
    // Either row flag is enough; a null character is never ready.
    return ch && ch->onGround != 0 && (leap::RowFlags(ch) & (0x1000u | 0x4u)) != 0;
}
