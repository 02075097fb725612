/*
 * Runs the whip spin and works out the velocity for both whip contexts. Whip_EnterSpin picks the
 * anim and stores the stick amount that the speed later eases away from. WhipSpin_Update then
 * keeps the timers, ends the spin and rolls for lashes, while WhipSpin_Control writes wantedVel.
 * The two meet in the context block: a lash stores a recoil velocity and its timer there, and the
 * control function adds that velocity until the timer runs out.
 */
#include "game/characters/WhipSpin.h"

#include "davade/qomath/qoangle.h"
#include "game/characters/CharAttackTarget.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharHelpers.h"
#include "game/characters/CharHits.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharMeleeImpact.h"
#include "game/characters/WhipStrike.h"
#include "game/characters/padinput.h"
#include "game/creatures/AttackFlags.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/BlowUp.h"
#include "game/gizmos/gizmomanager.h"
#include "game/levels/leveldata.h"
#include "game/maths/controlyaw.h"
#include "game/maths/gamemaths.h"

namespace {

using leap::Has;
using leap::IsPlayer;
using leap::PlayerPad;

constexpr float kSpinLashReach = 1.0f;
constexpr float kSpinLashHeight = 0.4f;
constexpr uint16_t kSpinPunchBlocking = 0x100;  // blockKinds: blocks punches
constexpr uint64_t kSpinBlockAbility = 0x8000;  // the ability a lashed blocker is given
constexpr uint32_t kSpinLastHitKindFlag =
    0x1;  // modeFlags: may be knocked out on its last hit point
constexpr uint32_t kSpinReactionKindFlag = 0x4;  // modeFlags: a lash only makes it react
constexpr float kSpinLashRumble = 0.25f;
constexpr float kSpinLashJudder = 0.05f;
constexpr int32_t kSpinSpinRumbleTicks = 1;

float SpinRunSpeed(const GameObject* c) { return leap::D(c).runSpeed; }

// The whipper recoils along the angle a.
void SpinRecoil(GameObject* ch, uint16_t a) {
    // The callers pass the yaw from the struck thing to the whipper, so this velocity leads away
    // from it. A new lash replaces a recoil still running and does not add to it.
    const float run = SpinRunSpeed(ch);
    ch->ctx.ctxPoints[0].x = QoSinAng(a) * run;
    ch->ctx.ctxPoints[0].z = QoCosAng(a) * run;
    ch->actionPhase = kWhipSpinRecoilTime;
}

// A lashed AI that blocks punches raises its guard and is pushed away.
void SpinBlockLash(GameObject* ch, GameObject* v, uint16_t a) {
    v->capabilityMask |= kSpinBlockAbility;
    if (!(v->modeFlags & kModeFlagHeadingLocked))
        v->targetHeading = a;
    v->threatWhip = ch;
    if (!Char_StartBlock(v))
        return;
    // A timer already at 1.5 or more is kept. A shorter one becomes 1.5 plus a random part of a
    // second: a draw of 0.4 gives 1.9.
    if (v->ctx.ctxTimer < kWhipSpinLeastBlock)
        v->ctx.ctxTimer = kWhipSpinLeastBlock + float(Rand16()) / 65535.0f;
    const float run = SpinRunSpeed(v);
    v->vel.x = -QoSinAng(a) * run;
    v->vel.z = -QoCosAng(a) * run;
}

// The knock-out case is tested first, so an AI on its last hit point is not spared by the reaction
// flag. Otherwise a flagged AI just reacts, and for other victims, players included, a coin toss
// decides between a reaction and a full hit.
void SpinHitLash(GameObject* ch, GameObject* v) {
    uint32_t flags = Attack_DefaultHitFlags(ch) | kHitWhip;
    const bool ai = !IsPlayer(v);
    if (ai && ((v->health <= 1 && (v->modeFlags & kSpinLastHitKindFlag)) ||
               leap::In(v, CharContextId_Deactivated)))
        flags |= kHitNoRandomStun;
    else if ((ai && (v->modeFlags & kSpinReactionKindFlag)) || float(Rand16()) / 65535.0f < 0.5f)
        flags |= kHitReactionOnly;
    Char_TakeHit(ch, v, 1.0f, flags, 0, 1);
}

// A lash at a character within reach; its centre in *point when one was hit.
bool SpinLashCharacter(GameObject* ch, QoVec* point) {
    GameObject* v =
        Char_FindAttackTarget(ch, kSpinLashReach, kSpinLashHeight, kAttackSearchStrike, 0, 0);
    if (!v)
        return false;
    // One angle serves both sides: the whipper recoils along it and a blocker is pushed against
    // it. With the whipper on the +x side of the victim, the whipper goes toward +x and the
    // blocker toward -x.
    const uint16_t a = YawOfDirection(ch->pos.x - v->pos.x, ch->pos.z - v->pos.z);
    if (!IsPlayer(v) && (v->blockKinds & kSpinPunchBlocking) &&
        !leap::In(v, CharContextId_Deactivated))
        SpinBlockLash(ch, v, a);
    else
        SpinHitLash(ch, v);
    v->actionFlags |= kCharActionWhipped;
    SpinRecoil(ch, a);
    *point = v->centre;
    return true;
}

// A lash at a destructible within reach; its position in *point.
bool SpinLashDestructible(GameObject* ch, QoVec* point) {
    WorldInfo* world = WorldInfo_Current;
    auto* manager = BlowUps_CurrentManager();
    if (!manager)
        return false;
    BlowUp* b =
        BlowUps_FindActionTarget(ch, kSpinLashReach, 0.0f, 0.0f, 5, 0x800, 0, 0x110100, nullptr);
    if (!b)
        return false;
    b->state |= kBlowUpStatePunched;
    b->Hit(world);
    SpinRecoil(ch, YawOfDirection(ch->pos.x - b->position.x, ch->pos.z - b->position.z));
    *point = b->position;
    return true;
}

}  // namespace

int32_t Whip_EnterSpin(GameObject* ch) {
    if (!ch || !Has(ch, WhipAnim(kWhipAnimSpin)))
        return 0;
    leap::Enter(ch, CharContextId_Whip_Spin);
    ch->ctx.ctxAnim = int16_t(WhipAnim(kWhipAnimSpin));
    ch->actionStartSpeed = ch->input ? ch->input->stickMag : 0.0f;
    if (ch->actionStartSpeed <= 0.0f && Has(ch, WhipAnim(kWhipAnimSpinIdle)))
        ch->ctx.ctxAnim = int16_t(WhipAnim(kWhipAnimSpinIdle));
    CharAnimPlayer_SetAnim(&ch->anim, ch->ctx.ctxAnim);
    return 1;
}

void WhipSpin_Update(GameObject* ch, int32_t buttonHeld) {
    if (!ch)
        return;
    const float dt = GameFrameTime;
    ch->ctx.ctxTimer += dt;
    if (!ch->onGround && ch->spinHoldTime <= 0.0f) {
        leap::Leave(ch);
        return;
    }
    if (buttonHeld) {
        // Pressing again within the half second after a release cancels the ending, because the
        // count restarts from zero.
        ch->ctx.ctxDuration = 0.0f;
        if (PlayerPad(ch) >= 0)
            Rumble_PadForTicks(Char_RumblePad(ch), kSpinSpinRumbleTicks);
    } else {
        ch->ctx.ctxDuration += dt;
        if (ch->ctx.ctxDuration >= kWhipSpinTail) {
            leap::Leave(ch);
            return;
        }
    }
    if (ch->actionPhase > 0.0f)
        ch->actionPhase -= dt;
    const int32_t anim = ch->ctx.ctxAnim;
    // Lashes wait until the spin anim really plays. A model without the anim does not wait, and
    // the timers above have run in either case.
    if (Has(ch, anim) && !leap::Playing(ch, anim))
        return;
    QoVec point = {};
    bool lashed = false;
    // Several events in one frame still give a single lash. At 60 frames a second the rate of 4.5
    // comes to about 0.075 events a frame.
    if (RandomEventCount(kWhipSpinCharacterLashes, dt) > 0)
        lashed = SpinLashCharacter(ch, &point);
    // The call stands before the "or" so that it runs even after a character was lashed. If both
    // hit, the destructible's point and recoil replace the character's.
    if (RandomEventCount(kWhipSpinDestructibleLashes, dt) > 0)
        lashed = SpinLashDestructible(ch, &point) || lashed;
    if (!lashed)
        return;
    if (IsPlayer(ch))
        leap::Judder(kSpinLashJudder);
    if (PlayerPad(ch) >= 0)
        Rumble_Pad(Char_RumblePad(ch), kSpinLashRumble);
    Sfx_Play(kWhipSfxHit, &point, 0);
    Whip_SpawnImpact(&ch->centre, &point);
}

int32_t WhipSpin_Control(GameObject* ch, uint16_t stickYaw, PadInput*, float stickAmount, float*) {
    if (!ch)
        return kCharContextMoved;
    float speed = SpinRunSpeed(ch);
    int32_t anim = WhipAnim(kWhipAnimSpin);
    if (stickAmount <= 0.0f) {
        speed = 0.0f;
        if (Has(ch, WhipAnim(kWhipAnimSpinIdle)))
            anim = WhipAnim(kWhipAnimSpinIdle);
    }
    if (anim >= 0 && ch->ctx.ctxAnim != anim) {
        ch->ctx.ctxAnim = int16_t(anim);
        CharAnimPlayer_SetAnim(&ch->anim, anim);
    }
    // At 0.25 seconds the speed is halfway: a start value of 1.0 and a run speed of 1.4 give 1.2,
    // and with the stick released 0.5.
    if (ch->ctx.ctxTimer < kWhipSpinTail)
        speed = ch->actionStartSpeed +
                (speed - ch->actionStartSpeed) * ch->ctx.ctxTimer / kWhipSpinTail;
    ch->wantedVel.x = QoSinAng(stickYaw) * speed;
    ch->wantedVel.z = QoCosAng(stickYaw) * speed;
    if (ch->actionPhase > 0.0f) {
        // The recoil fades evenly: with 0.1 of its 0.2 seconds left, half of it is added.
        const float share = ch->actionPhase / kWhipSpinRecoilTime;
        ch->wantedVel.x += share * ch->ctx.ctxPoints[0].x;
        ch->wantedVel.z += share * ch->ctx.ctxPoints[0].z;
    }
    return kCharContextMoved;
}

int32_t Whip_Control(GameObject* ch, uint16_t, PadInput*, float, float*) {
    if (!ch || !(ch->ctx.ctxBits & kWhipBitDrives))
        return 0;
    float x = 0.0f, z = 0.0f;
    if (ch->whipMode == kWhipModeObstaclePull && (ch->ctx.ctxBits & kWhipBitFinishing)) {
        CharAnim_GetSpeeds(ch->model, ch->ctx.ctxAnim, &x, &z);
    } else if (ch->whipMode == kWhipModeRunCrack) {
        if (!CharAnim_GetSpeeds(ch->model, WhipAnim(kWhipAnimCrackRun), &x, &z)) {
            x = 0.0f;
            z = SpinRunSpeed(ch);
        }
    }
    // The anim's sideways and forward speeds turned by the facing.
    const float s = QoSinAng(ch->heading), c = QoCosAng(ch->heading);
    // At heading 0 the speeds pass through unchanged; at a quarter turn the forward speed z
    // becomes +x and the sideways speed x becomes -z.
    ch->wantedVel.x = x * c + z * s;
    ch->wantedVel.z = z * c - x * s;
    return kCharContextMoved;
}
