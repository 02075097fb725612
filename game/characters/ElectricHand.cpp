// The electric hand, its victim's "ZappedByFloor" control and the drawing
// of the electric-hand model (declared in Zapper.h).
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qovec.h"
#include "davade/qomath/qoxform.h"
#include "dovidaz/Effects/CharEffectSeams.h"
#include "dovidaz/Effects/EmitterCalls.h"
#include "dovidaz/Framework/WorldQuery.h"
#include "dovidaz/Maths/vuvec.h"
#include "dovidaz/Sound/SoundInterface.h"
#include "game/characters/BlastApplySeams.h"
#include "game/characters/CharAirborne.h"
#include "game/characters/CharDeaths.h"
#include "game/characters/CharHits.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharLookAt.h"
#include "game/characters/CharOrient.h"
#include "game/characters/CharReset.h"
#include "game/characters/GameObjects.h"
#include "game/characters/Zapper.h"
#include "game/cutscenes/CutsceneHoldSeams.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/pickups/CoinSpawn.h"
#include "game/gizmokinds/pickups/PickupCollect.h"
#include "game/hud/HintSystem.h"
#include "game/levels/GameCamExtras.h"
#include "game/maths/gamedraw.h"
#include "game/maths/gamemaths.h"
#include "game/maths/gamemtx.h"
#include "game/maths/gameprobe.h"

namespace {

constexpr uint32_t kHandF4CanElectrocute = 1u << 0;  // flag word 4: "can_electrocute"
constexpr float kHandPullRate = 10.0f;
constexpr float kHandRumble = 0.1f;
constexpr int32_t kHandParticles = 30;
constexpr int32_t kHandCoinsEach = 100;
constexpr int32_t kHandReflectiveSurface = 2;

bool HandInE(const GameObject* ch) {
    // A negative id is ruled out first, so that a state without a valid id never counts as a
    // match.
    return CharContextId_ElectricZap >= 0 && leap::In(ch, CharContextId_ElectricZap);
}
bool HandInV(const GameObject* ch) { return ch->ctx.contextId == kCharZappedByFloorSecondRow; }

// The hold point of a victim of the attacker: its position plus the hold
// offset turned by its facing.
QoVec HandHoldPoint(const GameObject* attacker, const QoVec& from) {
    // The base point is a parameter because the victim is held relative to the attacker's pos,
    // while the model is drawn relative to its centre.
    QoVec offset;
    QoVecRotateY(&offset, &kZapHoldOffset, attacker->heading2);
    QoVec hold;
    QoVecAdd(&hold, &from, &offset);
    return hold;
}

// Sets or clears the flash on both partners together; ElectricHand_DrawModel reads the attacker's
// bit.
void HandSetFlash(GameObject* ch, GameObject* p, bool on) {
    if (on) {
        ch->ctx.ctxBits |= kZapFlagFlash;
        p->ctx.ctxBits |= kZapFlagFlash;
    } else {
        ch->ctx.ctxBits &= ~kZapFlagFlash;
        p->ctx.ctxBits &= ~kZapFlagFlash;
    }
}

// The end of the hold: the victim dies (or, a player, is hit).
void HandFinish(GameObject* ch, GameObject* p) {
    QoVec hand;
    Char_GetHandPoint(ch, &hand);
    Particles_FireEffect(ZapFx_Types.handEnd, &hand, 0.0f);
    Rumble_PadWeak(Char_RumblePad(ch), kHandRumble);
    Sfx_Play(kElectricHandEndSound, &ch->pos, Char_PlayerBit(ch));
    if (p->playerIndex < 0) {
        p->ctx.ctxBits &= ~kZapFlagFlash;
        Char_BreakApart(p, -1, -1, 0, 0.0f, 0, 0, 0.0f);
        Char_Die(p, 2, ch, 0, 1, 0.0f, 0);
        // The payout grows with the chain: a zapCount of 3 is worth 3 x 100 = 300.
        if (p->zapCount != 0)
            Pickups_SpawnCoinsAt(&p->centre, -1, int32_t(p->zapCount) * kHandCoinsEach, 0, 0);
    } else {
        // If the hit leaves a player in the zapped state, its own next ElectricHand_Update finds
        // the attacker out of the hold and frees it.
        Char_TakeHit(ch, p, 2.0f, 0, 0, 1);
    }
    if (leap::IsPlayer(ch))
        GameCam_JudderRandom(ch->gameCamera);
}

// Step 1: the hold under way.
void HandRun(GameObject* ch, GameObject* p) {
    const int32_t anim = ch->ctx.ctxAnim;
    // The time runs whether or not the grab anim is showing, so the hold cannot last for ever.
    ch->ctx.ctxTimer -= leap::FrameTime();
    const float left = ch->ctx.ctxTimer;
    if (leap::Playing(ch, anim)) {
        QoVec hand;
        Char_GetHandPoint(ch, &hand);
        const VuVec at(hand);
        Particles_EmitRotated(ZapFx_Types.hand, &at, kHandParticles, leap::FrameTime(), 0, 0,
                              nullptr);
        // The struck bit is set further down, at the end of the first hold frame, so flashes begin
        // on a later frame. Without the model there is neither flash nor shake.
        if ((ch->ctx.ctxBits & kZapFlagStruck) &&
            GameDraw_Special(WorldInfo_Current, kElectricHandModel, nullptr)) {
            ch->actionPhase -= leap::FrameTime();
            // actionPhase starts at 0, so the first struck frame already draws; after that a draw
            // comes once per flash interval.
            if (ch->actionPhase < 0.0f) {
                ch->actionPhase = kElectricHandFlashInterval;
                // Half of the 16-bit range, so an even chance. Each draw that comes up on shakes
                // the camera again, even if the flash was already on.
                const bool on = Rand16() < 32768;
                HandSetFlash(ch, p, on);
                if (on)
                    GameCam_Shake(nullptr, 1.0f, 0.5f, 1.0f, 0);
            }
        }
        if (left <= 0.0f) {
            // The state is left before the finish, which is why HandFinish gets the victim as a
            // parameter instead of reading ctxTarget.
            leap::Leave(ch);
            HandFinish(ch, p);
            return;
        }
        SoundInterface* sound = g_soundInterface;
        // A missing sound interface gives -1, like an unknown sample, and the hold runs on in
        // silence.
        const int32_t loop = sound ? sound->FindSample(kElectricHandLoopSound) : -1;
        if (loop >= 0)
            Sfx_PlayRaw(loop, &ch->pos, Char_PlayerBit(ch));
    }
    // Reached only when time is up and the grab anim is not showing: the hold ends without
    // HandFinish, so the victim takes no harm from it.
    if (left <= 0.0f) {
        leap::Leave(ch);
        return;
    }
    // Runs once per hold and fixes ctxPoints[0] at that moment. ZappedByFloor_Control does not use
    // this point but works out the hold point afresh on each call.
    if (!(ch->ctx.ctxBits & kZapFlagStruck)) {
        ch->ctx.ctxPoints[0] = HandHoldPoint(ch, ch->pos);
        ch->ctx.ctxBits |= kZapFlagStruck;
    }
    Char_LookAtCharacter(ch, p);
}

// Whether the electric hand may take p.
bool HandMayTake(GameObject* ch, GameObject* p) {
    // The last test refuses a victim overhead: with the attacker's centre at height 1.0, a bottom
    // point at 1.2 is out of reach and one at 0.8 is not.
    if (p == ch || !(p->charFlags & kCharFlagActive) || p->deadKind != 0 ||
        (p->statusFlags & (kCharStatusCannotDie | kCharStatusImmuneByMask)) ||
        leap::Kind(p, kCharTypeKindVehicle) || Character_IsProtected(p) || p->protectTime > 0.0f ||
        p->bottomPoint.y > ch->centre.y)
        return false;
    // Being taken over bars the grab only while a partner is set.
    if (CharContextId_BeenTakenOver >= 0 && leap::In(p, CharContextId_BeenTakenOver) &&
        p->ctx.ctxTarget)
        return false;
    // Already in a hand: a second grab would kill it and pay for it twice.
    if (HandInV(p))
        return false;
    return Char_CanBeZapped(p) || Zapper_SuperMayTake(ch, p);
}

GameObject* HandFindVictim(GameObject* ch) {
    GameObject* best = nullptr;
    // Starts at the squared search radius, so one comparison serves as both range limit and
    // nearest so far. Being strict, it keeps the earlier object on a tie.
    float bestSq = kZapSearchRadiusSq;
    for (int32_t i = 0; GameObjects && i < NumGameObjects; ++i) {
        GameObject* p = &GameObjects[i];
        if (!HandMayTake(ch, p))
            continue;
        QoVec d;
        const float sq = QoVecDistSqr(&p->centre, &ch->centre, &d);
        if (sq < bestSq && Zapper_InFront(ch->targetHeading, d)) {
            best = p;
            bestSq = sq;
        }
    }
    return best;
}

// Step 2: a player's press grabs a victim.
void HandStart(GameObject* ch, uint32_t pressed) {
    const int32_t grab = leap::Anim("electriczap");
    // All the cheap conditions come first, so the scan over the game objects runs only for a press
    // that could lead to a grab.
    if (!leap::IsPlayer(ch) || !pressed || !leap::TypeFlag(ch, 4, kHandF4CanElectrocute) ||
        !Char_InHoldingState(ch) || !leap::Has(ch, grab) || !ch->onGround ||
        CharContextId_ElectricZap < 0)
        return;
    GameObject* p = HandFindVictim(ch);
    if (!p)
        return;
    const bool chained = ch->zapCount != 0 && (ch->lastAbility == kZapLastAbilityZapper ||
                                               ch->lastAbility == kZapLastAbilityHand);
    // The count continues from the attacker's own: with zapCount 2 after a zapper or hand ability
    // this victim gets 3, otherwise it starts at 1.
    const uint8_t n = chained ? uint8_t(ch->zapCount + 1) : uint8_t(1);
    leap::Enter(ch, CharContextId_ElectricZap);
    ch->ctx.ctxAnim = int16_t(grab);
    ch->ctx.ctxTimer = kElectricHandHoldTime;
    // A struck bit left from an earlier hold would make HandRun skip taking the new hold point.
    ch->ctx.ctxBits &= ~(kZapFlagStruck | kZapFlagFlash);
    ch->ctx.ctxTarget = p;
    ch->actionPhase = 0.0f;
    ch->lastAbility = kZapLastAbilityHand;
    Char_ReleaseFromGizmos(p, 0);
    leap::Enter(p, kCharZappedByFloorSecondRow);
    // The partners now point at each other. ElectricHand_Update checks this pairing from both
    // sides and ends the state of whoever finds it broken.
    p->ctx.ctxTarget = ch;
    const int32_t zapped = leap::Anim("zapped");
    p->ctx.ctxAnim = int16_t(leap::Has(p, zapped) ? zapped : kAnimFall);
    p->ctx.ctxBits &= ~kZapFlagFlash;
    p->zapCount = n;
    Hint_Show(ElectricHand_Hint);
}

}  // namespace

// Serves attacker and victim alike, the state of ch deciding which part runs. Call it once a frame
// for each character, as each call for an attacker takes a frame's time off the hold.
void ElectricHand_Update(GameObject* ch, uint32_t, uint32_t specialPressed) {
    if (!ch)
        return;
    GameObject* p = ch->ctx.ctxTarget;
    if (HandInE(ch)) {
        if (p && HandInV(p) && p->ctx.ctxTarget == ch)
            HandRun(ch, p);
        else
            leap::Leave(ch);  // the victim got away: the attacker is not left stuck
        return;
    }
    if (!HandInV(ch)) {
        HandStart(ch, specialPressed);
        return;
    }
    // The victim stays held only while its attacker is active, still in the hold and still aiming
    // at this very character.
    if (p && (p->charFlags & kCharFlagActive) && HandInE(p) && p->ctx.ctxTarget == ch)
        return;  // held
    leap::Leave(ch);
}

int32_t ZappedByFloor_Control(GameObject* ch, uint16_t, PadInput*, float, float*) {
    if (!ch)
        return 1;
    const GameObject* a = ch->ctx.ctxTarget;
    // Without an attacker the victim stands still until ElectricHand_Update ends its state.
    if (!a) {
        ch->vel = ch->wantedVel = {0.0f, 0.0f, 0.0f};
        return 1;
    }
    const QoVec hold = HandHoldPoint(a, a->pos);
    // The speed follows the remaining distance: 0.5 short of the hold point on x gives 5.0, fading
    // to 0 on arrival. y stays 0, so the pull never lifts the victim.
    ch->vel = ch->wantedVel = {kHandPullRate * (hold.x - ch->pos.x), 0.0f,
                               kHandPullRate * (hold.z - ch->pos.z)};
    // Half a turn from the attacker's heading makes the two face each other; the cast wraps the
    // angle, so 0x2000 becomes 0xA000.
    if (!(ch->modeFlags & kModeFlagHeadingLocked))
        ch->targetHeading = uint16_t(a->targetHeading - 0x8000);
    return 1;
}

void ElectricHand_DrawModel(GameObject* ch) {
    if (!ch || !HandInE(ch) || !(ch->ctx.ctxBits & kZapFlagFlash))
        return;
    const QoHSpecial* model = GameDraw_Special(WorldInfo_Current, kElectricHandModel, nullptr);
    if (!model)
        return;
    QoMtx m;
    GetModelInstanceMtx(model, ch->anim.frame, &m, 0);
    QoMtxRotateY(&m, uint16_t(ch->heading2 + 0x8000));
    const QoVec at = HandHoldPoint(ch, ch->centre);
    // Set after the rotation, so that turning the model cannot swing it away from the hold point.
    QoMtxSetTrans(&m, &at);
    GameDraw.specialDraw(model, &m, nullptr);
    const float ground = ProbeGroundHeight(ch, &at, kSolidGroundProbeRange, -1);
    // The surface query takes no position and relies on the ground probe just made, so no other
    // probe may come between them.
    if (ground == kNoGroundHeight || GroundProbe_GetFloorSurface() != kHandReflectiveSurface)
        return;
    QoMtx mirrored;
    MtxMirrorHeight(&m, ground, kNoGroundHeight, &mirrored);
    // The begin and end calls bracket the mirrored draw; an early return between them would leave
    // the reflection open.
    GameDraw.beginReflection(0);
    GameDraw.specialDraw(model, &mirrored, nullptr);
    GameDraw.endReflection();
}
