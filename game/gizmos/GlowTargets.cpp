/*
 * Carries a character's interaction target from an offer in one frame to the shown pair that the
 * getters read in the next. The getters look up the shown kind's row, compare its target type,
 * cast the untyped pointer and test that the object is still usable. Most of them drop the target
 * when a test fails, so asking is not free of side effects. The cast rests on the kind alone, so
 * an offer must pair its pointer with a matching kind.
 */
#include "game/gizmos/GlowTargets.h"

#include "game/characters/CharTypes.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/BlowUp.h"
#include "game/gizmos/GizmoPlug.h"
#include "game/gizmos/WareGizmo.h"
#include "game/gizmos/gizmomanager.h"

// The row's position is its kind number, so rows must keep their order: GLOW_GIZMIXER has to stay
// at 41 for kGlowGizMixer and GLOW_PICKUP_ITEM at 13 for kGlowPickupItem.
constinit const InteractTargetKind InteractTargetKinds[kInteractTargetKindCount] = {
    {"GLOW_MAGIC_MAGIC", 5, 0x00},
    {"GLOW_MAGIC_MAGICOBJECT", 6, 0x00},
    {"GLOW_MAGIC_GAMEOBJECT", 1, 0x00},
    {"GLOW_MAGIC_PART", 4, 0x00},
    {"GLOW_MAGIC_GIZMOOBSTACLE", 8, 0x00},
    {"GLOW_MAGICPUSH_GAMEOBJECT", 1, 0x00},
    {"GLOW_MAGIC_LOCOMOTE", 23, 0x08},
    {"GLOW_CABLE_GAMEOBJECT", 1, 0x04},
    {"GLOW_CABLE_GIZMOOBSTACLE", 8, 0x04},
    {"GLOW_THROW_OBJ", 1, 0x80},
    {"GLOW_THROW_BLOWUP", 2, 0x80},
    {"GLOW_THROW_PLUG", 3, 0x80},
    {"GLOW_THROW_NO_TGT", 0, 0x88},
    {"GLOW_PICKUP_ITEM", 0x16, 0x82},
    {"GLOW_PLUG_ITEM", 3, 0x02},
    {"GLOW_PLUG_SUPERCARRY_ITEM", 3, 0x02},
    {"GLOW_UNCLIP_ITEM", 3, 0x02},
    {"GLOW_GRABTHROW_ITEM", 2, 0x02},
    {"GLOW_WHIP_PICKUP_ITEM", 0x16, 0x32},
    {"GLOW_WHIP_PICKUP_SUPERCARRY_ITEM", 0x16, 0x22},
    {"GLOW_WHIP_WHIPPER", 10, 0x28},
    {"GLOW_WHIP_GAMEOBJ_NEAR", 1, 0x28},
    {"GLOW_WHIP_GAMEOBJ_MID", 1, 0x28},
    {"GLOW_WHIP_GAMEOBJ_FAR", 1, 0x28},
    {"GLOW_WHIP_BLOWUP_NEAR", 2, 0x28},
    {"GLOW_WHIP_BLOWUP_MID", 2, 0x28},
    {"GLOW_WHIP_BLOWUP_FAR", 2, 0x28},
    {"GLOW_WHIP_AIRCRACK", 0, 0x28},
    {"GLOW_WHIP_SPECIALMOVE", 1, 0x28},
    {"GLOW_WHIP_GRAPPLE", 24, 0x28},
    {"GLOW_WHIP_OBSTACLE", 7, 0x28},
    {"GLOW_BUILDIT", 11, 0x08},
    {"GLOW_SPELLIT", 12, 0x08},
    {"GLOW_DIG", 13, 0x08},
    {"GLOW_PUZZLE", 15, 0x08},
    {"GLOW_GIZPUZZLE", 14, 0x08},
    {"GLOW_TECHNO", 16, 0x08},
    {"GLOW_TECHNO_ATTACH_CRANK", 16, 0x02},
    {"GLOW_ITEM_IN_OUT", 0, 0x08},
    {"GLOW_TELEPORT", 17, 0x08},
    {"GLOW_TRANSFORM_OBST", 8, 0x00},
    {"GLOW_GIZMIXER", 18, 0x02},
    {"GLOW_PULLCHAIN", 19, 0x08},
    {"GLOW_SWITCH", 20, 0x08},
    {"GLOW_HATMACHINE", 21, 0x00},
    {"GLOW_LIGHTBEAM_FOCUS", 26, 0x02},
    {"GLOW_LIGHTBEAM_PLUG", 3, 0x40},
    {"GLOW_MAGIC_BOLT", 25, 0x00},
    {"GLOW_GREET", 1, 0x00},
};

constinit InteractTargetAcceptFn InteractTarget_AcceptHook = nullptr;

const InteractTargetKind* InteractTargetKind_Row(int32_t kind) {
    return kind >= 0 && kind < kInteractTargetKindCount ? &InteractTargetKinds[kind] : nullptr;
}

namespace {

// The target type of the shown pair's kind; -1 without a shown target.
int32_t GlowTargets_shownType(const GameObject* c) {
    const InteractTargetKind* row =
        c->interaction ? InteractTargetKind_Row(c->interactionKind) : nullptr;
    return row ? row->targetType : -1;
}

}  // namespace

int32_t Character_SetInteractTarget(GameObject* character, void* target, int32_t kind) {
    if (!character)
        return 0;
    // This test comes before the kind lookup, so a bad kind still gets 1 when an offer already
    // stands or the target is null. A result of 1 therefore does not prove that this target was
    // stored.
    if (character->interactFrameTarget || !target)
        return 1;
    const InteractTargetKind* row = InteractTargetKind_Row(kind);
    if (!row)
        return 0;
    const bool player = character->playerIndex >= 0;
    // In the table only row 18 (flags 0x32) carries the 0x10 bit. A refusal leaves the frame's
    // pair empty, so a later offer in the same frame can still win.
    if (player && (row->flags & kGlowRowOwnTest) && InteractTarget_AcceptHook &&
        !InteractTarget_AcceptHook(character, target, kind))
        return 0;
    character->interactFrameTarget = target;
    character->interactFrameKind = kind;
    return 1;
}

// Run it once per frame, after the offers: a second call with no new offer would copy the emptied
// pair and show nothing.
void Character_EndInteractFrame(GameObject* character) {
    if (!character)
        return;
    character->interaction = character->interactFrameTarget;
    character->interactionKind =
        character->interactFrameTarget ? character->interactFrameKind : kGlowNone;
    character->interactFrameTarget = nullptr;
    character->interactFrameKind = kGlowNone;
}

// Leaves this frame's offer alone, so a target offered before the clear is still shown next frame.
void Character_ClearInteractTarget(GameObject* character) {
    if (!character)
        return;
    character->interaction = nullptr;
    character->interactionKind = kGlowNone;
}

// With a plug shown, this query fails the type test and clears the plug's pair. Code that wants
// one of several types must check the type before it calls a getter.
GizItem* Char_GetTargetItem(GameObject* character) {
    if (!character)
        return nullptr;
    if (GlowTargets_shownType(character) == kGlowTargetItem) {
        auto* item = static_cast<GizItem*>(character->interaction);
        const uint16_t on = kGizmoVisible | kGizmoActive;
        // Comparing with the whole mask demands both bits; a plain non-zero test would accept an
        // item that is visible but inactive.
        if ((item->flags & on) == on && !item->IsCarried() && !(item->flagsB & kGizItemHeldBack))
            return item;
    }
    Character_ClearInteractTarget(character);
    return nullptr;
}

GizmoPlug* Char_GetTargetPlug(GameObject* character) {
    if (!character)
        return nullptr;
    if (GlowTargets_shownType(character) == kGlowTargetPlug) {
        // A shut plug (one that refuses items) is no target.
        auto* plug = static_cast<GizmoPlug*>(character->interaction);
        if (plug->IsShownAndActive())
            return plug;
    }
    Character_ClearInteractTarget(character);
    return nullptr;
}

BlowUp* Char_GetTargetDestructible(GameObject* character) {
    if (!character)
        return nullptr;
    if (GlowTargets_shownType(character) == kGlowTargetDestructible) {
        auto* d = static_cast<BlowUp*>(character->interaction);
        if (d && d->IsStanding())
            return d;
    }
    Character_ClearInteractTarget(character);
    return nullptr;
}

// A character with no target gives 0 here, since its shown type is -1 and not kGlowTargetNone.
int32_t Char_HasPlainInteractTarget(const GameObject* character) {
    return character && GlowTargets_shownType(character) == kGlowTargetNone ? 1 : 0;
}

// The kind keeps its old value, which does no harm to the type lookup because that needs a
// non-null pointer. This frame's offer also survives; InteractTarget_Clear removes both. The
// returned pointer lets callers use the call as their null check.
GameObject* InteractTarget_Reset(GameObject* character) {
    if (!character)
        return nullptr;
    character->interaction = nullptr;
    character->interactionCurrent = 0;
    character->interactionWords[0] = character->interactionWords[1] = 0;
    character->interactionReach = kInteractTargetReach;
    character->interactionLastWord = 0;
    return character;
}

// Reads interactionCurrent, not the shown target, so a character with a prompt showing can still
// count as not busy.
int32_t Char_IsNotBusy(const GameObject* character, int32_t) {
    return character && character->interactionCurrent == 0 ? 1 : 0;
}

namespace {

// Whether a character of the gizmo's world other than `self` uses it as its
// state's gizmo.
bool GlowTargets_inUse(const GizmoBase* gizmo, const GameObject* self) {
    const WorldInfo* w = gizmo->manager ? gizmo->manager->world : nullptr;
    for (int32_t i = 0; w && w->charList && i < w->charListCount; ++i) {
        const GameObject* ch = w->charList[i].character;
        if (ch && ch != self && ch->ctx.ctxObject == gizmo)
            return true;
    }
    return false;
}

// The shown target as a class gizmo of a kind whose row has that target
// type; null otherwise.
GizmoBase* GlowTargets_gizmoOfType(const GameObject* c, int32_t type) {
    if (GlowTargets_shownType(c) != type)
        return nullptr;
    auto* header = static_cast<GIZMO*>(c->interaction);
    return header->classFlag ? static_cast<GizmoBase*>(header) : nullptr;
}

bool GlowTargets_active(const GizmoBase* g) { return (g->flags & kGizmoActive) != 0; }

}  // namespace

// Matches the exact kind, not the target type. A target of another kind gives null but stays in
// place; only a kGlowGizMixer target that is inactive or not a class gizmo is reset.
GizmoBase* Char_GetTargetGizmo(GameObject* character) {
    if (!character || !character->interaction || character->interactionKind != kGlowGizMixer)
        return nullptr;
    auto* header = static_cast<GIZMO*>(character->interaction);
    GizmoBase* g = header->classFlag ? static_cast<GizmoBase*>(header) : nullptr;
    if (g && GlowTargets_active(g))
        return g;
    InteractTarget_Reset(character);
    return nullptr;
}

GizmoBase* Char_GetInteractGizmo(GameObject* character) {
    if (!character)
        return nullptr;
    // On failure only the shown pair goes; interactionCurrent and the reach keep their values,
    // unlike in Char_GetFreeInteractTarget.
    GizmoBase* g = GlowTargets_gizmoOfType(character, kGlowTargetHatMachine);
    if (g && GlowTargets_active(g) && (g->flags & kGizmoVisible) &&
        !GlowTargets_inUse(g, character))
        return g;
    Character_ClearInteractTarget(character);
    return nullptr;
}

GizmoBase* Char_GetFreeInteractTarget(GameObject* character) {
    if (!character)
        return nullptr;
    GizmoBase* g = GlowTargets_gizmoOfType(character, kGlowTargetTeleport);
    // Visibility is not tested here, so a hidden but active gizmo is still returned.
    if (g && GlowTargets_active(g) && !GlowTargets_inUse(g, character))
        return g;
    InteractTarget_Reset(character);
    return nullptr;
}

void InteractTarget_Clear(GameObject* character) {
    if (!InteractTarget_Reset(character))
        return;
    character->interactionKind = kGlowNone;
    character->interactFrameTarget = nullptr;
    character->interactFrameKind = kGlowNone;
}

// On failure it also wipes this frame's offer, so calling it after a new offer can lose that
// offer.
GameObject* InteractTarget_GetCharacter(GameObject* character) {
    if (!character)
        return nullptr;
    if (character->interaction && GlowTargets_shownType(character) == kGlowTargetCharacter) {
        auto* other = static_cast<GameObject*>(character->interaction);
        constexpr uint32_t kUntargetable = 1u << 19;  // of the kind flags
        // A character without a type record counts as targetable, and the test avoids reading
        // flags through null.
        const bool targetable = !other->type || !(other->type->kindFlags & kUntargetable);
        // Both flags are needed, deadKind must be 0 and the hit recovery must have run down to 0
        // or below; a recovery of 0.1 still rejects the target.
        if ((other->charFlags & (kCharFlagInUse | kCharFlagActive)) ==
                (kCharFlagInUse | kCharFlagActive) &&
            targetable && other->deadKind == 0 && other->hitRecovery <= 0.0f)
            return other;
    }
    InteractTarget_Clear(character);
    return nullptr;
}

GizmoBase* InteractTarget_GetGizmo(GameObject* character) {
    if (!character)
        return nullptr;
    // 5 is the target type of row 0, GLOW_MAGIC_MAGIC.
    GizmoBase* g = character->interaction ? GlowTargets_gizmoOfType(character, 5) : nullptr;
    if (g && GlowTargets_active(g) && (g->flags & kGizmoVisible))
        return g;
    InteractTarget_Clear(character);
    return nullptr;
}

// Unlike the two getters above, a mismatch leaves the record untouched. The node is returned
// without any test of its state.
void* InteractTarget_GetNode(GameObject* character) {
    return character && character->interaction && GlowTargets_shownType(character) == 6
               ? character->interaction
               : nullptr;
}

void GlowTargetsResetForTests() { InteractTarget_AcceptHook = nullptr; }
