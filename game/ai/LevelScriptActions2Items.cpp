// "GiveItem" and "PaintingShootBolt": the two actions that hand things to
// characters or aim at them.
#include "davade/qocore/qostr.h"
#include "game/ai/AIGameHooks.h"
#include "game/ai/LevelScriptActions2.h"
#include "game/ai/LevelScriptArgs.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/scenes/GizmoPainting.h"
#include "game/gizmos/LBItemSeams.h"
#include "game/gizmos/WareGizmo.h"
#include "game/gizmos/WareTote.h"
#include "game/gizmos/Wares.h"
#include "game/progress/GameplayLookups.h"

namespace {

// The slot of the character type's default items that takes the item type:
// the one holding it, else the first free one; -1 when the type has neither.
int32_t ItemSlot(const GameObject* ch, const GizItemType* type) {
    const CharTypeData* data = CharType_Data(ch->type);
    if (!data)
        return -1;
    // -1 does double duty: it marks that no free slot has been seen yet and is the answer when the
    // search ends without one.
    int32_t free = -1;
    for (int32_t i = 0; i < 5; ++i) {
        const int16_t held = data->defaultItems[i].itemType;
        // A slot that already holds the type wins over an earlier free one. With slots -1, 7, 3,
        // -1, -1, type 3 gives slot 2 and type 9 gives slot 0.
        if (held == type->typeIndex)
            return i;
        if (held < 0 && free < 0)
            free = i;
    }
    return free;
}

// The last carried record of the item type, null when none.
CarriedItem* LastCarried(GameObject* ch, const GizItemType* type) {
    CarriedItem* last = nullptr;
    // The walk is limited to the size of the record pool, so it ends even if the list were linked
    // into a loop.
    int32_t guard = kCarriedItemPool;
    for (CarriedItem* r = ch->carriedHead; r && guard-- > 0; r = r->next)
        if (r->item && r->item->type == type)
            last = r;
    return last;
}

}  // namespace

// An item type the character already carries is handled by reusing its record; a new item is
// spawned only when there is none. Running the action again after a successful pick-up therefore
// does not add a second item.
void LevelScript_GiveItem(GIZFLOW*, FLOWBOX*, char** args, int32_t count) {
    WorldInfo* world = WorldInfo_Current;
    const char* charName = nullptr;
    const char* itemName = nullptr;
    bool remove = false;
    int32_t makeCurrent = 1;
    int32_t makeDefault = 1;
    int32_t hold = 1;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = LevelScriptArgs_Word(args, i);
        // The "=FALSE" words hold "item=": they are tested first.
        if (LevelScriptArgs_IsWord(w, "set_as_current_item=FALSE"))
            makeCurrent = 0;
        else if (LevelScriptArgs_IsWord(w, "set_as_default_item=FALSE"))
            makeDefault = 0;
        else if (LevelScriptArgs_IsWord(w, "set_item_as_held=FALSE"))
            hold = 0;
        else if (LevelScriptArgs_IsWord(w, "remove"))
            remove = true;
        else if (const char* c = LevelScriptArgs_Value(w, "character="))
            charName = c;
        else if (const char* t = LevelScriptArgs_Value(w, "item="))
            itemName = t;
    }
    if (!world || !itemName)
        return;
    GameObject* ch = LevelScript_FindChar(charName);
    GizItemType* type = GizItemTypes_FindByName(world, itemName);
    // A type with neither a matching nor a free default slot on this character is refused, for
    // removal as well as giving.
    if (!ch || !type || ItemSlot(ch, type) < 0)
        return;
    if (CarriedItem* carried = LastCarried(ch, type)) {
        if (remove) {
            Char_DropCarriedItem(ch, carried, 0, 1);
            return;
        }
        if (makeDefault)
            Char_SetDefaultItem(ch, carried);
        // A record that is away is brought back to stowed before the hold call below. makeCurrent
        // is passed on through that call alone, so on this path it has no effect when hold is off.
        if (carried->state == kCarryAway)
            Char_SetCarryState(ch, carried, kCarryStowed);
        if (hold)
            Char_HoldItem(ch, carried, 0, makeCurrent, 1);
        return;
    }
    // Removing something that is not carried ends here; without this check the request would go on
    // to spawn one.
    if (remove)
        return;
    GizItem* item = GizItems_Spawn(world, type, nullptr, 0, &ch->pos);
    if (!item)
        return;
    if (CarriedItem* record = Char_PickUpItem(ch, item, hold, makeCurrent, makeDefault, 0.0f, 1))
        CarriedItem_MarkScriptGiven(record);
}

void LevelScript_PaintingShootBolt(GIZFLOW* graph, FLOWBOX*, char** args, int32_t count) {
    WorldInfo* world = WorldInfo_Current;
    const char* painting = nullptr;
    const char* targetChar = nullptr;
    const char* targetPlayer = nullptr;
    const char* targetGizmo = nullptr;
    const char* boltName = "magic";
    char source[kLevelScriptSourceChars + 1] = {};
    for (int32_t i = 0; i < count; ++i) {
        const char* w = LevelScriptArgs_Word(args, i);
        // The order of the tests matters because keys match anywhere in a word:
        // targetgizmo=Painting2 also contains painting, so that key is tried last.
        if (const char* s = LevelScriptArgs_Value(w, "sourceobject"))
            QoStrNCpy(source, s, int(sizeof source));
        else if (const char* o = LevelScriptArgs_Value(w, "targetobject"))
            targetChar = o;
        else if (const char* p = LevelScriptArgs_Value(w, "targetplayer"))
            targetPlayer = p;
        else if (const char* g = LevelScriptArgs_Value(w, "targetgizmo"))
            targetGizmo = g;
        else if (const char* b = LevelScriptArgs_Value(w, "bolttype"))
            boltName = b;
        else if (const char* n = LevelScriptArgs_Value(w, "painting"))
            painting = n;
    }
    if (!world)
        return;
    auto* from = dynamic_cast<GizmoPainting*>(LevelScript_FindGizmo(graph, "Painting", painting));
    const int32_t bolt = BoltType_FindByName(boltName, world);
    if (!from || bolt < 0)
        return;
    QoVec target = {};
    bool aimed = false;
    // The presence of a target word picks the branch, in the order object, player, gizmo. A target
    // that cannot be found does not fall back to the next kind: aimed stays false and no bolt is
    // fired.
    if (targetChar) {
        if (GameObject* ch = LevelScript_FindChar(targetChar)) {
            target = ch->pos;
            aimed = true;
        }
    } else if (targetPlayer) {
        // Players are numbered from 1, so 1 means PlayerCharacters[0]. A number outside 1 to
        // kPlayerSlots selects CurrentPlayerChar[0] instead.
        const int32_t n = QoAToI(targetPlayer);
        GameObject* ch =
            n >= 1 && n <= kPlayerSlots ? PlayerCharacters[n - 1] : CurrentPlayerChar[0];
        if (ch) {
            target = ch->pos;
            aimed = true;
        }
    } else if (targetGizmo) {
        // Gizmos of any kind are tried first, then the scene's specials, whose position is written
        // straight into target.
        if (GizmoBase* g = LevelScript_FindGizmo(graph, nullptr, targetGizmo, true)) {
            target = g->position;
            aimed = true;
        } else {
            aimed = LevelScript_FindSpecialPosition(graph, targetGizmo, &target);
        }
    }
    if (aimed)
        from->ShootBolt(source, &target, bolt);
}
