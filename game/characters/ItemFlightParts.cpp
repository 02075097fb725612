/*
 * Flies items on parts of the flying-parts pool, with a record beside each pool slot for the
 * item's side of the flight. Launch spawns the part, fills the record and sets the callbacks; from
 * then on the pool drives the flight through them: motion, the per-frame update, the character
 * test, landing, drawing and removal. Ending a flight goes through ItemFlight_Detach, which wipes
 * the record, so item, plug and life must be read out before it. Afterwards the item belongs to a
 * plug, a catcher or the item system. A record with a null item is idle.
 */
#include "game/characters/ItemFlightParts.h"

#include "davade/pc/qoreport.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qorand.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharHits.h"
#include "game/characters/CharModels.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/GameObjects.h"
#include "game/characters/gameobject.h"
#include "game/flow/CameraRecords.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/BlowUp.h"
#include "game/gizmos/GizmoPlug.h"
#include "game/gizmos/WareFlight.h"
#include "game/gizmos/WareGizmo.h"
#include "game/gizmos/WareTote.h"
#include "game/gizmos/Wares.h"
#include "game/hud/PartLife.h"
#include "game/interactions/CharInteractHelpers.h"
#include "game/interactions/GameSfx.h"
#include "game/levels/PartSeat.h"
#include "game/maths/gamegeom.h"
#include "game/maths/gameprobe.h"

#include <cmath>
#include <cstdio>

namespace {

// Indexed like FlyingParts_Pool: record i belongs to part i, which ItemFlight_PartOf relies on.
ItemFlightRecord ItemFlightParts_records[kFlyingPartSlots];

// Radians to 16-bit angle units, 65536 to a full turn: pi/2 becomes 16384.
constexpr float ItemFlightParts_toAngle = 32768.0f / 3.14159265f;
constexpr float ItemFlightParts_farAway = 2000000.0f;
constexpr float ItemFlightParts_smallSpinnerSize = 0.75f;
constexpr float ItemFlightParts_landingCap = 0.6f;
constexpr float ItemFlightParts_spinnerLandingScale = 0.2f;
constexpr float ItemFlightParts_landedTime = 6.0f;  // a caught-on-landing item's rest
constexpr float ItemFlightParts_restTime = 1.0f;    // any other landed item's rest
constexpr float ItemFlightParts_atHandHold = 0.5f;
constexpr float ItemFlightParts_repelShare = 0.6f;
constexpr float ItemFlightParts_repelStrength = 5.0f;
constexpr uint32_t ItemFlightParts_repelFilter = kRepelVertical | kRepelPlayers;
constexpr uint32_t ItemFlightParts_whipUser = 0x200;  // "has_whip", the type's second word
constexpr uint32_t ItemFlightParts_whipPutAway = 0x4000000;

// An item without a type reads as no flags set, so it flies as a plain item that neither spins,
// breaks nor expires.
uint32_t ItemFlightParts_word1(const GizItem* item) {
    return item && item->type ? uint32_t(item->type->flags) : 0u;
}
uint32_t ItemFlightParts_word2(const GizItem* item) {
    return item && item->type ? uint32_t(item->type->flags >> 32) : 0u;
}
bool ItemFlightParts_spinner(const GizItem* item) {
    return (ItemFlightParts_word1(item) & (kItemFlySpinner | kItemFlySmallSpinner)) != 0;
}
bool ItemFlightParts_breaks(const GizItem* item) {
    return (ItemFlightParts_word1(item) & (kItemFlyBreaks | kItemFlyConsumed)) != 0 ||
           (ItemFlightParts_word2(item) & kItemFly2BreaksOnContact) != 0;
}

QoVec ItemFlightParts_pos(const FlyingPart* p) {
    return {p->matrix.m[3][0], p->matrix.m[3][1], p->matrix.m[3][2]};
}

int32_t ItemFlightParts_angle(float radians) {
    // The mask wraps negative angles into one turn: -pi/2 rounds to -16384 and comes out as 49152.
    return int32_t(std::lround(radians * ItemFlightParts_toAngle)) & 0xFFFF;
}

// The item type's sound of the slot at the part, when the type names one.
void ItemFlightParts_sound(const FlyingPart* p, const GizItem* item, int32_t slot) {
    // A negative entry means the type has no sound for the slot.
    if (!item || !item->type || item->type->sounds[slot] < 0)
        return;
    const QoVec at = ItemFlightParts_pos(p);
    Sfx_PlayRaw(item->type->sounds[slot], &at, 0);
}

// The matrix that faces along the direction, pitched by it, turned by the
// spin about y (which advances at two turns a second); keeps the position.
void ItemFlightParts_face(FlyingPart* p, ItemFlightRecord* r, QoVec v) {
    // An item marked as at a hand faces backwards along its direction.
    if (r->itemFlags & kItemFlightAtHand)
        v = {-v.x, -v.y, -v.z};
    const int32_t yaw = ItemFlightParts_angle(std::atan2(v.x, v.z));
    // Sine and cosine come from the rounded yaw, so the pitch fits the very angle that goes into
    // the matrix.
    const float c = std::cos(float(yaw) / ItemFlightParts_toAngle);
    const float s = std::sin(float(yaw) / ItemFlightParts_toAngle);
    // v turned by -yaw about y: its forward part along z.
    const float forward = v.z * c + v.x * s;
    // For v = (3, 5, 4) the forward part is 5, so the item climbs at 45 degrees and the pitch is
    // -8192, wrapped to 57344.
    const int32_t pitch = ItemFlightParts_angle(-std::atan2(v.y, forward));
    // The 16 bits wrap by themselves at a full turn. A frame of 1/60 s adds 2184 units, the
    // fraction being cut off.
    r->spin = uint16_t(r->spin + int32_t(GameFrameTime * float(kItemFlightSpinRate)));
    // Saved first, because the matrix is built anew below and would lose the position.
    const QoVec at = ItemFlightParts_pos(p);
    QoMtx m;
    // At pitch 0 the quarter turn lays the item's y axis level along the flight; the pre-rotation
    // then spins the item about that axis.
    QoMtxSetRotX(&m, 0x4000 - pitch);
    QoMtxRotateY(&m, yaw);
    QoMtxPreRotateY(&m, r->spin);
    QoMtxSetTrans(&m, &at);
    p->matrix = m;
}

// Ends the flight and gives the item back to the item system: kept by the
// removal hook, else dropped.
void ItemFlightParts_giveBack(FlyingPart* p, bool consult) {
    ItemFlightRecord* r = ItemFlight_Of(p);
    GizItem* item = r ? r->item : nullptr;
    if (item && consult && ItemFlight_RemovalHook && ItemFlight_RemovalHook(item, p)) {
        // The hook may have ended the flight itself, so the record is read again and detached only
        // if it still holds an item.
        if (ItemFlight_Of(p)->item)
            ItemFlight_Detach(p);
        return;
    }
    // The links go before Drop runs, so the item no longer points at the part by then. The item
    // was copied above because this wipes the record.
    ItemFlight_Detach(p);
    if (item)
        item->Drop();
}

// For a fall below the kill height: the removal hook is not asked, so even a landed item is
// dropped.
void ItemFlightParts_drop(FlyingPart* p) { ItemFlightParts_giveBack(p, false); }

// The item goes to the plug the flight aims at; true when the plug took it
// (the flight then ends).
bool ItemFlightParts_giveToPlug(FlyingPart* p, ItemFlightRecord* r) {
    GizmoPlug* plug = r->target.plug;
    GizItem* item = r->item;
    // False leaves the flight untouched and the caller carries on with it.
    if (!plug || !item || plug->pluggedMask || !plug->IsShownAndActive())
        return false;
    ItemFlight_Detach(p);
    // A refusal also answers true: the flight is already over and the record empty, so the callers
    // have to stop there.
    if (GizmoPlug::PlugIn(plug, GizItem_GetPlugIds(item), item, nullptr))
        return true;
    // Refused: it lies where the flight ended.
    item->flagsB |= kGizItemAvailable;
    item->SetVisible(1);
    return true;
}

// Whether the character's carried items hold the item already.
// A landed item rests where it lies.
int32_t ItemFlightParts_keepLanded(GizItem* item, FlyingPart* part) {
    const ItemFlightRecord* r = ItemFlight_Of(part);
    // The item must still point at this part; one that has since gone to another flight is not put
    // to rest by its old part.
    if (!item || !r || !(r->itemFlags & kItemFlightLanded) || item->flight != part)
        return 0;
    GizItem_OnRest(item);
    return 1;
}

// The flight's test against the level's characters, once a frame while it
// flies: a character whose body (an ellipsoid about its middle) the item's
// sphere touches is hit (ItemFlight_HitCharacter). The thrower, a character
// out of play and the one it last met are passed by.
void ItemFlightParts_touchCharacters(FlyingPart* p) {
    ItemFlightRecord* r = ItemFlight_Of(p);
    if (!r || !r->item || !GameObjects || (p->state & kFlyingPartAtRest))
        return;
    const QoVec at = ItemFlightParts_pos(p);
    constexpr uint32_t kInPlay = kCharFlagInUse | kCharFlagActive | kCharFlagVisible;
    for (int32_t i = 0; i < NumGameObjects; ++i) {
        GameObject* c = &GameObjects[i];
        // All three in-play bits are needed, not just one of them.
        if (c == r->thrower || c == r->lastHit || (c->charFlags & kInPlay) != kInPlay)
            continue;
        // The body's middle lies half the collision height above pos, and the same half is the
        // ellipsoid's vertical half-axis.
        const float half = c->collisionHeight * 0.5f;
        const QoVec middle = {c->pos.x, c->pos.y + half, c->pos.z};
        if (!EllipsoidsOverlap(&at, p->radius, p->radius, &middle, c->radius, half))
            continue;
        // Noted before the hit, which may wipe the record; written afterwards it would leave a
        // stale character in an idle slot. Only one character is remembered, so after meeting
        // another the item can meet the first again.
        r->lastHit = c;
        // A bounce answers 0 and the search goes on from the same position, so one frame can hit
        // several characters. It stops once the part is dead or has lost its item.
        if (ItemFlight_HitCharacter(p, c) || !(p->state & kFlyingPartLive) || !r->item)
            return;
    }
}

}  // namespace

// Set at compile time, so the hook is in place before other static objects are constructed. A null
// hook is allowed: items are then dropped.
constinit ItemFlightKeepHook ItemFlight_RemovalHook = ItemFlightParts_keepLanded;

ItemFlightRecord* ItemFlight_Of(const FlyingPart* part) {
    const int32_t slot = Parts_SlotOf(part);
    return slot < 0 ? nullptr : &ItemFlightParts_records[slot];
}

float ItemFlight_LifeLeft(const FlyingPart* part) {
    const ItemFlightRecord* r = ItemFlight_Of(part);
    return r ? r->life : 0.0f;
}

FlyingPart* ItemFlight_PartOf(const GizItem* item) {
    // Idle records hold a null item, so without this test a null would match a live part that
    // carries no item.
    if (!item)
        return nullptr;
    for (int32_t i = 0; i < kFlyingPartSlots; ++i)
        if (ItemFlightParts_records[i].item == item &&
            (FlyingParts_Pool[i].state & kFlyingPartLive))
            return &FlyingParts_Pool[i];
    return nullptr;
}

FlyingPart* ItemFlight_Launch(GameObject* thrower, const QoHSpecial* model, GizItem* item,
                              const QoMtx* start, const QoVec* velocity, int32_t throwFlags,
                              const ItemFlightTarget* target, float life) {
    if (!item || !start)
        return nullptr;
    const uint32_t w1 = ItemFlightParts_word1(item);
    const uint32_t w2 = ItemFlightParts_word2(item);
    const bool spinner = ItemFlightParts_spinner(item);
    PartSpawnDescriptor d = Parts_DefaultDescriptor;
    d.matrix = start;
    d.velocity = velocity;
    d.model = model;
    d.instance = -1;
    d.owner = thrower;
    // A small spinner of radius 0.4 collides with a radius of 0.3.
    d.radius = d.radius2 =
        item->radius * ((w1 & kItemFlySmallSpinner) ? ItemFlightParts_smallSpinnerSize : 1.0f);
    if (throwFlags & kItemThrowHard)
        d.flags = (w1 & (kItemFlyBreaks | kItemFlyConsumed)) ? kItemPartHardBreakFlags
                                                             : kItemPartHardFlags;
    else
        d.flags = kItemPartFlags;
    if (spinner)
        d.flags |= kPartStopAtContact;
    d.gravity = kItemFlightGravityPull;
    d.byte0 = 48;
    // The flight counts the item's life itself (held at 0, see
    // ItemFlight_Update): the pool's own countdown is left for the rest
    // after landing.
    d.life = 0.0f;
    const int32_t kind = target ? target->kind : kItemFlightNoTarget;
    // A target of another kind, or none, gives a free flight with the launch velocity.
    const bool homing = kind == kItemFlightToCharacter || kind == kItemFlightToGizmo ||
                        kind == kItemFlightToGizmoUse;
    if (kind == kItemFlightToCharacter && target->character &&
        (target->character->charFlags & 0x20000000u))
        d.flags |= kPartNoCollision;
    d.callbacks = FlyingPartCallbacks{};
    // Homing wins over spinning: a homing spinner starts on the arch and gets ItemFlight_SpinStep
    // only if the arch ends without the item being handed over.
    d.callbacks.move = homing ? ItemFlight_HomeStep : spinner ? ItemFlight_SpinStep : nullptr;
    d.callbacks.perFrame = ItemFlight_Update;
    d.callbacks.rest = ItemFlight_Landed;
    d.callbacks.kill = ItemFlight_Removed;
    d.callbacks.drawFilter = ItemFlight_Draw;
    d.callbacks.alive = ItemFlightParts_touchCharacters;
    FlyingPart* p = Parts_Spawn(&d, 0);
    if (!p)
        return nullptr;  // the item stays where it was
    ItemFlightRecord& r = *ItemFlight_Of(p);
    // The record is filled only after the spawn has worked, so a full pool leaves no link between
    // item and part.
    r = ItemFlightRecord{};
    r.item = item;
    // This and r.item are the two halves of one link; ItemFlight_Detach undoes both.
    item->flight = p;
    r.thrower = thrower;
    r.homing = homing ? 1 : 0;
    r.spinning = spinner ? 1 : 0;
    r.farAway = ItemFlightParts_farAway;
    r.life = life;
    r.throwFlags = throwFlags;
    if (target) {
        r.target = *target;
        if (kind == kItemFlightToCharacter && target->character) {
            const GameObject* c = target->character;
            r.targetPoint = c->pos;
            // Midway between pos and the top point: heights 1 and 3 give 2. The point is taken
            // once at launch, so the arch does not follow a character that moves on.
            r.targetPoint.y = 0.5f * (c->pos.y + c->topPoint.y);
        } else {
            r.targetPoint = target->point;
        }
        if (kind == kItemFlightToGizmo || kind == kItemFlightToGizmoUse) {
            r.itemFlags |= kItemFlightHomingHold;
            // At zero the hold ends in the first update with a nonzero frame time after homing
            // stops, unless ItemFlight_AttachToHand sets a longer one.
            r.holdTimer = 0.0f;
        }
    }
    // The thrower's hit bits are fixed at launch; what the thrower does later in the flight does
    // not change them.
    r.hitFlags = Char_HitTypeBits(thrower);
    if (w2 & kItemFly2LaunchHit)
        r.hitFlags |= 0x10000;
    if (throwFlags & kItemThrowHard)
        r.hitFlags |= 0x20000;
    // Set here already, so the item's position is right before the first ItemFlight_Update.
    item->current = ItemFlightParts_pos(p);
    // The throw's record for whoever checks the running game from outside
    // (with the camera records).
    if (GameCam_RecordsOn()) {
        char line[128];
        std::snprintf(line, sizeof line,
                      "item thrown: %s from %.3f %.3f %.3f speed %.3f %.3f %.3f\n", item->name,
                      double(item->current.x), double(item->current.y), double(item->current.z),
                      double(velocity ? velocity->x : 0.0f), double(velocity ? velocity->y : 0.0f),
                      double(velocity ? velocity->z : 0.0f));
        QoDebugPrint(line);
    }
    return p;
}

void ItemFlight_Detach(FlyingPart* part) {
    ItemFlightRecord* r = ItemFlight_Of(part);
    if (!r)
        return;
    // An item that already points at another part keeps that link.
    if (r->item && r->item->flight == part)
        r->item->flight = nullptr;
    // Callbacks and record are cleared before the kill, so ItemFlight_Removed cannot run for this
    // flight and give the item back a second time.
    part->callbacks = FlyingPartCallbacks{};
    *r = ItemFlightRecord{};
    Parts_Kill(part, kFlyingPartKillQuiet);
}

void ItemFlight_SpinStep(FlyingPart* part, float dt) {
    ItemFlightRecord* r = ItemFlight_Of(part);
    if (!r || (part->state & kFlyingPartAtRest))
        return;
    // Facing comes first and keeps the position, which the lines below then move on.
    ItemFlightParts_face(part, r, part->velocity);
    part->matrix.m[3][0] += part->velocity.x * dt;
    part->matrix.m[3][1] += part->velocity.y * dt;
    part->matrix.m[3][2] += part->velocity.z * dt;
    // Gravity is added after the move: with velocity.y 2, gravity -5 and dt 0.1 the item rises 0.2
    // and leaves the frame at 1.5.
    part->velocity.y += dt * part->gravity;
}

void ItemFlight_HomeStep(FlyingPart* part, float) {
    ItemFlightRecord* r = ItemFlight_Of(part);
    if (!r || (part->state & kFlyingPartAtRest))
        return;
    // The place is worked out from the start and the age each time, not added up frame by frame,
    // so no error builds up along the arch.
    const QoVec d = {r->targetPoint.x - part->start.x, r->targetPoint.y - part->start.y,
                     r->targetPoint.z - part->start.z};
    // A target 5.6 units away takes 2 seconds, and the arch then rises 1 unit above the straight
    // line at half time. At distance 0 the time is 0 and the branch below is skipped, so nothing
    // is divided by it.
    const float t = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) / kItemFlightHomingSpeed;
    if (part->age < t) {
        const float f = part->age / t;
        const float q = 1.0f - f;
        QoVec offset = {d.x * f, d.y * f, d.z * f};
        // An arch whose height is half the flight's time in units.
        offset.y += std::sin(q * 3.14159265f) * (t * 0.5f);
        const QoVec old = ItemFlightParts_pos(part);
        const QoVec now = {part->start.x + offset.x, part->start.y + offset.y,
                           part->start.z + offset.z};
        if (r->spinning) {
            // A spinner faces along the offset from its start, not along its momentary velocity.
            ItemFlightParts_face(part, r, offset);
        } else {
            // Two turns a second about x. This rebuilds the matrix, so the position is set after
            // it.
            QoMtxSetRotXf(&part->matrix, part->age * 720.0f * 3.14159265f / 180.0f);
        }
        QoMtxSetTrans(&part->matrix, &now);
        const float frame = GameFrameTime;
        // The velocity is measured from the step just made, so an item whose arch ends flies on at
        // the speed it had. A frame time of 0 gives no velocity instead of a division by zero.
        part->velocity = frame != 0.0f ? QoVec{(now.x - old.x) / frame, (now.y - old.y) / frame,
                                               (now.z - old.z) / frame}
                                       : QoVec{};
        return;
    }
    // Arrived.
    GizItem* item = r->item;
    // A use point only tries the plug; if that fails the item falls on. A plain gizmo target also
    // gives back items that break.
    if (r->target.kind == kItemFlightToGizmoUse && ItemFlightParts_giveToPlug(part, r))
        return;
    if (r->target.kind == kItemFlightToGizmo && item) {
        if (ItemFlightParts_giveToPlug(part, r))
            return;
        if (ItemFlightParts_breaks(item)) {
            ItemFlightParts_giveBack(part, true);
            return;
        }
    }
    // Not handed over: swapping the move callback makes this arrival happen once, and lets
    // ItemFlight_Update run down the homing hold.
    r->homing = 0;
    part->callbacks.move = r->spinning ? ItemFlight_SpinStep : nullptr;
}

void ItemFlight_Update(FlyingPart* part) {
    ItemFlightRecord* r = ItemFlight_Of(part);
    if (!r || !r->item)
        return;
    GizItem* item = r->item;
    item->current = ItemFlightParts_pos(part);
    if (item->current.y < GetKillHeight(WorldInfo_Current)) {
        ItemFlightParts_drop(part);
        return;
    }
    // The hold runs down only once the homing arch is over.
    if ((r->itemFlags & kItemFlightHomingHold) && part->callbacks.move != ItemFlight_HomeStep) {
        r->holdTimer -= GameFrameTime;
        if (r->holdTimer < 0.0f) {
            r->holdTimer = 0.0f;
            r->itemFlags &= ~kItemFlightHomingHold;
        }
    }
    // A launch with life 0 has no time limit. When a life runs out, only types with
    // kItemFlyExpires are given back; others skip the rest of this frame and then fly on with life
    // 0.
    if (r->life > 0.0f) {
        r->life -= GameFrameTime;
        if (r->life <= 0.0f) {
            r->life = 0.0f;
            if (ItemFlightParts_word1(item) & kItemFlyExpires)
                ItemFlightParts_giveBack(part, true);
            return;
        }
    }
    // An owned item's type counts as thrown by its holder.
    GameObject* holder = item->holder;
    // The mask has 64 bits, so higher type indices are left out: type 5 sets 0x20.
    if (holder && (item->flagsB & kGizItemOwned) && item->type && item->type->typeIndex < 64)
        holder->thrownThisFrame |= uint64_t(1) << item->type->typeIndex;
    if (part->state & kFlyingPartAtRest) {
        // A resting item can push characters away but is not caught by a receiver, as the step
        // ends here.
        if (ItemFlightParts_word1(item) & kItemFlyRepels)
            Chars_RepelFromPoint(&item->current, item->radius * ItemFlightParts_repelShare, nullptr,
                                 nullptr, nullptr, nullptr, 0, ItemFlightParts_repelStrength,
                                 ItemFlightParts_repelFilter);
        return;
    }
    // Each frame of the flight on the record (see the throw's above).
    if (GameCam_RecordsOn()) {
        char line[96];
        std::snprintf(line, sizeof line, "item flies: %s at %.3f %.3f %.3f\n", item->name,
                      double(item->current.x), double(item->current.y), double(item->current.z));
        QoDebugPrint(line);
    }
    // A receiver in reach catches it.
    GameObject* c = r->receiver;
    const uint32_t ready = kCharFlagInUse | kCharFlagActive;
    if (!(r->itemFlags & kItemFlightHasReceiver) || !c || (c->charFlags & ready) != ready ||
        c->health == 0)
        return;
    const CharTypeData* data = CharType_Data(c->type);
    // A whip user whose whip is not put away lets a whip item fly past.
    const bool whip = data && (data->flagWords[1] & ItemFlightParts_whipUser) &&
                      !(c->moveFlags4 & ItemFlightParts_whipPutAway);
    if (whip && (ItemFlightParts_word1(item) & kGizItemFlagWhip))
        return;
    const float dx = part->matrix.m[3][0] - c->pos.x;
    const float dz = part->matrix.m[3][2] - c->pos.z;
    // Only the distance on the ground counts, not the height. Radii of 0.3 and 0.1 give a reach of
    // 0.5, compared squared to spare the root.
    const float reach = c->radius + part->radius + 0.1f;
    if (dx * dx + dz * dz >= reach * reach)
        return;
    // Picked up before the detach, because the remaining life is read from the record. If the
    // pick-up fails the flight goes on and is tried again next frame.
    if (!Char_PickUpItem(c, item, 1, 1, 0, r->life, 1))
        return;
    ItemFlight_Detach(part);
    // An id of -1 stands for no such context; unchecked, it would match a character whose
    // contextId is -1.
    if (CharContextId_Throw_Targeting != -1 && c->ctx.contextId == CharContextId_Throw_Targeting)
        Char_EnterContext(c, kCharContextNone, -1);
}

void ItemFlight_Landed(FlyingPart* part) {
    ItemFlightRecord* r = ItemFlight_Of(part);
    if (!r || !r->item)
        return;
    // The landed flag has to be set before the part is removed: ItemFlightParts_keepLanded keeps
    // only items that carry it.
    r->itemFlags = (r->itemFlags & ~kItemFlightAtHand) | kItemFlightLanded;
    if ((part->flags & kPartDieAtRest) || (part->state & kFlyingPartBodyContact) ||
        r->target.blowUp) {
        ItemFlight_Arrive(part);
        return;
    }
    // Cleared so that landing is handled once for this flight.
    part->callbacks.rest = nullptr;
    if (r->itemFlags & kItemFlightHasReceiver) {
        part->life = ItemFlightParts_landedTime;
        GizItem_OnRest(r->item);
        return;
    }
    // It lies still for a moment; then the removal hook decides (a landed
    // item rests where it lies).
    part->life = ItemFlightParts_restTime;
}

void ItemFlight_Arrive(FlyingPart* part) {
    ItemFlightRecord* r = ItemFlight_Of(part);
    if (!r || !r->item)
        return;
    GizItem* item = r->item;
    // A use-point plug gets the item before the sound and the slowing; a plain gizmo's plug gets
    // it only after the blow-up's hit.
    if (r->target.kind == kItemFlightToGizmoUse && ItemFlightParts_giveToPlug(part, r))
        return;
    part->callbacks.move = nullptr;
    r->homing = 0;
    // Only upward speed is cut: 2 becomes 0.6, while -3 stays. For a spinner the scaling below
    // then leaves 0.12 of the 0.6.
    if (ItemFlightParts_word1(item) & kItemFlyCapsLanding)
        part->velocity.y = std::fmin(part->velocity.y, ItemFlightParts_landingCap);
    if (r->spinning) {
        part->velocity.x *= ItemFlightParts_spinnerLandingScale;
        part->velocity.y *= ItemFlightParts_spinnerLandingScale;
        part->velocity.z *= ItemFlightParts_spinnerLandingScale;
    }
    ItemFlightParts_sound(part, item, kGizItemSfxPutdown);
    // A blow-up it was thrown at takes the hit, while it still stands.
    if (BlowUp* blowUp = BlowUp_From(r->target.blowUp)) {
        // Cleared before the hit, so a later landing of the same flight cannot hit it again.
        r->target.blowUp = nullptr;
        if (blowUp->IsStanding())
            blowUp->Hit(WorldInfo_Current);
    }
    if (r->target.kind == kItemFlightToGizmo && ItemFlightParts_giveToPlug(part, r))
        return;
    // The record is read again, as the hit may have ended the flight. A rest callback still in
    // place means this landing has not set the rest time yet.
    if (ItemFlight_Of(part)->item && part->callbacks.rest == ItemFlight_Landed) {
        part->callbacks.rest = nullptr;
        part->life = ItemFlightParts_restTime;
    }
}

int32_t ItemFlight_Draw(FlyingPart* part) {
    ItemFlightRecord* r = ItemFlight_Of(part);
    if (!r || !r->item || !r->item->object || !Parts_BlinkVisible(part))
        return 0;
    // A copy, so that the shift below affects the item's object but not the flight's position.
    QoMtx m = part->matrix;
    QoVec up;
    QoMtxGetYAxis(&m, &up);
    const float pivot = r->item->centreHeight;
    // Shifts back along the item's own up axis, so it turns about its centre: upright with a
    // centre height of 0.5, a part at y 2 puts the object at y 1.5.
    m.m[3][0] -= up.x * pivot;
    m.m[3][1] -= up.y * pivot;
    m.m[3][2] -= up.z * pivot;
    r->item->SetMatrix(&m);
    return 0;
}

void ItemFlight_Removed(FlyingPart* part, int32_t) {
    ItemFlightRecord* r = ItemFlight_Of(part);
    // A flight already detached has no item here, so it is not given back twice.
    if (!r || !r->item)
        return;
    ItemFlightParts_giveBack(part, true);
}

bool ItemFlight_AttachToHand(GameObject* character, GizItem* item) {
    FlyingPart* part = item ? item->flight : nullptr;
    ItemFlightRecord* r = ItemFlight_Of(part);
    if (!character || !r || r->item != item || !(part->state & kFlyingPartLive))
        return false;
    const CharTypeData* data = CharType_Data(character->type);
    const int32_t locator = data ? data->singleLocators[kCharLocThrow] : -1;
    const bool hand = locator >= 0 && locator < kGameObjectLocators && character->model &&
                      CharModel_HasLocator(character->model, locator);
    // Cleared before seating, so a failed attempt does not leave the item marked as at the hand.
    r->itemFlags &= ~kItemFlightAtHand;
    if (!Part_SeatOnSource(part, hand ? &character->locators[locator] : nullptr, &character->pos))
        return false;
    // Without clearing both, the move steps would skip the part as resting and the removal hook
    // would keep the item as landed.
    part->state &= ~kFlyingPartAtRest;
    r->itemFlags &= ~kItemFlightLanded;
    // The flight stays alive while the item is carried; only a character not yet carrying it picks
    // it up.
    if (!Char_IsCarrying(character, item))
        Char_PickUpItem(character, item, 1, 1, 0, r->life, 1);
    r->holdTimer = ItemFlightParts_atHandHold;
    r->itemFlags |= kItemFlightAtHand;
    return true;
}

int32_t ItemFlight_HitDamage(const GizItem* item, const GameObject* character) {
    // With a damage of 4 a player loses 1 and another character 4. A damage of 0 stays 0 for both.
    const int32_t damage = item && item->type ? item->type->damage : 0;
    return character && character->playerIndex >= 0 && damage != 0 ? 1 : damage;
}

int32_t ItemFlight_HitCharacter(FlyingPart* part, GameObject* character) {
    ItemFlightRecord* r = ItemFlight_Of(part);
    if (!r || !r->item || !character)
        return 1;
    GizItem* item = r->item;
    // The receiver is never hurt; ItemFlight_Update does the catching.
    if ((r->itemFlags & kItemFlightHasReceiver) && character == r->receiver)
        return 0;
    const uint32_t w1 = ItemFlightParts_word1(item);
    const uint32_t w2 = ItemFlightParts_word2(item);
    // Types that expire deal no damage on contact and go straight on to breaking or bouncing.
    if (!(w1 & kItemFlyExpires)) {
        if (w2 & kItemFly2Harmless)
            return 1;
        // A copy, so the heavy bits are not stored in the record.
        uint32_t hitFlags = r->hitFlags;
        if (w2 & kItemFly2HeavyHits)
            hitFlags |= 0xC0000;
        const int32_t damage = ItemFlight_HitDamage(item, character);
        if (damage != 0)
            Char_TakeHit(r->thrower, character, float(damage), hitFlags, 0, 1);
    }
    if (ItemFlightParts_breaks(item)) {
        ItemFlightParts_giveBack(part, true);
        return 1;
    }
    ItemFlightParts_sound(part, item, kGizItemSfxBash);
    // Spinners keep their own turning; others start to tumble at random.
    if (!r->spinning) {
        part->flags |= kPartRandomSpin;
        Parts_RandomiseSpin(part);
    }
    // Back the way it came, give or take 45 degrees.
    const int16_t turn = int16_t(0xA000 - QoRand16() / 4);
    const float a = float(turn) / ItemFlightParts_toAngle;
    const QoVec v = part->velocity;
    const float x = v.x * std::cos(a) + v.z * std::sin(a);
    const float z = v.z * std::cos(a) - v.x * std::sin(a);
    part->velocity = {x * 0.25f, std::fabs(v.y), z * 0.25f};
    // The homing or spin motion ends with the bounce, but r->spinning stays set, so a spinner is
    // still slowed on landing.
    part->callbacks.move = nullptr;
    r->homing = 0;
    return 0;
}

// Only records and hook are reset; live parts in the pool keep their callbacks.
void ItemFlightPartsResetForTests() {
    for (ItemFlightRecord& r : ItemFlightParts_records)
        r = ItemFlightRecord{};
    ItemFlight_RemovalHook = ItemFlightParts_keepLanded;
}
