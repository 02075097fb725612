// Which characters the players have when a level or hub begins, the hub's
// two character lists, and the collection actions of the hub scripts.
//
// A party fix-up puts a remembered party back into play: each member's slot
// goes to the hub's current character of the member's group (when the
// member's type is of a main group and that character is out of play), and
// the slots left over, up to the minimum, go to the first current characters
// out of play; then every other current character comes back without a
// player. The hub lists are HUBCharacterInfo's list A (main) and list B
// (current), game/ai/PurchaseSys.h.
//
// Actions: "HubFixupPlayers", "LevelFixupPlayers", "LevelSwitchPlayers",
// "HUBSetMainChars", "HUBSetCurrentChars", "SetCollected",
// "BusStopInitMaxPartySize", "EnableCollectionManager",
// "ClearCollectionQue" and "ShowContentUnlockedMenu". Each acts on its first
// call only and always finishes (1); without the hub lists, the collection
// display or a target it does nothing.
#pragma once

#include "dovidaz/ai/AIScript.h"

#include <cstdint>

struct GameObject;

// A party member to put back: its character type and its party slot.
struct PartyFixupMember {
    int16_t type;
    uint8_t slot;
};
constexpr int32_t kPartyFixupMembers = 32;
// The party slot of an activation that gives the character to no player.
constexpr uint8_t kPartySlotNone = 255;

// Brings the character into play for the party slot: activated (as
// "Activate" does), and for a slot 0 to 31 whose table character is another
// one, that slot's player switches to it. Null does nothing.
void Char_ActivateForPartySlot(AISys* sys, GameObject* character, int32_t slot);

// The fix-up of `count` members (at most 32 are read) filling at least
// `minSlots` slots: the members are placed only while more than one player
// character is in play or `force` is set.
void Party_FixupPlayers(AISys* sys, int32_t minSlots, const PartyFixupMember* members,
                        int32_t count, bool force);

#define PARTY_FIXUP_ACTION(name)                                                         \
    int32_t name(AISys* sys, AIScriptInst* instance, AICreature* creature, char** words, \
                 int32_t count, int32_t firstCall, float dt)
PARTY_FIXUP_ACTION(AIAction_HubFixupPlayers);
PARTY_FIXUP_ACTION(AIAction_LevelFixupPlayers);
PARTY_FIXUP_ACTION(AIAction_LevelSwitchPlayers);
PARTY_FIXUP_ACTION(AIAction_HUBSetMainChars);
PARTY_FIXUP_ACTION(AIAction_HUBSetCurrentChars);
PARTY_FIXUP_ACTION(AIAction_SetCollected);
PARTY_FIXUP_ACTION(AIAction_BusStopInitMaxPartySize);
PARTY_FIXUP_ACTION(AIAction_EnableCollectionManager);
PARTY_FIXUP_ACTION(AIAction_ClearCollectionQue);
PARTY_FIXUP_ACTION(AIAction_ShowContentUnlockedMenu);
#undef PARTY_FIXUP_ACTION

// The most text ids "ShowContentUnlockedMenu" collects.
constexpr int32_t kContentUnlockedIds = 8;
