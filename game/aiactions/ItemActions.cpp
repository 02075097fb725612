/*
 * Carries out the level script actions that give, take, throw, lift, hand over, stow and destroy
 * items held by characters. Most actions read their script words in a loop, resolve names to
 * characters, item types or gizmos, and then call the carry, throw or super-carry code. Returning
 * 1 ends the script line and returning 0 asks for another call, so most bodies act only when
 * firstCall is set. Picking up spans several calls: its chosen item and goal point are kept in the
 * script instance between them. Unknown names mostly turn into null pointers, which the checks
 * after each word loop catch.
 */
#include "game/aiactions/ItemActions.h"

#include "davade/qocore/qostr.h"
#include "dovidaz/Framework/WorldQuery.h"
#include "dovidaz/Maths/vuvec.h"
#include "dovidaz/ai/AICritter.h"
#include "dovidaz/ai/AISys.h"
#include "game/ai/AICondChars.h"
#include "game/ai/AICondPlaces.h"
#include "game/ai/AIGameHooks.h"
#include "game/ai/LevelScriptArgs.h"
#include "game/characters/CharAnimPlayer.h"
#include "game/characters/CharItemsRemove.h"
#include "game/characters/CharPlacement.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/GameObjects.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/SuperCarry.h"
#include "game/characters/gameobject.h"
#include "game/flow/GroundHooks.h"
#include "game/flow/gameflow.h"
#include "game/gizmos/CarryRecords.h"
#include "game/gizmos/GizFind.h"
#include "game/gizmos/GizTypes.h"
#include "game/gizmos/LBItemSeams.h"
#include "game/gizmos/WareDeeds.h"
#include "game/gizmos/WareGizmo.h"
#include "game/gizmos/WareTote.h"
#include "game/gizmos/Wares.h"
#include "game/hud/TrackedPairs.h"
#include "game/interactions/Rumble.h"
#include "game/levels/CharLists.h"
#include "game/maths/gamemaths.h"
#include "game/maths/gameprobe.h"

#include <cmath>
#include <cstring>

// Type ids of the characters that throw with the special animation. -1 marks an empty slot;
// ItemActions_specialThrower refuses negative ids, so an empty slot matches nobody.
constinit int16_t ItemActions_SpecialThrowers[2] = {-1, -1};

namespace {

// Flag word 2 of a character type: the type carries no items.
constexpr uint32_t kItemActionsNoItems = 0x80000000u;
// An item's bits that keep it from these actions, and that make a loose
// item destroyed by script drop back (GizItem::carryBits).
constexpr uint8_t kItemActionsProtected = kGizItemCarryProtected;
constexpr uint8_t kItemActionsDropLoose = kGizItemCarryDropOnDestroy;
// Throw phases (interaction kinds) from the throw to the mixer.
constexpr uint8_t kItemActionsFirstPhase = kItemDeedThrow;
constexpr uint8_t kItemActionsLastPhase = kItemDeedMixer;
// Starting bound for the nearest searches. Some compare it with a plain distance and others with a
// squared one, where it stands for about 31623 units.
constexpr float kItemActionsFar = 1000000000.0f;

// False also covers a null character and a type without data, so callers test the character
// pointer separately.
bool ItemActions_noItems(const GameObject* c) {
    const CharTypeData* data = c ? CharType_Data(c->type) : nullptr;
    return data && (data->flagWords[1] & kItemActionsNoItems);
}

// A missing or empty name gives null without a lookup, so an "item=" word with nothing after it
// counts as no type.
GizItemType* ItemActions_type(const char* name) {
    return name && name[0] ? GizItemTypes_FindByName(WorldInfo_Current, name) : nullptr;
}

// Finds a gizmo by kind and name. No level, an unknown kind (negative index) or an empty name all
// give null, which the throw reads as "no such target".
GizmoBase* ItemActions_gizmo(const char* kindName, const char* name) {
    GizmoSet* set = WorldInfo_Current ? WorldInfo_Current->gizmos : nullptr;
    const int32_t kind = GizmoTypes_FindByName(kindName);
    if (!set || kind < 0 || !name || !name[0])
        return nullptr;
    return Gizmos_FindObjectByName(set, kind, name);
}

GizItemManager* ItemActions_items() { return GizItems_GetManager(WorldInfo_Current); }

// An item of the level by its gizmo name.
GizItem* ItemActions_item(const char* name) {
    GizItemManager* m = ItemActions_items();
    if (!m || !name || !name[0])
        return nullptr;
    // A linear walk in which the first gizmo with the name wins, so an item behind another of the
    // same name is not reached.
    for (GizmoBase* g = m->gizmos.Head(); g; g = g->Next())
        if (Gizmo_NameIs(g, name))
            return GizItem_From(g);
    return nullptr;
}

// Squared distance on the ground plane. Height is ignored, so an item on a ledge straight above
// counts as distance 0. Compare it with a squared range: a range of 5 means 25 here.
float ItemActions_xzSq(const QoVec& a, const QoVec& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return dx * dx + dz * dz;
}

// Full distance with height and with the root taken, so it is compared with a plain range, unlike
// ItemActions_xzSq.
float ItemActions_dist(const QoVec& a, const QoVec& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Accepts null, and so does ItemActions_active. ItemActions_notGone reads its argument at once, so
// it has to come after one of these in a condition.
bool ItemActions_inUse(const GameObject* c) { return c && (c->charFlags & kCharFlagInUse); }
bool ItemActions_active(const GameObject* c) {
    return ItemActions_inUse(c) && (c->charFlags & kCharFlagActive);
}
// Alive, or dead and waiting to respawn.
bool ItemActions_notGone(const GameObject* c) { return !c->dying || c->respawnTime > 0.0f; }

// The last record of the type among the character's carried items.
CarriedItem* ItemActions_lastOfType(const GameObject* c, const GizItemType* type) {
    // The walk runs to the end and keeps overwriting the match, which is how the last record wins.
    // The counter stops it after kCarriedItemPool records, so a list linked into a ring cannot
    // hang the game.
    CarriedItem* found = nullptr;
    int32_t left = kCarriedItemPool;
    for (CarriedItem* r = Char_FirstCarried(c); r && left > 0; r = r->next, --left)
        if (r->item && r->item->type == type)
            found = r;
    return found;
}

// The counterpart that stops at the first match, used to pick what to throw. With two records of
// one type this returns the earlier one and ItemActions_lastOfType the later one.
CarriedItem* ItemActions_firstOfType(const GameObject* c, const GizItemType* type) {
    int32_t left = kCarriedItemPool;
    for (CarriedItem* r = Char_FirstCarried(c); r && left > 0; r = r->next, --left)
        if (r->item && r->item->type == type)
            return r;
    return nullptr;
}

// An item the script may walk to and lift: shown, active, pickable, one a
// lift can take (a live item of a type) and held by nobody.
bool ItemActions_liftable(const GizItem* item) {
    // Both bits must be set, hence the comparison with the mask; a plain test for non-zero would
    // let through an item that is only visible or only active. Null is accepted and gives false,
    // so callers pass lookup results straight in.
    constexpr uint16_t on = kGizmoVisible | kGizmoActive;
    return item && (item->flags & on) == on && (item->flagsB & kGizItemAvailable) && item->type &&
           !(item->flagsA & (kGizItemTemplate | kGizItemUsedUp)) && !item->IsCarried();
}

// The player characters: in use, active, and alive or waiting to respawn.
template <typename Fn>
void ItemActions_forPlayers(Fn fn) {
    // The active test comes first because it also rejects empty player slots, which
    // ItemActions_notGone would read through.
    for (GameObject* p : PlayerCharacters)
        if (ItemActions_active(p) && ItemActions_notGone(p))
            fn(p);
}

// The closest player character under player control, measured with height. Returns null when none
// qualifies, which leaves the throw without this target.
GameObject* ItemActions_nearestPlayer(const GameObject* own) {
    constexpr uint32_t notWithParty = 1u << 30;  // statusFlags
    GameObject* best = nullptr;
    float bestDist = kItemActionsFar;
    for (GameObject* p : PlayerCharacters) {
        if (!ItemActions_active(p) || !(p->charFlags & kCharFlagPlayerControlled) ||
            !ItemActions_notGone(p) || (p->statusFlags & notWithParty))
            continue;
        const float d = ItemActions_dist(p->pos, own->pos);
        // The strict comparison keeps the earlier slot when two players are equally far away.
        if (d < bestDist) {
            bestDist = d;
            best = p;
        }
    }
    return best;
}

// The nearest character in use and active of the type within range.
GameObject* ItemActions_nearestOfType(const GameObject* own, int32_t typeIndex, float range) {
    // The range starts as the best distance, so a character exactly at the range is not taken and
    // null means nobody was closer. The searching character is skipped, as it would otherwise find
    // itself at distance 0 when the type is its own.
    GameObject* best = nullptr;
    float bestDist = range;
    for (int32_t i = 0; GameObjects && i < NumGameObjects; ++i) {
        GameObject* c = &GameObjects[i];
        if (c == own || !ItemActions_active(c) || c->typeIndex != typeIndex)
            continue;
        const float d = ItemActions_dist(c->pos, own->pos);
        if (d < bestDist) {
            bestDist = d;
            best = c;
        }
    }
    return best;
}

// A character without a type gets -1 and fails the id >= 0 test, which also keeps it from matching
// the empty slots of the table.
bool ItemActions_specialThrower(const GameObject* c) {
    const int32_t id = c->type ? c->type->typeId : -1;
    return id >= 0 &&
           (id == ItemActions_SpecialThrowers[0] || id == ItemActions_SpecialThrowers[1]);
}

// "PickUpItem"'s goal point in the instance's work words.
void ItemActions_storeGoal(AIScriptInst* instance, const QoVec& p) {
    // The bytes are copied rather than the work words cast to floats, so their declared type does
    // not matter. ItemActions_goal reads the same three floats back in the same order; the two
    // have to change together.
    const float v[3] = {p.x, p.y, p.z};
    std::memcpy(instance->work, v, sizeof v);
}

QoVec ItemActions_goal(const AIScriptInst* instance) {
    float v[3];
    std::memcpy(v, instance->work, sizeof v);
    return {v[0], v[1], v[2]};
}

// Lifts the item: the super-carry takes it, else a light item goes to the
// ordinary carry, in hand.
void ItemActions_lift(GameObject* c, GizItem* item, int32_t skipAnim) {
    // The super-carry gets the first try. When it refuses, an item flagged as super-carry-like
    // stays where it is, because the flag test below bars it from the ordinary carry. The item is
    // also checked again for a holder before the second try.
    if (SuperCarry_PickUp(c, item, nullptr, skipAnim))
        return;
    if (!item->IsCarried() && item->type && !(item->type->flags & kGizItemFlagSuperCarryLike))
        Char_PickUpItem(c, item, 1, 1, 0, item->type->holdTime, 1);
}

}  // namespace

// ---- Giving and taking ----------------------------------------------------

int32_t AIAction_AddItem(AISys* sys, AIScriptInst*, AICreature* creature, char** words,
                         int32_t count, int32_t firstCall, float) {
    // Script lines can be run again; only the first call gives anything, so an item is not added
    // twice.
    if (!firstCall)
        return 1;
    GameObject* target = AIActionArgs_Own(creature);
    // By default the new item becomes the default item, the current item and the held one. The
    // script words can only switch these off.
    bool asDefault = true, makeCurrent = true, hold = true, remove = false;
    GizItemType* type = nullptr;
    for (int32_t i = 0; i < count; ++i) {
        // The words may come in any order and a repeated one overrides the earlier. The text
        // "item=" also occurs inside "set_as_default_item=FALSE", so the longer words are tested
        // first and, once recognised, never reach the "item=" test.
        const char* w = LevelScriptArgs_Word(words, i);
        const char* v = nullptr;
        if ((v = LevelScriptArgs_Value(w, "character=")))
            target = AIActionArgs_Character(sys, v);
        else if (AIActionArgs_Is(w, "set_as_default_item=FALSE"))
            asDefault = false;
        else if (AIActionArgs_Is(w, "set_as_current_item=FALSE"))
            makeCurrent = false;
        else if (AIActionArgs_Is(w, "set_item_as_held=FALSE"))
            hold = false;
        else if ((v = LevelScriptArgs_Value(w, "item=")))
            type = ItemActions_type(v);
        else if (AIActionArgs_Is(w, "remove"))
            remove = true;
    }
    if (!target || !type || ItemActions_noItems(target))
        return 1;
    // What follows depends on whether the type is already carried. With "remove" the record is
    // taken away; without it the existing record is reused instead of adding a second; only a type
    // not carried yet is spawned. "remove" for a type that is not carried does nothing.
    CarriedItem* record = ItemActions_lastOfType(target, type);
    if (record && remove) {
        // A throw of this record under way stops with it.
        if (Char_InItemState(target) && target->itemTarget == record &&
            target->itemKind >= kItemActionsFirstPhase && target->itemKind <= kItemActionsLastPhase)
            CharAnimCtrl_Reset(&target->stateBlock, -1);
        // The throw state points at the record through itemTarget, so it is reset above before the
        // record goes; in the other order the throw would go on with a record already removed.
        Char_RemoveItem(target, record, 0, 1);
    } else if (record) {
        if (asDefault)
            Char_SetDefaultItem(target, record);
        // A record that is away comes back as stowed first, with its "left" bit cleared, so that
        // holding it below starts from a carried state. The hold timer starts at the type's time
        // for player slots and at 0 for characters with a negative playerIndex.
        if (record->state == kCarryAway) {
            Char_SetCarryState(target, record, kCarryStowed);
            record->flags = uint8_t(record->flags & ~kCarryLeft);
            record->holdTimer = target->playerIndex < 0 ? 0.0f : type->holdTime;
        }
        if (hold)
            Char_HoldItem(target, record, 2, makeCurrent ? 1 : 0, 1);
    } else if (!remove) {
        // The item is created loose and then picked up like any other. If the spawn fails, the
        // line ends with the character unchanged.
        GizItem* item = GizItems_Spawn(WorldInfo_Current, type, nullptr, 0, nullptr);
        if (!item)
            return 1;
        record = Char_PickUpItem(target, item, hold ? 1 : 0, makeCurrent ? 1 : 0, asDefault ? 1 : 0,
                                 type->holdTime, 1);
        // Only a record created here is marked as given by the script; one that was already
        // carried keeps the mark it had.
        if (record)
            CarriedItem_MarkScriptGiven(record);
        else if (item->manager)
            item->manager->RemoveGizmo(item, 0);  // nobody took it: not left at the origin
    }
    return 1;
}

int32_t AIAction_RemoveItem(AISys* sys, AIScriptInst*, AICreature* creature, char** words,
                            int32_t count, int32_t firstCall, float) {
    if (!firstCall)
        return 1;
    GameObject* target = AIActionArgs_Own(creature);
    bool allPlayers = false, all = false;
    GizItemType* type = nullptr;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = LevelScriptArgs_Word(words, i);
        const char* v = nullptr;
        if ((v = LevelScriptArgs_Value(w, "character=")))
            target = AIActionArgs_Character(sys, v);
        else if (QoStrIStr(w, "allPlayers"))
            allPlayers = true;
        else if ((v = LevelScriptArgs_Value(w, "item=")))
            type = ItemActions_type(v);
        else if (std::strcmp(w, "all") == 0)
            all = true;
    }
    // Without "all" and without a known type there is nothing to take, so a misspelt item name
    // removes nothing instead of everything.
    if (!all && !type)
        return 1;
    // One removal shared by both ways of choosing characters. "all" takes precedence over a type
    // named on the same line.
    auto take = [&](GameObject* c) {
        if (all)
            Char_RemoveAllItems(c, 1, 1, 1, 0, 0);
        else
            Char_RemoveItemType(c, type, 1, 1, 1);
    };
    // "allPlayers" overrides any "character=" word and covers only the players that
    // ItemActions_forPlayers lets through.
    if (allPlayers)
        ItemActions_forPlayers(take);
    else if (target)
        take(target);
    return 1;
}

int32_t AIAction_DropItem(AISys*, AIScriptInst*, AICreature* creature, char** words, int32_t count,
                          int32_t firstCall, float) {
    GameObject* c = AIActionArgs_Own(creature);
    if (!c || !firstCall)
        return 1;
    bool again = false;
    GizItemType* type = nullptr;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = LevelScriptArgs_Word(words, i);
        const char* v = nullptr;
        if (QoStrIStr(w, "can_pickup_again"))
            again = true;
        else if ((v = LevelScriptArgs_Value(w, "item=")))
            type = ItemActions_type(v);
    }
    if (!type)
        return 1;
    // The named type only supplies its flags for the choice; the type itself is not passed. The 64
    // flag bits go in as two halves, low word first, so flag bit 33 arrives as bit 1 of the second
    // word.
    CarriedItem* best =
        Char_EquipBestItem(c, uint32_t(type->flags), uint32_t(type->flags >> 32), 0, 0, 2, 0);
    if (best)
        Char_DropCarriedItem(c, best, again ? 1 : 0, 0);
    return 1;
}

// ---- Throwing ---------------------------------------------------------------

int32_t AIAction_ThrowItem(AISys* sys, AIScriptInst* instance, AICreature* creature, char** words,
                           int32_t count, int32_t firstCall, float) {
    GameObject* c = AIActionArgs_Own(creature);
    if (!c || !firstCall || count <= 0)
        return 1;
    const char* charType = nullptr;
    GameObject* target = nullptr;
    GizmoBase* plug = nullptr;
    GizmoBase* blowUp = nullptr;
    bool noTarget = false, targetPlayer = false, byType = false;
    // 0 means no limit: the range check further down is skipped, and the search by type falls back
    // to kItemActionsFar.
    float range = 0.0f;
    CarriedItem* record = nullptr;
    // The exact "opponent=" forms are tested before the general one, otherwise "current" and
    // "nearest_player" would be looked up as character names. When several words set the target,
    // the last one counts, even if it resolves to null.
    for (int32_t i = 0; i < count; ++i) {
        const char* w = LevelScriptArgs_Word(words, i);
        const char* v = nullptr;
        if ((v = LevelScriptArgs_Value(w, "chartype=")))
            charType = v;
        else if (QoStrIStr(w, "opponent=current"))
            target = creature->opponent ? AICond_Own(creature->opponent) : nullptr;
        else if (QoStrIStr(w, "opponent=nearest_player"))
            target = ItemActions_nearestPlayer(c);
        else if ((v = LevelScriptArgs_Value(w, "opponent=")))
            target = AIActionArgs_Character(sys, v);
        else if (QoStrIStr(w, "monkey_throw"))
            target = TrackedPair_GetPartner(c);
        else if (QoStrIStr(w, "no_target"))
            noTarget = true;
        else if (QoStrIStr(w, "targetPlayer"))
            targetPlayer = true;
        else if ((v = LevelScriptArgs_Value(w, "plug_target")))
            plug = ItemActions_gizmo("Plug", AIActionArgs_After(v, 1));
        else if (QoStrIStr(w, "blowup"))
            blowUp = ItemActions_gizmo("Blowup", LevelScriptArgs_Value(w, "blowup="));
        else if ((v = LevelScriptArgs_Value(w, "maxrange=")))
            range = AIActionArgs_Number(instance, creature, v);
        else if ((v = LevelScriptArgs_Value(w, "item="))) {
            // Set even when the type is unknown or not carried. The record then stays null and the
            // line ends below, rather than throwing whatever happens to be in hand.
            byType = true;
            const GizItemType* type = ItemActions_type(v);
            record = type ? ItemActions_firstOfType(c, type) : nullptr;
        }
    }
    // A throw needs a character type, a found target, a plug or an explicit "no_target"; a blow-up
    // on its own is not enough to start one.
    if (!charType && !target && !plug && !noTarget)
        return 1;
    // Applies to a target named directly. One found by type has the range applied inside the
    // search instead.
    if (target && range > 0.0f && ItemActions_dist(target->pos, c->pos) > range)
        return 1;
    if (!byType)
        record = Char_GetHeldItem(c);
    // The character type is the fallback, searched only when no target, plug or blow-up was found
    // and "no_target" was not given. If nobody of the type is in range there is no throw.
    if (!target && !plug && !blowUp && !noTarget) {
        const int32_t typeIndex = charType ? CharList_FindByName(charType) : -1;
        target = typeIndex >= 0 ? ItemActions_nearestOfType(c, typeIndex,
                                                            range > 0.0f ? range : kItemActionsFar)
                                : nullptr;
        if (!target)
            return 1;
    }
    if (!record)
        return 1;
    GameObject* opponent = creature->opponent ? AICond_Own(creature->opponent) : nullptr;
    // Moves the plug gizmo onto the creature's opponent before the throw, so the plug serves as
    // the aim point.
    if (targetPlayer && plug && opponent) {
        QoVec at = opponent->pos;
        const float d = std::sqrt(ItemActions_xzSq(opponent->pos, c->pos));
        // An opponent too near has the point pushed out along the same ground direction to
        // kItemActionPlugNear. At half that distance k is 2, so the x and z offsets double, while
        // the height takes only half of the difference. The d > 0 test avoids dividing by zero
        // when the opponent is straight above or below; its own position is used then.
        if (d < kItemActionPlugNear && d > 0.0f) {
            const float k = kItemActionPlugNear / d;
            at = {c->pos.x + (opponent->pos.x - c->pos.x) * k,
                  c->pos.y + 0.5f * (opponent->pos.y - c->pos.y),
                  c->pos.z + (opponent->pos.z - c->pos.z) * k};
        }
        plug->SetPosition(&at);
    }
    const GizItemType* type = record->item ? record->item->type : nullptr;
    int32_t anim = kItemActionThrowAnim;
    // The type's own throw animation is used only if it is set and the character's model has it;
    // otherwise the common one stays. A special thrower overrides both choices just below.
    if (type && type->actions[kGizItemActionThrow] >= 0 &&
        CharModel_HasAnim(c->model, type->actions[kGizItemActionThrow]))
        anim = type->actions[kGizItemActionThrow];
    if (ItemActions_specialThrower(c)) {
        c->specialThrowFlags |= 0x1;
        anim = kItemActionSpecialThrowAnim;
    }
    Char_EnterItemState(c, kItemDeedThrow, record, 0, anim);
    // The state may not have been entered, so the throw's targets and timer are written only after
    // this check. Otherwise a refused throw would leave them on the character.
    if (!Char_InItemState(c))
        return 1;
    c->itemFlagWord &= ~kItemFlagWordThrow;
    c->itemTargetChar = target;
    c->itemTargetPlug = plug;
    c->itemTargetBlowUp = blowUp;
    // Asks for the length of the same animation the state was entered with. A length of 0 or less
    // is replaced by kItemActionMinThrowTime.
    const float duration = CharAnim_GetDuration(c->typeIndex, anim, 0.0f, 0.0f, 0);
    c->itemTimer = duration > 0.0f ? duration : kItemActionMinThrowTime;
    return 1;
}

// ---- Picking up ---------------------------------------------------------------

int32_t AIAction_PickUpItem(AISys* sys, AIScriptInst* instance, AICreature* creature, char** words,
                            int32_t count, int32_t firstCall, float) {
    GameObject* c = AIActionArgs_Own(creature);
    if (!c || !instance)
        return 1;
    // The first call picks the item and stores the goal; the code after this block runs on every
    // call and only reads what was stored.
    if (firstCall) {
        GizItem* candidates[kItemActionCandidates] = {};
        int32_t found = 0;
        bool nearest = false, instant = false;
        float range = 0.0f;
        // The second condition keeps the candidate list within its array. Reading stops once the
        // list is full, so words after that point have no effect.
        for (int32_t i = 0; i < count && found < kItemActionCandidates; ++i) {
            const char* w = LevelScriptArgs_Word(words, i);
            const char* v = nullptr;
            // "itemforce=" also accepts items meant for the super-carry, which "item=" leaves out.
            // Either way an item that cannot be lifted now is dropped from the choice.
            if ((v = LevelScriptArgs_Value(w, "itemforce="))) {
                GizItem* item = ItemActions_item(v);
                if (ItemActions_liftable(item))
                    candidates[found++] = item;
            } else if ((v = LevelScriptArgs_Value(w, "item="))) {
                GizItem* item = ItemActions_item(v);
                if (ItemActions_liftable(item) && !(item->type->flags & kGizItemFlagSuperCarryLike))
                    candidates[found++] = item;
            } else if (QoStrIStr(w, "nearest")) {
                nearest = true;
            } else if (AIActionArgs_Is(w, "instant")) {
                instant = true;
            } else if ((v = LevelScriptArgs_Value(w, "maxrange="))) {
                range = AIActionArgs_Number(instance, creature, v);
            } else {
                // Any word not recognised above is read as a number: how near the creature must
                // come to the goal.
                creature->goalRange = AIActionArgs_Number(instance, creature, w);
            }
        }
        GizItem* item = nullptr;
        if (nearest) {
            GizItemManager* m = ItemActions_items();
            // Squared to match ItemActions_xzSq. "nearest" looks through the whole level and
            // ignores items named on the line.
            float best = range > 0.0f ? range * range : kItemActionsFar;
            for (GizmoBase* g = m ? m->gizmos.Head() : nullptr; g; g = g->Next()) {
                GizItem* it = GizItem_From(g);
                if (!ItemActions_liftable(it))
                    continue;
                const float d = ItemActions_xzSq(it->current, c->pos);
                if (d < best) {
                    best = d;
                    item = it;
                }
            }
        } else if (found > 0) {
            // Picks a random candidate. With 3 found the divisor is 65535 / 3 + 1 = 21846, so a
            // draw of 65535 gives index 2. Without the + 1 it would be 65535 / 21845 = 3, one past
            // the last candidate.
            item = candidates[Rand16() / (65535 / found + 1)];
        }
        if (item && instant) {
            ItemActions_lift(c, item, 1);
            return 1;
        }
        // Stored even when null, so a pointer left in the slot from before is not mistaken for an
        // item; the check below then ends the line.
        instance->scratchLocator = item;
        if (item) {
            QoVec goal = item->current;
            const float ground = ProbeGroundHeight(c, &goal, Game_GroundProbeRange, -1);
            // The goal is only ever raised to the ground, never lowered, and stays as it is when
            // the probe finds none.
            if (ground != kNoGroundHeight && ground > goal.y)
                goal.y = ground;
            const void* facing = nullptr;
            if (sys && sys->pathMode)
                AISys_RouteTargetFrom(sys, &goal, &facing, &goal, nullptr);
            // Stored after the ground and route steps, so later calls walk to the adjusted point
            // and not to the item's raw position.
            ItemActions_storeGoal(instance, goal);
            // Widens the range once, on the first call; doing it on every call would let the range
            // grow until the creature could lift from anywhere. With a range of 1 and a radius of
            // 0.5 it becomes 1.5, before the arrival slack.
            creature->goalRange += item->radius;
        }
    }
    // Checked on each call because the item can be taken, used up or hidden while the creature is
    // walking. The line then ends without a lift.
    auto* item = static_cast<GizItem*>(instance->scratchLocator);
    if (!ItemActions_liftable(item))
        return 1;
    const QoVec goal = ItemActions_goal(instance);
    const VuVec point(goal);
    AICreature_SetMoveTarget(creature, &point, 0.0f, nullptr, 1, 0.0f);
    // Where the creature is: its body's place, which the character's AI
    // frame writes, else its own record's.
    const QoVec& at = creature->body ? creature->body->position : creature->position;
    // Arrival is judged on the ground plane with squared values, so height does not hold it up.
    // Until then the action returns 0 and the move target is set again on the next call.
    const float reach = creature->goalRange + kItemActionArrivalSlack;
    if (ItemActions_xzSq(at, goal) >= reach * reach)
        return 0;
    ItemActions_lift(c, item, 0);
    return 1;
}

int32_t AIAction_InitMonkeyItem(AISys*, AIScriptInst* instance, AICreature* creature, char** words,
                                int32_t count, int32_t firstCall, float) {
    GameObject* c = AIActionArgs_Own(creature);
    if (!c || !firstCall)
        return 1;
    // Holds a squared distance: "maxrange=10" makes it 100.
    float best = kItemActionsFar;
    for (int32_t i = 0; i < count; ++i)
        if (const char* v = LevelScriptArgs_Value(LevelScriptArgs_Word(words, i), "maxrange=")) {
            const float r = AIActionArgs_Number(instance, creature, v);
            best = r * r;
        }
    GizItemManager* m = ItemActions_items();
    GizItem* nearest = nullptr;
    // Measures to the item's home place, not to where it is now, and asks only for the available
    // bit. Items that are carried or hidden at the moment therefore still count, unlike in the
    // pick-up search.
    for (GizmoBase* g = m ? m->gizmos.Head() : nullptr; g; g = g->Next()) {
        GizItem* item = GizItem_From(g);
        if (!item || !(item->flagsB & kGizItemAvailable))
            continue;
        const float d = ItemActions_xzSq(item->home, c->pos);
        if (d < best) {
            best = d;
            nearest = item;
        }
    }
    if (nearest)
        TrackedPair_Register(c, nearest);
    return 1;
}

int32_t AIAction_SetSuperCarryGlowLOS(AISys*, AIScriptInst*, AICreature*, char** words,
                                      int32_t count, int32_t, float) {
    if (count <= 0 || !WorldInfo_Current)
        return 1;
    GizItem* item = nullptr;
    // On unless the word is exactly "FALSE" in capitals. The line runs on every call, which is
    // harmless since setting or clearing the same bit again changes nothing.
    bool on = true;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = LevelScriptArgs_Word(words, i);
        if (const char* v = LevelScriptArgs_Value(w, "name="))
            item = ItemActions_item(v);
        if (std::strcmp(w, "FALSE") == 0)
            on = false;
    }
    if (item)
        item->carryBits = uint8_t(on ? item->carryBits | kGizItemCarryNeedsSight
                                     : item->carryBits & ~kGizItemCarryNeedsSight);
    return 1;
}

int32_t AIAction_ForceDropSuperCarryItems(AISys*, AIScriptInst*, AICreature*, char**, int32_t,
                                          int32_t, float) {
    return 1;
}

// ---- Handing over, stowing, destroying --------------------------------------

int32_t AIAction_GiveItem(AISys* sys, AIScriptInst*, AICreature* creature, char** words,
                          int32_t count, int32_t firstCall, float) {
    if (!firstCall)
        return 1;
    GameObject* target = AIActionArgs_Own(creature);
    bool hold = true, makeCurrent = true;
    GizItem* item = nullptr;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = LevelScriptArgs_Word(words, i);
        const char* v = nullptr;
        if ((v = LevelScriptArgs_Value(w, "character=")))
            target = AIActionArgs_Character(sys, v);
        else if (AIActionArgs_Is(w, "set_as_current_item=FALSE"))
            makeCurrent = false;
        else if (AIActionArgs_Is(w, "set_item_as_held=FALSE"))
            hold = false;
        else if ((v = LevelScriptArgs_Value(w, "item="))) {
            // Here "item=" names an item placed in the level, not a type as in AIAction_AddItem.
            // One already held or protected is refused, so a script cannot pull it out of another
            // character's hands.
            item = ItemActions_item(v);
            if (item && (item->IsCarried() || (item->carryBits & kItemActionsProtected)))
                item = nullptr;
        }
    }
    // The item never becomes the default one, and its timer comes from the type's pickupTime,
    // where AIAction_AddItem uses holdTime.
    if (target && item && item->type && !ItemActions_noItems(target))
        Char_PickUpItem(target, item, hold ? 1 : 0, makeCurrent ? 1 : 0, 0, item->type->pickupTime,
                        1);
    return 1;
}

int32_t AIAction_DropCurrentItem(AISys*, AIScriptInst*, AICreature* creature, char** words,
                                 int32_t count, int32_t firstCall, float) {
    GameObject* c = AIActionArgs_Own(creature);
    if (!firstCall || !c)
        return 1;
    bool again = false;
    for (int32_t i = 0; i < count; ++i)
        again = again || AIActionArgs_Is(LevelScriptArgs_Word(words, i), "can_pickup_again");
    const QoVec still = {};
    Char_DropCurrentItem(c, again ? 1 : 0, &still);
    return 1;
}

int32_t AIAction_PutAwayCurrentItem(AISys*, AIScriptInst*, AICreature* creature, char**, int32_t,
                                    int32_t firstCall, float) {
    GameObject* c = AIActionArgs_Own(creature);
    // With nothing in hand there is nothing to stow and the line simply ends.
    if (firstCall && c)
        if (CarriedItem* current = Char_GetHeldItem(c))
            Char_PutAwayItem(c, current, 2, 0, 1);
    return 1;
}

int32_t AIAction_GetDefaultItemOut(AISys*, AIScriptInst*, AICreature* creature, char**, int32_t,
                                   int32_t firstCall, float) {
    GameObject* c = AIActionArgs_Own(creature);
    if (firstCall && c)
        Char_TakeOutDefaultItem(c, 2, 1, 1, 0);
    return 1;
}

// It acts on every call: a later call only follows one that waited for its
// area, and tries again.
int32_t AIAction_DestroyItem(AISys* sys, AIScriptInst*, AICreature*, char** words, int32_t count,
                             int32_t, float) {
    if (count <= 0)
        return 1;
    GizItem* item = nullptr;
    AIAREA* area = nullptr;
    bool stopped = false;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = LevelScriptArgs_Word(words, i);
        const char* v = nullptr;
        if ((v = LevelScriptArgs_Value(w, "item="))) {
            item = ItemActions_item(v);
            if (item && (item->carryBits & kItemActionsProtected))
                item = nullptr;
        } else if ((v = LevelScriptArgs_Value(w, "area="))) {
            area = sys ? AISys_FindTriggerArea(sys, v) : nullptr;
            if (!area)
                return 0;  // the area may come: the line tries again
        } else if (QoStrIStr(w, "stopped")) {
            stopped = true;
        }
    }
    if (!item)
        return 1;
    // An item outside the area ends the line without destroying it; only a missing area makes the
    // line wait. Without an "area=" word the place does not matter.
    if (area && !AIArea_ContainsPoint(area, item->current))
        return 1;
    // Three cases follow: an item in the ordinary carry, one in the super-carry, and anything
    // else, treated as loose. "stopped" matters only for the last: a loose item then drops only if
    // its drop bit is set, and otherwise stays as it is.
    GameObject* holder = item->holder;
    CarriedItem* record = holder ? Char_FindCarryRecord(holder, item) : nullptr;
    if (holder && record) {
        // The record goes before the item drops, so the holder no longer lists an item that is
        // being dropped.
        Char_RemoveItem(holder, record, 1, 0);
        item->Drop();
    } else if (holder && SuperCarry_IsCarryingItem(holder, item)) {
        QoVec at;
        // The item is put at the hold point before the holder's animation is reset, while the
        // carry pose still decides where that point is.
        SuperCarry_GetHoldPoint(holder, &at, 0.0f);
        GizItem_PlaceAt(item, &at);
        CharAnimCtrl_Reset(&holder->stateBlock, -1);
        if (holder->charFlags & kCharFlagPlayerControlled)
            Rumble_Pad(Char_RumblePad(holder), 0.6f);
    } else if (!stopped || (item->carryBits & kItemActionsDropLoose)) {
        item->Drop();
    }
    return 1;
}

int32_t AIAction_CanUseSupercarry(AISys*, AIScriptInst* instance, AICreature* creature,
                                  char** words, int32_t count, int32_t firstCall, float) {
    GameObject* c = AIActionArgs_Own(creature);
    if (!firstCall || !c)
        return 1;
    // A line without words allows the super-carry for good. Later words win, so "time=5 false"
    // ends up at 0.
    float time = kItemActionSuperCarryForever;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = LevelScriptArgs_Word(words, i);
        if (const char* v = LevelScriptArgs_Value(w, "time="))
            time = AIActionArgs_Number(instance, creature, v);
        else if (AIActionArgs_Is(w, "false"))
            time = 0.0f;
    }
    // Zero, from "false" or from "time=0", clears the character's AI action altogether instead of
    // setting one that lasts no time.
    if (time != 0.0f)
        Char_SetAIAction(c, nullptr, kItemActionSuperCarryKind, 0, time);
    else
        Char_SetAIAction(c, nullptr, 0, 0, 0.0f);
    return 1;
}

// ---- Rows that do nothing -----------------------------------------------------

int32_t AIAction_SetWeaponOut(AISys*, AIScriptInst*, AICreature*, char**, int32_t, int32_t, float) {
    return 1;
}

int32_t AIAction_FireSeed(AISys*, AIScriptInst*, AICreature*, char**, int32_t, int32_t, float) {
    return 1;
}

// This and the two below return 0, which elsewhere here means "call again", while the two above
// return 1 and let the script move on. Changing either value changes how the script line flows.
int32_t AIAction_BlowupSuperCarryItem(AISys*, AIScriptInst*, AICreature*, char**, int32_t, int32_t,
                                      float) {
    return 0;
}

int32_t AIAction_ThrowBlowUp(AISys*, AIScriptInst*, AICreature*, char**, int32_t, int32_t, float) {
    return 0;
}

int32_t AIAction_EngageBlowup(AISys*, AIScriptInst*, AICreature*, char**, int32_t, int32_t, float) {
    return 0;
}

// Empties both thrower slots and clears the tracked pairs that AIAction_InitMonkeyItem registers,
// so one test's state does not reach the next.
void ItemActionsResetForTests() {
    ItemActions_SpecialThrowers[0] = ItemActions_SpecialThrowers[1] = -1;
    TrackedPairsResetForTests();
}
