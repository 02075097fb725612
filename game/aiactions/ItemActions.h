// Script actions that give, take, drop, throw and pick up carryable items
// (GizItem gizmos, game/gizmos/WareGizmo.h), draw and stow them, destroy
// them, and allow super-carrying. Item types are named by "item=" unless
// said otherwise; unknown names leave the target empty and the action does
// less or nothing.
//
// Each finishes on its first call unless said otherwise (and returns 1 at
// once on a later call, without a character where it needs one):
//   "AddItem"          "character=", whole "set_as_default_item=FALSE",
//                      "set_as_current_item=FALSE", "set_item_as_held=FALSE",
//                      "item=", whole "remove": gives the target an item of
//                      the type (a record it carries already is reused:
//                      made default, taken out of its away mode, held), or
//                      with "remove" takes it away.
//   "RemoveItem"       "character=", "allPlayers", "item=", a word "all"
//                      (that case only): every item, or every item of the
//                      type, of the target or of every player character.
//   "DropItem"         "can_pickup_again", "item=": the carried item that
//                      best matches the type's capabilities is dropped.
//   "ThrowItem"        "chartype=", "opponent=current",
//                      "opponent=nearest_player", "opponent=",
//                      "monkey_throw", "no_target", "targetPlayer",
//                      "plug_target=", "blowup=", "maxrange=", "item=":
//                      the character throws its held item (or the first of
//                      the type) at the target.
//   "PickUpItem"       "item=", "itemforce=" (item names, four at most),
//                      "nearest", whole "instant", "maxrange=", any other
//                      word the goal range: walks to the item and lifts it;
//                      runs until it has it or the item is gone.
//   "InitMonkeyItem"   "maxrange=": pairs the character with the pickable
//                      item whose home is nearest (the tracked pairs).
//   "SetSuperCarryGlowLOS"  "name=", a word "FALSE": whether the item's
//                      glow needs a line of sight; acts on every call.
//   "ForceDropSuperCarryItems"  changes nothing.
//   "GiveItem"         "character=", whole "set_as_current_item=FALSE",
//                      "set_item_as_held=FALSE", "item=" (an item gizmo's
//                      name): hands that item to the target.
//   "DropCurrentItem"  whole "can_pickup_again".
//   "PutAwayCurrentItem", "GetDefaultItemOut"  none.
//   "DestroyItem"      "item=" (a name), "area=", "stopped": an item (inside
//                      the area's box when one is named) is freed from its
//                      holder, or dropped back; 0 while the area is missing.
//   "CanUseSupercarry" "time=", whole "false": super-carrying allowed for
//                      the time (1e9 s by default), or no longer.
//   "SetWeaponOut", "FireSeed"  do nothing and finish.
//   "BlowupSuperCarryItem", "ThrowBlowUp", "EngageBlowup"  do nothing and
//                      never finish.
#pragma once

#include "dovidaz/ai/AIScript.h"
#include "game/aiactions/AIActionArgs.h"

#include <cstdint>

#define ITEM_ACTION(name)                                                             \
    int32_t AIAction_##name(AISys* sys, AIScriptInst* instance, AICreature* creature, \
                            char** words, int32_t count, int32_t firstCall, float dt)
ITEM_ACTION(AddItem);
ITEM_ACTION(RemoveItem);
ITEM_ACTION(DropItem);
ITEM_ACTION(ThrowItem);
ITEM_ACTION(PickUpItem);
ITEM_ACTION(InitMonkeyItem);
ITEM_ACTION(SetSuperCarryGlowLOS);
ITEM_ACTION(ForceDropSuperCarryItems);
ITEM_ACTION(GiveItem);
ITEM_ACTION(DropCurrentItem);
ITEM_ACTION(PutAwayCurrentItem);
ITEM_ACTION(GetDefaultItemOut);
ITEM_ACTION(DestroyItem);
ITEM_ACTION(CanUseSupercarry);
ITEM_ACTION(SetWeaponOut);
ITEM_ACTION(FireSeed);
ITEM_ACTION(BlowupSuperCarryItem);
ITEM_ACTION(ThrowBlowUp);
ITEM_ACTION(EngageBlowup);
#undef ITEM_ACTION

// The throw animations: the ordinary one and the special throwers'.
constexpr int32_t kItemActionThrowAnim = 302;
constexpr int32_t kItemActionSpecialThrowAnim = 327;
// The shortest throw, in seconds.
constexpr float kItemActionMinThrowTime = 0.5f;
// "PickUpItem": candidates read at most; the slack added to the goal range.
constexpr int32_t kItemActionCandidates = 4;
constexpr float kItemActionArrivalSlack = 0.1f;
// Nearer than this in the plane, a plug target is set short of the opponent.
constexpr float kItemActionPlugNear = 1.5f;
// The AI action kind that allows super-carrying, and its time "for good".
constexpr uint8_t kItemActionSuperCarryKind = 8;
constexpr float kItemActionSuperCarryForever = 1e9f;
// The character types (typeId) that throw as special throwers, -1 none; the
// game sets them when character types load.
extern int16_t ItemActions_SpecialThrowers[2];

struct ItemActionRow {
    const char* name;
    AIActionFn fn;
};
inline constexpr ItemActionRow kItemActionRows[] = {
    {"AddItem", AIAction_AddItem},
    {"RemoveItem", AIAction_RemoveItem},
    {"DropItem", AIAction_DropItem},
    {"ThrowItem", AIAction_ThrowItem},
    {"PickUpItem", AIAction_PickUpItem},
    {"InitMonkeyItem", AIAction_InitMonkeyItem},
    {"SetSuperCarryGlowLOS", AIAction_SetSuperCarryGlowLOS},
    {"ForceDropSuperCarryItems", AIAction_ForceDropSuperCarryItems},
    {"GiveItem", AIAction_GiveItem},
    {"DropCurrentItem", AIAction_DropCurrentItem},
    {"PutAwayCurrentItem", AIAction_PutAwayCurrentItem},
    {"GetDefaultItemOut", AIAction_GetDefaultItemOut},
    {"DestroyItem", AIAction_DestroyItem},
    {"CanUseSupercarry", AIAction_CanUseSupercarry},
    {"SetWeaponOut", AIAction_SetWeaponOut},
    {"FireSeed", AIAction_FireSeed},
    {"BlowupSuperCarryItem", AIAction_BlowupSuperCarryItem},
    {"ThrowBlowUp", AIAction_ThrowBlowUp},
    {"EngageBlowup", AIAction_EngageBlowup},
};

// The index of the row of that action name (exact spelling), -1 for none.
constexpr int32_t ItemActions_Index(const char* name) {
    for (int32_t i = 0; i < int32_t(sizeof kItemActionRows / sizeof kItemActionRows[0]); ++i)
        if (AIActionArgs_SameName(kItemActionRows[i].name, name))
            return i;
    return -1;
}

void ItemActionsResetForTests();
