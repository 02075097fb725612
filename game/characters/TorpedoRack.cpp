// The torpedo stock: the pool, the stock's frame, the chain, the launch and
// the drawing. The target search and the bolts' behaviours are in
// TorpedoSeek.cpp.
#include "game/characters/TorpedoRack.h"

#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qoscenedraw.h"
#include "davade/qomath/qoangle.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/Effects/EmitterCalls.h"
#include "dovidaz/Maths/vuvec.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/Cheats.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/flow/Reins.h"
#include "game/flow/gameflow.h"
#include "game/hud/GameMessages.h"
#include "game/hud/HintSystem.h"
#include "game/levels/leveldata.h"
#include "game/maths/gamemaths.h"
#include "game/progress/CoinDropSeams.h"
#include "game/progress/Darts.h"
#include "game/progress/GameplayLookups.h"

#include <cmath>
#include <cstddef>

// Code that only needs the count reads the stock's first byte.
static_assert(offsetof(TorpedoPacket, count) == 0);

namespace {

// Type flags: "get_torpedos" (flag word 1 bit 2) and "torpedo_respawn"
// (flag word 4 bit 7).
constexpr uint32_t kTorpedoRackGetTorpedos = 1u << 2;
constexpr uint32_t kTorpedoRackRespawn = 1u << 7;
constexpr int32_t kTorpedoRackTrimParticles = 30;
constexpr int32_t kTorpedoRackTrailRate = 90;
// The rate AngleLerp16 gets for each torpedo's turn towards the one before it; it shapes how the
// chain swings behind a turning character.
constexpr float kTorpedoRackChaseRate = 5.0f;
// Seconds during which a player who has just been handed a torpedo cannot be handed another.
constexpr float kTorpedoRackPassOnTime = 2.0f;
constexpr float kTorpedoRackPassOnReach = 2.0f;
// Used as the message's kind and flags and in the search for an existing marker, so the three have
// to stay the same value.
constexpr int32_t kTorpedoRackMarkerMode = 5;
constexpr int32_t kTorpedoPacketDefaultCapacity = 3;

TorpedoPacket g_torpedoRackPool[kTorpedoPacketRecords];

TorpedoPacket* TorpedoRackOf(const GameObject* ch) {
    // A null character reads as having no stock, which lets callers pass an empty player slot or a
    // bolt without an owner.
    return ch ? static_cast<TorpedoPacket*>(ch->torpedoStock) : nullptr;
}

const CharTypeData* TorpedoRackData(const GameObject* ch) {
    return ch->type ? CharType_Data(ch->type) : nullptr;
}

bool TorpedoRackPlayerControlled(const GameObject* ch) {
    return (ch->charFlags & kCharFlagPlayerControlled) != 0;
}

int32_t TorpedoRackTypeBolt(const GameObject* ch) {
    const CharTypeData* data = TorpedoRackData(ch);
    return data ? data->torpedoType : -1;
}

// The override when it is 0 or more, else the type's torpedo type.
int32_t TorpedoRackBoltIndex(const GameObject* ch) {
    return ch->torpedoBoltOverride >= 0 ? ch->torpedoBoltOverride : TorpedoRackTypeBolt(ch);
}

// A type without data carries none.
int32_t TorpedoRackCapacity(const GameObject* ch) {
    return TorpedoRackData(ch) ? TorpedoPacket_Capacity(ch) : 0;
}

// The top torpedo's slot; a count above the five slots (a stray saved byte)
// reads as five.
int32_t TorpedoRackTop(const TorpedoPacket* stock) {
    // An empty stock gives -1, so the count must be above 0 before the result is used as an index.
    // A count of 3 gives slot 2, and a stray 9 gives slot 4.
    return (stock->count > kTorpedoSlots ? kTorpedoSlots : stock->count) - 1;
}

bool TorpedoRackCheatOn() {
    // A negative index, a missing cheat list or an index past its end reads as the cheat being
    // off.
    if (Torpedo_CheatIndex < 0 || !Cheats_Current || !Cheats_Current->entries ||
        Torpedo_CheatIndex >= Cheats_Current->count)
        return false;
    return Cheats_IsActive(Cheats_Current->entries[Torpedo_CheatIndex].record) != 0;
}

// A character in no context may fire. In a context it needs that row's torpedo flag, and an id
// without a row refuses.
bool TorpedoRackContextAllows(const GameObject* ch) {
    if (ch->ctx.contextId == kCharContextNone)
        return true;
    const CharContextDef* row = CharContext_Row(ch->ctx.contextId);
    return row && (row->ctxFlags & kCtxFlagTorpedoFire) != 0;
}

void TorpedoRackEmit(int32_t type, const QoVec& at, int32_t count, float time, uint16_t a,
                     uint16_t b) {
    VuVec p;
    p.x = at.x;
    p.y = at.y;
    p.z = at.z;
    Particles_EmitRotated(type, &p, count, time, a, b, nullptr);
}

// Step 3: the launch request.
void TorpedoRackRequest(GameObject* ch, TorpedoPacket* stock, float reloadTime,
                        const BoltTypeRecord* boltType) {
    // The reload must have run out, no earlier bolt may be flying and the newest torpedo must have
    // finished arming. A character in a player slot must also be player-controlled at the moment,
    // while one with a negative playerIndex is exempt from that test.
    if (!TorpedoRackContextAllows(ch) || ch->torpedoReload > 0.0f || ch->inactive ||
        (stock->flags & kTorpedoInFlight) || stock->armTime < kTorpedoArmTime ||
        (ch->playerIndex >= 0 && !TorpedoRackPlayerControlled(ch)) || stock->count == 0)
        return;
    Sfx_Play(kTorpedoLaunchSound, &ch->centre, 0);
    if (ch->input) {  // a character without an input record has no pad to rumble
        Rumble_Pad(Char_RumblePad(ch), 0.25f);
        Rumble_PadForTicks(Char_RumblePad(ch), 2);
    }
    // The request only marks the character as firing and starts the reload. The count stays as it
    // is until Torpedo_Launch has created the bolt.
    ch->stateFlags1 |= kCharState1TorpedoFire;
    ch->torpedoFiring |= 1;
    ch->torpedoReload = reloadTime;
    stock->fired = 0;
    if (ch->playerIndex >= 0 && boltType)
        Hint_Show(boltType->hint);
}

// Step 5: re-arming.
void TorpedoRackRearm(GameObject* ch, TorpedoPacket* stock, float dt) {
    // Arming blocks everything below it, even on the frame it completes, so respawned torpedoes
    // arrive one at a time with at least a full arming time between them.
    if (stock->armTime < kTorpedoArmTime) {
        stock->armTime += dt;
        if (stock->armTime >= kTorpedoArmTime)
            stock->fresh = 0;
        return;
    }
    const CharTypeData* data = TorpedoRackData(ch);
    if (!data)
        return;
    const bool respawns = (data->flagWords[3] & kTorpedoRackRespawn) || TorpedoRackCheatOn();
    if (!respawns || !TorpedoRackPlayerControlled(ch) || ch->torpedoReload > 0.0f || ch->inactive ||
        (stock->flags & kTorpedoInFlight) || stock->count >= TorpedoRackCapacity(ch) ||
        !(data->flagWords[0] & kTorpedoRackGetTorpedos))
        return;
    // The count is below a capacity that is capped at kTorpedoSlots, so the index stays inside the
    // array. The torpedo starts at the character's own position, and the zeroed armTime makes
    // Torpedo_UpdateChain slide it out to its place.
    stock->positions[stock->count] = ch->pos;
    ++stock->count;
    stock->armTime = 0.0f;
    stock->fresh = 0;
}

// Step 9: the lock.
void TorpedoRackLock(GameObject* ch, TorpedoPacket* stock, void* found, int32_t kind, float dt) {
    if (found) {
        if (found == stock->target) {
            ch->torpedoLockTimer = std::fmin(ch->torpedoLockTimer + dt, kTorpedoLockMax);
        } else if (ch->torpedoLockTimer > 0.0f && stock->target) {
            // A different target does not replace the old one at once: the old lock first drains
            // at twice the rate it grew. With a timer of 0.5 and frames of 0.0625 s, each frame
            // takes 0.125, so it is empty after four frames and the fifth takes the new target.
            ch->torpedoLockTimer = std::fmax(ch->torpedoLockTimer - 2.0f * dt, 0.0f);
        } else {
            // Also reached when the timer still runs but the target was cleared, as
            // TorpedoPacket_DropGizmoTargets does. The new target is then taken without a drain
            // and its lock starts from 0.
            stock->target = found;
            stock->targetKind = kind;
            ch->torpedoLockTimer = 0.0f;
        }
        return;
    }
    // A bolt in flight or a completed lock keeps its target and timer even though the search found
    // nothing.
    if (stock->flags & (kTorpedoInFlight | kTorpedoLockedOn))
        return;
    if (ch->torpedoLockTimer > 0.0f) {
        ch->torpedoLockTimer = std::fmax(ch->torpedoLockTimer - 2.0f * dt, 0.0f);
    } else {
        // The target is let go on the frame after the timer reaches 0, not on the frame that
        // empties it.
        stock->target = nullptr;
        stock->targetKind = kTorpedoTargetNone;
    }
}

// The point of the player's locked target while the lock holds.
bool TorpedoRackMarkerPoint(const GameObject* ch, QoVec* point) {
    const TorpedoPacket* stock = TorpedoRackOf(ch);
    float radius;
    // The stock is tested first, so a null character is never read for its timer. Both the
    // creation of the marker and its per-frame follow use this test, so they agree on when a lock
    // shows.
    return stock && stock->target && ch->torpedoLockTimer > 0.0f &&
           Torpedo_TargetPoint(stock->target, stock->targetKind, point, &radius);
}

// The marker's frame: it follows the locked target, and is hidden while its
// player holds no lock.
void TorpedoRackMarkerFollow(GameMessage* message) {
    // Guards the PlayerCharacters index below against a message that belongs to no player slot.
    if (!message || message->player >= kPlayerSlots)
        return;
    QoVec point;
    if (TorpedoRackMarkerPoint(PlayerCharacters[message->player], &point)) {
        message->currentPosition = point;
        message->currentAlpha = GameMessageDefaultRequest.alpha;
    } else {
        // Only the alpha changes, so the same message can show again when the lock returns.
        message->currentAlpha = 0;
    }
}

// One marker a player while it shows: it follows the target by itself.
void TorpedoRackMarker(const GameObject* ch) {
    QoVec point;
    if (ch->playerIndex < 0 || !TorpedoRackMarkerPoint(ch, &point) ||
        GameMessages_Find(kTorpedoRackMarkerMode, 0, 0, ch->playerIndex, nullptr, nullptr,
                          nullptr) > 0)
        return;
    const WorldInfo* world = WorldInfo_Current;
    float scale = world && world->level ? world->level->messageScale : 1.0f;
    // Written as a negated comparison so that a NaN scale falls back to 1 together with zero and
    // negative ones.
    if (!(scale > 0.0f))
        scale = 1.0f;
    GameMessageRequest request = GameMessageDefaultRequest;
    request.text = "X";
    request.position = &point;
    request.red = request.green = request.blue = 255;
    request.scale = 4.0f * scale;
    request.flags = kTorpedoRackMarkerMode;
    request.kind = kTorpedoRackMarkerMode;
    request.ownerKey = int8_t(ch->playerIndex);
    request.player = uint8_t(ch->playerIndex);
    request.onFrame = TorpedoRackMarkerFollow;
    GameMessages_Add(&request);
}

// The fraction the newest torpedo moves towards its place this frame.
float TorpedoRackSlide(float armTime) {
    // The angle runs from a quarter turn to three quarters, so the sine falls from 1 to -1 and the
    // result eases from 0 to 1. Halfway through arming the angle is 0x8000, the sine is 0 and the
    // result is 0.5.
    const int angle = 0x4000 + int(armTime / kTorpedoArmTime * 32768.0f);
    return 1.0f - (QoSinAng(angle) + 1.0f) * 0.5f;
}

void TorpedoRackHandOver(GameObject* ch, TorpedoPacket* stock) {
    // Only a stock marked for handing over gives torpedoes away, and only while its owner is not
    // player-controlled.
    if (!(stock->flags & kTorpedoHandsOver) || stock->count == 0 || TorpedoRackPlayerControlled(ch))
        return;
    const int32_t top = TorpedoRackTop(stock);
    for (GameObject* p : PlayerCharacters) {
        if (!p || p == ch || !(p->charFlags & kCharFlagActive) || p->inactive ||
            !TorpedoRackPlayerControlled(p) || (p->stateFlags1 & 0x20))
            continue;
        TorpedoPacket* other = TorpedoRackOf(p);
        if (!other || other->count >= kTorpedoSlots || other->passOnTime > 0.0f)
            continue;
        // Both sides are squared, so the limit is 4 for a reach of 2. Height does not count, and
        // the distance runs from the player's centre to the top torpedo, not to its owner.
        if (QoVecXZDistSqr(&p->centre, &stock->positions[top], nullptr) >
            kTorpedoRackPassOnReach * kTorpedoRackPassOnReach)
            continue;
        const int32_t slot = other->count;
        // The torpedo keeps its position and angles. With armTime at 0 it becomes the receiver's
        // newest and slides from here to its new place in the chain.
        other->positions[slot] = stock->positions[top];
        other->yaw[slot] = stock->yaw[top];
        other->pitch[slot] = stock->pitch[top];
        ++other->count;
        other->armTime = 0.0f;
        other->fresh = 1;
        other->passOnTime = kTorpedoRackPassOnTime;
        --stock->count;
        // At most one torpedo changes hands per call, and it goes to the first player slot that
        // qualifies, which need not be the nearest.
        return;
    }
}

}  // namespace

constinit int32_t Torpedo_CheatIndex = -1;
constinit int32_t Torpedo_TrailParticle = -1;
constinit int32_t Torpedo_BounceParticle = -1;
constinit QoHSpecial Torpedo_FallbackSpecial = {};
void (*Torpedo_HitHook)(void* target, int32_t kind, const QoVec* position,
                        int32_t playerIndex) = nullptr;
// A pointer rather than a direct call, so the drawing can be replaced; TorpedoResetForTests puts
// QoSpecialDraw back.
int32_t (*Torpedo_DrawSpecial)(const QoHSpecial* handle, const QoMtx* matrix,
                               uint32_t flags) = QoSpecialDraw;
constinit const TorpedoRegistration* Torpedo_Registrations = nullptr;

// The pool is a static array, so nothing is taken from the arena and only the records are reset.
void TorpedoPackets_InitPerm(uintptr_t*, uintptr_t*) { TorpedoPacket_ClearPool(); }

TorpedoPacket* TorpedoPacket_Take() {
    for (TorpedoPacket& packet : g_torpedoRackPool) {
        if (packet.flags & kTorpedoPacketTaken)
            continue;
        // Only the taken flag is set here. The other fields are as TorpedoPacket_Release or
        // TorpedoPacket_ClearPool left them, which is why both reset whole records.
        packet.flags |= kTorpedoPacketTaken;
        return &packet;
    }
    return nullptr;
}

void TorpedoPacket_Release(void** stock) {
    if (!stock)
        return;
    // The pointer is compared with the pool's own records, so a null pointer or one from elsewhere
    // resets nothing; the caller's pointer is cleared either way.
    for (TorpedoPacket& packet : g_torpedoRackPool)
        if (&packet == *stock)
            packet = TorpedoPacket{};
    *stock = nullptr;
}

void TorpedoPacket_ClearPool() {
    for (TorpedoPacket& packet : g_torpedoRackPool)
        packet = TorpedoPacket{};
}

TorpedoPacket* TorpedoPacket_OfOwner(const Bolt* record) {
    return record ? TorpedoRackOf(record->owner) : nullptr;
}

void TorpedoPacket_DropItems(TorpedoPacket* packet, int32_t count) {
    if (!packet || count <= 0)
        return;
    // A stray count above the five slots reads as five.
    const int32_t stored = TorpedoRackTop(packet) + 1;
    const int32_t n = count > stored ? stored : count;
    const QoVec up = {0.0f, 1.0f, 0.0f};
    // Works from the top slot downwards. With four stored and two to drop, slots 3 and 2 become
    // pickups and the count ends at 2.
    for (int32_t i = 1; i <= n; ++i)
        Pickups_SpawnCoins(0, 0, 0, 1, 0, &packet->positions[stored - i], &up, 5.0f, -1, 1.0f,
                           kGameObjectNoGround, 0, 1, 0);
    // Computed from the capped number, so a stray count is corrected too: 7 with one dropped
    // becomes 4.
    packet->count = uint8_t(stored - n);
}

int32_t TorpedoPacket_Capacity(const GameObject* character) {
    const CharTypeData* data = character ? TorpedoRackData(character) : nullptr;
    if (!data)
        return kTorpedoPacketDefaultCapacity;
    return data->torpedoCapacity > kTorpedoSlots ? kTorpedoSlots : data->torpedoCapacity;
}

void TorpedoPacket_DropGizmoTargets() {
    for (TorpedoPacket& stock : g_torpedoRackPool) {
        // Targets of other kinds stay. The kind is reset with the pointer, because the two are
        // passed on together to Torpedo_TargetPoint.
        if (stock.targetKind != kTorpedoTargetBlowUp && stock.targetKind != kTorpedoTargetGizmo)
            continue;
        stock.target = nullptr;
        stock.targetKind = kTorpedoTargetNone;
    }
}

void Torpedo_UpdateStock(GameObject* ch, int32_t fire, float reloadTime) {
    TorpedoPacket* stock = TorpedoRackOf(ch);
    if (!stock || Game_ControlMode == 1)
        return;
    const float dt = GameFrameTime;
    const BoltTypeRecord* boltType = BoltType_Get(TorpedoRackBoltIndex(ch), nullptr);
    // May end slightly below 0, so the tests elsewhere ask whether it is above 0 rather than equal
    // to it.
    if (ch->torpedoReload > 0.0f)
        ch->torpedoReload -= dt;

    // Whether one of the stock's bolts still flies.
    bool flying = ch->torpedoBoltOverride >= 0 &&
                  Bolt_FindLive(ch->torpedoBoltOverride, 0, ch, 0, 0) != nullptr;
    if (!flying)
        flying = Bolt_FindLive(TorpedoRackTypeBolt(ch), 0, ch, 0, 0) != nullptr;
    if (flying)
        stock->flags |= kTorpedoInFlight;
    else
        stock->flags &= ~kTorpedoInFlight;

    // Comes after the reload countdown and the in-flight flag, because the request is judged by
    // both as they stand this frame.
    if (fire)
        TorpedoRackRequest(ch, stock, reloadTime, boltType);

    const int32_t capacity = TorpedoRackCapacity(ch);
    // Each torpedo above the capacity goes in a burst of particles. With a stray count of 7 and a
    // capacity of 3 there are four rounds, at slots 4, 4, 4 and 3.
    while (stock->count > capacity) {
        if (boltType && boltType->trailParticle >= 0)
            TorpedoRackEmit(boltType->trailParticle, stock->positions[TorpedoRackTop(stock)],
                            kTorpedoRackTrimParticles, 0.0f, 0, 0);
        --stock->count;
    }

    TorpedoRackRearm(ch, stock, dt);
    // Runs after the re-arming, so a new torpedo is already part of the chain this frame, and
    // before the early return below, so the pass-on timer runs down even with an empty stock.
    Torpedo_UpdateChain(ch);

    if (stock->count == 0 || !boltType)
        return;
    // The farthest a bolt can fly in its life, so nothing out of reach is locked. A speed of 20
    // and a life of 2 s give 40, and the search receives 1600, the square.
    const float range = boltType->speed * boltType->lifeTime;
    void* found;
    int32_t kind = kTorpedoTargetNone;
    // No new search is made while a bolt flies towards a target: the held target counts as found
    // again, so its lock cannot drain or switch in mid-flight.
    if ((stock->flags & kTorpedoInFlight) && stock->target) {
        found = stock->target;
        kind = stock->targetKind;
    } else {
        found = Torpedo_FindTarget(WorldInfo_Current, &ch->pos, range * range, &kind, ch);
    }
    TorpedoRackLock(ch, stock, found, kind, dt);
    TorpedoRackMarker(ch);
}

int32_t Torpedo_Launch(GameObject* ch) {
    TorpedoPacket* stock = TorpedoRackOf(ch);
    if (!stock || stock->count == 0)
        return 0;
    const int32_t type = TorpedoRackBoltIndex(ch);
    if (type < 0)
        return 0;
    const QoVec from = stock->positions[TorpedoRackTop(stock)];
    QoVec aimed;
    const uint16_t yaw = Bolt_ActiveAim(ch, &aimed, 0);
    QoMtx m;
    QoMtxSetRotY(&m, yaw);
    Bolt* bolt = Bolt_Fire(ch, &from, &m, type, 0);
    // Nothing has been taken from the stock yet, so a bolt that could not be created costs no
    // torpedo.
    if (!bolt)
        return 0;
    bolt->behaviour |= kBoltHoming | kBoltTorpedo;
    --stock->count;
    // Torpedo_UpdateStock sets or clears this again from the live bolts each time it runs.
    stock->flags |= kTorpedoInFlight;
    const BoltTypeRecord* boltType = BoltType_Get(type, nullptr);
    if (ch->playerIndex >= 0 && boltType)
        Hint_Show(boltType->hint);
    return 1;
}

void Torpedo_UpdateChain(GameObject* ch) {
    TorpedoPacket* stock = TorpedoRackOf(ch);
    if (!stock)
        return;
    const float dt = GameFrameTime;
    stock->passOnTime = std::fmax(stock->passOnTime - dt, 0.0f);
    const int32_t count = stock->count > kTorpedoSlots ? kTorpedoSlots : stock->count;
    const float R = ch->radius;
    // Places come from the angles as the previous call left them; the second loop then turns the
    // angles for the next call.
    for (int32_t i = 0; i < count; ++i) {
        // The first torpedo sits three radii out and each further one 1.25 radii beyond it. For a
        // radius of 0.4 the distances are 1.2, 1.7 and 2.2.
        const float r = float(i) * R * 1.25f + 3.0f * R;
        const int yaw = int(stock->yaw[i] & 0xFFFF);
        const int pitch = int(stock->pitch[i] & 0xFFFF);
        const float cp = QoCosAng(pitch);
        const QoVec wanted = {ch->centre.x + QoSinAng(yaw) * cp * r,
                              ch->centre.y + QoSinAng(pitch) * r - 0.075f,
                              ch->centre.z + QoCosAng(yaw) * cp * r};
        QoVec& at = stock->positions[i];
        if (i == count - 1 && stock->armTime < kTorpedoArmTime) {
            // The fraction applies to what is left of the way this frame, not to a fixed start
            // point, so the torpedo still closes in when the character moves while it arms.
            const float f = TorpedoRackSlide(stock->armTime);
            at = {at.x + (wanted.x - at.x) * f, at.y + (wanted.y - at.y) * f,
                  at.z + (wanted.z - at.z) * f};
        } else {
            at = wanted;
        }
    }
    for (int32_t i = 0; i < count; ++i) {
        // The first torpedo aims for the point behind the character, half a turn from its heading
        // and with the pitch reversed. Each other one follows the slot before it, already turned
        // in this loop, so a turn travels down the chain with a growing lag.
        const int goalYaw = i == 0 ? int(ch->heading) + 0x8000 : int(stock->yaw[i - 1]);
        const int goalPitch = i == 0 ? -int(ch->pitch) : int(stock->pitch[i - 1]);
        stock->yaw[i] =
            uint32_t(AngleLerp16(int(stock->yaw[i]), goalYaw, kTorpedoRackChaseRate)) & 0xFFFF;
        stock->pitch[i] =
            uint32_t(AngleLerp16(int(stock->pitch[i]), goalPitch, kTorpedoRackChaseRate)) & 0xFFFF;
    }
    if (Torpedo_TrailParticle >= 0) {
        for (int32_t i = 0; i < count; ++i) {
            uint16_t a, b;
            if (i == 0) {
                a = uint16_t(stock->pitch[0] - 0x4000);
                b = uint16_t(stock->yaw[0] - 0x4000);
            } else {
                const QoVec line = {stock->positions[i].x - stock->positions[i - 1].x,
                                    stock->positions[i].y - stock->positions[i - 1].y,
                                    stock->positions[i].z - stock->positions[i - 1].z};
                a = b = 0;
                DirToAnglesYX(&line, &a, &b);
            }
            TorpedoRackEmit(Torpedo_TrailParticle, stock->positions[i], kTorpedoRackTrailRate, dt,
                            a, b);
        }
    }
    // Comes last, so the reach is measured from this frame's positions and the slot given away is
    // no longer needed by the loops above.
    TorpedoRackHandOver(ch, stock);
}

int32_t Torpedo_DrawStock(GameObject* ch) {
    TorpedoPacket* stock = TorpedoRackOf(ch);
    if (!stock)
        return 0;
    const BoltTypeRecord* boltType = BoltType_Get(TorpedoRackBoltIndex(ch), nullptr);
    const int32_t count = stock->count > kTorpedoSlots ? kTorpedoSlots : stock->count;
    const int tilt = ch->tilt[0];
    int32_t drawn = 0;
    for (int32_t i = 0; i < count; ++i) {
        QoMtx m;
        QoMtxSetIdentity(&m);
        int angle = 0x4000 - tilt;
        if (i == count - 1 && stock->armTime < kTorpedoArmTime)
            angle = int(float(AngleDiff16(0, tilt)) *
                        QoSinAng(int(stock->armTime / kTorpedoArmTime * 16384.0f)));
        QoMtxRotateX(&m, angle);
        QoMtxRotateY(&m, ch->heading);
        QoMtxAddTrans(&m, &stock->positions[i]);
        QoMtxScale3x3(&m, boltType ? boltType->scale : 1.0f);
        bool any = false;
        if (boltType) {
            // A known bolt type uses its own models only. If none of them exists the torpedo is
            // not drawn, because the fallback model serves just the case of a missing bolt type.
            for (const QoHSpecial& special : boltType->specials)
                if (QoSpecialExists(&special)) {
                    Torpedo_DrawSpecial(&special, &m, 0);
                    any = true;
                }
        } else if (QoSpecialExists(&Torpedo_FallbackSpecial)) {
            Torpedo_DrawSpecial(&Torpedo_FallbackSpecial, &m, 0);
            any = true;
        }
        // Counts torpedoes, not models, so one drawn from several specials adds 1.
        drawn += any ? 1 : 0;
    }
    return drawn;
}

int32_t Torpedo_RegisterAll() {
    int32_t n = 0;
    // The table ends at an entry without a name, and a null table gives 0. Numbers start at 1, and
    // an entry without an index pointer still uses one up: if the second of three has none, the
    // first gets 1, the third gets 3 and the result is 3.
    for (const TorpedoRegistration* r = Torpedo_Registrations; r && r->name; ++r) {
        ++n;
        if (r->index)
            *r->index = uint8_t(n);
    }
    return n;
}

void TorpedoResetForTests() {
    TorpedoPacket_ClearPool();
    Torpedo_CheatIndex = -1;
    Torpedo_TrailParticle = -1;
    Torpedo_BounceParticle = -1;
    Torpedo_FallbackSpecial = {};
    Torpedo_HitHook = nullptr;
    Torpedo_DrawSpecial = QoSpecialDraw;
    Torpedo_Registrations = nullptr;
}
