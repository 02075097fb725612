// The scripted side of the hub's purchases: the crate conditions and
// actions, "AddPurchase", and the two hub character lists.
#include "davade/qocore/qomem.h"
#include "davade/qocore/qostr.h"
#include "dovidaz/ai/AICritter.h"
#include "game/ai/AICondChars.h"
#include "game/ai/AIGameHooks.h"
#include "game/ai/PurchaseSys.h"
#include "game/characters/CharActivate.h"
#include "game/characters/CharContacts.h"
#include "game/characters/CharTypeAssign.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharTypes.h"
#include "game/characters/GameObjects.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/PurchaseCharSeams.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/framework/ZuboGameFramework.h"
#include "game/gizmos/MessageBoard.h"
#include "game/gizmos/MessageNames.h"
#include "game/hud/GameMessages.h"
#include "game/hud/HudSeams.h"
#include "game/hud/Panel.h"
#include "game/hud/RewardGridSeams.h"
#include "game/interactions/Tagging.h"
#include "game/levels/CharLists.h"
#include "game/progress/CollectionSeams.h"

#include <cstring>

// Null until HUBCharacterInfo_InitializePerm finds room; the list functions check for that and
// then do nothing or report no match. The memory belongs to the arena, so it must not be deleted.
constinit HUBCharacterInfo* HUBCharacterInfo_Perm = nullptr;

namespace {

// A message value of 2 means landed, while AIGameCond_CratePurchased writes 1. Both lie above the
// 0.5 threshold, so AIGameCond_CrateMessage reports either.
constexpr float kPurchaseCrateLanded = 2.0f;
constexpr float kPurchaseCrateMessageOn = 0.5f;

// The value of a "key=value" word whose key starts the word (ignoring case);
// null for another word. ("type=CHARACTER_..." must not read as "character=".)
const char* Purchase_keyValue(const char* word, const char* key) {
    const int32_t n = int32_t(std::strlen(key));
    // With key "type", the word "type=X" yields "X", while "types=X" fails because its fifth
    // character is not "=". word[n] is read only after n characters have matched, so it is at
    // worst the terminator.
    return word && QoStrNICmp(word, key, n) == 0 && word[n] == '=' ? word + n + 1 : nullptr;
}

// The level message named after own's AI name (found or added); null
// without a name or a message system.
ZUBOMessage* Purchase_ownMessage(AICreature* creature) {
    const GameObject* own = AICond_Own(creature);
    if (!own || !own->ai.name || !own->ai.name[0] || !Game_MessageSys)
        return nullptr;
    return ZUBOMessageSys::FindOrAdd(Game_MessageSys, {own->ai.name, 0, nullptr});
}

// A group of 0xFF, or a type without data, falls back to the type's own number, so such a
// character is grouped under itself. Types and groups therefore share one range of numbers, which
// HUBCharacterInfo_ListBCharacter relies on.
int16_t Purchase_groupOf(int32_t type) {
    const CharTypeData* data = CharType_Data(CharList_Get(type));
    const uint8_t group = data ? data->group : 0xFF;
    return int16_t(group == 0xFF ? type : group);
}

// The count must be the one that belongs to the list passed. A name that finds no character, or a
// full list, adds nothing and reports nothing; a character added twice takes two entries.
void Purchase_addTo(HubCharEntry* list, int16_t* count, AISys* sys, const char* name) {
    HUBCharacterInfo* info = HUBCharacterInfo_Perm;
    const GameObject* c = name ? AISys_FindCharByName(sys, name) : nullptr;
    if (!info || !c || *count >= kHubCharListSize)
        return;
    list[(*count)++] = {c->typeIndex, Purchase_groupOf(c->typeIndex)};
}

// Compares exact types, not groups, so another character of the same group does not match.
bool Purchase_typeInListB(int32_t type) {
    const HUBCharacterInfo* info = HUBCharacterInfo_Perm;
    for (int32_t i = 0; info && i < info->countB; ++i)
        if (info->listB[i].type == type)
            return true;
    return false;
}

}  // namespace

// ---- Crate conditions and actions -------------------------------------------------

float AIGameCond_CratePurchased(AISys*, AIScriptInst* inst, AICreature* creature, const char*,
                                AIScriptArg) {
    const GameObject* own = AICond_Own(creature);
    const CrateRow* row = own ? Crate_Row(Crate_NumberFromName(own->ai.name)) : nullptr;
    if (!row || !RewardGrid::IsCollected(&Hud_RewardGrid, row->reward))
        return 0.0f;
    // Asking the condition also writes to the row's message, each time it is evaluated while the
    // reward is collected. The answer stays 1 even when there is no message to write.
    if (ZUBOMessage* m = ZUBOMessage_FindOrAddNamed(Game_MessageSys, row->message,
                                                    WorldInfo_Current, inst, creature))
        m->value = 1.0f;
    return 1.0f;
}

float AIGameCond_CrateMessage(AISys*, AIScriptInst*, AICreature* creature, const char*,
                              AIScriptArg) {
    const ZUBOMessage* m = Purchase_ownMessage(creature);
    // Returns the value itself rather than 1, so a script can tell a landed crate (2) from a lower
    // value; 0.5 or less reads as 0.
    return m && m->value > kPurchaseCrateMessageOn ? m->value : 0.0f;
}

int32_t AIGameAct_SetCrateMessageLanded(AISys*, AIScriptInst*, AICreature* creature, char**,
                                        int32_t, int32_t, float) {
    if (ZUBOMessage* m = Purchase_ownMessage(creature))
        m->value = kPurchaseCrateLanded;
    return 1;
}

int32_t AIGameAct_AddPurchase(AISys* sys, AIScriptInst*, AICreature* creature, char** words,
                              int32_t count, int32_t firstCall, float) {
    // All the work is done on the first call; repeats return at once, so the state is not applied
    // again.
    if (!firstCall)
        return 1;
    PurchaseSys* s = PurchaseSys_Create(WorldInfo_Current);
    GameObject* target = nullptr;
    int32_t state = kPurchaseNone;
    bool disable = false;
    for (int32_t i = 0; words && i < count; ++i) {
        const char* word = words[i];
        if (!word)
            continue;
        if (const char* name = Purchase_keyValue(word, "character")) {
            // The name "me" picks the character running the script. If several character words are
            // given, the last one counts, even if it finds nobody.
            target =
                QoStrICmp(name, "me") == 0 ? AICond_Own(creature) : AISys_FindCharByName(sys, name);
        } else if (const char* type = Purchase_keyValue(word, "type")) {
            const uint32_t hash = HubNames::NameHash(type);
            // The state is reset before the lookup, so an unknown type name gives kPurchaseNone
            // instead of keeping an earlier word's state.
            state = kPurchaseNone;
            for (const PurchaseStateName& n : s->stateNames)
                if (n.hash == hash)
                    state = n.value;
        } else if (QoStrICmp(word, "disable") == 0) {
            disable = true;
        }
    }
    if (!target)
        return 1;
    // Checked only after all words are read, so "disable" wins over a type wherever it stands in
    // the list.
    if (disable) {
        PurchaseSys_Remove(target);
        return 1;
    }
    const int32_t type = target->typeIndex;
    const bool crate = PurchaseSys_IsCrate(target);
    // A character can be put up for sale only while its type is still locked; type 0 and types
    // outside the list never qualify. Crates skip this test.
    const bool lockedType =
        type > 0 && type < CharList_Count() && !Collection_IsCharacterUnlocked(type, -1);
    if (!crate && !lockedType)
        return 1;
    bool held = false;
    for (const PurchaseEntry& e : s->entries)
        held = held || (e.character && e.character == target);
    // PurchaseSys_SetState is used only for a target that has both an entry and a state other than
    // none. Otherwise the key is cleared and the state is written straight to the character.
    if (Char_GetPurchaseState(target) != kPurchaseNone && held) {
        PurchaseSys_SetState(target, state);
    } else {
        target->purchaseKey = 0;
        Char_SetPurchaseState(target, state);
    }
    return 1;
}

// ---- The hub character lists ------------------------------------------------------

void HUBCharacterInfo_InitializePerm(uintptr_t* cursor, uintptr_t* end) {
    // Cleared first, so that a failed reservation leaves null and not a pointer into an earlier
    // arena.
    HUBCharacterInfo_Perm = nullptr;
    if (!cursor || !end)
        return;
    void* at = QoArenaReserve(cursor, *end, sizeof(HUBCharacterInfo), alignof(HUBCharacterInfo));
    if (!at)
        return;
    // Zeroed counts make both lists empty. The zeroed entries are not looked at, since every
    // search stops at the count.
    std::memset(at, 0, sizeof(HUBCharacterInfo));
    HUBCharacterInfo_Perm = static_cast<HUBCharacterInfo*>(at);
}

void HUBCharacterInfo_Clear() {
    HUBCharacterInfo* info = HUBCharacterInfo_Perm;
    if (!info)
        return;
    for (int32_t i = 0; i < kHubCharListSize; ++i)
        info->listA[i] = info->listB[i] = {0, -1};
    info->countA = info->countB = 0;
}

void HUBCharacterInfo_AddA(AISys* sys, const char* name) {
    if (HUBCharacterInfo* info = HUBCharacterInfo_Perm)
        Purchase_addTo(info->listA, &info->countA, sys, name);
}

void HUBCharacterInfo_AddB(AISys* sys, const char* name) {
    if (HUBCharacterInfo* info = HUBCharacterInfo_Perm)
        Purchase_addTo(info->listB, &info->countB, sys, name);
}

// Matches by group, so a character counts as listed when any variant sharing its group is in list
// A.
bool HUBCharacterInfo_GroupInA(const GameObject* character) {
    const HUBCharacterInfo* info = HUBCharacterInfo_Perm;
    if (!info || !character)
        return false;
    const int16_t group = Purchase_groupOf(character->typeIndex);
    for (int32_t i = 0; i < info->countA; ++i)
        if (info->listA[i].group == group)
            return true;
    return false;
}

GameObject* HUBCharacterInfo_ListBCharacter(GameObject* character) {
    const HUBCharacterInfo* info = HUBCharacterInfo_Perm;
    if (!info || !character)
        return nullptr;
    const int16_t group = Purchase_groupOf(character->typeIndex);
    for (int32_t i = 0; i < info->countB; ++i) {
        const HubCharEntry& e = info->listB[i];
        // The first entry of the group decides. An entry whose type equals its group, such as {40,
        // 40}, gives back the character asked about; one such as {41, 7} gives the player
        // character of type 41, or null if no slot holds one.
        if (e.group == group)
            return e.type == group ? character : HUBCharacterInfo_PlayerOfType(e.type);
    }
    return nullptr;
}

GameObject* HUBCharacterInfo_FirstAbsentB() {
    for (GameObject* c : PlayerCharacters)
        if (c && !GameObject_IsActive(c) && Purchase_typeInListB(c->typeIndex))
            return c;
    return nullptr;
}

GameObject* HUBCharacterInfo_PlayerOfType(int32_t type) {
    for (GameObject* c : PlayerCharacters)
        if (c && c->typeIndex == type)
            return c;
    return nullptr;
}

// Applies to every inactive player character whose type is in list B, not just the first as in
// HUBCharacterInfo_FirstAbsentB. Active characters are left as they are.
void HUBCharacterInfo_ReturnAbsentB(bool unlock) {
    for (GameObject* c : PlayerCharacters) {
        if (!c || GameObject_IsActive(c) || !Purchase_typeInListB(c->typeIndex))
            continue;
        c->tagByte &= uint8_t(~kCharTagExcluded);
        Char_Reset(c);
        if (unlock)
            Collection_UnlockCharacter(c->typeIndex, -1);
    }
}

// At -1 neither the "?" nor the icon is shown; the purchase itself still works.
int32_t Purchase_MarkerId = -1;
uint32_t Purchase_BuyButton = 0x40;
// A squared distance: 1.5 means a reach of about 1.22 units.
float Purchase_ReachSq = 1.5f;

namespace {

constexpr uint32_t kCharPurchaseSideBits = kModeFlagBaddie | kModeFlagNeutral | kModeFlagHittable;
constexpr uint32_t kCharPurchaseKeepsPlayer = 1u << 13;

// The "?" over the character for sale and the peg icon beside it.
void CharPurchase_marker(const GameObject* c) {
    const float scale = WorldInfo_Current && WorldInfo_Current->level
                            ? WorldInfo_Current->level->messageScale
                            : 1.0f;
    const float size = 4.0f * scale;
    // With a message scale of 1 the size is 4, which puts the marker 0.1 + 0.25 = 0.35 above the
    // character's scaled height.
    const QoVec at = {c->centre.x,
                      c->height * c->scale + c->pos.y + size * 0.5f * 0.05f + size * 0.125f * 0.5f,
                      c->centre.z};
    GameMessageRequest r = GameMessageDefaultRequest;
    r.text = "?";
    r.position = &at;
    r.red = 0, r.green = 200, r.blue = 0;
    r.alpha = 128;
    r.scale = r.endScale = size * 2.0f * 0.5f;
    r.flags = 0x1087;
    r.kind = 3;
    GameMessages_Add(&r);
    // The same request is reused for the icon, keeping position, colour and alpha. The text is
    // cleared so that the second message carries the model instead of another "?".
    r.text = nullptr;
    r.scale = r.endScale = size * 0.16f;
    r.flags = 0x11087;
    r.modelIndex = int16_t(Purchase_MarkerId);
    GameMessages_Add(&r);
}

}  // namespace

// The first call chooses the character and stores it in the script instance; every call, the first
// included, then polls the players. It returns 0 while nothing is bought and 1 once a sale is
// made.
int32_t AIGameAct_ProcCharacterPurchase(AISys* sys, AIScriptInst* inst, AICreature* creature,
                                        char** words, int32_t count, int32_t firstCall, float) {
    if (GameVariant == kGameVariantTavi2 || !inst)
        return 1;
    if (firstCall) {
        GameObject* forSale = AICond_Own(creature);
        inst->scratchCounters[0] = 1;
        for (int32_t i = 0; i < count; ++i) {
            const char* w = words[i];
            // The 10 skips "character=". The match may start anywhere in the word, unlike
            // Purchase_keyValue, which wants the key at its start.
            if (const char* v = w ? QoStrIStr(w, "character=") : nullptr)
                forSale = AISys_FindCharByName(sys, v + 10);
            else if (w && QoStrIStr(w, "DontResetContext"))
                inst->scratchCounters[0] = 0;
        }
        inst->scratchLocator = forSale;
    }
    auto* c = static_cast<GameObject*>(inst->scratchLocator);
    if (!c)
        return 0;
    if (Purchase_MarkerId != -1)
        CharPurchase_marker(c);
    for (int32_t p = 0; p < kPlayerSlots; ++p) {
        GameObject* player = PlayerCharacters[p];
        if (!player || !(player->charFlags & kCharFlagPlayerControlled))
            continue;
        const float dx = player->pos.x - c->pos.x, dy = player->pos.y - c->pos.y,
                    dz = player->pos.z - c->pos.z;
        // Compared squared, which needs no root; written as a negated less-than so that a NaN
        // distance counts as out of reach.
        if (!(dx * dx + dy * dy + dz * dz < Purchase_ReachSq)) {
            GamePanel_HidePrice(c->typeIndex);
            continue;
        }
        GamePanel_ShowPrice(c->typeIndex);
        const uint32_t price = uint32_t(Purchase_CharacterPrice(c->typeIndex));
        // The first controlled player in reach ends the call here unless everything holds: the
        // price is fully shown, the button was newly pressed and the pegs suffice. Nothing is paid
        // or unlocked before this point.
        if (GamePanel_PriceVisibility() < 1.0f || !player->input ||
            !(player->input->pressed & Purchase_BuyButton) || !Purchase_PegsCover(price))
            return 0;
        Purchase_Pay(price);
        Collection_UnlockCharacter(c->typeIndex, -1);
        c->tagByte &= uint8_t(~kCharTagExcluded);
        GamePanel_PlayAppearSound();
        GamePanel_HidePrice(c->typeIndex);
        if (inst->scratchCounters[0])
            CharAnimCtrl_Reset(&c->stateBlock, -1);
        if (!(CharType_KindFlags(c->type) & kCharPurchaseKeepsPlayer))
            Player_TagNextCharacter(player, c);
        // The slot is read again because the tag above may have put another character in it; the
        // side bits must come off whoever holds it now.
        if (GameObject* buyer = PlayerCharacters[p])
            buyer->modeFlags &= ~kCharPurchaseSideBits;
        return 1;
    }
    return 0;
}
