#include "game/flow/ThrownParts.h"

#include "davade/qomath/qoangle.h"
#include "davade/qomath/qovec.h"
#include "dovidaz/Effects/EmitterCalls.h"
#include "dovidaz/Effects/FlyingParts.h"
#include "dovidaz/Effects/PartDefs.h"
#include "dovidaz/Framework/LevelController.h"
#include "game/characters/Boosts.h"
#include "game/characters/CharBlock.h"
#include "game/characters/CharContacts.h"
#include "game/characters/CharDeaths.h"
#include "game/characters/CharHits.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/CharPartSeams.h"
#include "game/characters/CharRecords.h"
#include "game/characters/CharStateSeams.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharTypes.h"
#include "game/characters/CharacterSeams.h"
#include "game/characters/gameobject.h"
#include "game/flow/GameCamera.h"
#include "game/flow/GameHooks.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/PartPickupSeams.h"
#include "game/levels/BlastRing.h"
#include "game/levels/GameCamExtras.h"
#include "game/levels/PartLevelSeams.h"
#include "game/maths/gamegeom.h"
#include "game/maths/gamemaths.h"
#include "game/progress/PartCollectSeams.h"

constinit PartHitHook PartHitHook_Special = nullptr;
constinit PartHitHook PartHitHook_Second = nullptr;
constinit int32_t CharSplash_ShallowEffect = -1;
constinit int32_t CharSplash_DeepEffect = -1;
constinit int32_t CharDust_Effect = -1;

namespace {

// The death a part deals to a doomed character (Char_Kill): the plain one.
constexpr int32_t kThrownPartsDeath = 0;

bool ThrownParts_isPlayer(const GameObject* c) {
    return (c->charFlags & kCharFlagPlayerControlled) != 0;
}

// Vehicle kinds are the carriers that stack collectables.
bool ThrownParts_isCarrier(const GameObject* c) {
    return (CharType_KindFlags(c->type) & kCharTypeKindVehicle) != 0;
}

void ThrownParts_rumble(const GameObject* c, float strength) {
    if (c->playerIndex >= 0)
        Rumble_Pad(Char_RumblePad(c), strength);
}

// The part's owner is the character that threw it.
GameObject* ThrownParts_thrower(const FlyingPart* part) {
    return static_cast<GameObject*>(part->owner);
}

bool ThrownParts_live(const FlyingPart* part) { return (part->state & kFlyingPartLive) != 0; }

// The part's slot in the pool; -1 for a part outside it.
// Step 1: characters that parts never meet.
bool ThrownParts_outOfPlay(const GameObject* c) {
    return !(c->charFlags & kCharFlagVisible) || c->vehicle ||
           (CharState_RowFlags(c->ctx.contextId) & kCharStateRowPartsPass) ||
           (c->collisionBits & kCharCollisionPartsPass);
}

// Step 2: the thrower's and the players' grace.
bool ThrownParts_inGrace(const FlyingPart* part, const GameObject* c) {
    const bool thrown = part->mode == kPartModeThrown || (part->flagsC & kPartSpecialHandler);
    const bool byThrower = c == ThrownParts_thrower(part);
    if (thrown) {
        if (byThrower && part->age < kPartThrowerGrace)
            return true;
        return ThrownParts_isPlayer(c) && part->age < kPartPlayerGrace;
    }
    return byThrower && !(part->flagsA & kPartHitsThrower);
}

bool ThrownParts_rangesMeet(float a0, float a1, float b0, float b1) { return a0 <= b1 && b0 <= a1; }

// Step 3: team, activity and the boxes. The character's box spans its
// radius about its feet in x and z, and its collision height up from its
// feet; the part's box spans its radius about its centre.
bool ThrownParts_passes(const FlyingPart* part, const GameObject* c, int32_t testHeight) {
    if ((part->flagsA & kPartIgnoresOwnTeam) && c->team == part->team)
        return true;
    if ((part->flagsA & kPartHitsActiveOnly) && !c->active)
        return true;
    const QoVec p = Parts_Position(part);
    const QoVec& q = c->pos;
    const float r = part->radius;
    if (!ThrownParts_rangesMeet(p.x - r, p.x + r, q.x - c->radius, q.x + c->radius) ||
        !ThrownParts_rangesMeet(p.z - r, p.z + r, q.z - c->radius, q.z + c->radius))
        return true;
    const bool heightTest =
        testHeight && !(ThrownParts_isCarrier(c) && (part->flagsA & kPartCollectable));
    return heightTest && !ThrownParts_rangesMeet(p.y - r, p.y + r, q.y, q.y + c->collisionHeight);
}

// Step 5: a collectable. Returns true when the part was taken (and died).
bool ThrownParts_collect(FlyingPart* part, GameObject* c) {
    if (!(part->flagsB & kPartStayAlive)) {
        if (part->kind == kPartKindCoin) {
            if (part->age < kPartCoinDelay)
                return false;
            if (!GameHook_Inputs.driftSwitch && c->carryCount >= c->carryLimit)
                return false;
        } else {
            const int32_t slot = Parts_SlotOf(part);
            const int32_t step = slot < 0 ? 0 : slot % kPartCollectDelaySteps;
            if (part->age < kPartCollectDelay + kPartCollectDelayStep * float(step))
                return false;
        }
    }
    if (CharType_KindFlags(c->type) & kCharTypeKindAbsorbsParts) {
        // absorbed: nothing more
    } else if (part->kind == kPartKindCoin) {
        Coins_CollectPart(c, part);
    } else if (LevelCounter_PartKind >= 0 && part->kind == LevelCounter_PartKind) {
        LevelCounter_AddPart(c, part);
    } else if (part->mode == kPartModeThrown) {
        Pickups_FromThrownPart(part, c);
    } else if (const QoVec at = Parts_Position(part);
               ThrownParts_isCarrier(c) && (part->flagsA & kPartCarriedByCarriers) &&
               CharPartStack_Push(c->partStack, &at, part->value)) {
        // stacked
    } else {
        return false;
    }
    Parts_Kill(part, kPartKillTaken);
    return true;
}

// The part's ellipsoid (a sphere of its radius) touches the character's
// (about its middle, of its radius and half its collision height).
bool ThrownParts_touches(const FlyingPart* part, const GameObject* c) {
    const float half = c->collisionHeight * 0.5f;
    const QoVec centre = {c->pos.x, c->pos.y + half, c->pos.z};
    const QoVec at = Parts_Position(part);
    return EllipsoidsOverlap(&at, part->radius, part->radius, &centre, c->radius, half) != 0;
}

bool ThrownParts_turnForbidden(const FlyingPart* part, const GameObject* c) {
    if (part->flagsA & kPartNoTurnAny)
        return true;
    const uint32_t rule = ThrownParts_isPlayer(c) ? kPartNoTurnPlayers : kPartNoTurnOthers;
    return (part->flagsA & rule) != 0;
}

// Steps 7 and 8: the push along the part's flight and the lean away from it.
void ThrownParts_pushAndTurn(const FlyingPart* part, GameObject* c) {
    const CharTypeData* data = CharType_Data(c->type);
    const float strength = data ? data->pushStrength : 0.0f;
    if (!(part->flagsB & kPartNoPush) && !c->vehicle && !(c->contactFlags & kCharContactAnchored)) {
        QoVec dir;
        QoVecNorm(&dir, &part->velocity);
        const float push = c->mass > 1.0f ? strength / c->mass : strength;
        c->pushVelocity.x += dir.x * push;
        c->pushVelocity.z += dir.z * push;
    }
    if (!ThrownParts_turnForbidden(part, c)) {
        const QoVec at = Parts_Position(part);
        const int yaw = QoATan2Ang(c->pos.x - at.x, c->pos.z - at.z);
        c->lean[0] = QoSinAng(yaw) * strength;
        c->lean[1] = QoCosAng(yaw) * strength;
    }
}

enum class ThrownPartsHit { kGoOn, kPartGone };

// Step 6: a part that is not collectable, whatever it does to the character.
ThrownPartsHit ThrownParts_strike(FlyingPart* part, GameObject* c) {
    const CharTypeData* data = CharType_Data(c->type);
    if (!(part->flagsA & kPartHurts)) {
        Parts_Kill(part, kPartKillSpent);
        return ThrownPartsHit::kPartGone;
    }
    if (!c->active && !(part->flagsA & kPartHurtsInactive))
        return ThrownPartsHit::kGoOn;
    if (Level_ControllerObject && Level_ControllerObject->RefusesHit(c, part))
        return ThrownPartsHit::kGoOn;
    if (Char_IsBlocking(c)) {
        // Sent back as fast as it came: the aimed throw at its horizontal
        // speed, the random bounce ((0, 0, 2) scaled) at its whole speed.
        const float across =
            QoSqrt(part->velocity.x * part->velocity.x + part->velocity.z * part->velocity.z);
        const float speed = QoVecMag(&part->velocity);
        const int32_t reaction = data && data->hasBlockReaction ? data->blockReaction : -1;
        Parts_Deflect(part, c, across, speed * 0.5f, 1, reaction);
        return ThrownPartsHit::kPartGone;
    }
    GameCam_Judder(nullptr, kPartHitJudder, 0, nullptr);
    Char_EndHitStates(c);
    GameObject* attacker = (part->flagsA & kPartAnonymous) ? nullptr : ThrownParts_thrower(part);
    // The doom value is the time spent in "Doomed" (the context timer, which
    // any other state uses for its own clock).
    if (c->ctx.contextId == kCharStateDoomed && c->ctx.ctxTimer >= 1.0f) {
        Char_Kill(c, kThrownPartsDeath, attacker, 0, 0, 1, 0.0f);
    } else if (c->active && c->shielded) {
        Rumble_Pad(Player_RumblePad(0), kPartShieldRumble);
        Rumble_Pad(Player_RumblePad(1), kPartShieldRumble);
    } else {
        Char_TakeHit(attacker, c, part->damage, part->hitKind, 0, 1);
    }
    return ThrownPartsHit::kGoOn;
}

// Steps 6 to 8: a part that touches the character strikes it (step 6), then
// pushes and turns it (steps 7 and 8) as it came, whether it hurt, was
// refused, was blocked or was spent.
ThrownPartsHit ThrownParts_hit(FlyingPart* part, GameObject* c) {
    const CharTypeData* data = CharType_Data(c->type);
    if ((data && data->ignoresParts) || !ThrownParts_touches(part, c))
        return ThrownPartsHit::kGoOn;
    // A spent or deflected part's slot may be taken by the part sent back.
    const FlyingPart came = *part;
    const ThrownPartsHit result = ThrownParts_strike(part, c);
    ThrownParts_pushAndTurn(&came, c);
    return result;
}

}  // namespace

// Per character, in the level's order:
//  1. characters that are invisible, in a vehicle, in a state whose row lets
//     parts pass, or whose collision byte does, are passed by;
//  2. so are the thrower and the players during a thrown part's grace, and
//     the thrower of any other part unless it may hit its thrower;
//  3. and characters of a spared team, inactive ones for active-only parts,
//     and those whose box the part's box does not meet;
//  4. parts with a special handler go to it;
//  5. collectables are taken once their delay is over (absorbed, a coin,
//     counted, made a pickup or stacked by a carrier), and die;
//  6. other parts that touch the character: a harmless one is spent; a
//     hurting one is refused by the level controller, deflected by a block
//     or hits (judder, states ended, death, shield rumble or the hit);
//  7. a hit pushes the character along the part's flight (less when heavy);
//  8. and leans it away from the part, unless the part's rules forbid it.
void Parts_HitCharacters(FlyingPart* part, int32_t testHeight) {
    if (!part || !ThrownParts_live(part) || !GameObjects)
        return;
    for (int32_t i = 0; i < NumGameObjects; ++i) {
        GameObject* c = &GameObjects[i];
        if (ThrownParts_outOfPlay(c) || ThrownParts_inGrace(part, c) ||
            ThrownParts_passes(part, c, testHeight))
            continue;
        if (part->flagsC & kPartSpecialHandler) {
            if (PartHitHook_Special)
                PartHitHook_Special(part, c);
        } else if (part->flagsC & kPartSecondHandler) {
            if (PartHitHook_Second)
                PartHitHook_Second(part, c);
        } else if (part->flagsA & kPartCollectable) {
            if (ThrownParts_collect(part, c))
                return;
        } else if (ThrownParts_hit(part, c) == ThrownPartsHit::kPartGone) {
            return;
        }
        if (!ThrownParts_live(part))  // a handler may have killed it
            return;
    }
}

void Parts_Deflect(FlyingPart* part, GameObject* character, float aimSpeed, float speed,
                   int32_t aimAtThrower, int32_t reaction) {
    if (!part || !character)
        return;
    // The new part may take the old one's slot: keep a copy.
    const FlyingPart old = *part;
    Parts_Kill(part, kPartKillReplaced);
    GameObject* c = character;
    GameObject* thrower = ThrownParts_thrower(&old);
    QoVec velocity;
    if (aimAtThrower && thrower && thrower->active && !ThrownParts_isPlayer(thrower)) {
        const QoVec still = {};
        CalcThrowVelocity(&velocity, &c->pos, &thrower->pos, &still, aimSpeed, old.gravity);
    } else {
        // Ranges are taken from the generator's high bits.
        const int pitch = -((Rand16() * (kPartDeflectSpread + 1)) >> 16);
        const int turn = ((Rand16() * (2 * kPartDeflectSpread + 1)) >> 16) - kPartDeflectSpread;
        const int yaw = c->heading + turn;
        // (0, 0, 2) turned about x by the pitch, then about y by the yaw.
        const float up = -2.0f * QoSinAng(pitch);
        const float ahead = 2.0f * QoCosAng(pitch);
        velocity = {ahead * QoSinAng(yaw) * speed, up * speed, ahead * QoCosAng(yaw) * speed};
    }
    // From the default descriptor: the old part's place, size, fall, look
    // and behaviour; its own callbacks stay behind with it, the new one
    // runs its game update each frame.
    PartSpawnDescriptor q = Parts_DefaultDescriptor;
    q.matrix = &old.matrix;
    q.velocity = &velocity;
    q.owner = c;
    q.radius = old.radius;
    q.radius2 = old.radius2;
    q.gravity = old.gravity;
    q.bounce = old.bounce;
    q.model = old.model ? &old.modelHandle : nullptr;
    q.instance = old.model || old.instance == kPartInstanceNull ? old.instance : -1;
    q.flags = old.flags;
    q.collision = old.collision;
    q.drawScale = old.drawScale;
    q.callbacks.perFrame = Parts_RunGameUpdate;
    FlyingPart* spawned = Parts_Spawn(&q, 0);
    if (spawned) {
        FlyingPart& fresh = *spawned;
        fresh.speed = old.speed;
        fresh.kind = old.kind;
        fresh.flagsA = old.flagsA;
        fresh.flagsB = old.flagsB;
        fresh.flagsC = old.flagsC;
        fresh.mode = old.mode;
        fresh.damage = old.damage;
        fresh.hitKind = old.hitKind;
        fresh.value[0] = old.value[0];
        fresh.value[1] = old.value[1];
        // It is the deflector's part now: its team is spared, not the old one.
        fresh.team = c->team;
        fresh.age = GameFrameTime;
        fresh.update = Parts_HitCharacters;
        fresh.hitOwner = c;
        fresh.creationHook = old.creationHook;
        fresh.special = old.special;
    }
    if (spawned && Char_InCatchState(c))
        Char_CatchPart(c, spawned);
    ThrownParts_rumble(c, kPartDeflectRumble);
    GameCam_Judder(nullptr, kPartDeflectJudder, 0, nullptr);
    if (reaction >= 0)
        Char_PlayReaction(c, reaction);
}

void Parts_RunGameUpdate(FlyingPart* part) {
    if (part && part->update)
        part->update(part, 1);
}

void Char_SplashAt(GameObject* character, const QoVec* /*point*/, int32_t deepFlag, int32_t effect,
                   int32_t withSound) {
    GameObject* c = character;
    if (!c || c->waterHeight >= kGameObjectNoGround)
        return;
    // Water below the feet (a character just above the surface) counts as
    // shallow.
    const float depth = c->waterHeight - c->pos.y;
    const bool shallow = depth <= c->collisionHeight * (2.0f / 3.0f);
    if (c->playerIndex >= 0) {
        Rumble_Pad(Char_RumblePad(c), shallow ? kSplashShallowRumble : kSplashDeepRumble);
        Rumble_PadForTicks(Char_RumblePad(c), kSplashRumbleTicks);
    }
    if (withSound) {
        const int32_t sound = (shallow ? kSfxSplashShallow : kSfxSplashDeep) - (deepFlag ? 0 : 1);
        Sfx_Play(sound, &c->pos, 0);
    }
    const int32_t type = effect != -1 ? effect
                         : shallow    ? CharSplash_ShallowEffect
                                      : CharSplash_DeepEffect;
    const QoVec surface = {c->pos.x, c->waterHeight, c->pos.z};
    const QoVec still = {};
    Particles_StartEffectMoving(type, &surface, &still);
}

void Char_DustAt(int32_t bodyPoint, GameObject* character) {
    GameObject* c = character;
    if (!c || GameHook_Inputs.driftSwitch || c->shadowIndex != 0 ||
        c->ctx.contextId != kCharStateNone)
        return;
    if (CharType_KindFlags(c->type) & kCharTypeKindNoDust)
        return;
    const CharTypeData* data = CharType_Data(c->type);
    const QoVec still = {};
    if (c->active && data && data->makesDust) {
        QoVec at;
        if (bodyPoint >= kDustBodyPoints)
            at = {c->pos.x, c->pos.y + kDustFeetLift, c->pos.z};
        else
            Char_BodyPoint(c, bodyPoint, &at);
        Particles_StartEffectMoving(CharDust_Effect, &at, &still);
    }
    if (c->waterHeight > c->groundY && c->waterHeight != kGameObjectNoGround) {
        const float scale = QoSafeDiv(c->speed, data ? data->runSpeed : 0.0f);
        const QoVec surface = {c->pos.x, c->waterHeight, c->pos.z};
        const QoVec drift = {c->pushVelocity.x * scale, c->pushVelocity.y * scale,
                             c->pushVelocity.z * scale};
        Particles_StartEffectMoving(Level_RippleEffectFor(c->surfaceType), &surface, &drift);
    }
}

void Char_AddBlast(GameObject* character) {
    if (!character)
        return;
    const bool strong = ThrownParts_isPlayer(character) && PowerUp_IsActive(-1) != 0;
    Blasts_Add(&character->pos, strong ? 0.5f : 0.3f, strong ? 1.0f : 0.6f, character,
               strong ? 2 : 1, strong ? 55u : 23u, -1);
}

void ThrownPartsResetForTests() {
    PartHitHook_Special = nullptr;
    PartHitHook_Second = nullptr;
    CharSplash_ShallowEffect = -1;
    CharSplash_DeepEffect = -1;
    CharDust_Effect = -1;
}
