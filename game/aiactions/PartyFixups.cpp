/*
 * Rebuilds who is in play, and for which player, from two inputs: party members given as type and
 * slot pairs, and the character lists in HUBCharacterInfo. The level fix-ups rewrite both lists
 * from their words, while the hub's takes them as they stand. All three then go through
 * PartyFixup_run, which picks characters from the lists and brings them in one by one through
 * Char_ActivateForPartySlot, so the lists must be ready before it runs. The remaining actions edit
 * the lists, unlock types, set the party size or drive the collection display and content menu.
 */
#include "game/aiactions/PartyFixups.h"

#include "davade/qocore/qostr.h"
#include "game/ai/LevelScriptArgs.h"
#include "game/ai/PurchaseSys.h"
#include "game/aiactions/AIActionArgs.h"
#include "game/aiactions/ActivationActions.h"
#include "game/characters/CharActivate.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/flow/GameFlags.h"
#include "game/flow/LoadPermSeams.h"
#include "game/gizmokinds/doors/DoorSystem.h"
#include "game/hud/CollectionNoticeSeams.h"
#include "game/interactions/Tagging.h"
#include "game/progress/CollectionSeams.h"

namespace {

// The party size "HubFixupPlayers" gives without "PartySize=".
constexpr int32_t kPartyFixupDefaultSize = 2;
// The slots a level's fix-up fills at least.
constexpr int32_t kPartyFixupLevelSlots = 2;

// Null counts as out of play, so loops over PlayerCharacters can pass empty entries straight in.
bool PartyFixup_active(const GameObject* c) { return c && (c->charFlags & kCharFlagActive); }

bool PartyFixup_inPlayerControl(const GameObject* c) {
    return PartyFixup_active(c) && (c->charFlags & kCharFlagPlayerControlled);
}

// The first character of the player table of the type; null for a type of
// 0 or below.
GameObject* PartyFixup_findByType(int32_t type) {
    return type > 0 ? HUBCharacterInfo_PlayerOfType(type) : nullptr;
}

// Clears the exclusion bit alone; the other bits of the tag byte stay as they were.
void PartyFixup_allowTakeOver(GameObject* c) { c->tagByte &= uint8_t(~kCharTagExcluded); }

// Brings c into play for the slot; the hub's fix-up also unlocks its type.
void PartyFixup_place(AISys* sys, GameObject* c, int32_t slot, bool unlock) {
    // With kPartySlotNone (255) the slot lies outside the table, so the character is activated but
    // handed to no player.
    Char_ActivateForPartySlot(sys, c, slot);
    if (unlock)
        Collection_UnlockCharacter(c->typeIndex, -1);
}

bool PartyFixup_isCurrentType(int32_t type) {
    const HUBCharacterInfo* info = HUBCharacterInfo_Perm;
    // Bounded by the array size as well as by countB, so a count that is too large cannot read
    // past listB.
    for (int32_t i = 0; info && i < info->countB && i < kHubCharListSize; ++i)
        if (info->listB[i].type == type)
            return true;
    return false;
}

// Every character of the player table out of play whose type is on the
// current list comes into play without a player (its type unlocked too,
// when asked).
void PartyFixup_activateCurrent(AISys* sys, bool unlock) {
    for (GameObject* c : PlayerCharacters) {
        // Characters already in play are skipped, which keeps those just given to a player from
        // being placed again without one.
        if (!c || PartyFixup_active(c) || !PartyFixup_isCurrentType(c->typeIndex))
            continue;
        PartyFixup_allowTakeOver(c);
        PartyFixup_place(sys, c, kPartySlotNone, unlock);
    }
}

// Both fix-ups; `hub` gives the hub's: a member of no main group comes back
// itself, and every activation unlocks the type.
void PartyFixup_run(AISys* sys, int32_t minSlots, const PartyFixupMember* members, int32_t count,
                    bool force, bool hub) {
    if (!HUBCharacterInfo_Perm)
        return;
    // Without usable members the run still goes on: slots from 0 up to the minimum are filled from
    // the current list.
    if (!members || count < 0)
        count = 0;
    if (count > kPartyFixupMembers)
        count = kPartyFixupMembers;
    uint8_t slots[kPlayerSlots];
    // Starts as slot i at place i, the order used when no members are considered. Below, the slots
    // of members that could not be placed overwrite it from the front.
    for (int32_t i = 0; i < kPlayerSlots; ++i)
        slots[i] = uint8_t(i);
    int32_t inPlay = 0;
    for (GameObject* c : PlayerCharacters)
        inPlay += PartyFixup_inPlayerControl(c) ? 1 : 0;
    int32_t handOut = minSlots;
    // With one player character or none in play and no force, the members are ignored and handOut
    // stays at minSlots.
    if ((inPlay > 1 || force) && count > 0) {
        int32_t unplaced = 0, placed = 0;
        for (int32_t i = 0; i < count; ++i) {
            const PartyFixupMember& m = members[i];
            GameObject* c = PartyFixup_findByType(m.type);
            GameObject* p =
                c && HUBCharacterInfo_GroupInA(c) ? HUBCharacterInfo_ListBCharacter(c) : nullptr;
            // When two members share a group, the first brings in its current character; the
            // second then finds that character in play, and its slot joins the left-over ones.
            if (p && !PartyFixup_active(p)) {
                PartyFixup_allowTakeOver(p);
                PartyFixup_place(sys, p, m.slot, hub);
                ++placed;
            } else if (hub && c && !HUBCharacterInfo_GroupInA(c)) {
                // Only the hub brings back the member's own character here; in a level such a
                // member just gives up its slot to the left-over ones.
                PartyFixup_place(sys, c, m.slot, true);
                ++placed;
            } else if (unplaced < kPlayerSlots) {
                slots[unplaced++] = m.slot;
            }
        }
        if (unplaced + placed < minSlots) {
            // Fewer than two slots are accounted for, so slots 0 and 1 are appended where no
            // member holds them. For one member placed in slot 0 with a minimum of 2, slots[0]
            // becomes 1 and handOut is 2 - 1 = 1, so the next character gets slot 1 instead of
            // slot 0 a second time.
            if (unplaced + placed < 2) {
                int32_t next = unplaced;
                for (uint8_t s = 0; s < 2; ++s) {
                    bool held = false;
                    for (int32_t i = 0; i < count; ++i)
                        held = held || members[i].slot == s;
                    if (!held && next < kPlayerSlots)
                        slots[next++] = s;
                }
            }
            handOut = minSlots - placed;
        } else {
            // The members already cover the minimum, so only the slots of those that could not be
            // placed are handed out.
            handOut = unplaced;
        }
    }
    // slots has kPlayerSlots entries, and a hub party size can be as high as 255.
    if (handOut > kPlayerSlots)
        handOut = kPlayerSlots;
    // The absent character is looked up anew for each slot, since every placement changes who is
    // out of play. Slots for which none is found stay as they are.
    for (int32_t i = 0; i < handOut; ++i)
        if (GameObject* r = HUBCharacterInfo_FirstAbsentB()) {
            PartyFixup_allowTakeOver(r);
            PartyFixup_place(sys, r, slots[i], hub);
        }
    // Has to come last: run earlier, it would bring in the current characters without a player and
    // leave none absent for the slots above.
    PartyFixup_activateCurrent(sys, false);
}

// The remembered party as fix-up members.
int32_t PartyFixup_remembered(PartyFixupMember* out) {
    // Callers pass an array of kPartyFixupMembers entries, so the count is held between 0 and that
    // size.
    int32_t n = LastParty.count < kPartyFixupMembers ? LastParty.count : kPartyFixupMembers;
    if (n < 0)
        n = 0;
    for (int32_t i = 0; i < n; ++i)
        out[i] = {int16_t(LastParty.entries[i].typeId), uint8_t(LastParty.entries[i].playerIndex)};
    return n;
}

// Both hub lists become the characters the words name.
void PartyFixup_nameCast(AISys* sys, char** words, int32_t count) {
    // Both lists get the same names, so each named character counts as main and as current for the
    // fix-up that follows.
    HUBCharacterInfo_Clear();
    for (int32_t i = 0; i < count; ++i) {
        const char* name = LevelScriptArgs_Word(words, i);
        HUBCharacterInfo_AddA(sys, name);
        HUBCharacterInfo_AddB(sys, name);
    }
}

bool PartyFixup_levelMayFix() { return HUBCharacterInfo_Perm && playMode == 0; }

}  // namespace

void Char_ActivateForPartySlot(AISys* sys, GameObject* c, int32_t slot) {
    if (!c)
        return;
    // Activation comes before the checks below, because they read the character's flags as
    // activation leaves them.
    AIActions_ActivateOne(sys, c, false);
    GameObject* owner = slot >= 0 && slot < kPlayerSlots ? PlayerCharacters[slot] : nullptr;
    // Only a character that is in play and no player's goes to the slot (the
    // hand-over would otherwise pick another character).
    if (!owner || owner == c || !PartyFixup_active(c) || (c->charFlags & kCharFlagPlayerControlled))
        return;
    // A fix-up hands the slot over even where the level blocks swapping.
    const int32_t blocked = Tag_Settings.swapDisabled;
    Tag_Settings.swapDisabled = 0;
    Player_TagNextCharacter(owner, c);
    // Puts the level's own setting back, so the override lasts for this one hand-over.
    Tag_Settings.swapDisabled = blocked;
}

void Party_FixupPlayers(AISys* sys, int32_t minSlots, const PartyFixupMember* members,
                        int32_t count, bool force) {
    PartyFixup_run(sys, minSlots, members, count, force, false);
}

int32_t AIAction_HubFixupPlayers(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                 char** words, int32_t count, int32_t firstCall, float) {
    if (!firstCall || !HUBCharacterInfo_Perm)
        return 1;
    uint8_t size = kPartyFixupDefaultSize;
    // The last "PartySize=" wins. The number loses its fraction and is cut to a byte, so 2.9 gives
    // 2 and 258 also gives 2.
    for (int32_t i = 0; i < count; ++i)
        if (const char* value = LevelScriptArgs_Value(LevelScriptArgs_Word(words, i), "PartySize="))
            size = uint8_t(int32_t(AIActionArgs_Number(instance, creature, value)));
    PartyFixupMember members[kPartyFixupMembers];
    const int32_t n = PartyFixup_remembered(members);
    // Forced, so the remembered members are placed however many player characters are in play.
    PartyFixup_run(sys, size, members, n, true, true);
    Party_SetMaxSize(size);
    PartyFixup_activateCurrent(sys, true);
    return 1;
}

int32_t AIAction_LevelFixupPlayers(AISys* sys, AIScriptInst*, AICreature*, char** words,
                                   int32_t count, int32_t firstCall, float) {
    if (!firstCall || !PartyFixup_levelMayFix())
        return 1;
    PartyFixup_nameCast(sys, words, count);
    PartyFixupMember members[kPartyFixupMembers];
    const int32_t n = PartyFixup_remembered(members);
    // Not forced: the remembered party counts only while more than one player character is in
    // play.
    Party_FixupPlayers(sys, kPartyFixupLevelSlots, members, n, false);
    return 1;
}

int32_t AIAction_LevelSwitchPlayers(AISys* sys, AIScriptInst*, AICreature*, char** words,
                                    int32_t count, int32_t firstCall, float) {
    if (!firstCall || !PartyFixup_levelMayFix())
        return 1;
    PartyFixup_nameCast(sys, words, count);
    PartyFixupMember cast[kPartyFixupMembers];
    int32_t n = 0;
    // The cast must be recorded before the next loop sends everyone out, as only characters in
    // play are taken.
    for (GameObject* c : PlayerCharacters)
        if (PartyFixup_active(c) && n < kPartyFixupMembers)
            cast[n++] = {c->typeIndex, uint8_t(c->playerIndex)};
    for (GameObject* c : PlayerCharacters)
        if (c)
            Char_SendInactive(c);
    // Forced, because everyone has just been sent out and the members would otherwise be ignored
    // for want of player characters in play.
    Party_FixupPlayers(sys, kPartyFixupLevelSlots, cast, n, true);
    return 1;
}

int32_t AIAction_HUBSetMainChars(AISys* sys, AIScriptInst*, AICreature*, char** words,
                                 int32_t count, int32_t firstCall, float) {
    // Adds to the list without clearing it first, unlike the level fix-ups.
    for (int32_t i = 0; firstCall && HUBCharacterInfo_Perm && i < count; ++i)
        HUBCharacterInfo_AddA(sys, LevelScriptArgs_Word(words, i));
    return 1;
}

int32_t AIAction_HUBSetCurrentChars(AISys* sys, AIScriptInst*, AICreature*, char** words,
                                    int32_t count, int32_t firstCall, float) {
    for (int32_t i = 0; firstCall && HUBCharacterInfo_Perm && i < count; ++i)
        HUBCharacterInfo_AddB(sys, LevelScriptArgs_Word(words, i));
    return 1;
}

int32_t AIAction_SetCollected(AISys* sys, AIScriptInst*, AICreature* creature, char** words,
                              int32_t count, int32_t firstCall, float) {
    if (!firstCall)
        return 1;
    GameObject* target = AIActionArgs_Own(creature);
    bool taggable = false;
    for (int32_t i = 0; i < count; ++i) {
        const char* word = LevelScriptArgs_Word(words, i);
        // The last "character=" replaces the creature's own character even when it yields null,
        // and then nothing is unlocked.
        if (const char* name = LevelScriptArgs_Value(word, "character="))
            target = AIActionArgs_Character(sys, name);
        if (LevelScriptArgs_WordHas(word, "taggable"))
            taggable = true;
    }
    if (!target)
        return 1;
    Collection_UnlockCharacter(target->typeIndex, -1);
    if (taggable)
        PartyFixup_allowTakeOver(target);
    return 1;
}

int32_t AIAction_BusStopInitMaxPartySize(AISys*, AIScriptInst* instance, AICreature* creature,
                                         char** words, int32_t count, int32_t firstCall, float) {
    if (!firstCall)
        return 1;
    // The last word wins and no words give 0; the value is cut to a byte, so 260 becomes 4.
    uint8_t size = 0;
    for (int32_t i = 0; i < count; ++i)
        size = uint8_t(
            int32_t(AIActionArgs_Number(instance, creature, LevelScriptArgs_Word(words, i))));
    Party_SetMaxSize(size);
    return 1;
}

int32_t AIAction_EnableCollectionManager(AISys*, AIScriptInst*, AICreature*, char**, int32_t,
                                         int32_t firstCall, float) {
    if (firstCall && Hud_CollectionDisplay)
        Hud_CollectionDisplay->flags |= kCollectionDisplayEnabled;
    return 1;
}

int32_t AIAction_ClearCollectionQue(AISys*, AIScriptInst*, AICreature*, char**, int32_t,
                                    int32_t firstCall, float) {
    if (firstCall)
        CollectionDisplay_ClearQueues(Hud_CollectionDisplay);
    return 1;
}

int32_t AIAction_ShowContentUnlockedMenu(AISys*, AIScriptInst*, AICreature*, char** words,
                                         int32_t count, int32_t firstCall, float) {
    if (!firstCall)
        return 1;
    int32_t ids[kContentUnlockedIds];
    int32_t n = 0;
    for (int32_t i = 0; i < count && n < kContentUnlockedIds; ++i) {
        const char* word = LevelScriptArgs_Word(words, i);
        // The label table ends at a null label. Case is ignored and the first matching row is
        // taken; a word without a match adds nothing, and a repeated word adds its id again.
        for (const GameTextLabel* row = GameText_Labels; row->label; ++row)
            if (QoStrICmp(word, row->label) == 0) {
                ids[n++] = row->id;
                break;
            }
    }
    // Called even when no word matched, with a count of 0.
    Doors_OpenContentUnlocked(ids, n);
    return 1;
}
