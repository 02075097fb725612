/*
 * Runs a character's timed item interactions: picking up, throwing, striking, stowing, taking out,
 * plugging, depositing and mixing. A start call enters the item context and writes one interaction
 * record on the character (kind, targets, animation, timer); Char_ItemControl then advances that
 * record in phase 0, and hands over to ItemButtons_Run while the character is outside the item
 * state. Each frame the animation's key frames and the timer decide when the kind's handler may
 * act, and the timer running out ends the state through Char_LeaveItemState. Entering resets the
 * secondary targets and the approach point, so a start has to fill those in after
 * Char_EnterItemState. The approach and facing functions read the same record to move and turn the
 * character, and the BlowUp functions settle whether an item can hit a destructible.
 */
#include "game/gizmos/WareDeeds.h"

#include "game/characters/BlastApplySeams.h"
#include "game/characters/CharAnimPlayer.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharHits.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/CharMeleeImpact.h"
#include "game/characters/CharStateSeams.h"
#include "game/characters/CharSupport.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/DeedSeams.h"
#include "game/characters/ItemFlightParts.h"
#include "game/characters/PairMoveChoice.h"
#include "game/characters/RollHide.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/BlowUp.h"
#include "game/gizmokinds/variant1/Mixer.h"
#include "game/gizmos/GizmoPlug.h"
#include "game/gizmos/GlowTargets.h"
#include "game/gizmos/WareButtons.h"
#include "game/gizmos/WareGizmo.h"
#include "game/gizmos/WareStash.h"
#include "game/gizmos/WareToss.h"
#include "game/gizmos/WareTote.h"
#include "game/gizmos/Wares.h"
#include "game/hud/HintSystem.h"
#include "game/maths/gamemaths.h"

#include <cmath>

namespace {

// With -1 throughout, no hint is shown, no item matches the barrel object, and the pick-up
// animations are absent, so their interactions run on the fallback timer.
constexpr ItemDeedSetup kWareDeedsSetupDefaults = {-1, -1, -1, -1, -1, -1};

// Flag word 2 of the definition: no item system at all, and a whip of its
// own (such a character takes whip items only with the whip permission).
constexpr uint32_t kWareDeedsDefNoItems = 0x80000000u;
constexpr uint32_t kWareDeedsDefOwnWhip = kCharTypeHasWhip;
// A whip grab is on while both bits of stateFlags2 are set.
constexpr uint32_t kWareDeedsWhipGrab = 0xC0;
// Used when there is no animation or its duration is not positive. It is a fallback and not a
// lower limit: an animation of 0.2 seconds keeps its 0.2.
constexpr float kWareDeedsMinTimer = 0.5f;
constexpr float kWareDeedsPickUpTimer = 5.0f;  // the item timer after a weapon pick-up
constexpr float kWareDeedsStrikeReach = 0.3f;
constexpr float kWareDeedsBlendRate = 2.0f;
// 65536 / (2 * pi): a full turn covers the whole range of a 16-bit heading, so a quarter turn is
// 16384.
constexpr float kWareDeedsRadToAngle = 10430.378f;
// An item with any one of these flags counts as a weapon for the timer set after a pick-up.
constexpr uint64_t kWareDeedsWeapon = kGizItemFlagGun | kGizItemFlagBash | kGizItemFlagThrow;
constexpr uint64_t kWareDeedsOtherCarry = kGizItemFlagSuperCarryLike;

// Missing type data reads as 0, so such a character passes as having the item system and no whip
// of its own.
uint32_t WareDeeds_defWord2(const GameObject* c) {
    const CharTypeData* d = CharType_Data(c->type);
    return d ? d->flagWords[1] : 0;
}

bool WareDeeds_in(const GameObject* c, int32_t id) { return Char_InContext(c->ctx.contextId, id); }

// Gives a positive time for any input, which the item state relies on: its timer running out is
// what ends it.
float WareDeeds_duration(const GameObject* c, int32_t anim) {
    const float d = anim >= 0 ? CharAnim_GetDuration(c->typeIndex, anim, 0.0f, 0.0f, 1) : 0.0f;
    return d > 0.0f ? d : kWareDeedsMinTimer;
}

bool WareDeeds_player(const GameObject* c) { return c->playerIndex >= 0; }

// Sets the heading the character turns to toward the point, unless its
// facing is locked.
void WareDeeds_face(GameObject* c, const QoVec& at) {
    if (c->modeFlags & kModeFlagHeadingLocked)
        return;
    const float dx = at.x - c->pos.x, dz = at.z - c->pos.z;
    // Heading 0 points along +z and 16384 along +x. Toward -x the angle is about -16384; going
    // through int32_t first keeps that conversion defined, and the cast to uint16_t wraps it to
    // about 49152.
    c->targetHeading = uint16_t(int32_t(std::atan2(dx, dz) * kWareDeedsRadToAngle));
}

uint64_t WareDeeds_typeFlags(const GizItem* item) { return item ? item->TypeFlags() : 0; }

void WareDeeds_playTypeSound(const GameObject* c, const GizItem* item, int32_t which) {
    // A negative sound index means the type has no sound for this event.
    if (item && item->type && item->type->sounds[which] >= 0)
        Sfx_PlayRaw(item->type->sounds[which], &c->pos, 0);
}

float WareDeeds_holdScale(const CarriedItem* r) {
    const GizItemType* type = r->item ? r->item->type : nullptr;
    return type ? type->holdLocator.scale : 0.0f;
}
// A type without put-away locators gives 0, so its item shrinks to nothing when stowed and grows
// from nothing when taken out.
float WareDeeds_putAwayScale(const CarriedItem* r) {
    const GizItemType* type = r->item ? r->item->type : nullptr;
    return type && (type->counts & kGizItemPutAwayCountMask) ? type->putAwayLocators[0].scale
                                                             : 0.0f;
}

// The scale blend of a put-away or take-out between the key frames.
void WareDeeds_blend(CarriedItem* r, float from, float to, float k0, float k1, const float* f,
                     float dt) {
    // With usable key frames the scale follows the animation: for k0 = 10 and k1 = 20, frame 15
    // gives t = 0.5, halfway between the two scales. Before k0 it stays at `from` and after k1 at
    // `to`.
    if (k0 >= 1.0f && k1 >= 1.0f && k1 > k0) {
        // The key frames exist but the animation has no current frame, so the item waits at its
        // starting scale.
        if (!f) {
            r->scale = from;
            return;
        }
        float t = (*f - k0) / (k1 - k0);
        t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
        r->scale = (1.0f - t) * from + t * to;
        return;
    }
    // Without a usable pair of key frames the scale moves toward `to` by frame time, at a rate of
    // 2.0 per second, whatever the animation does.
    r->scale = SeekValue(r->scale, to, kWareDeedsBlendRate * dt);
}

// Where the character's hand is: its first hand locator, else its centre.
QoVec WareDeeds_handPoint(const GameObject* c) {
    const CharTypeData* d = CharType_Data(c->type);
    const int32_t loc = d ? d->handLocators[0] : -1;
    // A locator matrix is read only when the index is in range and the locators have been posed;
    // row 3 of the matrix holds its position.
    if (loc >= 0 && loc < kGameObjectLocators && c->locatorsPosed)
        return {c->locators[loc].m[3][0], c->locators[loc].m[3][1], c->locators[loc].m[3][2]};
    return c->centre;
}

// ---- Action points by kind ----------------------------------------------------

void WareDeeds_pickUp(GameObject* c, bool atPoint) {
    auto* item = static_cast<GizItem*>(c->itemTarget);
    if (!item)
        return;
    // Checked on every frame and not just at the action point, so an item lost halfway is let go
    // at once. The state itself still runs until its timer ends.
    if (!GizItem_IsPickable(item, 1.0f, 1)) {
        // Taken by someone else, respawning or used up.
        item->flagsA &= uint16_t(~kGizItemPickingUp);
        c->itemTarget = nullptr;
        return;
    }
    if (!atPoint)
        return;
    // A whip grab that is on lets go first.
    if ((c->stateFlags2 & kWareDeedsWhipGrab) == kWareDeedsWhipGrab)
        c->stateFlags2 &= ~kWareDeedsWhipGrab;
    // An item caught in flight keeps the life it has left; one at rest starts with the full
    // lifetime of its type.
    const float value = item->flight ? ItemFlight_LifeLeft(item->flight)
                                     : (item->type ? item->type->lifetime : 0.0f);
    // A failed pick-up keeps the flight and the mark: it is tried again on
    // the next frame, and leaving the state clears the mark.
    if (!Char_PickUpItem(c, item, 1, 1, 0, value, 1))
        return;
    if (item->flight)
        ItemFlight_Detach(item->flight);
    item->flagsA &= uint16_t(~kGizItemPickingUp);
    c->itemTarget = nullptr;
    item->flagsB |= kGizItemTaken;
    // The type's pick-up event: its pick-up sound.
    WareDeeds_playTypeSound(c, item, kGizItemSfxPickup);
    if (WareDeeds_typeFlags(item) & kWareDeedsWeapon)
        c->itemPickupTimer = kWareDeedsPickUpTimer;
}

// Here itemTarget is the carried record, not the item. Until the release point each frame only
// keeps the record busy and marks the target; clearing itemTarget after the throw is what stops a
// second one.
void WareDeeds_throw(GameObject* c, bool atPoint) {
    auto* r = static_cast<CarriedItem*>(c->itemTarget);
    if (!r)
        return;
    r->flags |= kCarryBusy;
    if (c->itemTargetBlowUp)
        Character_SetInteractTarget(c, c->itemTargetBlowUp, kGlowThrowBlowUp);
    else if (c->itemTargetChar)
        Character_SetInteractTarget(c, c->itemTargetChar, kGlowThrowObj);
    else if (c->itemTargetPlug)
        Character_SetInteractTarget(c, c->itemTargetPlug, kGlowThrowPlug);
    if (!atPoint)
        return;
    // A gizmo target counts as aimed although it gets no marker above. Without any target the
    // throw is passed 0 in place of the aim range bits.
    const bool targeted =
        c->itemTargetBlowUp || c->itemTargetChar || c->itemTargetPlug || c->itemTargetGizmo;
    Char_ThrowItem(c, r, targeted ? c->aimRangeBits : 0, nullptr);
    c->itemTarget = nullptr;
}

bool WareDeeds_spansOverlap(const GameObject* c, const BlowUp* d) {
    const float low = d->Base(), high = d->Base() + d->Height();
    return low <= c->pos.y + c->height && high >= c->pos.y;
}

// Returns false when the control ends for this frame.
bool WareDeeds_strike(GameObject* c, bool atPoint) {
    auto* r = static_cast<CarriedItem*>(c->itemTarget);
    if (!r)
        return true;
    // Repeated on each frame until the strike lands, so the weapon is the held item again if
    // something else took its place.
    Char_HoldItem(c, r, 0, 1, 1);
    r->flags |= kCarryBusy;
    if (!atPoint)
        return true;
    GizItem* item = r->item;
    const GizItemType* type = item ? item->type : nullptr;
    const uint64_t flags = WareDeeds_typeFlags(item);
    bool struck = false;
    // A destructible target takes precedence over a character target; with neither set the swing
    // counts as done at the action point.
    if (auto* d = static_cast<BlowUp*>(c->itemTargetBlowUp)) {
        if (d->IsShown() && d->IsActive() && WareDeeds_spansOverlap(c, d)) {
            // Flag 1 selects the punch rules. The result is not looked at, so the swing is spent
            // even when the destructible refuses this item.
            BlowUp_HitByItem(d, c, r, nullptr, 1);
            struck = true;
        }
    } else if (GameObject* t = c->itemTargetChar) {
        const uint32_t useKinds = type ? type->useKinds : 0;
        // The hit is held back while the target's guard bits share any bit with the item type's
        // use kinds.
        if (Char_InMeleeReach(c, t, kWareDeedsStrikeReach) && !(Char_GetGuardBits(t) & useKinds)) {
            const uint32_t bits =
                Char_GetAttackBits(c) | ((flags & kGizItemFlagWhip) ? 0xA000u : 0x2000u);
            const uint8_t damage = type ? type->damage : 0;
            // A player loses a flat 1.0 for any non-zero damage, others the type's own value:
            // damage 3 costs a player 1.0 and another character 3.0.
            const float amount = WareDeeds_player(t) ? (damage ? 1.0f : 0.0f) : float(damage);
            // The target's hit reaction is Char_TakeHit's own.
            if (Char_TakeHit(c, t, amount, bits, 0, 1) == 1 && ItemDeed_Hooks.strike)
                ItemDeed_Hooks.strike(item, t, c);
            struck = true;
        }
    } else {
        struck = true;  // a swing at no one
    }
    if (!struck)
        return true;  // out of reach, guarded or not level with it: tried again next frame
    // Clearing the record pointer makes later frames return early, so one swing strikes once while
    // the animation plays out.
    c->itemTarget = nullptr;
    c->itemTargetChar = nullptr;
    c->itemTargetBlowUp = nullptr;
    if (!(flags & kGizItemFlagSmash))
        return true;
    // The smash lands where the item is.
    if (ItemDeed_Hooks.smash && item)
        ItemDeed_Hooks.smash(item, &item->current, c);
    // After a smash an owned item is put away, and one that is not owned has its record discarded.
    if (item && (item->flagsB & kGizItemOwned))
        Char_PutAwayItem(c, r, 0, 0, 1);
    else
        Char_DiscardRecord(c, r);
    // The saved record goes back in hand, and returning false makes WareDeeds_run skip its button
    // check and time-up exit for this frame.
    if (WareDeeds_in(c, CharContextId_MindControl)) {
        Char_HoldItem(c, c->carrySaved, 0, 1, 1);
        return false;
    }
    return true;
}

// Stowing waits for the second key frame, so the shrink between the two key frames can finish
// first. itemParam is handed on to Char_StowItem.
void WareDeeds_putAway(GameObject* c, float k0, float k1, const float* f, float dt, bool atEnd) {
    auto* r = static_cast<CarriedItem*>(c->itemTarget);
    if (!r)
        return;
    WareDeeds_blend(r, WareDeeds_holdScale(r), WareDeeds_putAwayScale(r), k0, k1, f, dt);
    if (!atEnd)
        return;
    if (!Char_StowItem(r, c, 1, c->itemParam))
        Char_MakeHeld(c, r);  // a failed stow leaves it in hand
    c->itemTarget = nullptr;
}

void WareDeeds_takeOut(GameObject* c, float k0, float k1, const float* f, float dt, bool atPoint) {
    auto* r = static_cast<CarriedItem*>(c->itemTarget);
    if (!r)
        return;
    WareDeeds_blend(r, WareDeeds_putAwayScale(r), WareDeeds_holdScale(r), k0, k1, f, dt);
    if (!atPoint)
        return;
    const GizItemType* type = r->item ? r->item->type : nullptr;
    // itemTarget is not cleared here, so this test runs again on each frame after the action
    // point. It skips a record that already sits at its hold locator.
    if ((r->flags & kCarryInUse) && type && r->locator != &type->holdLocator) {
        Char_MakeHeld(c, r);
        // A non-zero parameter also makes the taken-out record the current one.
        if (c->itemParam)
            c->carryCurrent = r;
    }
}

void WareDeeds_plugIn(GameObject* c, bool atPoint) {
    auto* r = static_cast<CarriedItem*>(c->itemTarget);
    if (!r)
        return;
    r->flags |= kCarryBusy;
    auto* plug = static_cast<GizmoPlug*>(c->itemSecondTarget);
    // An occupied plug leaves the target in place, so the test repeats each frame and the item
    // goes in if the plug frees up before the timer ends.
    if (!atPoint || !plug || plug->pluggedMask || !r->item)
        return;
    // The plug-in: the plug takes the item, the record is given up and the
    // item stays shown in the plug.
    GizItem* item = r->item;
    // Cleared before the attempt: a plug that refuses these ids is not tried again, and the record
    // stays with the character.
    c->itemTarget = nullptr;
    if (!GizmoPlug::PlugIn(plug, GizItem_GetPlugIds(item), item, nullptr))
        return;
    WareDeeds_playTypeSound(c, item, kGizItemSfxPlug);
    Char_GiveUpRecord(c, r);
    item->SetVisible(1);
}

void WareDeeds_unplug(GameObject* c, bool atPoint) {
    auto* plug = static_cast<GizmoPlug*>(c->itemSecondTarget);
    if (!atPoint || !plug || !plug->heldItem)
        return;
    // Cleared first, so there is a single attempt per interaction whether or not the pick-up
    // succeeds.
    c->itemSecondTarget = nullptr;
    // The item leaves its plug only once it is in the hand: a refused
    // pick-up leaves it plugged in.
    GizItem* item = plug->heldItem;
    if (!Char_PickUpItem(c, item, 1, 1, 0, item->type ? item->type->lifetime : 0.0f, 1))
        return;
    GizmoPlug::Unplug(plug);
    GizItem_Persistence.RecordTaken(item, 1);
}

void WareDeeds_deposit(GameObject* c, bool atPoint) {
    auto* r = static_cast<CarriedItem*>(c->itemTarget);
    if (!r)
        return;
    r->flags |= kCarryBusy;
    if (!atPoint)
        return;
    // Cleared before the receiver is asked, so a closed receiver ends the attempt and the item
    // stays with the character.
    c->itemTarget = nullptr;
    void* receiver = c->itemSecondTarget;
    if (ItemDeed_Hooks.receiverClosed && ItemDeed_Hooks.receiverClosed(receiver))
        return;
    // Read before Char_GiveUpRecord, since the hook and the used-up mark below still need the
    // item.
    GizItem* item = r->item;
    if (ItemDeed_Hooks.deposit)
        ItemDeed_Hooks.deposit(receiver, item, c);
    if (item) {
        GizItem_Persistence.RecordTaken(item, 0);
        item->flagsA |= kGizItemUsedUp;
    }
    Char_GiveUpRecord(c, r);
}

void WareDeeds_mixer(GameObject* c, bool atPoint) {
    auto* r = static_cast<CarriedItem*>(c->itemTarget);
    if (!r)
        return;
    r->flags |= kCarryBusy;
    GizmoMixer* mixer = GizmoMixer_From(c->itemSecondTarget);
    // Set again on each frame while the record is a target; Char_LeaveItemState takes it off, so
    // an exit that bypasses that function would leave the mixer marked as in use.
    if (mixer)
        mixer->mixFlags |= kMixerInUse;
    if (!atPoint)
        return;
    c->itemTarget = nullptr;
    GizItem* item = r->item;
    // A needed item is used up and its record given up. Any other item makes a splash and is
    // thrown off at random, without being marked as used up.
    if (GizmoMixer_NeedsItem(mixer, item)) {
        GizmoMixer_Deposit(mixer, item);
        if (item) {
            GizItem_Persistence.RecordTaken(item, 0);
            item->flagsA |= kGizItemUsedUp;
        }
        Char_GiveUpRecord(c, r);
        return;
    }
    GizmoMixer_Splash(mixer, item);
    Char_ThrowItemRandom(c, r);
}

// One frame of the running interaction (phase 0 in the item state).
void WareDeeds_run(GameObject* c, int32_t useInput, float dt) {
    c->itemTimer -= dt;
    const int32_t anim = c->itemAnim;
    const float k0 = CharAnim_GetKeyFrame(c->model, anim, 0);
    const float k1 = CharAnim_GetKeyFrame(c->model, anim, 1);
    const float* f = anim >= 0 ? CharAnimPlayer_GetFramePtr(&c->anim, anim, 1, 0) : nullptr;
    const bool timeUp = c->itemTimer <= 0.0f;
    // True on every frame from the key frame onward, not just once, so the handlers clear their
    // target to act a single time. An animation without this key frame acts when the timer runs
    // out: with the 0.5 second fallback at 30 frames a second, after about 15 frames.
    const bool atPoint = (k0 > 1.0f && f && *f >= k0) || timeUp;
    const bool atEnd = (k1 > 1.0f && f && *f >= k1) || timeUp;
    switch (c->itemKind) {
        case kItemDeedPickUp:
        case kItemDeedHandOver:
            WareDeeds_pickUp(c, atPoint);
            break;
        case kItemDeedThrow:
            WareDeeds_throw(c, atPoint);
            break;
        case kItemDeedStrike:
            if (!WareDeeds_strike(c, atPoint))
                return;
            break;
        case kItemDeedPutAway:
            WareDeeds_putAway(c, k0, k1, f, dt, atEnd);
            break;
        case kItemDeedTakeOut:
            WareDeeds_takeOut(c, k0, k1, f, dt, atPoint);
            break;
        case kItemDeedPlugIn:
            WareDeeds_plugIn(c, atPoint);
            break;
        case kItemDeedUnplug:
            WareDeeds_unplug(c, atPoint);
            break;
        case kItemDeedDeposit:
            WareDeeds_deposit(c, atPoint);
            break;
        case kItemDeedMixer:
            WareDeeds_mixer(c, atPoint);
            break;
        default:
            break;
    }
    // A use press during the interaction is remembered until the state ends, where it selects the
    // mode for taking the saved item back in hand.
    if (useInput && c->input && (c->input->pressed & uint32_t(useInput))) {
        c->itemButtons |= kItemButtonUseDuring;
        c->itemButtons &= uint8_t(~kItemButtonUsePending);
    }
    if (!timeUp)
        return;
    // Has to be read before leaving the state, which resets itemKind to 0.
    const uint8_t kind = c->itemKind;
    Char_LeaveItemState(c);
    // After a throw or strike the record saved in carrySaved returns to the hand: with mode 0 if
    // use was pressed meanwhile, otherwise with mode 2. The pointer is cleared first so that it is
    // used once.
    if ((kind == kItemDeedThrow || kind == kItemDeedStrike) && c->carrySaved) {
        CarriedItem* saved = c->carrySaved;
        c->carrySaved = nullptr;
        Char_HoldItem(c, saved, (c->itemButtons & kItemButtonUseDuring) ? 0 : 2, 1, 1);
    }
}

}  // namespace

// Being constinit, this holds its defaults before any dynamic initialiser runs, so start-up code
// in other files can set it in any order.
constinit ItemDeedSetup ItemDeed_Setup = kWareDeedsSetupDefaults;

bool Char_InItemState(const GameObject* character) {
    return character && WareDeeds_in(character, CharContextId_GizItem);
}

// Outside the item state all phases go to the button controls; inside it only phase 0 does work,
// so an interaction advances once for each phase 0 call.
void Char_ItemControl(GameObject* character, int32_t useInput, int32_t grabInput, int32_t phase) {
    if (!character)
        return;
    GameObject* c = character;
    const float dt = GameFrameTime;
    // A wait to enter the item state runs down on every call.
    if (CharContextId_GizItem != -1 && Char_IsWaitingFor(c, CharContextId_GizItem)) {
        c->itemTimer -= dt;
        // The wait has lasted too long: the pending state change is dropped together with the
        // pick-up that was to follow it.
        if (c->itemTimer <= 0.0f) {
            CharAnimCtrl_Reset(&c->stateBlock, -1);
            c->pendingPickUp = nullptr;
        }
    }
    if (CharContextId_GizItem == -1 || (WareDeeds_defWord2(c) & kWareDeedsDefNoItems))
        return;
    // Comes before the item state check, so the barrel update runs whether or not an interaction
    // is on.
    if (phase == 0)
        InBarrel_Update(c);
    // Runs down in and out of the item state and stops at exactly 0.
    c->itemPickupTimer = c->itemPickupTimer > dt ? c->itemPickupTimer - dt : 0.0f;
    if (!Char_InItemState(c)) {
        ItemButtons_Run(c, useInput, grabInput, phase);
        return;
    }
    if (phase == 0)
        WareDeeds_run(c, useInput, dt);
}

namespace {

// The interaction record of a start: kind, target, parameter, animation and
// timer; the other targets and item-button bit 3 cleared.
void WareDeeds_setRecord(GameObject* c, int32_t kind, void* target, int32_t parameter,
                         int32_t anim) {
    c->itemKind = uint8_t(kind);
    c->itemTarget = target;
    c->itemTargetChar = nullptr;
    c->itemTargetBlowUp = nullptr;
    c->itemTargetGizmo = nullptr;
    c->itemTargetPlug = nullptr;
    c->itemSecondTarget = nullptr;
    c->itemPoint = {};
    c->itemParam = uint8_t(parameter);
    c->itemAnim = int16_t(anim);
    c->ctx.ctxAnim = int16_t(anim);
    c->itemTimer = WareDeeds_duration(c, anim);
    c->itemButtons &= uint8_t(~kItemButtonUseDuring);
}

}  // namespace

// The order matters: leave the old interaction, enter the context, then write the record. Leaving
// later would reset the kind just written.
void Char_EnterItemState(GameObject* character, int32_t kind, void* target, int32_t parameter,
                         int32_t anim) {
    if (!character || CharContextId_GizItem == -1)
        return;
    // An interaction still running ends with its clean-up before its
    // record is overwritten.
    if (Char_InItemState(character))
        Char_LeaveItemState(character);
    SpecialMove_EnterState(character, CharContextId_GizItem);
    WareDeeds_setRecord(character, kind, target, parameter, anim);
}

namespace {

// The refusals shared by both pick-up starts.
bool WareDeeds_mayStart(const GameObject* c, const GizItem* item) {
    if (!c || !item || c->itemUseWord < 0)
        return false;
    const uint64_t flags = item->TypeFlags();
    if (flags & kWareDeedsOtherCarry)
        return false;
    return !((flags & kGizItemFlagWhip) && (WareDeeds_defWord2(c) & kWareDeedsDefOwnWhip) &&
             !Char_MayTakeWhipItems(c));
}

}  // namespace

// Returns 1 once the interaction has started and 0 if refused, in which case nothing has been
// changed. Items to hide inside use the barrel context; the others use the item state.
int32_t Char_StartPickUp(GameObject* character, GizItem* item) {
    if (!WareDeeds_mayStart(character, item))
        return 0;
    GameObject* c = character;
    const uint64_t flags = item->TypeFlags();
    int32_t anim;
    if (flags & kGizItemFlagHideInside) {
        if (CharContextId_InBarrel == -1)
            return 0;
        anim = item->type->actions[kGizItemActionIn];
        const int32_t barrel = ItemDeed_Setup.barrelObject;
        // The parameter is 1 only for the configured barrel object. A setup value of -1 turns the
        // match off, so it cannot match a type whose object index is also -1.
        const int32_t param = barrel >= 0 && item->type->objectIndex == barrel ? 1 : 0;
        SpecialMove_EnterState(c, CharContextId_InBarrel);
        WareDeeds_setRecord(c, kItemDeedHide, item, param, anim);
        // The barrel stages start getting in for the animation's length.
        c->ctx.ctxStage = 0;
        c->ctx.ctxObject = nullptr;
        c->ctx.ctxTimer = c->itemTimer;
    } else {
        // Marked as being picked up until the pick-up or the state ends.
        // The hand takes any item with a type; where it sits is the hold
        // block's business once it is held.
        if (!item->type || CharContextId_GizItem == -1)
            return 0;
        // pos.y is the bottom of the character, so anything above its feet counts as high and an
        // item at exactly that height as low.
        const bool high = item->current.y > c->pos.y;
        const bool left = (flags & kGizItemFlagHeldLeft) != 0;
        const ItemDeedSetup& s = ItemDeed_Setup;
        anim = high ? (left ? s.pickUpHighLeft : s.pickUpHigh)
                    : (left ? s.pickUpLowLeft : s.pickUpLow);
        Char_EnterItemState(c, kItemDeedPickUp, item, 0, anim);
        if (ItemDeed_Setup.pickUpHint >= 0)
            Hint_Show(ItemDeed_Setup.pickUpHint);
        // Set after Char_EnterItemState: if a pick-up of this same item was still running, its
        // clean-up there would take the mark off again.
        item->flagsA |= kGizItemPickingUp;
    }
    WareDeeds_face(c, item->current);
    c->itemFlagWord &= ~kItemFlagWordStrike;
    return 1;
}

// Starts a hand-over, which shares the pick-up's action point but keeps the character's present
// animation and shows no hint. Char_ApproachItemTarget brings the item to the hand in the
// meantime.
int32_t Char_StartPickUpQuick(GameObject* character, GizItem* item) {
    if (!WareDeeds_mayStart(character, item) || CharContextId_GizItem == -1)
        return 0;
    Char_EnterItemState(character, kItemDeedHandOver, item, 0, character->itemAnim);
    WareDeeds_face(character, item->current);
    return 1;
}

// Pushes the character toward the place where the interaction happens, or for a hand-over moves
// the item instead. A locked heading turns off both.
int32_t Char_ApproachItemTarget(GameObject* character, uint16_t, PadInput*, float, float*) {
    if (!character || (character->modeFlags & kModeFlagHeadingLocked))
        return 0;
    GameObject* c = character;
    QoVec point;
    float factor;
    switch (c->itemKind) {
        case kItemDeedPickUp: {
            const auto* item = static_cast<const GizItem*>(c->itemTarget);
            if (!item)
                return 0;
            float dx = c->pos.x - item->current.x, dz = c->pos.z - item->current.z;
            const float len = std::sqrt(dx * dx + dz * dz);
            if (len > 0.0f) {
                dx /= len;
                dz /= len;
            }
            // The goal lies on the line from the item to the character, at the sum of both radii,
            // so they end up touching and not overlapping. With the item at x = 0 and radius 0.2,
            // a character at x = 2 with radius 0.3 heads for x = 0.5.
            const float off = item->radius + c->radius;
            point = {item->current.x + dx * off, item->current.y, item->current.z + dz * off};
            factor = 10.0f * Char_GetApproachValue(c) + 5.0f;
            break;
        }
        case kItemDeedDeposit:
            // Entering the state zeroes itemPoint, so the start of a deposit has to set it
            // afterwards or the character is pushed toward the world origin.
            point = c->itemPoint;
            factor = 5.0f;
            break;
        case kItemDeedMixer:
            return MixerState_Control(c, 0, nullptr, 0.0f, nullptr);
        case kItemDeedHandOver: {
            auto* item = static_cast<GizItem*>(c->itemTarget);
            if (item) {
                // The item closes in on the hand by a frame-scaled step, and its position and
                // `current` are both updated so that they agree.
                const QoVec hand = WareDeeds_handPoint(c);
                QoVec to = item->current;
                VecLerpFrameScaled(&to, &item->current, &hand, Char_GetApproachValue(c));
                item->SetPosition(&to);
                item->current = to;
            }
            return 1;
        }
        default:
            return 0;
    }
    // The push is proportional to the distance left and fades on arrival: 1.5 units away with
    // factor 10 gives a speed of 15. Height is not pushed.
    c->pushVelocity.x = (point.x - c->pos.x) * factor;
    c->pushVelocity.z = (point.z - c->pos.z) * factor;
    return 0;
}

// Turns the character toward its target and returns 1 for a pick-up, a strike or a throw that has
// one. A plug-in sets the heading too but returns 0.
int32_t Char_FaceItemTarget(GameObject* character) {
    if (!character)
        return 0;
    GameObject* c = character;
    switch (c->itemKind) {
        case kItemDeedPickUp: {
            const auto* item = static_cast<const GizItem*>(c->itemTarget);
            if (!item)
                return 0;
            const uint16_t on = kGizmoVisible | kGizmoActive;
            // Both bits are required: once the item is hidden or inactive the heading stays as it
            // is, though the result is still 1.
            if ((item->flags & on) == on)
                WareDeeds_face(c, item->current);
            return 1;
        }
        case kItemDeedThrow: {
            const QoVec* at = nullptr;
            if (c->itemTargetBlowUp)
                at = &static_cast<const BlowUp*>(c->itemTargetBlowUp)->position;
            else if (c->itemTargetChar)
                at = &c->itemTargetChar->pos;
            else if (c->itemTargetPlug)
                at = &static_cast<const GizmoPlug*>(c->itemTargetPlug)->position;
            if (!at)
                return 0;
            WareDeeds_face(c, *at);
            return 1;
        }
        case kItemDeedStrike:
            if (c->itemTargetChar)
                Char_TurnToFace(c, &c->itemTargetChar->pos);
            else if (c->itemTargetBlowUp)
                Char_TurnToFace(c, &static_cast<const BlowUp*>(c->itemTargetBlowUp)->position);
            return 1;
        case kItemDeedPlugIn:
            if (const auto* plug = static_cast<const GizmoPlug*>(c->itemSecondTarget))
                WareDeeds_face(c, plug->position);
            return 0;
        default:
            return 0;
    }
}

// The clean-up also runs when the character is not in the item state; only the context change at
// the end depends on it. The kind is needed for the mixer and the pick-up mark, so both come
// before the call that resets it.
void Char_LeaveItemState(GameObject* character) {
    if (!character)
        return;
    // Its gizmo is the interaction's second target (a plug, receiver or
    // mixer): the character lets go of it.
    if (character->itemKind == kItemDeedMixer)
        if (GizmoMixer* mixer = GizmoMixer_From(character->itemSecondTarget))
            mixer->mixFlags &= uint8_t(~kMixerInUse);
    // A pick-up that ends without the item takes its mark off the item.
    if (auto* item = static_cast<GizItem*>(character->itemTarget);
        item &&
        (character->itemKind == kItemDeedPickUp || character->itemKind == kItemDeedHandOver))
        item->flagsA &= uint16_t(~kGizItemPickingUp);
    // No target outlives the interaction.
    Char_ForgetItemTargets(character);
    if (Char_InItemState(character))
        SpecialMove_EnterState(character, -1);
}

void Char_ForgetItemTargets(GameObject* character) {
    if (!character)
        return;
    character->itemKind = 0;
    character->itemTargetChar = nullptr;
    character->itemTargetBlowUp = nullptr;
    character->itemTargetGizmo = nullptr;
    character->itemTargetPlug = nullptr;
    character->itemSecondTarget = nullptr;
}

// Bit 0 of flags asks for a strike and bit 1 for a throw, with bit 0 winning if both are set. With
// neither, only the shiny and fire requirements decide.
int32_t BlowUp_AcceptsItem(BlowUp* destructible, GizItem* item, uint32_t flags) {
    if (!destructible || !item)
        return 0;
    const uint64_t kind = destructible->Flags();
    if (flags & 0x1) {
        if (!(kind & kBlowUpPunch))
            return 0;
    } else if (flags & 0x2) {
        // A throw needs a destructible that can be shot or punched and that is not barred from
        // being thrown at.
        if (!(kind & (kBlowUpShootable | kBlowUpPunch)) || (kind & kBlowUpCannotThrowAt))
            return 0;
    }
    if (ItemDeed_Hooks.destructibleItem)
        ItemDeed_Hooks.destructibleItem(destructible, item, flags);
    const uint64_t type = item->TypeFlags();
    // Each requirement applies only if the destructible has that property; one that is both shiny
    // and fire needs an item with both abilities.
    const bool shiny = !(kind & kBlowUpShiny) || (type & kGizItemFlagCanDestroyShiny);
    const bool fire = !(kind & kBlowUpFire) || (type & kGizItemFlagCanDestroyFire);
    return shiny && fire ? 1 : 0;
}

// Returns 1 if the destructible took the hit. A given record overrides the item argument, even
// when the record's own item is null, and the call then does nothing.
int32_t BlowUp_HitByItem(BlowUp* destructible, GameObject* character, CarriedItem* record,
                         GizItem* item, uint32_t flags) {
    if (record)
        item = record->item;
    if (!destructible || !item || !BlowUp_AcceptsItem(destructible, item, flags))
        return 0;
    destructible->Hit(WorldInfo_Current);
    // The punched state, the bash sound and, for players, the rumble belong to strikes; a throw
    // stops at the hit itself.
    if (flags & 0x1) {
        destructible->state |= kBlowUpStatePunched;
        if (character) {
            WareDeeds_playTypeSound(character, item, kGizItemSfxBash);
            if (WareDeeds_player(character)) {
                Rumble_PadWeak(Char_RumblePad(character), 0.1f);
                Rumble_Pad(Char_RumblePad(character), 0.5f);
            }
        }
    }
    return 1;
}

// Restores the setup ids only; functions placed in ItemDeed_Hooks stay as they are.
void WareDeedsResetForTests() { ItemDeed_Setup = kWareDeedsSetupDefaults; }
