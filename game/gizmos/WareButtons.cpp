/*
 * Turns a character's use and grab buttons into item actions. ItemButtons_Run reads the pad anew
 * on each call and runs one phase: 0 for pick-ups, plugs and strikes, 1 for aiming and throws, 2
 * for putting items away and taking them out. What one phase leaves for the next lies in the
 * character: the pending and used bits of itemButtons and the shown prompt in interaction and
 * interactionKind. Phase 0 clears the grab-used bit that phase 2 tests, so it has to come first in
 * a frame. Many calls into the other item code go through the replaceable table ItemButtons_Calls.
 */
#include "game/gizmos/WareButtons.h"

#include "game/characters/CharAirborne.h"
#include "game/characters/CharAnimPlayer.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharHelpers.h"
#include "game/characters/CharMeleeImpact.h"
#include "game/characters/CharStateSeams.h"
#include "game/characters/CharStrikeSeams.h"
#include "game/characters/CharSupport.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/PairMoveChoice.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/flow/GameFlags.h"
#include "game/flow/WareGates.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/BlowUp.h"
#include "game/gizmos/GizmoPlug.h"
#include "game/gizmos/GlowTargets.h"
#include "game/gizmos/WareDeeds.h"
#include "game/gizmos/WareGizmo.h"
#include "game/gizmos/WareToss.h"
#include "game/gizmos/WareTote.h"
#include "game/gizmos/Wares.h"
#include "game/levels/GameConfig.h"

#include <cmath>

namespace {

// The search takes its squared limit by pointer, so it gets a local copy and whatever it writes
// there is dropped.
GizItem* WareButtonsFindNearestItem(GameObject* character, float reachSq) {
    float best = reachSq;
    return GizItems_FindNearest(GizItems_GetManager(WorldInfo_Current), &character->pos, 1, &best);
}

// Filled by position, so the order has to match the fields of ItemButtonsCalls. The table starts
// with these values and the reset copies them back.
constexpr ItemButtonsCalls kWareButtonsDefaults = {
    Char_HoldItem,
    Char_PutAwayItem,
    Char_EquipBestItem,
    GizItem_GetPlugIds,
    Char_GetHeldItem,
    Char_StartPickUp,
    Char_EnterItemState,
    Char_FindAimTarget,
    Character_SetInteractTarget,
    Char_GetTargetItem,
    Char_GetTargetPlug,
    Char_GetTargetDestructible,
    Char_HasPlainInteractTarget,
    WareButtonsFindNearestItem,
};

// The target value of the prompts that have no object.
void* const kWareButtonsNoObject = reinterpret_cast<void*>(uintptr_t{1});

// The character's first and second flag words are stateFlags1 and
// stateFlags2. The second's whip-grab bits: 0x40 a grab, 0x80 it holds on.
constexpr uint32_t kWareButtonsWhipGrab = 0x40;
constexpr uint32_t kWareButtonsWhipHolds = 0x80;
// The first flag word's bits that, with bit 0x1 of the second, stop the
// switch.
constexpr uint32_t kWareButtonsSwitchStop = 0xE0000000u;
// The pending interaction codes of a character waiting to enter the item
// state that run the grab at an item and at a plug.
constexpr uint8_t kWareButtonsPendingItem = 7;
constexpr uint8_t kWareButtonsPendingPlug = 6;

// What one call has read of the inputs.
struct WareButtonsInput {
    // This and grab are cleared once an action takes them, so the later steps of the same call see
    // no input. The two held fields stay as they were read.
    bool use;       // the use input counts
    bool grab;      // the grab input counts
    bool useHeld;   // the use button is held
    bool grabHeld;  // the grab button is held
};

bool WareButtonsIn(const GameObject* ch, int32_t id) {
    return Char_InContext(ch->ctx.contextId, id);
}

bool WareButtonsIsPlayer(const GameObject* ch) { return ch->playerIndex >= 0; }

// Aiming: with `using_targeting`, in one of the three aim states.
bool WareButtonsAiming(const GameObject* ch) {
    // With the rule off the answer is no even inside an aim state. All three states count as
    // aiming, but only Throw_Targeting leads to the throw on release in phase 1.
    return GameRules.itemsUsingTargeting && (WareButtonsIn(ch, CharContextId_Throw_Targeting) ||
                                             WareButtonsIn(ch, CharContextId_Whip_Target) ||
                                             WareButtonsIn(ch, CharContextId_ShootTargetting));
}

// Gives 0 for a null record or one without an item, so callers can test flag bits without a check
// of their own.
uint64_t WareButtonsTypeFlags(const CarriedItem* record) {
    return record && record->item ? record->item->TypeFlags() : 0;
}

// The carried record whose item is of the type; null for none. A character
// carries a type when one of its records in use holds an item of it.
CarriedItem* WareButtonsCarriedOfType(const GameObject* ch, const GizItemType* type) {
    if (!type)
        return nullptr;
    for (CarriedItem* r = ch->carriedHead; r; r = r->next)
        if (r->item && r->item->type == type)
            return r;
    return nullptr;
}

// The record chosen through mask B for the flags: none when mask B has
// none of them; the current record when its type has one; else the first
// carried record, in pick-up order, whose type has one.
CarriedItem* WareButtonsChooseByMaskB(const GameObject* ch, uint64_t flags) {
    // Mask B decides before any record is looked at: a flag missing there gives null even when a
    // carried item has it.
    if (!(ch->capabilityMask2 & flags))
        return nullptr;
    if (ch->carryCurrent && (WareButtonsTypeFlags(ch->carryCurrent) & flags))
        return ch->carryCurrent;
    // A placeholder's item is away: it is never chosen.
    for (CarriedItem* r = ch->carriedHead; r; r = r->next)
        if (r->state != kCarryAway && (WareButtonsTypeFlags(r) & flags))
            return r;
    return nullptr;
}

// Puts every held record away with the mode (busy ones stay).
void WareButtonsPutAllAway(GameObject* ch, int32_t mode) {
    for (CarriedItem* r = ch->carriedHead; r;) {
        // The link is read before the call, so the walk does not depend on the record still being
        // in the list afterwards.
        CarriedItem* next = r->next;
        if (r->state == kCarryHeld && !(r->flags & kCarryBusy))
            ItemButtons_Calls.putAwayItem(ch, r, mode, 0, 0);
        r = next;
    }
}

void WareButtonsFace(GameObject* ch, const QoVec& point) {
    if (ch->modeFlags & kModeFlagHeadingLocked)
        return;
    const float dx = point.x - ch->pos.x;
    const float dz = point.z - ch->pos.z;
    // The factor turns radians into 65536 steps a turn. A point straight along +x gives pi/2,
    // about 16384; one along -x gives about -16384, which wraps to 49152. The cast goes through
    // int32_t because converting a negative float straight to an unsigned type is undefined.
    const uint16_t heading = uint16_t(int32_t(std::atan2(dx, dz) * 10430.378f));
    ch->heading = heading;
    // Heading and target heading are set alike, so no difference is left to turn through.
    ch->targetHeading = heading;
}

// The animation of the type's action when the character's model has it,
// else the fallback.
int32_t WareButtonsActionAnim(const GameObject* ch, const CarriedItem* record, int32_t action,
                              int32_t fallback) {
    const GizItemType* type = record && record->item ? record->item->type : nullptr;
    // A negative entry means the type names no animation for this action; testing that first keeps
    // such an entry from being handed to the model.
    if (type && type->actions[action] >= 0 && CharModel_HasAnim(ch->model, type->actions[action]))
        return type->actions[action];
    return fallback;
}

// The inputs that started something are used up: a pending press is
// forgotten so that it cannot start a second interaction on its release.
void WareButtonsUseInputs(GameObject* ch, WareButtonsInput* in) {
    // Only inputs that are set now are used up. Use loses its pending bit; grab also gains the
    // used bit, because phase 2 reads the pad again, sees the same press and would otherwise
    // switch items with it.
    if (in->use)
        ch->itemButtons &= uint8_t(~kItemButtonUsePending);
    if (in->grab)
        ch->itemButtons =
            uint8_t((ch->itemButtons | kItemButtonGrabUsed) & ~kItemButtonGrabPending);
    in->use = false;
    in->grab = false;
}

// ---- Reading the inputs ---------------------------------------------------------
WareButtonsInput WareButtonsRead(GameObject* ch, int32_t useInput, int32_t grabInput) {
    const PadInput* pad = ch->input;
    // A character without a pad reads as nothing held and nothing pressed, so a press still
    // pending counts as released.
    const uint32_t held = pad ? pad->held : 0;
    const uint32_t pressed = pad ? pad->pressed : 0;
    // An input of 0 turns its button off; otherwise it is a bit mask and one matching bit is
    // enough.
    const bool usePressed = useInput && (pressed & uint32_t(useInput));
    const bool grabPressed = grabInput && (pressed & uint32_t(grabInput));
    WareButtonsInput in = {};
    in.useHeld = useInput && (held & uint32_t(useInput));
    in.grabHeld = grabInput && (held & uint32_t(grabInput));
    const bool aiming = WareButtonsAiming(ch);
    const bool player = WareButtonsIsPlayer(ch);
    const bool items = ch->itemsFlag != 0;

    // A pending press acts on its release.
    if (items && !aiming) {
        // The pending bit is only read here, not cleared, so that phases 0 and 1 can both see the
        // release. A started action or the end of phase 1 clears it.
        if ((ch->itemButtons & kItemButtonUsePending) && !in.useHeld)
            in.use = true;
        if ((ch->itemButtons & kItemButtonGrabPending) && !in.grabHeld)
            in.grab = true;
    }
    // Under itemsSpecialCyclesItems the press counts even with itemsFlag clear, so that phase 2
    // can still switch items then.
    if (grabPressed && (items || GameRules.itemsSpecialCyclesItems)) {
        // A player aiming under `using_targeting` keeps the press for its
        // release after the aim.
        if (player && aiming)
            ch->itemButtons |= kItemButtonGrabPending;
        else
            in.grab = true;
    }
    if (items && useInput && usePressed) {
        bool now;
        if (!GameRules.itemsUsingTargeting) {
            // Without targeting a player's press acts at once. Another character's does so only
            // while secondInput is unset; otherwise it waits for the release.
            now = player || !ch->secondInput;
        } else if (!player) {
            now = true;
        } else {
            constexpr uint64_t kAimed = kGizItemFlagGun | kGizItemFlagThrow | kGizItemFlagWhip;
            // The press waits when mask B has a gun, throw or whip flag, or when mask A has one
            // and the hands are empty, since holding the button may then become an aim. With a
            // throw flag in mask A only and some item in hand, it acts at once.
            now = !(ch->capabilityMask2 & kAimed) &&
                  (!(ch->capabilityMask & kAimed) || Char_HasItemInHand(ch));
        }
        if (now) {
            in.use = true;
            // An immediate press drops a bit left pending, or its release would act a second time.
            ch->itemButtons &= uint8_t(~kItemButtonUsePending);
        } else {
            ch->itemButtons |= kItemButtonUsePending;
        }
    }
    // The inputs count only in a holding state or in a plain jump (one
    // whose context flag word is clear), and when the game allows them.
    const bool plainJump = WareButtonsIn(ch, CharContextId_Jump) && ch->ctx.ctxBits == 0;
    // The held fields and the pending bits stay untouched: phase 1 ends an aim by seeing the
    // button let go, without use or grab being set.
    if ((!plainJump && !Char_InHoldingState(ch)) || !GizItem_Permitted(ch, kItemPermitInput)) {
        in.use = false;
        in.grab = false;
    }
    return in;
}

// ---- Phase 0 --------------------------------------------------------------------
// The nearest plug to the point, on the ground plane, that lies within its
// own radius and is shown and active: with ids, one that accepts one of
// them; without, one that keeps an item. Null for none. The plug manager's
// own search measures in space, so the plugs are walked here.
GizmoPlug* WareButtonsNearestPlug(const QoVec* point, uint16_t ids) {
    GizmoPlugManager* manager = GizmoPlugs_GetManager(WorldInfo_Current);
    if (!manager)
        return nullptr;
    GizmoPlug* best = nullptr;
    float bestDist = 0.0f;
    for (GizmoBase* g = manager->gizmos.Head(); g; g = g->Next()) {
        auto* plug = static_cast<GizmoPlug*>(g);
        // With ids 0 only a plug with a heldItem passes, and the unclip prompt relies on that when
        // it reads the item without a check.
        if (!plug->IsShownAndActive() || (ids ? !(plug->acceptMask & ids) : !plug->heldItem))
            continue;
        const float dx = plug->position.x - point->x;
        const float dz = plug->position.z - point->z;
        const float dist = dx * dx + dz * dz;
        // Both sides are squared. For a radius of 2, an offset of (1, 1.5) gives 3.25 and is
        // within 4; an offset of (2, 1) gives 5 and is not.
        if (dist > plug->radius * plug->radius)
            continue;
        // The comparison is strict, so of two plugs at the same distance the earlier in the list
        // stays.
        if (!best || dist < bestDist) {
            best = plug;
            bestDist = dist;
        }
    }
    return best;
}

void WareButtonsPlugPrompts(GameObject* ch) {
    const uint16_t ids = ch->carriedPlugIds;
    if (ids && Char_IsNotBusy(ch, kGlowPlugItem)) {
        if (GizmoPlug* plug = WareButtonsNearestPlug(&ch->pos, ids))
            ItemButtons_Calls.setInteractTarget(ch, plug, kGlowPlugItem);
    }
    if (Char_IsNotBusy(ch, kGlowUnclipItem)) {
        GizmoPlug* plug = WareButtonsNearestPlug(&ch->pos, 0);
        // An item with the super-carry-like flag gets no unclip prompt here. The search has
        // already picked the nearest plug by then, so a farther one is not tried instead.
        if (plug && !(plug->heldItem->TypeFlags() & kGizItemFlagSuperCarryLike))
            ItemButtons_Calls.setInteractTarget(ch, plug, kGlowUnclipItem);
    }
}

// The interaction at a plug starts: the plug as second target, its
// position as the point to stand at, facing it.
void WareButtonsAtPlug(GameObject* ch, int32_t kind, CarriedItem* record, GizmoPlug* plug,
                       int32_t anim) {
    // The state is entered first and the target, point and heading are written after it, so
    // nothing that entering does to these fields can outlast them.
    ItemButtons_Calls.enterItemState(ch, kind, record, 0, anim);
    ch->itemSecondTarget = plug;
    ch->itemPoint = plug->position;
    WareButtonsFace(ch, plug->position);
}

// The grab at a prompted plug; true when an interaction started.
bool WareButtonsGrabAtPlug(GameObject* ch) {
    // Only a plug prompt is asked for its plug: the query clears any other
    // shown pair, which the throws and the switch still read this frame.
    if (ch->interactionKind != kGlowPlugItem && ch->interactionKind != kGlowUnclipItem)
        return false;
    GizmoPlug* target = ItemButtons_Calls.targetPlug(ch);
    if (!target)
        return false;
    if (ch->interactionKind == kGlowPlugItem) {
        // Searches again around the prompted plug instead of the character. That plug is at
        // distance 0 from itself, so it is found if it is still active and still accepts a carried
        // id; otherwise a neighbour whose radius covers the point can take its place.
        GizmoPlug* plug = WareButtonsNearestPlug(&target->position, ch->carriedPlugIds);
        if (!plug)
            return false;
        CarriedItem* chosen = nullptr;
        for (CarriedItem* r = ch->carriedHead; r; r = r->next) {
            if (!r->item || !(ItemButtons_Calls.plugIdsOf(r->item) & plug->acceptMask))
                continue;
            // A fitting record in hand replaces any earlier choice; otherwise the first fit stays.
            // With a stowed, a held and another stowed fit in that order, the held one is chosen.
            if (!chosen || r->state == kCarryHeld)
                chosen = r;
        }
        if (!chosen)
            return false;
        // The flag is taken from the chosen record before the hold, whose answer is the record
        // used from then on.
        const bool lightBeam = (chosen->item->TypeFlags() & kGizItemFlagLightBeam) != 0;
        CarriedItem* held = ItemButtons_Calls.holdItem(ch, chosen, 2, 1, 1);
        if (!held)
            return false;
        WareButtonsAtPlug(ch, kItemDeedPlugIn, held, plug,
                          lightBeam ? kItemAnimLightBeamPlug : kItemAnimPlug);
        return true;
    }
    if (ch->interactionKind == kGlowUnclipItem) {
        GizmoPlug* plug = WareButtonsNearestPlug(&target->position, 0);
        if (!plug)
            return false;
        if (Char_HasItemInHand(ch)) {
            // The hands must be free: everything goes away, nothing starts.
            WareButtonsPutAllAway(ch, 2);
            return false;
        }
        WareButtonsAtPlug(ch, kItemDeedUnplug, nullptr, plug, kItemAnimPlug);
        return true;
    }
    return false;
}

// Starts a strike with the record and the found targets.
void WareButtonsStartStrike(GameObject* ch, CarriedItem* record, const CharActionTargets& found,
                            WareButtonsInput* in) {
    if (!record || !record->item)
        return;
    // While GizItem_GameWhipFlag is set an item with the whip flag starts no strike, and the
    // inputs stay unused.
    if ((record->item->TypeFlags() & kGizItemFlagWhip) && GizItem_GameWhipFlag)
        return;
    const int32_t anim = WareButtonsActionAnim(ch, record, kGizItemActionBash, kItemAnimStrike);
    ItemButtons_Calls.enterItemState(ch, kItemDeedStrike, record, 0, anim);
    // The targets are stored after the state is entered, for the same reason as at a plug:
    // entering must not have the last word on them.
    ch->itemTargetChar = found.character;
    ch->itemTargetBlowUp = found.destructible;
    ch->itemTargetGizmo = found.gizmo;
    ch->itemTargetPlug = found.plug;
    ch->itemFlagWord &= ~kItemFlagWordStrike;
    // Busy keeps the record in hand: both WareButtonsPutAllAway and the switch pass over a held
    // record with this flag.
    record->flags |= kCarryBusy;
    Char_PlaySwordSfx(-1, ch, nullptr);
    WareButtonsUseInputs(ch, in);
}

// Clears the result before searching, because a strike may go ahead after a failed search and
// still hands this result on.
bool WareButtonsFindTargets(GameObject* ch, float range, float angle, CharActionTargets* out) {
    *out = {};
    return Char_FindActionTarget(ch, range, angle, 1, 0, out, 0x11) != 0;
}

void WareButtonsCombo(GameObject* ch, CarriedItem* record) {
    // Null is accepted because the callers pass on their choice unchecked.
    if (!record)
        return;
    Char_StartItemCombo(ch, record);
    record->flags |= kCarryBusy;
}

void WareButtonsStrike(GameObject* ch, WareButtonsInput* in) {
    const bool special = GameRules.itemsSpecialCyclesItems != 0;
    // Grab can strike only without the cycling rule and with itemsFlag set; under the rule only
    // use does.
    const bool reached = in->use || (!special && in->grab && ch->itemsFlag);
    if (!reached || !GizItem_Permitted(ch, kItemPermitStrike))
        return;
    const uint64_t maskA = ch->capabilityMask;
    const uint64_t maskB = ch->capabilityMask2;
    CharActionTargets found;
    if (!special) {
        // The combo needs the use input and the flag in mask A. If mask A also has a gun, mask B
        // must have the combo flag as well; with gun and combo in mask A alone, the press goes on
        // to the bash below.
        if (in->use && (maskA & kGizItemFlagCombo) &&
            ((maskB & kGizItemFlagCombo) || !(maskA & kGizItemFlagGun))) {
            WareButtonsCombo(ch, ItemButtons_Calls.equipBestItem(ch, uint32_t(kGizItemFlagCombo), 0,
                                                                 0, 0, 0, 1));
            // The inputs are used up here even when no record came back, unlike in the cycling
            // branch below, which needs one.
            WareButtonsUseInputs(ch, in);
            return;
        }
        if (!(maskA & kGizItemFlagBash))
            return;
        int32_t mode = 0;
        if (!WareButtonsFindTargets(ch, kItemStrikeRange, kItemStrikeAngle, &found)) {
            // Without a target a grab does nothing, but use may still swing. It does so freely
            // when mask B has the bash flag and mask A has neither a gun nor an item that can be
            // thrown with the attack; otherwise mask A must have a torch.
            if (!in->use)
                return;
            const bool needsTorch = !(maskB & kGizItemFlagBash) || (maskA & kGizItemFlagGun) ||
                                    (maskA & kGizItemFlagCanThrowWithAttack);
            if (needsTorch && !(maskA & kGizItemFlagTorch))
                return;
            mode = 2;
        }
        CarriedItem* record =
            ItemButtons_Calls.equipBestItem(ch, uint32_t(kGizItemFlagBash), 0, 0, 0, mode, 1);
        WareButtonsStartStrike(ch, record, found, in);
        return;
    }
    if (!in->use)
        return;
    if ((maskB & kGizItemFlagCombo) && !(maskB & kGizItemFlagGun)) {
        bool behind = false;
        // Only a character without a player tries this. If it stands behind the character it
        // found, it skips the combo and goes on to the bash below.
        if (!WareButtonsIsPlayer(ch) && (maskA & kGizItemFlagBashWhenBehind) &&
            WareButtonsFindTargets(ch, kItemBehindRange, kItemBehindAngle, &found) &&
            found.character) {
            const GameObject* t = found.character;
            // The offset from the target to this character, measured along the target's dir. With
            // the target at the origin and dir (0, 0, 1), standing at z = -2 gives -2, which is
            // behind; z = 2 gives 2, which is not. Exactly beside it gives 0 and does not count as
            // behind.
            const float dot = t->dir.x * (ch->pos.x - t->pos.x) +
                              t->dir.y * (ch->pos.y - t->pos.y) + t->dir.z * (ch->pos.z - t->pos.z);
            behind = dot < 0.0f;
        }
        if (!behind) {
            CarriedItem* record = (WareButtonsTypeFlags(ch->carryCurrent) & kGizItemFlagCombo)
                                      ? ch->carryCurrent
                                      : WareButtonsChooseByMaskB(ch, kGizItemFlagCombo);
            WareButtonsCombo(ch, record);
            // Without a record the press is left unused, its pending bit included.
            if (record)
                WareButtonsUseInputs(ch, in);
            return;
        }
    }
    if (!(maskB & (kGizItemFlagBash | kGizItemFlagBashWhenBehind)))
        return;
    // This search replaces what the behind check found. If it finds nothing and mask B has the
    // throw flag, the strike is dropped and the press is left for the throw in phase 1.
    const bool any = WareButtonsFindTargets(ch, kItemStrikeRange, kItemStrikeAngle, &found);
    if (!any && (maskB & kGizItemFlagThrow))
        return;
    // An item with the bash flag comes first; one with the behind flag is the second choice.
    CarriedItem* record = WareButtonsChooseByMaskB(ch, kGizItemFlagBash);
    if (!record)
        record = WareButtonsChooseByMaskB(ch, kGizItemFlagBashWhenBehind);
    if (!record)
        return;
    // A burning destructible stops the whole strike, even if a character was found along with it,
    // unless the item can destroy fire.
    if (found.destructible && (found.destructible->Flags() & kBlowUpFire) &&
        !(record->item && (record->item->TypeFlags() & kGizItemFlagCanDestroyFire)))
        return;
    WareButtonsStartStrike(ch, record, found, in);
}

void WareButtonsPhase0(GameObject* ch, WareButtonsInput* in) {
    // Cleared before the return for aiming, so that a bit left from an earlier frame cannot block
    // a switch later.
    ch->itemButtons &= uint8_t(~kItemButtonGrabUsed);
    if (WareButtonsAiming(ch))
        return;
    const bool waiting = Char_IsWaitingFor(ch, CharContextId_GizItem);
    // The code counts only while the character waits to enter the item state; 0 matches neither
    // pending code.
    const uint8_t code = waiting ? ch->pendingItemCode : 0;
    const bool getOut = GameRules.itemsPickUpGetOut != 0;
    // A pending code opens this block to any character, so one without a player can also finish a
    // grab it is waiting for. Otherwise it takes a player with itemsFlag set in a holding state.
    if ((WareButtonsIsPlayer(ch) && ch->itemsFlag && Char_InHoldingState(ch)) ||
        code == kWareButtonsPendingPlug || code == kWareButtonsPendingItem) {
        // The pick-up prompt.
        if (GizItem_Permitted(ch, kItemPermitGrab) && Char_IsNotBusy(ch, kGlowPickupItem)) {
            GizItem* near = ItemButtons_Calls.findNearestItem(ch, kItemPickUpReachSq);
            if (near) {
                const bool carried = WareButtonsCarriedOfType(ch, near->type) != nullptr;
                const CarriedItem* current = ch->carryCurrent;
                // A type not carried yet always qualifies for the prompt. One already carried does
                // so only under the get-out rule and while the current item is of another type,
                // since the grab then brings the carried one to hand.
                if (!carried ||
                    (getOut && (!current || !current->item || current->item->type != near->type)))
                    ItemButtons_Calls.setInteractTarget(ch, near, kGlowPickupItem);
            }
        }
        // The grab at a prompted item (only an item prompt is asked for its
        // item, so that other shown pairs stay for the later steps).
        if ((in->grab && ch->interactionKind == kGlowPickupItem) ||
            code == kWareButtonsPendingItem) {
            if (GizItem* target = ItemButtons_Calls.targetItem(ch)) {
                CarriedItem* carried = WareButtonsCarriedOfType(ch, target->type);
                // The target only supplies the type. Under the get-out rule a carried record of
                // that type is held instead of picking anything up.
                if (!getOut || !carried) {
                    // A pick-up chosen beforehand goes first; only without one is the nearest item
                    // searched for again, from the character's own position.
                    GizItem* item = static_cast<GizItem*>(ch->pendingPickUp);
                    if (!item)
                        item = ItemButtons_Calls.findNearestItem(ch, kItemPickUpReachSq);
                    if (item && ItemButtons_Calls.startPickUp(ch, item))
                        WareButtonsUseInputs(ch, in);
                } else if (ItemButtons_Calls.holdItem(ch, carried, 2, 1, 1)) {
                    WareButtonsUseInputs(ch, in);
                }
            }
        }
        WareButtonsPlugPrompts(ch);
        // If the item step above used the grab, in->grab is already false, so one press cannot
        // start both a pick-up and a plug interaction.
        const bool grabs = in->grab && ch->itemsFlag && GizItem_Permitted(ch, kItemPermitGrab);
        if ((grabs || code == kWareButtonsPendingPlug) && WareButtonsGrabAtPlug(ch))
            WareButtonsUseInputs(ch, in);
    }
    // Tested after the grabs, so a grab that has just entered the item state does not have a
    // strike started on top of it.
    if (WareButtonsIn(ch, CharContextId_GizItem))
        return;
    WareButtonsStrike(ch, in);
}

// ---- Phase 1 --------------------------------------------------------------------
// Shows the aim target (kinds 9 to 11 by its kind), else with `throw` in
// mask B the throw without a target; true when a target was shown and the
// display was taken.
bool WareButtonsShowFound(GameObject* ch) {
    if (ch->aimTarget) {
        int32_t kind = 0;
        switch (ch->aimTargetKind) {
            case kItemAimCharacter:
                kind = kGlowThrowObj;
                break;
            case kItemAimDestructible:
                kind = kGlowThrowBlowUp;
                break;
            case kItemAimPlug:
                kind = kGlowThrowPlug;
                break;
            default:
                // An unknown kind shows nothing at all, not even the prompt for a throw without a
                // target.
                return false;
        }
        return ItemButtons_Calls.setInteractTarget(ch, ch->aimTarget, kind) &&
               ch->interactFrameTarget == ch->aimTarget;
    }
    if (ch->capabilityMask2 & kGizItemFlagThrow)
        ItemButtons_Calls.setInteractTarget(ch, kWareButtonsNoObject, kGlowThrowNoTgt);
    return false;
}

bool WareButtonsShowAim(GameObject* ch, uint64_t mask) {
    // Only the low 32 bits of the mask reach the search, so a throw flag must lie within them to
    // have an effect.
    ItemButtons_Calls.findAimTarget(WorldInfo_Current, ch, uint32_t(mask));
    return WareButtonsShowFound(ch);
}

void WareButtonsStartThrow(GameObject* ch, CarriedItem* record, bool afterAim,
                           WareButtonsInput* in) {
    if (!record || !record->item || !record->item->type)
        return;
    const uint8_t index = record->item->type->typeIndex;
    // Each type has one bit: index 5 tests 0x20. The bound is checked first because shifting a
    // 64-bit value by 64 or more is undefined; types from 64 up are not held back here.
    if (index < 64 && (ch->thrownThisFrame & (uint64_t(1) << index)))
        return;
    const int32_t anim = WareButtonsActionAnim(ch, record, kGizItemActionThrow, kItemAnimThrow);
    // The prompt is copied before the state is entered, because entering may change it and the
    // target is sorted out only afterwards.
    void* target = ch->interaction;
    const int32_t kind = ch->interactionKind;
    ItemButtons_Calls.enterItemState(ch, kItemDeedThrow, record, 0, anim);
    ch->itemFlagWord &= ~kItemFlagWordThrow;
    // Puts back the range bits that phase 1 last remembered when it showed an aim target, again
    // after the state is entered.
    if (afterAim)
        ch->aimRangeBits = ch->aimRememberBits;
    // All four are cleared so that no target of an earlier action remains; at most one of them is
    // set again below.
    ch->itemTargetChar = nullptr;
    ch->itemTargetBlowUp = nullptr;
    ch->itemTargetGizmo = nullptr;
    ch->itemTargetPlug = nullptr;
    if (kind == kGlowThrowObj) {
        GameObject* other = static_cast<GameObject*>(target);
        // A character that may not be thrown at is simply not set as the target; the throw itself
        // still goes ahead.
        if (GizItem_MayThrowAt(ch, other))
            ch->itemTargetChar = other;
    } else if (kind == kGlowThrowBlowUp) {
        ch->itemTargetBlowUp = target;
    } else if (kind == kGlowThrowPlug) {
        ch->itemTargetPlug = target;
    }
    WareButtonsUseInputs(ch, in);
}

// Whether the character may not throw without a target: its definition has
// the no-whip flag and it lacks the whip permission.
bool WareButtonsNoWhip(const GameObject* ch) {
    const CharTypeData* data = CharType_Data(ch->type);
    // Missing type data counts as no restriction.
    return data && (data->flagWords[1] & kCharTypeHasWhip) && !ch->whipPermission;
}

// The record a hold-to-aim use press chooses: through mask B, held with the
// mode when it is not in hand yet.
CarriedItem* WareButtonsChooseToThrow(GameObject* ch, uint64_t mask, int32_t mode) {
    CarriedItem* record = WareButtonsChooseByMaskB(ch, mask);
    // A record already in hand is used as it is. For one that is not, the answer of holdItem takes
    // its place, and WareButtonsStartThrow ignores a null one.
    if (record && record->state != kCarryHeld)
        record = ItemButtons_Calls.holdItem(ch, record, mode, 1, 1);
    return record;
}

void WareButtonsPhase1(GameObject* ch, WareButtonsInput* in) {
    const bool player = WareButtonsIsPlayer(ch);
    uint64_t mask = player ? kGizItemFlagThrow : kItemThrowMaskAI;
    // Without the permission the mask becomes 0, which ends the phase below for aiming characters
    // too.
    if (!GizItem_Permitted(ch, kItemPermitThrow))
        mask = 0;
    const bool aiming = WareButtonsAiming(ch);
    if (!mask || !(ch->capabilityMask & mask) || !ch->itemsFlag)
        return;
    // An aim state is let through as well, since the release that ends the aim is handled further
    // down.
    if (!Char_InHoldingState(ch) && !aiming)
        return;
    const uint64_t maskB = ch->capabilityMask2;
    // Without the targeting rule one call does it all: a player's target is searched for and
    // shown, then use or grab throws at whatever prompt is up. A character without a player needs
    // a prompt set elsewhere.
    if (!GameRules.itemsUsingTargeting) {
        if (player && Char_IsNotBusy(ch, kGlowThrowNoTgt))
            WareButtonsShowAim(ch, mask);
        if (!(in->use || (in->grab && ch->itemsFlag)) || !ch->interaction)
            return;
        const int32_t kind = ch->interactionKind;
        bool destructible = false;
        if (kind == kGlowThrowBlowUp) {
            if (!ItemButtons_Calls.targetDestructible(ch))
                return;
            destructible = true;
        }
        CarriedItem* record = nullptr;
        if (GameRules.itemsSpecialCyclesItems) {
            if (!in->use)
                return;
            if (destructible) {
                record = WareButtonsChooseToThrow(ch, mask, 2);
            } else if (kind == kGlowThrowObj || kind == kGlowThrowPlug || kind == kGlowThrowNoTgt) {
                // Under the cycling rule the whip restriction holds for use as well, unless mask B
                // has the throw flag.
                if (kind == kGlowThrowNoTgt && WareButtonsNoWhip(ch) &&
                    !(maskB & kGizItemFlagThrow))
                    return;
                record = WareButtonsChooseToThrow(ch, mask, 0);
            }
        } else if (kind == kGlowThrowObj || kind == kGlowThrowPlug || kind == kGlowThrowNoTgt) {
            // Here the whip restriction holds back only a grab; use throws regardless.
            if (kind == kGlowThrowNoTgt && WareButtonsNoWhip(ch) && !in->use &&
                !(maskB & kGizItemFlagThrow))
                return;
            record = ItemButtons_Calls.equipBestItem(ch, uint32_t(mask), 0, 0, 0, 2, 1);
        } else if (destructible) {
            record = ItemButtons_Calls.equipBestItem(ch, uint32_t(mask), 0,
                                                     uint32_t(kGizItemFlagBanana), 0, 2, 1);
        }
        // A prompt that is not one of the throw kinds has left record null, and then nothing
        // starts.
        WareButtonsStartThrow(ch, record, false, in);
        return;
    }
    const bool inThrowAim = WareButtonsIn(ch, CharContextId_Throw_Targeting);
    // For a player this runs while a use press is pending: the prompt follows the search as long
    // as the button is held, and in->use, set on the release, starts the throw.
    if (GameRules.itemsQuickTargeting && !aiming &&
        (!player || (ch->itemButtons & kItemButtonUsePending))) {
        WareButtonsShowAim(ch, mask);
        if (in->use && ch->interaction)
            WareButtonsStartThrow(ch, WareButtonsChooseToThrow(ch, mask, 0), false, in);
    }
    // The aim goes on while the button is held or the game is frozen; what follows runs on the
    // release.
    if (!inThrowAim || g_gameFlow.freezeWord || in->useHeld)
        return;
    ItemButtons_Calls.findAimTarget(WorldInfo_Current, ch, uint32_t(mask));
    if (!ch->aimTarget) {
        Char_ShowMeterBubblePulse(ch);
        SpecialMove_EnterState(ch, kCharStateNone);
        return;
    }
    // The range bits are remembered before the test below, as WareButtonsStartThrow copies them
    // back.
    if (WareButtonsShowFound(ch))
        ch->aimRememberBits = ch->aimRangeBits;
    Char_ShowMeterBubblePulse(ch);
    CarriedItem* held = ItemButtons_Calls.heldItem(ch);
    // The throw needs clear range bits, a shown prompt and an item in hand; if one is missing, the
    // aim state just ends.
    if (ch->aimRangeBits || !ch->interaction || !held) {
        SpecialMove_EnterState(ch, kCharStateNone);
        return;
    }
    WareButtonsStartThrow(ch, held, true, in);
}

// ---- Phase 2 --------------------------------------------------------------------
bool WareButtonsOwned(const CarriedItem* record) {
    return record->item && (record->item->flagsB & kGizItemOwned);
}

void WareButtonsSwitch(GameObject* ch, int32_t mode) {
    CarriedItem* held = nullptr;
    if (!GameRules.itemsSpecialCyclesItems) {
        CarriedItem* stowed = nullptr;
        for (CarriedItem* r = ch->carriedHead; r; r = r->next) {
            const uint64_t flags = WareButtonsTypeFlags(r);
            if (r->state == kCarryHeld) {
                // Picks the first held item that is not a gun, and the first held gun only when
                // there is nothing else.
                if (!held ||
                    ((WareButtonsTypeFlags(held) & kGizItemFlagGun) && !(flags & kGizItemFlagGun)))
                    held = r;
            } else if (r->state == kCarryStowed && !(flags & kGizItemFlagGun)) {
                // The first stowed item stays unless both it and the candidate are owned. With
                // three owned ones the last is chosen; an unowned one that comes first is kept.
                if (!stowed || (WareButtonsOwned(stowed) && WareButtonsOwned(r)))
                    stowed = r;
            }
        }
        if (held) {
            if (!(held->flags & kCarryBusy))
                ItemButtons_Calls.putAwayItem(ch, held, mode, 1, 0);
        } else if (stowed && !(WareButtonsTypeFlags(stowed) & kGizItemFlagCannotBeTakenOut)) {
            ItemButtons_Calls.holdItem(ch, stowed, mode, 1, 1);
        }
        return;
    }
    for (CarriedItem* r = ch->carriedHead; r; r = r->next) {
        if (r->state != kCarryHeld)
            continue;
        const uint64_t choice = WareButtonsTypeFlags(held);
        // A gun gives way to a later held item that is not one. An item that must stay out gives
        // way to any later held one, since the switch would not put it away alone. While held is
        // null its flags read as 0.
        if (!held || ((choice & kGizItemFlagGun) && !(WareButtonsTypeFlags(r) & kGizItemFlagGun)) ||
            (choice & kGizItemFlagStayOut))
            held = r;
    }
    CarriedItem* next = nullptr;
    for (CarriedItem* r = ch->carriedHead; r; r = r->next)
        if (r == ch->carrySaved && r->state == kCarryStowed)
            next = r;
    // Looks behind the held record first, then from the head. With A stowed, B held and C stowed,
    // C comes out; with A and B stowed and C held, the search wraps round to A.
    if (!next && held)
        for (CarriedItem* r = held->next; r && !next; r = r->next)
            if (r->state == kCarryStowed)
                next = r;
    if (!next)
        for (CarriedItem* r = ch->carriedHead; r && !next; r = r->next)
            if (r->state == kCarryStowed)
                next = r;
    if (next) {
        // Both bits must be set. A grab that does not hold on yet never gets here, because phase 2
        // returns for it first.
        if ((ch->stateFlags2 & (kWareButtonsWhipGrab | kWareButtonsWhipHolds)) ==
            (kWareButtonsWhipGrab | kWareButtonsWhipHolds))
            Char_ReleaseWhipGrab(ch);
        if (held) {
            if (held->flags & kCarryBusy)
                return;
            // Everything in hand goes away at once before the next comes out.
            WareButtonsPutAllAway(ch, 0);
        }
        ItemButtons_Calls.holdItem(ch, next, mode, 1, 1);
    } else if (held && !(held->flags & kCarryBusy) &&
               !(WareButtonsTypeFlags(held) & kGizItemFlagStayOut)) {
        ItemButtons_Calls.putAwayItem(ch, held, mode, 1, 0);
    }
}

void WareButtonsPhase2(GameObject* ch, const WareButtonsInput& in) {
    if (!WareButtonsIsPlayer(ch) || WareButtonsAiming(ch))
        return;
    if ((ch->stateFlags2 & kWareButtonsWhipGrab) && !(ch->stateFlags2 & kWareButtonsWhipHolds))
        return;
    if (!GizItem_Permitted(ch, kItemPermitSwitch))
        return;
    // Offered before the input is looked at, so the prompt does not wait for a press.
    ItemButtons_Calls.setInteractTarget(ch, kWareButtonsNoObject, kGlowItemInOut);
    // All three top bits of the first word and bit 0x1 of the second are needed; if one is missing
    // the switch goes on.
    if ((ch->stateFlags1 & kWareButtonsSwitchStop) == kWareButtonsSwitchStop &&
        (ch->stateFlags2 & 0x1))
        return;
    if (WareButtonsIn(ch, CharContextId_Whip))
        return;
    const int32_t kind = ch->interactionKind;
    // Under the cycling rule a throw prompt does not block the switch. The range test relies on
    // the throw kinds having consecutive values from kGlowThrowObj to kGlowThrowNoTgt.
    const bool ready = ItemButtons_Calls.hasPlainTarget(ch) ||
                       (GameRules.itemsSpecialCyclesItems && ch->interaction &&
                        kind >= kGlowThrowObj && kind <= kGlowThrowNoTgt);
    if (!ready || !in.grab || (ch->itemButtons & kItemButtonGrabUsed))
        return;
    const bool moving = ch->input && ch->input->stickMag > 0.0f;
    // Mode 2 is for a character with itemsFlag set that stands still. A clear itemsFlag gets this
    // far only under the cycling rule, as the grab press does not count otherwise.
    WareButtonsSwitch(ch, (!ch->itemsFlag || moving) ? 1 : 2);
}

}  // namespace

constinit ItemButtonsCalls ItemButtons_Calls = kWareButtonsDefaults;

void ItemButtonsResetForTests() { ItemButtons_Calls = kWareButtonsDefaults; }

void ItemButtons_Run(GameObject* character, int32_t useInput, int32_t grabInput, int32_t phase) {
    if (!character)
        return;
    // Reading is not free of effects: it can set or clear pending bits, and it happens even for a
    // phase number that the switch does not know.
    WareButtonsInput in = WareButtonsRead(character, useInput, grabInput);
    switch (phase) {
        case 0:
            WareButtonsPhase0(character, &in);
            break;
        case 1:
            WareButtonsPhase1(character, &in);
            // The pending bits are cleared only after the phase has run, since its quick throw
            // acts on the same release. In the item state they are left alone, and
            // kItemButtonUseDuring also keeps the use bit.
            if (!WareButtonsIn(character, CharContextId_GizItem)) {
                // Pending presses end with their release.
                if ((character->itemButtons & kItemButtonUsePending) && !in.useHeld &&
                    !(character->itemButtons & kItemButtonUseDuring))
                    character->itemButtons &= uint8_t(~kItemButtonUsePending);
                if ((character->itemButtons & kItemButtonGrabPending) && !in.grabHeld)
                    character->itemButtons &= uint8_t(~kItemButtonGrabPending);
            }
            break;
        case 2:
            WareButtonsPhase2(character, in);
            break;
        default:
            break;
    }
}

int32_t Char_HasItemInHand(const GameObject* character) {
    if (!character)
        return 0;
    // A held record without an item does not count, so the hands are then taken as free.
    for (const CarriedItem* r = character->carriedHead; r; r = r->next)
        if (r->state == kCarryHeld && r->item)
            return 1;
    return 0;
}
