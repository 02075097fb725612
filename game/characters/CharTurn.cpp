#include "game/characters/CharTurn.h"

#include "davade/qomath/qoangle.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/hud/FlightAreaSeams.h"
#include "game/interactions/CharStateQueries.h"
#include "game/maths/controlyaw.h"
#include "game/maths/gamegeom.h"
#include "game/maths/gamemaths.h"

#include <cstdlib>

constinit int32_t Turn_ReversalSwitch = 0;

namespace {

// A flyer's pitch over the second half of a turn: a quarter turn up plus up
// to this much of a swing.
constexpr float kTurnPitchSwing = 20024.0f;
// Side-view reversals: the stick within this of the axis while facing away,
// or farther than kTurnSideAway from it while facing along it.
constexpr int32_t kTurnSideToward = 0x2000;
constexpr int32_t kTurnSideAway = 0x6000;

// Whether the first part of a timed state runs: its countdown above three
// quarters of its length.
bool Turn_inFirstQuarter(const GameObject* ch) {
    return ch->ctx.ctxTimer > 0.75f * ch->ctx.ctxDuration;
}

// The player area keeps a finished turn waiting while the character is
// still inside either of its polygons.
bool Turn_insidePlayerArea(const GameObject* ch) {
    for (const PointPath* poly : PlayerArea_Polygons)
        if (poly && PolygonContainsXZ(&ch->pos, poly, nullptr, nullptr, 1))
            return true;
    return false;
}

void Turn_lightRumble(GameObject* ch) {
    if (leap::IsPlayer(ch))
        Rumble_CharacterLight(ch);
}

// Step 1: a running turn.
void Turn_run(GameObject* ch) {
    GameObjectContext& c = ch->ctx;
    const float T = c.ctxDuration;
    if (ch->areaFlags & kCharAreaPartialTurn) {
        ch->areaFlags &= ~kCharAreaPartialTurn;
        c.ctxTimer = T - T / 4.0f * (float(ch->tiltAngle) / 16384.0f);
    }
    c.ctxTimer -= leap::FrameTime();
    const float t = c.ctxTimer;
    if (t > 0.0f) {
        if (!(leap::D(ch).hoverHeight > 0.0f) || !(T > 0.0f))
            return;
        const float quarter = T / 4.0f;
        if (t > 0.75f * T) {
            ch->tiltAngle = uint16_t(QoFtoI((1.0f - (t - 0.75f * T) / quarter) * 16384.0f));
        } else if (t < T / 2.0f) {
            const int32_t a = QoFtoI(-(1.0f - (t - T / 2.0f) / quarter) * 16384.0f);
            ch->tiltAngle = uint16_t(QoFtoI(16384.0f + kTurnPitchSwing * QoSinAng(a)));
        }
        return;
    }
    if (Turn_insidePlayerArea(ch)) {
        c.ctxTimer = leap::FrameTime();
        return;
    }
    leap::Leave(ch);
    PlayerArea_Exit(ch);
}

// Step 3: in a side-view section a player facing the other way from the
// other player turns about. Returns true when the step decided the frame.
bool Turn_formation(GameObject* ch) {
    if (!leap::IsPlayer(ch) || ch->turnDelay > 0.0f || !ch->inSideView)
        return false;
    GameObject* o = Players_GetPartner(ch);
    if (!o || !o->inSideView)
        return false;
    const bool loopPastStart = leap::In(ch, CharContextId_Loop) && !Turn_inFirstQuarter(ch);
    if (loopPastStart || Char_SideViewFacing(ch) == Char_SideViewFacing(o))
        return false;
    // Wait while the other's own turn is in its first quarter; nothing
    // starts while it rolls, picks up a detonator, loops or barrel-rolls.
    if (!(leap::In(o, CharContextId_Turn) && Turn_inFirstQuarter(o)) && !Char_BusyWithManoeuvre(o))
        Char_StartTurn(ch);
    return true;
}

}  // namespace

bool Char_BusyWithManoeuvre(const GameObject* o) {
    return Char_InCombatRollOrDetonatorPickup(o) || leap::In(o, CharContextId_Loop) ||
           leap::In(o, CharContextId_BarrelRoll);
}

void Char_StartTurn(GameObject* ch) {
    if (!ch || CharContextId_Turn < 0)
        return;
    leap::Enter(ch, CharContextId_Turn);
    ch->ctx.ctxAnim = ch->idleAnim;
    ch->ctx.ctxDuration = ch->ctx.ctxTimer = kTurnLength;
    ch->actionPhaseMark = 1;
    Sfx_Play(kTurnSound, &ch->centre, 0);
    Turn_lightRumble(ch);
}

void Turn_ReverseTest(uint16_t e, GameObject* ch, int32_t* reversed, int32_t inLoopStart) {
    if (!ch || !reversed)
        return;
    const int32_t slot = Players_SlotOf(ch);
    if ((slot == 0 || slot == 1) && ch->input &&
        (ch->input->stickX > kTurnReverseSideLimit || ch->input->stickX < -kTurnReverseSideLimit))
        return;
    if (std::abs(AngleDiff16(ch->heading2, e)) < kTurnReversal)
        return;
    *reversed = 1;
    if (leap::In(ch, CharContextId_Loop) && !inLoopStart) {
        *reversed = 0;
        ch->areaFlags |= kCharAreaPartialTurn;
    }
}

void Turn_Update(GameObject* ch, int32_t startAllowed, PadInput* pad) {
    if (!ch)
        return;
    if (leap::In(ch, CharContextId_Turn)) {
        Turn_run(ch);
        return;
    }
    const bool none = ch->ctx.contextId == kCharContextNone;
    const bool inLoop = leap::In(ch, CharContextId_Loop);
    const bool floating = leap::In(ch, CharContextId_Float) && ch->actionKind == 0;
    if (!none && !inLoop && !floating)
        return;
    if (Turn_formation(ch))
        return;

    if ((ch->areaFlags & kCharAreaNoManoeuvres) || (startAllowed != 0 && none))
        return;
    if (!leap::IsPlayer(ch) && !(ch->scheduleFlags & kCharScheduleMayTurn))
        return;
    if (!pad || !(pad->stickMag > 0.0f))
        return;
    const uint16_t e = uint16_t(ControlAngleToWorldYaw(ch, pad));
    int32_t reversed = 0;
    if (ch->inSideView && ch->turnDelay <= 0.0f) {
        const bool facesAway = std::abs(AngleDiff16(ch->sideViewYaw, ch->targetHeading)) > 0x4000;
        const int32_t stickOff = std::abs(AngleDiff16(ch->sideViewYaw, e));
        if ((facesAway && stickOff < kTurnSideToward) || (!facesAway && stickOff > kTurnSideAway))
            reversed = 1;
    }
    Turn_ReverseTest(e, ch, &reversed, inLoop && Turn_inFirstQuarter(ch) ? 1 : 0);
    if (!reversed || (!inLoop && !Turn_ReversalSwitch))
        return;

    if (floating) {
        ch->actionPhase = 1.0f;
        ch->actionKind = 2;
        Sfx_Play(kTurnSound, &ch->centre, 0);
        Turn_lightRumble(ch);
        return;
    }
    Char_StartTurn(ch);
}

int32_t Char_SideViewFacing(const GameObject* ch) {
    if (!ch)
        return 0;
    return std::abs(AngleDiff16(ch->sideViewYaw, ch->heading2)) <= 0x4000 ? 1 : 0;
}

void CharTurnResetForTests() { Turn_ReversalSwitch = 0; }
