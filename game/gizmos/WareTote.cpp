/*
 * Keeps the chain of items a character carries and moves each one between stowed, taking out,
 * held, putting away and away. Picking up takes a record from the character's fixed pool, links it
 * at the tail and holds or stows it; giving up wipes the record and returns it to the pool.
 * Animated changes start an item interaction and are completed by the per-frame update once that
 * interaction is no longer running. The capability and plug masks on the character are rebuilt
 * from the chain, so a change of state or membership has to be followed by a recompute. Any call
 * that can put an item down may free records, so a walk has to save its next pointer first.
 */
#include "game/gizmos/WareTote.h"

#include "davade/qomath/qomtx.h"
#include "game/characters/BlastApplySeams.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharDeaths.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/GameAnimData.h"
#include "game/characters/ItemFlightParts.h"
#include "game/characters/PairMoveChoice.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/GizmoReleaseSeams.h"
#include "game/gizmos/GizmoPlug.h"
#include "game/gizmos/ItemHookSlots.h"
#include "game/gizmos/LevelProp.h"
#include "game/gizmos/WareDeeds.h"
#include "game/gizmos/WareGizmo.h"
#include "game/gizmos/WareToss.h"
#include "game/gizmos/Wares.h"
#include "game/levels/GameConfig.h"
#include "game/levels/leveldata.h"
#include "game/maths/gamemaths.h"
#include "game/progress/CoinDropSeams.h"
#include "game/progress/GameplayLookups.h"

#include <cstring>

// Used when a type's own action entry is negative. With -1 here as well, WareToteAnimTime returns
// its half-second minimum, so the interaction still gets a positive timer.
constinit int16_t Carry_TakeOutAnim = -1;
constinit int16_t Carry_PutAwayAnim = -1;
// While the character is in this context Char_EquipBestItem refuses to change items. The default
// of -1 matches no context, because WareToteInState rejects negative ids.
constinit int32_t Carry_NoChangeState = -1;
// Called when a carried explosive runs out of life, after its destroy effects and before its
// record is discarded, so the item is still linked to the character during the call.
void (*Carry_ItemExplodedHook)(GizItem*, const QoVec*) = nullptr;
int32_t (*Carry_PlayerBoltHook)(GameObject*) = nullptr;

namespace {

constexpr float kWareToteMinAnimTime = 0.5f;
// A growth from scale 0 to 1 takes 0.5 seconds at the slow rate and about 0.15 seconds at the fast
// one.
constexpr float kWareToteSlowScale = 2.0f;  // units per second
constexpr float kWareToteFastScale = 6.5f;
constexpr float kWareToteSupercarryRespawn = 5.0f;
constexpr float kWareToteDefaultRespawn = 3.0f;
constexpr float kWareToteAmmoOutHold = 0.5f;
constexpr float kWareToteCoinSpread = 2.0f;
constexpr float kWareToteNoHeight = 2000000.0f;
constexpr int32_t kWareToteDefaultSlots = 5;
// A default item whose type has at least one of these flags follows the caller's wish to be in
// hand and current; the others start stowed.
constexpr uint64_t kWareToteDefaultInHand = uint64_t(0x8039) << 32;
constexpr uint64_t kWareToteOtherMeans = 0x4000000 | 0x8000000 | (uint64_t(0x1) << 32);
constexpr int32_t kWareToteHeldLayer = 1;  // extraInsts: worn, held, second held
constexpr int32_t kWareToteFightStyles = 5;
constexpr int16_t kWareToteFightBases[kWareToteFightStyles] = {0, 0, 256, 1981, 736};
constexpr uint8_t kWareToteFightSpeed = 4;
constexpr uint32_t kWareToteLevelFlagAI = 0x2;

// The game-data flags of an animation.
constexpr uint32_t kWareToteAnimHide = 0x80000000;
constexpr uint32_t kWareToteAnimPutAll = 0x100000;
constexpr uint32_t kWareToteAnimItemEvent = 0x40000000;
constexpr uint32_t kWareToteAnimEquipGun = 0x200000;
constexpr uint32_t kWareToteAnimNoScale = 0x400000;
constexpr uint32_t kWareToteAnimWhipHide = 0x1000000;
// Character flags that hide a whip together.
constexpr uint32_t kWareToteWhipHideFlags = 0x100 | 0x80;

// No model or no game data gives 0, which makes the update take none of its animation branches.
uint32_t WareToteReadAnimFlags(const GameObject* ch) {
    const GAMEANIMDATA* data =
        ch->model ? CharAnim_GetGameData(ch->model, CharAnimPlayer_GetAnim(&ch->anim)) : nullptr;
    return data ? data->flags : 0u;
}

GizItemType* WareToteType(const CarriedItem* r) { return r && r->item ? r->item->type : nullptr; }

// An empty record or an item without a type gives 0, so flag tests on it fail without separate
// null checks.
uint64_t WareToteFlags(const CarriedItem* r) {
    const GizItemType* t = WareToteType(r);
    return t ? t->flags : 0;
}

bool WareToteOwned(const GizItem* item) { return item && (item->flagsB & kGizItemOwned); }

bool WareTotePlayer(const GameObject* ch) { return ch->playerIndex != -1; }

bool WareToteMayCarry(const GameObject* ch) { return ch->itemUseWord >= 0; }

bool WareToteInState(const GameObject* ch, int32_t id) {
    return id >= 0 && ch->ctx.contextId == id;
}

// The record is the target of a running put-away or take-out.
bool WareToteAnimating(const GameObject* ch, const CarriedItem* r) {
    // The target alone is not enough, since throws and other deeds use the same field. The update
    // reads a false result for a record still marked putting away or taking out as the sign that
    // the move has ended and must be completed.
    return Char_InItemState(ch) && ch->itemTarget == r &&
           (ch->itemKind == kItemDeedPutAway || ch->itemKind == kItemDeedTakeOut);
}

// The type names a hold locator.
bool WareToteHasHold(const GizItemType* t) {
    return t && t->holdLocator.locator >= 0 && t->holdLocator.locator < kGameObjectLocators;
}

// The hold locator can take the item: every character's model is taken to
// have the locators its item types name, so a type with a hold locator can
// always be held.
bool WareToteHoldFree(const GameObject*, const GizItemType* t) { return WareToteHasHold(t); }

// An item is busy elsewhere while another character holds it (a shared
// item that a second character took).
bool WareToteBusyElsewhere(const GameObject* ch, const GizItem* item) {
    return item && item->holder && item->holder != ch;
}

// A record is blocked while its type may not be taken out: it is never
// held, and one in hand is put away.
bool WareToteBlocked(const CarriedItem* r) {
    return (WareToteFlags(r) & kGizItemFlagCannotBeTakenOut) != 0;
}

// The character may carry an item of the type: it needs a type and must not
// be a template item or a used-up one.
bool WareToteMayUse(const GameObject*, const GizItem* item) {
    return item->type && !(item->flagsA & (kGizItemTemplate | kGizItemUsedUp));
}

int32_t WareTotePutAwayCount(const GizItemType* t) {
    return t ? int32_t(t->counts & kGizItemPutAwayCountMask) : 0;
}

// A free put-away slot of the type on the character: the first put-away
// locator that no other carried record sits on (same model locator, or one
// its block marks as also taken); -1 when none.
int32_t WareToteFreeSlot(const GameObject* ch, const CarriedItem* record) {
    const GizItemType* t = WareToteType(record);
    const int32_t count = WareTotePutAwayCount(t);
    for (int32_t i = 0; i < count && i < 2; ++i) {
        const GizItemLocator& want = t->putAwayLocators[i];
        bool taken = false;
        for (const CarriedItem* r = ch->carriedHead; r && !taken; r = r->next) {
            if (r == record || !r->locator || r->state == kCarryAway)
                continue;
            // Occupancy is tested both ways: the wanted slot may block the place in use, or the
            // place in use may block the wanted slot. If the wanted slot has alsoOccupies 0x20, a
            // record on locator 5 takes it, because 1 << 5 is 0x20. The masks cover locators 0 to
            // 15; higher ones clash by equality alone. A held record counts too, through its hold
            // locator.
            const int16_t at = r->locator->locator;
            taken = at == want.locator ||
                    (at >= 0 && at < 16 && (want.alsoOccupies & (1u << at))) ||
                    (want.locator >= 0 && want.locator < 16 &&
                     (r->locator->alsoOccupies & (1u << want.locator)));
        }
        if (!taken)
            return i;
    }
    return -1;
}

void WareToteStopEffect(CarriedItem* r) { r->effect = -1; }

// Mode 0 makes the scale jump to its target in the next scale pass; the slow and fast modes move
// it there step by step. The old mode bits are cleared first so that two modes cannot mix.
void WareToteSetScaleMode(CarriedItem* r, uint8_t mode) {
    r->flags = uint8_t((r->flags & ~kCarryScaleMask) | mode);
}

void WareTotePlay(const GameObject* ch, const GizItemType* t, int32_t sound) {
    if (t && t->sounds[sound] >= 0)
        Sfx_PlayRaw(t->sounds[sound], &ch->pos, WareTotePlayer(ch) ? 1 : 0);
}

// A negative animation or one without a duration yields half a second, so the item timer never
// starts at zero.
float WareToteAnimTime(const GameObject* ch, int32_t anim) {
    const float d = anim >= 0 ? CharAnim_GetDuration(ch->typeIndex, anim, 0.0f, 0.0f, 0) : 0.0f;
    return d > 0.0f ? d : kWareToteMinAnimTime;
}

void WareToteEnsurePool(GameObject* ch) {
    if (!ch->carryReady)
        Char_ResetCarry(ch);
}

// The item is let go of the character's hands for good (given up).
void WareToteLetGo(GizItem* item) {
    if (!item)
        return;
    // The owned flag stays on the item, and it decides whether the item is also marked given up. A
    // found item is released without that mark.
    item->flagsB = uint16_t(item->flagsB & ~kGizItemCarried);
    item->holder = nullptr;
    if (WareToteOwned(item))
        item->flagsA = uint16_t(item->flagsA | kGizItemGivenUp);
    item->SetVisible(0);
}

// The record must be in the character's chain: with both neighbours null, the head and tail are
// overwritten as if it were the sole entry. The item itself is not touched, so callers read
// r->item beforehand and release it afterwards.
void WareToteUnlink(GameObject* ch, CarriedItem* r) {
    if (r->previous)
        r->previous->next = r->next;
    else
        ch->carriedHead = r->next;
    if (r->next)
        r->next->previous = r->previous;
    else
        ch->carriedTail = r->previous;
    if (ch->carryCurrent == r)
        ch->carryCurrent = nullptr;
    if (ch->carrySaved == r)
        ch->carrySaved = nullptr;
    if (ch->usableItem == r)
        ch->usableItem = nullptr;
    // A running interaction with the record (a put-away, a take-out, a
    // throw...) loses its target rather than act on a free record.
    if (ch->itemTarget == r)
        ch->itemTarget = nullptr;
    // Wiping also clears kCarryInUse, which is how callers holding an old pointer find out that
    // the record is gone. From here on next links the free list, so following it from a freed
    // record would leave the carried chain.
    std::memset(r, 0, sizeof *r);
    r->effect = -1;
    r->next = ch->carryFree;
    ch->carryFree = r;
}

// The record to go on with after a call that may have given records up:
// the saved next while in use, else r's own next while r is, else none.
CarriedItem* WareToteNextAfter(const CarriedItem* r, CarriedItem* next) {
    // Suppose A is handled, B was saved as next and C follows. If handling A also frees B, A's own
    // link now leads to C and the walk goes on there. If both A and B were freed, the walk stops.
    if (!next || (next->flags & kCarryInUse))
        return next;
    return (r->flags & kCarryInUse) ? r->next : nullptr;
}

// Every carried item goes away at once (the animation's put-away event).
void WareTotePutAll(GameObject* ch) {
    // With dropWhenFull at 0, an item that finds its put-away slots taken is stowed out of sight
    // instead of being put down.
    for (CarriedItem* r = ch->carriedHead; r; r = r->next)
        if (r->state == kCarryHeld || r->state == kCarryTakingOut)
            Char_StowItem(r, ch, 0, 0);
}

}  // namespace

uint32_t (*Carry_AnimFlags)(const GameObject*) = WareToteReadAnimFlags;

void Char_ResetCarry(GameObject* ch) {
    if (!ch)
        return;
    // Items on the old records are not told: their holder and carried flag stay as they were. This
    // only rebuilds the character's side of the link.
    std::memset(ch->carryPool, 0, sizeof ch->carryPool);
    ch->carriedHead = ch->carriedTail = nullptr;
    ch->carryFree = nullptr;
    // Running from the last index down puts slot 0 at the head of the free list, so records are
    // handed out in ascending order after a reset.
    for (int32_t i = kCarriedItemPool - 1; i >= 0; --i) {
        ch->carryPool[i].effect = -1;
        ch->carryPool[i].next = ch->carryFree;
        ch->carryFree = &ch->carryPool[i];
    }
    ch->carryCurrent = ch->carrySaved = nullptr;
    ch->carriedPlugIds = ch->throwablePlugIds = 0;
    ch->capabilityMask = ch->capabilityMask2 = 0;
    ch->thrownThisFrame = 0;
    ch->carryReady = 1;
}

// Returns the record once the item is held or stowed, otherwise null. An owned item is added
// beside what is already carried, while a found one first makes room for itself. A null result
// does not always mean that nothing changed, because the item is linked and marked carried before
// the hold or stow is tried.
CarriedItem* Char_PickUpItem(GameObject* ch, GizItem* item, int32_t inHand, int32_t makeCurrent,
                             int32_t owned, float value, int32_t allowStow) {
    if (!ch || !item || !WareToteMayCarry(ch) || !WareToteMayUse(ch, item))
        return nullptr;
    WareToteEnsurePool(ch);
    // Nothing changes without a free record.
    if (!ch->carryFree)
        return nullptr;
    if (!owned) {
        // Under the cycling rule everything in hand is put away at once. Otherwise a found item is
        // put down when its type agrees with the new one on the left-hand flag: the XOR is zero
        // there if both have it or both lack it. A new left-hand item thus leaves a found item
        // without that flag in place.
        CarriedItem* r = ch->carriedHead;
        while (r) {
            CarriedItem* next = r->next;
            if (GameRules.itemsSpecialCyclesItems) {
                // Every carried item goes away (at once) to make room for it.
                if (r->state == kCarryHeld || r->state == kCarryTakingOut)
                    Char_PutAwayItem(ch, r, 0, 0, 0);
            } else if (!WareToteOwned(r->item) && r->state != kCarryAway &&
                       ((WareToteFlags(r) ^ item->type->flags) & kGizItemFlagHeldLeft) == 0) {
                Char_PutDownItem(ch, r, (WareToteFlags(r) & kGizItemFlagGun) ? 0 : 1, nullptr);
            }
            // A put-down can free this record and others, so the saved pointer is checked before
            // it is followed.
            r = WareToteNextAfter(r, next);
        }
    }
    CarriedItem* r = ch->carryFree;
    if (!r)  // the put-downs above took none, but stay safe
        return nullptr;
    // The record is detached from the free list before the wipe, because the wipe destroys the
    // link to the next free one.
    ch->carryFree = r->next;
    std::memset(r, 0, sizeof *r);
    r->previous = ch->carriedTail;
    if (ch->carriedTail)
        ch->carriedTail->next = r;
    else
        ch->carriedHead = r;
    ch->carriedTail = r;
    r->flags = kCarryInUse;

    item->ForceAttachmentUpdate();
    item->SetActive(1);
    item->flagsB = uint16_t(item->flagsB | kGizItemCarried);
    item->holder = ch;
    if (item->object && item->object->sceneObject)
        item->object->sceneObject->SetVisible(0);
    if ((item->type->flags & kGizItemFlagTerrain) && item->object)
        item->object->CallBodyHook(0);

    r->item = item;
    WareToteSetScaleMode(r, kCarryScaleSlow);
    r->effect = -1;
    // Ammo is refilled to the type's maximum at each pick-up, so a half-used item that was put
    // down comes back full.
    item->ammo = item->type->maxAmmo;
    item->thrower = nullptr;
    // Ownership is settled anew at each pick-up: the flag is cleared here and set again only if
    // the caller passes owned.
    item->flagsB = uint16_t(item->flagsB & ~(kGizItemLaunchHigh | kGizItemOwned));
    if (owned)
        item->flagsB = uint16_t(item->flagsB | kGizItemOwned);
    item->flagsA =
        uint16_t((item->flagsA & ~(kGizItemHasThrower | kGizItemDropClear)) | kGizItemRespawning);
    // A positive value overrides the type's lifetime; 0 or less falls back to it. For other
    // characters the item keeps the life it had. In the update, a life of 0 or less means that no
    // countdown runs.
    if (WareTotePlayer(ch))
        item->life = value > 0.0f ? value : item->type->lifetime;

    // Mode 0 puts the item in hand at once and without a sound. When the hold is refused, for
    // instance because the type is blocked or has no hold locator, the item falls through to the
    // stow below.
    CarriedItem* held = nullptr;
    if (inHand || makeCurrent)
        held = Char_HoldItem(ch, r, 0, makeCurrent, 0);
    if (!held && !Char_StowItem(r, ch, 0, allowStow))
        return nullptr;  // the record stays linked
    // A stow with no room may have put the item down: its record is free.
    if (!(r->flags & kCarryInUse) || r->item != item)
        return nullptr;
    Char_RecomputeItemMasks(ch);
    // Starting at the locator's full scale keeps a freshly picked-up item from growing out of
    // nothing. A stowed item without a locator keeps the scale the stow gave it.
    if (r->locator)
        r->scale = r->locator->scale;
    return r;
}

void Char_ReleaseFromGizmo(GameObject* ch) {
    if (!ch)
        return;
    // The character lets go of the gizmo it holds.
    ch->heldGizmo = nullptr;
    Char_CancelShootTargetting(ch);
    SpecialMove_End(ch, 0);
}

// Mode 2 starts the take-out animation and returns null, because the item is not in hand until the
// update or a cancel completes the move. Mode 1 puts it in hand at once and lets it grow at the
// fast rate; any other mode puts it there at full scale. Callers using mode 2 therefore cannot
// read null as a refusal.
CarriedItem* Char_HoldItem(GameObject* ch, CarriedItem* r, int32_t mode, int32_t makeCurrent,
                           int32_t playSound) {
    if (!ch || !r || !r->item || r->state == kCarryAway)
        return nullptr;
    if (WareToteBusyElsewhere(ch, r->item) || WareToteBlocked(r))
        return nullptr;
    // Asking again for the item that is already current returns early, before the gizmo release
    // and cancel below, so a repeated call does not break off what the character is doing.
    if (ch->carryCurrent && ch->carryCurrent->item == r->item &&
        ch->carryCurrent->state == kCarryHeld)
        return ch->carryCurrent;
    Char_ReleaseFromGizmo(ch);
    // The cancel completes a running move first and may change this very record. If it was being
    // taken out, it is now held, and the code below merely restarts its hold timer. This must come
    // before the state is tested.
    Char_CancelItemInteraction(ch);
    r->flags = uint8_t(r->flags | kCarryBusy);
    GizItemType* t = WareToteType(r);
    if (!WareToteHasHold(t))
        return nullptr;
    WareToteSetScaleMode(r, kCarryScaleSlow);
    if (r->state == kCarryHeld) {
        r->holdTimer = t->holdTime;
    } else if (WareToteHoldFree(ch, t)) {
        if (mode == 2) {
            r->state = kCarryTakingOut;
            Char_RecomputeItemMasks(ch);
            const int16_t anim = t->actions[kGizItemActionOut] >= 0 ? t->actions[kGizItemActionOut]
                                                                    : Carry_TakeOutAnim;
            Char_EnterItemState(ch, kItemDeedTakeOut, r, makeCurrent, anim);
            ch->itemTimer = WareToteAnimTime(ch, anim);
            WareTotePlay(ch, t, kGizItemSfxTakeout);
        } else {
            r->state = kCarryHeld;
            WareToteStopEffect(r);
            Char_RecomputeItemMasks(ch);
            r->holdTimer = t->holdTime;
            if (mode == 1) {
                // The old locator tells whether the item was in view: one coming from a body slot
                // keeps its present scale, one stowed without a slot grows from 0. Hence the
                // locator is replaced after this test.
                if (!r->locator)
                    r->scale = 0.0f;
                WareToteSetScaleMode(r, kCarryScaleFast);
            } else {
                r->scale = t->holdLocator.scale;
            }
            r->locator = &t->holdLocator;
            if (playSound && (ch->itemCharBits & kCharItemSoundOn))
                WareTotePlay(ch, t, kGizItemSfxTakeout);
        }
    }
    if (r->state != kCarryHeld)
        return nullptr;
    if (makeCurrent)
        ch->carryCurrent = r;
    return r;
}

// Found items go before owned ones. Between items of equal ownership, a later record wins by a
// higher rating or by being in hand or on its way there. The masks arrive as 32-bit halves and are
// joined to match the 64-bit type flags.
CarriedItem* Char_EquipBestItem(GameObject* ch, uint32_t requiredLo, uint32_t requiredHi,
                                uint32_t excludedLo, uint32_t excludedHi, int32_t mode,
                                int32_t makeCurrent) {
    if (!ch || WareToteInState(ch, Carry_NoChangeState))
        return nullptr;
    const uint64_t required = (uint64_t(requiredHi) << 32) | requiredLo;
    const uint64_t excluded = (uint64_t(excludedHi) << 32) | excludedLo;
    // This is a quick refusal, not a match. The mask is a union over the carried items, so two
    // required bits may come from two different items; the loop still checks each type by itself.
    if ((ch->capabilityMask & required) != required)
        return nullptr;
    CarriedItem* best = nullptr;
    for (CarriedItem* r = ch->carriedHead; r; r = r->next) {
        const GizItemType* t = WareToteType(r);
        if (r->state == kCarryAway || !t || (t->flags & required) != required)
            continue;
        // A type is excluded only if it has all of the excluded bits. With 0x3 excluded, a type
        // that has just 0x1 stays eligible.
        if (excluded && (t->flags & excluded) == excluded)
            continue;
        const bool owned = WareToteOwned(r->item);
        // An owned type thrown this frame is passed over until the update clears the mask. The
        // limit of 64 keeps the shift within the mask's width.
        if (owned && t->typeIndex < 64 && (ch->thrownThisFrame & (uint64_t(1) << t->typeIndex)))
            continue;
        if (!WareToteHasHold(t))
            continue;
        if (!best) {
            best = r;
            continue;
        }
        const bool bestOwned = WareToteOwned(best->item);
        if (owned != bestOwned) {
            if (!owned)
                best = r;  // a found item goes before an owned one
            continue;
        }
        // Ratings compare as signed bytes, so a stored 255 ranks as -1. List order matters: a held
        // item rated 2 replaces an earlier stowed one rated 7, but a stowed 7 later in the list
        // replaces a held 2.
        if (int8_t(t->rating) > int8_t(WareToteType(best)->rating) || r->state == kCarryTakingOut ||
            r->state == kCarryHeld)
            best = r;
    }
    return best ? Char_HoldItem(ch, best, mode, makeCurrent, 1) : nullptr;
}

// Returns 1 when the item is away, on its way there or put down, and 0 when it stays where it is.
// Mode 2 plays the animation and leaves the actual stow to the update; the other modes stow
// immediately.
int32_t Char_PutAwayItem(GameObject* ch, CarriedItem* r, int32_t mode, int32_t dropInstead,
                         int32_t remember) {
    if (!ch || !r)
        return 0;
    if (r->state == kCarryStowed || r->state == kCarryPuttingAway || r->state == kCarryAway)
        return 1;
    Char_ReleaseFromGizmo(ch);
    if (WareToteBusyElsewhere(ch, r->item))
        return Char_PutDownItem(ch, r, 0, nullptr) ? 1 : 0;
    GizItemType* t = WareToteType(r);
    // Such a type leaves the hand just by being put down, and that needs both dropInstead and an
    // item that is not owned.
    if (t && (t->flags & kGizItemFlagCannotBePutAway)) {
        if (dropInstead && !WareToteOwned(r->item))
            return Char_PutDownItem(ch, r, 1, nullptr) ? 1 : 0;
        return 0;
    }
    Char_CancelItemInteraction(ch);
    ch->carrySaved = remember ? r : nullptr;
    WareTotePlay(ch, t, kGizItemSfxPutaway);
    if (mode == 2) {
        // Once this state is set, the recompute removes the item's flags from capabilityMask2,
        // while capabilityMask keeps them because the item is still carried.
        r->state = kCarryPuttingAway;
        Char_RecomputeItemMasks(ch);
        const int16_t anim = t && t->actions[kGizItemActionIn] >= 0 ? t->actions[kGizItemActionIn]
                                                                    : Carry_PutAwayAnim;
        // dropInstead travels as the interaction's parameter, and Char_CancelItemInteraction hands
        // it to the stow if the animation is cut short.
        Char_EnterItemState(ch, kItemDeedPutAway, r, dropInstead, anim);
        ch->itemTimer = WareToteAnimTime(ch, anim);
        return 1;
    }
    return Char_StowItem(r, ch, mode, 1);
}

// Moves a record out of the hand at once. A result of 0 for an owned item with no free slot leaves
// its state and locator unchanged, which lets callers return it to the hand with Char_MakeHeld. A
// result of 1 can also mean that the item was put down, in which case the record may already be
// free.
int32_t Char_StowItem(CarriedItem* r, GameObject* ch, int32_t fast, int32_t dropWhenFull) {
    if (!r || !ch || !r->item)
        return 0;
    GizItemType* t = WareToteType(r);
    const uint64_t flags = t ? t->flags : 0;
    const bool owned = WareToteOwned(r->item);
    // A found gun without ammo is not worth a slot and is put down. Owned guns are exempt and get
    // stowed even when empty.
    if (!owned && (flags & kGizItemFlagGun) && r->item->ammo == 0)
        return Char_PutDownItem(ch, r, 0, nullptr) ? 1 : 0;
    WareToteSetScaleMode(r, kCarryScaleSlow);
    if (WareTotePutAwayCount(t) > 0) {
        const int32_t slot = WareToteFreeSlot(ch, r);
        if (slot < 0) {
            if (dropWhenFull) {
                if (owned)
                    return 0;
                return Char_PutDownItem(ch, r, 1, nullptr) ? 1 : 0;
            }
            // Nowhere to sit: it is stowed out of sight rather than left in
            // hand while the stow reports success.
            r->state = kCarryStowed;
            WareToteStopEffect(r);
            Char_RecomputeItemMasks(ch);
            r->locator = nullptr;
        } else {
            r->state = kCarryStowed;
            WareToteStopEffect(r);
            Char_RecomputeItemMasks(ch);
            // The locator points into the type's own data and is not a copy, so the type has to
            // outlive the record.
            r->locator = &t->putAwayLocators[slot];
            r->scale = r->locator->scale;
        }
    } else {
        r->state = kCarryStowed;
        WareToteStopEffect(r);
        Char_RecomputeItemMasks(ch);
        r->locator = nullptr;
        // Without a locator the scale target is 0. Fast keeps the present scale and lets the
        // update shrink it; otherwise the item vanishes at once.
        if (fast)
            WareToteSetScaleMode(r, kCarryScaleFast);
        else
            r->scale = 0.0f;
    }
    if (ch->carryCurrent == r) {
        ch->carryCurrent = nullptr;
        CharAnimPlayer_SetAnim(&ch->extraInsts[kWareToteHeldLayer], -1);
    }
    return 1;
}

// Returns an item to where it belongs. One placed in the current level goes back to its home plug
// or home position and the result is 1. Anything else is removed through its manager with a result
// of 0, except that without a current world a placed item stays as it is.
int32_t GizItem::Drop() {
    if (FlyingPart* part = flight) {
        flight = nullptr;
        ItemFlight_Detach(part);
    }
    const uint64_t typeFlags = TypeFlags();
    const bool superLike = (typeFlags & kGizItemFlagSuperCarryLike) != 0;
    flagsA = uint16_t((flagsA & ~(kGizItemHasThrower | kGizItemDropClear)) | kGizItemRespawning);
    uint16_t clearB = kGizItemLaunchHigh | kGizItemAvailable | kGizItemTaken;
    if (superLike)
        clearB = uint16_t(clearB | kGizItemHeldBack);
    flagsB = uint16_t(flagsB & ~clearB);
    thrower = nullptr;
    // The special carry kind waits 5 seconds regardless of its type data. Others use the type's
    // positive respawn time, or 3 seconds when it has none.
    respawnTimer = superLike                          ? kWareToteSupercarryRespawn
                   : type && type->respawnTime > 0.0f ? type->respawnTime
                                                      : kWareToteDefaultRespawn;

    if (placement.IsPlaced()) {
        WorldInfo* world = WorldInfo_Current;
        if (!world)
            return 0;
        const uint16_t level = placement.LevelIndex();
        // The world's index is cut to its low nine bits before the comparison, so 515 compares as
        // 3. With a negative world index, just the items marked for any level count as being here.
        const bool here = level == kGizItemAnyLevel ||
                          (world->levelIndex >= 0 && level == uint16_t(world->levelIndex & 0x1FF));
        if (here) {
            if (!object)
                return 1;
            if (plug) {
                GizmoPlug* into = plug;
                // Another item in its home plug is thrown out of it.
                if (GizItem* other = into->heldItem; other && other != this) {
                    GizItem_Persistence.RecordTaken(other, 1);
                    GizmoPlug::Eject(into);
                }
                // Both links between item and plug are cut before PlugIn, which makes the
                // insertion start from a plug that no longer refers to this item.
                if (into->heldItem == this)
                    into->heldItem = nullptr;
                plug = nullptr;
                GizmoPlug::PlugIn(into, GizItem_GetPlugIds(this), this, nullptr);
                GizItem_Persistence.RecordTaken(this, 0);
            } else {
                QoMtx m;
                Gizmo_MtxFromAngles(&m, angleX, angleY, angleZ);
                QoMtxSetTrans(&m, &home);
                object->SetWorldMatrix(&m);
                current = home;
                if (object->sceneObject)
                    object->sceneObject->SetVisible(0);
                if (superLike)
                    object->CallBodyHook(0);
            }
            return 1;
        }
    } else if (GameObject* h = holder; h && (h->charFlags & (kCharFlagInUse | kCharFlagActive)) ==
                                                (kCharFlagInUse | kCharFlagActive)) {
        // An AI gets its owned item back too: the carry layer has no flag
        // that refuses it.
        for (CarriedItem* r = h->carriedHead; r; r = r->next) {
            // The match is by type, not by item, and the first owned record that was left behind
            // ends the search. Callers that clear holder before the drop skip this branch
            // entirely.
            if (r->state != kCarryAway || !(r->flags & kCarryLeft) || !r->item ||
                !WareToteOwned(r->item) || r->item->type != type)
                continue;
            // The record has to leave the away state first, because Char_HoldItem refuses records
            // that are away. Mode 2 then brings it to hand with the take-out animation.
            Char_SetCarryState(h, r, kCarryStowed);
            r->flags = uint8_t(r->flags & ~kCarryLeft);
            Char_HoldItem(h, r, 2, 1, 1);
            break;
        }
    }
    if (manager)
        manager->RemoveGizmo(this, 0);
    return 0;
}

// The order of the passes matters: animation events and hide flags come first, then life, then
// scale, then state changes, and last the choice of the current item. The scale pass relies on the
// hidden flags and modes set just before it.
void Char_UpdateCarriedItems(GameObject* ch) {
    if (!ch || !WareToteMayCarry(ch))
        return;
    WareToteEnsurePool(ch);
    const uint32_t animFlags = Carry_AnimFlags ? Carry_AnimFlags(ch) : 0u;
    bool hide = ch->carryCurrent && (ch->carryCurrent->flags & kCarryHidden);
    bool putAll = false;
    // One of these events is acted on per frame, by priority: hide, put all, item sound, equip
    // gun. The no-scale flag is tested separately and can accompany any of them.
    if (animFlags & kWareToteAnimHide)
        hide = true;
    else if (animFlags & kWareToteAnimPutAll)
        putAll = true;
    else if (animFlags & kWareToteAnimItemEvent) {
        // The animation's item event: the held item's update sound.
        if (ch->carryCurrent)
            WareTotePlay(ch, WareToteType(ch->carryCurrent), kGizItemSfxUpdate);
    } else if (animFlags & kWareToteAnimEquipGun)
        Char_EquipBestItem(ch, uint32_t(kGizItemFlagGun), 0, 0, 0, 2, 1);
    if (putAll)
        WareTotePutAll(ch);
    if ((animFlags & kWareToteAnimNoScale) && ch->carryCurrent)
        WareToteSetScaleMode(ch->carryCurrent, 0);

    const float dt = GameFrameTime;
    for (CarriedItem* r = ch->carriedHead; r; r = r->next) {
        r->flags = uint8_t(r->flags & ~kCarryBusy);
        const uint64_t flags = WareToteFlags(r);
        if (r == ch->carryCurrent) {
            r->flags = uint8_t(hide ? (r->flags | kCarryHidden) : (r->flags & ~kCarryHidden));
            if (animFlags & kWareToteAnimNoScale)
                WareToteSetScaleMode(r, 0);
            else if (hide)
                WareToteSetScaleMode(r, kCarryScaleFast);
        }
        if (r->state == kCarryAway) {
            // An away record is hidden with no scale mode, so the scale pass sets it to 0 in one
            // step.
            r->flags = uint8_t((r->flags | kCarryHidden) & ~kCarryScaleMask);
        } else if (r->state == kCarryHeld && (flags & kGizItemFlagDontHide) &&
                   (r->flags & kCarryScaleMask)) {
            // A held item of this kind refuses to shrink or hide. With its mode cleared, the scale
            // pass goes straight to the locator's scale.
            r->scale = 1.0f;
            r->flags = uint8_t(r->flags & ~(kCarryScaleMask | kCarryHidden));
        } else if (!(r->flags & kCarryHidden) && (flags & kGizItemFlagWhip) &&
                   ((animFlags & (kWareToteAnimPutAll | kWareToteAnimWhipHide)) ||
                    (ch->charFlags & kWareToteWhipHideFlags) == kWareToteWhipHideFlags)) {
            r->flags = uint8_t((r->flags | kCarryHidden) & ~kCarryScaleMask);
        }
    }

    // Life.
    for (CarriedItem* r = ch->carriedHead; r;) {
        CarriedItem* next = r->next;
        GizItem* item = r->item;
        if (!item || item->life <= 0.0f || r->state == kCarryAway) {
            r = next;
            continue;
        }
        item->life -= dt;
        if (!(WareToteFlags(r) & kGizItemFlagExplode)) {
            // An item that does not explode is put down with a second still to go: a life of 1.01
            // less a frame of 0.02 leaves 0.99, and the item goes. Explosive ones are carried
            // until 0.
            if (item->life <= 1.0f)
                Char_PutDownItem(ch, r, 0, nullptr);
        } else if (item->life <= 0.0f) {
            item->life = 0.0f;
            // It goes off at the character's middle.
            QoVec at = ch->pos;
            at.y += ch->halfHeight;
            GizItem_PlayDestroyEffects(item, item->type, &at);
            if (Carry_ItemExplodedHook)
                Carry_ItemExplodedHook(item, &at);
            // The effects and the hook need the item, and discarding may remove it from the world,
            // so this comes after them. The item is used up even when the character turns out to
            // be shielded.
            Char_DiscardRecord(ch, r);
            const bool shielded =
                ch->invulnerableTime > 0.0f || (ch->itemCharBits & kCharItemProtectedState);
            if (!shielded) {
                if (WareTotePlayer(ch)) {
                    const int32_t coins = Char_LoseCoins(ch, 1);
                    if (coins > 0)
                        Pickups_SpawnCoins(coins, &ch->centre, kWareToteCoinSpread, 1.0f,
                                           kWareToteNoHeight);
                }
                Char_Die(ch, 2, nullptr, 0, 0, 0.0f, 0);
            }
            // An explosion ends the whole update, so at most one item goes off per call and the
            // remaining passes wait for the next frame.
            return;
        }
        r = next;
    }

    // Hiding and scale.
    const bool hiding = WareToteInState(ch, CharContextId_InBarrel);
    for (CarriedItem* r = ch->carriedHead; r;) {
        CarriedItem* next = r->next;
        // Items of this kind can be carried only inside the barrel; on leaving it they are put
        // down.
        if ((WareToteFlags(r) & kGizItemFlagHideInside) && !hiding && r->state != kCarryAway) {
            Char_PutDownItem(ch, r, 0, nullptr);
            r = next;
            continue;
        }
        // During a take-out or put-away the scale is left to the interaction. Touching it here
        // would interfere with the animation.
        if (!WareToteAnimating(ch, r)) {
            float target = (!r->locator || (r->flags & kCarryHidden)) ? 0.0f : r->locator->scale;
            if (hiding)
                target = 0.0f;
            // With a mode set, the step is rate times frame time: at 0.02 seconds the fast mode
            // moves by up to 6.5 * 0.02 = 0.13 and the slow one by 0.04.
            const uint8_t mode = r->flags & kCarryScaleMask;
            if (mode)
                r->scale = SeekValue(
                    r->scale, target,
                    (mode == kCarryScaleFast ? kWareToteFastScale : kWareToteSlowScale) * dt);
            else
                r->scale = target;
        }
        if (ItemSlot_SoundAndLight && r->item)
            ItemSlot_SoundAndLight(ch, nullptr, nullptr, nullptr, &ch->world, r->item->life,
                                   r->item->serial);
        r = next;
    }

    // States.
    for (CarriedItem* r = ch->carriedHead; r && !putAll;) {
        CarriedItem* next = r->next;
        GizItemType* t = WareToteType(r);
        if (r->state == kCarryPuttingAway && !WareToteAnimating(ch, r)) {
            // The stow can be refused, as for an owned item whose slots are all taken. The item
            // then returns to the hand, so the record does not stay stuck between two states.
            if (!Char_StowItem(r, ch, 0, 1))
                Char_MakeHeld(ch, r);
        } else if (r->state == kCarryTakingOut && !WareToteAnimating(ch, r)) {
            Char_MakeHeld(ch, r);
        } else if (r->state == kCarryHeld) {
            if (WareToteBlocked(r)) {
                Char_PutAwayItem(ch, r, 2, 1, 1);
            } else if (WareToteBusyElsewhere(ch, r->item)) {
                // When a second character has taken a shared item, this character's record lasts
                // until its hold timer runs out and is then put down.
                r->holdTimer -= dt;
                if (r->holdTimer <= 0.0f)
                    Char_PutDownItem(ch, r, 0, nullptr);
            } else if (WareTotePlayer(ch) && !(ch->itemCharBits & kCharItemFrozenControl) && t &&
                       t->holdTime > 0.0f) {
                r->holdTimer -= dt;
                if (r->holdTimer <= 0.0f) {
                    // Clamping to 0 keeps the request pending: while the animation hides the item,
                    // the check is repeated each frame. Types with a lifetime, and games under the
                    // cycling rule, do not put items away by timeout.
                    r->holdTimer = 0.0f;
                    // The current animation allows it unless it hides the item.
                    if (!(animFlags & kWareToteAnimHide) && t->lifetime == 0.0f &&
                        !GameRules.itemsSpecialCyclesItems)
                        Char_PutAwayItem(ch, r, 2, 0, 0);
                }
            }
        }
        r = WareToteNextAfter(r, next);
    }

    if (ch->carryCurrent && ch->carryCurrent->state == kCarryStowed)
        ch->carryCurrent = nullptr;
    if (!ch->carryCurrent)
        for (CarriedItem* r = ch->carriedHead; r; r = r->next)
            if (r->state == kCarryHeld) {
                // The first held record in carrying order becomes current. This is how an item
                // returned to the hand by Char_MakeHeld, which does not select it, becomes the
                // current one.
                ch->carryCurrent = r;
                break;
            }
    // The mask has to survive until here, because the equip call near the top of this function
    // reads it.
    ch->thrownThisFrame = 0;
    // The record the drawing and combat code read as the held item.
    ch->heldItem = ch->carryCurrent;
    if (ItemSlot_CharacterLight)
        ItemSlot_CharacterLight(ch);
}

// Gives the character the items listed in its type data, each as owned. The returned record
// belongs to the last pick-up tried, not to the first or the best.
CarriedItem* Char_GetDefaultItem(GameObject* ch, int32_t inHand, int32_t makeCurrent) {
    if (!ch)
        return nullptr;
    const CharTypeData* data = CharType_Data(ch->type);
    if (!data)
        return nullptr;
    WorldInfo* world = WorldInfo_Current;
    CarriedItem* result = nullptr;
    bool given = false;
    for (int32_t slot = 0; slot < kWareToteDefaultSlots; ++slot) {
        const CharDefaultItem& d = data->defaultItems[slot];
        // Once an item has been given, later entries need flag 0x1 to count. With flags 0, 0 and 1
        // in the first three slots, the first and third are given and the second is skipped.
        if (d.itemType < 0 || (given && !(d.flags & 0x1)))
            continue;
        GizItemType* type = GizItemTypes_FindByIndex(world, d.itemType);
        if (!type)
            continue;
        if ((type->flags & kGizItemFlagBlackSleep) && world && world->level &&
            (world->level->flags & kWareToteLevelFlagAI)) {
            type = GizItemTypes_FindByName(world, "BottleBlackSleepAI");
            // If the replacement type does not exist, the loop ends here and the later slots are
            // not given either.
            if (!type)
                break;
        }
        // The character's earlier items of the type make way for the new one.
        for (CarriedItem* r = ch->carriedHead; r;) {
            CarriedItem* next = r->next;
            // This also catches items given earlier in the same call, so two slots naming one type
            // leave just the later item.
            if (WareToteType(r) == type)
                Char_DiscardRecord(ch, r);
            r = next;
        }
        GizItem* item = GizItems_Spawn(world, type, nullptr, 0, nullptr);
        if (!item)
            continue;
        const bool hand = (type->flags & kWareToteDefaultInHand) != 0;
        result = Char_PickUpItem(ch, item, hand ? inHand : 0, hand ? makeCurrent : 0, 1,
                                 type->lifetime, 1);
        given = true;
    }
    return result;
}

// Rebuilds the four masks from nothing, which lets bits disappear when their last carrier goes.
// With 0x1 stowed and 0x2 held, capabilityMask becomes 0x3 and capabilityMask2 becomes 0x2.
// Records that are away contribute to neither.
void Char_RecomputeItemMasks(GameObject* ch) {
    if (!ch)
        return;
    ch->capabilityMask = 0;
    ch->capabilityMask2 = 0;
    ch->carriedPlugIds = 0;
    ch->throwablePlugIds = 0;
    for (const CarriedItem* r = ch->carriedHead; r; r = r->next) {
        if (r->state == kCarryAway)
            continue;
        const uint64_t flags = WareToteFlags(r);
        const uint16_t ids = GizItem_GetPlugIds(r->item);
        ch->capabilityMask |= flags;
        ch->carriedPlugIds = uint16_t(ch->carriedPlugIds | ids);
        if (flags & kGizItemFlagThrow)
            ch->throwablePlugIds = uint16_t(ch->throwablePlugIds | ids);
        // Mask B: what is in hand or on its way there.
        if (r->state == kCarryHeld || r->state == kCarryTakingOut)
            ch->capabilityMask2 |= flags;
    }
}

void Char_SetCarryState(GameObject* ch, CarriedItem* r, int32_t state) {
    if (!ch || !r)
        return;
    // The previous state is kept because the effect is stopped just on leaving a put-away or
    // take-out. The locator and scale are not adjusted here; the caller sees to those.
    const uint8_t before = r->state;
    r->state = uint8_t(state);
    if ((before == kCarryPuttingAway || before == kCarryTakingOut) && before != r->state)
        WareToteStopEffect(r);
    Char_RecomputeItemMasks(ch);
}

// Every record's effect stops; unless kept, each record goes and its item
// is dropped. Then nothing is current.
static void WareToteDropAll(GameObject* ch, bool keep) {
    for (CarriedItem* r = ch->carriedHead; r;) {
        CarriedItem* next = r->next;
        WareToteStopEffect(r);
        if (!keep) {
            GizItem* item = r->item;
            // The record is unlinked and the holder cleared before Drop runs, so Drop finds no
            // character to hand a replacement to and goes straight to placing or removing the
            // item.
            WareToteUnlink(ch, r);
            if (item) {
                item->flagsB = uint16_t(item->flagsB & ~kGizItemCarried);
                item->holder = nullptr;
                item->Drop();
            }
        }
        r = next;
    }
    // With keep set, the records stay in their states, and the next update selects the first held
    // one again.
    ch->carryCurrent = nullptr;
    Char_RecomputeItemMasks(ch);
}

void Char_DropAllItems(GameObject* ch) {
    if (!ch)
        return;
    // A player, or a character ridden by one, keeps its items and just loses the current
    // selection. Everyone else drops them for good.
    WareToteDropAll(ch, WareTotePlayer(ch) || (ch->rider && WareTotePlayer(ch->rider)));
}

// Drops everything even for a player, unlike Char_DropAllItems. The extra arguments have no
// effect.
void Char_DropItems(GameObject* ch, int32_t, int32_t, int32_t, int32_t, int32_t) {
    if (ch)
        WareToteDropAll(ch, false);
}

// Completes a running put-away or take-out immediately instead of undoing it, so no record is left
// in a transitional state. Other item deeds are left running, with their target and context
// unchanged.
void Char_CancelItemInteraction(GameObject* ch) {
    if (!ch || !Char_InItemState(ch))
        return;
    // A put-away or take-out whose record was given up ends without it.
    auto* r = static_cast<CarriedItem*>(ch->itemTarget);
    if (ch->itemKind == kItemDeedPutAway) {
        if (r && !Char_StowItem(r, ch, 0, ch->itemParam))
            Char_MakeHeld(ch, r);
    } else if (ch->itemKind == kItemDeedTakeOut) {
        if (r)
            Char_MakeHeld(ch, r);
    } else {
        return;
    }
    ch->itemTarget = nullptr;
    CharAnimCtrl_Reset(&ch->stateBlock, -1);
    ch->ctx.contextId = int16_t(kCharContextNone);
}

void Char_UseHeldAmmo(GameObject* ch, int32_t n) {
    CarriedItem* r = ch ? ch->carryCurrent : nullptr;
    if (!r || !r->item || !r->item->type || WareToteOwned(r->item) || r->item->ammo == 0)
        return;
    // Never below 0.
    const int32_t left = int32_t(r->item->ammo) - n;
    r->item->ammo = uint8_t(left > 0 ? left : 0);
    // The short hold lets the empty item show for a moment. For a player's item whose type has a
    // hold time, the timeout then puts it away, and Char_StowItem puts down a found gun that is
    // empty.
    if (r->item->ammo == 0)
        r->holdTimer = kWareToteAmmoOutHold;
}

void Char_GiveUpRecord(GameObject* ch, CarriedItem* r) {
    if (!ch || !r || !(r->flags & kCarryInUse))
        return;
    // The item is read first because unlinking wipes the record. The item stays in the world,
    // merely released; Char_DiscardRecord is the variant that also disposes of it.
    GizItem* item = r->item;
    WareToteUnlink(ch, r);
    WareToteLetGo(item);
    Char_RecomputeItemMasks(ch);
}

// Puts a record in hand without checking that its type may be held. A blocked one is sent away by
// the update's next state pass. The record must not be null, and its scale is left to the update.
void Char_MakeHeld(GameObject* ch, CarriedItem* r) {
    GizItemType* t = WareToteType(r);
    r->state = kCarryHeld;
    WareToteStopEffect(r);
    Char_RecomputeItemMasks(ch);
    r->locator = t ? &t->holdLocator : nullptr;
    r->holdTimer = t ? t->holdTime : 0.0f;
}

void Char_DiscardRecord(GameObject* ch, CarriedItem* r) {
    if (!ch || !r || !(r->flags & kCarryInUse))
        return;
    GizItem* item = r->item;
    // Giving the record up first clears the item's holder, so the Drop below cannot lead back to
    // this character.
    Char_GiveUpRecord(ch, r);
    if (!item)
        return;
    // Nobody carries the item now: a placed one goes back to its place to
    // respawn, any other out of the world.
    if (item->placement.IsPlaced())
        item->Drop();
    else if (item->manager)
        item->manager->RemoveGizmo(item, 0);
}

CarriedItem* Char_GetHeldItem(const GameObject* ch) { return ch ? ch->carryCurrent : nullptr; }

// The argument must point to a carried record. It is cast without a check, so passing the item
// itself would read the wrong memory.
const QoHSpecial* Item_GetHeldModel(const void* heldItem) {
    const auto* record = static_cast<const CarriedItem*>(heldItem);
    const GizItem* item = record ? record->item : nullptr;
    return item && item->object ? item->object->GetHandle() : nullptr;
}

CarriedItem* Char_FirstCarried(const GameObject* ch) { return ch ? ch->carriedHead : nullptr; }

bool Char_IsCarrying(const GameObject* ch, const void* object) {
    if (!ch || !object)
        return false;
    int32_t left = kCarriedItemPool;  // a damaged list cannot run on
    // The item's own address is compared, so looking for the object that shows it in the level
    // finds nothing.
    for (const CarriedItem* r = ch->carriedHead; r && left > 0; r = r->next, --left)
        if (static_cast<const void*>(r->item) == object)
            return true;
    return false;
}

uint64_t Char_GetCapabilityMask(const GameObject* ch) { return ch ? ch->capabilityMask : 0; }

uint64_t Char_GetCapabilityMaskB(const GameObject* ch) { return ch ? ch->capabilityMask2 : 0; }

// Reads the current item alone, whereas capabilityMask2 also covers other items in hand and those
// being taken out.
uint64_t Char_GetHeldItemMasks(const GameObject* ch) {
    return ch ? WareToteFlags(ch->carryCurrent) : 0;
}

bool Char_HeldWeaponDamage(const GameObject* ch, int32_t* damage) {
    const GizItemType* t = WareToteType(Char_GetHeldItem(ch));
    if (!t)
        return false;
    // The caller's value is written just when an item with a type is current; on false it stays as
    // it was.
    if (damage)
        *damage = t->damage;
    return true;
}

int32_t Char_HeldWeaponClashSound(const GameObject* ch) {
    const GizItemType* t = WareToteType(Char_GetHeldItem(ch));
    return t ? t->sounds[kGizItemSfxBlock] : -1;
}

uint16_t Char_GetCarriedPlugIds(const GameObject* ch) { return ch ? ch->carriedPlugIds : 0; }

uint16_t Char_GetThrowablePlugIds(const GameObject* ch) { return ch ? ch->throwablePlugIds : 0; }

uint16_t GizItem_GetPlugIds(const GizItem* item) {
    if (!item)
        return 0;
    // The type's ids and the item's own are combined bit by bit: 0x3 from the type and 0x8 from
    // the item give 0xB.
    return uint16_t((item->type ? item->type->plugIds : 0) | item->plugId);
}

int8_t Char_GetHeldBoltType(GameObject* ch) {
    const GizItemType* t = ch ? WareToteType(ch->carryCurrent) : nullptr;
    if (!t)
        return -1;
    // The buffer is one byte longer than the stored name and starts zeroed, so a name that fills
    // its whole field is still terminated.
    char name[kGizItemBoltNameSize + 1] = {};
    std::memcpy(name, t->boltType, kGizItemBoltNameSize);
    const int32_t own = BoltType_FindByName(name, WorldInfo_Current);
    if (own < 0 || own > 127)
        return -1;
    // The flag is looked up across everything carried. A player's bolt comes from the hook; others
    // use their override, then the default of their type. A choice outside 0 to 127 falls back to
    // the item's own bolt, which must itself have been found for the code to get this far.
    if (ch->capabilityMask & kGizItemFlagVariableAmmo) {
        int32_t bolt = -1;
        if (WareTotePlayer(ch)) {
            bolt = Carry_PlayerBoltHook ? Carry_PlayerBoltHook(ch) : -1;
        } else if (ch->boltOverride != 0) {
            bolt = ch->boltOverride;
        } else if (ch->itemCharBits & kCharItemDefaultBolt) {
            const CharTypeData* data = CharType_Data(ch->type);
            bolt = data ? data->defaultBoltType : -1;
        }
        if (bolt >= 0 && bolt <= 127)
            return int8_t(bolt);
    }
    return int8_t(own);
}

// Searches the character's own carried chain, not its surroundings, and returns the first record
// that passes. Options narrow the search: 0x1 wants an owned item, 0x8 one that was left behind,
// 0x4 rejects stowed ones, and either bit of 0x3 rejects those in hand. Options of 0x1 therefore
// find an owned item that is stowed or being put away.
CarriedItem* Char_FindNearbyUsable(GameObject* ch, uint32_t requiredLo, uint32_t requiredHi,
                                   uint32_t excludedLo, uint32_t excludedHi, uint32_t options) {
    if (!ch)
        return nullptr;
    const uint64_t required = (uint64_t(requiredHi) << 32) | requiredLo;
    const uint64_t excluded = (uint64_t(excludedHi) << 32) | excludedLo;
    if ((ch->capabilityMask & required) != required)
        return nullptr;
    for (CarriedItem* r = ch->carriedHead; r; r = r->next) {
        // Away records are passed over unless 0x8 or 0x10 is given. Of the two, 0x8 goes on to
        // demand the left mark below.
        if (r->state == kCarryAway && !(options & (0x8 | 0x10)))
            continue;
        const uint64_t flags = WareToteFlags(r);
        if ((flags & required) != required || (excluded && (flags & excluded) == excluded))
            continue;
        if (options == 0)
            return r;
        if ((options & 0x1) && !WareToteOwned(r->item))
            continue;
        if ((options & 0x8) && !(r->state == kCarryAway && (r->flags & kCarryLeft)))
            continue;
        if ((options & 0x4) && (r->state == kCarryStowed || r->state == kCarryPuttingAway))
            continue;
        if ((options & 0x3) && (r->state == kCarryTakingOut || r->state == kCarryHeld))
            continue;
        return r;
    }
    return nullptr;
}

// Style 2, for example, sets an animation base of 256 and a speed of 4. Styles outside 0 to 4 are
// ignored, which keeps the table lookup in range.
void Char_SetFightStyle(GameObject* ch, int32_t style) {
    if (!ch || style < 0 || style >= kWareToteFightStyles)
        return;
    ch->fightWord = (ch->fightWord & ~kCharFightStyleMask) | uint32_t(style) | kCharFightFixed;
    ch->fightAnimBase = kWareToteFightBases[style];
    if (style == 3 && (ch->capabilityMask & kGizItemFlagSword))
        ch->swordFight = 1;
    if (style >= 1) {
        ch->fightSpeed[0] = ch->fightSpeed[1] = kWareToteFightSpeed;
        return;
    }
    // Style 0 has its own flag because its number adds no bits to the word. A player's speeds stay
    // unchanged here, while others return to their default.
    ch->fightWord |= kCharFightStyleZero;
    if (!WareTotePlayer(ch))
        ch->fightSpeed[0] = ch->fightSpeed[1] = ch->fightSpeedDefault;
}

// Restores the shared hooks and ids to their starting values, so settings made by one test do not
// carry over into the next.
void WareToteResetForTests() {
    Carry_TakeOutAnim = -1;
    Carry_PutAwayAnim = -1;
    Carry_NoChangeState = -1;
    Carry_ItemExplodedHook = nullptr;
    Carry_PlayerBoltHook = nullptr;
    Carry_AnimFlags = WareToteReadAnimFlags;
}
