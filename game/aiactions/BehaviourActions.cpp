/*
 * Handles script actions that change how characters behave. A handler reads its words into a
 * target and some values and then writes fields of that character, of the in-play characters of a
 * type, or a global. The target starts as the creature's own character; where a character key is
 * accepted it replaces that target, and a null target means nothing is written. Handlers that
 * check firstCall do nothing on repeated calls and return 1. SetDontDrawNumFrames, SetWoozy,
 * DisableWhip and SetAnimLessonComplete work on each call, and the last three return 0 when they
 * lack what they need.
 */
#include "game/aiactions/BehaviourActions.h"

#include "davade/qocore/qostr.h"
#include "game/ai/AICapability.h"
#include "game/ai/AICondChars.h"
#include "game/ai/LevelScriptArgs.h"
#include "game/aiactions/AIActionArgs.h"
#include "game/aiactions/SwitchActions.h"
#include "game/characters/CharBrawler.h"
#include "game/characters/CharDeaths.h"
#include "game/characters/CharItemsRemove.h"
#include "game/characters/CharPlacement.h"
#include "game/characters/CharReset.h"
#include "game/characters/CharRoster.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/GameObjects.h"
#include "game/characters/Phobia.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/WhipStrike.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/levels/CharLists.h"

#include <cmath>

// Script-controlled music flags, 1 for on and 0 for off. PlayActionMusic and PlayOtherMusic each
// write their own flag on the first call, and a line without "false" switches it on.
constinit int32_t Behaviour_ActionMusic = 0;
constinit int32_t Behaviour_OtherMusic = 0;
// The item bits that "ignore=all" adds in SetIgnorePlayerItemsTargetting.
constinit uint16_t Behaviour_AllPlayerItems = 1;

// Bits of GameObject::blockKinds for SetBlockType. Some rows are groups: BLUNT is 0x1 + 0x8 + 0x20
// and COMBO is 0x8 + 0x10. The row with the null word ends the search, so it must stay last.
const BehaviourWordBits kBlockTypeWords[] = {
    {"BLUNT_BASH", 0x1},   {"SHARP_BASH", 0x2},  {"SMASH_BASH", 0x4},  {"BLUNT_COMBO", 0x8},
    {"SHARP_COMBO", 0x10}, {"BLUNT_PART", 0x20}, {"SHARP_PART", 0x40}, {"SMASH_PART", 0x80},
    {"PUNCH", 0x100},      {"BOLT", 0x200},      {"WHIP", 0x400},      {"BLUNT", 0x29},
    {"SHARP", 0x92},       {"BASH", 0x3},        {"COMBO", 0x18},      {"ALL", 0xffff},
    {nullptr, 0},
};
// CanBlock's words for the same blockKinds field, so the bits must agree with the table above:
// PARTS 0xe0 is 0x20 + 0x40 + 0x80. ALL here is 0x7f8, which leaves out the three bash bits 0x1,
// 0x2 and 0x4.
const BehaviourWordBits kCanBlockWords[] = {
    {"ALL", 0x7f8},   {"PUNCH", 0x100}, {"BOLTS", 0x200}, {"WHIP", 0x400},
    {"COMBOS", 0x18}, {"PARTS", 0xe0},  {nullptr, 0},
};
// Bits of GameObject::hitMask for SetInvulnerable. The words "ALL" and "PARTICLES" are not rows;
// that action handles them itself, and only after "except=".
const BehaviourWordBits kInvulnerableWords[] = {
    {"HIT_BY_AI", 0x2},
    {"HIT_BY_PLAYER", 0x4},
    {"HIT_BY_GOODY", 0x8},
    {"HIT_BY_BADDY", 0x10},
    {"HIT_BY_NEUTRAL", 0x20},
    {"PUNCH", 0x40},
    {"BOLT", 0x80},
    {"STREAK", 0x100},
    {"SLAM", 0x200},
    {"ZAP", 0x400},
    {"SPECIALMOVE", 0x1000},
    {"BASH", 0x2000},
    {"HITBYWHIP", 0x8000},
    {"HITBYTHROWNITEM", 0x20000},
    {"TORPEDO", 0x100000},
    {"DRAGBOMB", 0x200000},
    {"HEADDROP", 0x400000},
    {"SWORD", 0x1000000},
    {"BURN", 0x2000000},
    {"SEDUCE", 0x4000000},
    {nullptr, 0},
};

namespace {

constexpr int32_t kBehaviourMaxTypes = 10;
// The trailing comments name the field a bit belongs to. The fields are separate words, so a bit
// must only be used with its own field.
constexpr uint32_t kBehaviourNotPushed = 0x2;           // charFlags
constexpr uint32_t kBehaviourInvulnerable = 1u << 28;   // statusFlags
constexpr uint32_t kBehaviourTakeHitAnim = 1u << 18;    // statusFlags
constexpr uint32_t kBehaviourFiresWeapon = 1u << 3;     // statusFlags
// The first of three neighbouring bits. SetDropItemFlags shifts it by the key's position: 0x100
// for hit, 0x200 for stun, 0x400 for kill.
constexpr uint32_t kBehaviourDropWhenHit = 1u << 8;     // touchFlags, then stun, kill
constexpr uint32_t kBehaviourWoozy = 1u << 19;          // behaviourD
constexpr uint32_t kBehaviourWhipDisabled = 1u << 26;   // behaviourD
constexpr uint32_t kBehaviourLessonComplete = 1u << 4;  // behaviourE
constexpr uint64_t kBehaviourWhipCapabilities[] = {1u << 14, 1u << 16};

// Gives the first matching row's bits. A null or unknown word gives 0, which callers can OR in
// without changing anything.
uint32_t BehaviourBits(const BehaviourWordBits* table, const char* word) {
    for (const BehaviourWordBits* row = table; word && row->word; ++row)
        if (QoStrICmp(row->word, word) == 0)
            return row->bits;
    return 0;
}

GameObject* BehaviourChar(int32_t i) { return &GameObjects[i]; }
// Zero without an object array, which keeps loops from calling BehaviourChar on a null array.
int32_t BehaviourCount() { return GameObjects ? NumGameObjects : 0; }

// A list of up to ten character types named by the level's list.
struct BehaviourTypes {
    int32_t types[kBehaviourMaxTypes];
    int32_t count = 0;
    // Unknown names and those beyond the tenth are dropped without a sign. If no name is accepted,
    // count stays 0 and the caller works on its single target instead of on types.
    void Add(const char* name) {
        const int32_t type = name ? CharList_FindByName(name) : -1;
        if (type >= 0 && count < kBehaviourMaxTypes)
            types[count++] = type;
    }
    bool Has(const GameObject* c) const {
        for (int32_t i = 0; i < count; ++i)
            if (c->typeIndex == types[i])
                return true;
        return false;
    }
};

// Sets or clears the given bits together and leaves the rest of the word as it was.
void BehaviourPut(uint32_t* word, uint32_t bits, bool on) {
    *word = on ? *word | bits : *word & ~bits;
}

// "character" with the name ten characters after the key's start.
const char* BehaviourCharacter10(const char* word) {
    // The key has nine letters and one separator, hence ten. It is found anywhere in the word, so
    // text in front of it does no harm.
    const char* at = QoStrIStr(word, "character");
    return at ? AIActionArgs_After(at, 10) : nullptr;
}

// "SetWoozy" and "DisableWhip": the target and value; -1 for a line whose
// words hold neither "true" nor "false".
struct BehaviourTruth {
    GameObject* target;
    int32_t value = -1;
};

}  // namespace

// Stricter than CharList_FindByName alone: the type must also have a roster entry, otherwise the
// result is -1. IsPhobia uses it for "type=".
int32_t BehaviourActions_RosterType(const char* name) {
    const int32_t type = name ? CharList_FindByName(name) : -1;
    return type >= 0 && Roster_ForType(type) ? type : -1;
}

// These values repeat the globals' initial values and must be changed along with them.
void BehaviourActionsResetForTests() {
    Behaviour_ActionMusic = 0;
    Behaviour_OtherMusic = 0;
    Behaviour_AllPlayerItems = 1;
}

int32_t AIAction_Respawnable(AISys*, AIScriptInst*, AICreature* creature, char** words,
                             int32_t count, int32_t firstCall, float) {
    GameObject* c = AIActionArgs_Own(creature);
    if (!firstCall || !c)
        return 1;
    // Starts from "respawn wanted, counted" and lets the words adjust it, so a bare line also
    // clears an earlier "origin". "origin" sets only the uncounted bit and "false" clears only the
    // wanted bit, so both may stand on one line.
    c->frameFlags = (c->frameFlags | kCharFrameRespawnWanted) & ~kCharFrameRespawnUncounted;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = LevelScriptArgs_Word(words, i);
        if (AIActionArgs_Is(w, "origin"))
            c->frameFlags |= kCharFrameRespawnUncounted;
        else if (AIActionArgs_Is(w, "false"))
            c->frameFlags &= ~kCharFrameRespawnWanted;
    }
    return 1;
}

int32_t AIAction_UseWeapon(AISys*, AIScriptInst*, AICreature* creature, char**, int32_t,
                           int32_t firstCall, float) {
    GameObject* c = AIActionArgs_Own(creature);
    // Raises the request bit only for a character with a creature owner; the bit is not lowered
    // here.
    if (firstCall && c && c->creatureOwner)
        c->statusFlags |= kBehaviourFiresWeapon;
    return 1;
}

int32_t AIAction_SetControlSystem(AISys*, AIScriptInst*, AICreature* creature, char** words,
                                  int32_t count, int32_t firstCall, float) {
    GameObject* c = AIActionArgs_Own(creature);
    // A line without "rotational" stores 0, so it also undoes an earlier "rotational".
    if (firstCall && c)
        c->ai.controlSystem = LevelScriptArgs_HasWord(words, count, "rotational") ? 1 : 0;
    return 1;
}

int32_t AIAction_SetDropItemFlags(AISys*, AIScriptInst*, AICreature* creature, char** words,
                                  int32_t count, int32_t firstCall, float) {
    GameObject* c = AIActionArgs_Own(creature);
    if (!firstCall || !c)
        return 1;
    // The order sets the shift in the write below: "stun=" is position 1 and so changes 0x200. It
    // must match the order of the bits.
    static const char* const keys[] = {"hit=", "stun=", "kill="};
    for (int32_t i = 0; i < count; ++i) {
        const char* value = nullptr;
        const int32_t k = AIActionArgs_Key(LevelScriptArgs_Word(words, i), keys, 3, &value);
        // Any value other than "true" clears the bit, and a key that is not on the line leaves its
        // bit alone.
        if (k >= 0)
            BehaviourPut(&c->touchFlags, kBehaviourDropWhenHit << k,
                         AIActionArgs_Is(value, "true"));
    }
    return 1;
}

int32_t AIAction_CanBlock(AISys*, AIScriptInst*, AICreature* creature, char** words, int32_t count,
                          int32_t firstCall, float) {
    GameObject* c = AIActionArgs_Own(creature);
    if (!firstCall || !c)
        return 1;
    uint32_t bits = 0;
    bool remove = false;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = LevelScriptArgs_Word(words, i);
        // Tested before "FALSE", so a "type=" word is never taken as the removal word.
        if (const char* value = LevelScriptArgs_Value(w, "type=")) {
            const uint32_t b = BehaviourBits(kCanBlockWords, value);
            bits = AIActionArgs_Is(value, "ALL") ? b : bits | b;
        } else if (LevelScriptArgs_WordHas(w, "FALSE")) {
            remove = true;
        }
    }
    // Applied after the whole line is read, so "FALSE" may stand before or after the types. With
    // blockKinds 0x118, "type=PUNCH" and "FALSE" leave 0x18.
    c->blockKinds = uint16_t(remove ? c->blockKinds & ~bits : c->blockKinds | bits);
    return 1;
}

int32_t AIAction_SetBlockType(AISys* sys, AIScriptInst*, AICreature* creature, char** words,
                              int32_t count, int32_t firstCall, float) {
    if (!firstCall)
        return 1;
    // A later "character=" replaces the own character for the whole line, whatever its position,
    // since the write comes last.
    GameObject* target = AIActionArgs_Own(creature);
    uint32_t include = 0, except = 0;
    static const char* const keys[] = {"character=", "except=", "include="};
    for (int32_t i = 0; i < count; ++i) {
        const char* value = nullptr;
        switch (AIActionArgs_Key(LevelScriptArgs_Word(words, i), keys, 3, &value)) {
            case 0:
                target = AIActionArgs_Character(sys, value);
                break;
            case 1:
                except |= BehaviourBits(kBlockTypeWords, value);
                break;
            case 2:
                include |= BehaviourBits(kBlockTypeWords, value);
                break;
            default:
                break;
        }
    }
    // Exceptions are taken away after the additions, so they win over both the old bits and this
    // line's. From 0, "include=COMBO" gives 0x18 and "except=SHARP_COMBO" then leaves 0x8. Bits
    // named by neither key are kept.
    if (target)
        target->blockKinds = uint16_t((target->blockKinds | include) & ~except);
    return 1;
}

int32_t AIAction_SetInvulnerable(AISys* sys, AIScriptInst*, AICreature* creature, char** words,
                                 int32_t count, int32_t firstCall, float) {
    if (!firstCall)
        return 1;
    GameObject* target = AIActionArgs_Own(creature);
    BehaviourTypes types;
    // Starts at zero and is written whole, so each call replaces the earlier hitMask instead of
    // adding to it.
    uint32_t mask = 0;
    bool on = true, takeHit = false;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = LevelScriptArgs_Word(words, i);
        // Found anywhere in the word and tested first, so a word containing "type" never reaches
        // the keys below. The name starts after the five characters of "type=".
        if (const char* at = QoStrIStr(w, "type")) {
            types.Add(AIActionArgs_After(at, 5));
        } else if (const char* name = LevelScriptArgs_Value(w, "character=")) {
            target = AIActionArgs_Character(sys, name);
        } else if (const char* value = LevelScriptArgs_Value(w, "except=")) {
            if (AIActionArgs_Is(value, "ALL"))
                mask = 0xffffffffu;
            else if (AIActionArgs_Is(value, "PARTICLES"))
                mask |= 0x800000u;
            else
                mask |= BehaviourBits(kInvulnerableWords, value);
        } else if (const char* value = LevelScriptArgs_Value(w, "include=")) {
            // Words work in line order, so "include=" only removes what an earlier "except=" put
            // in: "except=ALL" then "include=PUNCH" gives 0xffffffbf.
            mask &= ~BehaviourBits(kInvulnerableWords, value);
        } else if (AIActionArgs_Is(w, "FALSE")) {
            on = false;
        } else if (AIActionArgs_Is(w, "still_do_take_hit_anim")) {
            takeHit = true;
        }
    }
    // One accepted type makes the action work on types and ignore the single target.
    if (types.count > 0) {
        for (int32_t i = 0; i < BehaviourCount(); ++i) {
            GameObject* c = BehaviourChar(i);
            // Only characters in play at this moment are changed; one that comes into play later
            // is not covered by this call.
            if (!AICond_InPlay(c) || !types.Has(c))
                continue;
            c->hitMask = mask;
            BehaviourPut(&c->statusFlags, kBehaviourInvulnerable, on);
            if (on)
                BehaviourPut(&c->statusFlags, kBehaviourTakeHitAnim, takeHit);
        }
        return 1;
    }
    if (!target)
        return 1;
    target->hitMask = mask;
    // With every bit excepted there is nothing left to be invulnerable to, so the flag is cleared
    // even without "FALSE".
    const bool invulnerable = on && mask != 0xffffffffu;
    BehaviourPut(&target->statusFlags, kBehaviourInvulnerable, invulnerable);
    // The take-hit bit is written only when invulnerability is switched on; switching it off
    // leaves the bit as it was.
    if (invulnerable)
        BehaviourPut(&target->statusFlags, kBehaviourTakeHitAnim, takeHit);
    return 1;
}

int32_t AIAction_SetBrawlerClass(AISys*, AIScriptInst*, AICreature* creature, char** words,
                                 int32_t count, int32_t firstCall, float) {
    GameObject* c = AIActionArgs_Own(creature);
    if (!firstCall || !c)
        return 1;
    // Stays 0 when the first word has no "class=" or an unknown name. Words after the first are
    // not read.
    int32_t brawlerClass = 0;
    if (const char* value =
            count > 0 ? LevelScriptArgs_Value(LevelScriptArgs_Word(words, 0), "class=") : nullptr) {
        // The class number is the position plus one, so "super" gives 3. IgnoreBrawlerClass has
        // the same list in the same order, and the two must stay in step.
        static const char* const names[] = {"standard", "advanced", "super", "sniper"};
        for (int32_t i = 0; i < 4; ++i)
            if (AIActionArgs_Is(value, names[i]))
                brawlerClass = i + 1;
    }
    Char_SetBrawlerClass(c, brawlerClass);
    return 1;
}

int32_t AIAction_IgnoreBrawlerClass(AISys* sys, AIScriptInst*, AICreature* creature, char** words,
                                    int32_t count, int32_t firstCall, float) {
    if (!firstCall)
        return 1;
    GameObject* target = AIActionArgs_Own(creature);
    uint8_t classes = 0;
    const char* first = count > 0 ? LevelScriptArgs_Word(words, 0) : "";
    if (const char* value = LevelScriptArgs_Value(first, "class=")) {
        // Each class gets the bit at its SetBrawlerClass number: "standard" is 0x2, "super" is 2
        // << 2 = 0x8, which is 1 << 3, and "sniper" is 0x10.
        static const char* const names[] = {"standard", "advanced", "super", "sniper"};
        for (int32_t i = 0; i < 4; ++i)
            if (AIActionArgs_Is(value, names[i]))
                classes = uint8_t(2u << i);
    } else if (const char* name = LevelScriptArgs_Value(first, "character=")) {
        target = AIActionArgs_Character(sys, name);
    }
    // Replaces the earlier mask, so classes from separate calls do not add up.
    if (target)
        target->ignoredBrawlerClasses = classes;
    return 1;
}

int32_t AIAction_SetIgnorePlayerItemsTargetting(AISys* sys, AIScriptInst*, AICreature* creature,
                                                char** words, int32_t count, int32_t firstCall,
                                                float) {
    if (!firstCall)
        return 1;
    GameObject* target = AIActionArgs_Own(creature);
    bool reset = false;
    uint16_t bits = 0;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = LevelScriptArgs_Word(words, i);
        if (const char* name = LevelScriptArgs_Value(w, "character="))
            target = AIActionArgs_Character(sys, name);
        else if (AIActionArgs_Is(w, "RESET"))
            reset = true;
        else if (const char* value = LevelScriptArgs_Value(w, "ignore="))
            if (AIActionArgs_Is(value, "all"))
                bits = uint16_t(bits | Behaviour_AllPlayerItems);
    }
    // "RESET" drops the stored kinds and keeps only this line's; otherwise they add up. With
    // Behaviour_AllPlayerItems at 1 and 0x6 stored, "ignore=all" gives 0x7, and with "RESET" 0x1.
    if (target)
        target->ignoredItemKinds = reset ? bits : uint16_t(target->ignoredItemKinds | bits);
    return 1;
}

int32_t AIAction_DontAvoidCharacter(AISys* sys, AIScriptInst*, AICreature* creature, char** words,
                                    int32_t count, int32_t firstCall, float) {
    if (!firstCall)
        return 1;
    GameObject* target = AIActionArgs_Own(creature);
    GameObject* other = nullptr;
    bool on = true;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = LevelScriptArgs_Word(words, i);
        // Must come before the general "character=" test, which would look for a character called
        // "myself". The target is left as it stands.
        if (LevelScriptArgs_WordHas(w, "character=myself"))
            continue;
        // "dont_avoid=myself" takes the target as it is at that word, so a "character=" meant to
        // go with it has to come earlier on the line.
        if (const char* name = LevelScriptArgs_Value(w, "character="))
            target = AIActionArgs_Character(sys, name);
        else if (LevelScriptArgs_WordHas(w, "dont_avoid=myself"))
            other = target;
        else if (const char* name = LevelScriptArgs_Value(w, "dont_avoid="))
            other = AIActionArgs_Character(sys, name);
        else if (AIActionArgs_Is(w, "FALSE"))
            on = false;
    }
    // There is one partner per character, so a new one replaces the old, and "FALSE" clears
    // whichever is stored. The line must still name a second character for that. The pointer leads
    // into the other object and is not a copy.
    if (target && other)
        target->ai.partner = on ? &other->ai : nullptr;
    return 1;
}

int32_t AIAction_DontPush(AISys* sys, AIScriptInst*, AICreature* creature, char** words,
                          int32_t count, int32_t firstCall, float) {
    if (!firstCall)
        return 1;
    GameObject* target = AIActionArgs_Own(creature);
    BehaviourTypes types;
    bool on = true;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = LevelScriptArgs_Word(words, i);
        if (const char* at = QoStrIStr(w, "type"))
            types.Add(AIActionArgs_After(at, 5));
        else if (const char* name = LevelScriptArgs_Value(w, "character="))
            target = AIActionArgs_Character(sys, name);
        else if (AIActionArgs_Is(w, "FALSE"))
            on = false;
    }
    // Types take precedence over the single target, as in SetInvulnerable.
    if (types.count > 0) {
        for (int32_t i = 0; i < BehaviourCount(); ++i) {
            GameObject* c = BehaviourChar(i);
            // The type form also asks for membership of an AI set; the single target below is
            // written without that test or the in-play test.
            if (AICond_InPlay(c) && (c->modeFlags & kModeFlagAISetMember) && types.Has(c))
                BehaviourPut(&c->charFlags, kBehaviourNotPushed, on);
        }
    } else if (target) {
        BehaviourPut(&target->charFlags, kBehaviourNotPushed, on);
    }
    return 1;
}

int32_t AIAction_SnapWeaponOut(AISys*, AIScriptInst*, AICreature*, char**, int32_t, int32_t,
                               float) {
    return 1;
}

int32_t AIAction_SetZeroAcceleration(AISys*, AIScriptInst*, AICreature* creature, char** words,
                                     int32_t count, int32_t firstCall, float) {
    if (!firstCall)
        return 1;
    GameObject* target = AIActionArgs_Own(creature);
    bool on = true;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = LevelScriptArgs_Word(words, i);
        // "player2" also contains "player", so it has to be tested first or it would choose the
        // first player.
        if (LevelScriptArgs_WordHas(w, "player2"))
            target = CurrentPlayerChar[1];
        else if (LevelScriptArgs_WordHas(w, "player1") || LevelScriptArgs_WordHas(w, "player"))
            target = CurrentPlayerChar[0];
        if (LevelScriptArgs_WordHas(w, "FALSE"))
            on = false;
    }
    // An empty player slot gives a null target, and nothing is written.
    if (target)
        BehaviourPut(&target->ai.creatureFlags, kCharAICreatureZeroAccel, on);
    return 1;
}

int32_t AIAction_PlayActionMusic(AISys*, AIScriptInst*, AICreature*, char** words, int32_t count,
                                 int32_t firstCall, float) {
    if (firstCall)
        Behaviour_ActionMusic = LevelScriptArgs_HasWord(words, count, "false") ? 0 : 1;
    return 1;
}

int32_t AIAction_PlayOtherMusic(AISys*, AIScriptInst*, AICreature*, char** words, int32_t count,
                                int32_t firstCall, float) {
    if (firstCall)
        Behaviour_OtherMusic = LevelScriptArgs_HasWord(words, count, "false") ? 0 : 1;
    return 1;
}

int32_t AIAction_SetCapability(AISys* sys, AIScriptInst*, AICreature* creature, char** words,
                               int32_t count, int32_t firstCall, float) {
    if (!firstCall || count <= 0)
        return 1;
    GameObject* target = AIActionArgs_Own(creature);
    uint32_t mask = 0;
    bool clear = false;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = LevelScriptArgs_Word(words, i);
        // The character key is tested before the capability names, so a name that contains one is
        // not read as a capability.
        if (const char* name = BehaviourCharacter10(w))
            target = AIActionArgs_Character(sys, name);
        else if (const uint32_t flag = Capability_FromName(w))
            mask |= flag;
        else if (AIActionArgs_Is(w, "FALSE"))
            clear = true;
    }
    // An empty mask writes nothing. For removal the mask is widened to 64 bits before it is
    // inverted; a 32-bit complement would be filled with zeros and wipe the upper 32 capabilities.
    if (target && mask)
        target->capabilityMask =
            clear ? target->capabilityMask & ~uint64_t(mask) : target->capabilityMask | mask;
    return 1;
}

int32_t AIAction_IsPhobia(AISys* sys, AIScriptInst*, AICreature* creature, char** words,
                          int32_t count, int32_t firstCall, float) {
    if (!firstCall)
        return 1;
    GameObject* target = AIActionArgs_Own(creature);
    int32_t type = -1;
    // Holds only the last "kind=" of the line; kinds do not add up, and 0 changes nothing.
    uint8_t kind = 0;
    bool clear = false;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = LevelScriptArgs_Word(words, i);
        if (const char* name = LevelScriptArgs_Value(w, "character="))
            target = AIActionArgs_Character(sys, name);
        else if (const char* name = LevelScriptArgs_Value(w, "type="))
            type = BehaviourActions_RosterType(name);
        else if (const char* name = LevelScriptArgs_Value(w, "kind="))
            kind = Phobia_KeyForName(name);
        else if (LevelScriptArgs_WordHas(w, "NOT"))
            clear = true;
    }
    // Captures by reference and runs after the words are read, so "NOT" works at any position.
    auto apply = [&](GameObject* c) {
        c->phobiaMask = uint8_t(clear ? c->phobiaMask & ~kind : c->phobiaMask | kind);
    };
    // A type that is unknown or not on the roster is -1, and the action then falls to the single
    // target.
    if (type >= 0) {
        for (int32_t i = 0; i < BehaviourCount(); ++i)
            if (AICond_InPlay(BehaviourChar(i)) && BehaviourChar(i)->typeIndex == type)
                apply(BehaviourChar(i));
    } else if (target) {
        apply(target);
    }
    return 1;
}

int32_t AIAction_IgnoreTriggerSet(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                  char** words, int32_t count, int32_t firstCall, float) {
    if (!firstCall)
        return 1;
    GameObject* target = AIActionArgs_Own(creature);
    uint32_t mask = 0;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = LevelScriptArgs_Word(words, i);
        if (const char* name = LevelScriptArgs_Value(w, "character=")) {
            target = AIActionArgs_Character(sys, name);
        } else if (const char* value = LevelScriptArgs_Value(w, "set=")) {
            const float n = AIActionArgs_Number(instance, creature, value);
            // Sets 1 to 31 map to bits 0 to 30, and the test keeps the shift within the word.
            // "set=5" gives 1 << 4 = 0x10, a fraction is cut off, and other numbers are ignored.
            if (n >= 1.0f && n < 32.0f)
                mask |= 1u << (int32_t(n) - 1);
        }
    }
    // Ignored sets add up over calls; this action has no word that takes one out again.
    if (target)
        target->triggerSetIgnore |= mask;
    return 1;
}

int32_t AIAction_SetAnimSpeedMul(AISys*, AIScriptInst* instance, AICreature* creature, char** words,
                                 int32_t count, int32_t firstCall, float) {
    GameObject* c = AIActionArgs_Own(creature);
    if (!firstCall || !c || count <= 0)
        return 1;
    // With these defaults no multiplication takes place, and the limits are wide enough for
    // ordinary values.
    float multiply = 1.0f, maximum = 1e9f, minimum = 0.0f;
    static const char* const keys[] = {"value=", "multiply_by=", "max=", "min="};
    for (int32_t i = 0; i < count; ++i) {
        const char* value = nullptr;
        const int32_t k = AIActionArgs_Key(LevelScriptArgs_Word(words, i), keys, 4, &value);
        if (k < 0)
            continue;
        // "value=" is stored at once, while the other three are only remembered until the line has
        // been read.
        const float v = AIActionArgs_Number(instance, creature, value);
        if (k == 0)
            c->animSpeedMul = v;
        else if (k == 1)
            multiply = v;
        else if (k == 2)
            maximum = v;
        else
            minimum = v;
    }
    // Multiplying after the loop makes the word order irrelevant. "value=2", "multiply_by=3" and
    // "max=5" give 6, then 5. The limits apply to a multiplied result only.
    if (multiply != 1.0f) {
        c->animSpeedMul *= multiply;
        if (c->animSpeedMul > maximum)
            c->animSpeedMul = maximum;
        else if (c->animSpeedMul < minimum)
            c->animSpeedMul = minimum;
    }
    return 1;
}

int32_t AIAction_SetDontDrawNumFrames(AISys*, AIScriptInst* instance, AICreature* creature,
                                      char** words, int32_t count, int32_t, float) {
    GameObject* c = AIActionArgs_Own(creature);
    if (!c)
        return 1;
    // A line without "num_frames" hides the character for one frame. There is no first-call test,
    // so a repeated call stores the count again. The number is read eleven characters on, after
    // the ten of the key and its separator.
    float frames = 1.0f;
    for (int32_t i = 0; i < count; ++i)
        if (const char* at = QoStrIStr(LevelScriptArgs_Word(words, i), "num_frames"))
            frames = AIActionArgs_Number(instance, creature, AIActionArgs_After(at, 11));
    c->dontDrawFrames = AIActionArgs_Byte(frames);
    return 1;
}

int32_t AIAction_SetFlickerTime(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                char** words, int32_t count, int32_t firstCall, float) {
    if (!firstCall)
        return 1;
    GameObject* target = AIActionArgs_Own(creature);
    // Without "time=" a zero is passed on, so the flicker time is still set.
    float time = 0.0f;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = LevelScriptArgs_Word(words, i);
        if (const char* name = LevelScriptArgs_Value(w, "character="))
            target = AIActionArgs_Character(sys, name);
        else if (const char* value = LevelScriptArgs_Value(w, "time="))
            time = AIActionArgs_Number(instance, creature, value);
    }
    if (target)
        Char_SetFlicker(target, time);
    return 1;
}

int32_t AIAction_SetLevelWhipTieTime(AISys*, AIScriptInst* instance, AICreature* creature,
                                     char** words, int32_t count, int32_t firstCall, float) {
    if (!firstCall)
        return 1;
    // Writes a level-wide value, not one of the character's. The fraction is cut off, so 2.7
    // becomes 2, and a line without "time=" leaves the old value.
    for (int32_t i = 0; i < count; ++i)
        if (const char* value = LevelScriptArgs_Value(LevelScriptArgs_Word(words, i), "time="))
            Whip_LevelTieTime = int32_t(AIActionArgs_Number(instance, creature, value));
    return 1;
}

int32_t AIAction_SetForceType(AISys*, AIScriptInst*, AICreature* creature, char** words,
                              int32_t count, int32_t firstCall, float) {
    GameObject* c = AIActionArgs_Own(creature);
    // The setting lives in the data of the character's type, so it reaches other characters of
    // that type as well.
    CharTypeData* data = c ? CharType_Data(c->type) : nullptr;
    if (!firstCall || !data)
        return 1;
    // A line with neither axis word stores 0 and so takes back an earlier setting.
    uint8_t kind = 0;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = LevelScriptArgs_Word(words, i);
        if (AIActionArgs_Is(w, "XY"))
            kind = 1;
        else if (AIActionArgs_Is(w, "Y_only") || AIActionArgs_Is(w, "Y"))
            kind = 2;
    }
    data->forceType = kind;
    return 1;
}

namespace {

// The words of "SetWoozy" and "DisableWhip"; at each "false" word the
// callback runs with the target of that point.
template <typename AtFalse>
BehaviourTruth BehaviourReadTruth(AISys* sys, AICreature* creature, char** words, int32_t count,
                                  AtFalse atFalse) {
    // The last "true" or "false" decides the value, but the callback has already run for each
    // "false" passed on the way.
    BehaviourTruth t{AIActionArgs_Own(creature)};
    for (int32_t i = 0; i < count; ++i) {
        const char* w = LevelScriptArgs_Word(words, i);
        if (const char* name = BehaviourCharacter10(w)) {
            t.target = AIActionArgs_Character(sys, name);
        } else if (LevelScriptArgs_WordHas(w, "true")) {
            t.value = 1;
        } else if (LevelScriptArgs_WordHas(w, "false")) {
            t.value = 0;
            // The target may be null here, after a name that found nobody, so the callback has to
            // test it.
            atFalse(t.target);
        }
    }
    return t;
}

}  // namespace

int32_t AIAction_SetWoozy(AISys* sys, AIScriptInst*, AICreature* creature, char** words,
                          int32_t count, int32_t, float) {
    // With no words or no target the result is 0, which leaves the action unfinished. There is no
    // first-call test, so the words are read again on the next call.
    if (count <= 0)
        return 0;
    const BehaviourTruth t = BehaviourReadTruth(sys, creature, words, count, [](GameObject*) {});
    if (!t.target)
        return 0;
    // Without "true" or "false" the action finishes and the bit keeps its state.
    if (t.value >= 0)
        BehaviourPut(&t.target->behaviourD, kBehaviourWoozy, t.value == 1);
    return 1;
}

int32_t AIAction_DisableWhip(AISys* sys, AIScriptInst*, AICreature* creature, char** words,
                             int32_t count, int32_t, float) {
    // Items are removed while the words are being read, before the flag is written. The capability
    // mask is fetched anew for each bit, so the second test already sees the result of the first
    // removal.
    const BehaviourTruth t = BehaviourReadTruth(sys, creature, words, count, [](GameObject* c) {
        for (const uint64_t bit : kBehaviourWhipCapabilities)
            if (c && (Char_GetCapabilityMask(c) & bit))
                Char_RemoveAllItems(c, 1, 1, 1, bit, 0);
    });
    // Unlike SetWoozy, an empty line passes if the creature has a character: nothing is changed
    // and the action finishes.
    if (!t.target)
        return 0;
    if (t.value >= 0)
        BehaviourPut(&t.target->behaviourD, kBehaviourWhipDisabled, t.value == 1);
    return 1;
}

int32_t AIAction_SetAnimLessonComplete(AISys*, AIScriptInst*, AICreature*, char** words,
                                       int32_t count, int32_t, float) {
    for (int32_t i = 0; i < count; ++i) {
        const char* w = LevelScriptArgs_Word(words, i);
        const bool on = LevelScriptArgs_WordHas(w, "true");
        // Words without a truth value are passed over. The first one that has it is applied to
        // each filled player slot and ends the action, so later words are not read.
        if (!on && !LevelScriptArgs_WordHas(w, "false"))
            continue;
        for (GameObject* c : PlayerCharacters)
            if (c)
                BehaviourPut(&c->behaviourE, kBehaviourLessonComplete, on);
        return 1;
    }
    // No word held a truth value, so the action stays unfinished.
    return 0;
}

namespace {

// "SetCharacterObstacleAvoid" and "StopCharacterJumpingToAvoid": the value
// (1, 0 for "FALSE"), -1 when nothing is to be stored.
int32_t BehaviourAvoidValue(AISys* sys, AICreature* creature, char** words, int32_t count) {
    GameObject* own = AIActionArgs_Own(creature);
    // A result of 0 or more guarantees that the creature has its own character. Both callers rely
    // on this and use that pointer without a test of their own.
    if (!WorldInfo_Current || !own)
        return -1;
    GameObject* found = own;
    int32_t value = 1;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = LevelScriptArgs_Word(words, i);
        if (const char* name = LevelScriptArgs_Value(w, "name="))
            found = AIActionArgs_Character(sys, name);
        else if (AIActionArgs_Is(w, "FALSE"))
            value = 0;
    }
    // A "name=" that finds nobody gives -1, and the caller then writes nothing.
    return found ? value : -1;
}

}  // namespace

int32_t AIAction_SetCharacterObstacleAvoid(AISys* sys, AIScriptInst*, AICreature* creature,
                                           char** words, int32_t count, int32_t firstCall, float) {
    // A repeated call is turned into -1 and so skips the write in the same way as a failed lookup.
    const int32_t value = firstCall ? BehaviourAvoidValue(sys, creature, words, count) : -1;
    // The stored bit forbids avoiding, so the value is inverted: a plain line clears it and
    // "FALSE" sets it.
    if (value >= 0)
        BehaviourPut(&AIActionArgs_Own(creature)->ai.avoidFlags, kCharAIAvoidNoCharacters,
                     value == 0);
    return 1;
}

int32_t AIAction_StopCharacterJumpingToAvoid(AISys* sys, AIScriptInst*, AICreature* creature,
                                             char** words, int32_t count, int32_t firstCall,
                                             float) {
    const int32_t value = firstCall ? BehaviourAvoidValue(sys, creature, words, count) : -1;
    // Here the bit agrees with the action's name: a plain line sets it and "FALSE" clears it, the
    // opposite of SetCharacterObstacleAvoid.
    if (value >= 0)
        BehaviourPut(&AIActionArgs_Own(creature)->ai.avoidFlags, kCharAIAvoidNoJumping, value == 1);
    return 1;
}

int32_t AIAction_SetAvoidPlayerRadius(AISys*, AIScriptInst* instance, AICreature* creature,
                                      char** words, int32_t count, int32_t firstCall, float) {
    GameObject* c = AIActionArgs_Own(creature);
    if (!firstCall || !c || !instance || count <= 0)
        return 1;
    // The first word is the number itself, with no key in front.
    const float radius = AIActionArgs_Number(instance, creature, LevelScriptArgs_Word(words, 0));
    // Both entries get the same radius. Negative numbers become 0, and so does NaN, because it
    // fails the comparison.
    c->ai.avoidPlayerRadius[0] = c->ai.avoidPlayerRadius[1] = radius > 0.0f ? radius : 0.0f;
    return 1;
}

int32_t AIAction_SetZoneCapabilites(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                    char** words, int32_t count, int32_t firstCall, float) {
    if (!firstCall)
        return 1;
    GameObject* target = AIActionArgs_Own(creature);
    uint32_t mask = 0;
    int32_t mode = 0;  // 1 add, 2 remove
    for (int32_t i = 0; i < count; ++i) {
        const char* w = LevelScriptArgs_Word(words, i);
        if (const char* name = LevelScriptArgs_Value(w, "character=")) {
            target = AIActionArgs_Character(sys, name);
        } else if (const char* value = LevelScriptArgs_Value(w, "Zone=")) {
            const float n = AIActionArgs_Number(instance, creature, value);
            // Zones 1 to 8 map to bits 0 to 7, so "Zone=3" gives 0x4. Numbers outside that range
            // add nothing.
            if (n >= 1.0f && n < 9.0f)
                mask |= 1u << (int32_t(n) - 1);
        } else if (LevelScriptArgs_WordHas(w, "All")) {
            // Fills the full sixteen bits of the field, more than single "Zone=" words can reach.
            mask = 0xffff;
        } else if (AIActionArgs_Is(w, "Add")) {
            mode = 1;
        } else if (AIActionArgs_Is(w, "Remove")) {
            mode = 2;
        }
    }
    if (!target)
        return 1;
    uint16_t& zones = target->ai.zoneMask;
    // The mode is applied after the line is read, so its position does not matter. With 0x1 stored
    // and "Zone=3", "Add" gives 0x5, "Remove" leaves 0x1, and neither word replaces the field with
    // 0x4. A line with no zone and no mode therefore clears it.
    zones = uint16_t(mode == 1 ? zones | mask : mode == 2 ? zones & ~mask : mask);
    return 1;
}
